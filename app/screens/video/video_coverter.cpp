/*
 * Builds a conversion page directly on VideoToolPage and registers it through a namespace-level
 * constant. The page reaches its state through converter(), which looks the tool up in the
 * provider on each call. Menu and chip callbacks run the choose methods, which write a tool-wide
 * default and then call notifyTool(). Settings for a single input sit in its converterOptions
 * record and are edited in a VideoConverterInOptions panel.
 */
#include "screens/video/video_coverter.h"

#include <QHBoxLayout>

#include "providers/screen_registry.h"
#include "providers/mixins/video_mixins/video_converter_tasks.h"
#include "providers/task_provider.h"
#include "screens/video/video_converter_in_options.h"
#include "screens/video/wrap_layout.h"
#include "utils/value_tables.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/codec_pop_up.h"
#include "widgets/popup_menus/my_chip.h"
#include "widgets/popup_menus/resolution_pop_up.h"

namespace {

// The value itself carries no information; initialising it runs the lambda, which registers the
// page as a side effect. The stored factory creates a page only when it is called with a parent.
const bool kRegistered = [] {
  ScreenRegistry::instance().registerPage(QStringLiteral("videoConverter"),
                                          [](QWidget* parent) { return new VideoCoverter(parent); });
  return true;
}();

// Returns the row and hands its layout back through the pointer. The row owns the layout, so
// callers must not delete it, and each call overwrites the pointer they pass.
QWidget* optionRow(QHBoxLayout** layout) {
  auto* row = new QWidget;
  row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  *layout = new QHBoxLayout(row);
  (*layout)->setContentsMargins(0, 0, 0, 10);
  (*layout)->setSpacing(0);
  return row;
}

}  // namespace

VideoCoverter::VideoCoverter(QWidget* parent) : VideoCoverter(TaskProvider::of(parent), parent) {}

VideoCoverter::VideoCoverter(TaskProvider* provider, QWidget* parent)
    : VideoToolPage(TaskFrom::videoConverter, provider, parent) {
  setObjectName(QStringLiteral("videoConverterPage"));
  // Called after the base is complete, so that virtual calls resolve to this class's overrides.
  rebuild();
}

// Gives null when the page has no provider, which is why the choose methods test the result first.
VideoConverterTasks* VideoCoverter::converter() const {
  TaskProvider* state = provider();
  return state ? state->tool<VideoConverterTasks>() : nullptr;
}

// Returns a reference into the tool state, so edits to the list act on the tool itself. A
// converter must exist when this is called.
InputVideoList& VideoCoverter::selection() { return converter()->selected; }

bool VideoCoverter::deleteOriginal() const { return *converter()->defaults.deleteOriginalFile; }

void VideoCoverter::setDeleteOriginal(bool value) { *converter()->defaults.deleteOriginalFile = value; }

void VideoCoverter::chooseFormat(const QString& format) {
  VideoConverterTasks* state = converter();
  if (!state) return;
  const VideoFormatEntry* row = videoFormatValues().find(format);
  // Both checks come before the writes. Without the equality test, choosing the current container
  // again would reset a hand-picked codec to the default.
  if (!row || *state->defaults.formatConvertTo == format) return;
  *state->defaults.formatConvertTo = format;
  *state->defaults.videoCodec = row->defaultCodec;
  // Comes last, so whoever is notified finds container and codec already matched.
  notifyTool();
}

void VideoCoverter::chooseCodec(const QString& codec) {
  // Changes the codec alone; the container stays, unlike in chooseFormat(), where one choice sets
  // both.
  if (VideoConverterTasks* state = converter()) *state->defaults.videoCodec = codec;
  notifyTool();
}

void VideoCoverter::chooseResolution(const QString& preset) {
  if (VideoConverterTasks* state = converter()) *state->defaults.quality = preset;
  notifyTool();
}

void VideoCoverter::chooseOutputPath(const QString& folder) {
  if (VideoConverterTasks* state = converter()) *state->defaults.outputPath = folder;
  notifyTool();
}

bool VideoCoverter::hasConverterOptions(const InputVideo& input) {
  const ConverterOptions& o = input.converterOptions;
  // A field counts once it is set, whatever its value. The trim's start and end are left out, so a
  // trimmed input with no other change gives false.
  return o.deleteOriginalFile || o.formatConvertTo || o.videoCodec || o.outputPath || o.quality;
}

void VideoCoverter::clearConverterOptions(InputVideo& input) { input.converterOptions.clearOptions(); }

// The pointers lead into the input's own record: writing through them changes the trim in place,
// and they are valid only as long as the input lives.
VideoToolPage::TrimFields VideoCoverter::trimOf(InputVideo& input) {
  return TrimFields{&input.converterOptions.start, &input.converterOptions.end};
}

QWidget* VideoCoverter::buildPanel(const std::shared_ptr<InputVideo>& input) {
  return new VideoConverterInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> VideoCoverter::buildOptionRows() {
  // The rows need a converter state, since its defaults are read below to seed each control.
  VideoConverterTasks* state = converter();
  QList<QWidget*> rows;

  QHBoxLayout* layout = nullptr;
  QWidget* formats = optionRow(&layout);
  formats->setObjectName(QStringLiteral("formatRow"));
  layout->addWidget(optionLabel(QStringLiteral("Format:")), 0, Qt::AlignTop);
  auto* chips = new QWidget;
  chips->setObjectName(QStringLiteral("formatChips"));
  auto* wrap = new WrapLayout(8, chips);
  for (const auto& [key, row] : videoFormatValues()) {
    // The table's "copy" entry is passed over, so it cannot be picked as a container here.
    if (row.value == QLatin1String("copy")) continue;
    // The lower-case form is used both to find the selected chip and as the argument to
    // chooseFormat(), so it must match how formats are stored.
    const QString value = row.value.toLower();
    // The selected state is worked out when the chip is created, by comparing its value with the
    // current default.
    wrap->addWidget(new MyChip(row.name, value, *state->defaults.formatConvertTo == value,
                               [this](const QString& chosen) { chooseFormat(chosen); }, 100));
  }
  QSizePolicy chipPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The chips' height depends on their width: the narrower the box, the more lines they wrap onto.
  chipPolicy.setHeightForWidth(true);
  chips->setSizePolicy(chipPolicy);
  // Stretch 1 gives the chips the width left by the caption, so they wrap only when that runs out.
  layout->addWidget(chips, 1);
  rows << formats;

  // Reuses layout for the second row; the widgets added above remain in the first.
  QWidget* menus = optionRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("Resolution:")));
  auto* resolution = new ResolutionPopUp(
      *state->defaults.quality, [this](const QString& value) { chooseResolution(value); }, false);
  resolution->setObjectName(QStringLiteral("resolutionMenu"));
  layout->addWidget(resolution);
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Video Codec:")));
  // Takes the container as well as the codec, since the choices on offer depend on it.
  auto* codec = new CodecPopUp(
      *state->defaults.videoCodec, *state->defaults.formatConvertTo, [this](const QString& value) { chooseCodec(value); }, false);
  codec->setObjectName(QStringLiteral("codecMenu"));
  layout->addWidget(codec);
  rows << menus;

  QWidget* location = optionRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("File location:")));
  auto* folder = new PickDirectory(
      *state->defaults.outputPath, [this](const QString& value) { chooseOutputPath(value); }, false, 150, false);
  folder->setObjectName(QStringLiteral("folderMenu"));
  layout->addWidget(folder);
  layout->addStretch(1);
  rows << location;
  // The order of the list is formats, menus, location.
  return rows;
}
