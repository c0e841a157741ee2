#include "providers/tools/video/video_resizer_tasks.h"

#include <utility>

#include <QFileInfo>

#include "models/output_file.h"
#include "providers/queue_refused.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_merger_tasks.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/codec_helpers.h"
#include "utils/helpers.h"
#include "utils/option_bounds.h"
#include "utils/task_helper/video_stream.h"
#include "utils/video_frame_limits.h"
#include "utils/video_ratio.h"
#include "worker/run_task_args.h"

namespace {

VideoReSizerOptions resizerDefaults() {
  VideoReSizerOptions options;
  options.width = 1920;
  options.height = 1080;
  options.ratio = QStringLiteral("Auto");
  options.fit = QStringLiteral("blur");
  options.outputPath = QStringLiteral("Same as input");
  options.deleteOriginalFile = false;
  return options;
}

// The ratio that couples the fields: none for "Auto" and for a name the table lacks.
std::optional<double> couplingRatio(const VideoReSizerOptions& own, const VideoReSizerOptions& tool) {
  const QString ratio = own.ratio.value_or(tool.ratio.value_or(QStringLiteral("Auto")));
  if (ratio == QLatin1String("Auto")) return std::nullopt;
  return videoRatioNumber(ratio);
}

int whole(double value) { return static_cast<int>(static_cast<long long>(value)); }

// A side coupled to a typed one stays a side a frame can have, as the typed one does.
constexpr WholeRange kResizerSide = OptionBounds::kVideoSide;

}  // namespace

VideoResizerTasks::VideoResizerTasks(TaskProviderBase& provider)
    : OptionsToolTasks(provider, kFrom, resizerDefaults()) {}

VideoReSizerOptions VideoResizerTasks::resolve(const InputVideo& input) const {
  const VideoReSizerOptions& own = input.videoReSizerOptions;
  VideoReSizerOptions resolved;
  resolved.width = own.width.value_or(*defaults.width);
  resolved.height = own.height.value_or(*defaults.height);
  resolved.ratio = own.ratio.value_or(*defaults.ratio);
  resolved.fit = own.fit.value_or(*defaults.fit);
  resolved.outputPath = own.outputPath.value_or(*defaults.outputPath);
  resolved.deleteOriginalFile = own.deleteOriginalFile.value_or(*defaults.deleteOriginalFile);
  resolved.start = own.start;
  resolved.end = own.end;
  return resolved;
}

PlannedTask VideoResizerTasks::plan(const std::shared_ptr<InputVideo>& input) const {
  const VideoReSizerOptions resolved = resolve(*input);
  const QSizeF size(*resolved.width, *resolved.height);
  // Checked before an output name is taken: a refused input leaves nothing behind.
  _getFFmpegCommand(*input, input->path, size, *resolved.fit, *resolved.ratio);
  return {input->path, *resolved.outputPath, OutputPathOptions{},
          [input, resolved, size](QueueBatch& batch, const QString& out) {
            const QStringList args = _getFFmpegCommand(*input, out, size, *resolved.fit, *resolved.ratio);
            const auto duration = QueueBatch::expectedDuration(input->mediaInformation, resolved.start, resolved.end);
            OutputFile record(kFrom, input->mediaInformation, input->path, OutputStatus::inQueue);
            record.outputPath = out;
            record.thumbnailPath = input->thumbnailPath;
            record.videoReSizerOptions = resolved;
            batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path},
                      *resolved.deleteOriginalFile, {input->id});
          }};
}

QStringList VideoResizerTasks::_getFFmpegCommand(const InputVideo& input, const QString& outputPath, QSizeF size,
                                                 const QString& fit, const QString& ratio) {
  VideoMergerTasks::checkFit(fit);
  const QSize frame = VideoMergerTasks::outputFrame(size, ratio);
  const VideoStream* video = input.mediaInformation.firstVideoStream();
  if (!video || video->width <= 0 || video->height <= 0) {
    throw QueueRefused(QStringLiteral("%1 has no video picture to resize").arg(input.path));
  }
  // The graph gets the frames upright: a phone's portrait picture is fitted as portrait, a
  // picture of other than square pixels by the shape it shows.
  const QSize picture = video->displaySize();
  const VideoReSizerOptions& own = input.videoReSizerOptions;
  const bool hasAudio = input.mediaInformation.hasAudio();
  const QString extension = VideoToolFrame::outputExtension(outputPath);
  const QString W = QString::number(frame.width());
  const QString H = QString::number(frame.height());

  const QStringList encoding = getVideoCodec(extension);
  // Interlaced fields are woven before any scaling, which would blend them into combs.
  const QString source = VideoToolFrame::sourcePictureFilter(input.mediaInformation, encoding.value(1));
  const QString lead = source.isEmpty() ? QString() : source + QLatin1Char(',');

  QStringList args = VideoToolFrame::trimInputArguments(own.start, own.end);
  args << QStringLiteral("-i") << input.path << QStringLiteral("-filter_complex");
  // No ";" after the last chain: ffmpeg reads an empty filter there and every run fails. The
  // picture is fitted by its shown shape and written with square pixels: the source's sample
  // aspect ratio on the new frame would stretch it again.
  if (fit == QLatin1String("blur")) {
    args << QStringLiteral(
                "[0:v]%4scale=%1:%2,gblur=sigma=50:steps=2[bg0];[0:v] %4%3[orginal0];"
                "[bg0][orginal0]overlay=(W-w)/2:(H-h)/2,setsar=1:1[v0]")
                .arg(
                    W, H,
                    VideoMergerTasks::_getScaleFilter(frame.width(), frame.height(), picture.width(), picture.height()),
                    lead);
  } else {
    args << QStringLiteral("[0:v]%3%1:color=%2,setsar=1:1[v0]")
                .arg(getScaleAndPadFilter(frame.width(), frame.height(), picture.width(), picture.height()), fit, lead);
  }
  args << QStringLiteral("-map") << QStringLiteral("[v0]");
  if (hasAudio) args << QStringLiteral("-map") << QStringLiteral("0:a");
  // A frame the encoder cannot make would fail only after the whole graph has run.
  if (const QString why = VideoFrameLimits::refusal(encoding.value(1), frame); !why.isEmpty()) {
    throw QueueRefused(
        QStringLiteral("%1 cannot be resized to %2 x %3: %4").arg(QFileInfo(input.path).fileName(), W, H, why));
  }
  args << encoding;
  args << VideoToolFrame::playablePixelFormat(input.mediaInformation, encoding.value(1));
  args << VideoToolFrame::seekableKeyframes();
  if (hasAudio) {
    args << VideoToolFrame::audioCodecArguments(input.mediaInformation, extension)
         << VideoToolFrame::alignedSoundArguments(input.mediaInformation, extension,
                                                  VideoToolFrame::constantFrameRate(input.mediaInformation));
  }
  args << getSubtitleCodecArgs(input.mediaInformation.subtitleStreams, extension);
  args << VideoToolFrame::keepFrameTimes(extension);
  args << VideoToolFrame::trimOutputArguments(own.start, own.end);
  args << outputPath;
  return args;
}

void VideoResizerTasks::enterWidth(VideoReSizerOptions& own, const VideoReSizerOptions& tool, int width) {
  own.width = kResizerSide.clamp(width);
  if (const auto ratio = couplingRatio(own, tool)) own.height = kResizerSide.clamp(whole(*own.width / *ratio));
}

void VideoResizerTasks::enterHeight(VideoReSizerOptions& own, const VideoReSizerOptions& tool, int height) {
  own.height = kResizerSide.clamp(height);
  if (const auto ratio = couplingRatio(own, tool)) own.width = kResizerSide.clamp(whole(*own.height * *ratio));
}

void VideoResizerTasks::chooseRatio(VideoReSizerOptions& own, const VideoReSizerOptions& tool, const QString& ratio) {
  own.ratio = ratio;
  if (!own.width) own.width = tool.width.value_or(0);
  if (!own.height) own.height = tool.height.value_or(0);
  const auto value = couplingRatio(own, tool);
  if (!value || *own.width <= 0 || *own.height <= 0) return;
  const QSizeF shaped = adjustAspectRatio(QSizeF(*own.width, *own.height), *value);
  own.width = kResizerSide.clamp(whole(shaped.width()));
  own.height = kResizerSide.clamp(whole(shaped.height()));
}
