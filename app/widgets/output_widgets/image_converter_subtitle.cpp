/*
 * Picks the image converter's first-line texts and passes them, with an optional edits label, to
 * the shared two-row build.
 */
#include "widgets/output_widgets/image_converter_subtitle.h"

#include "models/output_file.h"
#include "utils/helpers.h"
#include "widgets/output_widgets/converter_subtitle.h"
#include "widgets/output_widgets/image_subtitle_parts.h"
#include "widgets/subtitle_text.h"

using namespace ImageSubtitleParts;

QStringList ImageConverterSubtitle::firstTexts(const OutputFile& f, bool pending) {
  QStringList texts{inputExtension(f)};
  if (pending) {
    const ImageConverterOptions options = f.imageConverterOptions.value_or(ImageConverterOptions{});
    // Here the size is the input's, since no output exists yet; the target format is the one asked
    // for, in capitals.
    texts << options.formatConvertTo.value_or(QString()).toUpper() << formatBytes(inputSize(f));
  } else {
    texts << QStringLiteral("→") << outputExtension(f);
    // Without output info the size would read as 0, so it is left out.
    if (f.outputImageInfo) texts << formatBytes(outputSize(f));
  }
  return shownSummaryTexts(texts);
}

ImageConverterSubtitle::ImageConverterSubtitle(const OutputFile& f, bool pending, QWidget* parent) : QWidget(parent) {
  QList<QWidget*> second;
  const QString edits = editsText(f);
  if (!edits.isEmpty()) second << new SubtitleText(edits, false, this);
  build(this, QStringLiteral("Image Converter"), firstTexts(f, pending), second, f, pending);
}
