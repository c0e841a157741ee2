/*
 * Lets the user pick blur or a solid colour through a swatch, a menu and a floating overlay. A
 * choice flows outwards first: the menu, the picker or the hex field calls _changed, which tells
 * the parent and stores nothing. The display follows once the parent hands the value back through
 * setValue, which updates the swatch and refreshes an open overlay. Chooser and overlay point at
 * each other through QPointer, so either may go first, and the overlay's callbacks check for their
 * owner before using it.
 */
#include "screens/video_editor/playground_color_picker.h"

#include <utility>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "theme.h"
#include "utils/helpers.h"
#include "widgets/color_picker.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/my_text_field.h"
#include "widgets/text_label.h"
#include "widgets/text_style.h"

namespace PlaygroundUi {

namespace {

constexpr double kRadius = 5;
constexpr int kFramePadding = 2;
constexpr QSize kSwatchSize{60, 26};
constexpr int kOverlayMargin = 8;
constexpr int kPickerHeight = 200;
constexpr int kFieldHeight = 30;
constexpr int kGap = 14;
const QString kBlur = QStringLiteral("blur");
const QString kSolid = QStringLiteral("Solid");

// A value that colorFromHex does not accept is shown in the border colour, so there is a colour to
// paint in either case.
QColor swatchColor(const QString& value, const Fh& set) { return colorFromHex(value).value_or(set.border); }

}  // namespace

// The value's colour (or "Blur") in a framed box.
class ColorSwatch : public QWidget {
 public:
  explicit ColorSwatch(QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("paddingSwatch"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The frame adds 2 on each side, which makes the widget 64 by 30; overlayPosition gets this
    // full width, not the 60 of the coloured box.
    setFixedSize(kSwatchSize + QSize(2 * kFramePadding, 2 * kFramePadding));
    setFont(TextStyle{14, 400, 0, std::nullopt}.font());
    setCursor(Qt::PointingHandCursor);
  }

  void setValue(const QString& value) {
    _value = value;
    update();
  }

  QString text() const { return _value == kBlur ? QStringLiteral("Blur") : QString(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Fh& set = ThemeProvider::of(this);
    p.setPen(QPen(set.border, 0.5));
    p.setBrush(set.surface);
    // Half of the 0.5 pen falls outside the path, so an inset of 0.25 keeps the whole line within
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), kRadius, kRadius);
    const QRectF box(QPointF(kFramePadding, kFramePadding), QSizeF(kSwatchSize));
    p.setPen(Qt::NoPen);
    p.setBrush(swatchColor(_value, set));
    p.drawRoundedRect(box, kRadius, kRadius);
    if (!text().isEmpty()) {
      p.setPen(set.text);
      p.drawText(box, Qt::AlignCenter, text());
    }
  }

 private:
  QString _value;
};

ColorPicker::ColorPicker(const QString& value, OnChanged onChanged, QWidget* parent)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("paddingColorPicker"));
  _swatch = new ColorSwatch;
  _swatch->setValue(value);
  const auto entry = [](const QString& label, const QString& choice) {
    auto* face = new TextLabel(label, TextStyle{12, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; });
    return static_cast<MyPopupMenuEntry*>(new MyPopupMenuItem(choice, {}, true, 26, face));
  };
  QPointer<ColorPicker> self(this);
  _button =
      new MyPopupMenuButton(MyPopupMenuButton::Options{
                                .itemBuilder =
                                    [entry]() {
                                      return QList<MyPopupMenuEntry*>{entry(QStringLiteral("Blur"), kBlur),
                                                                      entry(QStringLiteral("Solid color"), kSolid)};
                                    },
                                .onSelected =
                                    [self](const QVariant& choice) {
                                      if (self) self->choose(choice);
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

// With no overlay open the pointer is null, which delete accepts. An overlay that hideOverlay has
// already released is not reached here; its _owner turns null, so its late callbacks return early.
ColorPicker::~ColorPicker() {
  // The overlay lives on the window; it goes with its chooser.
  delete _overlay.data();
}

QWidget* ColorPicker::swatch() const { return _swatch; }

bool ColorPicker::isOverlayShown() const { return _overlay != nullptr; }

ColorOverlay* ColorPicker::overlay() const { return _overlay; }

QString ColorPicker::swatchText() const { return _swatch->text(); }

// In a window 1000 wide, a swatch 64 wide at (950, 100) has 50 left, less than 74, so x drops to
// 886; the final shift gives (851, 130).
QPoint ColorPicker::overlayPosition(QSize window, QPoint swatchTopLeft, int swatchWidth) {
  int x = swatchTopLeft.x();
  int y = swatchTopLeft.y();
  if (window.width() - x < swatchWidth + 10) x -= swatchWidth;
  if (y + 200 > window.height()) y -= y + 200 - window.height();
  return QPoint(x - 35, y + 30);
}

QString ColorPicker::valueFromText(const QString& text) {
  return colorToHex(colorFromHex(text).value_or(QColor::fromRgba(kAccentColor)));
}

void ColorPicker::setValue(const QString& value) {
  // An equal value ends here, without a repaint or a refresh of the overlay.
  if (_value == value) return;
  _value = value;
  _swatch->setValue(value);
  if (_overlay) _overlay->refresh();
}

// "blur" is reported at once, while "Solid" reports no colour itself and just toggles the overlay,
// where the colour is then chosen. Other entries are ignored.
void ColorPicker::choose(const QVariant& entry) {
  if (entry.toString() == kBlur) {
    _changed(kBlur);
  } else if (entry.toString() == kSolid) {
    toggleOverlay();
  }
}

void ColorPicker::toggleOverlay() {
  if (_overlay) {
    hideOverlay();
    return;
  }
  // As a child of the window the overlay can reach beyond the chooser's own rectangle, so the
  // swatch's corner must be mapped to window coordinates first.
  QWidget* top = window();
  auto* overlay = new ColorOverlay(this, top);
  overlay->move(overlayPosition(top->size(), _swatch->mapTo(top, QPoint(0, 0)), _swatch->width()));
  overlay->show();
  overlay->raise();
  _overlay = overlay;
}

void ColorPicker::hideOverlay() {
  if (!_overlay) return;
  ColorOverlay* overlay = _overlay;
  // Cleared before the deferred deletion, so isOverlayShown is false straight away and a new
  // overlay can open. The deletion must wait because the call can come from the overlay's own
  // eventFilter.
  _overlay = nullptr;
  overlay->hide();
  overlay->deleteLater();
}

void ColorPicker::_changed(const QString& value) {
  if (_onChanged) _onChanged(value);
}

ColorOverlay::ColorOverlay(ColorPicker* owner, QWidget* window) : QWidget(window), _owner(owner) {
  setObjectName(QStringLiteral("paddingColorOverlay"));
  setAttribute(Qt::WA_NoSystemBackground);
  const int inner = ColorPicker::kOverlayWidth - 2 * kOverlayMargin;
  // Margins, picker, gap and field add up to 16 + 200 + 14 + 30 = 260. The column's spacing is set
  // to 0 below so that kGap is the sole gap between the two parts.
  setFixedSize(ColorPicker::kOverlayWidth, 2 * kOverlayMargin + kPickerHeight + kGap + kFieldHeight);
  const QColor start = swatchColor(owner->value(), ThemeProvider::of(owner));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kOverlayMargin, kOverlayMargin, kOverlayMargin, kOverlayMargin);
  column->setSpacing(0);
  // The leading :: selects the global ColorPicker; without it the name would mean the chooser in
  // this namespace.
  _picker = new ::ColorPicker(
      start,
      [this](const QColor& color) {
        if (!_owner) return;
        _owner->_changed(colorToHex(color));
      },
      this);
  _picker->setFixedSize(inner, kPickerHeight);
  column->addWidget(_picker);
  column->addSpacing(kGap);
  _hexField = new MyTextField(
      colorToHex(start),
      [this](const QString& text) {
        if (!_owner) return;
        const QString value = ColorPicker::valueFromText(text);
        // The field is corrected here and not left to refresh: if the text resolves to the value
        // already set, setValue returns early and the typed text would stay.
        _hexField->setValue(value);
        _owner->_changed(value);
      },
      Qt::AlignHCenter, this);
  _hexField->setObjectName(QStringLiteral("paddingHexField"));
  _hexField->setFixedSize(inner, kFieldHeight);
  column->addWidget(_hexField);
  // Presses outside the overlay go to other widgets, so just a filter on the application can see
  // them.
  qApp->installEventFilter(this);
}

ColorOverlay::~ColorOverlay() { qApp->removeEventFilter(this); }

void ColorOverlay::refresh() {
  if (!_owner) return;
  const QColor current = swatchColor(_owner->value(), ThemeProvider::of(_owner));
  _picker->setColor(current);
  _hexField->setValue(colorToHex(current));
  update();
}

bool ColorOverlay::eventFilter(QObject* watched, QEvent* event) {
  // A press is also delivered to the native window object, which the widget check leaves out. The
  // visibility check skips presses that come between hiding and deletion.
  if (event->type() == QEvent::MouseButtonPress && isVisible() && watched->isWidgetType()) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint inside = mapFromGlobal(mouse->globalPosition().toPoint());
    // A press anywhere else hides the overlay; the press itself goes on.
    if (!rect().contains(inside) && _owner) _owner->hideOverlay();
  }
  return QWidget::eventFilter(watched, event);
}

void ColorOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  p.setPen(QPen(set.border, 0.5));
  p.setBrush(set.border);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), kRadius, kRadius);
}

}  // namespace PlaygroundUi
