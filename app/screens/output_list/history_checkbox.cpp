/*
 * Draws a history row's tick box and turns a full left click into a callback. The click passes on
 * the state shown and leaves _checked alone; the owner decides and answers through setChecked(),
 * which repaints only on a real change. Colours are read from the theme at each paint, so the box
 * stores none.
 */
#include "screens/output_list/history_checkbox.h"

#include <QMouseEvent>
#include <QPainter>

#include "providers/theme_provider.h"
#include "widgets/icons.h"
#include "widgets/squircle_border.h"

namespace {

// The check mark's glyph of the icon font.
constexpr char32_t kCheckGlyph = 0xE5CA;

}  // namespace

HistoryCheckbox::HistoryCheckbox(bool checked, std::function<void(bool)> onToggle, QWidget* parent)
    : QWidget(parent), _checked(checked), _onToggle(std::move(onToggle)) {
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_NoSystemBackground);
}

void HistoryCheckbox::setChecked(bool checked) {
  if (_checked == checked) return;
  _checked = checked;
  update();
}

void HistoryCheckbox::click() {
  if (_onToggle) _onToggle(_checked);
}

void HistoryCheckbox::mousePressEvent(QMouseEvent* event) { _pressed = event->button() == Qt::LeftButton; }

void HistoryCheckbox::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs the left button pressed and released here, with the release inside the widget:
  // dragging off before letting go cancels it.
  const bool tap = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  if (tap) click();
}

void HistoryCheckbox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  // Centres the square in the fixed height: (50 - 24) / 2 puts its top at 13.
  const QRectF box(0, (height() - kSize) / 2.0, kSize, kSize);
  if (_checked) {
    const SquircleBorder shape(BorderSide::none(), BorderRadius::circular(10));
    p.fillPath(shape.getOuterPath(box), QColor::fromRgba(kAccentColor));
    IconFont::paint(p, box, Icon::material(kCheckGlyph), 18, Qt::white);
    return;
  }
  const SquircleBorder outline(
      BorderSide{withOpacity(set.secondaryText, 0.6), 2, BorderSide::Style::solid, BorderSide::strokeAlignInside},
      BorderRadius::circular(10));
  outline.paint(p, box);
}
