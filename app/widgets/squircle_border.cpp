/*
 * Builds a rounded outline whose corners blend gradually into the edges, and uses it to stroke
 * borders, to supply clip paths and to compare or interpolate border styles. Everything that needs
 * the shape goes through getPath, which first reduces the four corner radii to one limited radius
 * and then places fixed multiples of it from each edge. paintClipped is independent of the shape:
 * it takes a finished path and masks arbitrary content with it through an offscreen image.
 */
#include "widgets/squircle_border.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <QImage>
#include <QPainter>
#include <QPen>

namespace {

// Where the top, right and left edges end (1.52866471) differs slightly from every other use
// of the corner length (1.52866483); both are kept as measured.
constexpr double kEdgeEnd = 1.52866471;
// A corner takes up this many radii along each edge it touches.
constexpr double kCornerLength = 1.52866483;

}  // namespace

SquircleBorder::SquircleBorder(BorderSide side, BorderRadius borderRadius)
    : _side(side), _borderRadius(borderRadius) {}

double SquircleBorder::clampToShortest(const RRect& rrect, double value) {
  const double half = std::min(std::abs(rrect.rect.width()), std::abs(rrect.rect.height())) / 2;
  return value > half ? half : value;
}

double SquircleBorder::limitedRadius(const RRect& rrect) {
  const double width = rrect.rect.width();
  const double height = rrect.rect.height();
  const auto corner = [&](QSizeF r) {
    // Negative radii count as 0; with a radius of 0 all points of a corner fall together and the
    // outline is a plain rectangle.
    const double x = std::max(0.0, clampToShortest(rrect, r.width()));
    const double y = std::max(0.0, clampToShortest(rrect, r.height()));
    return std::min(x, y);
  };
  // The largest corner decides for all four, and within a corner the smaller of its two radii
  // counts.
  const double candidate =
      std::max({corner(rrect.radius.topLeft), corner(rrect.radius.topRight),
                corner(rrect.radius.bottomRight), corner(rrect.radius.bottomLeft)});
  // The cap keeps two corners from overlapping on the shortest side. For 100 by 40 with radius 16,
  // half the short side is 20 and the cap is 13; a corner then takes 1.52866483 * 13, about 19.87,
  // which fits into 20.
  return std::min(candidate, std::min(width, height) / 2 * 0.65);
}

QPainterPath SquircleBorder::getPath(const RRect& rrect) {
  const double r = limitedRadius(rrect);
  const double width = rrect.rect.width();
  const double height = rrect.rect.height();
  const double cx = rrect.rect.center().x();
  // With a left edge at 0, width 100 and r = 10, L(1) is 10 and R(1) is 90: a larger multiple
  // moves inwards from either side.
  const double cy = rrect.rect.center().y();
  // Distances from the edges in multiples of r.
  const auto L = [&](double a) { return cx + a * r - width / 2; };
  const auto R = [&](double a) { return cx - a * r + width / 2; };
  const auto T = [&](double a) { return cy + a * r - height / 2; };
  const auto B = [&](double a) { return cy - a * r + height / 2; };

  QPainterPath path;
  // The path starts on the top edge behind the top left corner and runs clockwise. Each corner is
  // a cubic, a short line and two more cubics.
  path.moveTo(L(kCornerLength), T(0));
  path.lineTo(R(kEdgeEnd), T(0));
  path.cubicTo(R(1.08849323), T(0), R(0.86840689), T(0), R(0.66993427), T(0.065496));
  path.lineTo(R(0.63149399), T(0.074911));
  path.cubicTo(R(0.37282392), T(0.16905899), R(0.16906013), T(0.37282401), R(0.07491176), T(0.63149399));
  path.cubicTo(R(0), T(0.86840701), R(0), T(1.08849299), R(0), T(kCornerLength));
  path.lineTo(R(0), B(kEdgeEnd));
  // The same multiples as in the corner before, with the axes swapped, since this corner is
  // entered from a vertical edge. A change to one corner must be made in all four to keep the
  // outline symmetric.
  path.cubicTo(R(0), B(1.08849323), R(0), B(0.86840689), R(0.065496), B(0.66993427));
  path.lineTo(R(0.074911), B(0.63149399));
  path.cubicTo(R(0.16905899), B(0.37282392), R(0.37282401), B(0.16906013), R(0.63149399), B(0.07491176));
  path.cubicTo(R(0.86840701), B(0), R(1.08849299), B(0), R(kCornerLength), B(0));
  path.lineTo(L(kCornerLength), B(0));
  path.cubicTo(L(1.08849323), B(0), L(0.86840689), B(0), L(0.66993427), B(0.065496));
  path.lineTo(L(0.63149399), B(0.074911));
  path.cubicTo(L(0.37282392), B(0.16905899), L(0.16906013), B(0.37282401), L(0.07491176), B(0.63149399));
  path.cubicTo(L(0), B(0.86840701), L(0), B(1.08849299), L(0), B(kCornerLength));
  path.lineTo(L(0), T(kEdgeEnd));
  path.cubicTo(L(0), T(1.08849323), L(0), T(0.86840689), L(0.065496), T(0.66993427));
  path.lineTo(L(0.074911), T(0.63149399));
  path.cubicTo(L(0.16905899), T(0.37282392), L(0.37282401), T(0.16906013), L(0.63149399), T(0.07491176));
  // Ends on the starting point, so closing adds no visible line.
  path.cubicTo(L(0.86840701), T(0), L(1.08849299), T(0), L(kCornerLength), T(0));
  path.closeSubpath();
  return path;
}

QPainterPath SquircleBorder::getOuterPath(const QRectF& rect) const {
  return getPath(RRect{rect, _borderRadius});
}

void SquircleBorder::paint(QPainter& painter, const QRectF& rect) const {
  if (rect.left() >= rect.right() || rect.top() >= rect.bottom()) return;
  // The width check matters: Qt draws a pen of width 0 as a hairline, not as nothing.
  if (_side.style == BorderSide::Style::none || _side.width == 0) return;
  // The pen is centred on the path, so the path is moved by half the width. With width 2 and
  // strokeAlign -1, d is -1 and the stroke stays inside the rectangle.
  const double d = _side.width * _side.strokeAlign / 2;
  const QPainterPath path = getPath(RRect{rect, _borderRadius}.inflated(d));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(_side.color, _side.width));
  painter.drawPath(path);
  painter.restore();
}

SquircleBorder SquircleBorder::scale(double t) const {
  return SquircleBorder(_side.scale(t), _borderRadius.scaled(t));
}

std::optional<SquircleBorder> SquircleBorder::lerpFrom(const ShapeBorder* a, double t) const {
  if (!a) return scale(t);
  if (const auto* other = dynamic_cast<const SquircleBorder*>(a)) {
    // Here the other border is the start and this one the end; lerpTo passes them the other way
    // round.
    return SquircleBorder(BorderSide::lerp(other->_side, _side, t),
                          BorderRadius::lerp(other->_borderRadius, _borderRadius, t));
  }
  return std::nullopt;
}

std::optional<SquircleBorder> SquircleBorder::lerpTo(const ShapeBorder* b, double t) const {
  // Fades out: at t = 0.25 three quarters of the side and radius are left.
  if (!b) return scale(1 - t);
  if (const auto* other = dynamic_cast<const SquircleBorder*>(b)) {
    return SquircleBorder(BorderSide::lerp(_side, other->_side, t),
                          BorderRadius::lerp(_borderRadius, other->_borderRadius, t));
  }
  return std::nullopt;
}

SquircleBorder SquircleBorder::copyWith(std::optional<BorderSide> side) const {
  return SquircleBorder(side.value_or(_side), _borderRadius);
}

bool SquircleBorder::operator==(const SquircleBorder& other) const {
  return _side == other._side && _borderRadius == other._borderRadius;
}

bool SquircleBorder::equals(const ShapeBorder& other) const {
  // The exact type check is what makes the cast below valid.
  if (typeid(other) != typeid(SquircleBorder)) return false;
  return *this == static_cast<const SquircleBorder&>(other);
}

QString SquircleBorder::toString() const {
  return QStringLiteral("SquircleBorder(%1, %2)").arg(_side.toString(), _borderRadius.toString());
}

QPainterPath SquircleClipper::getClip(QSizeF size) const {
  return SquircleBorder::getPath(RRect{QRectF(QPointF(0, 0), size), BorderRadius::all(_radius)});
}

void paintClipped(QPainter& painter, const QPainterPath& clip,
                  const std::function<void(QPainter&)>& paintContent) {
  const QRectF bounds = clip.boundingRect();
  if (bounds.isEmpty()) return;
  // Render the content into a layer in device pixels, then keep only what the antialiased
  // mask covers.
  const QTransform world = painter.worldTransform();
  // Rounds outwards so that partly covered edge pixels are kept: 10.3 to 20.6 becomes 10 to 21.
  const QRect deviceBounds = world.mapRect(bounds).toAlignedRect();
  if (deviceBounds.isEmpty()) return;
  const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // On a screen with ratio 2, a 100 by 40 area gets 200 by 80 pixels, while the painter below
  // still works in logical units.
  QImage layer(deviceBounds.size() * dpr, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing);
    lp.setRenderHint(QPainter::SmoothPixmapTransform);
    // Points go through the world transform first and this shift second, which puts the corner of
    // deviceBounds at the layer's origin.
    lp.translate(-deviceBounds.topLeft());
    lp.setWorldTransform(world, true);
    lp.fillPath(clip, Qt::white);
    // From here on the alpha already in the layer scales what is drawn: a half covered edge pixel
    // gets half the content's alpha. paintContent must therefore leave the composition mode alone.
    lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
    paintContent(lp);
  }
  painter.save();
  // The layer already contains the transform; drawing it under the same transform would apply it
  // twice.
  painter.resetTransform();
  painter.drawImage(deviceBounds.topLeft(), layer);
  painter.restore();
}
