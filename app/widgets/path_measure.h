#pragma once

#include <vector>

#include <QPainterPath>
#include <QPointF>

// Walks a path contour by contour, as drawn: lengths and pieces by distance along a contour.
// Curves are measured by fine subdivision and cut exactly (the pieces stay cubic).
class PathMeasure {
 public:
  struct Segment {
    bool cubic = false;
    QPointF p0, c1, c2, p1;
    double length = 0;
    // Cumulative length at equally spaced parameters (cubics only).
    std::vector<double> table;
  };
  struct Contour {
    std::vector<Segment> segments;
    double length = 0;
  };

  explicit PathMeasure(const QPainterPath& path);

  const std::vector<Contour>& contours() const { return _contours; }

  // Appends to `out` the piece of `contour` from `start` to `end` (clamped to the contour),
  // beginning with a move.
  static void extractSegment(const Contour& contour, double start, double end, QPainterPath& out);

 private:
  std::vector<Contour> _contours;
};
