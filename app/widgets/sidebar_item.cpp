/*
 * Draws a clickable row with an icon and a title, and turns a press and release on it into a call
 * of the tap handler. The mouse handlers keep the hover and press flags; hover and selection
 * changes ask for a repaint, and paintEvent takes its colours from the flags and the current
 * theme. A click does not select the row by itself: that takes a call of setSelected. The static
 * paintRow uses no instance state, so a row can also be drawn without a widget.
 */
#include "widgets/sidebar_item.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "providers/theme_provider.h"
#include "widgets/text_style.h"

namespace {

const TextStyle kTitleStyle{14, 400, 0, std::nullopt};
constexpr double kLeftPadding = 10;
constexpr double kGap = 10;
constexpr double kIconBox = 20;

}  // namespace

SidebarItem::SidebarItem(QString title, QString secondText, bool selected, Icon icon, std::function<void()> onTap,
                         double iconSize, QWidget* parent)
    : QWidget(parent),
      _title(std::move(title)),
      _secondText(std::move(secondText)),
      _selected(selected),
      _icon(icon),
      _onTap(std::move(onTap)),
      _iconSize(iconSize) {
  setCursor(Qt::PointingHandCursor);
  setFont(kTitleStyle.font());
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SidebarItem::setSelected(bool selected) {
  if (_selected == selected) return;
  _selected = selected;
  update();
}

QColor SidebarItem::hoverTint(const Fh& set) { return withOpacity(set.text, set.isDark() ? 0.08 : 0.05); }

QColor SidebarItem::currentFill() const {
  // Selection wins over hover, so a selected row keeps its fill under the mouse.
  if (_selected) return QColor::fromRgba(kAccentColor);
  if (_hovered) return hoverTint(ThemeProvider::of(this));
  return QColor(Qt::transparent);
}

QColor SidebarItem::currentIconColor() const {
  return _selected ? QColor(Qt::white) : QColor::fromRgba(kAccentColor);
}

QColor SidebarItem::currentTitleColor() const {
  return _selected ? QColor(Qt::white) : ThemeProvider::of(this).text;
}

QSize SidebarItem::sizeHint() const {
  const QFontMetricsF metrics(font());
  // A title 63.2 wide gives 10 + 20 + 10 + 63.2 + 10 = 113.2, rounded up to 114 so that the title
  // still fits.
  const double width = kLeftPadding + kIconBox + kGap + metrics.horizontalAdvance(_title) + kLeftPadding;
  return QSize(static_cast<int>(std::ceil(width)), kHeight);
}

void SidebarItem::paintRow(QPainter& painter, const QRectF& box, Icon icon, double iconSize, const QString& title,
                           const QColor& iconColor, const QColor& titleColor) {
  const QRectF iconRect(box.left() + kLeftPadding, box.top(), kIconBox, box.height());
  IconFont::paint(painter, iconRect, icon, iconSize, iconColor);
  painter.setFont(kTitleStyle.font());
  painter.setPen(titleColor);
  // The title stops 4 short of the right edge: in a box 200 wide starting at 0, the icon ends at
  // 30 and the title runs from 40 to 196. A longer one is cut with an ellipsis.
  const QRectF titleRect(iconRect.right() + kGap, box.top(), box.right() - iconRect.right() - kGap - 4, box.height());
  const QString elided = QFontMetricsF(painter.font()).elidedText(title, Qt::ElideRight, titleRect.width());
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
}

void SidebarItem::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  p.fillPath(box, currentFill());
  paintRow(p, QRectF(rect()), _icon, _iconSize, _title, currentIconColor(), currentTitleColor());
}

void SidebarItem::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void SidebarItem::leaveEvent(QEvent*) {
  _hovered = false;
  // Leaving the row also drops a press that has begun.
  _pressed = false;
  update();
}

void SidebarItem::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _pressed = true;
  event->accept();
}

void SidebarItem::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared before the handler runs, because no member may be touched once the handler has been
  // called.
  _pressed = false;
  if (click && _onTap) {
    // The tap usually rebuilds the sidebar, which may delete this entry.
    const std::function<void()> onTap = _onTap;
    onTap();
  }
}
