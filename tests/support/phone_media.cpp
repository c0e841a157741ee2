/*
 * Makes test clips like those a phone records (turned, with changing frame rate, in high range)
 * and measures videos for the tests. The makers put together ffmpeg arguments and run them through
 * phoneMediaMake, which returns the path, or an empty string on failure. On the measuring side
 * grayFrames decodes a video into gray pictures, which expectSamePictures compares by
 * meanDifference, while frameTimes and streamSeconds work from the packet times that ffprobe
 * lists.
 */
#include "support/phone_media.h"

#include <algorithm>
#include <cstdlib>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include "support/media_fixtures.h"

namespace fixtures {

namespace {

// Lossless, so that a picture turned by the decoder and the same picture stored turned come
// out pixel for pixel alike.
const QStringList kLosslessVideo{"-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p"};

// ffmpeg picks the container from the extension in name, and an older file of that name is
// overwritten. The path is returned only if the tool succeeded and the file is there.
QString phoneMediaMake(const QString& dir, const QString& name, const QStringList& args) {
  const QString out = QDir(dir).absoluteFilePath(name);
  QStringList all{"-hide_banner", "-loglevel", "error", "-y"};
  all << args << out;
  return runTool("/usr/bin/ffmpeg", all) && QFile::exists(out) ? out : QString();
}

// Reads the next "P5" picture of a PGM stream at `at`, moving `at` past it; null at the end.
QImage nextPgm(const QByteArray& bytes, qsizetype& at) {
  // The header is four fields parted by whitespace: "P5", width, height and the highest value. "P5
  // 320 240 255" is followed by 76800 bytes, one per pixel.
  QStringList fields;
  qsizetype i = at;
  while (fields.size() < 4 && i < bytes.size()) {
    while (i < bytes.size() && QChar(bytes[i]).isSpace()) ++i;
    const qsizetype start = i;
    while (i < bytes.size() && !QChar(bytes[i]).isSpace()) ++i;
    if (i > start) fields << QString::fromLatin1(bytes.mid(start, i - start));
  }
  if (fields.size() < 4 || fields[0] != "P5" || fields[3] != "255") return {};
  ++i;  // the one whitespace after the header
  const int width = fields[1].toInt();
  const int height = fields[2].toInt();
  // A picture cut off at the end of the stream counts as no picture, and at stays where it was.
  if (width <= 0 || height <= 0 || i + qsizetype(width) * height > bytes.size()) return {};
  QImage picture(width, height, QImage::Format_Grayscale8);
  // Copied row by row because QImage pads its rows to a multiple of four bytes, while the PGM rows
  // have no padding.
  for (int y = 0; y < height; ++y) {
    std::copy_n(bytes.constData() + i + qsizetype(y) * width, width, reinterpret_cast<char*>(picture.scanLine(y)));
  }
  at = i + qsizetype(width) * height;
  return picture;
}

}  // namespace

QString rotatedClip(const QString& dir, const QString& name, QSize stored, int degrees, double seconds,
                    bool withTone) {
  const QString length = QString::number(seconds, 'f', 3);
  QStringList args{"-f", "lavfi", "-i",
                   QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3")
                       .arg(stored.width())
                       .arg(stored.height())
                       .arg(length)};
  if (withTone) {
    args << "-f" << "lavfi" << "-i" << QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(length)
         << "-c:a" << "aac" << "-shortest";
  }
  args << kLosslessVideo;
  // Two steps: the picture is first encoded unturned, then its streams are copied and only the
  // rotation is added, so the stored pixels stay as they were. The first file remains in dir as
  // "stored_" plus name, so name must not contain a folder.
  const QString plain = phoneMediaMake(dir, "stored_" + name, args);
  if (plain.isEmpty()) return {};
  return phoneMediaMake(dir, name,
                        {"-i", plain, "-map", "0", "-c", "copy", "-metadata:s:v:0", QStringLiteral("rotate=%1").arg(degrees)});
}

QString uprightCopy(const QString& dir, const QString& name, const QString& rotated) {
  // ffmpeg turns the picture by its rotation while decoding, so encoding it again stores it
  // upright. The sound is copied unchanged.
  QStringList args{"-i", rotated, "-map", "0", "-c:a", "copy"};
  args << kLosslessVideo;
  return phoneMediaMake(dir, name, args);
}

QString variableRateClip(const QString& dir, const QString& name, QSize size, bool withTone) {
  const QString side = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
  // Three seconds at 24 frames a second and three at 60: 72 + 180 = 252 frames in 6 seconds, which
  // is also the length of the tone.
  QStringList args{"-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=24:duration=3").arg(side),
                   "-f", "lavfi", "-i", QStringLiteral("testsrc2=size=%1:rate=60:duration=3").arg(side)};
  QString graph = QStringLiteral("[0:v][1:v]concat=n=2:v=1:a=0[v]");
  if (withTone) {
    args << "-f" << "lavfi" << "-i" << "sine=frequency=440:sample_rate=48000:duration=6";
    args << "-map" << "2:a" << "-c:a" << "aac";
  }
  // vfr keeps the frames' own times; a constant rate would repeat or drop frames and even out the
  // change that this clip is for.
  args << "-filter_complex" << graph << "-map" << "[v]" << "-fps_mode" << "vfr" << "-c:v" << "libx264" << "-preset"
       << "ultrafast" << "-pix_fmt" << "yuv420p";
  return phoneMediaMake(dir, name, args);
}

QString highRangePhoneClip(const QString& dir, const QString& name, const QString& transfer, QSize size,
                           double seconds) {
  const QString duration = QString::number(seconds, 'f', 3);
  // The left half stays white and the right becomes gray. The box takes size.width() - half, so an
  // odd width leaves no gap: 641 splits into 320 and 321.
  const int half = size.width() / 2;
  // Standard-range cards taken to linear light with 1.0 at 203 cd/m2, then coded as the phone
  // codes its picture.
  const QString cards = QStringLiteral(
                            "color=c=white:size=%1x%2:rate=30:duration=%3,"
                            "drawbox=x=%4:y=0:w=%5:h=%2:color=0x808080:t=fill,format=gbrpf32le")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(duration)
                            .arg(half)
                            .arg(size.width() - half);
  // transfer is used in three places, here, in the x265 parameters and as -color_trc, so it must
  // be a name that all of them know, such as arib-std-b67. The source colours are spelled out
  // because the drawn cards carry no such tags.
  const QString coding =
      QStringLiteral("zscale=tin=bt709:pin=bt709:min=gbr:t=%1:p=bt2020:m=bt2020nc:r=tv:npl=203,format=yuv420p10le")
          .arg(transfer);
  return phoneMediaMake(
      dir, name,
      {"-f",
       "lavfi",
       "-i",
       cards,
       "-f",
       "lavfi",
       "-i",
       QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(duration),
       "-vf",
       coding,
       "-c:v",
       "libx265",
       "-preset",
       "ultrafast",
       "-x265-params",
       QStringLiteral("log-level=error:colorprim=bt2020:transfer=%1:colormatrix=bt2020nc").arg(transfer),
       "-color_primaries",
       "bt2020",
       "-color_trc",
       transfer,
       "-colorspace",
       "bt2020nc",
       "-tag:v",
       "hvc1",
       "-c:a",
       "aac",
       "-shortest"});
}

QString phone3gpClip(const QString& dir, const QString& name, const QString& rate, int sampleRate, QSize size,
                     double seconds) {
  // rate is text so that a fraction such as 30000/1001 reaches ffmpeg unrounded. The tone is
  // generated at the same sample rate as it is encoded.
  const QString duration = QString::number(seconds, 'f', 3);
  return phoneMediaMake(dir, name,
                        {"-f",
                         "lavfi",
                         "-i",
                         QStringLiteral("testsrc2=size=%1x%2:rate=%3:duration=%4")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(rate)
                             .arg(duration),
                         "-f",
                         "lavfi",
                         "-i",
                         QStringLiteral("sine=frequency=440:sample_rate=%1:duration=%2").arg(sampleRate).arg(duration),
                         "-c:v",
                         "libx264",
                         "-profile:v",
                         "baseline",
                         "-pix_fmt",
                         "yuv420p",
                         "-c:a",
                         "aac",
                         "-ac",
                         "1",
                         "-ar",
                         QString::number(sampleRate)});
}

// ffmpeg writes the pictures one after another into a single output, and nextPgm moves at from one
// to the next until it returns null.
std::vector<QImage> grayFrames(const QString& video) {
  const QByteArray bytes = toolOutput("/usr/bin/ffmpeg", {"-v", "error", "-i", video, "-map", "0:v:0", "-f",
                                                          "image2pipe", "-c:v", "pgm", "-pix_fmt", "gray", "-"});
  std::vector<QImage> frames;
  qsizetype at = 0;
  for (QImage frame = nextPgm(bytes, at); !frame.isNull(); frame = nextPgm(bytes, at)) frames.push_back(frame);
  if (frames.empty()) ADD_FAILURE() << "no frame in " << video.toStdString();
  return frames;
}

void expectSamePictures(const QString& made, const QString& reference) {
  const std::vector<QImage> frames = grayFrames(made);
  const std::vector<QImage> expected = grayFrames(reference);
  // Unequal counts end the function here, which keeps expected[i] in range below. Two unreadable
  // videos pass this line, but grayFrames has by then recorded a failure for each.
  ASSERT_EQ(frames.size(), expected.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i].size(), expected[i].size()) << "frame " << i;
    // Both went through the same lossy encoder from the same pixels: only rounding may differ.
    EXPECT_LT(meanDifference(frames[i], expected[i]), 2.0) << "frame " << i;
  }
}

double meanDifference(const QImage& a, const QImage& b) {
  // 255 is the largest mean two gray pictures can reach, so pictures of unlike size, or null ones,
  // fail any sensible limit.
  if (a.size() != b.size() || a.isNull()) return 255;
  const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
  const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
  double sum = 0;
  for (int y = 0; y < ga.height(); ++y) {
    const uchar* ra = ga.constScanLine(y);
    const uchar* rb = gb.constScanLine(y);
    for (int x = 0; x < ga.width(); ++x) sum += std::abs(int(ra[x]) - int(rb[x]));
  }
  // A difference of 4 on half of the pixels gives 2.0, which expectSamePictures no longer accepts.
  return sum / (double(ga.width()) * ga.height());
}

double meanGray(const QImage& picture, const QRect& area) {
  const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
  // Only the part of area inside the picture is summed and divided by: an area 10 wide starting at
  // x = -5 counts 5 columns. With no overlap the result is 0, the same as for black.
  const QRect inside = area & gray.rect();
  if (inside.isEmpty()) return 0;
  double sum = 0;
  // QRect's bottom() and right() are the last row and column inside, hence <= in both loops.
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const uchar* row = gray.constScanLine(y);
    for (int x = inside.left(); x <= inside.right(); ++x) sum += row[x];
  }
  return sum / (double(inside.width()) * inside.height());
}

std::vector<double> frameTimes(const QString& video) {
  const QByteArray packets = toolOutput("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                             "packet=pts_time", "-of", "csv=p=0", video});
  std::vector<double> times;
  for (const QString& line : QString::fromUtf8(packets).split('\n', Qt::SkipEmptyParts)) {
    bool ok = false;
    // Takes the first field only, in case more follow it. A packet without a time prints "N/A",
    // which does not convert and is left out.
    const double t = line.section(',', 0, 0).toDouble(&ok);
    if (ok) times.push_back(t);
  }
  // Packets come in decoding order, which differs from display order when there are B-frames.
  std::sort(times.begin(), times.end());
  return times;
}

// Length from the earliest packet start to the latest packet end, not from 0: packets at 0.50 and
// 0.54 of 0.04 each give 0.08. Without any timed packet it is 0.
double streamSeconds(const QString& file, const QString& stream) {
  const QByteArray packets = toolOutput("/usr/bin/ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                                                             "packet=pts_time,duration_time", "-of", "csv=p=0", file});
  double first = 0;
  double last = 0;
  bool any = false;
  for (const QString& line : QString::fromUtf8(packets).split('\n', Qt::SkipEmptyParts)) {
    bool timed = false;
    const double at = line.section(',', 0, 0).toDouble(&timed);
    if (!timed) continue;
    // A missing duration converts to 0, so the packet then ends where it starts.
    const double end = at + line.section(',', 1, 1).toDouble();
    // The first timed packet sets both ends. Comparing it with the initial 0 would pull the start
    // of a late stream down to 0.
    first = any ? std::min(first, at) : at;
    last = any ? std::max(last, end) : end;
    any = true;
  }
  return last - first;
}

}  // namespace fixtures
