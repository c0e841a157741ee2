#pragma once

#include "providers/tools/video/video_resizer_tasks.h"
#include "screens/video/video_tool_page.h"

// The Resizer page: width, height, ratio and padding over the resizer's inputs. With a ratio
// chosen, width and height are coupled: editing one side recomputes the other.
class VideoResizer : public OptionsToolPage<VideoToolPage, VideoResizerTasks> {
  Q_OBJECT

 public:
  explicit VideoResizer(QWidget* parent = nullptr);
  VideoResizer(TaskProvider* provider, QWidget* parent);

  // The page's coupled controls, callable without a widget.
  void enterWidth(int width);
  void enterHeight(int height);
  void chooseRatio(const QString& ratio);

  static bool hasResizerOptions(const InputVideo& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) override;
  bool hasOptions(const InputVideo& input) const override { return hasResizerOptions(input); }
};
