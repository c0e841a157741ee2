/*
 * Lets one input file depart from the tool-wide waveform options. buildFor lays out the controls
 * with the resolved values, and the edit methods write to the file's own record and report the
 * change. Size edits do not read the controls: they start from _size and _ratio, which buildFor
 * fills and its bindings keep level with what is shown. A picked picture is probed asynchronously
 * before it is stored. Colours go through a free-standing writer that does not need the panel to
 * be alive.
 */
#include "screens/audio/audio_waveform_video_in_options.h"

#include <optional>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/feedback.h"
#include "providers/tool_tasks.h"
#include "providers/tools/audio/waveform_size_rules.h"
#include "screens/audio/waveform_video.h"
#include "utils/helpers.h"
#include "utils/option_bounds.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/numeric_text_field.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/audio_waveform_mode_pop_up.h"
#include "widgets/popup_menus/audio_waveform_type_pop_up.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"
#include "widgets/squircle_checkbox.h"
#include "widgets/sub_title_text.h"
#include "widgets/wv_background_image.h"
#include "widgets/wv_color_picker.h"

// Bases are initialised first, so the base copies `onChanged` before _onChanged takes it by move.
// buildOnce stays last, when _file and _onChanged, which colourWriter copies, are set and a
// virtual call reaches this class's buildFor.
AudioWaveformVideoInOptions::AudioWaveformVideoInOptions(std::shared_ptr<InputAudio> audio,
                                                         std::function<void()> onChanged, QWidget* parent,
                                                         TaskProvider* provider)
    : ToolOptionsPanel(audio, &InputAudio::audioWaveformOptions, onChanged, parent, provider),
      _file(audio),
      _onChanged(std::move(onChanged)) {
  setObjectName(QStringLiteral("audioWaveformVideoInOptions"));
  buildOnce();
}

void AudioWaveformVideoInOptions::buildFor(AudioWaveformTasks& tool) {
  using O = AudioWaveformOptions;
  _size = QSize(valueOf(&O::width), valueOf(&O::height));
  _ratio = valueOf(&O::ratio);
  _picture = resolvedPicture(tool);
  // The picture brings the size checkbox: one there or gone builds the panel anew; another one
  // in its place is only what the size rules read.
  follow(&O::backgroundImage, [this] {
    if (AudioWaveformTasks* state = tasks()) _picture = resolvedPicture(*state);
  });
  // `had` is fixed at the build, so swapping one picture for another answers true and keeps the
  // panel, while a first picture or a dropped one answers false. With no tool to ask, the panel
  // stays.
  bindings().read(OptionsModel::fieldOf(&O::backgroundImage), [this, had = _picture.has_value()] {
    AudioWaveformTasks* state = tasks();
    return !state || resolvedPicture(*state).has_value() == had;
  });

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  QHBoxLayout* first = panelRow(14);
  auto* background = new WVBackgroundImage(
      valueOf(&O::background), colourWriter(&O::background),
      [this](const QString& path) { pickBackground(path); }, [this] { chooseSolidColor(); }, true);
  background->setPlace(input().id);
  bind(background, &O::background);
  first->addWidget(background, 0, Qt::AlignTop);
  auto* sizes = new QVBoxLayout;
  auto* fields = panelRow(10);
  auto* width = new NumericTextField(
      _size.width(), [this](int w) { setWidth(w); }, QStringLiteral("0"));
  width->setObjectName(QStringLiteral("widthField"));
  width->setRange(OptionBounds::kVideoSide);
  // The next side typed goes from the size shown.
  bind(width, &O::width, [this](NumericTextField* shown, int value) {
    _size.setWidth(value);
    shown->setValue(value);
  });
  fields->addWidget(labelledColumn(QStringLiteral("Width:"), width, 80));
  auto* height = new NumericTextField(
      _size.height(), [this](int h) { setHeight(h); }, QStringLiteral("0"));
  height->setObjectName(QStringLiteral("heightField"));
  height->setRange(OptionBounds::kVideoSide);
  bind(height, &O::height, [this](NumericTextField* shown, int value) {
    _size.setHeight(value);
    shown->setValue(value);
  });
  fields->addWidget(labelledColumn(QStringLiteral("Height:"), height, 80));
  auto* ratio = new VideoRatioPopUp(_ratio, [this](const QString& r) { chooseRatio(r); }, true);
  ratio->setObjectName(QStringLiteral("ratioMenu"));
  // The size rules read the ratio shown.
  bind(ratio, &O::ratio, [this](VideoRatioPopUp* shown, const QString& value) {
    _ratio = value;
    shown->setValue(value);
  });
  fields->addWidget(labelledColumn(QStringLiteral("Ratio:"), ratio));
  fields->addStretch(1);
  sizes->addLayout(fields);
  if (_picture) {
    auto* useSize = panelRow(6);
    auto* box = new SquircleCheckbox(valueOf(&O::useImageSize), [this](std::optional<bool> v) { setUseImageSize(v); });
    bind(box, &O::useImageSize);
    box->setObjectName(QStringLiteral("useImageSize"));
    useSize->addWidget(box);
    useSize->addWidget(new SubTitleText(QStringLiteral("Use size of background image"), QMargins(), 12));
    useSize->addStretch(1);
    sizes->addLayout(useSize);
  }
  first->addLayout(sizes, 1);
  column->addLayout(first);

  QHBoxLayout* second = panelRow(14);
  second->addWidget(labelledColumn(
      QStringLiteral("Mode:"),
      bind(new AudioWaveformModePopUp(valueOf(&O::waveformMode), setter(&O::waveformMode), true), &O::waveformMode)));
  second->addWidget(labelledColumn(
      QStringLiteral("Type:"),
      bind(new AudioWaveformTypePopUp(valueOf(&O::waveformType), setter(&O::waveformType), true), &O::waveformType)));
  auto* colour = new WVColorPicker(colorFromHex(valueOf(&O::waveFormColors)).value_or(QColor(Qt::white)),
                                   colourWriter(&O::waveFormColors), true);
  bind(colour, &O::waveFormColors, [](WVColorPicker* shown, const QString& hex) {
    shown->setValue(colorFromHex(hex).value_or(QColor(Qt::white)));
  });
  second->addWidget(labelledColumn(QStringLiteral("Color:"), colour));
  second->addStretch(1);
  column->addLayout(second);

  QHBoxLayout* third = panelRow(20);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 180, false);
  bind(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  third->addWidget(labelledColumn(QStringLiteral("Location:"), folder));
  auto* remove =
      new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFiles), setter(&O::deleteOriginalFiles), 50, true);
  bind(remove, &O::deleteOriginalFiles);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  remove->setMinimumWidth(remove->sizeHint().width());
  third->addWidget(remove, 0, Qt::AlignBottom);
  third->addStretch(1);
  column->addLayout(third);
}

// No answer from the size rules means no write and no change report. With Auto only the width
// enters the file's record, so a height the file has not set goes on following the tool-wide
// value; with any other ratio the pair is written.
void AudioWaveformVideoInOptions::setWidth(int width) {
  const auto size = WaveformSizeRules::widthTyped(_size, _ratio, width);
  if (!size) return;
  own().width = size->width();
  // For example, with Auto, 1280x720 shown, no own height and 640 answered as the width, the
  // record gets the width alone and _size becomes 640x720.
  if (_ratio != QLatin1String("Auto")) own().height = size->height();
  // The panel stays while a number is typed into it: the next side typed goes from this size.
  _size = QSize(*own().width, own().height.value_or(_size.height()));
  changed();
}

void AudioWaveformVideoInOptions::setHeight(int height) {
  const auto size = WaveformSizeRules::heightTyped(_size, _ratio, height);
  if (!size) return;
  own().height = size->height();
  if (_ratio != QLatin1String("Auto")) own().width = size->width();
  // The height was written just above and can be read directly; the width may still be unset in
  // the record, and then the one shown stands.
  _size = QSize(own().width.value_or(_size.width()), *own().height);
  changed();
}

// Both sides are written even for Auto, so from here on the file has a size of its own. _ratio is
// not set here: the next build or the ratio binding in buildFor does that.
void AudioWaveformVideoInOptions::chooseRatio(const QString& ratio) {
  own().ratio = ratio;
  const QSize size = WaveformSizeRules::ratioChosen(_size, ratio);
  own().width = size.width();
  own().height = size.height();
  changed();
}

// An undecided checkbox counts as off, and off is stored as false rather than left unset, so it
// overrides a tool-wide true. Switching off leaves the size and ratio in the record as they are.
void AudioWaveformVideoInOptions::setUseImageSize(std::optional<bool> value) {
  const bool on = value.value_or(false);
  own().useImageSize = on;
  if (on && _picture) {
    const QSize size = WaveformSizeRules::pictureSize(*_picture);
    own().width = size.width();
    own().height = size.height();
    own().ratio = QStringLiteral("Auto");
  }
  changed();
}

// The picture is taken whole from one place or the other; the result is empty when neither the
// file nor the tool has one.
std::optional<ImageWithSize> AudioWaveformVideoInOptions::resolvedPicture(const AudioWaveformTasks& tool) const {
  return own().backgroundImage ? own().backgroundImage : tool.defaults.backgroundImage;
}

std::function<void(const QColor&)> AudioWaveformVideoInOptions::colourWriter(
    std::optional<QString> AudioWaveformOptions::*field) const {
  // The colour overlay may outlive this panel (a rebuild of its tile): it writes the file's record
  // and announces the write itself.
  return [file = _file, state = QPointer<TaskProvider>(provider()), onChanged = _onChanged, field](const QColor& c) {
    file->audioWaveformOptions.*field = colorToHex(c);
    if (onChanged) onChanged();
    // The provider may be gone by now: the colour is already in the record and only the
    // announcement is skipped. Announcing after the write lets listeners read the new colour.
    if (ToolTasks* tool = state ? state->tool(TaskFrom::audioWaveformVideo) : nullptr) {
      tool->options().announce(file->id, OptionsModel::fieldOf(field));
    }
  };
}

void AudioWaveformVideoInOptions::setBackgroundColor(const QColor& colour) {
  set(&AudioWaveformOptions::background, colorToHex(colour));
}

void AudioWaveformVideoInOptions::chooseSolidColor() {
  if (!own().backgroundImage) return;
  own().backgroundImage.reset();
  changed();
}

// `path` is taken by value because the coroutine can outlive the call: a reference could dangle
// once the probe suspends.
QCoro::Task<void> AudioWaveformVideoInOptions::pickBackground(QString path) {
  QPointer<AudioWaveformVideoInOptions> self(this);
  TaskProvider* state = provider();
  if (!state) co_return;
  QCoro::Task<std::optional<ImageWithSize>> probing = state->awAddImage(path);
  const std::optional<ImageWithSize> picture = co_await std::move(probing);
  // The panel can be destroyed while the picture is probed, so no member is touched before this
  // test.
  if (!self) co_return;
  if (!picture) {
    state->feedback().showErrorMessage(this, QString::fromLatin1(WaveformVideo::kUnreadablePictureText));
    co_return;
  }
  // Written only after a successful probe, so an unreadable picture leaves the previous background
  // whole. Both fields go in before the one change report.
  own().backgroundImage = picture;
  own().background = path;
  changed();
}
