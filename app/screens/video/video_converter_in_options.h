#pragma once

#include <functional>
#include <memory>

#include "models/input_video.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "widgets/input_options_panel.h"

// The converter's panel for one input: its container, codec, resolution, folder and
// "delete original", each showing the file's own value or the tool-wide one. A new container
// also sets the file's codec to that container's default.
class VideoConverterInOptions : public ToolOptionsPanel<VideoConverterTasks> {
  Q_OBJECT

 public:
  explicit VideoConverterInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged = {},
                                   QWidget* parent = nullptr, TaskProvider* provider = nullptr);

 protected:
  void buildFor(VideoConverterTasks& tool) override;

 private:
  void setFormat(const QString& format);
};
