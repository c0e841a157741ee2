#include "widgets/toast.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

#include "theme.h"
#include "widgets/blur.h"
#include "widgets/entrance_effect.h"
#include "widgets/icon_view.h"
#include "widgets/squircle_border.h"
#include "widgets/text_label.h"

namespace {

QPainterPath toastPath(const QRectF& card) {
  return SquircleBorder::getPath(RRect{card, BorderRadius::circular(40)});
}

}  // namespace

Toast::Toast(const QString& message, QColor color, QWidget* parent)
    : QWidget(parent), _message(message), _color(color) {
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(sizeHint());
  const auto white = [](const Fh&) { return QColor(Qt::white); };
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom + 10, kShadowRoom);
  row->setSpacing(0);
  auto* iconBox = new QWidget(this);
  iconBox->setFixedWidth(50);
  auto* iconLayout = new QHBoxLayout(iconBox);
  iconLayout->setContentsMargins(0, 0, 0, 0);
  iconLayout->addWidget(new IconView(Icon::code(58861), 24, white, iconBox), 0, Qt::AlignCenter);
  row->addWidget(iconBox);
  auto* text = new TextLabel(message, TextStyle{14, 400, 0, std::nullopt}, white, this);
  text->setObjectName(QStringLiteral("message"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  row->addWidget(text, 1);

  // The shadow: the card's shape in its colour at 40 %, spread 1, 2 lower, blurred (radius 3).
  const QRectF card = cardRect();
  QImage shadow(size(), QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  {
    QPainter sp(&shadow);
    sp.setRenderHint(QPainter::Antialiasing);
    sp.fillPath(toastPath(card.adjusted(-1, -1, 1, 1).translated(0, 2)), withOpacity(color, 0.4));
  }
  // A blur radius of 3 is a standard deviation of 3 x 0.57735 + 0.5.
  _shadow = gaussianBlur(shadow, 3 * 0.57735 + 0.5);
}

QRect Toast::cardRect() const { return QRect(QPoint(kShadowRoom, kShadowRoom), kCardSize); }

QSize Toast::sizeHint() const { return kCardSize + QSize(2 * kShadowRoom, 2 * kShadowRoom); }

void Toast::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawImage(0, 0, _shadow);
  p.fillPath(toastPath(cardRect()), _color);
}

OverlayHandle showErrorMessage(QWidget* context, const QString& message, QColor color) {
  if (!context) return OverlayHandle();
  QWidget* window = context->window();
  auto* toast = new Toast(message, color);
  auto* layer = new OverlayLayer(window, OverlayLayer::Barrier::dismissible, toast);
  layer->setObjectName(QStringLiteral("toastLayer"));
  layer->setContentPlacer([toast](QSize size) {
    return QRect(QPoint(size.width() - 20 - Toast::kCardSize.width() - Toast::kShadowRoom,
                        50 - Toast::kShadowRoom),
                 toast->sizeHint());
  });
  layer->setHitArea([toast]() { return toast->cardRect().translated(toast->pos()); });
  auto* effect = new EntranceEffect(toast);
  toast->setGraphicsEffect(effect);
  // Fade in from 100 ms, slide in from 200 ms, each over 300 ms.
  layer->animate(500, [effect](double elapsed) {
    const double fade = std::clamp((elapsed - 100) / 300, 0.0, 1.0);
    const double slide = std::clamp((elapsed - 200) / 300, 0.0, 1.0);
    effect->set(fade, QPointF((1 - slide) * Toast::kCardSize.width() / 5.0, 0), 1);
  });
  // Its own life: the timer dies with the layer, so a toast closed early closes nothing later.
  QTimer::singleShot(Toast::kLifeMs, layer, [layer]() { layer->close(); });
  layer->open();
  return OverlayHandle(layer);
}
