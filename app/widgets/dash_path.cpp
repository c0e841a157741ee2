/*
 * Cuts each contour into dashes by walking along it with lengths from a shared cursor.
 */
#include "widgets/dash_path.h"

#include "widgets/path_measure.h"

double CircularIntervalList::next() {
  if (_index >= _values.size()) _index = 0;
  return _values[_index++];
}

QPainterPath dashPath(const QPainterPath& source, CircularIntervalList& dashArray) {
  QPainterPath dest;
  const PathMeasure measure(source);
  for (const PathMeasure::Contour& contour : measure.contours()) {
    double distance = 0;
    bool draw = true;
    // With lengths 4 and 2, a contour of 10 draws 0-4 and 6-10; the next contour starts with 2.
    while (distance < contour.length) {
      const double length = dashArray.next();
      if (draw) PathMeasure::extractSegment(contour, distance, distance + length, dest);
      distance += length;
      draw = !draw;
    }
  }
  return dest;
}
