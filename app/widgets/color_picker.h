#pragma once

#include <functional>
#include <utility>

#include <QColor>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include "widgets/color_picker_slider.h"

class ColorShadeArea;

// A colour picker: a saturation and value area tinted with the current hue, a gap of 20 and a hue
// slider 10 high under it. Every change is reported as a colour.
class ColorPicker : public QWidget {
  Q_OBJECT

 public:
  ColorPicker(const QColor& color, std::function<void(const QColor&)> onChanged, QWidget* parent = nullptr);

  // Saturation and value for a pointer at `pointer` over an area at `origin` of `size`, each
  // limited to 0..1.
  static std::pair<double, double> saturationValueAt(QPointF pointer, QPointF origin, QSizeF size);

  // A colour given from outside (a typed code): the area, its thumb and the hue slider move to
  // it; a grey keeps the hue the slider had.
  void setColor(const QColor& color);

  double colorHue() const { return _hsv.hue; }
  double colorSaturation() const { return _hsv.saturation; }
  double colorValue() const { return _hsv.value; }
  double colorAlpha() const { return _hsv.alpha; }
  QColor previousColor() const { return _previousColor; }
  QWidget* area() const;
  ColorPickerSlider* slider() const { return _slider; }

  // Pointer on the area, in screen coordinates.
  void onStart(QPointF globalPosition);
  void onUpdate(QPointF globalPosition);
  void onEnd();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void pickAt(QPointF globalPosition);
  void report();

  HsvColor _hsv;
  QColor _color;
  QColor _previousColor;
  std::function<void(const QColor&)> _onChanged;
  ColorShadeArea* _area;
  ColorPickerSlider* _slider = nullptr;
};
