/*
 * Supplies the stored GIF quality to the compressor layout in ImageSubtitleParts, which does the
 * rest. The constructor and firstTexts both pass storedGifQuality, so the tested texts and the
 * drawn ones agree; a missing quality stays nullopt.
 */
#include "widgets/output_widgets/gif_image_compressor_subtitle.h"

#include "models/output_file.h"
#include "widgets/output_widgets/image_subtitle_parts.h"

namespace {

std::optional<int> storedGifQuality(const OutputFile& f) {
  return f.imageGifCompressorOptions ? f.imageGifCompressorOptions->quality : std::nullopt;
}

}  // namespace

QStringList GifImageCompressorSubtitle::firstTexts(const OutputFile& f, bool pending) {
  return ImageSubtitleParts::compressorTexts(f, pending, storedGifQuality(f));
}

GifImageCompressorSubtitle::GifImageCompressorSubtitle(const OutputFile& f, bool pending, QWidget* parent) : QWidget(parent) {
  ImageSubtitleParts::buildCompressor(this, QStringLiteral("GIF Compressor"), f, pending, storedGifQuality(f));
}
