/*
 * Builds ffmpeg command lines that synthesise clips with the traits of camera, tape and broadcast
 * files, and reads such traits back with ffmpeg and ffprobe. The makers put lavfi sources first
 * and output options last, then pass the list to ffmpegMade(). The readers parse the tools' text,
 * and several of them add a test failure and return a value no real file gives when the text
 * cannot be parsed.
 */
#include "support/camera_media.h"

#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/media_fixtures.h"

namespace fixtures {

namespace {

// A 440 Hz tone at 48 kHz of `duration` seconds through `filters` (",filter,..."), in AAC.
QStringList cameraToneInput(const QString& duration, const QString& filters) {
  // `filters` is glued to the source's graph, so it must be empty or begin with a comma.
  return {"-f",   "lavfi",
          "-i",   QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(duration) + filters,
          "-c:a", "aac"};
}

const QStringList kCameraVideoCodec{"-c:v", "libx264", "-preset", "ultrafast"};

}  // namespace

QString anamorphicDisc(const QString& dir, const QString& name, QSize stored, const QString& sar, double seconds,
                       bool withTone) {
  const QStringList parts = sar.split(':');
  // `sar` must be two numbers with a colon between them. Stored 720 wide at "32:27", the picture
  // is drawn 853 wide (720 x 32 / 27 = 853.33) and then squeezed back to 720.
  const double ratio = parts.value(0).toDouble() / parts.value(1).toDouble();
  // Drawn in square pixels at the shown size, then squeezed into the stored pixels.
  const int shownWidth = static_cast<int>(std::lround(stored.width() * ratio));
  const QString duration = QString::number(seconds, 'f', 3);
  // The disc is luma 235 on 16 with a radius of a quarter of the height, 144 rows at 576. The
  // ratio is given to setsar with a slash because a colon separates options in a filter graph.
  QStringList args{"-f", "lavfi", "-i",
                   QStringLiteral("color=black:size=%1x%2:rate=25:duration=%3,format=gray,"
                                  "geq=lum='if(lt(hypot(X-W/2,Y-H/2),H/4),235,16)',"
                                  "scale=%4:%5,setsar=%6,format=yuv420p")
                       .arg(shownWidth)
                       .arg(stored.height())
                       .arg(duration)
                       .arg(stored.width())
                       .arg(stored.height())
                       .arg(QString(sar).replace(':', '/'))};
  if (withTone) args << cameraToneInput(duration, ",aformat=channel_layouts=stereo");
  args << kCameraVideoCodec << "-crf"
       << "10";
  return ffmpegMade(dir, name, args);
}

QRect brightArea(const QImage& gray) {
  // One byte per pixel lets the loop below index a row by x. The threshold of 128 lies well
  // between the disc and its background.
  const QImage picture = gray.convertToFormat(QImage::Format_Grayscale8);
  QRect area;
  for (int y = 0; y < picture.height(); ++y) {
    const uchar* row = picture.constScanLine(y);
    for (int x = 0; x < picture.width(); ++x) {
      // Uniting with the null rectangle it starts as gives the pixel itself, so the area grows
      // from the first bright pixel and stays empty without one.
      if (row[x] > 128) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

QString interlacedClip(const QString& dir, const QString& name, QSize size, int fieldRate, double seconds,
                       bool bottomFirst, const QStringList& codecArgs) {
  // The weave runs in the output's graph: frames read from a lavfi input lose their field flags,
  // and the encoder takes its field order from them.
  QStringList args{"-f",
                   "lavfi",
                   "-i",
                   QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                       .arg(size.width())
                       .arg(size.height())
                       .arg(fieldRate)
                       .arg(QString::number(seconds, 'f', 3)),
                   "-vf",
                   QStringLiteral("tinterlace=mode=%1,setfield=%2")
                       .arg(bottomFirst ? "interleave_bottom" : "interleave_top")
                       .arg(bottomFirst ? "bff" : "tff")};
  // Given after the input and the filter, so these act as output options. Two pictures go into
  // each frame: a field rate of 50 gives 25 frames a second at the full height.
  args << codecArgs;
  return ffmpegMade(dir, name, args);
}

namespace {

// Fields woven from a moving pattern at `fieldRate`, as interlacedClip weaves them, with a tone.
QStringList wovenWithTone(QSize size, int fieldRate, double seconds, bool bottomFirst) {
  // The list ends with the output's filter and names no codec, so callers can append their own
  // output options.
  const QString duration = QString::number(seconds, 'f', 3);
  return {
      "-f",
      "lavfi",
      "-i",
      QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
          .arg(size.width())
          .arg(size.height())
          .arg(fieldRate)
          .arg(duration),
      "-f",
      "lavfi",
      "-i",
      QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1,aformat=channel_layouts=stereo").arg(duration),
      "-vf",
      QStringLiteral("tinterlace=mode=%1,setfield=%2")
          .arg(bottomFirst ? "interleave_bottom" : "interleave_top")
          .arg(bottomFirst ? "bff" : "tff")};
}

}  // namespace

QString dvTape(const QString& dir, const QString& name, double seconds) {
  // 50 fields a second make the 25 frames of PAL, and `true` puts the bottom field first. The size
  // and 4:2:0 sampling are ones the DV encoder accepts for PAL.
  QStringList args = wovenWithTone(QSize(720, 576), 50, seconds, true);
  args << "-pix_fmt"
       << "yuv420p"
       << "-c:v"
       << "dvvideo"
       << "-c:a"
       << "pcm_s16le";
  return ffmpegMade(dir, name, args);
}

QString unflaggedBroadcast(const QString& dir, const QString& name, QSize size, double seconds) {
  QStringList args = wovenWithTone(size, 50, seconds, false);
  // No interlacing flags are passed to the encoder, so the frames are coded as progressive
  // although their lines come from two moments.
  args << "-c:v"
       << "mpeg2video"
       << "-b:v"
       << "4M"
       << "-c:a"
       << "mp2";
  return ffmpegMade(dir, name, args);
}

FieldLook fieldLook(const QString& video) {
  // idet prints its totals to the error stream as information when the run ends, so the log level
  // must not be lowered to errors here.
  const QString log = QString::fromUtf8(
      toolOutput("/usr/bin/ffmpeg", {"-hide_banner", "-i", video, "-map", "0:v:0", "-vf", "idet", "-f", "null", "-"},
                 QProcess::StandardError));
  static const QRegularExpression verdict(
      "Multi frame detection: TFF:\\s*(\\d+)\\s*BFF:\\s*(\\d+)\\s*Progressive:\\s*(\\d+)");
  const QRegularExpressionMatch match = verdict.match(log);
  if (!match.hasMatch()) {
    ADD_FAILURE() << "no idet verdict for " << video.toStdString();
    // The default look is -1 and -1, which a caller cannot mistake for a count of zero frames.
    return {};
  }
  // Both field orders count as interlaced: TFF 20, BFF 1 and Progressive 4 give {21, 4}.
  return {match.captured(1).toInt() + match.captured(2).toInt(), match.captured(3).toInt()};
}

QString lateSoundClip(const QString& dir, const QString& name, double videoSeconds, double soundOffset,
                      double soundSeconds) {
  // Picture and sound are encoded apart and then joined by stream copy, so the offset changes the
  // sound's timestamps and not its samples.
  const QString picture = ffmpegMade(
      dir, "picture_" + name,
      {"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=160x90:rate=24:duration=%1").arg(videoSeconds, 0, 'f', 3),
       "-c:v", "libx264", "-preset", "ultrafast"});
  const QString sound = ffmpegMade(
      dir, "sound_" + name + ".m4a",
      {"-f", "lavfi", "-i",
       QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(soundSeconds, 0, 'f', 3), "-c:a", "aac"});
  if (picture.isEmpty() || sound.isEmpty()) return {};
  // The sound stream itself starts late (as cameras and cut recordings leave it), not after silence.
  return ffmpegMade(dir, name,
                         {"-i", picture, "-itsoffset", QString::number(soundOffset, 'f', 3), "-i", sound, "-map", "0:v",
                          "-map", "1:a", "-c", "copy"});
}

QString clipWithLayout(const QString& dir, const QString& name, const QString& layout, double seconds) {
  const QString duration = QString::number(seconds, 'f', 3);
  QStringList args{"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=160x90:rate=25:duration=%1").arg(duration)};
  // With an empty layout there is no second input at all, so the file has no sound stream rather
  // than a silent one.
  if (!layout.isEmpty()) args << cameraToneInput(duration, ",aformat=channel_layouts=" + layout);
  args << kCameraVideoCodec << "-pix_fmt"
       << "yuv420p";
  return ffmpegMade(dir, name, args);
}

QString fewFramesClip(const QString& dir, const QString& name, int frames, int rate, QSize size) {
  // The source has no duration and would run on; -frames:v ends it. Ten frames at a rate of 25
  // last 0.4 s.
  return ffmpegMade(
      dir, name,
      {"-f", "lavfi", "-i",
       QStringLiteral("testsrc2=size=%1x%2:rate=%3").arg(size.width()).arg(size.height()).arg(rate), "-frames:v",
       QString::number(frames), "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
}

QString recordedAs(const QString& dir, const QString& name, QSize size, double seconds, const QStringList& deviceArgs) {
  QStringList args{
      "-f",
      "lavfi",
      "-i",
      QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(size.width()).arg(size.height()).arg(seconds),
      "-f",
      "lavfi",
      "-i",
      QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
      "-ac",
      "2"};
  // Device options come last so that they apply to the output, and can override the "-ac" "2" that
  // turns the mono tone into stereo.
  args << deviceArgs;
  return ffmpegMade(dir, name, args);
}

double streamStart(const QString& file, const QString& stream) {
  const QString text =
      QString::fromUtf8(toolOutput("/usr/bin/ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                                                        "stream=start_time", "-of", "csv=p=0", file}));
  bool ok = false;
  const double start = text.trimmed().toDouble(&ok);
  if (!ok) {
    ADD_FAILURE() << "no start time of " << stream.toStdString() << " in " << file.toStdString();
    // NaN compares false with every number, so a check on the returned time fails as well.
    return std::numeric_limits<double>::quiet_NaN();
  }
  return start;
}

int decodedFrames(const QString& file) {
  // -count_frames makes ffprobe decode the whole stream, so frames the decoder does not give out
  // are not counted.
  const QString text = QString::fromUtf8(
      toolOutput("/usr/bin/ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                      "stream=nb_read_frames", "-of", "csv=p=0", file}));
  bool ok = false;
  const int frames = text.trimmed().toInt(&ok);
  if (!ok) {
    ADD_FAILURE() << "no frame count of " << file.toStdString();
    return -1;
  }
  return frames;
}

int videoPackets(const QString& file) {
  const QString text = QString::fromUtf8(
      toolOutput("/usr/bin/ffprobe", {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries",
                                      "stream=nb_read_packets", "-of", "csv=p=0", file}));
  bool ok = false;
  // An MPEG-2 stream's side data adds a field after the count.
  const int packets = text.trimmed().section(',', 0, 0).toInt(&ok);
  if (!ok) {
    ADD_FAILURE() << "no packet count of " << file.toStdString();
    return -1;
  }
  return packets;
}

QString decodeErrors(const QString& file) {
  QProcess p;
  p.start("/usr/bin/ffmpeg", {"-v", "error", "-nostdin", "-i", file, "-f", "null", "-"});
  // A decode that fails says why, which is the answer; only a hang is a failure of its own.
  if (!awaitEnd(p)) return QStringLiteral("the decode did not end");
  return QString::fromUtf8(p.readAllStandardError()).trimmed();
}

std::vector<double> keyFrameTimes(const QString& video) {
  // Skipping non-key frames in the decoder leaves one line for each key frame it gives out.
  const QString text = QString::fromUtf8(
      toolOutput("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-skip_frame", "nokey", "-show_entries",
                                      "frame=best_effort_timestamp_time", "-of", "csv=p=0", video}));
  std::vector<double> times;
  for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
    bool ok = false;
    const double time = line.section(',', 0, 0).toDouble(&ok);
    // A line without a readable time is dropped, so the list can be shorter than the number of key
    // frames, and empty when nothing could be read.
    if (ok) times.push_back(time);
  }
  return times;
}

}  // namespace fixtures
