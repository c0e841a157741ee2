/*
 * Floats a colour picker and a hex field over the window that holds a swatch. A change in either
 * control is reported first and then written to both, so they agree. A filter on the whole
 * application watches for presses elsewhere, which close the overlay; closing hides it, schedules
 * its deletion and tells the owner.
 */
#include "widgets/wave_color_overlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "theme.h"
#include "utils/helpers.h"
#include "widgets/color_picker.h"
#include "widgets/my_text_field.h"

// Near the right edge it moves left by one swatch width: with a window 800 wide and a swatch 40
// wide at x 780, the 20 left are less than 50, so x becomes 740 before the shift. Near the bottom
// it moves up until it just fits, which gives a negative y in a window lower than the overlay.
QPoint WaveColorOverlay::position(QPoint swatchTopLeft, int swatchWidth, QSize windowSize, int shift) {
  int x = swatchTopLeft.x();
  int y = swatchTopLeft.y();
  if (windowSize.width() - x < swatchWidth + 10) x -= swatchWidth;
  if (y + kSize.height() > windowSize.height()) y = windowSize.height() - kSize.height();
  return QPoint(x + shift, y);
}

WaveColorOverlay::WaveColorOverlay(QWidget* swatch, int shift, const QColor& initial, const QString& text,
                                   std::function<void(const QColor&)> onChanged, std::function<void()> onClosed)
    : QWidget(swatch->window()), _swatch(swatch), _onChanged(std::move(onChanged)), _onClosed(std::move(onClosed)) {
  setObjectName(QStringLiteral("waveColorOverlay"));
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(kSize);
  QWidget* top = swatch->window();
  move(position(swatch->mapTo(top, QPoint(0, 0)), swatch->width(), top->size(), shift));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _picker = new ColorPicker(initial, [this](const QColor& color) {
    if (_onChanged) _onChanged(color);
    showColor(color);
  }, this);
  _picker->setFixedSize(200, 200);
  column->addWidget(_picker);
  _hexField = new MyTextField(text, [this](const QString& typed) {
    // Only a real colour leaves the field: anything unreadable becomes the accent.
    const QColor color = colorFromHex(typed).value_or(QColor::fromRgba(kAccentColor));
    if (_onChanged) _onChanged(color);
    showColor(color);
  }, Qt::AlignHCenter, this);
  _hexField->setFixedSize(200, 30);
  column->addWidget(_hexField);
  column->addStretch();
  // Presses go to whichever widget is under the mouse, so only a filter on the application sees
  // them all.
  qApp->installEventFilter(this);
  // A child created under a visible window stays hidden until it is shown explicitly.
  show();
  raise();
}

// Covers destruction without close(), for instance along with the window; `_onClosed` is not
// called then.
WaveColorOverlay::~WaveColorOverlay() { qApp->removeEventFilter(this); }

void WaveColorOverlay::showColor(const QColor& color) {
  _picker->setColor(color);
  _hexField->setValue(colorToHex(color));
  update();
}

void WaveColorOverlay::close() {
  // Repeated calls end here, so `_onClosed` runs at most once.
  if (_closed) return;
  _closed = true;
  qApp->removeEventFilter(this);
  hide();
  // Deletion is deferred because close() can be running inside this object's own eventFilter().
  deleteLater();
  if (_onClosed) _onClosed();
}

bool WaveColorOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && isVisible()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = mouse->globalPosition().toPoint();
    // A press on the swatch does not close the overlay here, which leaves the reaction to the
    // swatch.
    const bool onSwatch = _swatch && _swatch->rect().contains(_swatch->mapFromGlobal(global));
    if (!onSwatch && !rect().contains(mapFromGlobal(global))) close();
  }
  // The press is not consumed, so the widget under it still reacts.
  return QWidget::eventFilter(watched, event);
}

void WaveColorOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  p.setPen(QPen(set.border, 0.5));
  p.setBrush(set.surface);
  // Insetting by half the pen's width keeps the outline inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 5, 5);
}
