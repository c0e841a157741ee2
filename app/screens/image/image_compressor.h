/*
 * Pairs a page for the default options with a panel for a single input. The page creates the panel
 * in buildPanel and reports through hasOptions whether an input carries options of its own.
 */
#pragma once

#include "providers/tools/image/image_compressor_tasks.h"
#include "screens/image/compressor_page.h"

// The image Compressor page: quality, format and the metadata choice.
class ImageCompressor : public CompressorPage<ImageCompressorTasks> {
  Q_OBJECT

 public:
  explicit ImageCompressor(QWidget* parent = nullptr);
  ImageCompressor(TaskProvider* provider, QWidget* parent);

  // One option that tests true is enough, the format included.
  static bool hasCompressorOptions(const InputImage& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputImage>& input) override;
  bool hasOptions(const InputImage& input) const override { return hasCompressorOptions(input); }
};

// The compressor's panel for one input.
class ImageCompressorInOptions : public CompressorInOptions<ImageCompressorTasks> {
  Q_OBJECT

 public:
  explicit ImageCompressorInOptions(std::shared_ptr<InputImage> image, std::function<void()> onChanged = {},
                                    QWidget* parent = nullptr, TaskProvider* provider = nullptr);

 protected:
  // Called from buildFor after the quality column is in the row and before the metadata box is
  // added.
  void addColumns(QHBoxLayout* row) override;
};
