#include "widgets/accent_line_edit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "theme.h"
#include "widgets/app_style.h"

AccentLineEdit::AccentLineEdit(QWidget* parent) : QLineEdit(parent), _blink(new QTimer(this)) {
  setFrame(false);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  setProperty(AppStyle::kOwnCursorProperty, true);
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::transparent);
  p.setColor(QPalette::Highlight, QColor::fromRgba(kAccentColor));
  setPalette(p);
  const int flash = QApplication::cursorFlashTime();
  _blink->setInterval(flash > 0 ? flash / 2 : 500);
  connect(_blink, &QTimer::timeout, this, [this]() {
    _cursorOn = !_cursorOn;
    update();
  });
  connect(this, &QLineEdit::cursorPositionChanged, this, [this]() { restartBlink(); });
  connect(this, &QLineEdit::textChanged, this, [this]() { restartBlink(); });
}

void AccentLineEdit::restartBlink() {
  _cursorOn = true;
  if (hasFocus()) _blink->start();
  update();
}

void AccentLineEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  if (!hasFocus() || !_cursorOn || hasSelectedText()) return;
  QPainter p(this);
  const QRect r = cursorRect();
  p.fillRect(QRectF(r.center().x(), r.top(), 1.5, r.height()), QColor::fromRgba(kAccentColor));
}

void AccentLineEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  restartBlink();
}

void AccentLineEdit::focusOutEvent(QFocusEvent* event) {
  _blink->stop();
  QLineEdit::focusOutEvent(event);
}

void AccentLineEdit::mousePressEvent(QMouseEvent* event) {
  QLineEdit::mousePressEvent(event);
  _clickPending = _selectAllOnClick && event->button() == Qt::LeftButton;
  _pressPosition = event->position().toPoint();
}

void AccentLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  // A click, not a drag that selects part of the text.
  const bool click = (event->position().toPoint() - _pressPosition).manhattanLength() < QApplication::startDragDistance();
  if (_clickPending && click) selectAll();
  _clickPending = false;
}

void AccentLineEdit::keyPressEvent(QKeyEvent* event) {
  QLineEdit::keyPressEvent(event);
  restartBlink();
}
