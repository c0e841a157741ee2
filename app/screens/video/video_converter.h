#pragma once

#include "providers/tools/video/video_converter_tasks.h"
#include "screens/video/video_tool_page.h"

// The Converter page: container chips, resolution and codec menus over the converter's inputs;
// "Convert all" queues them.
class VideoConverter : public OptionsToolPage<VideoToolPage, VideoConverterTasks> {
  Q_OBJECT

 public:
  // The state holder above `parent`.
  explicit VideoConverter(QWidget* parent = nullptr);
  VideoConverter(TaskProvider* provider, QWidget* parent);

  // A new container also takes that container's default codec; the current one changes nothing.
  void chooseFormat(const QString& format);

  // The options test and clear of the converter's record (the trim is not an option).
  static bool hasConverterOptions(const InputVideo& input);
  static void clearConverterOptions(InputVideo& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) override;
  bool hasOptions(const InputVideo& input) const override { return hasConverterOptions(input); }
};
