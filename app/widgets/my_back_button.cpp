/*
 * Draws an icon and a label as one link and runs a callback when it is clicked. Enter and leave
 * events flip the hover flag and ask for a repaint, and paintEvent() asks color() afresh each
 * time, so no colour is stored. Press and release work as a pair: a click counts if both are of
 * the left button and the release is inside the widget.
 */
#include "widgets/my_back_button.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "providers/theme_provider.h"
#include "widgets/icons.h"
#include "widgets/text_style.h"

namespace {

constexpr double kBackIconSize = 12;
constexpr double kBackGap = 6;
const TextStyle kBackLabelStyle{14, 400, 0, std::nullopt};

}  // namespace

MyBackButton::MyBackButton(std::optional<QString> label, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _label(label.value_or(QStringLiteral("Home"))), _onTap(std::move(onTap)) {
  setCursor(Qt::PointingHandCursor);
  // Set on the widget so that sizeHint() measures with the same font that paintEvent() draws with.
  setFont(kBackLabelStyle.font());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor MyBackButton::color() const {
  if (_hovered) return QColor::fromRgba(kAccentColor);
  const Fh& set = ThemeProvider::of(this);
  return set.isDark() ? set.secondaryText : withOpacity(set.text, 0.6);
}

QSize MyBackButton::sizeHint() const {
  const QFontMetricsF metrics(font());
  const double width = kBackIconSize + kBackGap + metrics.horizontalAdvance(_label);
  // Rounded up so that the label has its full width: a text 38.4 wide gives 12 + 6 + 38.4 = 56.4,
  // hence 57.
  return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(std::max(kBackIconSize, metrics.height()))));
}

void MyBackButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = color();
  IconFont::paint(p, QRectF(0, 0, kBackIconSize, height()), StockIcon::backArrow, kBackIconSize, c);
  p.setFont(font());
  p.setPen(c);
  p.drawText(QRectF(kBackIconSize + kBackGap, 0, width() - kBackIconSize - kBackGap, height()), Qt::AlignLeft | Qt::AlignVCenter,
             _label);
}

void MyBackButton::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void MyBackButton::leaveEvent(QEvent*) {
  _hovered = false;
  update();
}

void MyBackButton::mousePressEvent(QMouseEvent* event) {
  // A press of another button clears the flag, so its release does not count as a tap.
  _pressed = event->button() == Qt::LeftButton;
}

void MyBackButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Reset before the callback runs; after the callback no member is touched.
  _pressed = false;
  if (tap && _onTap) _onTap();
}
