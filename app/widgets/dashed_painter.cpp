/*
 * Strokes a dashed outline: paint takes the path from outline, has dashPath cut it and draws the
 * pieces with one pen. The settings are fixed at construction, so a change means a new painter,
 * which shouldRepaint compares with the old one.
 */
#include "widgets/dashed_painter.h"

#include <QPainter>
#include <QPen>

#include "widgets/dash_path.h"

QString toString(BorderType type) {
  switch (type) {
    case BorderType::RRect:
      return QStringLiteral("BorderType.RRect");
  }
  return {};
}

DashedPainter::DashedPainter(double strokeWidth, QList<double> dashPattern, QColor color,
                             double radius, PathBuilder customPath)
    : _strokeWidth(strokeWidth),
      _dashPattern(std::move(dashPattern)),
      _color(color),
      _radius(radius),
      _customPath(std::move(customPath)) {}

QPainterPath DashedPainter::outline(QSizeF size) const {
  // A custom path replaces the rounded rectangle entirely, so the radius has no effect then.
  if (_customPath) return _customPath(size);
  QPainterPath path;
  path.addRoundedRect(QRectF(QPointF(0, 0), size), _radius, _radius);
  return path;
}

void DashedPainter::paint(QPainter& painter, QSizeF size) const {
  // A new cursor for each paint keeps the dashes from shifting between repaints.
  CircularIntervalList intervals(_dashPattern);
  const QPainterPath dashes = dashPath(outline(size), intervals);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(_color, _strokeWidth);
  pen.setCapStyle(_strokeCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(dashes);
  painter.restore();
}

// Copies of a QList share storage until one is modified, so they compare as the same list here.
bool DashedPainter::shouldRepaint(const DashedPainter& oldDelegate) const {
  // The pattern counts as changed when it is another list, as a list object is compared.
  return oldDelegate._strokeWidth != _strokeWidth || oldDelegate._color.rgba() != _color.rgba() ||
         oldDelegate._dashPattern.constData() != _dashPattern.constData();
}
