#pragma once

#include "providers/tools/video/audio_extractor_tasks.h"
#include "screens/video/video_tool_page.h"

// The Audio Extractor page: the audio format menu over the tool's inputs (videos without sound
// never join the list); "Start all" queues them.
class VideoAudioExtractor : public OptionsToolPage<VideoToolPage, AudioExtractorTasks> {
  Q_OBJECT

 public:
  explicit VideoAudioExtractor(QWidget* parent = nullptr);
  VideoAudioExtractor(TaskProvider* provider, QWidget* parent);

  // The options test of the record: a set field or a track other than the first.
  static bool hasExtractorOptions(const InputVideo& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) override;
  bool hasOptions(const InputVideo& input) const override { return hasExtractorOptions(input); }
};
