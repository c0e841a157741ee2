#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

#include "widgets/dashed_painter.h"

// A dashed outline around a child: the child sits 2 inside on every side and decides the size;
// the outline follows it.
class DottedBorder : public QWidget {
  Q_OBJECT

 public:
  DottedBorder(QWidget* child, QColor color, QList<double> dashPattern, double radius,
               double strokeWidth, PathBuilder customPath = {}, QWidget* parent = nullptr);

  static constexpr int kPadding = 2;

  QWidget* child() const { return _child; }
  const DashedPainter& painter() const { return _painter; }

  // A rebuild with new values: repaints only when the painter asks for it.
  void setColor(QColor color);
  void setRadius(double radius);
  void setDashPattern(QList<double> dashPattern);
  void setStrokeWidth(double strokeWidth);
  void setCustomPath(PathBuilder customPath);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void replacePainter(DashedPainter painter);

  QWidget* _child;
  QColor _color;
  QList<double> _dashPattern;
  double _radius;
  double _strokeWidth;
  PathBuilder _customPath;
  DashedPainter _painter;
};
