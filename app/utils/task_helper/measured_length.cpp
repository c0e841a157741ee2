/*
 * Replaces a guessed media length with one measured by copying the first audio stream. Two
 * predicates examine the probe's messages and its parsed report, `arguments` builds the ffmpeg
 * command line, `read` turns the finished run into a `Measure`, and `apply` writes that into the
 * `MediaInformation`. No process is started here and no measurement is kept between calls, so the
 * caller carries each result to the next step.
 */
#include "utils/task_helper/measured_length.h"

#include <cmath>

#include <QRegularExpression>

#include "utils/task_helper/media_information.h"

namespace MeasuredLength {

bool isEstimated(const QString& probeMessages) {
  return probeMessages.contains(QLatin1String("Estimating duration from bitrate"));
}

bool isSoundOnly(const MediaInformation& info) {
  if (!info.hasAudio()) return false;
  // Cover art also arrives as a video stream, flagged as an attached picture, and does not count
  // as moving picture.
  for (const auto& [key, stream] : info.videoStreams) {
    if (!stream.attachedPicture) return false;
  }
  return true;
}

// `read` depends on these options: `-progress pipe:1` puts the `out_time_us=` lines on standard
// output, and level `info` lets the closing `audio:` summary reach standard error.
QStringList arguments(const QString& path) {
  return {QStringLiteral("-hide_banner"),
          QStringLiteral("-nostdin"),
          QStringLiteral("-nostats"),
          QStringLiteral("-v"),
          QStringLiteral("info"),
          QStringLiteral("-i"),
          path,
          QStringLiteral("-map"),
          QStringLiteral("0:a:0"),
          QStringLiteral("-c"),
          QStringLiteral("copy"),
          QStringLiteral("-f"),
          QStringLiteral("null"),
          QStringLiteral("-progress"),
          QStringLiteral("pipe:1"),
          QStringLiteral("-")};
}

std::optional<Measure> read(const ProcessResult& result) {
  if (result.exitCode != 0) return std::nullopt;
  thread_local const QRegularExpression reached(QStringLiteral(R"(out_time_us=(\d+))"));
  thread_local const QRegularExpression copied(QStringLiteral(R"(audio:(\d+)kB)"));
  std::optional<Measure> measure;
  // The last report is the end of the copy.
  for (auto it = reached.globalMatch(result.stdout); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    bool number = false;
    const qint64 us = match.captured(1).toLongLong(&number);
    if (number) measure = Measure{std::chrono::microseconds(us), std::nullopt};
  }
  // A length of zero counts as no measurement, since the bit rates are worked out by dividing by
  // it.
  if (!measure || measure->length.count() <= 0) return std::nullopt;
  const QRegularExpressionMatch bytes = copied.match(result.stderr);
  // ffmpeg counts them in kibibytes, rounded: a byte-exact bit rate is not needed.
  if (bytes.hasMatch()) measure->soundBytes = bytes.captured(1).toLongLong() * 1024;
  return measure;
}

namespace {

QString wholeBitsPerSecond(double bits, double seconds) {
  return QString::number(static_cast<qint64>(std::llround(bits / seconds)));
}

}  // namespace

void apply(MediaInformation& info, const Measure& measure) {
  const double seconds = std::chrono::duration<double>(measure.length).count();
  if (!(seconds > 0)) return;
  info.fileFormatInfo.duration = QString::number(seconds, 'f', 6);
  if (const std::int64_t size = info.fileSize(); size > 0) {
    // With 4,000,000 bytes over 200 s this gives 160000.
    info.fileFormatInfo.bit_rate = wholeBitsPerSecond(8.0 * static_cast<double>(size), seconds);
  }
  if (info.audioStreams.empty()) return;
  AudioStream& sound = info.audioStreams.begin()->second;
  if (measure.soundBytes && *measure.soundBytes > 0) {
    sound.bit_rate = wholeBitsPerSecond(8.0 * static_cast<double>(*measure.soundBytes), seconds);
  }
  // "1/14112000": the length in those ticks.
  const QStringList base = sound.time_base.value_or(QString()).split(QLatin1Char('/'));
  bool numerator = false;
  bool denominator = false;
  const double over = base.size() == 2 ? base[0].toDouble(&numerator) : 0;
  const double under = base.size() == 2 ? base[1].toDouble(&denominator) : 0;
  // A missing or malformed time base, or one with a zero in it, leaves `duration_ts` as the probe
  // gave it. With "1/14112000", 2.5 s becomes 35280000 ticks.
  if (numerator && denominator && over > 0 && under > 0) {
    sound.duration_ts = static_cast<std::int64_t>(std::llround(seconds * under / over));
  }
}

}  // namespace MeasuredLength
