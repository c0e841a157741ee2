#include "providers/tools/video_editor_tasks.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "models/output_file.h"
#include "providers/feedback.h"
#include "providers/tools/queue_batch.h"
#include "utils/codec_helpers.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/helpers.h"
#include "utils/plain_file_name.h"
#include "worker/run_task_args.h"

namespace {

using Ms = std::chrono::milliseconds;

long long wholeNumber(double value) { return static_cast<long long>(value); }

long long evenBelow(double side) {
  const long long cut = wholeNumber(side);
  return cut % 2 != 0 ? cut - 1 : cut;
}

const MediaInformation& infoOf(const VideoEditorOptions& options, const ClipModel& clip) {
  const auto found = options.infos.find(clip.videoFilePath);
  if (found == options.infos.end()) {
    throw std::invalid_argument("A clip's file has no probe result: " + clip.videoFilePath.toStdString());
  }
  return found->second;
}

bool isCropped(const ClipModel& clip) { return clip.cropSize.has_value() && clip.cropOffset.has_value(); }

// "N" or "N/D" with positive whole numbers and a sensible rate; what the fps filter takes.
std::optional<QString> usableRate(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  static const QRegularExpression pattern(QStringLiteral("^([1-9][0-9]{0,6})(?:/([1-9][0-9]{0,6}))?$"));
  const QRegularExpressionMatch match = pattern.match(*text);
  if (!match.hasMatch()) return std::nullopt;
  const double num = match.captured(1).toDouble();
  const double den = match.captured(2).isEmpty() ? 1.0 : match.captured(2).toDouble();
  const double rate = num / den;
  if (rate < 1 || rate > 240) return std::nullopt;
  return den == 1.0 ? match.captured(1) : *text;
}

}  // namespace

VideoEditorTasks::VideoEditorTasks(TaskProviderBase& provider) : ToolTasks(provider, kFrom) {}

QCoro::Task<void> VideoEditorTasks::addToQueue(QueueInputs) {
  throw std::invalid_argument("The video editor exports a playground, not a list of inputs");
  co_return;
}

QCoro::Task<void> VideoEditorTasks::vpAddToQueue(VideoEditorOptions options, QWidget* context) {
  try {
    if (options.clips.empty()) throw std::invalid_argument("A playground without clips cannot be exported");
    // A stored document is outside input: its name must stay a name.
    if (!isPlainFileName(options.fileName)) throw std::invalid_argument("The playground's file name is not usable");
    const QString candidate =
        QFileInfo(options.clips.front().videoFilePath).dir().filePath(options.fileName + QStringLiteral(".mp4"));

    QueueBatch batch(provider(), kFrom);
    OutputPathOptions naming;
    naming.selectedFormat = QStringLiteral("mp4");
    QCoro::Task<QString> naming_ = batch.outputPath(candidate, options.outputPath, naming);
    const QString output = co_await std::move(naming_);
    const QStringList args = _getFFmpegCommand(options, output);

    OutputFile record(kFrom, MediaInformation(), output, OutputStatus::inQueue);
    record.outputPath = output;
    const auto duration = options.totalDuration;
    record.videoEditorOptions = std::move(options);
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

int VideoEditorTasks::referenceClip(const VideoEditorOptions& options) {
  int best = -1;
  for (int i = 0; i < static_cast<int>(options.clips.size()); ++i) {
    if (best < 0 || options.clips[i].size.width() > options.clips[best].size.width()) best = i;
  }
  return best;
}

QSizeF VideoEditorTasks::outputFrame(const VideoEditorOptions& options) {
  const int reference = referenceClip(options);
  if (reference < 0) return {};
  const QSizeF fitted = adjustAspectRatio(options.clips[reference].size, options.aspectRatio);
  return QSizeF(static_cast<double>(evenBelow(fitted.width())), static_cast<double>(evenBelow(fitted.height())));
}

QString VideoEditorTasks::frameRate(const VideoEditorOptions& options) {
  const int reference = referenceClip(options);
  if (reference >= 0) {
    const auto found = options.infos.find(options.clips[reference].videoFilePath);
    if (found != options.infos.end() && !found->second.videoStreams.empty()) {
      const auto& stream = found->second.videoStreams.begin()->second;
      if (const auto rate = usableRate(stream.avg_frame_rate)) return *rate;
      if (const auto rate = usableRate(stream.r_frame_rate)) return *rate;
    }
  }
  return QString::number(kFallbackFrameRate);
}

QString VideoEditorTasks::_getScaleFilter(int width, int height, int sourceWidth, int sourceHeight) {
  const double r = static_cast<double>(sourceWidth) / sourceHeight;
  const QSizeF box = sourceWidth > sourceHeight ? QSizeF(width, static_cast<double>(wholeNumber(width / r)))
                                                : QSizeF(static_cast<double>(wholeNumber(r * height)), height);
  const double scale = std::min(width / box.width(), height / box.height());
  return QStringLiteral("scale=%1:%2").arg(evenBelow(box.width() * scale)).arg(evenBelow(box.height() * scale));
}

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
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
  return text;
}

QString VideoEditorTasks::filterGraph(const VideoEditorOptions& options) {
  if (!isPaddingColorText(options.paddingColor)) {
    throw std::invalid_argument("The playground's fill is neither \"blur\" nor a #RRGGBB colour");
  }
  const bool blur = options.paddingColor == QLatin1String("blur");
  const QSizeF frame = outputFrame(options);
  const long long W = wholeNumber(frame.width());
  const long long H = wholeNumber(frame.height());
  const QString rate = frameRate(options);
  const int n = static_cast<int>(options.clips.size());

  QString graph;
  QString concatInputs;
  for (int i = 0; i < n; ++i) {
    const ClipModel& clip = options.clips[i];
    const bool hasAudio = infoOf(options, clip).hasAudio();
    const bool cropped = isCropped(clip);
    const QSizeF source = cropped ? *clip.cropSize : clip.size;
    const long long sw = wholeNumber(source.width());
    const long long sh = wholeNumber(source.height());
    if (sw <= 0 || sh <= 0) throw std::invalid_argument("A clip has no picture size");
    const QString crop = cropped ? QStringLiteral("crop=%1:%2:%3:%4")
                                       .arg(wholeNumber(clip.cropSize->width()))
                                       .arg(wholeNumber(clip.cropSize->height()))
                                       .arg(wholeNumber(clip.cropOffset->x()))
                                       .arg(wholeNumber(clip.cropOffset->y()))
                                 : QString();
    const QString tail = QStringLiteral(",setsar=1:1,setpts=PTS-STARTPTS[v%1];").arg(i);
    if (blur) {
      const QString picture =
          (cropped ? crop + QLatin1Char(',') : QString()) +
          _getScaleFilter(static_cast<int>(W), static_cast<int>(H), static_cast<int>(sw), static_cast<int>(sh));
      graph += blurFillFilter(i, static_cast<int>(W), static_cast<int>(H), rate, kBlurFillSteps, picture) + tail;
    } else {
      graph += QStringLiteral("[%1:v]null").arg(i);
      if (cropped) graph += QLatin1Char(',') + crop;
      graph +=
          QLatin1Char(',') +
          getScaleAndPadFilter(static_cast<int>(W), static_cast<int>(H), static_cast<int>(sw), static_cast<int>(sh)) +
          QLatin1Char(':') + options.paddingColor + QStringLiteral(",fps=") + rate + tail;
    }
    graph += hasAudio ? QStringLiteral("[%1:a:%2]anull[a%1];").arg(i).arg(clip.audioTrackIndex)
                      : silenceFilter(i, secondsText(clip.end - clip.begin));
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
    args << QStringLiteral("-ss") << ffmpegTime(clip.begin) << QStringLiteral("-to") << ffmpegTime(clip.end)
         << QStringLiteral("-i") << clip.videoFilePath;
  }
  args << QStringLiteral("-filter_complex") << filterGraph(options);
  args << QStringLiteral("-map") << QStringLiteral("[outv]") << QStringLiteral("-map") << QStringLiteral("[outa]")
       << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p")
       << QStringLiteral("-t") << secondsText(options.totalDuration);
  args << outputPath;
  return args;
}
