#pragma once

#include <memory>

#include "providers/tools/audio/audio_merger_tasks.h"
#include "screens/audio/audio_tool_page.h"

// The audio merger page: format and the two rate menus ("Auto" for the highest input value),
// the folder beside the first input, a reorderable list without per-file panels or Start;
// "Start" merges every listed file in list order, and is drawn disabled below two files.
class AudioMerger : public OptionsToolPage<AudioToolPage, AudioMergerTasks> {
  Q_OBJECT

 public:
  // The state holder above `parent`.
  explicit AudioMerger(QWidget* parent = nullptr);
  AudioMerger(TaskProvider* provider, QWidget* parent);

  // Every listed file, in list order, whatever is selected; nothing without files.
  void runAction() override;
  // Moves the file at `oldIndex` as a drop reports it (see AudioMergerTasks::reordered).
  void reorder(int oldIndex, int newIndex);
  // A new format; a sample rate its encoder cannot write becomes the nearest one it can.
  void chooseFormat(const QString& format);
  void chooseSampleRate(const QString& key);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* locationRow() override;
  QWidget* buildPanel(const std::shared_ptr<InputAudio>&) override { return nullptr; }
  bool hasOptions(const InputAudio&) const override { return false; }
  void clearOptions(InputAudio&) override {}
  bool actionDisabled() const override { return inputCount() < 2; }
  void adjustList(FileList::Params& list) override;
};
