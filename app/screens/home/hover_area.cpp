/*
 * Turns pointer events into a hover flag and a click callback. A click needs a left press followed
 * by a left release inside the widget.
 */
#include "screens/home/hover_area.h"

#include <QMouseEvent>

HoverArea::HoverArea(std::function<void()> onTap, QWidget* parent) : QWidget(parent), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
}

void HoverArea::setHovered(bool hovered) {
  // Repeated events with the same state cause neither a hoverChanged() call nor a redraw.
  if (_hovered == hovered) return;
  _hovered = hovered;
  hoverChanged();
  update();
}

void HoverArea::enterEvent(QEnterEvent*) { setHovered(true); }

void HoverArea::leaveEvent(QEvent*) {
  _pressed = false;
  setHovered(false);
}

void HoverArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _pressed = true;
  event->accept();
}

void HoverArea::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  if (click && _onTap) {
    // A click usually rebuilds the page area, which deletes this card.
    const std::function<void()> onTap = _onTap;
    // Must stay the last step: the card's members may be gone afterwards.
    onTap();
  }
}
