#pragma once

#include "providers/tools/video/video_compressor_tasks.h"
#include "screens/video/video_tool_page.h"

// The Compressor page: quality and container menus over the compressor's inputs;
// "Compress all" queues them.
class VideoCompressor : public OptionsToolPage<VideoToolPage, VideoCompressorTasks> {
  Q_OBJECT

 public:
  explicit VideoCompressor(QWidget* parent = nullptr);
  VideoCompressor(TaskProvider* provider, QWidget* parent);

  static bool hasCompressorOptions(const InputVideo& input);
  static void clearCompressorOptions(InputVideo& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) override;
  bool hasOptions(const InputVideo& input) const override { return hasCompressorOptions(input); }
};
