/*
 * Lets the user pick saturation and value on a shaded area and the hue on a slider below it. The
 * picker's _hsv is the shared state: the area reads it to paint and sends its pointer events back
 * to the picker, and the slider's callback writes the hue into it. Either way the state and both
 * controls are updated first and the new colour is reported last. The slider exists only from the
 * first resize on.
 */
#include "widgets/color_picker.h"

#include <algorithm>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr QRgb kPickerThumbRing = 0x1F000000;
constexpr double kPickerThumbRadius = 8;

}  // namespace

// The saturation and value area: white to the pure hue from left to right, darkened towards
// the bottom, with a white round thumb.
class ColorShadeArea : public QWidget {
 public:
  explicit ColorShadeArea(ColorPicker* picker) : QWidget(picker), _picker(picker) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    QLinearGradient horizontal(r.topLeft(), r.topRight());
    horizontal.setColorAt(0, Qt::white);
    // The hue is passed as a fraction of a turn, 120 as 0.333, and kept just below 1.
    horizontal.setColorAt(1, QColor::fromHsvF(float(std::min(_picker->colorHue(), 359.999) / 360), 1, 1));
    p.fillRect(r, horizontal);
    QLinearGradient vertical(r.topLeft(), r.bottomLeft());
    vertical.setColorAt(0, Qt::transparent);
    vertical.setColorAt(1, Qt::black);
    p.fillRect(r, vertical);
    const QPointF thumb(r.width() * _picker->colorSaturation(), r.height() * (1 - _picker->colorValue()));
    p.setBrush(Qt::NoBrush);
    // The ring's 3 wide pen covers radius 6.5 to 9.5; the white disc drawn over it leaves 8 to 9.5
    // visible.
    p.setPen(QPen(QColor::fromRgba(kPickerThumbRing), 3));
    p.drawEllipse(thumb, kPickerThumbRadius, kPickerThumbRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(thumb, kPickerThumbRadius, kPickerThumbRadius);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) _picker->onStart(event->globalPosition());
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) _picker->onUpdate(event->globalPosition());
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) _picker->onEnd();
  }

 private:
  ColorPicker* _picker;
};

ColorPicker::ColorPicker(const QColor& color, std::function<void(const QColor&)> onChanged, QWidget* parent)
    : QWidget(parent),
      _hsv(HsvColor::fromColor(color)),
      _color(color),
      _previousColor(color),
      _onChanged(std::move(onChanged)),
      _area(new ColorShadeArea(this)) {
  setAttribute(Qt::WA_NoSystemBackground);
}

QWidget* ColorPicker::area() const { return _area; }

std::pair<double, double> ColorPicker::saturationValueAt(QPointF pointer, QPointF origin, QSizeF size) {
  // With an area of 200 by 100 at (10, 20), a pointer at (60, 45) gives saturation 0.25 and value
  // 0.75. Pointers outside the area are pinned to its edge, and an empty side gives 0.
  const double s = size.width() > 0 ? (pointer.x() - origin.x()) / size.width() : 0;
  const double v = size.height() > 0 ? 1 - (pointer.y() - origin.y()) / size.height() : 0;
  return {std::clamp(s, 0.0, 1.0), std::clamp(v, 0.0, 1.0)};
}

void ColorPicker::setColor(const QColor& color) {
  // Picks change _hsv but not _color, so both are compared: giving the same colour again after a
  // pick still moves the thumb back. Nothing is reported from here.
  if (color == _color && color == _hsv.toColor()) return;
  _color = color;
  _previousColor = color;
  // A grey has no hue of its own: the slider stays where it was.
  const HsvColor next = HsvColor::fromColor(color);
  // Qt answers a hue of -1 for a colour without one.
  const bool grey = color.toHsv().hsvHue() < 0;
  _hsv = HsvColor{grey ? _hsv.hue : next.hue, next.saturation, next.value, next.alpha};
  _area->update();
  if (_slider) _slider->setHsvColor(_hsv);
}

void ColorPicker::resizeEvent(QResizeEvent*) {
  // Area W by H - 60, a gap of 20, the slider W by 10.
  const int w = width();
  // A height of 260 gives an area of 200 and the slider track 220 from the top.
  const int areaHeight = std::max(0, height() - 60);
  _area->setGeometry(0, 0, w, areaHeight);
  // The slider takes its width when constructed, so a new width needs a new slider, started from
  // the current _hsv. Pointers to the old one do not survive a resize.
  if (!_slider || _slider->width() != w) {
    delete _slider;
    _slider = new ColorPickerSlider(TrackType::hue, _hsv, QSizeF(w, 10), [this](const HsvColor& color) {
      // Only the hue is taken over, so the saturation and value picked on the area stay as they
      // are.
      _hsv.hue = color.hue;
      _slider->setHsvColor(_hsv);
      _area->update();
      report();
    }, this);
    _slider->show();
  }
  _slider->move(0, areaHeight + 20 - ColorPickerSlider::kThumbRoom);
}

void ColorPicker::pickAt(QPointF globalPosition) {
  // Both points are in screen coordinates, so the result does not depend on which widget received
  // the event.
  const QPointF origin = _area->mapToGlobal(QPointF(0, 0));
  const auto [s, v] = saturationValueAt(globalPosition, origin, QSizeF(_area->size()));
  _hsv.saturation = s;
  _hsv.value = v;
  _area->update();
  if (_slider) _slider->setHsvColor(_hsv);
  report();
}

void ColorPicker::onStart(QPointF globalPosition) { pickAt(globalPosition); }

void ColorPicker::onUpdate(QPointF globalPosition) { pickAt(globalPosition); }

void ColorPicker::onEnd() {
  if (_color != _previousColor && _onChanged) _onChanged(_color);
}

// Runs for each press and move, so the callback can be called many times during one drag.
void ColorPicker::report() {
  if (_onChanged) _onChanged(_hsv.toColor());
}
