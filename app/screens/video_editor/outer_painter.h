#pragma once

#include <QRectF>

class QPainter;

// The dimming around the crop box: the preview without the box in translucent white, and the
// preview's outline in blue.
class OuterPainter {
 public:
  static constexpr double kOutlineWidth = 2;

  OuterPainter(QRectF outer, QRectF inner);

  void paint(QPainter& painter) const;

 private:
  QRectF _outer;
  QRectF _inner;
};
