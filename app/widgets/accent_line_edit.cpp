/*
 * Lets QLineEdit edit and paint the text, then draws its own blinking cursor on top. A timer flips
 * _cursorOn while the field has the focus, and restartBlink makes the cursor solid again after
 * focus, key presses, text changes and cursor moves. The mouse handlers share _clickPending and
 * _pressPosition, which carry a press over to its release to tell a click from a drag.
 */
#include "widgets/accent_line_edit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include "providers/theme_provider.h"
#include "theme.h"
#include "widgets/app_style.h"

AccentLineEdit::AccentLineEdit(QWidget* parent) : QLineEdit(parent), _blink(new QTimer(this)) {
  setFrame(false);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  // AppStyle reports a cursor width of 0 for widgets with this property, which leaves paintEvent's
  // bar as the visible cursor.
  setProperty(AppStyle::kOwnCursorProperty, true);
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::transparent);
  p.setColor(QPalette::Highlight, QColor::fromRgba(kAccentColor));
  setPalette(p);
  const int flash = QApplication::cursorFlashTime();
  // A flash time covers one visible and one hidden phase, so 1000 ms gives a toggle every 500 ms.
  _blink->setInterval(flash > 0 ? flash / 2 : 500);
  connect(_blink, &QTimer::timeout, this, [this]() {
    _cursorOn = !_cursorOn;
    update();
  });
  connect(this, &QLineEdit::cursorPositionChanged, this, [this]() { restartBlink(); });
  connect(this, &QLineEdit::textChanged, this, [this]() { restartBlink(); });
}

int AccentLineEdit::widthToShow(const QString& text) const {
  // What the style and the line edit keep around the text: the contents rectangle's inset, the
  // text margins, the line edit's own margin of 2 on each side and a pixel for the cursor.
  constexpr int kProbeWidth = 1000;
  constexpr int kOwnMargin = 2;
  QStyleOptionFrame option;
  initStyleOption(&option);
  option.rect = QRect(0, 0, kProbeWidth, std::max(height(), 1));
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  const QMargins margins = textMargins();
  // With contents 996 wide and no text margins this is 1000 - 996 + 0 + 0 + 4 + 1, so 9 pixels are
  // added to the text.
  const int around = kProbeWidth - contents.width() + margins.left() + margins.right() + 2 * kOwnMargin + 1;
  return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text))) + around;
}

void AccentLineEdit::restartBlink() {
  _cursorOn = true;
  // Text set by code in an unfocused field must not start the timer, since focusOutEvent may
  // already have run and nothing else stops it.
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
  // Selecting has to wait for the release: the base class places the cursor on the press, which
  // would drop a selection made earlier.
  if (_clickPending && click) selectAll();
  _clickPending = false;
}

void AccentLineEdit::keyPressEvent(QKeyEvent* event) {
  // Keys that change neither text nor cursor, such as End at the end of the text, emit no signal,
  // so the blink is restarted here.
  QLineEdit::keyPressEvent(event);
  restartBlink();
}

void AccentLineEdit::applyFieldColors(const Fh& set) {
  // Starting from the current palette keeps the transparent base and the accent highlight set in
  // the constructor.
  QPalette p = palette();
  p.setColor(QPalette::Text, set.text);
  p.setColor(QPalette::HighlightedText, set.text);
  p.setColor(QPalette::PlaceholderText, set.secondaryText);
  setPalette(p);
}

void AccentLineEdit::paintFieldBox(QWidget* field, bool focused, double radius) {
  QPainter p(field);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(field);
  const double width = focused ? 1.5 : 1;
  const QRectF box(field->rect());
  QPainterPath fill;
  fill.addRoundedRect(box, radius, radius);
  p.fillPath(fill, set.surface);
  // A pen straddles its path, so the path moves in by half the width: at 1.5 that is 0.75 a side,
  // and a radius of 8 becomes 7.25.
  const QRectF line = box.adjusted(width / 2, width / 2, -width / 2, -width / 2);
  p.setPen(QPen(focused ? QColor::fromRgba(kAccentColor) : set.border, width));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(line, radius - width / 2, radius - width / 2);
}
