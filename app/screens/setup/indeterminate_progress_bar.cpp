/*
 * Draws an endless sweep by letting a looping animation feed setProgress(), which stores the
 * position and asks for a repaint. The animation runs between the show and hide events, so a
 * hidden bar causes no repaints from it.
 */
#include "screens/setup/indeterminate_progress_bar.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "theme.h"

IndeterminateProgressBar::IndeterminateProgressBar(QColor color, QWidget* parent)
    : QWidget(parent), _color(std::move(color)), _animation(new QVariantAnimation(this)) {
  setFixedHeight(4);
  _animation->setStartValue(0.0);
  _animation->setEndValue(1.0);
  _animation->setDuration(1800);
  // -1 loops until stop() is called.
  _animation->setLoopCount(-1);
  _animation->setEasingCurve(QEasingCurve::InOutCubic);
  connect(_animation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setProgress(value.toDouble()); });
}

void IndeterminateProgressBar::setProgress(double progress) {
  _progress = std::clamp(progress, 0.0, 1.0);
  update();
}

void IndeterminateProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track = rect();
  QPainterPath clip;
  clip.addRoundedRect(track, track.height() / 2, track.height() / 2);
  p.setClipPath(clip);
  p.fillRect(track, withOpacity(_color, 0.24));
  // A segment a third of the track long, entering at the left and leaving at the right.
  const double length = track.width() / 3;
  // At width 600 the segment is 200 long: progress 0 puts its left edge at -200, 0.5 at 200 and 1
  // at 600, so both ends of a sweep are out of sight and the jump back does not show.
  const double left = -length + _progress * (track.width() + length);
  p.fillRect(QRectF(left, 0, length, track.height()), _color);
}

void IndeterminateProgressBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _animation->start();
}

void IndeterminateProgressBar::hideEvent(QHideEvent* event) {
  _animation->stop();
  QWidget::hideEvent(event);
}
