#pragma once

#include "providers/tools/image/gif_compressor_tasks.h"
#include "screens/image/compressor_page.h"

// The GIF compressor page: quality and the metadata choice over GIF inputs only.
class GifImageCompressor : public CompressorPage<GifCompressorTasks> {
  Q_OBJECT

 public:
  explicit GifImageCompressor(QWidget* parent = nullptr);
  GifImageCompressor(TaskProvider* provider, QWidget* parent);

  static bool hasGifCompressorOptions(const InputImage& input);

 protected:
  QList<QWidget*> buildOptionRows() override;
  QWidget* buildPanel(const std::shared_ptr<InputImage>& input) override;
  bool hasOptions(const InputImage& input) const override { return hasGifCompressorOptions(input); }
};

// The GIF compressor's panel for one input.
class ImageGifCompressorInOptions : public CompressorInOptions<GifCompressorTasks> {
  Q_OBJECT

 public:
  explicit ImageGifCompressorInOptions(std::shared_ptr<InputImage> image, std::function<void()> onChanged = {},
                                       QWidget* parent = nullptr, TaskProvider* provider = nullptr);
};
