#pragma once

#include "screens/video/video_tool_page.h"

class VideoCompressorTasks;

// The Compressor page: quality and container menus, output folder and "delete original" over
// the compressor's inputs; "Compress all" queues them.
class VideoCompressor : public VideoToolPage {
  Q_OBJECT

 public:
  explicit VideoCompressor(QWidget* parent = nullptr);
  VideoCompressor(TaskProvider* provider, QWidget* parent);

  void chooseQuality(const QString& crf);
  void chooseFormat(const QString& format);
  void chooseOutputPath(const QString& folder);

  static bool hasCompressorOptions(const InputVideo& input);
  static void clearCompressorOptions(InputVideo& input);

  // The tool this page shows; null when a stand-in holds its origin.
  VideoCompressorTasks* compressor() const;

 protected:
  InputVideoList& selection() override;
  QList<QWidget*> buildOptionRows() override;
  bool deleteOriginal() const override;
  void setDeleteOriginal(bool value) override;
  QWidget* buildPanel(const std::shared_ptr<InputVideo>& input) override;
  bool hasOptions(const InputVideo& input) const override { return hasCompressorOptions(input); }
  void clearOptions(InputVideo& input) override { clearCompressorOptions(input); }
  TrimFields trimOf(InputVideo& input) override;
};
