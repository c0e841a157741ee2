/*
 * Adds the output format to what the compressors share. The page edits the defaults through
 * defaultOf, defaultSetter and bindDefault, while the panel edits one input through valueOf,
 * setter and bind. The page lays out its own rows; the panel only contributes a column to the
 * shared arrangement.
 */
#include "screens/image/image_compressor.h"

#include "widgets/popup_menus/image_format_popup.h"

ImageCompressor::ImageCompressor(QWidget* parent) : ImageCompressor(TaskProvider::of(parent), parent) {}

ImageCompressor::ImageCompressor(TaskProvider* provider, QWidget* parent)
    : CompressorPage(provider, parent, &InputImage::compressorOptions) {
  setObjectName(QStringLiteral("imageCompressorPage"));
  rebuild();
}

bool ImageCompressor::hasCompressorOptions(const InputImage& input) {
  const ImageCompressorOptions& o = input.compressorOptions;
  return o.outputPath || o.quality || o.deleteOriginalFile || o.preserveMetadata || o.format;
}

QWidget* ImageCompressor::buildPanel(const std::shared_ptr<InputImage>& input) {
  return new ImageCompressorInOptions(input, {}, nullptr, provider());
}

QList<QWidget*> ImageCompressor::buildOptionRows() {
  using O = ImageCompressorOptions;
  QHBoxLayout* layout = nullptr;
  // This call fills in the layout pointer, so it must come before anything is added to the row.
  QWidget* quality = qualityRow(&layout);
  layout->addWidget(optionLabel(QStringLiteral("Format:"), 60));
  auto* format = new BestForCompressImageFormat(defaultOf(&O::format), defaultSetter(&O::format), false);
  bindDefault(format, &O::format);
  format->setObjectName(QStringLiteral("formatMenu"));
  layout->addWidget(format);

  // The layout pointer now moves to a second row, which needs its own stretch to keep the metadata
  // box at the left.
  QWidget* metadata = optionRow(&layout);
  layout->addWidget(metadataBox());
  layout->addStretch(1);
  return {quality, metadata};
}

ImageCompressorInOptions::ImageCompressorInOptions(std::shared_ptr<InputImage> image, std::function<void()> onChanged,
                                                   QWidget* parent, TaskProvider* provider)
    : CompressorInOptions(std::move(image), &InputImage::compressorOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("imageCompressorInOptions"));
  // Building waits until the base is constructed; before that, the addColumns override would not
  // be called and the format menu would be absent.
  buildOnce();
}

void ImageCompressorInOptions::addColumns(QHBoxLayout* row) {
  auto* format = new BestForCompressImageFormat(valueOf(&ImageCompressorOptions::format),
                                                setter(&ImageCompressorOptions::format), true);
  bind(format, &ImageCompressorOptions::format);
  format->setObjectName(QStringLiteral("formatMenu"));
  row->addWidget(labelledColumn(QStringLiteral("Format:"), format, 100), 0, Qt::AlignBottom);
}
