/*
 * Builds the page that joins a list of audio files: one row of format, bitrate and sample rate
 * menus, a folder row and a reorderable list. The menus write to the defaults in the tool's task
 * state, and their bindings carry a changed default back into the menu. Format and sample rate
 * depend on each other, so a pick of either one passes the rate through AudioEncoderRules before
 * it is stored. A reorder replaces the stored input list first and notifies the views afterwards.
 */
#include "screens/audio/audio_merger.h"

#include <QHBoxLayout>

#include "providers/tools/audio/audio_encoder_rules.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/audio_bitrate_popup.h"
#include "widgets/popup_menus/audio_format_popup.h"
#include "widgets/popup_menus/audio_sample_rate_popup.h"
#include "widgets/sub_title_text.h"

namespace {

// A label as wide as its text: the merger's row sets its own gaps.
QWidget* rowLabel(const QString& text) { return new SubTitleText(text, {}, 14); }

// The gap has no parent yet; adding it to the row's layout gives it one, and with it an owner.
QWidget* spacer(int width) {
  auto* gap = new QWidget;
  gap->setFixedWidth(width);
  return gap;
}

}  // namespace

AudioMerger::AudioMerger(QWidget* parent) : AudioMerger(TaskProvider::of(parent), parent) {}

AudioMerger::AudioMerger(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputAudio::audioMergerOptions) {
  setObjectName(QStringLiteral("audioMergerPage"));
  // Virtual calls from a base constructor would not reach this class's overrides, so the first
  // build waits for this body.
  rebuild();
}

void AudioMerger::runAction() {
  TaskProvider* state = provider();
  if (!state || !hasTool()) return;
  state->addToQueue(inputs(), this, tool().from);
}

void AudioMerger::reorder(int oldIndex, int newIndex) {
  TaskProvider* state = provider();
  if (!state || !hasTool()) return;
  const auto found = state->inputAudios.find(tool().screenId);
  // No entry under this screen means there is nothing to move.
  if (found == state->inputAudios.end()) return;
  found->second = AudioMergerTasks::reordered(found->second, oldIndex, newIndex);
  // Sent after the list is stored, so that views rebuilding on either key read the new order.
  state->notify({tool().rebuildKey, tool().screenId});
}

void AudioMerger::chooseFormat(const QString& format) {
  AudioMergerTasks* state = tasks();
  if (!state) return;
  state->defaults.format = format;
  // Both defaults are written before the single notifyTool(), so a rebuild sees the new format
  // together with a rate that goes with it.
  state->defaults.sampleRate = AudioEncoderRules::offeredSampleRateKey(format, *state->defaults.sampleRate);
  notifyTool();
}

void AudioMerger::chooseSampleRate(const QString& key) {
  AudioMergerTasks* state = tasks();
  if (!state) return;
  // The same rule from the other side: the picked key is checked against the current format.
  setDefault(&AudioMergerOptions::sampleRate, AudioEncoderRules::offeredSampleRateKey(*state->defaults.format, key));
}

QList<QWidget*> AudioMerger::buildOptionRows() {
  using O = AudioMergerOptions;
  QHBoxLayout* layout = nullptr;
  QWidget* row = optionRow(&layout);
  row->setObjectName(QStringLiteral("mergerOptionRow"));
  layout->addWidget(rowLabel(QStringLiteral("Format:")));
  layout->addWidget(spacer(16));
  // Uses chooseFormat() and not a plain setter, because the sample rate has to follow the format.
  auto* format = new AudioFormatPopup(
      defaultOf(&O::format), [this](const QString& value) { chooseFormat(value); }, false);
  bindDefault(format, &O::format);
  format->setObjectName(QStringLiteral("formatMenu"));
  layout->addWidget(format);
  layout->addWidget(spacer(40));
  layout->addWidget(rowLabel(QStringLiteral("Bitrate:")));
  layout->addWidget(spacer(16));
  auto* bitrate = new AudioBitratePopup(defaultOf(&O::bitrate), defaultSetter(&O::bitrate), false, true);
  bindDefault(bitrate, &O::bitrate);
  bitrate->setObjectName(QStringLiteral("bitrateMenu"));
  layout->addWidget(bitrate);
  layout->addWidget(spacer(40));
  layout->addWidget(rowLabel(QStringLiteral("Sample Rate:")));
  layout->addWidget(spacer(16));
  auto* sampleRate = new AudioSampleRatePopup(
      defaultOf(&O::sampleRate), [this](const QString& key) { chooseSampleRate(key); }, false, true,
      AudioEncoderRules::sampleRateKeys(defaultOf(&O::format)));
  bindDefault(sampleRate, &O::sampleRate);
  // The key list given at construction fits only the format of that moment; this second binding
  // offers a new list when the format changes.
  bindDefault(sampleRate, &O::format, [](AudioSampleRatePopup* shown, const QString& format) {
    shown->offer(AudioEncoderRules::sampleRateKeys(format));
  });
  sampleRate->setObjectName(QStringLiteral("sampleRateMenu"));
  layout->addWidget(sampleRate);
  layout->addStretch(1);
  return {row};
}

QWidget* AudioMerger::locationRow() {
  QHBoxLayout* layout = nullptr;
  QWidget* row = optionRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("File location:")));
  // Without task state the picker starts with an empty folder.
  auto* picker = new PickDirectory(
      tasks() ? *tasks()->defaults.outputPath : QString(),
      [this](const QString& value) { setDefault(&AudioMergerOptions::outputPath, value); }, false, 180, true);
  bindDefault(picker, &AudioMergerOptions::outputPath);
  picker->setObjectName(QStringLiteral("folderMenu"));
  layout->addWidget(picker);
  layout->addStretch(1);
  return row;
}

void AudioMerger::adjustList(FileList::Params& list) {
  // Tick boxes only once a selection was started from the header.
  list.selectable = selectedCount() > 0;
  list.showStart = false;
  list.optionsPanelBuilder = nullptr;
  list.onReorder = [this](int oldIndex, int newIndex) { reorder(oldIndex, newIndex); };
  list.onClearOptions = [](const File&) {};
  list.hasOptions = [](const File&) { return false; };
}
