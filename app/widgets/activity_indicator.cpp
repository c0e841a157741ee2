/*
 * A timer advances _step and asks for a repaint, and paintEvent derives the opacity of each tick
 * from how far it lies behind that step. The timer starts in showEvent and stops in hideEvent, so
 * the step is kept while hidden.
 */
#include "widgets/activity_indicator.h"

#include <cmath>

#include <QPainter>
#include <QHideEvent>
#include <QShowEvent>
#include <QTimer>

namespace {
constexpr int kTicks = 12;
}

ActivityIndicator::ActivityIndicator(double radius, QColor color, QWidget* parent)
    : QWidget(parent), _radius(radius), _color(color), _timer(new QTimer(this)) {
  const int side = static_cast<int>(std::ceil(radius * 2));
  setFixedSize(side, side);
  // Integer division gives 83 ms, so twelve steps take 996 ms.
  _timer->setInterval(1000 / kTicks);
  connect(_timer, &QTimer::timeout, this, [this]() {
    _step = (_step + 1) % kTicks;
    update();
  });
}

void ActivityIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _timer->start();
}

void ActivityIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  _timer->stop();
}

QSize ActivityIndicator::sizeHint() const {
  const int side = static_cast<int>(std::ceil(_radius * 2));
  return QSize(side, side);
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(width() / 2.0, height() / 2.0);
  const double tickWidth = _radius / 5;
  const QRectF tick(-tickWidth / 2, -_radius, tickWidth, _radius / 2);
  for (int i = 0; i < kTicks; ++i) {
    // The tick at the current step is brightest; the ones behind it fade.
    const int age = (_step - i + kTicks) % kTicks;
    QColor c = _color;
    // Age 0 keeps the full alpha and age 11 gets 1 - 0.85 = 0.15 of it; the colour's own alpha
    // scales both.
    c.setAlphaF(float(_color.alphaF() * std::max(0.15, 1.0 - age / double(kTicks - 1) * 0.85)));
    p.save();
    p.rotate(i * 360.0 / kTicks);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(tick, tickWidth / 2, tickWidth / 2);
    p.restore();
  }
}
