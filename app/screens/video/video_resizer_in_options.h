#pragma once

#include <functional>
#include <memory>

#include "models/input_video.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "widgets/input_options_panel.h"

// The resizer's panel for one input: width, height, ratio, padding, folder and "delete
// original", each showing the file's own value or the tool-wide one. Width, height and ratio
// are coupled as on the page, on the file's record.
class VideoResizerInOptions : public ToolOptionsPanel<VideoResizerTasks> {
  Q_OBJECT

 public:
  explicit VideoResizerInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged = {},
                                 QWidget* parent = nullptr, TaskProvider* provider = nullptr);

  // The coupled edits of the file's record, callable without a widget.
  void enterWidth(int width);
  void enterHeight(int height);
  void chooseRatio(const QString& ratio);

 protected:
  void buildFor(VideoResizerTasks& tool) override;
};
