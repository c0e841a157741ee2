#include "widgets/my_color_picker.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "utils/helpers.h"
#include "widgets/color_picker.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/my_text_field.h"
#include "widgets/text_label.h"
#include "widgets/text_style.h"

namespace {

constexpr int kSwatchPadding = 2;
constexpr double kPickerRadius = 5;
// The margin a floating panel keeps from the window's edges (as the popup menu does).
constexpr int kWindowMargin = 8;

QColor swatchColor(const QString& value, const Fh& set) { return colorFromHex(value).value_or(set.border); }

}  // namespace

// The swatch: the colour (or "Blur") in a small framed box.
class ColorSwatch : public QWidget {
 public:
  ColorSwatch(bool compact, QWidget* parent) : QWidget(parent), _compact(compact) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(inner() + QSize(2 * kSwatchPadding, 2 * kSwatchPadding));
    setFont(TextStyle{compact ? 12.0 : 14.0, 400, 0, std::nullopt}.font());
  }

  void setValue(const QString& value) {
    _value = value;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Fh& set = ThemeProvider::of(this);
    const QRectF outer = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    p.setPen(QPen(set.border, 0.5));
    p.setBrush(set.surface);
    p.drawRoundedRect(outer, kPickerRadius, kPickerRadius);
    const QRectF box(QPointF(kSwatchPadding, kSwatchPadding), QSizeF(inner()));
    p.setPen(Qt::NoPen);
    p.setBrush(swatchColor(_value, set));
    p.drawRoundedRect(box, kPickerRadius, kPickerRadius);
    if (_value == QLatin1String("blur")) {
      p.setFont(font());
      p.setPen(set.text);
      p.drawText(box, Qt::AlignCenter, QStringLiteral("Blur"));
    }
  }

 private:
  QSize inner() const { return _compact ? QSize(40, 20) : QSize(60, 26); }

  bool _compact;
  QString _value;
};

MyColorPicker::MyColorPicker(const QString& value, std::function<void(const QString&)> onChanged, bool compact,
                             QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _compact(compact) {
  _swatch = new ColorSwatch(compact, nullptr);
  _swatch->setValue(value);
  const auto entry = [](const QString& label, const QString& v) {
    auto* face = new TextLabel(label, TextStyle{12, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; });
    return static_cast<MyPopupMenuEntry*>(new MyPopupMenuItem(v, {}, true, 26, face));
  };
  _button = new MyPopupMenuButton(
      MyPopupMenuButton::Options{
          .itemBuilder =
              [entry]() {
                return QList<MyPopupMenuEntry*>{entry(QStringLiteral("Blur"), QStringLiteral("blur")),
                                                entry(QStringLiteral("Solid color"), QStringLiteral("Solid"))};
              },
          .initialValue = QVariant(),
          .onSelected =
              [this](const QVariant& choice) {
                if (choice.toString() == QLatin1String("blur")) {
                  changed(QStringLiteral("blur"));
                } else if (choice.toString() == QLatin1String("Solid")) {
                  onTap(window()->size());
                }
              },
          .tooltip = QString(),
          .child = _swatch,
      },
      this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_button);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QPoint MyColorPicker::panelPosition(QPoint swatchTopLeft, QSize swatchSize, QSize windowSize) {
  int x = swatchTopLeft.x();
  int y = swatchTopLeft.y();
  if (windowSize.width() - x < swatchSize.width() + 10) x -= swatchSize.width();
  if (y + kPanelSize.height() > windowSize.height()) y = windowSize.height() - kPanelSize.height();
  x -= 200;
  // Kept inside the window: a swatch near the left edge would otherwise push it out.
  x = std::clamp(x, kWindowMargin, std::max(kWindowMargin, windowSize.width() - kPanelSize.width() - kWindowMargin));
  return QPoint(x, y);
}

void MyColorPicker::setValue(const QString& value) {
  if (_value == value) return;
  _value = value;
  _swatch->setValue(value);
  if (_overlayEntry) _overlayEntry->rebuild();
}

void MyColorPicker::changed(const QString& value) {
  if (_onChanged) _onChanged(value);
}

void MyColorPicker::onTap(QSize windowSize) {
  if (_overlayEntry) {
    closePanel();
    return;
  }
  QWidget* top = window();
  const QPoint swatch = _swatch->mapTo(top, QPoint(0, 0));
  auto* panel = new ColorPanel(this, top);
  panel->move(panelPosition(swatch, _swatch->size(), windowSize));
  panel->show();
  panel->raise();
  _overlayEntry = panel;
}

void MyColorPicker::closePanel() {
  if (!_overlayEntry) return;
  _overlayEntry->hide();
  _overlayEntry->deleteLater();
  _overlayEntry = nullptr;
}

ColorPanel::ColorPanel(MyColorPicker* owner, QWidget* window) : QWidget(window), _owner(owner) {
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedSize(MyColorPicker::kPanelSize);
  const QColor start = swatchColor(owner->value(), ThemeProvider::of(owner));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(0);
  _picker = new ColorPicker(start, [this](const QColor& color) {
    if (!_owner) return;
    _owner->changed(colorToHex(color));
    rebuild();
  }, this);
  _picker->setFixedSize(MyColorPicker::kPanelSize.width() - 16, 200);
  column->addWidget(_picker);
  _hexField = new MyTextField(colorToHex(start), [this](const QString& text) {
    if (!_owner) return;
    // Anything unreadable becomes the accent, so only "#RRGGBB" goes out.
    const QColor color = colorFromHex(text).value_or(QColor::fromRgba(kAccentColor));
    _owner->changed(colorToHex(color));
    rebuild();
  }, Qt::AlignHCenter, this);
  _hexField->setFixedSize(MyColorPicker::kPanelSize.width() - 16, 30);
  column->addWidget(_hexField);
  column->addStretch();
  qApp->installEventFilter(this);
}

ColorPanel::~ColorPanel() { qApp->removeEventFilter(this); }

void ColorPanel::rebuild() {
  if (!_owner) return;
  const QColor current = swatchColor(_owner->value(), ThemeProvider::of(_owner));
  _picker->setColor(current);
  _hexField->setValue(colorToHex(current));
  update();
}

bool ColorPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && isVisible()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint inside = mapFromGlobal(mouse->globalPosition().toPoint());
    if (!rect().contains(inside) && _owner) {
      // Any click elsewhere (the swatch too) closes the panel; the click goes on.
      _owner->closePanel();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ColorPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  p.setPen(QPen(set.border, 0.5));
  p.setBrush(set.border);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), kPickerRadius, kPickerRadius);
}
