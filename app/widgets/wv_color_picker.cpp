#include "widgets/wv_color_picker.h"

#include <QMouseEvent>
#include <QPainter>

#include "providers/theme_provider.h"
#include "utils/helpers.h"
#include "widgets/wave_color_overlay.h"

namespace {
constexpr int kPadding = 2;
}

WVColorPicker::WVColorPicker(const QColor& value, std::function<void(const QColor&)> onChanged, bool compact,
                             QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _compact(compact) {
  setObjectName(QStringLiteral("waveColorSwatch"));
  setFixedSize(inner() + QSize(2 * kPadding, 2 * kPadding));
  setCursor(Qt::PointingHandCursor);
}

// An open overlay outlives a swatch its owner rebuilt (see WVBackgroundImage).
WVColorPicker::~WVColorPicker() = default;

QSize WVColorPicker::inner() const { return _compact ? QSize(40, 20) : QSize(60, 26); }

void WVColorPicker::toggleOverlay() {
  if (_overlay) {
    _overlay->close();
    return;
  }
  QPointer<WVColorPicker> self(this);
  _overlay = new WaveColorOverlay(this, WaveColorOverlay::kWaveColorShift, _value, colorToHex(_value),
                                  [onChanged = _onChanged](const QColor& c) {
                                    if (onChanged) onChanged(c);
                                  },
                                  [self] {
                                    if (self) self->_overlay = nullptr;
                                  });
}

void WVColorPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) toggleOverlay();
  QWidget::mousePressEvent(event);
}

void WVColorPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  p.setPen(QPen(set.border, 0.5));
  p.setBrush(set.surface);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
  p.setPen(Qt::NoPen);
  p.setBrush(_value);
  p.drawRoundedRect(QRectF(QPointF(kPadding, kPadding), QSizeF(inner())), 5, 5);
}
