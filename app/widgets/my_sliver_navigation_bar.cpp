/*
 * Draws a page header that shrinks with scrolling, over a blurred picture of the widgets stacked
 * below it. setShrinkOffset stores the offset, flips the expanded state at the threshold, starts
 * the opacity fade and lays out both slots, but it does not change the bar's height, which
 * extentAt computes for the caller. Resizes, inset changes, font changes and the slots' layout
 * requests all end in relayout, which places the slots from the current size and state. Painting
 * resolves the colour first, since its alpha decides whether the backdrop is taken from the cache
 * or dropped.
 */
#include "widgets/my_sliver_navigation_bar.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

#include "providers/theme_provider.h"
#include "utils/window.h"
#include "widgets/blur.h"
#include "widgets/overlay_layer.h"
#include "widgets/text_label.h"

namespace {

constexpr double kLeadingInset = 16;
constexpr double kLargeTitleInset = 16;
constexpr double kLargeTitleBottomInset = 8;
constexpr double kLargeTitleTopGap = 8;
constexpr double kBlurSigma = 10;

// Records `widget`'s visible children that reach into `area` (all in the coordinates of the
// bar's parent, `widget` at `origin`), and theirs, so a row added, moved or hidden under the bar
// changes the record while a row repainting in place does not.
void collectUnder(const QWidget* widget, QPoint origin, const QRect& area,
                  std::vector<std::pair<const QWidget*, QRect>>& under) {
  for (const QObject* object : widget->children()) {
    const auto* child = qobject_cast<const QWidget*>(object);
    if (!child || child->isWindow() || child->isHidden()) continue;
    const QRect placed(origin + child->pos(), child->size());
    // A child is clipped to its parent, so when it misses the area its whole subtree can be
    // skipped.
    if (!placed.intersects(area)) continue;
    under.emplace_back(child, placed);
    collectUnder(child, placed.topLeft(), area, under);
  }
}

void paintSide(QPainter& p, const BorderSide& side, const QRectF& line) {
  if (side.style == BorderSide::Style::none) return;
  p.fillRect(line, side.color);
}

}  // namespace

BoxBorder BoxBorder::bottomOnly(BorderSide side) {
  BoxBorder border;
  border.bottom = side;
  return border;
}

// Members are initialised in the order the class declares them: _largeArea has to stay declared
// before _largeOpacity, which takes it as its parent.
MySliverNavigationBar::MySliverNavigationBar(Params params, QWidget* parent)
    : QWidget(parent),
      _largeTitle(params.largeTitle),
      _leading(params.leading),
      _backgroundColor(std::move(params.backgroundColor)),
      _barBorder(params.barBorder),
      _largeArea(new QWidget(this)),
      _topRow(new QWidget(this)),
      _largeOpacity(new QGraphicsOpacityEffect(_largeArea)),
      _fade(new QVariantAnimation(this)) {
  _largeArea->setObjectName(QStringLiteral("largeTitleArea"));
  _topRow->setObjectName(QStringLiteral("navigationBarTopRow"));
  _largeOpacity->setOpacity(1);
  _largeArea->setGraphicsEffect(_largeOpacity);
  // A slot's child asks its parent (the slot) for a new layout when its size hint changes.
  _largeArea->installEventFilter(this);
  _topRow->installEventFilter(this);
  if (_largeTitle) {
    // setParent hides the widget, so the show that follows is needed even for one that was visible
    // before.
    _largeTitle->setParent(_largeArea);
    _largeTitle->show();
  }
  if (_leading) {
    _leading->setParent(_topRow);
    _leading->show();
  }
  _fade->setDuration(kFadeMs);
  _fade->setEasingCurve(QEasingCurve::Linear);
  connect(_fade, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { _largeOpacity->setOpacity(value.toDouble()); });
  applyLeadingFontSize();
  // With no inset this is 44 + 58 = 102, the fully expanded height.
  resize(width(), static_cast<int>(std::round(maxExtent())));
}

void MySliverNavigationBar::setTopInset(double inset) {
  _topInset = inset;
  relayout();
}

// With no inset an offset of 30 gives 102 - 30 = 72; an offset of 80 would give 22 and is held at
// 44, and a negative offset stays at 102.
double MySliverNavigationBar::extentAt(double shrinkOffset) const {
  return std::clamp(maxExtent() - shrinkOffset, minExtent(), maxExtent());
}

// The limit is 58 - 10 = 48 and the comparison is strict: 47.9 still shows the title, 48 does not.
bool MySliverNavigationBar::showLargeTitleAt(double shrinkOffset) {
  return shrinkOffset < kLargeTitleHeight - kCollapseThreshold;
}

void MySliverNavigationBar::setShrinkOffset(double shrinkOffset) {
  // The scroll view sets the offset on every layout of the page: an unchanged one repaints nothing.
  if (shrinkOffset == _shrinkOffset) {
    // The bar's size or its slots' size hints may have changed although the offset has not, so the
    // layout is still brought up to date.
    relayout();
    return;
  }
  _shrinkOffset = shrinkOffset;
  const bool show = showLargeTitleAt(shrinkOffset);
  if (show != _showLargeTitle) {
    _showLargeTitle = show;
    _fade->stop();
    // Starting from the present opacity keeps a change of direction in mid-fade from jumping: a
    // fade-out turned round at 0.4 climbs from 0.4 to 1, again over the full duration.
    _fade->setStartValue(_largeOpacity->opacity());
    _fade->setEndValue(show ? 1.0 : 0.0);
    _fade->start();
    applyLeadingFontSize();
  }
  // Needed even after applyLeadingFontSize, which returns before its own relayout when there is no
  // leading widget; topRowY has changed in that case too.
  relayout();
  update();
}

int MySliverNavigationBar::topRowY() const { return _showLargeTitle ? static_cast<int>(kLargeTitleTopGap) : 0; }

double MySliverNavigationBar::largeTitleOpacity() const { return _largeOpacity->opacity(); }

void MySliverNavigationBar::setBackgroundColor(std::optional<ThemedColor> color) {
  _backgroundColor = std::move(color);
  update();
}

void MySliverNavigationBar::setBarBorder(BoxBorder border) {
  _barBorder = border;
  update();
}

QColor MySliverNavigationBar::defaultBackgroundColor(const Fh& set) {
  return set.isDark() ? QColor::fromRgba(0xF01D1D1D) : QColor::fromRgba(0xF0F9F9F9);
}

QColor MySliverNavigationBar::resolvedBackgroundColor() const {
  const Fh& set = ThemeProvider::of(this);
  QColor color = _backgroundColor ? _backgroundColor->resolve(set) : defaultBackgroundColor(set);
  // drawsBlur and paintEvent both test this resolved alpha, so forcing 255 here also turns the
  // blur off and releases the cached image.
  if (!windowIsTranslucent()) color.setAlpha(255);
  return color;
}

bool MySliverNavigationBar::drawsBlur() const { return resolvedBackgroundColor().alpha() < 255; }

bool MySliverNavigationBar::isTransitionable() const {
  const OverlayLayer* layer = OverlayLayer::enclosing(this);
  // A bar with no overlay layer around it lies on an ordinary page and qualifies. Inside a layer
  // the object name decides, so renaming the sheet's layer would end its transitions.
  return !layer || layer->objectName() == QLatin1String("sheetLayer");
}

// A child 300 wide in an area 306 wide and 100 high has a width limit of 1.02; growth is 1.03, so
// the result is 1.02. Heights of 50 or less give growth of at most 1 and thus a scale of 1. A
// child of zero width skips the division and keeps the limit of 1.1.
double MySliverNavigationBar::computeTitleScale(QSizeF childSize, QSizeF maxSize) {
  double limit = 1.1;
  if (childSize.width() != 0) {
    const double ratio = maxSize.width() / childSize.width();
    limit = std::isfinite(ratio) ? std::clamp(ratio, 1.0, 1.1) : 1.1;
  }
  const double growth = 1 + 0.03 * (maxSize.height() - 50) / 50;
  return std::clamp(growth, 1.0, limit);
}

void MySliverNavigationBar::applyLeadingFontSize() {
  if (!_leading) return;
  QList<TextLabel*> labels = _leading->findChildren<TextLabel*>();
  // findChildren does not return the widget it is called on, so a leading widget that is itself a
  // label is added by hand.
  if (auto* self = qobject_cast<TextLabel*>(_leading.data())) labels.prepend(self);
  for (TextLabel* label : labels) {
    if (!label->property(kTakesBarFontSize).toBool()) continue;
    TextStyle style = label->style();
    // Labels already at the right size are left alone, which saves a needless style change and the
    // layout work it may cause.
    if (style.fontSize == titleFontSize()) continue;
    style.fontSize = titleFontSize();
    label->setStyle(style);
  }
  relayout();
}

// Works from the current width and height and may be called at any time. Fully expanded without an
// inset, the bar is 102 high, the large area starts at 44 + 8 = 52 and is 50 high, and 42 of that
// remain above the bottom inset. A subtitle 20 high then gets y = 22.
void MySliverNavigationBar::relayout() {
  const int w = width();
  const int h = height();
  const int persistent = static_cast<int>(std::round(persistentHeight()));

  // Large-title area: from persistentHeight + 8 to the bottom; its child sits bottom-left.
  const int areaTop = persistent + static_cast<int>(kLargeTitleTopGap);
  const int areaHeight = std::max(0, h - areaTop);
  _largeArea->setGeometry(0, areaTop, w, areaHeight);
  if (_largeTitle) {
    const QSize hint = _largeTitle->sizeHint();
    const double maxWidth = std::max(0.0, w - kLargeTitleInset);
    const double maxHeight = std::max(0.0, areaHeight - kLargeTitleBottomInset);
    const QSizeF child(std::min<double>(hint.width(), maxWidth), hint.height());
    const double scale = computeTitleScale(child, QSizeF(maxWidth, maxHeight));
    // The factor is 1 within this bar (its area is at most 50 high), so the child is placed as
    // if scaled but drawn at its own size.
    const double y = maxHeight - child.height() * scale;
    // y goes negative once the area is lower than the child plus its inset. The child keeps its
    // full height and slides up behind the area's top edge, which clips it, instead of being
    // squeezed.
    _largeTitle->setGeometry(static_cast<int>(kLargeTitleInset), static_cast<int>(std::round(y)),
                             static_cast<int>(child.width()), static_cast<int>(child.height()));
  }

  _topRow->setGeometry(0, topRowY(), w, persistent);
  if (_leading) {
    const QSize hint = _leading->sizeHint();
    const int rowWidth = std::max(0, w - static_cast<int>(kLeadingInset));
    const int leadingHeight = std::min(hint.height(), static_cast<int>(kRowHeight));
    // The title is centred in the 44 below the inset: a hint 20 high gives (44 - 20) / 2 = 12. A
    // taller hint is cut to 44 and starts at the inset itself.
    const int y = static_cast<int>(_topInset) + (static_cast<int>(kRowHeight) - leadingHeight) / 2;
    _leading->setGeometry(static_cast<int>(kLeadingInset), y, std::min(hint.width(), rowWidth), leadingHeight);
  }
}

void MySliverNavigationBar::resizeEvent(QResizeEvent*) { relayout(); }

bool MySliverNavigationBar::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == _topRow || watched == _largeArea) && event->type() == QEvent::LayoutRequest) relayout();
  // The event is passed on after the relayout, so the slot still handles its own layout request.
  return QWidget::eventFilter(watched, event);
}

void MySliverNavigationBar::invalidateBackdrop() {
  _backdropKey.reset();
  update();
}

QRect MySliverNavigationBar::backdropArea() const {
  // What lies under the bar, and a margin so the blur's edges see real content.
  return geometry().adjusted(0, 0, 0, static_cast<int>(3 * kBlurSigma));
}

// Walks the siblings with the same tests as blurredBackdrop; a condition changed in one has to
// change in the other, or the cache would miss a change or be remade for nothing. The widget
// pointers in the key serve for comparison and are not followed later.
MySliverNavigationBar::BackdropKey MySliverNavigationBar::backdropKey(QRgb background) const {
  BackdropKey key;
  key.area = backdropArea();
  key.dpr = devicePixelRatioF();
  key.background = background;
  key.dark = ThemeProvider::of(this).isDark();
  QWidget* parent = parentWidget();
  if (!parent) return key;
  for (QObject* object : parent->children()) {
    // Qt keeps child widgets in stacking order, bottom first, so the loop can stop at the bar.
    if (object == this) break;  // only what is stacked below the bar
    const auto* sibling = qobject_cast<const QWidget*>(object);
    if (!sibling || sibling->isWindow() || !sibling->isVisible()) continue;
    if (!sibling->geometry().intersects(key.area)) continue;
    key.under.emplace_back(sibling, sibling->geometry());
    collectUnder(sibling, sibling->pos(), key.area, key.under);
  }
  return key;
}

// The key is built on each call, which costs a walk over the widgets but no rendering; the
// rendering and the blur run when the key differs or has been reset.
const QImage& MySliverNavigationBar::cachedBackdrop(QRgb background) {
  BackdropKey key = backdropKey(background);
  if (!_backdropKey || !(*_backdropKey == key)) {
    _backdrop = blurredBackdrop();
    _backdropKey = std::move(key);
    ++_backdropRenders;
  }
  return _backdrop;
}

QImage MySliverNavigationBar::blurredBackdrop() const {
  QWidget* parent = parentWidget();
  if (!parent) return {};
  const qreal dpr = devicePixelRatioF();
  const QRect area = backdropArea();
  // Sized in device pixels but painted in logical ones: an area of 800 by 132 at a ratio of 2
  // makes an image of 1600 by 264.
  QImage image((area.size() * dpr), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(Qt::transparent);
  {
    // The enclosing block ends the painter before the blur reads the image.
    QPainter p(&image);
    for (QObject* object : parent->children()) {
      if (object == this) break;  // only what is stacked below the bar
      auto* sibling = qobject_cast<QWidget*>(object);
      if (!sibling || sibling->isWindow() || !sibling->isVisible()) continue;
      const QRect overlap = sibling->geometry().intersected(area);
      if (overlap.isEmpty()) continue;
      // The target offset is relative to the area, the source region to the sibling. For an area
      // at y = 0 and a sibling at y = -100, the overlap starts at 0 and is taken from the
      // sibling's own y = 100.
      sibling->render(&p, overlap.topLeft() - area.topLeft(), QRegion(overlap.translated(-sibling->pos())),
                      QWidget::DrawChildren);
    }
  }
  return gaussianBlur(image, kBlurSigma);
}

void MySliverNavigationBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRectF box(rect());
  const QColor background = resolvedBackgroundColor();
  // The backdrop reaches 30 below the bar for the sake of the blur; the clip cuts that strip off.
  p.setClipRect(box);
  if (background.alpha() < 255) {
    const QImage& backdrop = cachedBackdrop(background.rgba());
    if (!backdrop.isNull()) p.drawImage(QPointF(0, 0), backdrop);
  } else if (_backdropKey) {
    _backdrop = QImage();  // opaque now: nothing to keep
    _backdropKey.reset();
  }
  // Painted over the backdrop, so a translucent colour tints the blur.
  p.fillRect(box, background);
  // Border sides inside the box; a width of 0 is a hairline (one device pixel).
  const qreal hair = 1 / devicePixelRatioF();
  const auto widthOf = [hair](const BorderSide& side) { return side.width > 0 ? side.width : hair; };
  paintSide(p, _barBorder.top, QRectF(0, 0, box.width(), widthOf(_barBorder.top)));
  paintSide(p, _barBorder.bottom,
            QRectF(0, box.height() - widthOf(_barBorder.bottom), box.width(), widthOf(_barBorder.bottom)));
  paintSide(p, _barBorder.left, QRectF(0, 0, widthOf(_barBorder.left), box.height()));
  paintSide(p, _barBorder.right,
            QRectF(box.width() - widthOf(_barBorder.right), 0, widthOf(_barBorder.right), box.height()));
}
