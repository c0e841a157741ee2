#include "widgets/ir_color_picker.h"

#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "theme.h"
#include "utils/helpers.h"
#include "widgets/color_picker.h"
#include "widgets/my_text_field.h"

namespace {

constexpr QSize kPanelSize{200, 250};
constexpr double kIrPickerRadius = 5;

}  // namespace

IRColorPicker::IRColorPicker(QColor value, std::function<void(const QString&)> onChanged, bool compact,
                             QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _compact(compact) {
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(compact ? QSize(40, 20) : QSize(60, 26));
  setCursor(Qt::PointingHandCursor);
}

QPoint IRColorPicker::panelPosition(QPoint swatchTopLeft, QSize swatchSize, QSize screenSize) {
  int x = swatchTopLeft.x();
  int y = swatchTopLeft.y();
  if (screenSize.width() - x < swatchSize.width() + 10) x -= swatchSize.width();
  if (y + kPanelSize.height() > screenSize.height()) y -= y + kPanelSize.height() - screenSize.height();
  x -= 200;
  return QPoint(x, y);
}

void IRColorPicker::toggle() {
  if (_panel) {
    closePanel();
    return;
  }
  QWidget* top = window();
  // Placed in the window (the panel lives there), kept inside it.
  QPoint at = panelPosition(mapTo(top, QPoint(0, 0)), size(), top->size());
  at.setX(std::clamp(at.x(), 0, std::max(0, top->width() - kPanelSize.width())));
  at.setY(std::max(0, at.y()));
  auto* panel = new IRColorPickerPanel(this, top);
  panel->move(at);
  panel->show();
  panel->raise();
  _panel = panel;
}

void IRColorPicker::closePanel() {
  if (!_panel) return;
  _panel->hide();
  _panel->deleteLater();
  _panel = nullptr;
}

void IRColorPicker::picked(const QColor& color) {
  _value = color;
  update();
  if (_onChanged) _onChanged(colorToHex(color));
}

void IRColorPicker::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  p.setPen(QPen(set.border, 1));
  p.setBrush(set.surface);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kIrPickerRadius, kIrPickerRadius);
  p.setPen(Qt::NoPen);
  p.setBrush(_value);
  p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), kIrPickerRadius - 1, kIrPickerRadius - 1);
}

void IRColorPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) toggle();
}

IRColorPickerPanel::IRColorPickerPanel(IRColorPicker* owner, QWidget* window) : QWidget(window), _owner(owner) {
  setObjectName(QStringLiteral("irColorPanel"));
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(kPanelSize);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const QColor start = owner->value().isValid() ? owner->value() : QColor(Qt::black);
  _picker = new ColorPicker(start, [this](const QColor& color) {
    if (!_owner) return;
    _owner->picked(color);
    _hexField->setValue(colorToHex(color));
  }, this);
  _picker->setFixedSize(200, 200);
  column->addWidget(_picker);
  _hexField = new MyTextField(colorToHex(start), [this](const QString& text) {
    if (!_owner) return;
    // An unreadable text gives the accent colour, so only "#RRGGBB" goes out.
    const QColor color = colorFromHex(text).value_or(QColor::fromRgba(kAccentColor));
    _owner->picked(color);
    _picker->setColor(color);
  }, Qt::AlignHCenter, this);
  _hexField->setFixedSize(200, 30);
  column->addWidget(_hexField);
  column->addStretch();
  qApp->installEventFilter(this);
}

IRColorPickerPanel::~IRColorPickerPanel() { qApp->removeEventFilter(this); }

bool IRColorPickerPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && isVisible()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint inside = mapFromGlobal(mouse->globalPosition().toPoint());
    const bool onSwatch =
        _owner && _owner->rect().contains(_owner->mapFromGlobal(mouse->globalPosition().toPoint()));
    // A click outside closes the panel; the swatch's own click toggles it instead.
    if (!rect().contains(inside) && !onSwatch && _owner) _owner->closePanel();
  }
  return QWidget::eventFilter(watched, event);
}

void IRColorPickerPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  p.setPen(QPen(set.border, 0.5));
  p.setBrush(set.surface);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), kIrPickerRadius, kIrPickerRadius);
}
