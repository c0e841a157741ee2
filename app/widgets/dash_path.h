#pragma once

#include <QList>
#include <QPainterPath>

// A cursor over a list of lengths that starts again at the first when it runs out. The list is
// the caller's (shared, never copied); a new cursor starts at the first entry.
class CircularIntervalList {
 public:
  explicit CircularIntervalList(const QList<double>& values) : _values(values) {}

  double next();

 private:
  const QList<double>& _values;
  qsizetype _index = 0;
};

// The dashes of `source`: contour by contour, alternately drawn and skipped stretches taken
// from `dashArray`. Each contour starts with a drawn stretch, but one cursor serves the whole
// path, so the pattern's position carries across contours (QPen's dash pattern cannot do that).
// The lengths must be positive and the list not empty.
QPainterPath dashPath(const QPainterPath& source, CircularIntervalList& dashArray);
