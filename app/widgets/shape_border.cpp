/*
 * Holds the value types for borders and corner radii, with their scaling, blending and text forms,
 * and the rounded rectangle drawn from them. A shape turns its rect and radii into an RRect, and
 * roundedPath makes the outline. Painting first moves that rect in or out according to the
 * stroke's alignment, while getOuterPath uses it unmoved. The lerp functions accept a `t` outside
 * 0 to 1, so results that could leave their valid range are limited where they arise.
 */
#include "widgets/shape_border.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPen>

namespace {

double lerpDouble(double a, double b, double t) { return a + (b - a) * t; }

int lerpChannel(int a, int b, double t) {
  // The cast drops the fraction: from 10 to 13 at 0.5 gives 11.5, hence 11. The clamp keeps a `t`
  // beyond the ends from producing a channel QColor would reject.
  return std::clamp(static_cast<int>(a + (b - a) * t), 0, 255);
}

QColor lerpColor(const QColor& a, const QColor& b, double t) {
  return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

QSizeF lerpSize(QSizeF a, QSizeF b, double t) {
  return QSizeF(lerpDouble(a.width(), b.width(), t), lerpDouble(a.height(), b.height(), t));
}

QString number(double value) {
  QString text = QString::number(value, 'f', 1);
  const QString precise = QString::number(value);
  // Whole numbers keep one decimal and others keep their own digits: 8 gives "8.0", 8.25 gives
  // "8.25". A large value whose short form has an exponent and no point, such as 1e+06, falls back
  // to "1000000.0".
  return precise.contains('.') ? precise : text;
}

QString radiusText(QSizeF r) {
  if (r.width() == r.height()) return QStringLiteral("Radius.circular(%1)").arg(number(r.width()));
  return QStringLiteral("Radius.elliptical(%1, %2)").arg(number(r.width()), number(r.height()));
}

QPainterPath roundedPath(const RRect& rrect) {
  // Quarter ellipses per corner, drawn clockwise from the top edge.
  const QRectF r = rrect.rect;
  // Each radius is held to half the side so that neighbouring corners cannot overlap: a radius of
  // 20 in a 100 by 24 rect becomes 20 wide and 12 high. Width and height are limited separately,
  // so such a corner turns elliptical.
  const auto clampRadius = [&](QSizeF s) {
    return QSizeF(std::clamp(s.width(), 0.0, r.width() / 2), std::clamp(s.height(), 0.0, r.height() / 2));
  };
  const QSizeF tl = clampRadius(rrect.radius.topLeft);
  const QSizeF tr = clampRadius(rrect.radius.topRight);
  const QSizeF br = clampRadius(rrect.radius.bottomRight);
  const QSizeF bl = clampRadius(rrect.radius.bottomLeft);
  QPainterPath path;
  path.moveTo(r.left() + tl.width(), r.top());
  path.lineTo(r.right() - tr.width(), r.top());
  // Qt measures angles counterclockwise from three o'clock, so 90 is the top of the ellipse and a
  // sweep of -90 runs clockwise to its right end. Each arc starts where the line before it stops.
  path.arcTo(QRectF(r.right() - 2 * tr.width(), r.top(), 2 * tr.width(), 2 * tr.height()), 90, -90);
  path.lineTo(r.right(), r.bottom() - br.height());
  path.arcTo(QRectF(r.right() - 2 * br.width(), r.bottom() - 2 * br.height(), 2 * br.width(),
                    2 * br.height()), 0, -90);
  path.lineTo(r.left() + bl.width(), r.bottom());
  path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl.height(), 2 * bl.width(), 2 * bl.height()), 270, -90);
  path.lineTo(r.left(), r.top() + tl.height());
  path.arcTo(QRectF(r.left(), r.top(), 2 * tl.width(), 2 * tl.height()), 180, -90);
  path.closeSubpath();
  return path;
}

}  // namespace

BorderSide BorderSide::scale(double t) const {
  // At zero or below the style becomes none as well as the width 0, so paint skips the side.
  return {color, width * std::max(0.0, t), t <= 0 ? Style::none : style, strokeAlign};
}

BorderSide BorderSide::lerp(const BorderSide& a, const BorderSide& b, double t) {
  if (t == 0) return a;
  if (t == 1) return b;
  const double width = lerpDouble(a.width, b.width, t);
  // Reached when `t` overshoots: widths 2 and 0 at 1.5 give -1, which no pen can draw.
  if (width < 0) return none();
  // Two sides without a line and with equal alignment stay without one here; the returns further
  // down make the style solid.
  if (a.style == b.style && a.strokeAlign == b.strokeAlign) {
    return {lerpColor(a.color, b.color, t), width, a.style, a.strokeAlign};
  }
  // A side without a line blends from its colour made transparent.
  QColor colorA = a.color;
  if (a.style == Style::none) colorA.setAlpha(0);
  QColor colorB = b.color;
  if (b.style == Style::none) colorB.setAlpha(0);
  if (a.strokeAlign != b.strokeAlign) {
    return {lerpColor(colorA, colorB, t), width, Style::solid, t < 0.5 ? a.strokeAlign : b.strokeAlign};
  }
  return {lerpColor(colorA, colorB, t), width, Style::solid, lerpDouble(a.strokeAlign, b.strokeAlign, t)};
}

QString BorderSide::toString() const {
  // The colour is written alpha first. Padding to eight digits restores the zeros that the hex
  // conversion drops when alpha is small: 0x00112233 prints as 00112233.
  return QStringLiteral("BorderSide(color: #%1, width: %2, style: %3, strokeAlign: %4)")
      .arg(QString::number(color.rgba(), 16).toUpper().rightJustified(8, '0'), number(width),
           style == Style::none ? QStringLiteral("none") : QStringLiteral("solid"),
           number(strokeAlign));
}

BorderRadius BorderRadius::circular(double radius) { return all(QSizeF(radius, radius)); }

BorderRadius BorderRadius::all(QSizeF radius) { return {radius, radius, radius, radius}; }

BorderRadius BorderRadius::scaled(double t) const {
  return {topLeft * t, topRight * t, bottomRight * t, bottomLeft * t};
}

BorderRadius BorderRadius::lerp(const BorderRadius& a, const BorderRadius& b, double t) {
  return {lerpSize(a.topLeft, b.topLeft, t), lerpSize(a.topRight, b.topRight, t),
          lerpSize(a.bottomRight, b.bottomRight, t), lerpSize(a.bottomLeft, b.bottomLeft, t)};
}

QString BorderRadius::toString() const {
  // Picks the shortest form that loses nothing: one number for equal circular corners, one pair
  // for equal elliptical ones, else all four.
  if (topLeft == topRight && topLeft == bottomRight && topLeft == bottomLeft) {
    if (topLeft.width() == topLeft.height()) {
      return QStringLiteral("BorderRadius.circular(%1)").arg(number(topLeft.width()));
    }
    return QStringLiteral("BorderRadius.all(%1)").arg(radiusText(topLeft));
  }
  return QStringLiteral("BorderRadius.only(topLeft: %1, topRight: %2, bottomRight: %3, bottomLeft: %4)")
      .arg(radiusText(topLeft), radiusText(topRight), radiusText(bottomRight), radiusText(bottomLeft));
}

RRect RRect::inflated(double delta) const {
  // Radii change by the same amount as the sides, which keeps the corner curves parallel to the
  // original. They stop at 0: a radius of 2 with a delta of -5 becomes 0.
  const auto grow = [delta](QSizeF s) {
    return QSizeF(std::max(0.0, s.width() + delta), std::max(0.0, s.height() + delta));
  };
  return {rect.adjusted(-delta, -delta, delta, delta),
          {grow(radius.topLeft), grow(radius.topRight), grow(radius.bottomRight), grow(radius.bottomLeft)}};
}

QPainterPath RoundedRectangleBorder::getOuterPath(const QRectF& rect) const {
  return roundedPath({rect, _borderRadius});
}

void RoundedRectangleBorder::paint(QPainter& painter, const QRectF& rect) const {
  if (_side.style == BorderSide::Style::none || _side.width <= 0 || rect.isEmpty()) return;
  // The pen is centred on the path, so the path moves by half the width. With width 2, inside (-1)
  // gives -1 and the line covers the outermost 2 units of the rect; centred gives 0; outside gives
  // 1 and the line lies wholly beyond the edge.
  const double d = _side.width * _side.strokeAlign / 2;
  const QPainterPath path = roundedPath(RRect{rect, _borderRadius}.inflated(d));
  // The caller's pen, brush and render hints come back at restore.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(_side.color, _side.width));
  painter.drawPath(path);
  painter.restore();
}
