/*
 * Shows a colour as a swatch and edits it through a floating ColorPanel. A left press goes to
 * toggle(), which builds the panel's parameters from the current colour; each pick comes back
 * through a lambda that repaints the swatch and calls the owner's callback. setValue() runs the
 * other way, from the owner to the swatch, and calls no callback, so the two cannot feed each
 * other.
 */
#include "widgets/ir_color_picker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "providers/theme_provider.h"
#include "utils/helpers.h"
#include "widgets/color_picker_panel.h"
#include "widgets/my_color_picker.h"

namespace {

constexpr double kIrPickerRadius = 5;

}  // namespace

IRColorPicker::IRColorPicker(QColor value, std::function<void(const QString&)> onChanged, bool compact,
                             QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _compact(compact) {
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(compact ? QSize(40, 20) : QSize(60, 26));
  setCursor(Qt::PointingHandCursor);
}

void IRColorPicker::setValue(const QColor& value) {
  if (value == _value) return;
  _value = value;
  update();
}

ColorPanel* IRColorPicker::panel() const { return ColorPanel::of(this); }

void IRColorPicker::toggle() {
  QWidget* top = window();
  // An invalid colour, such as a default-made QColor, starts the panel at black.
  const QColor start = _value.isValid() ? _value : QColor(Qt::black);
  ColorPanel::Params params;
  params.start = start;
  params.text = colorToHex(start);
  params.gap = MyColorPicker::kPanelSize.height() - ColorPanel::heightFor(0);
  // The panel writes through the callback, and this swatch (while it lives) shows the colour at
  // once.
  QPointer<IRColorPicker> self(this);
  // The callback is copied into the lambda, so picks still reach the owner after this swatch is
  // deleted; only the repaint depends on `self`.
  params.onChanged = [self, onChanged = _onChanged](const QColor& color) {
    if (self) {
      self->_value = color;
      self->update();
    }
    if (onChanged) onChanged(colorToHex(color));
  };
  ColorPanel::toggle(this, MyColorPicker::panelPosition(mapTo(top, QPoint(0, 0)), size(), top->size()),
                     std::move(params));
}

void IRColorPicker::closePanel() {
  if (ColorPanel* open = panel()) open->close();
}

void IRColorPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  p.setPen(QPen(set.border, 1));
  p.setBrush(set.surface);
  // The 1-wide pen is centred on its path, so the half-pixel inset keeps the whole line inside the
  // widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kIrPickerRadius, kIrPickerRadius);
  p.setPen(Qt::NoPen);
  p.setBrush(_value);
  p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), kIrPickerRadius - 1, kIrPickerRadius - 1);
}

void IRColorPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) toggle();
}
