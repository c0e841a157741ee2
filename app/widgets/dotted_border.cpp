/*
 * Frames a child widget with a dashed outline. The border keeps its own copy of every setting,
 * because each setter builds a whole new DashedPainter from them and passes it to replacePainter,
 * which decides whether to repaint.
 */
#include "widgets/dotted_border.h"

#include <QPainter>
#include <QVBoxLayout>

DottedBorder::DottedBorder(QWidget* child, QColor color, QList<double> dashPattern, double radius,
                           double strokeWidth, PathBuilder customPath, QWidget* parent)
    : QWidget(parent),
      _child(child),
      _color(color),
      _dashPattern(dashPattern),
      _radius(radius),
      _strokeWidth(strokeWidth),
      _customPath(customPath),
      _painter(strokeWidth, dashPattern, color, radius, customPath) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  layout->setSpacing(0);
  if (child) layout->addWidget(child);
}

void DottedBorder::setColor(QColor color) {
  _color = color;
  // The painter's list is a copy that shares storage with _dashPattern, so a new colour alone does
  // not also count as a new pattern.
  replacePainter(DashedPainter(_strokeWidth, _dashPattern, _color, _radius, _customPath));
}

// The new radius is stored in the painter at once but requests no repaint; it shows at the next
// paint.
void DottedBorder::setRadius(double radius) {
  _radius = radius;
  replacePainter(DashedPainter(_strokeWidth, _dashPattern, _color, _radius, _customPath));
}

void DottedBorder::setDashPattern(QList<double> dashPattern) {
  _dashPattern = std::move(dashPattern);
  replacePainter(DashedPainter(_strokeWidth, _dashPattern, _color, _radius, _customPath));
}

void DottedBorder::setStrokeWidth(double strokeWidth) {
  _strokeWidth = strokeWidth;
  replacePainter(DashedPainter(_strokeWidth, _dashPattern, _color, _radius, _customPath));
}

void DottedBorder::setCustomPath(PathBuilder customPath) {
  _customPath = std::move(customPath);
  replacePainter(DashedPainter(_strokeWidth, _dashPattern, _color, _radius, _customPath));
}

// The comparison must come before the assignment, which overwrites the old painter it needs.
void DottedBorder::replacePainter(DashedPainter painter) {
  const bool repaint = painter.shouldRepaint(_painter);
  _painter = std::move(painter);
  if (repaint) update();
}

void DottedBorder::paintEvent(QPaintEvent*) {
  QPainter p(this);
  _painter.paint(p, QSizeF(size()));
}
