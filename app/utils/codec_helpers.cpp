/*
 * Maps a container's extension to ffmpeg encoder arguments and builds filter texts for fitting,
 * blur fills and silence. The codec functions lower-case the container themselves and compare it
 * with fixed lists. The choice for a filtered picture rests on two functions: filteredVideoCodec
 * names an encoder where ffmpeg's own pick is unwanted, and filteredVideoEncoder otherwise falls
 * back to defaultVideoEncoder. The functions keep no changing state and run nothing; they return
 * text for a command line.
 */
#include "utils/codec_helpers.h"

#include <initializer_list>

#include <QSizeF>

#include "utils/helpers.h"

namespace {

// Compares case-sensitively, so `value` must already be in lower case.
bool isOneOf(const QString& value, std::initializer_list<const char*> options) {
  for (const char* option : options) {
    if (value == QLatin1String(option)) return true;
  }
  return false;
}

}  // namespace

QStringList getVideoCodec(const QString& container) {
  const QString c = container.toLower();
  if (isOneOf(c, {"mp4", "mov", "3gp"})) return {"-c:v", "libx264"};
  if (c == QLatin1String("mkv")) return {"-c:v", "libx265"};
  if (c == QLatin1String("avi")) return {"-c:v", "mpeg4"};
  if (c == QLatin1String("flv")) return {"-c:v", "flv"};
  if (c == QLatin1String("webm")) return {"-c:v", "libvpx", "-crf", "10", "-b:v", "1M", "-auto-alt-ref", "0"};
  if (c == QLatin1String("wmv")) return {"-c:v", "wmv2"};
  if (isOneOf(c, {"mpg", "mpeg"})) return {"-c:v", "mpeg2video"};
  return {"-c:v", "copy"};
}

// These picks differ from getVideoCodec, so the two tables cannot stand in for each other: "webm"
// gives libvpx-vp9 here and libvpx there, "mpg" gives mpeg1video here and mpeg2video there.
QString defaultVideoEncoder(const QString& container) {
  const QString c = container.toLower();
  // As this system's ffmpeg chooses them (`ffmpeg -h muxer=<name>`).
  if (isOneOf(c, {"mp4", "mov", "mkv"})) return QStringLiteral("libx264");
  if (c == QLatin1String("webm")) return QStringLiteral("libvpx-vp9");
  if (c == QLatin1String("avi")) return QStringLiteral("mpeg4");
  if (c == QLatin1String("flv")) return QStringLiteral("flv");
  if (c == QLatin1String("wmv")) return QStringLiteral("msmpeg4");
  if (isOneOf(c, {"mpg", "mpeg"})) return QStringLiteral("mpeg1video");
  if (c == QLatin1String("3gp")) return QStringLiteral("h263");
  return {};
}

QStringList filteredVideoCodec(const QString& container) {
  if (container.toLower() == QLatin1String("3gp")) return {"-c:v", "libx264"};
  return {};
}

QString filteredVideoEncoder(const QString& container) {
  const QStringList named = filteredVideoCodec(container);
  // Item 1 is the encoder after "-c:v". "3gp" gives libx264 from the named arguments; "webm" has
  // none and gives libvpx-vp9; an unknown container gives an empty text.
  return named.isEmpty() ? defaultVideoEncoder(container) : named.value(1);
}

QStringList getAudioCodec(const QString& container) {
  const QString c = container.toLower();
  if (isOneOf(c, {"mp4", "mkv", "mov", "3gp"})) return {"-c:a", "aac"};
  if (isOneOf(c, {"avi", "flv"})) return {"-c:a", "mp3"};
  if (c == QLatin1String("webm")) return {"-c:a", "libopus", "-b:a", "128k"};
  if (c == QLatin1String("wmv")) return {"-c:a", "wmav2"};
  if (isOneOf(c, {"mpg", "mpeg"})) return {"-c:a", "mp2"};
  return {"-c:a", "copy"};
}

QString getSubtitleCodec(const QString& container) {
  const QString c = container.toLower();
  if (isOneOf(c, {"mp4", "mov", "mpg", "mpeg", "3gp"})) return QStringLiteral("mov_text");
  if (isOneOf(c, {"mkv", "avi"})) return QStringLiteral("ass");
  if (isOneOf(c, {"flv", "webm"})) return QStringLiteral("webvtt");
  if (c == QLatin1String("wmv")) return QStringLiteral("wmv_subtitle");
  return QStringLiteral("copy");
}

const QStringList& bitmapSubtitleCodecs() {
  // Codec names as ffprobe writes them ("codec_name"), not the decoder names (dvdsub, pgssub):
  // Blu-ray, DVD and DVB pictures, DVB teletext (decoded to pictures) and DivX XSUB.
  static const QStringList names = {QStringLiteral("hdmv_pgs_subtitle"), QStringLiteral("dvd_subtitle"),
                                    QStringLiteral("dvb_subtitle"), QStringLiteral("dvb_teletext"),
                                    QStringLiteral("xsub")};
  return names;
}

// Example for "mkv" with the streams subrip, hdmv_pgs_subtitle, ass: the second is skipped, and
// the result is -c:s:0 ass -map 0:s:0 -c:s:1 ass -map 0:s:2. The list is empty when no stream is
// kept.
QStringList getSubtitleCodecArgs(const std::vector<SubtitleStream>& subtitleStreams, const QString& container) {
  // ffmpeg has no wmv_subtitle encoder and refuses ASS in AVI and WebVTT in FLV: with any of
  // these every task with text subtitles would fail, so those outputs carry no subtitles.
  if (isOneOf(container.toLower(), {"wmv", "avi", "flv"})) return {};

  const QString codec = getSubtitleCodec(container);
  QStringList args;
  int outputPosition = 0;
  for (int inputPosition = 0; inputPosition < static_cast<int>(subtitleStreams.size()); ++inputPosition) {
    const QString& name = subtitleStreams[inputPosition].codec_name;
    // Pictures are dropped for unknown containers as well, although their codec is "copy".
    if (bitmapSubtitleCodecs().contains(name)) continue;
    // "-c:s:N" counts the output's subtitle streams, "0:s:N" the input's.
    args << QStringLiteral("-c:s:%1").arg(outputPosition) << codec << QStringLiteral("-map")
         << QStringLiteral("0:s:%1").arg(inputPosition);
    // Advances for kept streams alone, so the output numbers stay without gaps after a dropped
    // stream.
    ++outputPosition;
  }
  return args;
}

// The map's ascending keys give just the order. Keys 2 and 5 become input positions 0 and 1,
// because "0:s:N" counts subtitle streams and not all streams of the file.
QStringList getSubtitleCodecArgs(const std::map<int, SubtitleStream>& subtitleStreams, const QString& container) {
  std::vector<SubtitleStream> inOrder;
  for (const auto& [position, stream] : subtitleStreams) inOrder.push_back(stream);
  return getSubtitleCodecArgs(inOrder, container);
}

QString getScaleAndPadFilter(int width, int height, int sourceWidth, int sourceHeight) {
  // The cast keeps the fraction; dividing the two ints would turn 1920/1080 into 1.
  const double r = static_cast<double>(sourceWidth) / sourceHeight;
  // The fraction of the derived side is dropped before fitting.
  const auto whole = [](double side) { return static_cast<double>(static_cast<long long>(side)); };
  // Matches one side to the frame and derives the other, which may overshoot: a 1000x500 source in
  // a 400x400 frame has r = 2 and gives 800x400. That is why resizeWithRatio follows. A square
  // source takes the second branch.
  const QSizeF first = sourceWidth > sourceHeight ? QSizeF(whole(height * r), height) : QSizeF(width, whole(width / r));
  const QSizeF fitted = resizeWithRatio(first, QSizeF(width, height));
  // Cuts the fraction, then steps down to an even number: 405.7 becomes 405, then 404. Encoders
  // using 4:2:0 chroma need even sides. Rounding down also never enlarges the picture, and pad
  // fails if its input is larger than the frame.
  auto even = [](double side) {
    const long long cut = static_cast<long long>(side);
    return cut % 2 != 0 ? cut - 1 : cut;
  };
  return QStringLiteral("scale=%1:%2,pad=%3:%4:(%3-iw)/2:(%4-ih)/2")
      .arg(even(fitted.width()))
      .arg(even(fitted.height()))
      .arg(width)
      .arg(height);
}

// The index is part of each label, so the pieces for several inputs can share one filter graph.
// For index 2 the text starts "[2:v]fps=...,split[full2][fit2]". `lead` is put directly before
// "fps=", so a non-empty one must end with a comma.
QString blurFillFilter(int index, int width, int height, const QString& rate, int blurSteps, const QString& picture,
                       const QString& lead) {
  const QString i = QString::number(index);
  return QStringLiteral(
             "[%1:v]%8fps=%2,split[full%1][fit%1];[full%1]scale=%3:%4,gblur=sigma=%5:steps=%6[bg%1];"
             "[fit%1]%7[orginal%1];[bg%1][orginal%1]overlay=(W-w)/2:(H-h)/2")
      .arg(i, rate, QString::number(width), QString::number(height), QString::number(kBlurFillSigma),
           QString::number(blurSteps), picture, lead);
}

// anullsrc never ends by itself, so atrim sets the length. Index 1 with "2.5" and "mono" gives
// "anullsrc=channel_layout=mono:sample_rate=44100,atrim=duration=2.5[a1];".
QString silenceFilter(int index, const QString& seconds, const QString& layout) {
  return QStringLiteral("anullsrc=channel_layout=%1:sample_rate=44100,atrim=duration=%2[a%3];")
      .arg(layout, seconds)
      .arg(index);
}
