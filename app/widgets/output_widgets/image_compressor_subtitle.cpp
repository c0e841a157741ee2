#include "widgets/output_widgets/image_compressor_subtitle.h"

#include "models/output_file.h"
#include "utils/helpers.h"
#include "widgets/output_widgets/image_subtitle_parts.h"
#include "widgets/subtitle_text.h"

using namespace ImageSubtitleParts;

QStringList ImageCompressorSubtitle::firstTexts(const OutputFile& f, bool pending) {
  QStringList texts{formatBytes(inputSize(f)), QStringLiteral("→")};
  if (pending) {
    const ImageCompressorOptions options = f.imageCompressorOptions.value_or(ImageCompressorOptions{});
    texts << QString::number(options.quality.value_or(0)) + QStringLiteral("% Quality");
  } else {
    texts << formatBytes(outputSize(f));
  }
  texts << inputExtension(f);
  return texts;
}

ImageCompressorSubtitle::ImageCompressorSubtitle(const OutputFile& f, bool pending, QWidget* parent) : QWidget(parent) {
  QList<QWidget*> second;
  if (!pending) {
    second << new SizeChangeBadge(inputSize(f), outputSize(f), this);
    const QString edits = editsText(f);
    if (!edits.isEmpty()) {
      second << new SubtitleText(edits, false, this);
    }
  }
  build(this, QStringLiteral("Image Compressor"), firstTexts(f, pending), second, f, pending);
}
