/*
 * Builds the command that writes a picture again at a chosen quality, with settings picked by
 * format. The plan resolves the file's options against the tool-wide defaults once, then hands
 * ImageToolFrame the output format and two callbacks: one turns an output path into a command, the
 * other stores the resolved options in the output record. Animations that go through ffmpeg are
 * described by a recipe; other inputs get an argument list.
 */
#include "providers/tools/image/image_compressor_tasks.h"

#include <QFileInfo>

#include "models/output_file.h"
#include "providers/tools/image/image_tool_frame.h"

namespace {

// Every field that resolve() reads needs a value here, because it dereferences the defaults
// without checking them.
ImageCompressorOptions imageCompressorDefaults() {
  ImageCompressorOptions options;
  options.outputPath = QStringLiteral("Same as input");
  options.quality = 80;
  options.deleteOriginalFile = false;
  options.preserveMetadata = false;
  options.format = QStringLiteral("copy");
  return options;
}

// Only the text after the last dot counts, in lower case: "a.b.PNG" gives "png", and a name
// without a dot gives an empty string that matches no format.
QString extensionOf(const InputImage& input) { return QFileInfo(input.path).suffix().toLower(); }

}  // namespace

ImageCompressorTasks::ImageCompressorTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, imageCompressorDefaults()) {}

// value_or evaluates its argument even when the file has its own value, so an empty default is
// never allowed. A file with only quality 60 set resolves to 60 and takes the other fields from
// the defaults.
ImageCompressorOptions ImageCompressorTasks::resolve(const InputImage& input) const {
  const ImageCompressorOptions& own = input.compressorOptions;
  ImageCompressorOptions resolved;
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.quality = own.quality.value_or(*defaults.quality);
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  resolved.preserveMetadata = own.preserveMetadata.value_or(*defaults.preserveMetadata);
  resolved.format = own.format.value_or(*defaults.format);
  return resolved;
}

// A GIF input stays a GIF whatever format was chosen; for other inputs "copy" gives null, so no
// format is named.
std::optional<QString> ImageCompressorTasks::outputFormat(const InputImage& input, const QString& format) {
  if (extensionOf(input) == QLatin1String("gif")) return QStringLiteral("gif");
  if (format == QLatin1String("copy")) return std::nullopt;
  return format;
}

QStringList ImageCompressorTasks::compressArguments(const QString& extension, int quality, bool preserveMetadata,
                                                    const QString& format) {
  const QString f = format.toLower();
  const QString e = extension.toLower();
  const bool copy = f == QLatin1String("copy");
  const auto is = [](const QString& text, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (text == QLatin1String(name)) return true;
    }
    return false;
  };
  QStringList args;
  // The extension counts here only under "copy": a "jpg" input with format "webp" matches no
  // branch and gets just the strip and quality arguments.
  if (is(f, {"jpg", "jpeg"}) || (copy && is(e, {"jpg", "jpeg"}))) {
    args << QStringLiteral("-interlace") << QStringLiteral("Plane") << QStringLiteral("-gaussian-blur")
         << QStringLiteral("0.05") << QStringLiteral("-sampling-factor") << QStringLiteral("4:2:0");
  } else if (f == QLatin1String("png") || (copy && e == QLatin1String("png"))) {
    args << QStringLiteral("-define") << QStringLiteral("png:compression-level=9") << QStringLiteral("-define")
         << QStringLiteral("png:compression-filter=5") << QStringLiteral("-depth") << QStringLiteral("8");
  } else if (e == QLatin1String("gif")) {
    args << QStringLiteral("-colors") << QStringLiteral("64") << QStringLiteral("-depth") << QStringLiteral("8");
  }
  if (!preserveMetadata) args << ImageToolFrame::stripArguments();
  args << QStringLiteral("-quality") << QString::number(quality) + QLatin1Char('%');
  return args;
}

QStringList ImageCompressorTasks::_getCompressArgs(const InputImage& input, int quality, const QString& outputPath,
                                                   bool preserveMetadata, const QString& format) {
  if (ImageToolFrame::animatesThroughFfmpeg(input, outputPath)) {
    ImageToolFrame::AnimationRecipe recipe;
    // Keep this equal to the "-colors" value in compressArguments, so both routes give a GIF the
    // same palette limit.
    if (extensionOf(input) == QLatin1String("gif")) recipe.colours = 64;  // the GIF recipe's palette
    recipe.quality = quality;
    return ImageToolFrame::animationCommand(input, outputPath, recipe);
  }
  return ImageToolFrame::command(input, compressArguments(extensionOf(input), quality, preserveMetadata, format),
                                 outputPath, ImageToolFrame::isGif(input));
}

PlannedTask ImageCompressorTasks::plan(const std::shared_ptr<InputImage>& input) const {
  // The callbacks capture this copy by value, and the shared pointer keeps the input alive for as
  // long as they exist.
  const ImageCompressorOptions resolved = resolve(*input);
  return ImageToolFrame::plan(
      kFrom, input, *resolved.outputPath, outputFormat(*input, *resolved.format), *resolved.deleteOriginalFile,
      [input, resolved](const QString& out) {
        return _getCompressArgs(*input, *resolved.quality, out, *resolved.preserveMetadata, *resolved.format);
      },
      [resolved](OutputFile& record) { record.imageCompressorOptions = resolved; }, true);
}
