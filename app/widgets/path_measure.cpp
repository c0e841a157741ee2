/*
 * Turns a painter path into contours of measured segments and copies stretches of them out by
 * distance. The constructor reads the path once, and addSegment() gives each segment its length
 * and each cubic a table of running lengths. extractSegment() then walks the segments with a
 * running offset, asks parameterAt() where on a curve a distance falls and lets subCubic() cut
 * there. Curve lengths are sums of short chords, so they are close approximations, while the
 * pieces lie on the curve itself.
 */
#include "widgets/path_measure.h"

#include <algorithm>
#include <cmath>

#include <QLineF>

namespace {

// Sets both the size of each table and the divisor in parameterAt(), which have to agree.
constexpr int kCurveSteps = 128;

QPointF cubicPoint(const PathMeasure::Segment& s, double t) {
  const double u = 1 - t;
  return u * u * u * s.p0 + 3 * u * u * t * s.c1 + 3 * u * t * t * s.c2 + t * t * t * s.p1;
}

// The parameter at which the curve has run `distance` from its start.
double parameterAt(const PathMeasure::Segment& s, double distance) {
  if (distance <= 0) return 0;
  if (distance >= s.length) return 1;
  // Finds the first entry not below the distance, so the target lies between it and the one
  // before. If entry 3 is 10 and entry 4 is 12, a distance of 11 gives index 4, fraction 0.5 and
  // the parameter 3.5 / 128.
  const auto it = std::lower_bound(s.table.begin(), s.table.end(), distance);
  const auto index = static_cast<int>(it - s.table.begin());
  if (index == 0) return 0;
  const double before = s.table[index - 1];
  const double after = s.table[index];
  const double fraction = after > before ? (distance - before) / (after - before) : 0;
  return (index - 1 + fraction) / kCurveSteps;
}

// The part of a cubic between parameters t0 and t1 (de Casteljau).
PathMeasure::Segment subCubic(const PathMeasure::Segment& s, double t0, double t1) {
  const auto split = [](const QPointF& a, const QPointF& b, const QPointF& c, const QPointF& d,
                        double t, bool keepFirst) {
    const QPointF ab = a + (b - a) * t, bc = b + (c - b) * t, cd = c + (d - c) * t;
    const QPointF abc = ab + (bc - ab) * t, bcd = bc + (cd - bc) * t;
    const QPointF m = abc + (bcd - abc) * t;
    PathMeasure::Segment r;
    r.cubic = true;
    if (keepFirst) {
      r.p0 = a; r.c1 = ab; r.c2 = abc; r.p1 = m;
    } else {
      r.p0 = m; r.c1 = bcd; r.c2 = cd; r.p1 = d;
    }
    return r;
  };
  PathMeasure::Segment first = split(s.p0, s.c1, s.c2, s.p1, t1, true);
  // With t1 at 0 the piece is just the start point, and the division below would be by zero.
  if (t1 <= 0) return first;
  // The first cut already ends at t1, so t0 is rescaled to it: for 0.25 to 0.75 the second cut is
  // made at 0.25 / 0.75, a third of the way along.
  return split(first.p0, first.c1, first.c2, first.p1, t0 / t1, false);
}

void addSegment(PathMeasure::Contour& contour, PathMeasure::Segment segment) {
  if (segment.cubic) {
    segment.table.resize(kCurveSteps + 1);
    segment.table[0] = 0;
    QPointF previous = segment.p0;
    for (int i = 1; i <= kCurveSteps; ++i) {
      const QPointF point = cubicPoint(segment, double(i) / kCurveSteps);
      segment.table[i] = segment.table[i - 1] + QLineF(previous, point).length();
      previous = point;
    }
    segment.length = segment.table.back();
  } else {
    segment.length = QLineF(segment.p0, segment.p1).length();
  }
  // The contour's length must stay the sum of its segments, as extractSegment() clamps to it while
  // adding up the same lengths.
  contour.length += segment.length;
  contour.segments.push_back(std::move(segment));
}

}  // namespace

PathMeasure::PathMeasure(const QPainterPath& path) {
  Contour current;
  bool open = false;
  QPointF last;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        // A move ends the contour before it; one that drew nothing is dropped.
        if (open && !current.segments.empty()) _contours.push_back(std::move(current));
        current = Contour();
        open = true;
        last = e;
        break;
      case QPainterPath::LineToElement: {
        Segment s;
        s.p0 = last;
        s.p1 = e;
        addSegment(current, s);
        last = e;
        break;
      }
      case QPainterPath::CurveToElement: {
        Segment s;
        s.cubic = true;
        s.p0 = last;
        s.c1 = e;
        // Qt stores a cubic as three elements: the first control point, then the second and the
        // end point as data elements. Both are read ahead here and skipped by i += 2.
        s.c2 = path.elementAt(i + 1);
        s.p1 = path.elementAt(i + 2);
        addSegment(current, s);
        last = s.p1;
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  // No move follows the last contour, so it is added here.
  if (open && !current.segments.empty()) _contours.push_back(std::move(current));
}

void PathMeasure::extractSegment(const Contour& contour, double start, double end, QPainterPath& out) {
  start = std::max(0.0, start);
  end = std::min(contour.length, end);
  // Nothing is appended in this case, not even a move. Equal ends pass and give a move without a
  // line.
  if (start > end) return;
  double offset = 0;
  bool moved = false;
  for (const Segment& s : contour.segments) {
    const double segStart = offset;
    const double segEnd = offset + s.length;
    offset = segEnd;
    if (segEnd < start) continue;
    if (segStart > end) break;
    // Distances are turned from the contour's into the segment's own. On two lines of length 10, a
    // stretch from 5 to 15 takes 5 to 10 of the first and 0 to 5 of the second.
    const double from = std::max(start, segStart) - segStart;
    const double to = std::min(end, segEnd) - segStart;
    if (s.cubic) {
      const double t0 = parameterAt(s, from);
      const double t1 = parameterAt(s, to);
      const Segment piece = subCubic(s, t0, t1);
      // Only the first piece moves; each later one starts where the last ended, so the result
      // stays one connected subpath.
      if (!moved) {
        out.moveTo(piece.p0);
        moved = true;
      }
      if (t1 > t0) out.cubicTo(piece.c1, piece.c2, piece.p1);
    } else {
      // A line whose ends coincide has length 0; dividing by 1 instead gives its single point.
      const double len = s.length > 0 ? s.length : 1;
      const QPointF a = s.p0 + (s.p1 - s.p0) * (from / len);
      const QPointF b = s.p0 + (s.p1 - s.p0) * (to / len);
      if (!moved) {
        out.moveTo(a);
        moved = true;
      }
      if (to > from) out.lineTo(b);
    }
    if (segEnd >= end) break;
  }
}
