#pragma once

#include "providers/tools/video/flip_rotate_tasks.h"
#include "screens/video/video_tool_page.h"

// The Flip / Rotate page: the preview with the flip and rotate buttons over the tool's inputs;
// "Start" queues them.
class VideoFlipRotate : public OptionsToolPage<VideoToolPage, FlipRotateTasks> {
  Q_OBJECT

 public:
  explicit VideoFlipRotate(QWidget* parent = nullptr);
  VideoFlipRotate(TaskProvider* provider, QWidget* parent);

  // The options test of the record (the trim is not an option).
  static bool hasFlipRotateOptions(const InputVideo& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) override;
  bool hasOptions(const InputVideo& input) const override { return hasFlipRotateOptions(input); }
};
