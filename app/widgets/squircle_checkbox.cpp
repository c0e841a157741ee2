/*
 * Draws a tick box and flips its value on a left click that is pressed and released inside the
 * widget. The stored value changes first, then a repaint is requested and the handler gets the new
 * value; setValue changes the value without calling the handler.
 */
#include "widgets/squircle_checkbox.h"

#include <QMouseEvent>
#include <QPainter>

#include "providers/theme_provider.h"
#include "widgets/squircle_border.h"

SquircleCheckbox::SquircleCheckbox(bool value, std::function<void(std::optional<bool>)> onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)) {
  setFixedSize(24, 24);
  setCursor(Qt::PointingHandCursor);
}

void SquircleCheckbox::setValue(bool value) {
  _value = value;
  update();
}

QColor SquircleCheckbox::uncheckedColor() const { return withOpacity(ThemeProvider::of(this).secondaryText, 0.6); }

void SquircleCheckbox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(3, 3, 18, 18);
  if (_value) {
    // In an 18 box the radius of 10 is limited to 9 * 0.65 = 5.85.
    p.fillPath(SquircleBorder::getPath(RRect{box, BorderRadius::circular(10)}), QColor::fromRgba(kAccentColor));
    QPen tick(Qt::white, 2);
    tick.setCapStyle(Qt::SquareCap);
    p.setPen(tick);
    QPainterPath mark;
    // The tick runs from (7.5, 12.5) down to (10.5, 15.5) and up to (17, 8.5).
    mark.moveTo(box.left() + 4.5, box.center().y() + 0.5);
    mark.lineTo(box.left() + 7.5, box.bottom() - 5.5);
    mark.lineTo(box.right() - 4, box.top() + 5.5);
    p.drawPath(mark);
    return;
  }
  const SquircleBorder outline(BorderSide{uncheckedColor(), 2, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                               BorderRadius::circular(10));
  outline.paint(p, box);
}

void SquircleCheckbox::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void SquircleCheckbox::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  if (!click) return;
  _value = !_value;
  update();
  if (_onChanged) {
    // The copy keeps the function alive if the handler deletes this checkbox.
    const auto onChanged = _onChanged;
    onChanged(_value);
  }
}
