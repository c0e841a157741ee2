#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// One line around a shape: colour, width, style and where it lies relative to the edge.
struct BorderSide {
  enum class Style { none, solid };
  // -1 inside the edge, 0 centred on it, 1 outside.
  static constexpr double strokeAlignInside = -1;
  static constexpr double strokeAlignCenter = 0;
  static constexpr double strokeAlignOutside = 1;

  QColor color = QColor(0xFF000000u);
  double width = 1;
  Style style = Style::solid;
  double strokeAlign = strokeAlignInside;

  static BorderSide none() { return {QColor(0xFF000000u), 0, Style::none, strokeAlignInside}; }

  BorderSide scale(double t) const;
  static BorderSide lerp(const BorderSide& a, const BorderSide& b, double t);
  QString toString() const;
  bool operator==(const BorderSide& other) const = default;
};

// Four corners, each with an x and a y radius.
struct BorderRadius {
  QSizeF topLeft;
  QSizeF topRight;
  QSizeF bottomRight;
  QSizeF bottomLeft;

  static BorderRadius circular(double radius);
  static BorderRadius all(QSizeF radius);

  BorderRadius scaled(double t) const;
  static BorderRadius lerp(const BorderRadius& a, const BorderRadius& b, double t);
  QString toString() const;
  bool operator==(const BorderRadius& other) const = default;
};

// A rectangle with its four corner radii.
struct RRect {
  QRectF rect;
  BorderRadius radius;

  RRect inflated(double delta) const;
};

// The shapes a surface can take (a squircle, or a plain rounded rectangle).
class ShapeBorder {
 public:
  virtual ~ShapeBorder() = default;
  virtual QPainterPath getOuterPath(const QRectF& rect) const = 0;
  virtual void paint(QPainter& painter, const QRectF& rect) const = 0;
};

// A rounded rectangle with quarter-circle corners (the menu's fallback shape).
class RoundedRectangleBorder : public ShapeBorder {
 public:
  RoundedRectangleBorder(BorderSide side, BorderRadius borderRadius)
      : _side(side), _borderRadius(borderRadius) {}

  QPainterPath getOuterPath(const QRectF& rect) const override;
  void paint(QPainter& painter, const QRectF& rect) const override;

 private:
  BorderSide _side;
  BorderRadius _borderRadius;
};
