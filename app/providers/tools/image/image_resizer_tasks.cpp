/*
 * Scales images by turning a width, a height or both into a convert command or, for animations, an
 * ffmpeg filter chain. Planning settles the options, refuses bad values, then predicts the output
 * size and refuses what ImageMagick's limits would not allow; only then is the command set up. The
 * same predicted size feeds the ffmpeg route, so both routes have to agree on the rounding. The
 * limits are shared state, read before each queueing and used by the planning.
 */
#include "providers/tools/image/image_resizer_tasks.h"

#include <cmath>

#include <QFileInfo>
#include <QRegularExpression>

#include "models/output_file.h"
#include "providers/queue_refused.h"
#include "providers/tools/image/image_tool_frame.h"
#include "utils/task_helper/task_helper.h"

namespace {

// With these values untouched the tool scales to 1920 wide and lets the height follow; 1080 counts
// only once the height flag is on.
ImageResizerOptions imageResizerDefaults() {
  ImageResizerOptions options;
  options.outputPath = QStringLiteral("Same as input");
  options.width = 1920;
  options.height = 1080;
  options.backgroundColor = QStringLiteral("#FFFFFF");
  options.deleteOriginalFile = false;
  options.useWidthOnly = true;
  options.useHeightOnly = false;
  return options;
}

QString geometry(int width, int height) { return QString::number(width) + QLatin1Char('x') + QString::number(height); }

}  // namespace

ImageResizerTasks::ImageResizerTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, imageResizerDefaults()) {}

ImageResizerOptions ImageResizerTasks::resolve(const InputImage& input) const {
  const ImageResizerOptions& own = input.resizerOptions;
  ImageResizerOptions resolved;
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.width = own.width.value_or(*defaults.width);
  resolved.height = own.height.value_or(*defaults.height);
  resolved.backgroundColor = own.backgroundColor.value_or(*defaults.backgroundColor);
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  // The two flags travel together: the file's pair when it has one, else the tool's.
  const bool ownPair = own.useWidthOnly.has_value() && own.useHeightOnly.has_value();
  // Taking the flags one by one could mix two choices: a file holding only a false width flag,
  // joined to the default false height flag, would select neither side.
  resolved.useWidthOnly = ownPair ? *own.useWidthOnly : *defaults.useWidthOnly;
  resolved.useHeightOnly = ownPair ? *own.useHeightOnly : *defaults.useHeightOnly;
  return resolved;
}

QString ImageResizerTasks::refusal(const ImageResizerOptions& r) {
  // With neither flag set the width is used, as in resizeArguments() and expectedSize(). Only a
  // side in use is checked, so a height of 0 passes when scaling by width.
  const bool useWidth = r.useWidthOnly.value_or(true) || !r.useHeightOnly.value_or(false);
  const bool useHeight = r.useHeightOnly.value_or(false);
  if ((useWidth && r.width.value_or(0) <= 0) || (useHeight && r.height.value_or(0) <= 0)) {
    return QStringLiteral("Width and height must be at least 1 pixel.");
  }
  static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
  const QString color = r.backgroundColor.value_or(QString());
  // The fill matters only when both sides are given. An empty one is accepted, as it asks for
  // stretching instead of padding.
  if (useWidth && useHeight && !color.isEmpty() && !hex.match(color).hasMatch()) {
    return QStringLiteral("The padding colour is not a colour.");
  }
  return {};
}

QStringList ImageResizerTasks::resizeArguments(int width, int height, bool useWidth, bool useHeight,
                                               const QString& backgroundColor) {
  const QString resize = QStringLiteral("-resize");
  if (useHeight && !useWidth) return {resize, QLatin1Char('x') + QString::number(height)};
  if (!useHeight) return {resize, QString::number(width) + QLatin1Char('x')};
  // The exclamation mark makes ImageMagick ignore the picture's ratio.
  if (backgroundColor.isEmpty()) return {resize, geometry(width, height) + QLatin1Char('!')};
  // Without the mark the picture is fitted inside the box, then extended to fill it: 4000x3000
  // into 1920x1080 becomes 1440x1080, with 240 pixels of fill on the left and right.
  return {resize,
          geometry(width, height),
          QStringLiteral("-background"),
          backgroundColor,
          QStringLiteral("-gravity"),
          QStringLiteral("center"),
          QStringLiteral("-extent"),
          geometry(width, height)};
}

QSize ImageResizerTasks::expectedSize(QSize picture, const ImageResizerOptions& r) {
  const int width = r.width.value_or(0);
  const int height = r.height.value_or(0);
  const bool useHeight = r.useHeightOnly.value_or(false);
  const bool useWidth = r.useWidthOnly.value_or(true) || !useHeight;
  if (useWidth && useHeight) return QSize(width, height);
  // Also keeps the divisions below from a zero base.
  if (picture.width() <= 0 || picture.height() <= 0) return QSize(width, height);
  // ImageMagick scales the other side by the same factor and rounds it to the nearest pixel.
  const auto follow = [](int side, int given, int base) {
    // Halves go up: 1000x665 scaled to a width of 300 gives 199.5, so 200. Multiplying as double
    // keeps large sides from overflowing int.
    return static_cast<int>(std::floor(double(side) * given / base + 0.5));
  };
  if (useWidth) return QSize(width, follow(picture.height(), width, picture.width()));
  return QSize(follow(picture.width(), height, picture.height()), height);
}

QStringList ImageResizerTasks::_getImageResizeArgs(const InputImage& input, const ImageResizerOptions& r,
                                                   const QString& outputPath) {
  // The edits run before the resize, so the ratio is taken after them: 4000x3000 turned by 90
  // degrees is 3000x4000, and a width of 1500 then gives a height of 2000.
  const QSize picture = ImageToolFrame::editedSize(QSize(input.width, input.height), input.editorOptions);
  // The ffmpeg filters are given both sides as numbers, which needs a known picture size; without
  // one, ImageMagick works out the missing side itself.
  if (picture.width() > 0 && picture.height() > 0 && ImageToolFrame::animatesThroughFfmpeg(input, outputPath)) {
    const QSize made = expectedSize(picture, r);
    const QString size = QString::number(made.width()) + QLatin1Char(':') + QString::number(made.height());
    ImageToolFrame::AnimationRecipe recipe;
    const QString fill = r.backgroundColor.value_or(QString());
    // The flags are dereferenced here and again below, so the options must come from resolve().
    if (!(*r.useWidthOnly && *r.useHeightOnly) || fill.isEmpty()) {
      recipe.toolFilters << QStringLiteral("scale=") + size;
    } else {
      // Fitted inside and centred on the fill, as "-extent" with a centre gravity places it.
      recipe.toolFilters << QStringLiteral("scale=%1:force_original_aspect_ratio=decrease").arg(size)
                         << QStringLiteral("pad=%1:(ow-iw)/2:(oh-ih)/2:color=0x%2").arg(size, fill.mid(1));
    }
    return ImageToolFrame::animationCommand(input, outputPath, recipe);
  }
  return ImageToolFrame::command(
      input,
      resizeArguments(*r.width, *r.height, *r.useWidthOnly, *r.useHeightOnly, r.backgroundColor.value_or(QString())),
      outputPath);
}

QString ImageResizerTasks::sizeRefusal(const InputImage& input, const ImageResizerOptions& r,
                                       const MagickLimits& limits) {
  const QSize picture = ImageToolFrame::editedSize(QSize(input.width, input.height), input.editorOptions);
  const bool useHeight = r.useHeightOnly.value_or(false);
  const bool useWidth = r.useWidthOnly.value_or(true) || !useHeight;
  const bool known = picture.width() > 0 && picture.height() > 0;
  QSize made = expectedSize(picture, r);
  // For a picture of unknown size expectedSize() returns the stored pair, whose unused side means
  // nothing. It is zeroed here: a width of 1920 is judged as 1920 by 0, and the message says "1920
  // pixels wide".
  if (!(useWidth && useHeight) && !known) made = useWidth ? QSize(made.width(), 0) : QSize(0, made.height());
  const QString why = limits.refusal(made);
  if (why.isEmpty()) return {};
  const QString size = made.width() <= 0    ? QStringLiteral("%1 pixels high").arg(made.height())
                       : made.height() <= 0 ? QStringLiteral("%1 pixels wide").arg(made.width())
                                            : QStringLiteral("%1 x %2").arg(made.width()).arg(made.height());
  return QStringLiteral("%1 would become %2, %3.").arg(QFileInfo(input.path).fileName(), size, why);
}

QCoro::Task<void> ImageResizerTasks::queueInputs(InputImageList inputs) {
  QCoro::Task<MagickLimits> reading = MagickLimits::of(TaskHelper::instance().magickPath.value_or(QString()));
  // plan() checks sizes against this member, so it is filled before the base class starts
  // queueing.
  _limits = co_await std::move(reading);
  QCoro::Task<void> queued = OptionsToolTasks::queueInputs(std::move(inputs));
  co_await std::move(queued);
}

PlannedTask ImageResizerTasks::plan(const std::shared_ptr<InputImage>& input) const {
  const ImageResizerOptions resolved = resolve(*input);
  QString why = refusal(resolved);
  // The size is predicted only from values that passed the first check, and the first reason found
  // is the one reported.
  if (why.isEmpty()) why = sizeRefusal(*input, resolved, _limits);
  if (!why.isEmpty()) throw QueueRefused(why);
  // The callbacks hold the input by shared pointer, keeping it alive until they run, and the
  // options by value, so the command and the record show the same settings that were checked
  // above.
  return ImageToolFrame::plan(
      kFrom, input, *resolved.outputPath, std::nullopt, *resolved.deleteOriginalFile,
      [input, resolved](const QString& out) { return _getImageResizeArgs(*input, resolved, out); },
      [resolved](OutputFile& record) { record.imageResizerOptions = resolved; });
}
