#pragma once

#include "providers/tools/video/gif_maker_tasks.h"
#include "screens/video/video_tool_page.h"

// The GIF Maker page: the size menu and the frame-rate field over the tool's inputs; "Start
// all" queues them.
class VideoGifMaker : public OptionsToolPage<VideoToolPage, GifMakerTasks> {
  Q_OBJECT

 public:
  explicit VideoGifMaker(QWidget* parent = nullptr);
  VideoGifMaker(TaskProvider* provider, QWidget* parent);

  // The options test of the record (the trim is not an option).
  static bool hasGifOptions(const InputVideo& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) override;
  bool hasOptions(const InputVideo& input) const override { return hasGifOptions(input); }
};
