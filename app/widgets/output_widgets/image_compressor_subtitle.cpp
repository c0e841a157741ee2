/*
 * Hands the stored image quality to the compressor layout shared through ImageSubtitleParts. The
 * same value goes to firstTexts and to the constructor, and a record without options or quality
 * yields nullopt, which the shared code shows as 0.
 */
#include "widgets/output_widgets/image_compressor_subtitle.h"

#include "models/output_file.h"
#include "widgets/output_widgets/image_subtitle_parts.h"

namespace {

std::optional<int> storedImageQuality(const OutputFile& f) {
  return f.imageCompressorOptions ? f.imageCompressorOptions->quality : std::nullopt;
}

}  // namespace

QStringList ImageCompressorSubtitle::firstTexts(const OutputFile& f, bool pending) {
  return ImageSubtitleParts::compressorTexts(f, pending, storedImageQuality(f));
}

ImageCompressorSubtitle::ImageCompressorSubtitle(const OutputFile& f, bool pending, QWidget* parent) : QWidget(parent) {
  ImageSubtitleParts::buildCompressor(this, QStringLiteral("Image Compressor"), f, pending, storedImageQuality(f));
}
