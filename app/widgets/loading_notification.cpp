/*
 * Builds a busy card and shows it on an overlay layer above a window. showLoading() makes the
 * card, hands it to the layer and sets the placer, the graphics effect and the animation before
 * open(), so that all are ready when the layer appears. The layer's callbacks hold plain pointers
 * to the card and its effect, so both must last as long as the layer calls them.
 */
#include "widgets/loading_notification.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/activity_indicator.h"
#include "widgets/entrance_effect.h"
#include "widgets/squircle_border.h"
#include "widgets/text_label.h"

namespace {

// The outline lies just outside the card: keep room for it.
constexpr int kOutlineRoom = 1;

}  // namespace

LoadingNotification::LoadingNotification(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), _title(title), _subtitle(subtitle) {
  setAttribute(Qt::WA_NoSystemBackground);
  const auto white = [](const Fh&) { return QColor(Qt::white); };
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kOutlineRoom, kOutlineRoom, kOutlineRoom + 12, kOutlineRoom);
  row->setSpacing(0);
  auto* spinnerBox = new QWidget(this);
  // A square as wide as the card is high, 60 by 60, so the spinner sits centred in the card's left
  // end.
  spinnerBox->setFixedSize(kCardSize.height(), kCardSize.height());
  auto* spinnerLayout = new QVBoxLayout(spinnerBox);
  spinnerLayout->setContentsMargins(0, 0, 0, 0);
  spinnerLayout->addWidget(new ActivityIndicator(12, Qt::white, spinnerBox), 0, Qt::AlignCenter);
  row->addWidget(spinnerBox);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // This stretch and the one after the labels share the spare height, which keeps the two lines
  // centred.
  texts->addStretch();
  auto* titleLabel = new TextLabel(title, TextStyle{16, 400, 0, 1.0}, white, this);
  titleLabel->setObjectName(QStringLiteral("title"));
  auto* subtitleLabel = new TextLabel(subtitle, TextStyle{12, 400, 0, std::nullopt}, white, this);
  subtitleLabel->setObjectName(QStringLiteral("subtitle"));
  texts->addWidget(titleLabel);
  texts->addWidget(subtitleLabel);
  texts->addStretch();
  row->addLayout(texts, 1);
}

QSize LoadingNotification::sizeHint() const {
  return kCardSize + QSize(2 * kOutlineRoom, 2 * kOutlineRoom);
}

void LoadingNotification::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  // At the hinted size of 302 by 62 this gives back the 300 by 60 card, with 1 left on each side
  // for the outline.
  const QRectF card = QRectF(rect()).adjusted(kOutlineRoom, kOutlineRoom, -kOutlineRoom, -kOutlineRoom);
  const SquircleBorder shape(BorderSide{set.border, 1, BorderSide::Style::solid, BorderSide::strokeAlignOutside},
                             BorderRadius::circular(30));
  p.fillPath(shape.getOuterPath(card), QColor::fromRgba(kAccentColor));
  shape.paint(p, card);
}

OverlayHandle showLoading(QWidget* context, const QString& title, const QString& subtitle) {
  if (!context) return OverlayHandle();
  QWidget* window = context->window();
  auto* card = new LoadingNotification(title, subtitle);
  auto* layer = new OverlayLayer(window, OverlayLayer::Barrier::blocking, card);
  layer->setObjectName(QStringLiteral("loadingLayer"));
  layer->setContentPlacer([card](QSize size) {
    // In a window 1000 wide the widget starts at 1000 - 20 - 300 - 1 = 679, so the card drawn
    // inside it runs from 680 to 980.
    const QSize s = card->sizeHint();
    // 20 from the right edge and 50 from the top, measured to the card itself.
    return QRect(QPoint(size.width() - 20 - LoadingNotification::kCardSize.width() - 1, 50 - 1), s);
  });
  auto* effect = new EntranceEffect(card);
  card->setGraphicsEffect(effect);
  // After 100 ms: fade in and slide in from a fifth of its width, both over 300 ms.
  layer->animate(400, [effect](double elapsed) {
    // Up to 100 ms `t` is 0 and the offset 60; at 250 ms they are 0.5 and 30; from 400 ms on they
    // stay at 1 and 0.
    const double t = std::clamp((elapsed - 100) / 300, 0.0, 1.0);
    effect->set(t, QPointF((1 - t) * LoadingNotification::kCardSize.width() / 5.0, 0), 1);
  });
  layer->open();
  return OverlayHandle(layer);
}
