/*
 * Turns zoom, offset and width into a range of tick indices and draws each label at once, while
 * the tick lines gather in one path that is stroked after the loop.
 */
#include "widgets/timeline/ruler_painter.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "theme.h"
#include "widgets/timeline/timeline_math.h"

void RulerPainter::paint(QPainter& painter, const Fh& set, const Geometry& g) {
  const int step = Timeline::tickStepSeconds(g.pixelsPerSecond);
  const double spacing = step * g.pixelsPerSecond;
  // Zoom 20 gives step 10 and spacing 200; offset 450 and width 900 then give ticks 2 to 7, the
  // first at x = -50.
  const Timeline::TickRange range = Timeline::tickRange(spacing, g.offset, g.width);
  painter.save();
  QFont font = painter.font();
  font.setPixelSize(10);
  painter.setFont(font);
  const double lineHeight = painter.fontMetrics().height();
  QPainterPath ticks;
  for (std::int64_t i = range.first; i <= range.last; ++i) {
    const double left = double(i) * spacing - g.offset;
    painter.setPen(set.secondaryText);
    painter.drawText(QRectF(left - 10, g.labelTop, 200, lineHeight), Qt::AlignLeft | Qt::AlignTop,
                     Timeline::getTimeText(std::int64_t(step) * i));
    const double x = left + 1;
    ticks.moveTo(x, 8);
    ticks.lineTo(x, 0);
    ticks.moveTo(x + spacing / 2, 4);
    ticks.lineTo(x + spacing / 2, 2);
  }
  // Set after the loop, which leaves the label colour in the pen.
  painter.setPen(QPen(set.border, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(ticks);
  painter.restore();
}
