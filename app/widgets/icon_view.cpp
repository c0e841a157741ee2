/*
 * Draws one glyph in a colour that is asked from a callback at each paint, so the view stores no
 * colour and follows the current colour set whenever it repaints.
 */
#include "widgets/icon_view.h"

#include <cmath>

#include <QPainter>

#include "providers/theme_provider.h"

IconView::IconView(Icon icon, double size, ColorOf color, QWidget* parent)
    : QWidget(parent), _icon(icon), _size(size), _color(std::move(color)) {
  // Rounded up so that a fractional size still fits: 16.5 gives a box of 17 by 17.
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
}

void IconView::setIcon(Icon icon) {
  _icon = icon;
  update();
}

void IconView::setColor(ColorOf color) {
  _color = std::move(color);
  update();
}

// The callback is called without a check, so it must not be empty.
QColor IconView::color() const { return _color(ThemeProvider::of(this)); }

QSize IconView::sizeHint() const {
  const int side = static_cast<int>(std::ceil(_size));
  return QSize(side, side);
}

void IconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  IconFont::paint(p, QRectF(rect()), _icon, _size, color());
}
