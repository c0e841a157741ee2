#pragma once

#include <functional>
#include <memory>

#include "models/input_video.h"
#include "providers/tools/video/gif_maker_tasks.h"
#include "widgets/input_options_panel.h"

// The GIF maker's panel for one input: folder, frame rate, size and "delete original", each
// showing the file's own value or the tool-wide one. The size goes into the file's `quality`.
class VideoGifMakerInOptions : public ToolOptionsPanel<GifMakerTasks> {
  Q_OBJECT

 public:
  explicit VideoGifMakerInOptions(std::shared_ptr<InputVideo> video, std::function<void()> onChanged = {},
                                  QWidget* parent = nullptr, TaskProvider* provider = nullptr);

 protected:
  void buildFor(GifMakerTasks& tool) override;
};
