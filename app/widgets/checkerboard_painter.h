#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The checkerboard behind picture and colour previews: square cells of `cellSize`, the
// top-left one light.
struct CheckerboardPainter {
  double cellSize = 5;
  QColor lightColor = QColor::fromRgba(0xFFF0F0F0);
  QColor darkColor = QColor::fromRgba(0xFFCCCCCC);

  void paint(QPainter& painter, const QRectF& area) const;
};
