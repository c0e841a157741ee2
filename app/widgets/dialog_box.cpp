#include "widgets/dialog_box.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "providers/theme_provider.h"
#include "widgets/blur.h"
#include "widgets/entrance_effect.h"
#include "widgets/overlay_layer.h"
#include "widgets/squircle_border.h"

namespace {

constexpr double kBackdropSigma = 3;
constexpr QRgb kModalBarrierColor = 0x8A000000;

QPainterPath cardPath(const QRectF& card) {
  return SquircleBorder::getPath(RRect{card, BorderRadius::circular(30)});
}

std::optional<bool> toResult(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  return std::nullopt;
}

// What the window shows beneath `layer`: its own background and each child stacked below it.
QImage pictureBeneath(QWidget* window, const QWidget* layer) {
  const qreal dpr = window->devicePixelRatioF();
  QImage picture(window->size() * dpr, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(dpr);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  window->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  // A window's children are kept in stacking order, bottom first.
  for (QObject* child : window->children()) {
    if (child == layer) break;
    auto* widget = qobject_cast<QWidget*>(child);
    if (!widget || widget->isWindow() || !widget->isVisible()) continue;
    widget->render(&painter, widget->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  return picture;
}

// The blurred picture of what lies behind a dialog frame, taken when the frame opens. A picture
// of another size than the frame is never shown: once the window has kept a new size for a
// moment (the user, or an editor over the dialog, resized it) it is taken again, and at once
// when the frame is in view, the page meanwhile seen dimmed as it is.
class DialogBackdrop : public QObject {
 public:
  DialogBackdrop(QWidget* window, OverlayLayer* layer) : QObject(layer), _window(window), _layer(layer) {
    _retake.setSingleShot(true);
    connect(&_retake, &QTimer::timeout, this, &DialogBackdrop::take);
    layer->installEventFilter(this);
    take();
  }

  void setOpacity(double opacity) { _opacity = opacity; }

  void paint(QPainter& p, const QRect& area) {
    if (_picture.isNull() || _picture.deviceIndependentSize().toSize() != area.size()) {
      const QList<OverlayLayer*> layers = OverlayLayer::layersOf(_window);
      if (!layers.isEmpty() && layers.last() == _layer) retakeAfter(0);
      return;
    }
    p.save();
    if (_opacity >= 1) {
      // Faded in, the blurred page takes the place of the page (also where the window is
      // translucent) rather than lying over it.
      p.setCompositionMode(QPainter::CompositionMode_Source);
    } else {
      p.setOpacity(_opacity);
    }
    p.drawImage(area.topLeft(), _picture);
    p.restore();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == _layer && event->type() == QEvent::Resize) retakeAfter(kSettleMs);
    return QObject::eventFilter(watched, event);
  }

 private:
  static constexpr int kSettleMs = 60;

  // The page is laid out for the new size only after the resize has been handled: the picture
  // is always taken later, from the event loop.
  void retakeAfter(int ms) {
    if (_retake.isActive() && _retake.remainingTime() <= ms) return;
    _retake.start(ms);
  }

  void take() {
    if (!_window || !_layer) return;
    _picture = gaussianBlur(pictureBeneath(_window, _layer), kBackdropSigma);
    _layer->update();
  }

  QPointer<QWidget> _window;
  QPointer<OverlayLayer> _layer;
  QTimer _retake;
  QImage _picture;
  double _opacity = 0;
};

}  // namespace

DialogCard::DialogCard(QWidget* content, QSize maximum, QWidget* parent)
    : QWidget(parent), _content(content), _maximum(maximum) {
  setAttribute(Qt::WA_NoSystemBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom, kShadowRoom);
  layout->setSpacing(0);
  if (content) {
    content->setMaximumSize(content->maximumSize().boundedTo(maximum));
    layout->addWidget(content);
  }
}

QRect DialogCard::cardRect() const {
  return rect().adjusted(kShadowRoom, kShadowRoom, -kShadowRoom, -kShadowRoom);
}

QSize DialogCard::sizeHint() const {
  QSize inner;
  if (_content) {
    inner = _content->sizeHint().expandedTo(_content->minimumSize()).boundedTo(_content->maximumSize());
    if (_content->hasHeightForWidth()) inner.setHeight(_content->heightForWidth(inner.width()));
    inner = inner.boundedTo(_maximum);
  }
  return inner + QSize(2 * kShadowRoom, 2 * kShadowRoom);
}

void DialogCard::resizeEvent(QResizeEvent*) {
  // Elevation 10: a wide, soft shadow a little below the card.
  QImage shadow(size(), QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  {
    QPainter sp(&shadow);
    sp.setRenderHint(QPainter::Antialiasing);
    sp.fillPath(cardPath(QRectF(cardRect()).translated(0, 5)), QColor(0, 0, 0, 70));
  }
  _shadow = gaussianBlur(shadow, 6);
}

void DialogCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawImage(0, 0, _shadow);
  p.fillPath(cardPath(cardRect()), ThemeProvider::of(this).background);
}

OverlayLayer* openDialogFrame(QWidget* context, QWidget* child, bool alert) {
  if (!context) return nullptr;
  QWidget* window = context->window();
  auto* card = new DialogCard(child, alert ? QSize(300, 300) : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  auto* layer = new OverlayLayer(window, alert ? OverlayLayer::Barrier::dismissible : OverlayLayer::Barrier::blocking,
                                 card);
  layer->setObjectName(alert ? QStringLiteral("alertLayer") : QStringLiteral("dialogLayer"));
  // Escape closes the frame as "no answer", like the close control a content may lack.
  layer->setClosesOnEscape(true);
  layer->setHitArea([card]() { return card->cardRect().translated(card->pos()); });

  QPointer<DialogBackdrop> backdrop = new DialogBackdrop(window, layer);
  QPointer<OverlayLayer> guard(layer);
  layer->setBarrierPainter([backdrop, guard](QPainter& p, const QRect& r) {
    if (!guard || !backdrop) return;
    backdrop->paint(p, r);
    p.fillRect(r, QColor::fromRgba(kModalBarrierColor));
    p.fillRect(r, withOpacity(ThemeProvider::of(guard).text, 0.4));
  });
  QPointer<EntranceEffect> effect = new EntranceEffect(card);
  card->setGraphicsEffect(effect);
  QPointer<DialogCard> shown(card);
  // The tint is there at once; after 100 ms card and blur fade in and the card grows from
  // nothing, over 300 ms.
  layer->animate(400, [effect, shown, backdrop, guard](double elapsed) {
    const double t = std::clamp((elapsed - 100) / 300, 0.0, 1.0);
    if (backdrop) backdrop->setOpacity(t);
    if (effect) effect->set(t, QPointF(), t);
    // Done: the card draws directly again, so a part of its content with an effect of its own
    // (a dimmed field) is drawn at all.
    if (t >= 1 && shown) shown->setGraphicsEffect(nullptr);
    if (guard) guard->update();
  });
  layer->open();
  return layer;
}

QCoro::Task<std::optional<bool>> showDialogBox(QWidget* context, QWidget* child) {
  OverlayLayer* layer = openDialogFrame(context, child, false);
  if (!layer) co_return std::nullopt;
  const QVariant result = co_await qCoro(layer, &OverlayLayer::closed);
  co_return toResult(result);
}

QCoro::Task<std::optional<bool>> showDialogBoxL(QWidget* context, QWidget* alert) {
  OverlayLayer* layer = openDialogFrame(context, alert, true);
  if (!layer) co_return std::nullopt;
  const QVariant result = co_await qCoro(layer, &OverlayLayer::closed);
  co_return toResult(result);
}

void closeDialog(const QWidget* content, std::optional<bool> result) {
  if (OverlayLayer* layer = OverlayLayer::enclosing(content)) {
    layer->close(result ? QVariant(*result) : QVariant());
  }
}
