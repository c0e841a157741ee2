#include "providers/tools/video/video_tool_frame.h"

#include <cstdlib>

#include <QFileInfo>
#include <QLocale>

#include "providers/tools/audio/audio_encoder_rules.h"
#include "utils/codec_helpers.h"
#include "utils/helpers.h"
#include "utils/task_helper/media_information.h"
#include "utils/task_helper/video_stream.h"
#include "utils/trim_times.h"

namespace VideoToolFrame {

QString ffmpegTimeText(std::chrono::microseconds time) {
  const bool negative = time.count() < 0;
  const long long total = std::llabs(time.count());
  const long long micros = total % 1000000;
  const long long seconds = (total / 1000000) % 60;
  const long long minutes = (total / 60000000) % 60;
  const long long hours = total / 3600000000LL;
  return QStringLiteral("%1%2:%3:%4.%5")
      .arg(negative ? QStringLiteral("-") : QString())
      .arg(hours)
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(seconds, 2, 10, QLatin1Char('0'))
      .arg(micros, 6, 10, QLatin1Char('0'));
}

QString trimLengthText(std::chrono::microseconds start, std::chrono::microseconds end) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
  const double seconds = static_cast<double>(millis) / 1000.0;
  QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

QStringList trimInputArguments(Trim start, Trim end) {
  if (!start) return {};
  QStringList args{QStringLiteral("-ss"), ffmpegTimeText(*start)};
  if (end) args << QStringLiteral("-to") << ffmpegTimeText(*end);
  return args;
}

QStringList trimOutputArguments(Trim start, Trim end) {
  if (!end) return {};
  return {QStringLiteral("-t"), trimLengthText(start.value_or(std::chrono::microseconds(0)), *end)};
}

QString outputExtension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

InputVideoList batchOf(const InputVideoList& selection, const InputVideoList& inputs) {
  return selection.isEmpty() ? inputs : selection;
}

InputVideoList toggleSelectAll(const InputVideoList& selection, const InputVideoList& inputs) {
  if (selection.size() == inputs.size()) return {};
  InputVideoList all;
  for (const auto& input : selection) {
    if (!all.contains(input)) all << input;
  }
  for (const auto& input : inputs) {
    if (!all.contains(input)) all << input;
  }
  return all;
}

InputVideoList inputsOf(const TaskProviderBase& provider, const QString& screenId) {
  const auto found = provider.inputVideos.find(screenId);
  return found == provider.inputVideos.end() ? InputVideoList{} : found->second;
}

bool needsEvenSize(const QString& encoder) {
  // wmv2 refuses an odd width ("width must be multiple of 2").
  return encoder == QLatin1String("libx264") || encoder == QLatin1String("libx265") || encoder == QLatin1String("wmv2");
}

QString evenSizeFilter(const MediaInformation& info, const QString& encoder) {
  if (!needsEvenSize(encoder)) return {};
  const VideoStream* video = info.firstVideoStream();
  if (!video || (video->width % 2 == 0 && video->height % 2 == 0)) return {};
  return QStringLiteral("scale=trunc(iw/2)*2:trunc(ih/2)*2");
}

QString deinterlaceFilter(const MediaInformation& info) {
  const VideoStream* video = info.firstVideoStream();
  if (!video || !video->isInterlaced()) return {};
  // bwdif on the frames flagged interlaced only: a file that mixes in progressive frames keeps them.
  return QStringLiteral("bwdif=mode=send_frame:parity=auto:deint=interlaced");
}

QString filterChain(const QStringList& steps) {
  QStringList kept;
  for (const QString& step : steps) {
    if (!step.isEmpty()) kept << step;
  }
  return kept.join(QLatin1Char(','));
}

QStringList playablePixelFormat(const MediaInformation& info, const QString& encoder) {
  QStringList playable;
  if (encoder == QLatin1String("libx264")) {
    playable = {QStringLiteral("yuv420p"), QStringLiteral("yuvj420p")};
  } else if (encoder == QLatin1String("libx265")) {
    playable = {QStringLiteral("yuv420p"), QStringLiteral("yuvj420p"), QStringLiteral("yuv420p10le")};
  } else {
    return {};
  }
  // An unknown format is left to the encoder's own choice.
  const VideoStream* video = info.firstVideoStream();
  if (!video || !video->pix_fmt || playable.contains(*video->pix_fmt)) return {};
  return {QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
}

QStringList audioCodecArguments(const MediaInformation& info, const QString& extension) {
  return getAudioCodec(extension) +
         AudioEncoderRules::keptSampleRateArguments(extension, static_cast<int>(info.sampleRate().value_or(0)));
}

QStringList keepFrameTimes(const QString& extension) {
  if (extension == QLatin1String("mpg") || extension == QLatin1String("mpeg") || extension == QLatin1String("vob")) {
    return {};
  }
  return {QStringLiteral("-fps_mode"), QStringLiteral("vfr")};
}

QString trimRangeText(std::chrono::microseconds start, std::chrono::microseconds end) {
  const TrimTimes::Shown shown = TrimTimes::shown(start, end);
  return QStringLiteral("  ") + shown.start + QStringLiteral(" - ") + shown.end;
}

}  // namespace VideoToolFrame
