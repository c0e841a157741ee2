#pragma once

#include <functional>
#include <memory>

#include "models/input_video.h"
#include "providers/tools/video/video_change_speed_tasks.h"
#include "widgets/input_options_panel.h"

// The speed changer's panel for one input: folder, speed and "delete original", each showing
// the file's own value or the tool-wide one.
class VideoChangeSpeedInOptions : public ToolOptionsPanel<VideoChangeSpeedTasks> {
  Q_OBJECT

 public:
  explicit VideoChangeSpeedInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged = {},
                                     QWidget* parent = nullptr, TaskProvider* provider = nullptr);

 protected:
  void buildFor(VideoChangeSpeedTasks& tool) override;
};
