/*
 * Builds the resizer's page of default sizes and padding, and the panel holding one image's own
 * choices. Both use `sizeGroup` for a side, which is either a number or "Auto", and both offer
 * padding when the two side flags are equal. The toggles keep at least one side given: switching
 * off the last one switches on the other. Padding is a colour string, where empty means none, and
 * `showPadding` keeps its swatch, box and dimming in step when that string changes.
 */
#include "screens/image/image_resizer.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/feedback.h"
#include "providers/theme_provider.h"
#include "screens/image/image_page_parts.h"
#include "utils/helpers.h"
#include "utils/option_bounds.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/ir_color_picker.h"
#include "widgets/numeric_text_field.h"
#include "widgets/pick_directory.h"
#include "widgets/squircle_checkbox.h"
#include "widgets/text_label.h"
#include "widgets/text_style.h"

namespace {

// "Auto" in a box with curved corners on the surface colour.
class AutoBox : public QWidget {
 public:
  // Takes the size of the number field it replaces, so switching a side to "Auto" does not shift
  // the row.
  AutoBox(QSize size) {
    setFixedSize(size);
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Fh& set = ThemeProvider::of(this);
    p.setPen(Qt::NoPen);
    p.setBrush(set.surface);
    p.drawRoundedRect(QRectF(rect()), 6, 6);
    p.setPen(set.text);
    p.setFont(TextStyle{12, 400, 0, std::nullopt}.font());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Auto"));
  }
};

// A padding colour shown in place: the swatch (`none` for no padding), the "Add Padding" box and
// the swatch's label and box dimmed while there is no padding.
void showPadding(IRColorPicker* picker, SquircleCheckbox* box, QWidget* pair, const QString& color,
                 const QColor& none) {
  // An empty or unreadable colour falls back to `none`, which is black on the page and transparent
  // in the panel.
  picker->setValue(colorFromHex(color).value_or(none));
  // Box and pair come from QPointers, so they are null once their widgets have been deleted.
  if (box) box->setValue(!color.isEmpty());
  if (pair) ImageResizerParts::dimmed(pair, color.isEmpty() ? 0.5 : 1);
}

QWidget* labelText(const QString& text, double size) {
  return new TextLabel(text, TextStyle{size, 400, 0, std::nullopt}, [](const Fh& set) { return set.secondaryText; });
}

}  // namespace

namespace ImageResizerParts {

// Sets a widget's opacity and returns the same widget, so it can wrap an argument to `addWidget`.
// Full opacity removes the effect altogether instead of leaving one at 1.
QWidget* dimmed(QWidget* widget, double opacity) {
  if (opacity >= 1) {
    widget->setGraphicsEffect(nullptr);
    return widget;
  }
  // An effect already in place is reused, so dimming again just changes its opacity. The widget
  // owns the effect it is given.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
  return widget;
}

// Builds the controls for one side: a number field when `given`, otherwise "Auto", plus the
// toggle. Compact puts the label above the field; the wide form puts label, field, "px" and toggle
// on one line. Callers look the field up by type, so a group must not hold a second
// NumericTextField.
QWidget* sizeGroup(const QString& label, int value, bool given, const QString& hint, std::function<void(int)> onValue,
                   std::function<void()> onToggle, bool compact) {
  auto* group = new QWidget;
  // The two layout classes are siblings, so one branch is cast to their common base to give the
  // expression a type.
  auto* layout = compact ? static_cast<QBoxLayout*>(new QVBoxLayout(group)) : new QHBoxLayout(group);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(compact ? 4 : 0);
  QWidget* name = labelText(label, compact ? 12 : 14);
  if (!compact) name->setFixedWidth(60);
  auto* line = new QWidget;
  auto* lineLayout = new QHBoxLayout(line);
  lineLayout->setContentsMargins(0, 0, 0, 0);
  lineLayout->setSpacing(4);
  const QSize box = compact ? QSize(50, 24) : QSize(60, 30);
  QWidget* field = nullptr;
  if (given) {
    auto* number = new NumericTextField(value, std::move(onValue), hint);
    number->setRange(OptionBounds::kPictureSide);
    number->setBoxSize(box);
    field = number;
  } else {
    field = new AutoBox(box);
  }
  // The name follows the label's first word, and anything not starting with "Width" counts as
  // height. Changing a label's wording can therefore change the object names here and on the
  // toggle below.
  field->setObjectName(label.startsWith(QLatin1String("Width")) ? QStringLiteral("widthField")
                                                                : QStringLiteral("heightField"));
  // In compact form the toggle shares this line, so the field is dimmed by itself and the toggle
  // stays at full strength.
  lineLayout->addWidget(compact && !given ? dimmed(field, 0.4) : field);
  if (!compact) lineLayout->addWidget(ImagePageParts::text(QStringLiteral("px")));
  auto* toggle = new HoverIconButton(HoverIconButton::Options{
      .icon = Icon::material(given ? 0xE834 : 0xE835),
      .onTap = std::move(onToggle),
      .iconSize = 18,
      .height = 24,
      .width = 24,
  });
  toggle->setObjectName(label.startsWith(QLatin1String("Width")) ? QStringLiteral("widthToggle")
                                                                 : QStringLiteral("heightToggle"));
  if (compact) {
    layout->addWidget(given ? name : dimmed(name, 0.4));
    lineLayout->addWidget(toggle);
    layout->addWidget(line);
    return group;
  }
  auto* strength = new QWidget;
  auto* strengthLayout = new QHBoxLayout(strength);
  strengthLayout->setContentsMargins(0, 0, 0, 0);
  strengthLayout->setSpacing(0);
  strengthLayout->addWidget(name);
  strengthLayout->addWidget(line);
  // Label, field and "px" fade together, while the toggle stays outside this holder and keeps
  // looking usable when the side is on "Auto".
  layout->addWidget(given ? strength : dimmed(strength, 0.4));
  layout->addSpacing(6);
  layout->addWidget(toggle);
  return group;
}

}  // namespace ImageResizerParts

ImageResizer::ImageResizer(QWidget* parent) : ImageResizer(TaskProvider::of(parent), parent) {}

ImageResizer::ImageResizer(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputImage::resizerOptions) {
  setObjectName(QStringLiteral("imageResizerPage"));
  // Started from this constructor so that virtual calls made while building find the overrides of
  // this class.
  rebuild();
}

bool ImageResizer::hasResizerOptions(const InputImage& input) {
  const ImageResizerOptions& o = input.resizerOptions;
  // Tests whether a value is present, not what it is: a `useWidthOnly` stored as false still
  // counts as the input's own option.
  return o.outputPath || o.width || o.height || o.backgroundColor || o.deleteOriginalFile || o.useWidthOnly ||
         o.useHeightOnly;
}

void ImageResizer::toggleWidth() {
  ImageResizerTasks* state = tasks();
  if (!state) return;
  *state->defaults.useWidthOnly = !*state->defaults.useWidthOnly;
  // With width on and height off, tapping width would leave no side given, so height is switched
  // on and the image is then sized by height.
  if (!*state->defaults.useWidthOnly && !*state->defaults.useHeightOnly) *state->defaults.useHeightOnly = true;
  // The flags are written straight into the defaults instead of through `setDefault`, so the
  // change has to be announced here.
  notifyTool();
}

void ImageResizer::toggleHeight() {
  ImageResizerTasks* state = tasks();
  if (!state) return;
  *state->defaults.useHeightOnly = !*state->defaults.useHeightOnly;
  // The mirror of the rule in `toggleWidth`: width takes over when height was the last side given.
  if (!*state->defaults.useWidthOnly && !*state->defaults.useHeightOnly) *state->defaults.useWidthOnly = true;
  notifyTool();
}

QWidget* ImageResizer::buildPanel(const std::shared_ptr<InputImage>& input) {
  return new ImageResizerInOptions(input, {}, nullptr, provider());
}

// Builds the size row and, when it applies, the padding row. The two flags are read once at the
// start and decide which widgets exist, so a changed flag shows only after the rows are built
// again.
QList<QWidget*> ImageResizer::buildOptionRows() {
  using O = ImageResizerOptions;
  const bool useWidth = defaultOf(&O::useWidthOnly);
  const bool useHeight = defaultOf(&O::useHeightOnly);
  QHBoxLayout* layout = nullptr;
  QWidget* sizes = optionRow(&layout);
  sizes->setObjectName(QStringLiteral("sizeRow"));
  QWidget* widthGroup = ImageResizerParts::sizeGroup(
      QStringLiteral("Width:"), defaultOf(&O::width), useWidth, QStringLiteral("1920"), defaultSetter(&O::width),
      [this] { toggleWidth(); }, false);
  bindDefault(widthGroup->findChild<NumericTextField*>(), &O::width);
  layout->addWidget(widthGroup);
  layout->addSpacing(40);
  QWidget* heightGroup = ImageResizerParts::sizeGroup(
      QStringLiteral("Height:"), defaultOf(&O::height), useHeight, QStringLiteral("1080"), defaultSetter(&O::height),
      [this] { toggleHeight(); }, false);
  bindDefault(heightGroup->findChild<NumericTextField*>(), &O::height);
  layout->addWidget(heightGroup);
  layout->addStretch(1);
  QList<QWidget*> rows{sizes};
  // The toggles never leave both flags off, so after a toggle equal flags mean that both sides are
  // given. With one side on "Auto" the padding row is left out.
  if (useWidth == useHeight) {
    const QString color = defaultOf(&O::backgroundColor);
    QWidget* fill = optionRow(&layout);
    fill->setObjectName(QStringLiteral("fillRow"));
    // Ticking the box stores black as the starting colour and clearing it stores the empty string;
    // there is no separate on/off option for padding.
    QWidget* addPadding = ImagePageParts::checkbox(
        !color.isEmpty(),
        [this](bool on) { setDefault(&O::backgroundColor, on ? QStringLiteral("#000000") : QString()); }, 24,
        QStringLiteral("Add Padding"));
    layout->addWidget(addPadding);
    layout->addSpacing(50);
    auto* pair = new QWidget;
    auto* pairLayout = new QHBoxLayout(pair);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->setSpacing(8);
    pairLayout->addWidget(ImagePageParts::text(QStringLiteral("Padding Color:")));
    auto* picker = new IRColorPicker(colorFromHex(color).value_or(QColor(Qt::black)),
                                     defaultSetter(&O::backgroundColor), false);
    picker->setObjectName(QStringLiteral("paddingColor"));
    pairLayout->addWidget(picker);
    layout->addWidget(ImageResizerParts::dimmed(pair, color.isEmpty() ? 0.5 : 1));
    // A new colour updates the swatch, box and dimming in place through `showPadding`. The
    // callback holds QPointers because the row's widgets may be deleted before it is next called.
    bindDefault(picker, &O::backgroundColor,
                [box = QPointer<SquircleCheckbox>(addPadding->findChild<SquircleCheckbox*>()),
                 pair = QPointer<QWidget>(pair)](IRColorPicker* shown, const QString& now) {
                  showPadding(shown, box, pair, now, QColor(Qt::black));
                });
    layout->addStretch(1);
    rows << fill;
  }
  return rows;
}

ImageResizerInOptions::ImageResizerInOptions(std::shared_ptr<InputImage> image, std::function<void()> onChanged,
                                             QWidget* parent, TaskProvider* provider)
    : ToolOptionsPanel(std::move(image), &InputImage::resizerOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("imageResizerInOptions"));
  // Runs after the base constructor, when `buildFor` resolves to this class's version.
  buildOnce();
}

// Switches one side for this image alone; `width` selects which flag is flipped.
void ImageResizerInOptions::toggle(bool width) {
  ImageResizerTasks* state = tasks();
  if (!state) return;
  ImageResizerOptions& o = own();
  // Both flags are copied from the defaults before either is flipped, so the image gets a complete
  // pair of its own. With defaults of width on and height off, toggling height gives both sides,
  // while toggling width gives height only.
  if (!o.useWidthOnly) o.useWidthOnly = *state->defaults.useWidthOnly;
  if (!o.useHeightOnly) o.useHeightOnly = *state->defaults.useHeightOnly;
  // References into the image's record, so the assignments below change it directly.
  std::optional<bool>& mine = width ? o.useWidthOnly : o.useHeightOnly;
  std::optional<bool>& other = width ? o.useHeightOnly : o.useWidthOnly;
  mine = !*mine;
  // Keeps one side given, the same rule the page applies to the defaults.
  if (!*mine && !*other) other = true;
  changed();
}

// Fills the panel with the compact size groups, then the folder with the padding controls, then
// the delete switch. As on the page, the flags read first decide whether a side is a field or
// "Auto" and whether padding appears.
void ImageResizerInOptions::buildFor(ImageResizerTasks&) {
  using O = ImageResizerOptions;
  const bool useWidth = valueOf(&O::useWidthOnly);
  const bool useHeight = valueOf(&O::useHeightOnly);
  // Created with the panel as parent, which makes it the panel's layout; the two rows are nested
  // inside it.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  QHBoxLayout* first = panelRow(20);
  QWidget* widthGroup = ImageResizerParts::sizeGroup(
      QStringLiteral("Width:"), valueOf(&O::width), useWidth, QStringLiteral("1920"), setter(&O::width),
      [this] { toggle(true); }, true);
  bind(widthGroup->findChild<NumericTextField*>(), &O::width);
  first->addWidget(widthGroup);
  QWidget* heightGroup = ImageResizerParts::sizeGroup(
      QStringLiteral("Height:"), valueOf(&O::height), useHeight, QStringLiteral("1080"), setter(&O::height),
      [this] { toggle(false); }, true);
  bind(heightGroup->findChild<NumericTextField*>(), &O::height);
  first->addWidget(heightGroup);
  first->addStretch(1);
  column->addLayout(first);
  QHBoxLayout* second = panelRow(20);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  second->addWidget(labelledColumn(QStringLiteral("Location:"), folder), 0, Qt::AlignBottom);
  // Equal flags stand for both sides given here too, because `toggle` never leaves both off.
  if (useWidth == useHeight) {
    const QString color = valueOf(&O::backgroundColor);
    auto* padding = new SquircleCheckbox(!color.isEmpty(), [this](std::optional<bool> on) {
      set(&O::backgroundColor, on.value_or(false) ? QStringLiteral("#000000") : QString());
    });
    padding->setObjectName(QStringLiteral("addPadding"));
    padding->setFixedSize(20, 20);
    second->addWidget(labelledColumn(QStringLiteral("Add Padding:"), padding), 0, Qt::AlignBottom);
    // Without a colour the swatch is transparent, and the callback below passes the same fallback
    // so that clearing the padding returns to it.
    auto* picker = new IRColorPicker(colorFromHex(color).value_or(QColor(Qt::transparent)),
                                     setter(&O::backgroundColor), true);
    picker->setObjectName(QStringLiteral("paddingColor"));
    QWidget* pair = labelledColumn(QStringLiteral("Padding Color:"), picker);
    // The whole labelled column is dimmed, and the callback holds that same `pair`, so later
    // changes act on this one effect.
    second->addWidget(ImageResizerParts::dimmed(pair, color.isEmpty() ? 0.5 : 1), 0, Qt::AlignBottom);
    bind(picker, &O::backgroundColor,
         [box = QPointer<SquircleCheckbox>(padding), pair = QPointer<QWidget>(pair)](IRColorPicker* shown,
                                                                                    const QString& now) {
           showPadding(shown, box, pair, now, QColor(Qt::transparent));
         });
  }
  second->addStretch(1);
  column->addLayout(second);
  auto* remove = new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  bind(remove, &O::deleteOriginalFile);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  // Stops a narrow panel from shrinking the switch below the width it asks for.
  remove->setMinimumWidth(remove->sizeHint().width());
  column->addWidget(remove, 0, Qt::AlignLeft);
}
