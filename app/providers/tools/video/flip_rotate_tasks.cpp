/*
 * Turns an input's mirror and turn choices into an ffmpeg argument list and a queue entry. `plan`
 * settles the options first and hands back a closure that builds the command, the expected
 * duration and the output record once the output path is known. The command gets its picture graph
 * from `_getFlipRotationCommand` and maps that graph's "[v]" label. The file's own values are
 * applied both in `resolve` and in the command, so the two must keep the same fallback, or the
 * record would differ from what ffmpeg was told.
 */
#include "providers/tools/video/flip_rotate_tasks.h"

#include <utility>

#include "models/output_file.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/codec_helpers.h"
#include "utils/task_helper/media_information.h"
#include "worker/run_task_args.h"

namespace {

// `resolve` and `plan` dereference these five options without a check, so each needs a value here.
// Start and end stay unset, as a trim belongs to a single file.
VideoFlipRotateOptions flipRotateDefaults() {
  VideoFlipRotateOptions options;
  options.outputPath = QStringLiteral("Same as input");
  options.deleteOriginalFile = false;
  options.rotation = 0;
  options.flipHorizontal = false;
  options.flipVertical = false;
  return options;
}

}  // namespace

FlipRotateTasks::FlipRotateTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, flipRotateDefaults()) {}

VideoFlipRotateOptions FlipRotateTasks::resolve(const InputVideo& input) const {
  const VideoFlipRotateOptions& own = input.videoFlipRotateOptions;
  VideoFlipRotateOptions resolved;
  // The argument of value_or is evaluated even when the file has its own value, so an empty
  // default would be dereferenced in either case.
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  resolved.rotation = own.rotation.value_or(*defaults.rotation);
  resolved.flipHorizontal = own.flipHorizontal.value_or(*defaults.flipHorizontal);
  resolved.flipVertical = own.flipVertical.value_or(*defaults.flipVertical);
  resolved.start = own.start;
  resolved.end = own.end;
  return resolved;
}

PlannedTask FlipRotateTasks::plan(const std::shared_ptr<InputVideo>& input) const {
  const VideoFlipRotateOptions resolved = resolve(*input);
  // A copy of the tool-wide options goes into the closure, so a later change of `defaults` does
  // not reach a task already planned. The captured shared pointer keeps the input alive until the
  // closure is gone.
  const VideoFlipRotateOptions tool = defaults;
  return {input->path, *resolved.outputPath, {}, [input, resolved, tool](QueueBatch& batch, const QString& out) {
            const QStringList args =
                _getFlipRotateCommand(*input, out, *tool.rotation, *tool.flipHorizontal, *tool.flipVertical);
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, resolved.start, resolved.end);
            OutputFile record(kFrom, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->thumbnailPath;
            record.videoFlipRotateOptions = resolved;
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path},
                      *resolved.deleteOriginalFile, {input->id});
          }};
}

QStringList FlipRotateTasks::_getFlipRotateCommand(const InputVideo& input, const QString& outputPath, int rotation,
                                                   bool flipHorizontal, bool flipVertical) {
  const VideoFlipRotateOptions& own = input.videoFlipRotateOptions;
  const MediaInformation& info = input.mediaInformation;
  const QString extension = VideoToolFrame::outputExtension(outputPath);
  // Codec arguments and encoder name come from the same extension, so the even-size and
  // source-picture filters chosen below suit the encoder that really runs.
  const QStringList videoCodec = filteredVideoCodec(extension);
  const QString encoder = filteredVideoEncoder(extension);

  // ffmpeg applies options to the file named after them: this part of the trim must stand before
  // "-i", the rest before the output path.
  QStringList args = VideoToolFrame::trimInputArguments(own.start, own.end);
  args << QStringLiteral("-i") << input.path;
  args << _getFlipRotationCommand(own.rotation.value_or(rotation), own.flipHorizontal.value_or(flipHorizontal),
                                  own.flipVertical.value_or(flipVertical),
                                  VideoToolFrame::evenSizeFilter(info, encoder),
                                  VideoToolFrame::sourcePictureFilter(info, encoder));
  // A labelled graph output has to be mapped, and once one "-map" is given ffmpeg stops picking
  // streams itself. Sound is therefore mapped too, but only when there is some, since "0:a"
  // without a match is an error.
  args << QStringLiteral("-map") << QStringLiteral("[v]");
  if (info.hasAudio()) args << QStringLiteral("-map") << QStringLiteral("0:a");
  args << videoCodec << VideoToolFrame::playablePixelFormat(info, encoder) << VideoToolFrame::seekableKeyframes();
  if (info.hasAudio()) {
    args << VideoToolFrame::audioCodecArguments(info, extension)
         << VideoToolFrame::alignedSoundArguments(info, extension, VideoToolFrame::constantFrameRate(info));
  }
  // Only the subtitles the output's container can carry, as the converter keeps them.
  args << getSubtitleCodecArgs(info.subtitleStreams, extension);
  args << VideoToolFrame::keepFrameTimes(extension);
  args << VideoToolFrame::trimOutputArguments(own.start, own.end);
  args << outputPath;
  return args;
}

QStringList FlipRotateTasks::_getFlipRotationCommand(int rotation, bool flipHorizontal, bool flipVertical,
                                                     const QString& evenStep, const QString& fieldStep) {
  QStringList steps;
  // Fields are woven first: a vertical flip or a turn of interlaced lines mixes up the fields.
  if (!fieldStep.isEmpty()) steps << fieldStep;
  // Flips come before the turn, and the order shows: with a horizontal flip and 90 degrees the top
  // left corner goes to the top right, then to the bottom right. Turned first, it would end at the
  // top left again.
  if (flipHorizontal) steps << QStringLiteral("hflip");
  if (flipVertical) steps << QStringLiteral("vflip");
  // Only 90, 180 and 270 add a turn; 450 or -90 would leave the picture unturned, so such values
  // need `normalizedRotation` beforehand. "transpose=1" is a quarter turn clockwise, "transpose=2"
  // one counter-clockwise, which equals 270 clockwise.
  if (rotation == 90) steps << QStringLiteral("transpose=1");
  if (rotation == 180) steps << QStringLiteral("transpose=1") << QStringLiteral("transpose=1");
  if (rotation == 270) steps << QStringLiteral("transpose=2");
  if (!evenStep.isEmpty()) steps << evenStep;
  if (steps.isEmpty()) steps << QStringLiteral("null");
  // No ";" after the last chain: ffmpeg reads it as an empty filter and refuses the graph.
  return {QStringLiteral("-filter_complex"),
          QStringLiteral("[0:v]") + steps.join(QLatin1Char(',')) + QStringLiteral("[v]")};
}

// The remainder keeps the sign of `degrees`, so 360 is added before the second remainder: -450
// gives -90, then 270. For 90 the sum is 450, which the second remainder brings back to 90.
int FlipRotateTasks::normalizedRotation(int degrees) { return ((degrees % 360) + 360) % 360; }
