#pragma once

#include "screens/video/video_tool_page.h"

class VideoConverterTasks;

// The Converter page: container chips, resolution and codec menus, output folder and
// "delete original" over the converter's inputs; "Convert all" queues them.
class VideoCoverter : public VideoToolPage {
  Q_OBJECT

 public:
  // The state holder above `parent`.
  explicit VideoCoverter(QWidget* parent = nullptr);
  VideoCoverter(TaskProvider* provider, QWidget* parent);

  // The page's global controls.
  void chooseFormat(const QString& format);
  void chooseCodec(const QString& codec);
  void chooseResolution(const QString& preset);
  void chooseOutputPath(const QString& folder);

  // The options test and clear of the converter's record (the trim is not an option).
  static bool hasConverterOptions(const InputVideo& input);
  static void clearConverterOptions(InputVideo& input);

  // The tool this page shows; null when a stand-in holds its origin.
  VideoConverterTasks* converter() const;

 protected:
  InputVideoList& selection() override;
  QList<QWidget*> buildOptionRows() override;
  bool deleteOriginal() const override;
  void setDeleteOriginal(bool value) override;
  QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) override;
  bool hasOptions(const InputVideo& input) const override { return hasConverterOptions(input); }
  void clearOptions(InputVideo& input) override { clearConverterOptions(input); }
  TrimFields trimOf(InputVideo& input) override;
};
