/*
 * Keeps the logical value apart from the drawn position: the value flips at once, while the
 * animation carries _position between 0 and 1 and repaints at each step. Clicks and keys go
 * through toggle, which also reports to the callback; setValue changes the same state silently.
 */
#include "widgets/toggle_switch.h"

#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "providers/theme_provider.h"

namespace {

// The switch's own proportions (51 by 31), scaled to the width asked for.
constexpr double kNaturalWidth = 51;
constexpr double kNaturalHeight = 31;

}  // namespace

ToggleSwitch::ToggleSwitch(bool value, std::function<void(bool)> onChanged, double width,
                           ThemedColor activeColor, QWidget* parent)
    : QWidget(parent),
      _value(value),
      _onChanged(std::move(onChanged)),
      _width(width),
      _activeColor(std::move(activeColor)),
      _position(value ? 1 : 0),
      _animation(new QVariantAnimation(this)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
  _animation->setDuration(150);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _position = v.toDouble();
    update();
  });
}

// Scaled from 51 by 31 and rounded up: a width of 40 gives a height of 24.3, so the size is 40 by
// 25.
QSize ToggleSwitch::sizeHint() const {
  return QSize(static_cast<int>(std::ceil(_width)),
               static_cast<int>(std::ceil(_width * kNaturalHeight / kNaturalWidth)));
}

void ToggleSwitch::setValue(bool value) {
  if (_value == value) return;
  _value = value;
  animateTo(value);
}

void ToggleSwitch::animateTo(bool value) {
  _animation->stop();
  // Starting from the drawn position lets a change in mid-slide turn round without a jump.
  _animation->setStartValue(_position);
  _animation->setEndValue(value ? 1.0 : 0.0);
  _animation->start();
}

void ToggleSwitch::toggle() {
  _value = !_value;
  animateTo(_value);
  // Called last, when the value is already new, so a setValue with the same value from within the
  // callback returns at once.
  if (_onChanged) _onChanged(_value);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QRectF track(0, 0, width(), height());
  const double radius = track.height() / 2;
  const QColor on = _activeColor.resolve(set);
  const QColor off = set.border;
  const double t = _position;
  // Mixes each channel by the knob's position, so the track's colour and the knob move together.
  const QColor fill = QColor::fromRgbF(off.redF() + (on.redF() - off.redF()) * t,
                                       off.greenF() + (on.greenF() - off.greenF()) * t,
                                       off.blueF() + (on.blueF() - off.blueF()) * t,
                                       off.alphaF() + (on.alphaF() - off.alphaF()) * t);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(track, radius, radius);
  const double margin = track.height() * 2 / kNaturalHeight;
  const double knob = track.height() - 2 * margin;
  // At 51 by 31 the margin is 2 and the knob 27, so x runs from 2 (off) to 22 (on).
  const double x = margin + (track.width() - 2 * margin - knob) * t;
  p.setBrush(QColor(0, 0, 0, 40));
  p.drawEllipse(QRectF(x, margin + 0.7, knob, knob));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(x, margin, knob, knob));
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the switch leaves it as it was.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) toggle();
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    toggle();
    return;
  }
  QWidget::keyPressEvent(event);
}
