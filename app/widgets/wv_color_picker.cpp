/*
 * Paints a colour in a small framed box and toggles a colour panel tied to this widget on a left
 * press. The panel starts from the current colour and its hex text, and holds its own copy of the
 * owner's callback. A colour picked there goes to the owner alone; the swatch shows it once
 * setValue() brings it back.
 */
#include "widgets/wv_color_picker.h"

#include <QMouseEvent>
#include <QPainter>

#include "providers/theme_provider.h"
#include "utils/helpers.h"
#include "widgets/color_picker_panel.h"
#include "widgets/my_color_picker.h"

namespace {
constexpr int kWaveSwatchPadding = 2;
}

WVColorPicker::WVColorPicker(const QColor& value, std::function<void(const QColor&)> onChanged, bool compact,
                             QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _compact(compact) {
  setObjectName(QStringLiteral("waveColorSwatch"));
  // inner() depends on _compact, which the initialiser list has already set. The compact swatch is
  // 40 by 20 inside and 44 by 24 in all, the other 60 by 26 and 64 by 30.
  setFixedSize(inner() + QSize(2 * kWaveSwatchPadding, 2 * kWaveSwatchPadding));
  setCursor(Qt::PointingHandCursor);
}

QSize WVColorPicker::inner() const { return _compact ? QSize(40, 20) : QSize(60, 26); }

QPoint WVColorPicker::panelPosition(QPoint swatchTopLeft, int swatchWidth, QSize windowSize, int shift) {
  return ColorPanel::besideSwatch(swatchTopLeft, swatchWidth, windowSize, MyColorPicker::kPanelSize.height(),
                                  QPoint(shift, 0));
}

void WVColorPicker::setValue(const QColor& value) {
  if (value == _value) return;
  _value = value;
  update();
}

ColorPanel* WVColorPicker::overlay() const { return ColorPanel::of(this); }

bool WVColorPicker::isOverlayOpen() const { return overlay() != nullptr; }

void WVColorPicker::toggleOverlay() {
  QWidget* top = window();
  ColorPanel::Params params;
  params.start = _value;
  params.text = colorToHex(_value);
  params.gap = MyColorPicker::kPanelSize.height() - ColorPanel::heightFor(0);
  params.onChanged = [onChanged = _onChanged](const QColor& c) {
    if (onChanged) onChanged(c);
  };
  ColorPanel::toggle(this, panelPosition(mapTo(top, QPoint(0, 0)), width(), top->size(), kWaveColorShift),
                     std::move(params));
}

void WVColorPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The tap is the swatch's: it does not go on to the row under it.
  event->accept();
  toggleOverlay();
}

void WVColorPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  p.setPen(QPen(set.border, 0.5));
  p.setBrush(set.surface);
  // The inset is half the pen's width, which keeps the whole frame line inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(_value);
  // Starting at the padding with the inner size leaves 2 pixels of the surface colour on each
  // side.
  p.drawRoundedRect(QRectF(QPointF(kWaveSwatchPadding, kWaveSwatchPadding), QSizeF(inner())), 5, 5);
}
