/*
 * Turns a probe result, an encoder name or an output extension into pieces of an ffmpeg command.
 * An empty list or text means the step is not needed, so results can be appended without a test.
 * The picture side runs from sourcePictureFilter, which weaves fields before it maps the range, to
 * playablePixelFormat, whose answer also tells keepsHighDynamicRange whether a deep picture
 * survives. The sound side starts at audioCodecArguments, from whose list alignedSoundFilter reads
 * the encoder and rate to work out its shift. A few helpers for a page's selection stand beside
 * them.
 */
#include "providers/tools/video/video_tool_frame.h"

#include <cmath>
#include <cstdlib>

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "providers/tools/audio/audio_encoder_rules.h"
#include "utils/codec_helpers.h"
#include "utils/helpers.h"
#include "utils/task_helper/media_information.h"
#include "utils/task_helper/video_stream.h"
#include "utils/trim_times.h"

namespace VideoToolFrame {

// The sign is taken off first so that the divisions work on a positive count, then put back before
// the hours. Hours do not wrap into days: 90000 s reads "25:00:00.000000".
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
  // The 'f' form never switches to an exponent, so a missing point is enough to tell a whole
  // number.
  QString text = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
  if (!text.contains(QLatin1Char('.'))) text += QStringLiteral(".0");
  return text;
}

QStringList trimInputArguments(Trim start, Trim end) {
  // An end without a start adds nothing here; trimOutputArguments alone then limits the run.
  if (!start) return {};
  QStringList args{QStringLiteral("-ss"), ffmpegTimeText(*start)};
  if (end) args << QStringLiteral("-to") << ffmpegTimeText(*end);
  return args;
}

QStringList trimOutputArguments(Trim start, Trim end) {
  if (!end) return {};
  // The input seek makes the output's clock start at 0, so the limit is a length and not a
  // position: start 10 s and end 25 s give "-t 15.0". A missing start counts as 0.
  return {QStringLiteral("-t"), trimLengthText(start.value_or(std::chrono::microseconds(0)), *end)};
}

QString outputExtension(const QString& path) {
  // Taking the file name first keeps a point in a folder's name from counting; a name without a
  // point gives an empty text.
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

InputVideoList batchOf(const InputVideoList& selection, const InputVideoList& inputs) {
  return selection.isEmpty() ? inputs : selection;
}

InputVideoList toggleSelectAll(const InputVideoList& selection, const InputVideoList& inputs) {
  // The counts alone are compared, which relies on the selection holding only inputs of this list,
  // each once.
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
  // Rounds down, so 853 x 480 becomes 852 x 480. A side that is even already stays as it is.
  return QStringLiteral("scale=trunc(iw/2)*2:trunc(ih/2)*2");
}

QString deinterlaceFilter(const MediaInformation& info) {
  const VideoStream* video = info.firstVideoStream();
  if (!video || !video->isInterlaced()) return {};
  // Every frame, in the stream's own order: a file's frames often carry no interlaced flag
  // (and DV's no order), so weaving only the flagged ones left them combed.
  return QStringLiteral("bwdif=mode=send_frame:parity=%1:deint=all")
      .arg(video->isTopFieldFirst() ? QStringLiteral("tff") : QStringLiteral("bff"));
}

bool keepsHighDynamicRange(const MediaInformation& info, const QString& encoder, const QString& pixelFormat) {
  // A copied stream is not decoded, so neither its depth nor its range can change.
  if (encoder == QLatin1String("copy")) return true;
  static const QStringList deepEncoders{QStringLiteral("libx265"), QStringLiteral("libvpx-vp9"),
                                        QStringLiteral("libaom-av1"), QStringLiteral("libsvtav1"),
                                        QStringLiteral("prores_ks")};
  const VideoStream* video = info.firstVideoStream();
  if (!video || !video->pix_fmt || !deepEncoders.contains(encoder)) return false;
  // 10 or 12 bits ("yuv420p10le", "p010le", "yuv422p12le"), kept unless the format is changed.
  thread_local const QRegularExpression deep(QStringLiteral("(p010|p016|1[0-6](le|be))"));
  // Without a format from the caller, what counts is whether playablePixelFormat would force 8
  // bits. For libx265 it leaves yuv420p10le alone but turns yuv422p10le into yuv420p, so only the
  // first counts as kept.
  const bool keptDeep =
      pixelFormat.isEmpty() ? playablePixelFormat(info, encoder).isEmpty() : deep.match(pixelFormat).hasMatch();
  return deep.match(*video->pix_fmt).hasMatch() && keptDeep;
}

QString standardRangeFilter(const MediaInformation& info, const QString& encoder, const QString& pixelFormat) {
  const VideoStream* video = info.firstVideoStream();
  // isHighDynamicRange must hold only for a stream with a known color_transfer, which is read
  // below without another test. Missing primaries or matrix are taken as BT.2020.
  if (!video || !video->isHighDynamicRange() || keepsHighDynamicRange(info, encoder, pixelFormat)) return {};
  // Linear light with reference white (203 cd/m2, where phones put a white card) at 1.0, BT.709
  // primaries, highlights above half white rolled off into the range, then BT.709's curve.
  return QStringLiteral(
             "zscale=tin=%1:pin=%2:min=%3:t=linear:npl=203,format=gbrpf32le,zscale=p=bt709,"
             "tonemap=tonemap=mobius:param=0.5:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p")
      .arg(*video->color_transfer, video->color_primaries.value_or(QStringLiteral("bt2020")),
           video->color_space.value_or(QStringLiteral("bt2020nc")));
}

QString sourcePictureFilter(const MediaInformation& info, const QString& encoder, const QString& pixelFormat) {
  return filterChain({deinterlaceFilter(info), standardRangeFilter(info, encoder, pixelFormat)});
}

QStringList seekableKeyframes() {
  // n_forced counts the keyframes forced so far, so the test comes true on the first frame at or
  // after 0 s, 2 s, 4 s and so on.
  return {QStringLiteral("-force_key_frames"), QStringLiteral("expr:gte(t,n_forced*2)")};
}

double constantFrameRate(const MediaInformation& info) {
  const VideoStream* video = info.firstVideoStream();
  if (!video || !video->r_frame_rate || !video->avg_frame_rate) return 0;
  // Reads ffprobe's fractions: "30000/1001" gives about 29.97, and a plain number is divided by 1.
  // A divisor of 0, as in "0/0", gives 0, which ends as an unknown rate.
  const auto rate = [](const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    const double den = parts.size() > 1 ? parts.value(1).toDouble() : 1.0;
    return den > 0 ? parts.value(0).toDouble() / den : 0.0;
  };
  const double real = rate(*video->r_frame_rate);
  // The average may differ by a thousandth of the real rate: against 30 fps, 29.98 still passes as
  // constant, while 29.9 makes the result 0.
  const double average = rate(*video->avg_frame_rate);
  // ffprobe's two rates part for a variable rate.
  if (real <= 0 || std::abs(real - average) > real * 0.001) return 0;
  return real;
}

QString alignedSoundFilter(const MediaInformation& info, const QString& extension, double framesPerSecond) {
  static const QStringList millisecondContainers{QStringLiteral("flv"), QStringLiteral("mkv"), QStringLiteral("webm")};
  if (!info.hasAudio() || framesPerSecond <= 0 || !millisecondContainers.contains(extension)) return {};
  const QStringList sound = audioCodecArguments(info, extension);
  // Relies on the encoder's name being the second entry of the list. A name other than the two
  // tested below leaves priming at 0, and no step is made.
  const QString encoder = sound.value(1);
  // The samples each encoder puts before the sound (ffmpeg's initial padding).
  int priming = 0;
  if (encoder == QLatin1String("aac")) priming = 1024;
  if (encoder == QLatin1String("mp3")) priming = 1105;
  // A rate set by "-ar" is the one the encoder runs at, so it goes before the input's: the same
  // priming lasts longer at a lower rate.
  const qsizetype rateAt = sound.indexOf(QStringLiteral("-ar"));
  const double sampleRate =
      rateAt >= 0 ? sound.value(rateAt + 1).toDouble() : static_cast<double>(info.sampleRate().value_or(0));
  if (priming == 0 || sampleRate <= 0) return {};
  const double lead = priming / sampleRate;
  const double frame = 1.0 / framesPerSecond;
  // AAC at 48000 Hz leads by 1024 / 48000 = 0.021333 s, which is 0.64 of a frame at 30 fps and
  // rounds to one frame. The shift is 0.021333 - 0.033333 = -0.012 s, so the sound then starts
  // exactly one frame before the picture.
  const double shift = lead - std::round(lead / frame) * frame;
  // Under half a millisecond the shift would be lost in these containers' whole-millisecond times.
  if (std::abs(shift) < 0.0005) return {};
  return QStringLiteral("asetpts=PTS+(%1)/TB").arg(shift, 0, 'f', 6);
}

QStringList alignedSoundArguments(const MediaInformation& info, const QString& extension, double framesPerSecond) {
  const QString step = alignedSoundFilter(info, extension, framesPerSecond);
  if (step.isEmpty()) return {};
  return {QStringLiteral("-af"), step};
}

QString filterChain(const QStringList& steps) {
  QStringList kept;
  for (const QString& step : steps) {
    // An empty step would leave two commas in a row, which ffmpeg reads as a filter without a name
    // and refuses.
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
    // This empty answer is also what lets keepsHighDynamicRange count the deep pictures of the
    // other encoders as kept.
    return {};
  }
  // An unknown format is left to the encoder's own choice.
  const VideoStream* video = info.firstVideoStream();
  if (!video || !video->pix_fmt || playable.contains(*video->pix_fmt)) return {};
  return {QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
}

QStringList audioCodecArguments(const MediaInformation& info, const QString& extension) {
  // getAudioCodec's entries come first, which keeps the encoder where alignedSoundFilter looks for
  // it. An unknown sample rate is passed on as 0.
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
