/*
 * Edits the settings of a merge, which belong to the tool as a whole, and the one setting each
 * input has of its own, its audio track. The frame and location rows write the tool's defaults,
 * and runAction() queues the complete list in its current order. A track picked in
 * MergerTrackPanel goes to chooseTrack(), which stores it in the input and announces the field;
 * the panel's binding then reads it back into the menu. Whether an input gets a menu at all
 * depends on the list from audioTracksOf().
 */
#include "screens/video/video_merger.h"

#include <functional>
#include <memory>
#include <utility>

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "utils/task_helper/audio_stream.h"
#include "widgets/input_options_panel.h"
#include "widgets/my_color_picker.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/audio_tracks_pop_up.h"
#include "widgets/popup_menus/change_format_popup.h"
#include "widgets/popup_menus/resolution_pop_up.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"
#include "widgets/text_label.h"

namespace {

// The merger's panel of one input: the choice of its audio track when it has several. The menu
// follows the file's track wherever it is chosen.
class MergerTrackPanel : public InputOptionsPanel {
 public:
  using Choose = std::function<void(const std::shared_ptr<InputVideo>&, int)>;

  // `input` must not be null. The base class is initialised before the members, so `input->id` is
  // read while the pointer is still there and only then moved into _input. buildOnce() has to wait
  // for the constructor body, since build() uses both members.
  MergerTrackPanel(std::shared_ptr<InputVideo> input, Choose choose, TaskProvider* provider)
      : InputOptionsPanel(VideoMergerTasks::kFrom, input->id, {}, nullptr, provider),
        _input(std::move(input)),
        _choose(std::move(choose)) {
    setObjectName(QStringLiteral("audioTrackPanel"));
    buildOnce();
  }

 protected:
  // With fewer than two audio streams the panel holds nothing but the stretch, and the build still
  // reports success.
  bool build() override {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QList<QVariantMap> tracks = VideoMerger::audioTracksOf(_input->mediaInformation);
    if (VideoMerger::offersTrackChoice(*_input)) {
      auto* column = new QWidget;
      // The full 100 wide: given only the compact menu's width, the label would be cut.
      column->setFixedWidth(100);
      auto* stack = new QVBoxLayout(column);
      stack->setContentsMargins(0, 0, 0, 0);
      stack->setSpacing(4);
      stack->addWidget(new TextLabel(QStringLiteral("Audio Track:"), TextStyle{12, 400, 0, std::nullopt},
                                     [](const Fh& set) { return set.secondaryText; }));
      // The menu's callback holds the input weakly, so it does not keep a removed file alive. If
      // the file is gone, lock() gives null, which chooseTrack() ignores. `choose` is copied, so
      // the callback needs nothing from the panel.
      const std::weak_ptr<InputVideo> weak = _input;
      auto* picker = new AudioTracksPopUp(
          trackOf(*_input),
          [choose = _choose, weak](const QVariantMap& track) {
            if (choose) choose(weak.lock(), track.value(QStringLiteral("index")).toInt());
          },
          true, tracks);
      picker->setObjectName(QStringLiteral("audioTrackMenu"));
      // Turns null when the menu is destroyed, so a late announcement does not touch a dead
      // widget.
      const QPointer<AudioTracksPopUp> shown(picker);
      // The key must be the field that chooseTrack() announces, or the menu would stay on its old
      // track.
      bindings().bind(OptionsModel::fieldOf(&VideoMergerOptions::audioTrackNo), [this, shown] {
        if (shown) shown->setValue(trackOf(*_input));
      });
      stack->addWidget(picker);
      row->addWidget(column);
      row->addSpacing(14);
    }
    row->addStretch(1);
    return true;
  }

 private:
  // Without a choice the first track is shown: entries are numbered from 0.
  static int trackOf(const InputVideo& input) { return input.videoMergerOptions.audioTrackNo.value_or(0); }

  std::shared_ptr<InputVideo> _input;
  Choose _choose;
};

}  // namespace

VideoMerger::VideoMerger(QWidget* parent) : VideoMerger(TaskProvider::of(parent), parent) {}

VideoMerger::VideoMerger(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputVideo::videoMergerOptions) {
  setObjectName(QStringLiteral("videoMergerPage"));
  rebuild();
}

// Does nothing without a provider or a tool; both are tested before the tool's `from` is read.
void VideoMerger::runAction() {
  TaskProvider* state = provider();
  if (!state || !hasTool()) return;
  // The selection plays no part: a merge takes the whole list in its order.
  state->addToQueue(inputs(), this, tool().from);
}

// Moves the row within the provider's own list for this screen, so the next merge uses the new
// order. The indexes are passed on as the list reported them: any correction for a row moved down
// belongs in moveByReorder(), not here. If the screen has no list, nothing changes and no notice
// is sent.
void VideoMerger::reorder(int oldIndex, int newIndex) {
  TaskProvider* state = provider();
  if (!state) return;
  const auto found = state->inputVideos.find(tool().screenId);
  if (found == state->inputVideos.end()) return;
  input_list_wiring::moveByReorder(found->second, oldIndex, newIndex);
  notifyStructure();
}

QList<QVariantMap> VideoMerger::audioTracksOf(const MediaInformation& info) {
  QList<QVariantMap> tracks;
  int index = 0;
  // The index is counted here and not taken from the stream's key: streams under keys 1 and 3
  // become entries 0 and 1. That number is what ends up in `audioTrackNo`.
  for (const auto& [position, stream] : info.audioStreams) {
    QString name = QStringLiteral("unknown");
    if (stream.tags.is_object()) {
      const auto language = stream.tags.find("language");
      // The type is checked first because get<std::string>() throws on a JSON value that is not a
      // string; such a tag leaves the name "unknown".
      if (language != stream.tags.end() && language->is_string()) {
        name = QString::fromStdString(language->get<std::string>());
      }
    }
    tracks << QVariantMap{{QStringLiteral("index"), index++}, {QStringLiteral("name"), name}};
  }
  return tracks;
}

// The value is stored before it is announced, because the bound menus read it from the input and
// are not handed it. Without a tool the choice is still kept, just not announced. A null input is
// a file that has gone since its menu was built.
void VideoMerger::chooseTrack(const std::shared_ptr<InputVideo>& input, int index) {
  if (!input) return;
  input->videoMergerOptions.audioTrackNo = index;
  // A value, not a structure: the file's track menus follow it in place.
  if (VideoMergerTasks* state = tasks()) {
    state->options().announce(input->id, OptionsModel::fieldOf(&VideoMergerOptions::audioTrackNo));
  }
}

// The stretches of 1, 1 and 2 share out the spare width: a quarter after each of the first two
// menus and half at the end. The padding picker edits `fit`.
QList<QWidget*> VideoMerger::buildOptionRows() {
  using O = VideoMergerOptions;
  QHBoxLayout* layout = nullptr;
  QWidget* row = optionRow(&layout);
  row->setObjectName(QStringLiteral("frameRow"));
  layout->addWidget(optionLabel(QStringLiteral("Resolution:"), 80));
  auto* resolution = new ResolutionPopUp(defaultOf(&O::resolution), defaultSetter(&O::resolution), false, true);
  bindDefault(resolution, &O::resolution);
  resolution->setObjectName(QStringLiteral("resolutionMenu"));
  layout->addWidget(resolution);
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Ratio:"), 46));
  auto* ratio = new VideoRatioPopUp(defaultOf(&O::ratio), defaultSetter(&O::ratio), false);
  bindDefault(ratio, &O::ratio);
  ratio->setObjectName(QStringLiteral("ratioMenu"));
  layout->addWidget(ratio);
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Padding:"), 64));
  auto* padding = new MyColorPicker(defaultOf(&O::fit), defaultSetter(&O::fit), false);
  bindDefault(padding, &O::fit);
  padding->setObjectName(QStringLiteral("paddingPicker"));
  layout->addWidget(padding);
  layout->addStretch(2);
  return {row};
}

QWidget* VideoMerger::locationRow() {
  using O = VideoMergerOptions;
  QHBoxLayout* layout = nullptr;
  QWidget* row = optionRow(&layout);
  row->setObjectName(QStringLiteral("locationRow"));
  layout->addWidget(optionLabel(QStringLiteral("File location:")));
  auto* folder = new PickDirectory(defaultOf(&O::outputPath), defaultSetter(&O::outputPath), false, 180, true);
  bindDefault(folder, &O::outputPath);
  folder->setObjectName(QStringLiteral("folderMenu"));
  layout->addWidget(folder);
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Format:"), 60));
  auto* format = new ChangeFormatPopup(defaultOf(&O::format), defaultSetter(&O::format), false, false, {});
  bindDefault(format, &O::format);
  format->setObjectName(QStringLiteral("formatMenu"));
  layout->addWidget(format);
  layout->addStretch(2);
  return row;
}

// The page is held through a QPointer, so a choice made after the page is destroyed is dropped.
QWidget* VideoMerger::buildPanel(const std::shared_ptr<InputVideo>& input) {
  return new MergerTrackPanel(
      input, [self = QPointer<VideoMerger>(this)](const std::shared_ptr<InputVideo>& file, int index) {
        if (self) self->chooseTrack(file, index);
      },
      provider());
}

// Fits the shared file list to a merge. Rows are selectable only if the selection is not empty
// when this runs, and there is no start control for a single file. The clear callback is emptied,
// in keeping with hasOptions(), which is false for every input.
void VideoMerger::adjustList(FileList::Params& list) {
  list.selectable = !selection().isEmpty();
  list.showStart = false;
  list.onClearOptions = {};
  list.onReorder = [this](int oldIndex, int newIndex) { reorder(oldIndex, newIndex); };
  // The audio track is the only per-file choice of a merge: only files with a choice offer it.
  list.offersPanel = [](const std::shared_ptr<InputVideo>& file) { return offersTrackChoice(*file); };
}

// Counts the same list that fills the menu, so the two cannot disagree: none or one stream gives
// false, two give true.
bool VideoMerger::offersTrackChoice(const InputVideo& input) {
  return audioTracksOf(input.mediaInformation).size() > 1;
}
