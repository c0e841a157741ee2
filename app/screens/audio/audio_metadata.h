#pragma once

#include <memory>

#include "providers/tools/audio/audio_metadata_tasks.h"
#include "screens/audio/audio_tool_page.h"

class OverlayLayer;

// The audio metadata page: no option rows; under each file "Change metadata" opens the form on
// the file's own record; "Start all" (or "Start Selected (n)") queues the files, which are
// rewritten in place.
class AudioMetadata : public AudioToolPage {
  Q_OBJECT

 public:
  // The state holder above `parent`.
  explicit AudioMetadata(QWidget* parent = nullptr);
  AudioMetadata(TaskProvider* provider, QWidget* parent);

  AudioMetadataTasks* tasks() const;
  // Opens the form for `input` in a dialog over the window (null without a window).
  OverlayLayer* openForm(const std::shared_ptr<InputAudio>& input);

 protected:
  bool hasTool() const override { return tasks() != nullptr; }
  QList<QWidget*> buildOptionRows() override { return {}; }
  bool hasOutputOptions() const override { return false; }
  bool deleteOriginal() const override { return false; }
  void setDeleteOriginal(bool) override {}
  List& selection() override { return tasks()->selected; }
  QWidget* buildPanel(const std::shared_ptr<InputAudio>&) override { return nullptr; }
  bool hasOptions(const InputAudio&) const override { return false; }
  void clearOptions(InputAudio&) override {}
  void adjustList(FileList::Params& list) override;
};
