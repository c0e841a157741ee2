/*
 * Paints a backdrop child that covers its window. of() finds or creates the view, setColor()
 * stores the colour and samples the compositor state, and painting combines the two. An event
 * filter on the window follows its resizes and puts the view back at the bottom.
 */
#include "engine/engine_effect_view.h"

#include <QEvent>
#include <QPainter>

#include "engine/compositor.h"

EngineEffectView* EngineEffectView::of(QWidget* window) {
  if (auto* existing = window->findChild<EngineEffectView*>(QString(), Qt::FindDirectChildrenOnly)) {
    return existing;
  }
  return new EngineEffectView(window);
}

EngineEffectView::EngineEffectView(QWidget* window) : QWidget(window) {
  setObjectName("engineEffectView");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(window->rect());
  lower();
  window->installEventFilter(this);
  // A child added to a window that is already visible stays hidden until it is shown.
  show();
}

void EngineEffectView::setColor(const QColor& color) {
  _color = color;
  _composited = compositorActive();
  update();
}

QColor EngineEffectView::paintedColor() const {
  return effectColor(_color, _composited);
}

QColor EngineEffectView::effectColor(const QColor& windowColor, bool composited) {
  QColor color = windowColor;
  // Replaces the incoming alpha rather than scaling it: a colour at 50% still comes out at 80%
  // when composited.
  color.setAlphaF(composited ? 0.8f : 1.0f);
  return color;
}

// The leading `::` picks the free function; without it this method would call itself.
bool EngineEffectView::compositorActive() { return ::compositorActive(); }

bool EngineEffectView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    lower();
  }
  return QWidget::eventFilter(watched, event);
}

void EngineEffectView::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  if (!_color.isValid()) {
    return;
  }
  QPainter painter(this);
  // Source mode writes the colour's alpha as it is; the default mode would blend the fill with
  // pixels already there.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), paintedColor());
}
