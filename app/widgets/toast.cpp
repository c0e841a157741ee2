#include "widgets/toast.h"

#include <algorithm>
#include <optional>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegion>
#include <QTimer>

#include "theme.h"
#include "widgets/blur.h"
#include "widgets/entrance_effect.h"
#include "widgets/icon_view.h"
#include "widgets/squircle_border.h"
#include "widgets/text_label.h"

namespace {

constexpr int kToastIconWidth = 50;
constexpr int kToastTextRight = 10;
// Space above and below the message in a card taller than the least.
constexpr int kToastTextMargin = 10;

QPainterPath toastPath(const QRectF& card) {
  return SquircleBorder::getPath(RRect{card, BorderRadius::circular(40)});
}

}  // namespace

Toast::Toast(const QString& message, QColor color, QWidget* parent)
    : QWidget(parent), _message(message), _color(color) {
  setAttribute(Qt::WA_NoSystemBackground);
  const TextStyle textStyle{14, 400, 0, std::nullopt};
  // A long message (a list of file names) makes the card taller rather than being cut.
  const int textWidth = kCardSize.width() - kToastIconWidth - kToastTextRight;
  const QRect needed =
      QFontMetrics(textStyle.font()).boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, message);
  _cardSize = QSize(kCardSize.width(), std::max(kCardSize.height(), needed.height() + 2 * kToastTextMargin));
  setFixedSize(sizeHint());
  const auto white = [](const Fh&) { return QColor(Qt::white); };
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kShadowRoom, kShadowRoom, kShadowRoom + kToastTextRight, kShadowRoom);
  row->setSpacing(0);
  auto* iconBox = new QWidget(this);
  iconBox->setFixedWidth(kToastIconWidth);
  auto* iconLayout = new QHBoxLayout(iconBox);
  iconLayout->setContentsMargins(0, 0, 0, 0);
  iconLayout->addWidget(new IconView(Icon::code(58861), 24, white, iconBox), 0, Qt::AlignCenter);
  row->addWidget(iconBox);
  auto* text = new TextLabel(message, textStyle, white, this);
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

QRect Toast::cardRect() const { return QRect(QPoint(kShadowRoom, kShadowRoom), _cardSize); }

QSize Toast::sizeHint() const { return _cardSize + QSize(2 * kShadowRoom, 2 * kShadowRoom); }

int Toast::lifeFor(const QString& message) {
  return std::clamp(2000 + 60 * static_cast<int>(message.size()), 4000, 15000);
}

QRect Toast::placeCard(QSize window, QSize card, const QList<QRect>& avoid) {
  const int lowest = std::max(50, window.height() - 20 - card.height());
  QList<QPoint> places;
  for (int x : {window.width() - 20 - card.width(), 20}) {
    for (int y = 50; y <= lowest; y += 10) places << QPoint(x, y);
  }
  std::optional<QRect> best;
  qint64 bestCovered = 0;
  for (const QPoint& place : places) {
    const QRect rect(place, card);
    qint64 covered = 0;
    for (const QRect& area : avoid) {
      const QRect both = rect.intersected(area);
      if (!both.isEmpty()) covered += qint64(both.width()) * both.height();
    }
    if (covered == 0) return rect;
    if (!best || covered < bestCovered) {
      best = rect;
      bestCovered = covered;
    }
  }
  return best.value_or(QRect(QPoint(window.width() - 20 - card.width(), 50), card));
}

QList<QRect> Toast::areasToKeepClear(const QWidget* window) {
  // What lies under a new toast: the topmost layer that takes the clicks (not a toast or the
  // busy card, which a toast covers), else the page.
  const QWidget* scope = window;
  const QList<OverlayLayer*> layers = OverlayLayer::layersOf(window);
  for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
    const OverlayLayer* layer = *it;
    if (layer->isClosed() || !layer->content() || qobject_cast<Toast*>(layer->content()) ||
        layer->objectName() == QLatin1String("loadingLayer")) {
      continue;
    }
    scope = layer->content();
    break;
  }
  QList<QRect> areas;
  for (const QWidget* widget : scope->findChildren<QWidget*>()) {
    if (!widget->isVisible() || !widget->isEnabled()) continue;
    if (scope == window && OverlayLayer::enclosing(widget)) continue;
    const bool pointerShape = widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() != Qt::ArrowCursor &&
                              widget->cursor().shape() != Qt::BlankCursor;
    const bool control = pointerShape || qobject_cast<const QAbstractButton*>(widget) ||
                         qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSlider*>(widget);
    if (!control && !widget->property(kKeepClear).toBool()) continue;
    // Only the part the window shows (a row scrolled half out of its list).
    const QRect shown = widget->visibleRegion().boundingRect();
    if (shown.isEmpty()) continue;
    areas << QRect(widget->mapTo(window, shown.topLeft()), shown.size());
  }
  return areas;
}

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
  // Placed against what is under it now, before its own layer joins the window.
  const QList<QRect> keepClear = Toast::areasToKeepClear(window);
  auto* layer = new OverlayLayer(window, OverlayLayer::Barrier::dismissible, toast);
  layer->setObjectName(QStringLiteral("toastLayer"));
  layer->setContentPlacer([toast, keepClear](QSize size) {
    const QRect card = Toast::placeCard(size, toast->cardSize(), keepClear);
    return QRect(card.topLeft() - QPoint(Toast::kShadowRoom, Toast::kShadowRoom), toast->sizeHint());
  });
  layer->setHitArea([toast]() { return toast->cardRect().translated(toast->pos()); });
  // A notice: the click that closes it goes on to what it was meant for, and the keys stay where
  // the user is typing.
  layer->setClickThrough(true);
  layer->setTakesFocus(false);
  auto* effect = new EntranceEffect(toast);
  toast->setGraphicsEffect(effect);
  // Fade in from 100 ms, slide in from 200 ms, each over 300 ms.
  layer->animate(500, [effect](double elapsed) {
    const double fade = std::clamp((elapsed - 100) / 300, 0.0, 1.0);
    const double slide = std::clamp((elapsed - 200) / 300, 0.0, 1.0);
    effect->set(fade, QPointF((1 - slide) * Toast::kCardSize.width() / 5.0, 0), 1);
  });
  // Its own life: the timer dies with the layer, so a toast closed early closes nothing later.
  auto* life = new QTimer(layer);
  life->setObjectName(QStringLiteral("toastLife"));
  life->setSingleShot(true);
  QObject::connect(life, &QTimer::timeout, layer, [layer]() { layer->close(); });
  life->start(Toast::lifeFor(message));
  layer->open();
  return OverlayHandle(layer);
}
