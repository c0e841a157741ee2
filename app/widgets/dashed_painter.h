#pragma once

#include <functional>

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

class QPainter;

// The outline kind of a dashed border; only the rounded rectangle is used.
enum class BorderType { RRect };
QString toString(BorderType type);

// Builds an outline from the painted size (replaces the rounded rectangle when given).
using PathBuilder = std::function<QPainterPath(QSizeF size)>;

// Strokes the dashes of an outline once: a rounded rectangle over the whole size, or the path
// that `customPath` makes of it, cut by dashPath and stroked centred with butt caps.
class DashedPainter {
 public:
  DashedPainter(double strokeWidth, QList<double> dashPattern, QColor color, double radius,
                PathBuilder customPath = {});

  void paint(QPainter& painter, QSizeF size) const;
  // Only a new width, colour or pattern list repaints; a new radius or outline alone does not.
  bool shouldRepaint(const DashedPainter& oldDelegate) const;

  // The outline before it is cut into dashes.
  QPainterPath outline(QSizeF size) const;

  double strokeWidth() const { return _strokeWidth; }
  const QList<double>& dashPattern() const { return _dashPattern; }
  QColor color() const { return _color; }
  BorderType borderType() const { return _borderType; }
  double radius() const { return _radius; }
  Qt::PenCapStyle strokeCap() const { return _strokeCap; }

 private:
  double _strokeWidth;
  QList<double> _dashPattern;
  QColor _color;
  BorderType _borderType = BorderType::RRect;
  double _radius;
  Qt::PenCapStyle _strokeCap = Qt::FlatCap;
  PathBuilder _customPath;
};
