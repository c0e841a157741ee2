/*
 * Paints an icon button whose colours are worked out at paint time from the options, the hover
 * flag and the current colour set. The setters and the enter and leave handlers only change state
 * and call update(); the colour getters make the choice when paintEvent runs. A tap is a left
 * press followed by a left release inside the widget, with `_pressed` carrying the first half over
 * to the second.
 */
#include "widgets/hover_icon_button.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "providers/theme_provider.h"
#include "widgets/squircle_border.h"

HoverIconButton::HoverIconButton(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
  setCursor(Qt::PointingHandCursor);
  setToolTip(_options.tooltip);
  // Fixing the size once is enough, because no setter changes the icon size, inset, width or
  // height.
  setFixedSize(sizeHint());
}

void HoverIconButton::setIcon(Icon icon) {
  _options.icon = icon;
  update();
}

void HoverIconButton::setIconColor(std::optional<ThemedColor> color) {
  _options.iconColor = std::move(color);
  update();
}

void HoverIconButton::setBackgroundColor(std::optional<ThemedColor> color) {
  _options.backgroundColor = std::move(color);
  update();
}

void HoverIconButton::setHoverColors(std::optional<ThemedColor> fill, std::optional<ThemedColor> icon) {
  _options.hoverColor = std::move(fill);
  _options.hoverIconColor = std::move(icon);
  update();
}

QSize HoverIconButton::sizeHint() const {
  const QMargins inset = _options.inset.value_or(QMargins(1, 1, 1, 1));
  const double width = _options.width.value_or(_options.iconSize);
  // Fractions round up so the content is not cut. With the defaults this gives 16 + 1 + 1 = 18
  // wide and 20 + 1 + 1 = 22 high.
  return QSize(static_cast<int>(std::ceil(width)) + inset.left() + inset.right(),
               static_cast<int>(std::ceil(_options.height)) + inset.top() + inset.bottom());
}

QColor HoverIconButton::currentFill() const {
  const Fh& set = ThemeProvider::of(this);
  if (_hovered) return _options.hoverColor ? _options.hoverColor->resolve(set) : set.border;
  return _options.backgroundColor ? _options.backgroundColor->resolve(set) : set.surface;
}

QColor HoverIconButton::currentOutline() const {
  const Fh& set = ThemeProvider::of(this);
  // A custom hover fill also colours the outline. Without one, the hovered fill is `border`, which
  // the outline already uses, so the two match under the pointer either way.
  if (_hovered && _options.hoverColor) return _options.hoverColor->resolve(set);
  return set.border;
}

QColor HoverIconButton::currentIconColor() const {
  const Fh& set = ThemeProvider::of(this);
  // The resting `iconColor` is not carried into the hover state: without a `hoverIconColor` the
  // hovered icon falls back to `text`.
  const auto& chosen = _hovered ? _options.hoverIconColor : _options.iconColor;
  return chosen ? chosen->resolve(set) : set.text;
}

void HoverIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  // The stroke lies inside the box because the box is the whole widget, and painting beyond it
  // would be clipped.
  const SquircleBorder shape(BorderSide{currentOutline(), 1, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                             BorderRadius::circular(10));
  p.fillPath(shape.getOuterPath(box), currentFill());
  shape.paint(p, box);
  const QMargins inset = _options.inset.value_or(QMargins(1, 1, 1, 1));
  IconFont::paint(p, box.marginsRemoved(QMarginsF(inset)), _options.icon, _options.iconSize, currentIconColor());
}

void HoverIconButton::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void HoverIconButton::leaveEvent(QEvent*) {
  _hovered = false;
  update();
}

void HoverIconButton::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void HoverIconButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared whether or not this was a tap, so a release outside the button leaves no press
  // pending.
  _pressed = false;
  if (tap && _options.onTap) _options.onTap();
}
