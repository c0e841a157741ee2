/*
 * Opens a popup menu at the button's own place on a left click, Enter or Space, and passes the
 * chosen value to a callback. Press and release share one flag, so a click counts only when both
 * happen on the button. The entries come fresh from the builder at each opening, and the result
 * arrives later through a coroutine bound to the button's lifetime.
 */
#include "widgets/my_popup_menu_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "widgets/my_popup_menu.h"
#include "widgets/my_popup_menu_item.h"

namespace {

constexpr double kMenuIconSize = 24;

}  // namespace

MyPopupMenuButton::MyPopupMenuButton(Options options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  if (_options.child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_options.child);
    // A click anywhere on the face opens the menu.
    _options.child->setAttribute(Qt::WA_TransparentForMouseEvents);
    setToolTip(_options.tooltip.value_or(QString()));
  } else {
    setToolTip(_options.tooltip.value_or(QStringLiteral("Show menu")));
    // The icon form never stretches: 24 plus the default padding of 8 on both sides makes 40 by
    // 40.
    setFixedSize(sizeHint());
  }
}

QSize MyPopupMenuButton::sizeHint() const {
  if (_options.child) return _options.child->sizeHint();
  const QMargins& pad = _options.iconPadding;
  return QSize(static_cast<int>(kMenuIconSize) + pad.left() + pad.right(),
               static_cast<int>(kMenuIconSize) + pad.top() + pad.bottom());
}

void MyPopupMenuButton::paintEvent(QPaintEvent*) {
  // A child paints itself; the icon is drawn only without one.
  if (_options.child) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Icon icon = _options.icon.value_or(StockIcon::moreHoriz);
  IconFont::paint(p, QRectF(rect()).marginsRemoved(QMarginsF(_options.iconPadding)), icon, kMenuIconSize,
                  ThemeProvider::of(this).text);
}

void MyPopupMenuButton::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void MyPopupMenuButton::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the button cancels the click.
  const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  if (tap) showButtonMenu();
}

void MyPopupMenuButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    showButtonMenu();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MyPopupMenuButton::showButtonMenu() {
  QWidget* overlay = window();
  // The button's rectangle in the overlay, as distances from its edges: the menu is anchored at
  // the button's own top.
  const QRect button(mapTo(overlay, QPoint(0, 0)), size());
  // A button spanning x 300 to 340 in a window 400 wide gets left 300 and right 60. Left is the
  // larger, so the menu lines up with the button's right edge.
  const RelativeRect position = RelativeRect::fromRect(QRectF(button), QSizeF(overlay->size()));
  QList<MyPopupMenuEntry*> items = _options.itemBuilder ? _options.itemBuilder() : QList<MyPopupMenuEntry*>();
  // A missing builder and an empty list both end here without a menu.
  if (items.isEmpty()) return;
  // The coroutine starts at once, so the menu is open when this returns. Passing this as the
  // context drops the callback if the button is destroyed first.
  QCoro::connect(showMenu(this, 1, _options.initialValue, std::move(items), position, _options.shadowColor,
                          _options.shape, _options.tintColor),
                 this, [this](const std::optional<QVariant>& result) {
                   // Runs only while the button exists.
                   if (result && _options.onSelected) _options.onSelected(*result);
                 });
}
