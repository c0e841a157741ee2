/*
 * Maps a pointer position to a value and back to a thumb position. A press or drag runs through
 * pick() and valueAt() and only emits a signal; the thumb moves once the caller answers with
 * setValue(), which clamps and repaints. A drag is always framed by dragStarted before its first
 * value and dragEnded on release of the left button.
 */
#include "widgets/timeline/thin_slider.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "providers/theme_provider.h"

// The range is taken as given, so minimum must not exceed maximum: std::clamp needs ordered
// bounds. Negative divisions become 0, which means continuous.
ThinSlider::ThinSlider(double minimum, double maximum, int divisions, Style style, QWidget* parent)
    : QWidget(parent), _minimum(minimum), _maximum(maximum), _divisions(std::max(0, divisions)),
      _style(std::move(style)), _value(minimum) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ThinSlider::setRange(double minimum, double maximum) {
  _minimum = minimum;
  // A reversed range collapses to its minimum, which keeps the bounds ordered for the clamp below.
  _maximum = std::max(minimum, maximum);
  _value = std::clamp(_value, _minimum, _maximum);
  update();
}

void ThinSlider::setValue(double value) {
  // A NaN would pass through std::clamp and end up in the thumb position.
  if (!std::isfinite(value)) return;
  _value = std::clamp(value, _minimum, _maximum);
  update();
}

QSize ThinSlider::sizeHint() const { return QSize(100, int(std::ceil(_style.thumbRadius * 2 + 8))); }

double ThinSlider::trackLeft() const { return _style.thumbRadius; }

// At least 1, so valueAt() never divides by zero on a very narrow widget.
double ThinSlider::trackWidth() const { return std::max(1.0, width() - 2 * _style.thumbRadius); }

double ThinSlider::valueAt(double x) const {
  const double t = std::clamp((x - trackLeft()) / trackWidth(), 0.0, 1.0);
  double value = _minimum + t * (_maximum - _minimum);
  if (_divisions > 0 && _maximum > _minimum) {
    const double step = (_maximum - _minimum) / _divisions;
    // Snaps to the nearest step counted from the minimum: for 0 to 10 in 4 divisions the step is
    // 2.5, so 6 is 2.4 steps, rounds to 2 and gives 5.
    value = _minimum + std::round((value - _minimum) / step) * step;
  }
  return std::clamp(value, _minimum, _maximum);
}

void ThinSlider::pick(double x) {
  const double value = valueAt(x);
  emit valueChangedByUser(value);
}

void ThinSlider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const double cy = height() / 2.0;
  const double span = _maximum - _minimum;
  // An empty range puts the thumb at the left end.
  const double t = span > 0 ? (_value - _minimum) / span : 0;
  const double thumbX = trackLeft() + t * trackWidth();
  const double h = _style.trackHeight;
  p.setPen(Qt::NoPen);
  p.setBrush(_style.inactiveColor.resolve(set));
  p.drawRoundedRect(QRectF(trackLeft(), cy - h / 2, trackWidth(), h), h / 2, h / 2);
  p.setBrush(_style.activeColor.resolve(set));
  p.drawRoundedRect(QRectF(trackLeft(), cy - h / 2, thumbX - trackLeft(), h), h / 2, h / 2);
  p.setBrush(_style.thumbColor.resolve(set));
  p.drawEllipse(QPointF(thumbX, cy), _style.thumbRadius, _style.thumbRadius);
}

void ThinSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _dragging = true;
  emit dragStarted();
  pick(event->position().x());
}

void ThinSlider::mouseMoveEvent(QMouseEvent* event) {
  if (_dragging) pick(event->position().x());
}

void ThinSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (!_dragging || event->button() != Qt::LeftButton) return;
  _dragging = false;
  emit dragEnded();
}
