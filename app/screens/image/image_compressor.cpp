#include "screens/image/image_compressor.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "screens/image/image_page_parts.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/image_format_popup.h"

ImageCompressor::ImageCompressor(QWidget* parent) : ImageCompressor(TaskProvider::of(parent), parent) {}

ImageCompressor::ImageCompressor(TaskProvider* provider, QWidget* parent)
    : OptionsToolPage(provider, parent, &InputImage::compressorOptions) {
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
  QWidget* quality = optionRow(&layout);
  quality->setObjectName(QStringLiteral("qualityRow"));
  layout->addWidget(optionLabel(QStringLiteral("Quality:"), 108));
  layout->addWidget(ImagePageParts::qualityField(defaultOf(&O::quality), defaultSetter(&O::quality), 60, 30));
  layout->addSpacing(4);
  layout->addWidget(ImagePageParts::text(QStringLiteral("%")));
  layout->addStretch(1);
  layout->addWidget(optionLabel(QStringLiteral("Format:"), 60));
  auto* format = new BestForCompressImageFormat(defaultOf(&O::format), defaultSetter(&O::format), false);
  format->setObjectName(QStringLiteral("formatMenu"));
  layout->addWidget(format);

  QWidget* metadata = optionRow(&layout);
  layout->addWidget(ImagePageParts::checkbox(defaultOf(&O::preserveMetadata), defaultSetter(&O::preserveMetadata), 24,
                                             QStringLiteral("Preserve Metadata")));
  layout->addStretch(1);
  return {quality, metadata};
}

ImageCompressorInOptions::ImageCompressorInOptions(std::shared_ptr<InputImage> image, std::function<void()> onChanged,
                                                   QWidget* parent, TaskProvider* provider)
    : ToolOptionsPanel(std::move(image), &InputImage::compressorOptions, std::move(onChanged), parent, provider) {
  setObjectName(QStringLiteral("imageCompressorInOptions"));
  buildOnce();
}

void ImageCompressorInOptions::buildFor(ImageCompressorTasks&) {
  using O = ImageCompressorOptions;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  QHBoxLayout* first = panelRow(14);
  first->addWidget(labelledColumn(QStringLiteral("Quality:"),
                                  ImagePageParts::qualityField(valueOf(&O::quality), setter(&O::quality), 50, 24), 100),
                   0, Qt::AlignBottom);
  auto* format = new BestForCompressImageFormat(valueOf(&O::format), setter(&O::format), true);
  format->setObjectName(QStringLiteral("formatMenu"));
  first->addWidget(labelledColumn(QStringLiteral("Format:"), format, 100), 0, Qt::AlignBottom);
  first->addSpacing(2);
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
