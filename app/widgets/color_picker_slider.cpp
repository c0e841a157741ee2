/*
 * Draws a rainbow hue bar with a round thumb and turns the pointer's x into a hue. Presses and
 * left-button drags go through slideEvent, which hands a changed copy of the colour to the
 * callback and leaves the slider's own colour alone. The thumb therefore moves only once
 * setHsvColor is called with the new colour.
 */
#include "widgets/color_picker_slider.h"

#include <algorithm>
#include <cmath>

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double kTrackInset = 15;
constexpr double kTrackHeight = 10;
constexpr double kThumbRadius = 8;
constexpr QRgb kThumbRing = 0x1F000000;

}  // namespace

QString toString(TrackType type) {
  switch (type) {
    case TrackType::hue:
      return QStringLiteral("TrackType.hue");
  }
  return {};
}

// Qt reports hue -1 for greys, which have none; it becomes 0 here, so a grey puts the thumb at the
// left end.
HsvColor HsvColor::fromColor(const QColor& color) {
  const QColor hsv = color.toHsv();
  float h = 0, s = 0, v = 0, a = 0;
  hsv.getHsvF(&h, &s, &v, &a);
  return HsvColor{h < 0 ? 0.0 : double(h) * 360, double(s), double(v), double(a)};
}

// The hue is wrapped into 0 to 360 first, since fromHsvF takes fractions from 0 to 1: 360 becomes
// 0 and -30 becomes 330.
QColor HsvColor::toColor() const {
  double h = std::fmod(hue, 360.0);
  if (h < 0) h += 360;
  return QColor::fromHsvF(float(h / 360.0), float(saturation), float(value), float(alpha));
}

ColorPickerSlider::ColorPickerSlider(TrackType trackType, HsvColor hsvColor, QSizeF size,
                                     std::function<void(const HsvColor&)> onColorChanged, QWidget* parent)
    : QWidget(parent), _trackType(trackType), _hsvColor(hsvColor), _size(size), _onColorChanged(std::move(onColorChanged)) {
  setFixedSize(static_cast<int>(size.width()), static_cast<int>(size.height()) + 2 * kThumbRoom);
  setCursor(Qt::PointingHandCursor);
}

// At width 200 the span is 170, so x = 100 gives 85 / 170 * 359 = 179.5. An x beyond either end is
// clamped to it.
double ColorPickerSlider::hueAt(double x, double width) {
  const double span = width - 2 * kTrackInset;
  if (span <= 0) return 0;
  const double t = std::clamp(x - kTrackInset, 0.0, span);
  // 359, not 360: the right end stays just short of red again.
  return t / span * 359;
}

double ColorPickerSlider::thumbLeft(double hue, double width) {
  return kTrackInset + (width - 2 * kTrackInset) * hue / 359;
}

void ColorPickerSlider::setHsvColor(const HsvColor& color) {
  _hsvColor = color;
  update();
}

void ColorPickerSlider::slideEvent(double x) {
  HsvColor color = _hsvColor;
  color.hue = hueAt(x, _size.width());
  if (_onColorChanged) _onColorChanged(color);
}

void ColorPickerSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(0, kThumbRoom);
  const double w = _size.width();
  const QRectF track(kTrackInset, 0, w - 2 * kTrackInset, kTrackHeight);
  QLinearGradient rainbow(track.topLeft(), track.topRight());
  // Seven stops lie 60 degrees apart; i % 6 makes the last one red again, like the first.
  for (int i = 0; i <= 6; ++i) rainbow.setColorAt(i / 6.0, QColor::fromHsvF(float(i % 6) / 6.0f, 1, 1));
  QPainterPath rounded;
  const double radius = std::min(50.0, kTrackHeight / 2);
  rounded.addRoundedRect(track, radius, radius);
  p.fillPath(rounded, rainbow);
  // The thumb is centred on its box's left edge at 0.4 of the box's height (box 8 by 8, top 2).
  const QPointF centre(thumbLeft(_hsvColor.hue, w), 2 + 0.4 * 8);
  p.setBrush(Qt::NoBrush);
  // The ring goes first: the white disc then covers its inner half, leaving 1.5 visible outside.
  p.setPen(QPen(QColor::fromRgba(kThumbRing), 3));
  p.drawEllipse(centre, kThumbRadius, kThumbRadius);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(centre, kThumbRadius, kThumbRadius);
}

void ColorPickerSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) slideEvent(event->position().x());
}

void ColorPickerSlider::mouseMoveEvent(QMouseEvent* event) {
  // A move event names no button of its own, so the held buttons are tested.
  if (event->buttons() & Qt::LeftButton) slideEvent(event->position().x());
}
