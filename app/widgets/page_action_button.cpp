/*
 * Draws an icon and a label in one box and reports a click through a callback. The disabled flag
 * only picks the colours in fillColor() and contentColor(); the mouse handlers do not look at it.
 * sizeHint() and paintEvent() lay out the same padding, icon and gap, so a change to one must be
 * made in the other.
 */
#include "widgets/page_action_button.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "providers/theme_provider.h"
#include "widgets/icons.h"
#include "widgets/squircle_border.h"
#include "widgets/text_style.h"

namespace {

constexpr double kActionIconSize = 20;
constexpr double kActionGap = 6;
constexpr double kPadX = 14;
constexpr double kPadY = 8;

TextStyle labelStyle() { return TextStyle{16, 400, 0, std::nullopt}; }

}  // namespace

PageActionButton::PageActionButton(QString label, std::function<void()> onAction, bool disabled, QWidget* parent)
    : QWidget(parent), _label(std::move(label)), _onAction(std::move(onAction)), _disabled(disabled) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PageActionButton::setLabel(const QString& label) {
  if (label == _label) return;
  _label = label;
  // The size policy is fixed, so the layout follows a longer or shorter label only when told that
  // the hint changed. setDisabledLook() leaves the size alone and just repaints.
  updateGeometry();
  update();
}

void PageActionButton::setDisabledLook(bool disabled) {
  _disabled = disabled;
  update();
}

QColor PageActionButton::fillColor() const {
  return _disabled ? ThemeProvider::of(this).border : QColor::fromRgba(kAccentColor);
}

QColor PageActionButton::contentColor() const {
  return _disabled ? ThemeProvider::of(this).secondaryText : QColor(Qt::white);
}

QSize PageActionButton::sizeHint() const {
  const QFontMetricsF metrics(labelStyle().font());
  // A label 80.3 wide gives 28 + 20 + 6 + 80.3 = 134.3, rounded up to 135 below so that the last
  // letter keeps its room.
  const double width = kPadX * 2 + kActionIconSize + kActionGap + metrics.horizontalAdvance(_label);
  const double height = kPadY * 2 + std::max(kActionIconSize, labelStyle().lineHeight());
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

void PageActionButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  p.fillPath(SquircleBorder::getPath(RRect{box, BorderRadius::circular(6)}), fillColor());
  const QColor content = contentColor();
  IconFont::paint(p, QRectF(kPadX, (box.height() - kActionIconSize) / 2, kActionIconSize, kActionIconSize), Icon::code(57649),
                  kActionIconSize, content);
  p.setFont(labelStyle().font());
  p.setPen(content);
  p.drawText(QRectF(kPadX + kActionIconSize + kActionGap, 0, box.width() - kPadX * 2 - kActionIconSize - kActionGap + 1, box.height()),
             Qt::AlignLeft | Qt::AlignVCenter, _label);
}

void PageActionButton::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void PageActionButton::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs both the press and the release of the left button on this widget; letting go
  // outside the box cancels it.
  const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  if (click && _onAction) {
    // Runs a copy, because the callback may call setOnAction() or delete the button, either of
    // which would destroy the stored function while it runs. Nothing after the call touches the
    // button.
    const auto onAction = _onAction;
    onAction();
  }
}
