/*
 * Paints a light background and lays dark squares over every other cell, clipped to the area.
 */
#include "widgets/checkerboard_painter.h"

#include <cmath>

#include <QPainter>

void CheckerboardPainter::paint(QPainter& painter, const QRectF& area) const {
  painter.save();
  painter.setClipRect(area, Qt::IntersectClip);
  painter.fillRect(area, lightColor);
  const double cell = cellSize > 0 ? cellSize : 5;
  const int columns = static_cast<int>(std::ceil(area.width() / cell));
  const int rows = static_cast<int>(std::ceil(area.height() / cell));
  for (int row = 0; row < rows; ++row) {
    // Row 0 starts at column 1 and row 1 at column 0; an area 12 wide with cells of 5 gets three
    // columns, the last cut.
    for (int column = (row + 1) % 2; column < columns; column += 2) {
      painter.fillRect(QRectF(area.left() + column * cell, area.top() + row * cell, cell, cell), darkColor);
    }
  }
  painter.restore();
}
