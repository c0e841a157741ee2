#pragma once

#include <functional>
#include <memory>

#include "models/input_video.h"
#include "providers/tools/video/audio_extractor_tasks.h"
#include "widgets/input_options_panel.h"

// The audio extractor's panel for one input: the audio track (only when the video has more
// than one), folder, format and "delete original", each showing the file's own value or the
// tool-wide one.
class VideoAudioExtractorInOptions : public ToolOptionsPanel<AudioExtractorTasks> {
  Q_OBJECT

 public:
  explicit VideoAudioExtractorInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged = {},
                                        QWidget* parent = nullptr, TaskProvider* provider = nullptr);

 protected:
  void buildFor(AudioExtractorTasks& tool) override;
};
