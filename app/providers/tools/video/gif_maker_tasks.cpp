/*
 * Builds the ffmpeg command and queue entry that turn a video, or a trimmed part of it, into a
 * GIF. `queueInputs` first rewrites the frame-rate texts in the inputs and in `defaults`, then the
 * base class queues them. `plan` resolves the options, and its closure prepares a rate step and a
 * scale step that `_getGifMakerCommand` joins into one filter chain. `wholeFps` is the shared
 * reading of a rate text, so the normalized text, the stored option and the filter agree on the
 * number.
 */
#include "providers/tools/video/gif_maker_tasks.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QSize>

#include "models/output_file.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/task_helper/media_information.h"
#include "utils/task_helper/video_stream.h"
#include "worker/run_task_args.h"

namespace {

const QString kCopy = QStringLiteral("copy");

// `resolve` and `queueInputs` dereference the path, delete, rate and quality defaults unchecked,
// so these must stay set.
GifMakerOptions gifMakerDefaults() {
  GifMakerOptions options;
  options.outputPath = QStringLiteral("Same as input");
  options.deleteOriginalFile = false;
  options.framerate = QStringLiteral("10");
  options.quality = QStringLiteral("360p");
  options.resolution = kCopy;
  return options;
}

// A whole number keeps its text, a faster rate becomes the fastest a GIF plays; "copy" stays
// "copy"; a fraction loses it.
QString normalizedFps(const QString& framerate) {
  if (framerate == kCopy) return framerate;
  const int whole = GifMakerTasks::wholeFps(framerate);
  // A 0 from `wholeFps` means there is no usable rate, so "0", "0.5" and unreadable text all end
  // as "copy" and follow the source.
  return whole > 0 ? QString::number(whole) : kCopy;
}

}  // namespace

GifMakerTasks::GifMakerTasks(TaskProviderBase& provider) : OptionsToolTasks(provider, kFrom, gifMakerDefaults()) {}

// This is a plain function that returns the base's task, so the rewriting happens at the call
// itself, not when the task is awaited. It has to come before the base call, which takes over
// `inputs`.
QCoro::Task<void> GifMakerTasks::queueInputs(InputList inputs) {
  for (const auto& input : inputs) {
    std::optional<QString>& own = input->gifMakerOptions.framerate;
    // An unset rate stays unset, so the file goes on following the tool-wide one.
    if (own) own = normalizedFps(*own);
  }
  defaults.framerate = normalizedFps(*defaults.framerate);
  return OptionsToolTasks::queueInputs(std::move(inputs));
}

GifMakerOptions GifMakerTasks::resolve(const InputVideo& input) const {
  const GifMakerOptions& own = input.gifMakerOptions;
  GifMakerOptions resolved;
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.resolution = own.resolution.value_or(kCopy);
  resolved.framerate = own.framerate.value_or(*defaults.framerate);
  resolved.quality = own.quality.value_or(*defaults.quality);
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  resolved.start = own.start;
  resolved.end = own.end;
  return resolved;
}

PlannedTask GifMakerTasks::plan(const std::shared_ptr<InputVideo>& input) const {
  const GifMakerOptions resolved = resolve(*input);
  OutputPathOptions naming;
  // The output is a GIF whatever the input's container, so the format is given explicitly for the
  // naming.
  naming.selectedFormat = QStringLiteral("gif");
  return {input->path, *resolved.outputPath, naming, [input, resolved](QueueBatch& batch, const QString& out) {
            // Both steps are made from the resolved options, so the file-over-tool choice is
            // already settled here; the command itself reads only the trim from the input.
            const QStringList args = _getGifMakerCommand(*input, out, fpsFilter(*resolved.framerate),
                                                         scaleFilter(*resolved.quality, input->mediaInformation));
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, resolved.start, resolved.end);
            OutputFile record(kFrom, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->thumbnailPath;
            record.gifMakerOptions = resolved;
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path},
                      *resolved.deleteOriginalFile, {input->id});
          }};
}

int GifMakerTasks::wholeFps(const QString& framerate) {
  bool ok = false;
  const double value = framerate.trimmed().toDouble(&ok);
  // The text "inf" or "nan" parses as a number, hence the finite check. Values under 1 would
  // truncate to 0 and are turned away with the rest.
  if (!ok || !std::isfinite(value) || value < 1) return 0;
  // The limit is tested before the cast because converting a double beyond int's range is
  // undefined. "29.97" gives 29, while "60" and "1e12" give kMaxFps.
  return value >= kMaxFps ? kMaxFps : static_cast<int>(value);
}

QString GifMakerTasks::fpsFilter(const QString& framerate) {
  const int fps = wholeFps(framerate);
  // At the end the step passes the last frame on instead of rounding it away: a clip shorter
  // than one output frame would otherwise give no frame at all (and ffmpeg an empty file).
  if (fps > 0) return QStringLiteral("fps=%1:eof_action=pass").arg(fps);
  // "copy": the source's rate, unless it is faster than a GIF can play.
  return QStringLiteral("fps='min(source_fps,%1)':eof_action=pass").arg(kMaxFps);
}

QString GifMakerTasks::scaleFilter(const QString& preset) {
  if (preset == kCopy) return {};
  // The second entry of the returned list is the filter text. value() gives an empty string when
  // the list is shorter, so a preset without an entry adds no scale step.
  return getResolutionArgument(preset).value(1);
}

QString GifMakerTasks::scaleFilter(const QString& preset, const MediaInformation& info) {
  const VideoStream* video = info.firstVideoStream();
  // With square pixels, or no video stream to measure, the plain preset scale is enough; the same
  // fallback covers a shown size that is not positive.
  if (!video || video->hasSquarePixels()) return scaleFilter(preset);
  const QSize shown = video->displaySize();
  if (shown.width() <= 0 || shown.height() <= 0) return scaleFilter(preset);
  QSize size = shown;
  if (preset != kCopy) {
    const QStringList presetScale = getResolutionArgument(preset);
    // A preset the table does not know is dropped before its text is read as a height.
    if (presetScale.isEmpty()) return {};
    const int lines = preset.chopped(1).toInt();
    // As the preset scales a square picture: the height given, the width even.
    const auto width = static_cast<long long>(static_cast<double>(shown.width()) * lines / shown.height() / 2) * 2;
    // A picture shown at 853x480 with "360p" gives 639.75, halved to 319.875, cut to 319 and
    // doubled to 638: "scale=638:360". The minimum of 2 keeps a very narrow picture from getting
    // width 0.
    size = QSize(static_cast<int>(std::max(2LL, width)), lines);
  }
  // scale adjusts the pixel shape to keep the old display shape, so setsar then declares the
  // pixels square.
  return QStringLiteral("scale=%1:%2,setsar=1:1").arg(size.width()).arg(size.height());
}

int GifMakerTasks::shownFps(const QString& framerate) {
  if (framerate == kCopy) return 30;
  bool ok = false;
  const double value = framerate.toDouble(&ok);
  return ok && std::isfinite(value) ? static_cast<int>(value) : 0;
}

// The floor is 1 because `wholeFps` takes anything lower as "keep the source's rate": a typed 0 is
// stored as "1", a typed 75 as the maximum.
QString GifMakerTasks::storedFps(int typed) { return QString::number(std::clamp(typed, 1, kMaxFps)); }

QStringList GifMakerTasks::_getGifMakerCommand(const InputVideo& input, const QString& outputPath,
                                               const QString& fpsStep, const QString& scaleStep) {
  const GifMakerOptions& own = input.gifMakerOptions;
  QStringList steps;
  // Fields are woven before the rate picks frames (a GIF has no fields), and a high range is
  // mapped into the GIF's 8 bits.
  if (const QString source = VideoToolFrame::sourcePictureFilter(input.mediaInformation, QStringLiteral("gif"));
      !source.isEmpty()) {
    steps << source;
  }
  // The rate step stands before the scale step, so only frames that are kept get scaled.
  if (!fpsStep.isEmpty()) steps << fpsStep;
  if (!scaleStep.isEmpty()) steps << scaleStep;
  if (steps.isEmpty()) steps << QStringLiteral("null");

  QStringList args = VideoToolFrame::trimInputArguments(own.start, own.end);
  args << QStringLiteral("-i") << input.path;
  // The chain's end has no label, so ffmpeg sends it to the output file by itself and no "-map" is
  // needed. With rate 10 and no other step the graph is "[0]fps=10:eof_action=pass".
  args << QStringLiteral("-filter_complex") << QStringLiteral("[0]") + steps.join(QLatin1Char(','));
  args << QStringLiteral("-loop") << QStringLiteral("0");
  args << VideoToolFrame::trimOutputArguments(own.start, own.end);
  args << outputPath;
  return args;
}
