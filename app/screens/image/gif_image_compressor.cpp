#include "screens/image/gif_image_compressor.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "screens/image/image_page_parts.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"

GifImageCompressor::GifImageCompressor(QWidget* parent) : GifImageCompressor(TaskProvider::of(parent), parent) {}

GifImageCompressor::GifImageCompressor(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputImage::gifCompressorOptions) {
  setObjectName(QStringLiteral("gifImageCompressorPage"));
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
  using O = ImageGifCompressorOptions;
  QHBoxLayout* layout = nullptr;
  QWidget* quality = optionRow(&layout);
  quality->setObjectName(QStringLiteral("qualityRow"));
  layout->addWidget(optionLabel(QStringLiteral("Quality:"), 108));
  layout->addWidget(ImagePageParts::qualityField(defaultOf(&O::quality), defaultSetter(&O::quality), 60, 30));
  layout->addSpacing(4);
  layout->addWidget(ImagePageParts::text(QStringLiteral("%")));
  layout->addStretch(1);
  layout->addWidget(ImagePageParts::checkbox(defaultOf(&O::preserveMetadata), defaultSetter(&O::preserveMetadata), 24,
                                             QStringLiteral("Preserve Metadata")));
  return {quality};
}

ImageGifCompressorInOptions::ImageGifCompressorInOptions(std::shared_ptr<InputImage> image,
                                                         std::function<void()> onChanged, QWidget* parent,
                                                         TaskProvider* provider)
    : ToolOptionsPanel(std::move(image), &InputImage::gifCompressorOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("imageGifCompressorInOptions"));
  buildOnce();
}

void ImageGifCompressorInOptions::buildFor(GifCompressorTasks&) {
  using O = ImageGifCompressorOptions;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  QHBoxLayout* first = panelRow(16);
  first->addWidget(labelledColumn(QStringLiteral("Quality:"),
                                  ImagePageParts::qualityField(valueOf(&O::quality), setter(&O::quality), 50, 24), 100),
                   0, Qt::AlignBottom);
  first->addWidget(ImagePageParts::checkbox(valueOf(&O::preserveMetadata), setter(&O::preserveMetadata), 20,
                                            QStringLiteral("Preserve Metadata")),
                   0, Qt::AlignBottom);
  first->addStretch(1);
  column->addLayout(first);
  QHBoxLayout* second = panelRow(20);
  auto* folder = new PickDirectory(valueOf(&O::outputPath), setter(&O::outputPath), true, 120, false);
  folder->setObjectName(QStringLiteral("folderMenu"));
  second->addWidget(labelledColumn(QStringLiteral("Location:"), folder, 150), 0, Qt::AlignBottom);
  auto* remove = new DeleteOriginalFileSwitch(valueOf(&O::deleteOriginalFile), setter(&O::deleteOriginalFile), 20, true);
  remove->setObjectName(QStringLiteral("deleteOriginal"));
  remove->setMinimumWidth(remove->sizeHint().width());
  second->addWidget(remove, 0, Qt::AlignBottom);
  second->addStretch(1);
  column->addLayout(second);
}
