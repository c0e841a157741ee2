/*
 * Draws a window button by hand and leaves press and click handling to QAbstractButton. The enter
 * and leave events set the hover flag and ask for a repaint, and paintEvent reads that flag
 * together with the button's enabled and pressed state. Nothing here acts on a click: the owner
 * connects to the clicked signal.
 */
#include "host/window_button.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QColor fillOf(WindowButton::Kind kind) {
  switch (kind) {
    case WindowButton::Kind::close:
      return QColor(0xFF, 0x5F, 0x57);
    case WindowButton::Kind::minimise:
      return QColor(0xFE, 0xBC, 0x2E);
    case WindowButton::Kind::zoom:
      return QColor(0x28, 0xC8, 0x40);
  }
  return {};
}

}  // namespace

WindowButton::WindowButton(Kind kind, QWidget* parent) : QAbstractButton(parent), _kind(kind) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  // No layout sizes the button: MainWindow only moves it, so it needs its size from here.
  resize(sizeHint());
  setObjectName(kind == Kind::close ? "closeButton" : kind == Kind::minimise ? "minimiseButton" : "zoomButton");
}

QSize WindowButton::sizeHint() const {
  return QSize(diameter, diameter);
}

void WindowButton::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void WindowButton::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void WindowButton::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a unit is taken off each side so the outline stays inside the widget: a 12-unit button
  // gets a disc from 0.5 to 11.5.
  const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QColor fill = isEnabled() ? fillOf(_kind) : QColor(0x80, 0x80, 0x80, 0x80);
  painter.setPen(QPen(fill.darker(115), 0.5));
  painter.setBrush(isDown() ? fill.darker(120) : fill);
  painter.drawEllipse(disc);
  // A disabled button shows no symbol even under the pointer.
  if (!_hovered || !isEnabled()) {
    return;
  }
  painter.setPen(QPen(QColor(0, 0, 0, 0x99), 1.2, Qt::SolidLine, Qt::RoundCap));
  const QPointF c = disc.center();
  // The symbol's half-width: 12 * 0.22 = 2.64, so strokes run from 3.36 to 8.64 around the centre
  // at 6.
  const qreal r = diameter * 0.22;
  switch (_kind) {
    case Kind::close:
      painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
      painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
      break;
    case Kind::minimise:
      painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
      break;
    case Kind::zoom:
      painter.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
      painter.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
      break;
  }
}
