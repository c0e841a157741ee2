#include "widgets/sheet.h"

#include <algorithm>

#include <QEasingCurve>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include "utils/window.h"
#include "widgets/entrance_effect.h"
#include "widgets/overlay_layer.h"

QCoro::Task<void> showSheet(QWidget* context, QWidget* page, bool forVideoEditor) {
  QPointer<QWidget> guardContext(context);
  QPointer<QWidget> guardPage(page);
  if (forVideoEditor) {
    co_await toVideoEditorSize();
  } else {
    co_await toTrimEditorSize();
  }
  if (!guardContext || !guardPage) co_return;
  QWidget* window = guardContext->window();
  auto* layer = new OverlayLayer(window, OverlayLayer::Barrier::blocking, page);
  layer->setObjectName(QStringLiteral("sheetLayer"));
  layer->setContentPlacer([](QSize size) { return QRect(QPoint(0, 0), size); });
  QPointer<EntranceEffect> effect = new EntranceEffect(page);
  page->setGraphicsEffect(effect);
  // A full page comes in fading and rising from a quarter of the window's height.
  QPointer<QWidget> pageGuard(page);
  layer->animate(300, [effect, pageGuard](double elapsed) {
    const double t = std::clamp(elapsed / 300, 0.0, 1.0);
    const double rise = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
    const double fade = QEasingCurve(QEasingCurve::InQuad).valueForProgress(t);
    if (!effect || !pageGuard) return;
    effect->set(fade, QPointF(0, (1 - rise) * pageGuard->height() * 0.25), 1);
    // Done: the page draws directly again (effects cost on large, live pages). The window may
    // have been made anew meanwhile (its first OpenGL view): the page is drawn once more whole.
    if (t >= 1) {
      pageGuard->setGraphicsEffect(nullptr);
      pageGuard->window()->update();
    }
  });
  layer->open();
  co_await qCoro(layer, &OverlayLayer::closed);
}
