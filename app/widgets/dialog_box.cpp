#include "widgets/dialog_box.h"

#include <algorithm>

#include <QPainter>
#include <QPointer>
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

  // What lies behind, blurred once when the frame opens.
  const QImage backdrop = gaussianBlur(window->grab().toImage(), kBackdropSigma);
  auto backdropOpacity = std::make_shared<double>(0.0);
  QPointer<OverlayLayer> guard(layer);
  layer->setBarrierPainter([backdrop, backdropOpacity, guard](QPainter& p, const QRect& r) {
    if (!guard) return;
    p.save();
    p.setOpacity(*backdropOpacity);
    p.drawImage(r, backdrop);
    p.restore();
    p.fillRect(r, QColor::fromRgba(kModalBarrierColor));
    p.fillRect(r, withOpacity(ThemeProvider::of(guard).text, 0.4));
  });
  QPointer<EntranceEffect> effect = new EntranceEffect(card);
  card->setGraphicsEffect(effect);
  QPointer<DialogCard> shown(card);
  // The tint is there at once; after 100 ms card and blur fade in and the card grows from
  // nothing, over 300 ms.
  layer->animate(400, [effect, shown, backdropOpacity, guard](double elapsed) {
    const double t = std::clamp((elapsed - 100) / 300, 0.0, 1.0);
    *backdropOpacity = t;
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
