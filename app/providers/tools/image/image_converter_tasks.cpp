/*
 * Plans the conversion of one image: the options are settled first, then two callbacks are handed
 * to ImageToolFrame::plan, which calls them once the output path is known. One callback builds the
 * command for that path, the other copies the settled options into the output's record.
 */
#include "providers/tools/image/image_converter_tasks.h"

#include "models/output_file.h"
#include "providers/tools/image/image_tool_frame.h"

namespace {

// resolve() dereferences all three of these defaults without a check, so each needs a value here.
ImageConverterOptions imageConverterDefaults() {
  ImageConverterOptions options;
  options.outputPath = QStringLiteral("Same as input");
  options.formatConvertTo = QStringLiteral("png");
  options.deleteOriginalFile = false;
  return options;
}

}  // namespace

ImageConverterTasks::ImageConverterTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, imageConverterDefaults()) {}

ImageConverterOptions ImageConverterTasks::resolve(const InputImage& input) const {
  const ImageConverterOptions& own = input.converterOptions;
  ImageConverterOptions resolved;
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.formatConvertTo = own.formatConvertTo.value_or(*defaults.formatConvertTo);
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  return resolved;
}

QStringList ImageConverterTasks::_getConvertArgs(const InputImage& input, const QString& outputPath) {
  // The output's extension counts as much as the input: a 12-frame GIF written as webp goes
  // through ffmpeg, while written as png it falls to the convert command, which keeps the first
  // frame.
  if (ImageToolFrame::animatesThroughFfmpeg(input, outputPath)) {
    return ImageToolFrame::animationCommand(input, outputPath, {});
  }
  return ImageToolFrame::command(input, {}, outputPath);
}

PlannedTask ImageConverterTasks::plan(const std::shared_ptr<InputImage>& input) const {
  const ImageConverterOptions resolved = resolve(*input);
  return ImageToolFrame::plan(
      kFrom, input, *resolved.outputPath, *resolved.formatConvertTo, *resolved.deleteOriginalFile,
      [input](const QString& out) { return _getConvertArgs(*input, out); },
      [resolved](OutputFile& record) { record.imageConverterOptions = resolved; });
}
