/*
 * Decides whether a video deserves an idet pass, builds the ffmpeg arguments for it and turns the
 * resulting log into a field order kept on the stream. The caller runs the process between
 * `arguments` and `apply`; nothing here starts one. The result lives in the MediaInformation
 * passed in.
 */
#include "utils/task_helper/field_reading.h"

#include <cstdint>

#include <QList>
#include <QRegularExpression>

#include "utils/task_helper/media_information.h"
#include "utils/task_helper/video_stream.h"

namespace FieldReading {

namespace {

// The first video stream as stored in the map, to be written into.
VideoStream* firstVideo(MediaInformation& info) {
  return info.videoStreams.empty() ? nullptr : &info.videoStreams.begin()->second;
}

// "30000/1001" gives about 29.97 and a plain "25" gives 25; an absent rate, or "0/0", gives 0,
// which `wanted` takes as unknown.
double framesPerSecond(const std::optional<QString>& rate) {
  if (!rate) return 0;
  const QStringList parts = rate->split(QLatin1Char('/'));
  const double num = parts.value(0).toDouble();
  const double den = parts.size() > 1 ? parts.value(1).toDouble() : 1.0;
  return den > 0 ? num / den : 0;
}

}  // namespace

bool wanted(const MediaInformation& info) {
  const VideoStream* video = info.firstVideoStream();
  if (!video || video->attachedPicture || video->isInterlaced()) return false;
  // Codecs that store whole pictures only.
  static const QStringList progressiveOnly{QStringLiteral("vp8"),  QStringLiteral("vp9"),   QStringLiteral("av1"),
                                           QStringLiteral("gif"),  QStringLiteral("png"),   QStringLiteral("apng"),
                                           QStringLiteral("webp"), QStringLiteral("theora")};
  if (progressiveOnly.contains(video->codec_name)) return false;
  static const QList<std::int64_t> interlacedHeights{480, 486, 576, 1080, 1088};
  if (!interlacedHeights.contains(video->height)) return false;
  const double rate = framesPerSecond(video->avg_frame_rate ? video->avg_frame_rate : video->r_frame_rate);
  // An unknown rate does not rule the pass out. The margin above 30 admits 30/1 and 30000/1001,
  // while 50/1 is turned away.
  return rate <= 0 || rate <= 30.5;
}

QStringList arguments(const QString& path) {
  // idet prints its counts at ffmpeg's info log level, so a quieter -loglevel here would leave
  // `fieldOrderOf` nothing to match. The null output discards the decoded frames.
  return {
      QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-i"),        path,
      QStringLiteral("-map"),         QStringLiteral("0:v:0"),    QStringLiteral("-frames:v"), QString::number(kFrames),
      QStringLiteral("-vf"),          QStringLiteral("idet"),     QStringLiteral("-an"),       QStringLiteral("-sn"),
      QStringLiteral("-dn"),          QStringLiteral("-f"),       QStringLiteral("null"),      QStringLiteral("-")};
}

std::optional<QString> fieldOrderOf(const QString& log) {
  thread_local const QRegularExpression verdict(QStringLiteral(
      R"(Multi frame detection:\s*TFF:\s*(\d+)\s*BFF:\s*(\d+)\s*Progressive:\s*(\d+)\s*Undetermined:\s*(\d+))"));
  const QRegularExpressionMatch match = verdict.match(log);
  if (!match.hasMatch()) return std::nullopt;
  // Undetermined frames are matched but not counted: TFF 30, BFF 0, Progressive 8 gives "tt",
  // whereas 3, 0, 0 is too few for a verdict.
  const int top = match.captured(1).toInt();
  const int bottom = match.captured(2).toInt();
  const int progressive = match.captured(3).toInt();
  // Most frames: a progressive clip with a few frames idet is unsure of stays as it is.
  if (top + bottom <= progressive || top + bottom < 4) return std::nullopt;
  return top >= bottom ? QStringLiteral("tt") : QStringLiteral("bb");
}

void apply(MediaInformation& info, const QString& log) {
  VideoStream* video = firstVideo(info);
  if (!video) return;
  // Assigned even without a verdict, so an earlier reading is cleared.
  video->field_reading = fieldOrderOf(log);
}

}  // namespace FieldReading
