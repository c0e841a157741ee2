#pragma once

#include <functional>
#include <optional>

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "widgets/shape_border.h"

class QPainter;

// The continuous-corner outline of every card, menu, chip and thumbnail: each corner is a chain
// of cubic segments whose curvature rises gradually from the straight edge.
class SquircleBorder final : public ShapeBorder {
 public:
  explicit SquircleBorder(BorderSide side = BorderSide::none(),
                          BorderRadius borderRadius = BorderRadius::circular(0));

  const BorderSide& side() const { return _side; }
  const BorderRadius& borderRadius() const { return _borderRadius; }

  // The outline of `rrect`: one move, eight lines, twelve cubics and a close, built anew.
  static QPainterPath getPath(const RRect& rrect);
  // `value`, or half of the shortest side of `rrect` when it is larger.
  static double clampToShortest(const RRect& rrect, double value);
  // The one radius all four corners use.
  static double limitedRadius(const RRect& rrect);

  QPainterPath getOuterPath(const QRectF& rect) const override;
  void paint(QPainter& painter, const QRectF& rect) const override;

  SquircleBorder scale(double t) const;
  // From `a` (absent: scale(t)) to this border; no result for another kind of border.
  std::optional<SquircleBorder> lerpFrom(const ShapeBorder* a, double t) const;
  // From this border to `b` (absent: scale(1 - t)); no result for another kind of border.
  std::optional<SquircleBorder> lerpTo(const ShapeBorder* b, double t) const;
  SquircleBorder copyWith(std::optional<BorderSide> side = std::nullopt) const;

  bool operator==(const SquircleBorder& other) const;
  bool equals(const ShapeBorder& other) const;
  QString toString() const;

 private:
  BorderSide _side;
  BorderRadius _borderRadius;
};

// Cuts a child (a picture, a video frame, a blurred card) to the squircle of its size.
class SquircleClipper {
 public:
  explicit SquircleClipper(QSizeF radius) : _radius(radius) {}
  explicit SquircleClipper(double radius) : _radius(radius, radius) {}

  QPainterPath getClip(QSizeF size) const;
  // Every new clipper asks for a new clip; the path is cheap to build.
  bool shouldReclip(const SquircleClipper&) const { return true; }

 private:
  QSizeF _radius;
};

// Draws `paintContent` clipped to `clip` with antialiased edges (a plain clip path is not
// antialiased on the raster engine). The content is painted in the painter's coordinates.
void paintClipped(QPainter& painter, const QPainterPath& clip,
                  const std::function<void(QPainter&)>& paintContent);
