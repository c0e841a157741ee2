/*
 * Paints the pill and turns clicks and keys into requests. A left release inside the widget or one
 * of the accepted keys ends in request(), which passes the opposite value to the callback and
 * leaves the shown one alone. The knob moves when the owner calls setValue(), which does not call
 * the callback, so the two cannot loop.
 */
#include "screens/settings/theme_switch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The proportions of the application's other switches, at full size.
constexpr int kWidth = 51;
constexpr int kHeight = 31;

}  // namespace

ThemeSwitch::ThemeSwitch(bool value, std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("themeSwitch"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
}

QSize ThemeSwitch::sizeHint() const { return QSize(kWidth, kHeight); }

void ThemeSwitch::setValue(bool value) {
  if (_value == value) return;
  _value = value;
  update();
}

void ThemeSwitch::request() {
  if (_onChanged) {
    // The callback may rebuild the page around this switch: copy it first.
    const std::function<void(bool)> onChanged = _onChanged;
    onChanged(!_value);
  }
}

void ThemeSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF track(0, 0, width(), height());
  const double radius = track.height() / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x8E, 0x8E, 0x93));
  p.drawRoundedRect(track, radius, radius);
  const double margin = 2;
  const double knob = track.height() - 2 * margin;
  // At 51 by 31 the knob is 27 wide, so its left edge is at 51 - 2 - 27 = 22 when on and at 2 when
  // off.
  const double x = _value ? track.width() - margin - knob : margin;
  p.setBrush(QColor(0, 0, 0, 40));
  // The same circle 0.7 lower, drawn before the knob, shows as a thin shadow under it.
  p.drawEllipse(QRectF(x, margin + 0.7, knob, knob));
  p.setBrush(_value ? QColor(Qt::black) : QColor(Qt::white));
  p.drawEllipse(QRectF(x, margin, knob, knob));
}

void ThemeSwitch::mouseReleaseEvent(QMouseEvent* event) {
  // Dragging off the switch before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) request();
}

void ThemeSwitch::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    request();
    return;
  }
  QWidget::keyPressEvent(event);
}
