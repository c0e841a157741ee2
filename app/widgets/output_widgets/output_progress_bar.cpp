/*
 * Draws a rounded track and its fill, driven by two animations. `_move` carries `_shown` to a new
 * value, while `_sweep` only asks for repaints and has its position read in paintEvent. setValue
 * stops one before it starts the other, and whether `_value` is set decides which form is painted.
 */
#include "widgets/output_widgets/output_progress_bar.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "providers/theme_provider.h"

namespace {

constexpr int kSweepMs = 1800;

// The standard ease-in-out curve (cubic Bezier 0.42, 0, 0.58, 1).
QEasingCurve easeInOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

}  // namespace

OutputProgressBar::OutputProgressBar(std::optional<double> value, double begin, QWidget* parent)
    : QWidget(parent), _move(new QVariantAnimation(this)), _sweep(new QVariantAnimation(this)) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  _move->setDuration(kMoveMs);
  _move->setEasingCurve(easeInOut());
  connect(_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _shown = v.toDouble();
    update();
  });
  _sweep->setDuration(kSweepMs);
  _sweep->setStartValue(0.0);
  _sweep->setEndValue(1.0);
  _sweep->setLoopCount(-1);
  connect(_sweep, &QVariantAnimation::valueChanged, this, [this] { update(); });
  // Must come before setValue, which starts its movement from `_shown`.
  _shown = clamp01(begin);
  setValue(value);
}

void OutputProgressBar::setValue(std::optional<double> value) {
  // Kept as given; only the movement's end is clamped. After 1.2, value() returns 1.2 while the
  // bar fills to 1.
  _value = value;
  if (!value) {
    _move->stop();
    if (_sweep->state() != QAbstractAnimation::Running) _sweep->start();
    update();
    return;
  }
  _sweep->stop();
  // start() does nothing on a running animation, so it is stopped first. The new movement begins
  // at what is drawn: if 0.2 to 0.6 has reached 0.4, the next one leaves from 0.4.
  _move->stop();
  _move->setStartValue(_shown);
  _move->setEndValue(clamp01(*value));
  _move->start();
}

void OutputProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QRectF track(rect());
  const double radius = track.height() / 2;
  QPainterPath trackPath;
  trackPath.addRoundedRect(track, radius, radius);
  p.fillPath(trackPath, set.border);
  // Keeps a narrow fill and the sweeping segment inside the track's round ends.
  p.setClipPath(trackPath);
  QRectF fill;
  if (_value) {
    fill = QRectF(track.left(), track.top(), track.width() * _shown, track.height());
  } else {
    // One segment, a third of the track, sweeping from beyond the left end to beyond the right.
    const double t = _sweep->currentValue().toDouble();
    const double segment = track.width() / 3;
    // On a track 300 wide the segment is 100, and its left edge goes from -100 at t = 0 through
    // 100 at 0.5 to 300 at 1.
    fill = QRectF(track.left() - segment + t * (track.width() + segment), track.top(), segment, track.height());
  }
  if (fill.width() <= 0) return;
  QPainterPath fillPath;
  fillPath.addRoundedRect(fill, radius, radius);
  p.fillPath(fillPath, QColor::fromRgba(kAccentColor));
}
