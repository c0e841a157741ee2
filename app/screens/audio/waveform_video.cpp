/*
 * Edits the waveform options that hold for the whole tool, kept in the `defaults` of
 * AudioWaveformTasks; a file with values of its own gets them through the panel made in
 * buildPanel. Each control calls a setter, most of which store the value and then call notifyTool.
 * The bindings made in buildOptionRows bring the stored value back to the controls, so a value
 * corrected by WaveformSizeRules shows up too. A last check there decides whether the rows can
 * stay or have to be built anew. The setters do nothing to the options while there is no tool.
 */
#include "screens/audio/waveform_video.h"

#include <optional>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/feedback.h"
#include "providers/options_model.h"
#include "providers/theme_provider.h"
#include "providers/tools/audio/waveform_size_rules.h"
#include "screens/audio/audio_waveform_video_in_options.h"
#include "utils/helpers.h"
#include "utils/option_bounds.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/my_page.h"
#include "widgets/numeric_text_field.h"
#include "widgets/option_bindings.h"
#include "widgets/popup_menus/audio_waveform_mode_pop_up.h"
#include "widgets/popup_menus/audio_waveform_type_pop_up.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"
#include "widgets/small_heading.h"
#include "widgets/squircle_checkbox.h"
#include "widgets/sub_title_text.h"
#include "widgets/wv_background_image.h"
#include "widgets/wv_color_picker.h"

namespace {

// A line one pixel high that stretches across the page. The colour is looked up at each paint
// rather than kept, so a repaint after a theme change picks up the new border colour.
class Divider : public QWidget {
 public:
  Divider() {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).border);
  }
};

}  // namespace

WaveformVideo::WaveformVideo(QWidget* parent) : WaveformVideo(TaskProvider::of(parent), parent) {}

WaveformVideo::WaveformVideo(TaskProvider* provider, QWidget* parent)
    : AudioToolPage(AudioWaveformTasks::kFrom, provider, parent) {
  setObjectName(QStringLiteral("waveformVideoPage"));
  // Called from this body because a virtual call made in a base class constructor would not reach
  // the overrides of this class.
  rebuild();
}

AudioWaveformTasks* WaveformVideo::tasks() const {
  TaskProvider* state = provider();
  return state ? state->tool<AudioWaveformTasks>() : nullptr;
}

// Asks whether a field is set, not what it holds: deleteOriginalFiles set to false still counts as
// an option of the file's own. The trim's start and end are left out, so a file that is only
// trimmed answers false. A new option has to be added here to count.
bool WaveformVideo::hasWaveformOptions(const InputAudio& input) {
  const AudioWaveformOptions& o = input.audioWaveformOptions;
  return o.width || o.height || o.waveFormColors || o.waveformMode || o.waveformType || o.background || o.ratio ||
         o.backgroundImage || o.deleteOriginalFiles || o.outputPath || o.useImageSize;
}

void WaveformVideo::setDeleteOriginal(bool value) {
  if (AudioWaveformTasks* state = tasks()) state->defaults.deleteOriginalFiles = value;
}

// The pointers lead into the record itself, so a write through them is an edit of the file, and
// they are valid only as long as `input` is.
WaveformVideo::TrimFields WaveformVideo::trimOf(InputAudio& input) {
  return {&input.audioWaveformOptions.start, &input.audioWaveformOptions.end};
}

// The provider is handed over explicitly, as the panel is made without a parent; whoever receives
// it has to give it one.
QWidget* WaveformVideo::buildPanel(const std::shared_ptr<InputAudio>& input) {
  return new AudioWaveformVideoInOptions(input, {}, nullptr, provider());
}

// Stores both sides before a single notice, so nobody is told of a half-changed size. The notice
// names no field, which lets chooseRatio and setUseImageSize store their own fields first and
// finish through here.
void WaveformVideo::setSize(QSize size) {
  AudioWaveformTasks* state = tasks();
  if (!state) return;
  state->defaults.width = size.width();
  state->defaults.height = size.height();
  notifyTool();
}

void WaveformVideo::setWidth(int width) {
  AudioWaveformTasks* state = tasks();
  if (!state) return;
  // Width, height and ratio must be set in the defaults, as they are dereferenced without a test.
  // Unlike the panel of a single file, the page stores both sides whatever the ratio is.
  const auto size = WaveformSizeRules::widthTyped(QSize(*state->defaults.width, *state->defaults.height),
                                                  *state->defaults.ratio, width);
  if (size) setSize(*size);
  else notifyTool();  // an emptied field shows the kept value again
}

void WaveformVideo::setHeight(int height) {
  AudioWaveformTasks* state = tasks();
  if (!state) return;
  const auto size = WaveformSizeRules::heightTyped(QSize(*state->defaults.width, *state->defaults.height),
                                                   *state->defaults.ratio, height);
  if (size) setSize(*size);
  else notifyTool();
}

void WaveformVideo::chooseRatio(const QString& ratio) {
  AudioWaveformTasks* state = tasks();
  if (!state) return;
  state->defaults.ratio = ratio;
  setSize(WaveformSizeRules::ratioChosen(QSize(*state->defaults.width, *state->defaults.height), ratio));
}

void WaveformVideo::setUseImageSize(std::optional<bool> value) {
  AudioWaveformTasks* state = tasks();
  if (!state) return;
  const bool on = value.value_or(false);
  state->defaults.useImageSize = on;
  // Without a picture only the flag is stored. With one, the ratio goes to Auto before setSize
  // sends the notice for all the fields, hence the early return. Switching off later keeps the
  // size and ratio taken from the picture.
  if (on && state->defaults.backgroundImage) {
    state->defaults.ratio = QStringLiteral("Auto");
    setSize(WaveformSizeRules::pictureSize(*state->defaults.backgroundImage));
    return;
  }
  notifyTool();
}

void WaveformVideo::setBackgroundColor(const QColor& colour) {
  AudioWaveformTasks* state = tasks();
  if (!state) return;
  state->defaults.background = colorToHex(colour);
  notifyTool(OptionsModel::fieldOf(&AudioWaveformOptions::background));
}

void WaveformVideo::chooseSolidColor() {
  AudioWaveformTasks* state = tasks();
  // With no picture there is nothing to drop and no notice is sent. Otherwise the check at the end
  // of buildOptionRows sees the picture gone and has the rows built anew without the size
  // checkbox.
  if (!state || !state->defaults.backgroundImage) return;
  state->defaults.backgroundImage.reset();
  notifyTool(OptionsModel::fieldOf(&AudioWaveformOptions::backgroundImage));
}

QCoro::Task<void> WaveformVideo::pickBackground(QString path) {
  QPointer<WaveformVideo> self(this);
  TaskProvider* state = provider();
  if (!state) co_return;
  QCoro::Task<std::optional<ImageWithSize>> probing = state->awAddImage(path);
  const std::optional<ImageWithSize> picture = co_await std::move(probing);
  if (!self) co_return;
  // The tool is looked up after the wait instead of being held across it, since the probe gives
  // control back to the event loop.
  AudioWaveformTasks* tool = tasks();
  if (!tool) co_return;
  if (!picture) {
    state->feedback().showErrorMessage(this, QString::fromLatin1(kUnreadablePictureText));
    co_return;
  }
  // Both fields are stored before the notice. A first picture makes the rows be built anew, as the
  // size checkbox has to appear; a picture that replaces another leaves the rows standing, and the
  // swatch gets the new path through its binding on the background field.
  tool->defaults.background = path;
  tool->defaults.backgroundImage = picture;
  notifyTool();
}

void WaveformVideo::setWaveColor(const QColor& colour) {
  AudioWaveformTasks* state = tasks();
  if (!state) return;
  state->defaults.waveFormColors = colorToHex(colour);
  notifyTool(OptionsModel::fieldOf(&AudioWaveformOptions::waveFormColors));
}

void WaveformVideo::setMode(const QString& mode) {
  if (AudioWaveformTasks* state = tasks()) state->defaults.waveformMode = mode;
  notifyTool(OptionsModel::fieldOf(&AudioWaveformOptions::waveformMode));
}

void WaveformVideo::setType(const QString& type) {
  if (AudioWaveformTasks* state = tasks()) state->defaults.waveformType = type;
  notifyTool(OptionsModel::fieldOf(&AudioWaveformOptions::waveformType));
}

namespace {

// `control` shows the tool-wide `field`: after a write of it, `show` hands it the value stored.
template <class W, class T, class Show>
void waveformFollows(OptionBindings& bindings, const WaveformVideo* page, W* control,
                     std::optional<T> AudioWaveformOptions::*field, Show show) {
  // The binding holds the control through a QPointer, so one deleted along with its rows is
  // skipped. The field is read from the tool when the binding runs, not captured, and must be set
  // in the defaults.
  bindings.bind(OptionsModel::fieldOf(field), [page, guard = QPointer<W>(control), field, show] {
    const AudioWaveformTasks* tool = page->tasks();
    if (guard && tool) show(guard.data(), *(tool->defaults.*field));
  });
}

// The same for a control that takes the value with setValue.
template <class W, class T>
void waveformFollows(OptionBindings& bindings, const WaveformVideo* page, W* control,
                     std::optional<T> AudioWaveformOptions::*field) {
  waveformFollows(bindings, page, control, field, [](W* shown, const T& value) { shown->setValue(value); });
}

// The first `T` of the option rows `page` shows (rows built for a typed change are not shown).
template <class T>
T* waveformShownPart(const MyPage* page) {
  // Goes through the rows in order and searches each one at any depth; a row that is itself a `T`
  // is not matched, as findChild looks at descendants only.
  for (QWidget* row : page->options()) {
    if (T* found = row->findChild<T*>()) return found;
  }
  return nullptr;
}

}  // namespace

WVBackgroundImage* WaveformVideo::backgroundSwatch() const { return waveformShownPart<WVBackgroundImage>(page()); }

WVColorPicker* WaveformVideo::waveColorSwatch() const { return waveformShownPart<WVColorPicker>(page()); }

QList<QWidget*> WaveformVideo::buildOptionRows() {
  // Needs a tool, and a value in every default dereferenced below. `o` refers to the live options,
  // so what is read through it here is only each control's starting value; later values come
  // through the bindings.
  const AudioWaveformOptions& o = tasks()->defaults;
  QHBoxLayout* layout = nullptr;

  QWidget* background = optionRow(&layout);
  background->setObjectName(QStringLiteral("backgroundRow"));
  layout->addWidget(optionLabel(QStringLiteral("Background:")), 0, Qt::AlignTop);
  auto* backgroundSwatch = new WVBackgroundImage(
      *o.background, [this](const QColor& c) { setBackgroundColor(c); },
      [this](const QString& path) { pickBackground(path); }, [this] { chooseSolidColor(); }, false);
  waveformFollows(bindings(), this, backgroundSwatch, &AudioWaveformOptions::background);
  layout->addWidget(backgroundSwatch, 0, Qt::AlignTop);
  layout->addSpacing(20);
  auto* sizes = new QVBoxLayout;
  sizes->setSpacing(8);
  auto* sizeRows = new QWidget;
  sizeRows->setObjectName(QStringLiteral("sizeRows"));
  auto* sizeColumn = new QVBoxLayout(sizeRows);
  sizeColumn->setContentsMargins(0, 0, 0, 0);
  sizeColumn->setSpacing(8);
  auto* dims = new QHBoxLayout;
  dims->setSpacing(8);
  dims->addWidget(new SubTitleText(QStringLiteral("Width:"), QMargins(), 14));
  auto* width = new NumericTextField(
      *o.width, [this](int w) { setWidth(w); }, QStringLiteral("0"));
  width->setObjectName(QStringLiteral("widthField"));
  width->setRange(OptionBounds::kVideoSide);
  waveformFollows(bindings(), this, width, &AudioWaveformOptions::width);
  dims->addWidget(width);
  dims->addSpacing(10);
  dims->addWidget(new SubTitleText(QStringLiteral("Height:"), QMargins(), 14));
  auto* height = new NumericTextField(
      *o.height, [this](int h) { setHeight(h); }, QStringLiteral("0"));
  height->setObjectName(QStringLiteral("heightField"));
  height->setRange(OptionBounds::kVideoSide);
  waveformFollows(bindings(), this, height, &AudioWaveformOptions::height);
  dims->addWidget(height);
  dims->addStretch(1);
  sizeColumn->addLayout(dims);
  auto* ratioRow = new QHBoxLayout;
  ratioRow->addWidget(new SubTitleText(QStringLiteral("Ratio:  "), QMargins(), 14));
  auto* ratio = new VideoRatioPopUp(*o.ratio, [this](const QString& r) { chooseRatio(r); }, false);
  ratio->setObjectName(QStringLiteral("ratioMenu"));
  waveformFollows(bindings(), this, ratio, &AudioWaveformOptions::ratio);
  ratioRow->addWidget(ratio);
  ratioRow->addStretch(1);
  sizeColumn->addLayout(ratioRow);
  // Dimmed while the picture's size is used: still usable, but a task made at the picture's size
  // ignores them.
  auto* dim = new QGraphicsOpacityEffect(sizeRows);
  dim->setOpacity(0.5);
  // The opacity never changes; the effect is switched on and off instead. The widget takes
  // ownership of it below, and as a QObject it can be bound like any control.
  dim->setEnabled(*o.useImageSize);
  sizeRows->setGraphicsEffect(dim);
  waveformFollows(bindings(), this, dim, &AudioWaveformOptions::useImageSize,
                  [](QGraphicsOpacityEffect* shown, bool on) { shown->setEnabled(on); });
  sizes->addWidget(sizeRows);
  if (o.backgroundImage) {
    auto* useSize = new QHBoxLayout;
    auto* box = new SquircleCheckbox(*o.useImageSize, [this](std::optional<bool> v) { setUseImageSize(v); });
    box->setObjectName(QStringLiteral("useImageSize"));
    waveformFollows(bindings(), this, box, &AudioWaveformOptions::useImageSize);
    useSize->addWidget(box);
    useSize->addWidget(new SubTitleText(QStringLiteral("Use size of background image"), QMargins(), 13));
    useSize->addStretch(1);
    sizes->addLayout(useSize);
  }
  sizes->addStretch(1);
  layout->addLayout(sizes, 1);

  auto* heading = new SmallHeading(QStringLiteral("Waveform Setting:"), QMargins(0, 6, 0, 6), 15);
  auto* divider = new Divider;

  // This call points `layout` at the second row, so everything meant for the background row has to
  // be added before it.
  QWidget* wave = optionRow(&layout);
  wave->setObjectName(QStringLiteral("waveRow"));
  layout->setContentsMargins(0, 10, 0, 10);
  layout->addWidget(optionLabel(QStringLiteral("Mode:"), 60));
  auto* mode = new AudioWaveformModePopUp(
      *o.waveformMode, [this](const QString& m) { setMode(m); }, false);
  waveformFollows(bindings(), this, mode, &AudioWaveformOptions::waveformMode);
  layout->addWidget(mode);
  layout->addSpacing(20);
  layout->addWidget(optionLabel(QStringLiteral("Type:"), 50));
  auto* type = new AudioWaveformTypePopUp(
      *o.waveformType, [this](const QString& t) { setType(t); }, false);
  waveformFollows(bindings(), this, type, &AudioWaveformOptions::waveformType);
  layout->addWidget(type);
  layout->addSpacing(20);
  layout->addWidget(optionLabel(QStringLiteral("Color:"), 50));
  auto* waveColor = new WVColorPicker(colorFromHex(*o.waveFormColors).value_or(QColor(Qt::white)),
                                 [this](const QColor& c) { setWaveColor(c); }, false);
  waveformFollows(
      bindings(), this, waveColor, &AudioWaveformOptions::waveFormColors,
      [](WVColorPicker* shown, const QString& hex) { shown->setValue(colorFromHex(hex).value_or(QColor(Qt::white))); });
  layout->addWidget(waveColor);
  layout->addStretch(1);
  // The rows stay while only the fields their controls show changed (the background, the sizes,
  // the ratio, the use of the picture's size, the mode, the type, the colour, the folder,
  // delete-original) and a picture is there as before (it brings the size checkbox); any other
  // change builds them anew.
  bindings().read(OptionsModel::kAnyField, [this, shown = o]() mutable {
    AudioWaveformTasks* state = tasks();
    if (!state) return true;
    AudioWaveformOptions now = state->defaults;
    // Has to come before the copying below, which would hide that a picture has appeared or gone.
    if (now.backgroundImage.has_value() != shown.backgroundImage.has_value()) return false;
    // Each field a bound control can refresh is set back to its last known value, so only the
    // others can make the comparison fail. If the width went from 640 to 800, `now` gets 640
    // again, the two are equal and the rows stay. A new control needs both a binding and a line
    // here, or each change of its field builds the rows anew.
    now.background = shown.background;
    now.backgroundImage = shown.backgroundImage;
    now.width = shown.width;
    now.height = shown.height;
    now.ratio = shown.ratio;
    now.useImageSize = shown.useImageSize;
    now.deleteOriginalFiles = shown.deleteOriginalFiles;
    now.waveformMode = shown.waveformMode;
    now.waveformType = shown.waveformType;
    now.waveFormColors = shown.waveFormColors;
    now.outputPath = shown.outputPath;
    if (!(now == shown)) return false;
    // The next check compares with these values, not with those of the build; `shown` is the
    // callback's own copy, hence `mutable`.
    shown = state->defaults;
    return true;
  });
  return {background, heading, divider, wave};
}

void WaveformVideo::bindDeleteOriginal(QWidget* toggle) {
  // The cast is unchecked: `toggle` must really be a DeleteOriginalFileSwitch.
  waveformFollows(bindings(), this, static_cast<DeleteOriginalFileSwitch*>(toggle),
                  &AudioWaveformOptions::deleteOriginalFiles);
}
