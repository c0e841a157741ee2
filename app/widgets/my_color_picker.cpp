/*
 * Lets the user pick "blur" or a colour code through a swatch, a menu and a floating panel. The
 * menu's choice goes to choose(), which reports "blur" straight away, or settles on a solid
 * colour, opens the panel through onTap() and then reports. Picks in the panel go to the owner's
 * callback and not to this chooser, whose swatch follows when the owner calls setValue(). The last
 * picked colour is shared by all choosers, while `_overlayEntry` tracks the panel this one opened.
 */
#include "widgets/my_color_picker.h"

#include <algorithm>
#include <optional>

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "utils/helpers.h"
#include "widgets/color_picker_panel.h"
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

// A value that does not parse as a colour is shown in the theme's border colour.
QColor swatchColor(const QString& value, const Fh& set) { return colorFromHex(value).value_or(set.border); }

// The colour a chooser last handed out, for a "Solid color" chosen where "blur" was: the choice
// takes at once with the colour the user last had (black before any).
QString& myColorPickerLastSolid() {
  static QString last = QStringLiteral("#000000");
  return last;
}

}  // namespace

// The swatch: the colour (or "Blur") in a small framed box.
class ColorSwatch : public QWidget {
 public:
  ColorSwatch(bool compact, QWidget* parent) : QWidget(parent), _compact(compact) {
    setAttribute(Qt::WA_NoSystemBackground);
    // The padding goes on both sides, so the box is 44 by 24 when compact, else 64 by 30.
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
    // Half of the 0.5-wide pen falls outside its path; an inset of 0.25 keeps that half inside the
    // widget.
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
                             QWidget* parent, Placement placement)
    : QWidget(parent), _value(value), _onChanged(std::move(onChanged)), _compact(compact), _placement(placement) {
  _swatch = new ColorSwatch(compact, nullptr);
  _swatch->setObjectName(QStringLiteral("colorSwatch"));
  _swatch->setValue(value);
  const auto entry = [](const QString& label, const QString& v) {
    auto* face = new TextLabel(label, TextStyle{12, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; });
    return static_cast<MyPopupMenuEntry*>(new MyPopupMenuItem(v, {}, true, 26, face));
  };
  // The menu's callback checks this guarded pointer, so a choice that arrives after the chooser is
  // deleted does nothing.
  QPointer<MyColorPicker> self(this);
  _button = new MyPopupMenuButton(
      MyPopupMenuButton::Options{
          .itemBuilder =
              [entry]() {
                return QList<MyPopupMenuEntry*>{entry(QStringLiteral("Blur"), QStringLiteral("blur")),
                                                entry(QStringLiteral("Solid color"), QStringLiteral("Solid"))};
              },
          .initialValue = QVariant(),
          .onSelected =
              [self](const QVariant& choice) {
                if (self) self->choose(choice.toString());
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

QWidget* MyColorPicker::swatch() const { return _swatch; }

ColorPanel* MyColorPicker::panel() const {
  // Two cases count as no panel: one already deleted, which the QPointer turns into null, and one
  // closed but still alive.
  return _overlayEntry && !_overlayEntry->isClosed() ? _overlayEntry.data() : nullptr;
}

QString MyColorPicker::swatchText() const {
  return _value == QLatin1String("blur") ? QStringLiteral("Blur") : QString();
}

QPoint MyColorPicker::panelPosition(QPoint swatchTopLeft, QSize swatchSize, QSize windowSize, Placement placement) {
  if (placement == Placement::underSwatch) {
    return ColorPanel::besideSwatch(swatchTopLeft, swatchSize.width(), windowSize, 200, QPoint(-35, 30));
  }
  const QPoint beside =
      ColorPanel::besideSwatch(swatchTopLeft, swatchSize.width(), windowSize, kPanelSize.height(), QPoint(-200, 0));
  // Kept inside the window: a swatch near the left edge would otherwise push it out.
  return ColorPanel::keptInside(beside, kPanelSize, windowSize, kWindowMargin);
}

QString MyColorPicker::valueFromText(const QString& text) {
  return colorToHex(colorFromHex(text).value_or(QColor::fromRgba(kAccentColor)));
}

void MyColorPicker::setValue(const QString& value) {
  // Calls no callback, so an owner may call this from its own change handler without a loop.
  if (_value == value) return;
  _value = value;
  _swatch->setValue(value);
}

void MyColorPicker::choose(const QString& entry) {
  if (entry == QLatin1String("blur")) {
    // The value stays as it is here: the swatch changes when the owner passes "blur" back through
    // setValue().
    if (_onChanged) _onChanged(QStringLiteral("blur"));
  } else if (entry == QLatin1String("Solid")) {
    const std::optional<QColor> own = colorFromHex(_value);
    // A colour already set is kept but brought to the full form, so "#fff" becomes "#FFFFFF" and
    // counts as a change.
    const QString solid = own ? colorToHex(*own) : myColorPickerLastSolid();
    // The parent may rebuild this chooser on the change: everything of it is done first.
    const auto onChanged = _onChanged;
    // Compared before setValue() overwrites `_value`; afterwards the two would be equal and the
    // owner would hear nothing.
    const bool changed = solid != _value;
    setValue(solid);
    onTap(window()->size());
    // Uses the local copies alone, as the chooser may be gone once the callback has run.
    if (changed && onChanged) onChanged(solid);
  }
}

void MyColorPicker::onTap(QSize windowSize) {
  if (isPanelOpen()) {
    closePanel();
    return;
  }
  QWidget* top = window();
  const QColor start = swatchColor(_value, ThemeProvider::of(this));
  ColorPanel::Params params;
  params.start = start;
  params.text = colorToHex(start);
  // For leftOfSwatch the gap is what remains of the 250 of kPanelSize after the height ColorPanel
  // needs with a gap of 0.
  params.gap = _placement == Placement::underSwatch ? kUnderSwatchGap : kPanelSize.height() - ColorPanel::heightFor(0);
  // The panel writes through the page's callback: the page may rebuild this chooser on a change.
  params.onChanged = [onChanged = _onChanged](const QColor& color) {
    // Stored before the owner is told, so a chooser that the owner builds in response already
    // finds the new colour.
    myColorPickerLastSolid() = colorToHex(color);
    if (onChanged) onChanged(colorToHex(color));
  };
  _overlayEntry = ColorPanel::open(
      _swatch, panelPosition(_swatch->mapTo(top, QPoint(0, 0)), _swatch->size(), windowSize, _placement),
      std::move(params));
}

void MyColorPicker::closePanel() {
  // Safe to repeat: the pointer is null when no panel was opened or when it has since been
  // deleted.
  if (_overlayEntry) _overlayEntry->close();
  _overlayEntry = nullptr;
}
