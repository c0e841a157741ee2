/*
 * Draws a menu entry around a caller's face widget and turns clicks and keys into a choice. Mouse
 * and focus events only change state flags and ask for a repaint; paintEvent derives the look from
 * them. A tap emits chosen, and whoever listens closes the menu and calls runOnTap afterwards, so
 * the item never runs its own callback.
 */
#include "widgets/my_popup_menu_item.h"

#include <algorithm>
#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "providers/theme_provider.h"

namespace {

// Space around an entry: 6 on the left and right, 2 above and below.
constexpr int kEntryPaddingH = 6;
constexpr int kEntryPaddingV = 2;
// Added to the outer padding, this puts the face 18 from the entry's side and 12 inside the
// highlighted box.
constexpr int kFacePadding = 12;

}  // namespace

bool MyPopupMenuEntry::represents(const QVariant& value) const {
  // Two invalid variants compare equal, so without the first test an entry with no value would
  // match a missing choice.
  return value.isValid() && this->value() == value;
}

MyPopupMenuItem::MyPopupMenuItem(QVariant value, std::function<void()> onTap, bool enabled, double height,
                                 QWidget* child, QWidget* parent)
    : MyPopupMenuEntry(parent),
      _value(std::move(value)),
      _onTap(std::move(onTap)),
      _enabled(enabled),
      _height(height),
      _child(child) {
  setAttribute(Qt::WA_NoSystemBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(kEntryPaddingH + kFacePadding, kEntryPaddingV, kEntryPaddingH + kFacePadding,
                             kEntryPaddingV);
  layout->setSpacing(0);
  if (_child) {
    _child->setParent(this);
    // Faces that set no style of their own take the theme's label style.
    if (!_child->testAttribute(Qt::WA_SetFont)) _child->setFont(defaultTextStyle().font());
    layout->addWidget(_child, 1, Qt::AlignLeft | Qt::AlignVCenter);
  }
  setCursor(_enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(_enabled ? Qt::StrongFocus : Qt::NoFocus);
  // The fade sits on the child because the menu puts its own opacity effect on the entry, and
  // setting a second effect on a widget deletes the first.
  if (!_enabled && _child) {
    // A disabled item is drawn at half strength.
    auto* fade = new QGraphicsOpacityEffect(_child);
    fade->setOpacity(0.5);
    _child->setGraphicsEffect(fade);
  }
}

void MyPopupMenuItem::setHighlighted(bool highlighted) {
  _highlighted = highlighted;
  update();
}

void MyPopupMenuItem::runOnTap() const {
  if (_onTap) _onTap();
}

void MyPopupMenuItem::handleTap() {
  if (_enabled) emit chosen();
}

// With a height of 30 and a face of 80 by 20 this gives 116 by 34. A taller face wins over the
// requested height, and a fractional height is rounded up.
QSize MyPopupMenuItem::sizeHint() const {
  const QSize face = _child ? _child->sizeHint() : QSize();
  const int height = std::max(static_cast<int>(std::ceil(_height)), face.height());
  return QSize(face.width() + 2 * (kEntryPaddingH + kFacePadding), height + 2 * kEntryPaddingV);
}

void MyPopupMenuItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QRectF box = QRectF(rect()).adjusted(kEntryPaddingH, kEntryPaddingV, -kEntryPaddingH, -kEntryPaddingV);
  // Follows the requested height, not the actual one, so a tall face does not change the rounding.
  const double radius = cornerRadius(_height);
  if (_highlighted) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(kAccentColor));
    p.drawRoundedRect(box, radius, radius);
  }
  // A disabled item can still show the highlight, but never reacts to pointer or focus.
  if (!_enabled) return;
  QColor overlay;
  // A press takes precedence over hover and focus, which share one look.
  if (_pressed) {
    overlay = set.background;
  } else if (_hovered || hasFocus()) {
    overlay = withOpacity(set.secondaryText, 0.2);
  }
  if (overlay.isValid()) {
    p.setPen(Qt::NoPen);
    p.setBrush(overlay);
    p.drawRoundedRect(box, radius, radius);
  }
}

void MyPopupMenuItem::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void MyPopupMenuItem::leaveEvent(QEvent*) {
  _hovered = false;
  // Leaving also forgets the press, so a later release is no tap.
  _pressed = false;
  update();
}

void MyPopupMenuItem::mousePressEvent(QMouseEvent* event) {
  if (!_enabled || event->button() != Qt::LeftButton) return;
  _pressed = true;
  update();
}

void MyPopupMenuItem::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  update();
  // Comes last, after the item's state is reset, because the signal leads to the menu closing.
  if (tap) handleTap();
}

void MyPopupMenuItem::keyPressEvent(QKeyEvent* event) {
  if (_enabled && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    handleTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The overlay depends on hasFocus(), so gaining or losing the focus needs a repaint.
void MyPopupMenuItem::focusInEvent(QFocusEvent*) { update(); }

void MyPopupMenuItem::focusOutEvent(QFocusEvent*) { update(); }
