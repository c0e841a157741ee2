/*
 * Turns one input image and its GIF compressor options into a planned ImageMagick task. Options
 * the input leaves unset are filled from the defaults, and the completed set drives both the
 * command line and the copy kept in the output record.
 */
#include "providers/mixins/image_mixins/gif_compressor_tasks.h"

#include "models/output_file.h"
#include "providers/mixins/image_mixins/image_tool_frame.h"

namespace {

// Each field must hold a value: resolve() dereferences the default before value_or runs, even when
// the input has its own setting.
ImageGifCompressorOptions gifDefaults() {
  ImageGifCompressorOptions options;
  options.outputPath = QStringLiteral("Same as input");
  options.quality = 80;
  options.deleteOriginalFile = false;
  options.preserveMetadata = false;
  return options;
}

}  // namespace

GifCompressorTasks::GifCompressorTasks(TaskProviderBase& provider) : OptionsToolTasks(provider, kFrom, gifDefaults()) {}

ImageGifCompressorOptions GifCompressorTasks::resolve(const InputImage& input) const {
  const ImageGifCompressorOptions& own = input.gifCompressorOptions;
  ImageGifCompressorOptions resolved;
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.quality = own.quality.value_or(*defaults.quality);
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  resolved.preserveMetadata = own.preserveMetadata.value_or(*defaults.preserveMetadata);
  return resolved;
}

QStringList GifCompressorTasks::_getGifCompressArgs(const InputImage& input, int quality, const QString& outputPath,
                                                    bool preserveMetadata) {
  QStringList args{QStringLiteral("-colors"), QStringLiteral("64"), QStringLiteral("-depth"), QStringLiteral("8")};
  if (!preserveMetadata) args << QStringLiteral("-strip");
  // The + binds tighter than <<, so quality 80 is passed as the single argument "80%".
  args << QStringLiteral("-quality") << QString::number(quality) + QLatin1Char('%');
  return ImageToolFrame::command(input, args, outputPath, true);
}

PlannedTask GifCompressorTasks::plan(const std::shared_ptr<InputImage>& input) const {
  const ImageGifCompressorOptions resolved = resolve(*input);
  // Both callbacks hold their own copy of the resolved options, so later edits to the input's
  // options change neither the arguments nor the record.
  return ImageToolFrame::plan(
      kFrom, input, *resolved.outputPath, QStringLiteral("gif"), *resolved.deleteOriginalFile,
      [input, resolved](const QString& out) {
        return _getGifCompressArgs(*input, *resolved.quality, out, *resolved.preserveMetadata);
      },
      [resolved](OutputFile& record) { record.imageGifCompressorOptions = resolved; });
}
