#include "providers/tools/image/gif_compressor_tasks.h"

#include <algorithm>
#include <cmath>

#include "models/output_file.h"
#include "providers/tools/image/image_tool_frame.h"
#include "utils/task_helper/task_helper_base.h"

namespace {

ImageGifCompressorOptions gifDefaults() {
  ImageGifCompressorOptions options;
  options.outputPath = QStringLiteral("Same as input");
  options.quality = 80;
  options.deleteOriginalFile = false;
  options.preserveMetadata = false;
  return options;
}

// "-layers Optimize" cuts the first frame down to what is not transparent; the rest of the
// canvas is then no transparent colour of the file, and ImageMagick (our thumbnails, the next
// tool) shows it in the background colour. The first frame is laid back on a transparent canvas,
// keeping the disposal the optimiser chose for it: without it a sprite that moves on a
// transparent background stays where the first frame drew it.
QStringList optimiseKeepingTheCanvas() {
  return {QStringLiteral("-layers"),
          QStringLiteral("Optimize"),
          QStringLiteral("("),
          QStringLiteral("-clone"),
          QStringLiteral("0"),
          QStringLiteral("-set"),
          QStringLiteral("option:gifCompressorDispose"),
          QStringLiteral("%D"),
          QStringLiteral("-set"),
          QStringLiteral("background"),
          QStringLiteral("none"),
          QStringLiteral("-flatten"),
          QStringLiteral("-set"),
          QStringLiteral("dispose"),
          QStringLiteral("%[gifCompressorDispose]"),
          QStringLiteral(")"),
          QStringLiteral("-swap"),
          QStringLiteral("0"),
          QStringLiteral("+delete")};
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

int GifCompressorTasks::colorsFor(int quality) {
  const int percent = std::clamp(quality, 0, 100);
  return kFewestColors + static_cast<int>(std::lround((kMostColors - kFewestColors) * percent / 100.0));
}

QStringList GifCompressorTasks::_getGifCompressArgs(const InputImage& input, int quality, const QString& outputPath,
                                                    bool preserveMetadata) {
  // GIF has no quality setting of its own: quality chooses the palette's size. One palette is
  // made for all frames together and mapped without dithering, so that what stays still stays
  // the same from frame to frame and "-layers Optimize" can store only what changes.
  // The palette is taken from every frame laid side by side in a near-square grid (frame t at
  // column t mod C, row t div C), so that each pixel counts once while the grid's sides stay
  // near the square root of all frames' area: a column of frames passes ImageMagick's limit on
  // a side (16000 pixels here) at a few dozen frames. The frames are copied into the grid, not
  // laid over it: laid over a colour, their transparent pixels would take that colour and the
  // palette would lose transparency, so that what an animation cleared came back in that colour.
  // The few empty cells of the last row take the first frame's corner colour; a transparent
  // fill would put transparency into the palette of a GIF that has none.
  if (ImageToolFrame::animatesThroughFfmpeg(input, outputPath)) {
    // The same recipe: one palette of the quality's size for all frames, not dithered; ffmpeg's
    // GIF writer stores only what changed from frame to frame.
    ImageToolFrame::AnimationRecipe recipe;
    recipe.colours = colorsFor(quality);
    recipe.dither = false;
    return ImageToolFrame::animationCommand(input, outputPath, recipe);
  }
  const QString palette = QStringLiteral("mpr:gifCompressorPalette");
  const QString columns = QStringLiteral("min(n,ceil(sqrt(n*h/w)))");
  const QString cell =
      QStringLiteral("+%[fx:(t%") + columns + QStringLiteral(")*w]+%[fx:floor(t/") + columns + QStringLiteral(")*h]");
  QStringList args{QStringLiteral("-coalesce"),
                   QStringLiteral("("),
                   QStringLiteral("-clone"),
                   QStringLiteral("0--1"),
                   QStringLiteral("-set"),
                   QStringLiteral("background"),
                   QStringLiteral("%[pixel:p{0,0}]"),
                   QStringLiteral("-set"),
                   QStringLiteral("page"),
                   cell,
                   QStringLiteral("-compose"),
                   QStringLiteral("Copy"),
                   QStringLiteral("-layers"),
                   QStringLiteral("merge"),
                   QStringLiteral("-compose"),
                   QStringLiteral("Over"),
                   QStringLiteral("+repage"),
                   QStringLiteral("+dither"),
                   QStringLiteral("-colors"),
                   QString::number(colorsFor(quality)),
                   QStringLiteral("-unique-colors"),
                   QStringLiteral("-write"),
                   palette,
                   QStringLiteral("+delete"),
                   QStringLiteral(")"),
                   QStringLiteral("+dither"),
                   QStringLiteral("-remap"),
                   palette,
                   QStringLiteral("-depth"),
                   QStringLiteral("8")};
  if (!preserveMetadata) args << ImageToolFrame::stripArguments();
  args << optimiseKeepingTheCanvas();
  return ImageToolFrame::command(input, args, outputPath, true);
}

QStringList GifCompressorTasks::_getGifCandidateArgs(const InputImage& input, const QString& outputPath,
                                                     const QString& candidatePath) {
  if (!ImageToolFrame::animatesThroughFfmpeg(input, outputPath)) return {};
  // ffmpeg's GIF always carries a table of 256 colours, codes of 8 bits and frames as large as
  // what changed: written again without loss by Tervik's own program, each frame keeps only the
  // colours and the rectangle it uses, and leaves unchanged pixels transparent or in their own
  // colour, whichever stores smaller. ffmpeg writes no metadata to keep.
  return {QLatin1String(TaskHelperBase::kPicturesProgram), QStringLiteral("gif-pack"), outputPath, candidatePath};
}

PlannedTask GifCompressorTasks::plan(const std::shared_ptr<InputImage>& input) const {
  const ImageGifCompressorOptions resolved = resolve(*input);
  return ImageToolFrame::plan(
      kFrom, input, *resolved.outputPath, QStringLiteral("gif"), *resolved.deleteOriginalFile,
      [input, resolved](const QString& out) {
        return _getGifCompressArgs(*input, *resolved.quality, out, *resolved.preserveMetadata);
      },
      [resolved](OutputFile& record) { record.imageGifCompressorOptions = resolved; }, true,
      // The candidate rewrites what the first command wrote.
      [input](const QString& out, const QString& candidate) { return _getGifCandidateArgs(*input, out, candidate); });
}
