/*
 * Paints the home page's cards by hand: every colour is read from the theme at each paint, and
 * every position is worked out from the widget's current size. The tap and the hover flag come
 * from HoverArea. The category card turns a hover change into an animation whose value drives its
 * paint, while the quick card and the "Explore all" button switch looks at once. The highlight
 * card paints only its background and two lines of text and leaves the picture to a child widget,
 * so its resize, height and paint code must agree on the same measures.
 */
#include "screens/home/home_cards.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVariantAnimation>

#include "providers/theme_provider.h"
#include "screens/home/demo_animation.h"
#include "widgets/squircle_border.h"
#include "widgets/text_style.h"

namespace {

// Blends each channel in a straight line, alpha included: t = 0 gives a, t = 1 gives b. From
// transparent to an opaque colour, t = 0.5 gives alpha 0.5, so an outline can fade in from
// nothing. t is not clamped, so callers keep it within 0 to 1.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// fromRgba takes the alpha from the value too; the plain QColor constructor for a QRgb would
// ignore it.
QColor accent() { return QColor::fromRgba(kAccentColor); }

// Draws one line, cut with an ellipsis at the right when it is wider than the box. The font is set
// first because the cut is measured with the painter's font.
void drawText(QPainter& p, const QRectF& box, const QString& text, const TextStyle& style, const QColor& color,
              Qt::Alignment alignment) {
  p.setFont(style.font());
  p.setPen(color);
  const QString elided = QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, box.width());
  p.drawText(box, alignment, elided);
}

}  // namespace

// ---- HomeCategoryCard ----

HomeCategoryCard::HomeCategoryCard(std::function<void()> onTap, QString title, Icon icon, QWidget* parent)
    : HoverArea(std::move(onTap), parent), _title(std::move(title)), _icon(icon), _animation(new QVariantAnimation(this)) {
  _animation->setDuration(200);
  // _progress keeps the last value reached, which hoverChanged() takes as the start of the next
  // run.
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _progress = value.toDouble();
    update();
  });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(100);
}

QSize HomeCategoryCard::sizeHint() const { return QSize(150, 100); }

// Runs from the look shown now, not from an end: a pointer leaving at 0.4 animates 0.4 to 0
// without a jump, still over the full duration. The stop is needed because start() does nothing on
// an animation that is already running.
void HomeCategoryCard::hoverChanged() {
  _animation->stop();
  _animation->setStartValue(_progress);
  _animation->setEndValue(isHovered() ? 1.0 : 0.0);
  _animation->start();
}

void HomeCategoryCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const double t = _progress;
  const QColor fill = mix(set.surface, accent(), t);
  // The light set has no outline at rest, so there it fades in from transparent.
  const QColor plainOutline = set.isDark() ? set.border : QColor(Qt::transparent);
  BorderSide side;
  side.color = mix(plainOutline, accent(), t);
  // From 1.5 at rest to 2 when hovered; halfway it is 1.75.
  side.width = 1.5 + 0.5 * t;
  // Keeps one pixel free on each side, as painting beyond the widget's edge is cut off.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  const SquircleBorder shape(side, BorderRadius::circular(26));
  // The fill goes first, so that the outline lies over its edge.
  p.fillPath(shape.getOuterPath(box), fill);
  shape.paint(p, box);

  const QColor iconColor = mix(set.text, Qt::white, t);
  const QColor titleColor = mix(withOpacity(set.text, 0.9), Qt::white, t);
  const TextStyle titleStyle{12, 500, 0, std::nullopt};
  const double titleHeight = titleStyle.lineHeight();
  const double contentHeight = 30 + 8 + titleHeight;
  const double top = (height() - contentHeight) / 2;
  IconFont::paint(p, QRectF(0, top, width(), 30), _icon, 30, iconColor);
  drawText(p, QRectF(8, top + 38, width() - 16, titleHeight), _title, titleStyle, titleColor, Qt::AlignCenter);
}

// ---- RecentCard ----

RecentCard::RecentCard(QString title, Icon icon, std::function<void()> onTap, QWidget* parent)
    : HoverArea(std::move(onTap), parent), _title(std::move(title)), _icon(icon) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(50);
}

QSize RecentCard::sizeHint() const { return QSize(200, 50); }

void RecentCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const bool hovered = isHovered();
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), 10, 10);
  p.fillPath(card, hovered ? withOpacity(set.secondaryText, 0.3) : set.surface);
  // The icon box takes the card's left corners.
  const QRectF iconBox(0, 0, 55, height());
  // The clip to the rounded card keeps the square icon box from filling the corners; it is lifted
  // again before the icon and the title are drawn.
  p.save();
  p.setClipPath(card);
  p.fillRect(iconBox, hovered ? accent() : withOpacity(set.secondaryText, 0.1));
  p.restore();
  IconFont::paint(p, iconBox, _icon, 28, hovered ? QColor(Qt::white) : set.text);
  // The title starts 14 after the icon box and ends 6 before the right edge: in a card 200 wide it
  // runs from 69 to 194.
  drawText(p, QRectF(iconBox.right() + 14, 0, width() - iconBox.right() - 20, height()), _title,
           TextStyle{13, 400, 0, std::nullopt}, set.text, Qt::AlignLeft | Qt::AlignVCenter);
}

// ---- ExploreAllButton ----

ExploreAllButton::ExploreAllButton(std::function<void()> onTap, QWidget* parent) : HoverArea(std::move(onTap), parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(40);
}

QSize ExploreAllButton::sizeHint() const { return QSize(200, 40); }

void ExploreAllButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), 10, 10);
  p.fillPath(box, isHovered() ? accent() : set.surface);
  drawText(p, QRectF(rect()), kLabel, TextStyle{14, 500, 0, std::nullopt}, isHovered() ? QColor(Qt::white) : set.text,
           Qt::AlignCenter);
}

// ---- HighlightCard ----

namespace {

constexpr double kInnerMargin = 8;
// The animation's own proportions.
constexpr double kPictureRatio = 16.0 / 9.0;
// Both styles serve heightForWidth() and paintEvent(), so the height asked for matches the lines
// drawn.
const TextStyle kHighlightTitle{16, 600, 0, std::nullopt};
const TextStyle kHighlightLine{13, 400, 0, std::nullopt};

}  // namespace

HighlightCard::HighlightCard(std::function<void()> onTap, QWidget* parent)
    : HoverArea(std::move(onTap), parent),
      _animation(new DemoAnimation(QStringLiteral(":/assets/images/cropper_demo.gif"), 10, this)) {
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// The child has no layout to place it, so each resize does. toAlignedRect() rounds outwards to
// whole pixels, so a fractional height is never cut.
void HighlightCard::resizeEvent(QResizeEvent* event) {
  HoverArea::resizeEvent(event);
  _animation->setGeometry(pictureRect().toAlignedRect());
}

// The height follows from the width alone: a card 400 wide gives a picture of 384 by 216.
QRectF HighlightCard::pictureRect() const {
  const double w = width() - 2 * kInnerMargin;
  return QRectF(kInnerMargin, kInnerMargin, w, w / kPictureRatio);
}

// Repeats pictureRect()'s sum for a width the card may not have yet, then adds the gaps and text
// lines of paintEvent(). For 400 that is 246 plus the two line heights, rounded up so the last
// line keeps its room. A gap changed here must change in paintEvent() too.
int HighlightCard::heightForWidth(int width) const {
  const double picture = (width - 2 * kInnerMargin) / kPictureRatio;
  return static_cast<int>(std::ceil(kInnerMargin + picture + 10 + kHighlightTitle.lineHeight() + 4 +
                                    kHighlightLine.lineHeight() + kInnerMargin));
}

QSize HighlightCard::sizeHint() const { return QSize(400, heightForWidth(400)); }

void HighlightCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), 10, 10);
  p.fillPath(card, set.surface);

  // The picture is the animation's own child widget.
  const QRectF picture = pictureRect();
  double y = picture.bottom() + 10;
  drawText(p, QRectF(kInnerMargin, y, width() - 2 * kInnerMargin, kHighlightTitle.lineHeight()), kTitle,
           kHighlightTitle, set.text, Qt::AlignLeft | Qt::AlignVCenter);
  y += kHighlightTitle.lineHeight() + 4;
  drawText(p, QRectF(kInnerMargin, y, width() - 2 * kInnerMargin, kHighlightLine.lineHeight()), kLine, kHighlightLine,
           set.secondaryText, Qt::AlignLeft | Qt::AlignVCenter);
}
