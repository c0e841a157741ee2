#pragma once

#include "providers/tools/video/video_change_speed_tasks.h"
#include "screens/video/video_tool_page.h"

// The Change speed page: one chip per speed label over the tool's inputs; "Start all" queues
// them.
class VideoChangeSpeed : public OptionsToolPage<VideoToolPage, VideoChangeSpeedTasks> {
  Q_OBJECT

 public:
  explicit VideoChangeSpeed(QWidget* parent = nullptr);
  VideoChangeSpeed(TaskProvider* provider, QWidget* parent);

  // The options test of the record (the trim is not an option).
  static bool hasSpeedOptions(const InputVideo& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) override;
  bool hasOptions(const InputVideo& input) const override { return hasSpeedOptions(input); }
};
