/*
 * Applies the shared compressor page and panel to the GIF options. Both constructors give the base
 * a pointer to the gifCompressorOptions member, which selects the record of each input to work on,
 * and then start the build themselves.
 */
#include "screens/image/gif_image_compressor.h"

GifImageCompressor::GifImageCompressor(QWidget* parent) : GifImageCompressor(TaskProvider::of(parent), parent) {}

GifImageCompressor::GifImageCompressor(TaskProvider* provider, QWidget* parent)
    : CompressorPage(provider, parent, &InputImage::gifCompressorOptions) {
  setObjectName(QStringLiteral("gifImageCompressorPage"));
  // Started here because virtual calls made during a base constructor would not reach this class's
  // overrides.
  rebuild();
}

bool GifImageCompressor::hasGifCompressorOptions(const InputImage& input) {
  const ImageGifCompressorOptions& o = input.gifCompressorOptions;
  return o.outputPath || o.quality || o.deleteOriginalFile || o.preserveMetadata;
}

QWidget* GifImageCompressor::buildPanel(const std::shared_ptr<InputImage>& input) {
  return new ImageGifCompressorInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> GifImageCompressor::buildOptionRows() {
  QHBoxLayout* layout = nullptr;
  QWidget* quality = qualityRow(&layout);
  // qualityRow has set the layout and ended it with a stretch, so the metadata box lands at the
  // right end of the same row.
  layout->addWidget(metadataBox());
  return {quality};
}

ImageGifCompressorInOptions::ImageGifCompressorInOptions(std::shared_ptr<InputImage> image,
                                                         std::function<void()> onChanged, QWidget* parent,
                                                         TaskProvider* provider)
    : CompressorInOptions(std::move(image), &InputImage::gifCompressorOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("imageGifCompressorInOptions"));
  buildOnce();
}
