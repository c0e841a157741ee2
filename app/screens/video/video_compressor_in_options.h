#pragma once

#include <functional>
#include <memory>

#include "models/input_video.h"
#include "providers/tools/video/video_compressor_tasks.h"
#include "widgets/input_options_panel.h"

// The compressor's panel for one input: its folder, container, quality and "delete original",
// each showing the file's own value or the tool-wide one.
class VideoCompressorInOptions : public ToolOptionsPanel<VideoCompressorTasks> {
  Q_OBJECT

 public:
  explicit VideoCompressorInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged = {},
                                    QWidget* parent = nullptr, TaskProvider* provider = nullptr);

 protected:
  void buildFor(VideoCompressorTasks& tool) override;
};
