/*
 * Exports an editor's playground as one MP4, joining its clips in a single ffmpeg run.
 * vpAddToQueue checks the document, takes an output name, builds the arguments and hands the run
 * to a QueueBatch. The widest clip sets both the frame and the frame rate. clipReading snaps each
 * cut to the frames of the clip's own file, and clipsInExport lays those lengths on the export's
 * frame grid. The input seeks, filterGraph and exportLength all work from that result, which keeps
 * picture, sound and total length in step. The builders throw on input they cannot use, and
 * vpAddToQueue turns that into an error message.
 */
#include "providers/tools/video_editor_tasks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "models/output_file.h"
#include "providers/feedback.h"
#include "providers/tools/queue_batch.h"
#include "providers/tools/video/video_tool_frame.h"
#include "utils/codec_helpers.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/helpers.h"
#include "utils/plain_file_name.h"
#include "utils/task_helper/media_information.h"
#include "utils/task_helper/video_stream.h"
#include "worker/run_task_args.h"

namespace {

using Ms = std::chrono::milliseconds;

// Cuts toward zero and does not round: 1079.9 gives 1079.
long long wholeNumber(double value) { return static_cast<long long>(value); }

// yuv420p stores one colour sample for each 2 x 2 block of pixels, so both sides have to be even:
// 853.3 is cut to 853 and then lowered to 852.
long long evenBelow(double side) {
  const long long cut = wholeNumber(side);
  return cut % 2 != 0 ? cut - 1 : cut;
}

// The result refers into options.infos, so `options` must outlive it. A clip without a probe
// result throws here, whereas uprightClipSize and frameRate fall back to a stored or fixed value.
const MediaInformation& infoOf(const VideoEditorOptions& options, const ClipModel& clip) {
  const auto found = options.infos.find(clip.videoFilePath);
  if (found == options.infos.end()) {
    throw std::invalid_argument("A clip's file has no probe result: " + clip.videoFilePath.toStdString());
  }
  return found->second;
}

// The clip's upright picture: a playground stored before its phone's turn was known holds the
// size unturned, while ffmpeg hands the graph upright frames.
QSizeF uprightClipSize(const VideoEditorOptions& options, const ClipModel& clip) {
  const auto found = options.infos.find(clip.videoFilePath);
  const VideoStream* video = found == options.infos.end() ? nullptr : found->second.firstVideoStream();
  return video ? video->turnedUpright(clip.size) : clip.size;
}

// The size and the offset count only together; a clip that has just one of them is shown whole.
bool isCropped(const ClipModel& clip) { return clip.cropSize.has_value() && clip.cropOffset.has_value(); }

// An empty result sends clipReading down its plain millisecond path.
std::optional<FrameGrid> exportGridOf(const VideoEditorOptions& options, const ClipModel& clip) {
  return FrameGrid::of(infoOf(options, clip));
}

// Seconds as the trim filters take them.
QString filterSeconds(std::chrono::microseconds value) {
  // Six decimals keep every microsecond, and the 'f' form keeps a very short time from being
  // written with an exponent.
  return QString::number(static_cast<double>(value.count()) / 1e6, 'f', 6);
}

}  // namespace

VideoEditorTasks::VideoEditorTasks(TaskProviderBase& provider) : ToolTasks(provider, kFrom) {}

QCoro::Task<void> VideoEditorTasks::addToQueue(QueueInputs) {
  throw std::invalid_argument("The video editor exports a playground, not a list of inputs");
  // Not reached, but it makes the function a coroutine: the exception is kept in the task and
  // comes out where the task is awaited.
  co_return;
}

// `options` is taken by value so that it lives in the coroutine across the awaits, while `context`
// is a bare pointer that must stay valid until the task ends. Failures inside the try are reported
// here and not passed on to the awaiting caller.
QCoro::Task<void> VideoEditorTasks::vpAddToQueue(VideoEditorOptions options, QWidget* context) {
  try {
    // Must come before front() is read for the candidate path.
    if (options.clips.empty()) throw std::invalid_argument("A playground without clips cannot be exported");
    // A stored document is outside input: its name must stay a name.
    if (!isPlainFileName(options.fileName)) throw std::invalid_argument("The playground's file name is not usable");
    // Only a proposal beside the first clip's file; the path that counts is the one
    // batch.outputPath returns.
    const QString candidate =
        QFileInfo(options.clips.front().videoFilePath).dir().filePath(options.fileName + QStringLiteral(".mp4"));

    QueueBatch batch(provider(), kFrom);
    OutputPathOptions naming;
    naming.selectedFormat = QStringLiteral("mp4");
    QCoro::Task<QString> naming_ = batch.outputPath(candidate, options.outputPath, naming);
    const QString output = co_await std::move(naming_);
    // Built before anything is added to the batch, so a playground that cannot be turned into a
    // graph leaves no record in it.
    const QStringList args = _getFFmpegCommand(options, output);

    OutputFile record(kFrom, MediaInformation(), output, OutputStatus::inQueue);
    record.outputPath = output;
    // Read before `options` is moved into the record; after that move `options` must not be used
    // again.
    const auto duration = options.totalDuration;
    record.videoEditorOptions = std::move(options);
    // No source paths are listed and the delete flag is false, where the resizer passes its
    // input's path and the user's choice: an export does not ask for its clips' files to be
    // deleted.
    batch.add(std::move(record), {RunTaskArgs(args, duration, output)}, {}, false);
    batch.requireVideoOutput();

    provider().openScreen(QStringLiteral("output"));
    QCoro::Task<void> committing = batch.commit();
    co_await std::move(committing);
  } catch (...) {
    ErrorCatcher::instance().reportException(std::current_exception());
    provider().feedback().showErrorMessage(context, QStringLiteral("Something went wrong"));
  }
}

// Returns -1 without clips. Only a strictly wider clip replaces the best one, so widths of 1280,
// 1920 and 1920 give index 1. Widths are those of the upright picture: a portrait clip stored as
// 1920 x 1080 counts as 1080 wide.
int VideoEditorTasks::referenceClip(const VideoEditorOptions& options) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(options.clips.size()); ++i) {
    if (best < 0 || uprightClipSize(options, options.clips[i]).width() >
                        uprightClipSize(options, options.clips[best]).width()) {
      best = i;
    }
  }
  return best;
}

// A crop is not looked at: the reference clip's whole upright picture counts. A 1920 x 1080 clip
// at 9:16 is fitted to 607.5 x 1080 and ends as 606 x 1080. Without clips the size returned is an
// invalid one.
QSizeF VideoEditorTasks::outputFrame(const VideoEditorOptions& options) {
  const int reference = referenceClip(options);
  if (reference < 0) return {};
  const QSizeF fitted = adjustAspectRatio(uprightClipSize(options, options.clips[reference]), options.aspectRatio);
  return QSizeF(static_cast<double>(evenBelow(fitted.width())), static_cast<double>(evenBelow(fitted.height())));
}

// Built from the same rate text that filterGraph gives to the fps filter, so the frames counted
// here and the frames ffmpeg makes follow one rate. kFallbackFrameRate has to form a valid grid,
// since the last line reads it without a test.
FrameGrid VideoEditorTasks::outputGrid(const VideoEditorOptions& options) {
  if (const std::optional<FrameGrid> grid = FrameGrid::fromRate(frameRate(options))) return *grid;
  return *FrameGrid::fromRate(QString::number(kFallbackFrameRate));
}

// Only the reference clip is asked. If it has no probe result or no grid, the fallback is used
// even when other clips have a known rate.
QString VideoEditorTasks::frameRate(const VideoEditorOptions& options) {
  const int reference = referenceClip(options);
  if (reference >= 0) {
    const auto found = options.infos.find(options.clips[reference].videoFilePath);
    if (found != options.infos.end()) {
      if (const std::optional<FrameGrid> grid = FrameGrid::of(found->second)) return grid->rateText();
    }
  }
  return QString::number(kFallbackFrameRate);
}

VideoEditorTasks::ClipReading VideoEditorTasks::clipReading(const ClipModel& clip,
                                                            const std::optional<FrameGrid>& grid) {
  const std::int64_t beginMs = std::chrono::duration_cast<Ms>(clip.begin).count();
  const std::int64_t endMs = std::chrono::duration_cast<Ms>(clip.end).count();
  const std::optional<FrameGrid::Frames> frames = grid ? grid->framesOf(beginMs, endMs) : std::nullopt;
  ClipReading reading;
  // With no frames to snap to, the cut stays at the stored times in whole milliseconds, and a
  // range that ends before it begins gets length 0.
  if (!frames) {
    const std::chrono::microseconds length = Ms(std::max<std::int64_t>(0, endMs - beginMs));
    reading.seek = Ms(beginMs);
    reading.to = Ms(endMs);
    reading.pictureEnd = length;
    reading.soundEnd = length;
    reading.length = length;
    return reading;
  }
  const std::chrono::microseconds firstStart = grid->start(frames->first);
  const std::chrono::microseconds end = grid->start(frames->last + 1);
  // Seeking half a frame early keeps a small rounding in the file's times from dropping the first
  // frame; a clip that opens on the file's first frame is held at 0. Say frame 25 starts at 1.000
  // s, frame 50 at 2.000 s, and half a frame is 20 ms. For frames 25 to 49 the seek is 0.980 s,
  // soundStart 0.020 s, pictureEnd 1.000 s and the length 1.000 s.
  reading.seek = std::max(std::chrono::microseconds(0), firstStart - grid->halfFrame());
  reading.to = end;
  // Lies midway between the start of the last wanted frame and the start of the next, so rounding
  // can neither lose the one nor let in the other. It counts from the seek, as the filters' clock
  // does.
  reading.pictureEnd = grid->start(frames->last) + grid->halfFrame() - reading.seek;
  reading.soundStart = firstStart - reading.seek;
  reading.soundEnd = end - reading.seek;
  reading.length = end - firstStart;
  return reading;
}

// The box is first made from the source's longer side, which may overshoot the frame on the other
// side, and is then shrunk to fit. For 2000 x 1600 in 1920 x 1080 the box is 1920 x 1536, the
// scale 1080 / 1536 = 0.703125 and the result 1350 x 1080. sourceHeight must not be 0.
QString VideoEditorTasks::_getScaleFilter(int width, int height, int sourceWidth, int sourceHeight) {
  const double r = static_cast<double>(sourceWidth) / sourceHeight;
  const QSizeF box = sourceWidth > sourceHeight ? QSizeF(width, static_cast<double>(wholeNumber(width / r)))
                                                : QSizeF(static_cast<double>(wholeNumber(r * height)), height);
  const double scale = std::min(width / box.width(), height / box.height());
  return QStringLiteral("scale=%1:%2").arg(evenBelow(box.width() * scale)).arg(evenBelow(box.height() * scale));
}

// A negative time is held at 0, unlike in VideoToolFrame::ffmpegTimeText, which keeps the sign.
// 3661.5 s reads "1:01:01.500000".
QString VideoEditorTasks::ffmpegTime(std::chrono::microseconds value) {
  const long long total = value.count() < 0 ? 0 : value.count();
  const long long micros = total % 1000000;
  const long long seconds = total / 1000000;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(seconds / 3600)
      .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'))
      .arg(micros, 6, 10, QLatin1Char('0'));
}

QString VideoEditorTasks::secondsText(std::chrono::microseconds value) {
  const auto ms = std::chrono::duration_cast<Ms>(value).count();
  QString text = QString::number(static_cast<double>(ms) / 1000.0, 'g', QLocale::FloatingPointShortest);
  // The 'g' form may write an exponent, and ".0" after one would spoil the number.
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

// Each clip's end is rounded on the running sum of the exact lengths, so rounding errors do not
// add up. Three clips of 0.52 s at 30 fps end at 15.6, 31.2 and 46.8 frames, rounded to 16, 31 and
// 47: they get 16, 15 and 16 frames, where rounding each alone would give 48 in all.
std::vector<VideoEditorTasks::ClipInExport> VideoEditorTasks::clipsInExport(const VideoEditorOptions& options) {
  const FrameGrid output = outputGrid(options);
  std::vector<ClipInExport> clips;
  std::chrono::microseconds framesEnd{0};
  std::int64_t exportFrames = 0;
  for (const ClipModel& clip : options.clips) {
    ClipInExport part;
    part.reading = clipReading(clip, exportGridOf(options, clip));
    // The sum takes the true length even when a clip shorter than one export frame is given a
    // whole frame below, so the clips after it can make up the difference.
    framesEnd += part.reading.length;
    // A clip of no length (an empty range) stays without frames.
    const std::int64_t end = part.reading.length.count() > 0
                                 ? std::max(exportFrames + 1, output.nearestFrame(framesEnd))
                                 : exportFrames;
    part.frames = end - exportFrames;
    // The difference of two grid starts, not a frame count times a rounded frame time, so the
    // lengths add up exactly to the start of the frame after the last.
    part.length = output.start(end) - output.start(exportFrames);
    exportFrames = end;
    clips.push_back(part);
  }
  return clips;
}

std::chrono::microseconds VideoEditorTasks::exportLength(const VideoEditorOptions& options) {
  std::chrono::microseconds frames{0};
  for (const ClipInExport& clip : clipsInExport(options)) frames += clip.length;
  // Whole milliseconds, rounded up: the last frame must start before the end.
  return Ms((frames.count() + 999) / 1000);
}

// Gives each clip a picture chain ending in [vN] and a sound chain ending in [aN], then joins the
// pairs. concat wants the same size and pixel shape from every part, hence the common W x H and
// the setsar in each tail. The index i is also ffmpeg's input number, so the clips must keep the
// order in which _getFFmpegCommand adds them.
QString VideoEditorTasks::filterGraph(const VideoEditorOptions& options) {
  // The fill is pasted into the graph as text, where a stray comma or colon would begin another
  // filter or option.
  if (!isPaddingColorText(options.paddingColor)) {
    throw std::invalid_argument("The playground's fill is neither \"blur\" nor a #RRGGBB colour");
  }
  const bool blur = options.paddingColor == QLatin1String("blur");
  const QSizeF frame = outputFrame(options);
  const long long W = wholeNumber(frame.width());
  const long long H = wholeNumber(frame.height());
  // Each export frame shows the clip's frame on screen at its time, the last one begun by then:
  // the nearest would take a frame that begins up to half a frame later, and so open a faster
  // clip on its second frame.
  const QString rate = frameRate(options) + QStringLiteral(":round=up");
  const int n = static_cast<int>(options.clips.size());
  const std::vector<ClipInExport> parts = clipsInExport(options);

  QString graph;
  QString concatInputs;
  for (int i = 0; i < n; ++i) {
    const ClipModel& clip = options.clips[i];
    const bool hasAudio = infoOf(options, clip).hasAudio();
    const bool cropped = isCropped(clip);
    // The crop runs before the scale, so the fit has to follow the shape that is left after it.
    const QSizeF source = cropped ? *clip.cropSize : uprightClipSize(options, clip);
    const long long sw = wholeNumber(source.width());
    const long long sh = wholeNumber(source.height());
    // Also protects the division by the source's height in _getScaleFilter.
    if (sw <= 0 || sh <= 0) throw std::invalid_argument("A clip has no picture size");
    const QString crop = cropped ? QStringLiteral("crop=%1:%2:%3:%4")
                                       .arg(wholeNumber(clip.cropSize->width()))
                                       .arg(wholeNumber(clip.cropSize->height()))
                                       .arg(wholeNumber(clip.cropOffset->x()))
                                       .arg(wholeNumber(clip.cropOffset->y()))
                                 : QString();
    const ClipInExport& part = parts[static_cast<std::size_t>(i)];
    const ClipReading& reading = part.reading;
    // The clip's own frames only, the first at 0 before the rate is set.
    // Fields woven and a high range mapped first, as every tool does: the export is 8-bit H.264.
    const QString sourceSteps = VideoToolFrame::sourcePictureFilter(infoOf(options, clip), QStringLiteral("libx264"),
                                                                    QStringLiteral("yuv420p"));
    const QString cut = (sourceSteps.isEmpty() ? QString() : sourceSteps + QLatin1Char(',')) +
                        QStringLiteral("trim=end=%1,setpts=PTS-STARTPTS").arg(filterSeconds(reading.pictureEnd));
    // Exactly the clip's share of the export's frames, its last frame held if the rate's
    // rounding left it one short.
    const QString tail =
        QStringLiteral(",tpad=stop=-1:stop_mode=clone,trim=end_frame=%1,setsar=1:1,setpts=PTS-STARTPTS[v%2];")
            .arg(part.frames)
            .arg(i);
    if (blur) {
      const QString picture =
          (cropped ? crop + QLatin1Char(',') : QString()) +
          _getScaleFilter(static_cast<int>(W), static_cast<int>(H), static_cast<int>(sw), static_cast<int>(sh));
      graph += blurFillFilter(i, static_cast<int>(W), static_cast<int>(H), rate, kBlurFillSteps, picture,
                              cut + QLatin1Char(',')) +
               tail;
    } else {
      // The order matters: the cut needs the source's own frame times, the scale needs the cropped
      // picture, and the frame count in the tail is in export frames, which exist only after fps.
      graph += QStringLiteral("[%1:v]").arg(i) + cut;
      if (cropped) graph += QLatin1Char(',') + crop;
      graph +=
          QLatin1Char(',') +
          getScaleAndPadFilter(static_cast<int>(W), static_cast<int>(H), static_cast<int>(sw), static_cast<int>(sh)) +
          QLatin1Char(':') + options.paddingColor + QStringLiteral(",fps=") + rate + tail;
    }
    // The sound lasts part.length, the clip's share of the export grid, and not the source's own
    // length, so it ends together with the picture. concat with a=1 needs a sound for every part,
    // which is why a clip without any gets silence of the same length.
    graph += hasAudio ? QStringLiteral("[%1:a:%2]atrim=start=%3:end=%4,asetpts=PTS-STARTPTS[a%1];")
                            .arg(i)
                            .arg(clip.audioTrackIndex)
                            .arg(filterSeconds(reading.soundStart), filterSeconds(reading.soundStart + part.length))
                      : silenceFilter(i, filterSeconds(part.length));
    // concat expects its inputs clip by clip, picture before sound.
    concatInputs += QStringLiteral("[v%1][a%1]").arg(i);
  }
  return graph + concatInputs + QStringLiteral("concat=n=%1:v=1:a=1[outv][outa]").arg(n);
}

QStringList VideoEditorTasks::_getFFmpegCommand(const VideoEditorOptions& options, const QString& outputPath) {
  if (options.clips.empty()) throw std::invalid_argument("A playground without clips cannot be exported");
  QStringList args;
  for (const ClipModel& clip : options.clips) {
    // An absolute path is always read as a local file, never as a protocol address.
    if (!QDir::isAbsolutePath(clip.videoFilePath)) {
      throw std::invalid_argument("A clip's file is not an absolute path");
    }
    // ffmpeg refuses a reading that ends before it begins.
    if (clip.end < clip.begin) throw std::invalid_argument("A clip ends before it begins");
  }
  const std::vector<ClipInExport> parts = clipsInExport(options);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The sound runs on as long as the clip's share of the export, which may end a little after
    // its last frame.
    const ClipReading& reading = parts[i].reading;
    // "-to" counts in the file's own time, in which seek + soundStart is the start of the first
    // frame. With that start at 1.000 s, a source length of 0.520 s and a share of 16 frames at 30
    // fps, reading goes on to 1.533 s instead of 1.520 s.
    const std::chrono::microseconds to = std::max(reading.to, reading.seek + reading.soundStart + parts[i].length);
    args << QStringLiteral("-ss") << ffmpegTime(reading.seek) << QStringLiteral("-to") << ffmpegTime(to)
         << QStringLiteral("-i") << options.clips[i].videoFilePath;
  }
  args << QStringLiteral("-filter_complex") << filterGraph(options);
  // The encoder and pixel format must match those filterGraph passes to sourcePictureFilter, which
  // decides from them whether a high range has to be mapped; change both places together.
  args << QStringLiteral("-map") << QStringLiteral("[outv]") << QStringLiteral("-map") << QStringLiteral("[outa]")
       << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
       << VideoToolFrame::seekableKeyframes() << QStringLiteral("-t") << secondsText(exportLength(options));
  args << outputPath;
  return args;
}
