/*
 * Cuts the inner rectangle out of the outer one as a path, so the dimming takes a single fill,
 * then strokes the outer edge.
 */
#include "screens/video_editor/outer_painter.h"

#include <QPainter>
#include <QPainterPath>

#include "theme.h"

OuterPainter::OuterPainter(QRectF outer, QRectF inner) : _outer(outer), _inner(inner) {}

void OuterPainter::paint(QPainter& painter) const {
  painter.save();
  QPainterPath outer;
  outer.addRect(_outer);
  QPainterPath inner;
  inner.addRect(_inner);
  painter.fillPath(outer.subtracted(inner), withOpacity(Qt::white, 0.4));
  // Drawn inside the preview's edge: the view clips whatever lies outside it.
  const double half = kOutlineWidth / 2;
  painter.setPen(QPen(QColor::fromRgba(kAccentColor), kOutlineWidth));
  painter.setBrush(Qt::NoBrush);
  // A pen covers half its width on each side: at width 2, an inset of 1 puts the stroke's outer
  // edge on _outer.
  painter.drawRect(_outer.adjusted(half, half, -half, -half));
  painter.restore();
}
