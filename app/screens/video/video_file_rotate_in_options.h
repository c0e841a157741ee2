#pragma once

#include <functional>
#include <memory>

#include "models/input_video.h"
#include "providers/tools/video/flip_rotate_tasks.h"
#include "widgets/input_options_panel.h"

// The flip / rotate panel for one input: the small preview with the flip and rotate buttons,
// folder and "delete original", each showing the file's own value or the tool-wide one.
class VideoFileRotateInOptions : public ToolOptionsPanel<FlipRotateTasks> {
  Q_OBJECT

 public:
  explicit VideoFileRotateInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged = {},
                                    QWidget* parent = nullptr, TaskProvider* provider = nullptr);

 protected:
  void buildFor(FlipRotateTasks& tool) override;
};
