/*
 * Draws and handles a text button by hand: the look supplies font, padding and colours, and a
 * press followed by a release makes a click. Colours are resolved against the colour set at paint
 * time instead of being stored, so a state change only has to request a repaint. Changes to the
 * label or the font also call updateGeometry, because sizeHint is measured from them.
 */
#include "screens/home/shell_button.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "providers/theme_provider.h"

ShellButton::ShellButton(QString label, std::function<void()> onTap, QWidget* parent)
    : ShellButton(std::move(label), std::move(onTap), accentLook(), parent) {}

ShellButton::ShellButton(QString label, std::function<void()> onTap, Look look, QWidget* parent)
    : QWidget(parent), _label(std::move(label)), _onTap(std::move(onTap)), _look(std::move(look)) {
  setCursor(Qt::PointingHandCursor);
  setFont(_look.textStyle.font());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
}

ShellButton::Look ShellButton::accentLook() { return Look{}; }

ShellButton::Look ShellButton::outlinedLook() {
  Look look;
  look.fill = QColor(Qt::transparent);
  look.text = QColor::fromRgba(kAccentColor);
  look.outline = QColor::fromRgba(kAccentColor);
  return look;
}

void ShellButton::setLabel(const QString& label) {
  if (_label == label) return;
  _label = label;
  updateGeometry();
  update();
}

void ShellButton::setLook(Look look) {
  _look = std::move(look);
  setFont(_look.textStyle.font());
  updateGeometry();
  update();
}

// The disabled case comes first, so hovering does not lighten a disabled button.
QColor ShellButton::currentFill() const {
  const Fh& set = ThemeProvider::of(this);
  if (!isEnabled()) return _look.disabledFill.resolve(set);
  QColor fill = _look.fill.resolve(set);
  // A light touch of feedback under the pointer; a transparent fill stays transparent.
  if (_hovered && fill.alpha() > 0) fill = fill.lighter(112);
  return fill;
}

QColor ShellButton::currentTextColor() const {
  const Fh& set = ThemeProvider::of(this);
  return isEnabled() ? _look.text.resolve(set) : _look.disabledText.resolve(set);
}

QSize ShellButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  const double w = metrics.horizontalAdvance(_label) + _look.padding.left() + _look.padding.right();
  const double h = metrics.height() + _look.padding.top() + _look.padding.bottom();
  // Rounding up keeps a fractional text width from being cut: with the default padding, an advance
  // of 50.3 gives 50.3 + 16 + 16 = 82.3, hence 83.
  return QSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
}

void ShellButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  // The half-pixel inset puts the one-pixel outline on pixel centres, so it stays sharp and inside
  // the widget.
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _look.radius, _look.radius);
  p.fillPath(box, currentFill());
  if (_look.outline) {
    const Fh& set = ThemeProvider::of(this);
    p.setPen(QPen(isEnabled() ? _look.outline->resolve(set) : _look.disabledText.resolve(set), 1));
    p.drawPath(box);
  }
  p.setFont(font());
  p.setPen(currentTextColor());
  p.drawText(rect(), Qt::AlignCenter, _label);
}

void ShellButton::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void ShellButton::leaveEvent(QEvent*) {
  _hovered = false;
  // A release that comes after the pointer has left no longer counts as a click.
  _pressed = false;
  update();
}

void ShellButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _pressed = true;
  event->accept();
}

void ShellButton::mouseReleaseEvent(QMouseEvent* event) {
  // Pressing here and releasing outside the box cancels the click.
  const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared before the callback runs, since no member may be touched once the callback has deleted
  // the button.
  _pressed = false;
  if (click && isEnabled() && _onTap) {
    // The tap may delete this button (a rebuild): copy the callback first.
    const std::function<void()> onTap = _onTap;
    onTap();
  }
}

void ShellButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
  QWidget::changeEvent(event);
}
