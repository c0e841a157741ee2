// Animations that carry a colour profile (a phone's Display P3 GIF or animated PNG) go through
// ffmpeg like any other: a thousand frames of 640x480 in seconds and little memory, where
// ImageMagick ran out of its cache. ffmpeg drops the profile, so the picture program writes the
// input's into the output, byte for byte, where ImageMagick puts it: a GIF's "ICCRGBG1" block,
// a WebP's "ICCP" chunk, the ICC tag of every TIFF page. The pixels stay as they are (nothing is
// converted to sRGB); a run that fails or is ended leaves no file and no ffmpeg behind.
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "images/image_test_support.h"
#include "pictures/colour_profile.h"
#include "providers/task_provider.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_tool_frame.h"
#include "support/await_task.h"
#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "support/private_mounts.h"
#include "support/process_watch.h"
#include "support/wait.h"
#include "utils/picture_frames.h"

namespace {

using image_test::ImageTest;

constexpr long kRoutesMostKilobytes = 500 * 1024;

QString routesProgramPath() { return QCoreApplication::applicationDirPath() + "/tervik-pictures"; }

QByteArray routesFileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ffmpeg's moving test pattern, `frames` long, frames shown alternately for 4 and 8 hundredths,
// as ffmpeg writes a GIF or an animated PNG, carrying the ICC profile at `profilePath`: a PNG's
// frames come over a colour still that carries it (ffmpeg keeps a picture's profile in an animated
// PNG); a GIF is given the block a phone's editor writes. `recording`: the frames of a screen
// recording instead (see image_test::screenRecording).
QString routesProfiledPattern(const QString& dir, const QString& name, const QString& format, QSize size, int frames,
                              const QString& profilePath, bool recording = false) {
  const QString times = "settb=1/100,setpts=6*N-2*mod(N\\,2)";
  const QString pattern = recording ? image_test::screenRecording(size)
                                    : QString("testsrc2=size=%1x%2:rate=25").arg(size.width()).arg(size.height());
  if (format == "apng") {
    const QString still = QDir(dir).filePath(".still-" + name);
    if (!fixtures::runTool("/usr/bin/convert", {"-size", QString("%1x%2").arg(size.width()).arg(size.height()),
                                                "gradient:red-blue", "-profile", profilePath, "PNG24:" + still})) {
      return {};
    }
    return fixtures::ffmpegMade(dir, name,
                                {"-loop",
                                 "1",
                                 "-i",
                                 still,
                                 "-f",
                                 "lavfi",
                                 "-i",
                                 pattern,
                                 "-filter_complex",
                                 "[0:v][1:v]overlay=shortest=1," + times,
                                 "-frames:v",
                                 QString::number(frames),
                                 "-fps_mode",
                                 "passthrough",
                                 "-plays",
                                 "0",
                                 "-compression_level",
                                 "1",
                                 "-f",
                                 "apng"});
  }
  const QString plain = fixtures::ffmpegMade(dir, ".plain-" + name,
                                             {"-f", "lavfi", "-i", pattern, "-frames:v", QString::number(frames), "-vf",
                                              times, "-fps_mode", "passthrough", "-f", "gif"});
  const QString path = QDir(dir).filePath(name);
  std::string why;
  if (plain.isEmpty() || !pictures::copyWithColourProfile(plain.toStdString(), path.toStdString(),
                                                          routesFileBytes(profilePath).toStdString(), why)) {
    ADD_FAILURE() << why;
    return {};
  }
  QFile::remove(plain);
  return path;
}

// Each frame's delay in hundredths, as ffprobe reads the packets of a GIF or an animated PNG.
QList<int> routesPacketDelays(const QString& path, bool apng) {
  QStringList args{"-v", "error"};
  if (apng)
    args << "-f"
         << "apng";
  args << "-select_streams"
       << "v:0"
       << "-show_entries"
       << "packet=duration_time"
       << "-of"
       << "csv=p=0" << path;
  QList<int> delays;
  for (const QString& line :
       QString::fromUtf8(fixtures::toolOutput("/usr/bin/ffprobe", args)).split('\n', Qt::SkipEmptyParts)) {
    delays << static_cast<int>(std::lround(line.trimmed().toDouble() * 100));
  }
  return delays;
}

// A WebP's chunks in order (an animation's frames are its "ANMF" chunks).
struct RoutesWebpChunk {
  QByteArray type;
  QByteArray data;
};
QList<RoutesWebpChunk> routesWebpChunks(const QString& path) {
  const QByteArray bytes = routesFileBytes(path);
  QList<RoutesWebpChunk> chunks;
  if (!bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WEBP") return chunks;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
    chunks << RoutesWebpChunk{bytes.mid(at, 4), bytes.mid(at + 8, size)};
    at += 8 + size + (size & 1);
  }
  return chunks;
}

// An animated WebP's frame delays in hundredths (stored in milliseconds).
QList<int> routesWebpDelays(const QList<RoutesWebpChunk>& chunks) {
  QList<int> delays;
  for (const RoutesWebpChunk& chunk : chunks) {
    if (chunk.type != "ANMF" || chunk.data.size() < 16) continue;
    const auto* d = reinterpret_cast<const uchar*>(chunk.data.constData());
    delays << static_cast<int>(std::lround((d[12] | d[13] << 8 | d[14] << 16) / 10.0));
  }
  return delays;
}

// A GIF's "ICCRGBG1" application block, from its introducer to its terminator, and whether it
// comes before the first frame's image.
struct RoutesGifProfileBlock {
  QByteArray bytes;
  bool beforeFirstFrame = false;
};
RoutesGifProfileBlock routesGifProfileBlock(const QString& path) {
  const QByteArray gif = routesFileBytes(path);
  RoutesGifProfileBlock found;
  if (gif.size() < 13) return found;
  const uchar packed = static_cast<uchar>(gif[10]);
  qsizetype at = 13 + ((packed & 0x80) ? 3 << ((packed & 7) + 1) : 0);
  while (at + 1 < gif.size() && gif[at] == 0x21) {
    const qsizetype start = at;
    at += 2;
    while (at < gif.size() && gif[at] != 0) at += 1 + static_cast<uchar>(gif[at]);
    ++at;
    if (gif.mid(start + 2, 9) == QByteArray("\x0bICCRGBG1")) {
      found.bytes = gif.mid(start, at - start);
      found.beforeFirstFrame = true;
      return found;
    }
  }
  const qsizetype later = gif.indexOf("\x21\xff\x0bICCRGBG1");
  if (later >= 0) found.bytes = gif.mid(later, 14);
  return found;
}

// The ICC tag (34675) of every page of a TIFF, empty for a page without one.
QList<QByteArray> routesTiffPageProfiles(const QString& path) {
  const QByteArray tiff = routesFileBytes(path);
  QList<QByteArray> profiles;
  if (!tiff.startsWith("II")) return profiles;  // written in the machine's order, little-endian here
  const auto* base = reinterpret_cast<const uchar*>(tiff.constData());
  quint32 directory = qFromLittleEndian<quint32>(base + 4);
  while (directory != 0 && directory + 2 <= quint32(tiff.size()) && profiles.size() < 100000) {
    const quint16 count = qFromLittleEndian<quint16>(base + directory);
    QByteArray profile;
    for (quint16 i = 0; i < count; ++i) {
      const uchar* entry = base + directory + 2 + 12 * i;
      if (qFromLittleEndian<quint16>(entry) != 34675) continue;
      const quint32 size = qFromLittleEndian<quint32>(entry + 4);
      profile = size <= 4 ? tiff.mid(directory + 2 + 12 * i + 8, size)
                          : tiff.mid(qFromLittleEndian<quint32>(entry + 8), size);
    }
    profiles << profile;
    directory = qFromLittleEndian<quint32>(base + directory + 2 + 12 * count);
  }
  return profiles;
}

// The block ImageMagick writes for `profilePath` in a GIF.
QByteArray routesMagickGifProfileBlock(const QString& dir, const QString& profilePath) {
  const QString made = image_test::makePicture(dir, "magick-profiled.gif",
                                               {"-size", "8x8", "xc:red", "xc:blue", "-profile", profilePath});
  return routesGifProfileBlock(made).bytes;
}

struct RoutesProfiledCase {
  const char* name;
  const char* format;  // of the input: "gif" or "apng"
  QSize size;
  int frames;
  const char* screen;
  TaskFrom from;
  std::function<void(TaskProvider&)> choose;
  const char* outputSuffix;
};

void PrintTo(const RoutesProfiledCase& c, std::ostream* os) { *os << c.name; }

class ProfiledAnimation : public ImageTest, public ::testing::WithParamInterface<RoutesProfiledCase> {};

TEST_P(ProfiledAnimation, KeepsFramesDelaysAndTheProfileWithinTheMemoryBudget) {
  const RoutesProfiledCase& c = GetParam();
  const QString dir = folder("in");
  const QString profilePath = image_test::displayP3Profile(folder("profile"));
  const QByteArray profile = routesFileBytes(profilePath);
  const bool apng = QString(c.format) == "apng";
  const QString source =
      routesProfiledPattern(dir, QString(c.name) + (apng ? ".png" : ".gif"), c.format, c.size, c.frames, profilePath,
                            !apng);
  ASSERT_FALSE(source.isEmpty());
  ASSERT_EQ(image_test::colourProfile(source), profile) << "the fixture carries its profile";
  const QList<int> before = routesPacketDelays(source, apng);
  ASSERT_EQ(before.size(), c.frames) << "the fixture";
  ASSERT_EQ(before.value(1), 8) << "the fixture";

  auto provider = makeProvider();
  if (c.choose) c.choose(*provider);
  const OutputFile row = runOne(*provider, c.screen, c.from, source);
  const long peak = test_support::childrenPeakKilobytes();
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  const QString out = *row.outputPath;
  ASSERT_EQ(QFileInfo(out).suffix(), c.outputSuffix);
  EXPECT_LT(peak, kRoutesMostKilobytes) << "the largest child process's peak, in kilobytes";
  const PictureFrames::Frames made = PictureFrames::read(out);
  EXPECT_EQ(made.count, c.frames);
  const QString suffix = c.outputSuffix;
  if (suffix == "gif") {
    const QList<int> after = routesPacketDelays(out, false);
    ASSERT_EQ(after.size(), c.frames);
    // The last has no next frame to be measured against in ffprobe's reading.
    EXPECT_EQ(after.mid(0, c.frames - 1), before.mid(0, c.frames - 1));
    const RoutesGifProfileBlock block = routesGifProfileBlock(out);
    EXPECT_EQ(block.bytes, routesMagickGifProfileBlock(folder("magick"), profilePath))
        << "the block ImageMagick writes for the same profile";
    EXPECT_TRUE(block.beforeFirstFrame);
    EXPECT_TRUE(made.colourProfile);
    EXPECT_EQ(made.plays, PictureFrames::read(source).plays) << "the loop block before it is kept";
    EXPECT_EQ(image_test::colourProfile(out), profile);
  } else if (suffix == "webp") {
    const QList<RoutesWebpChunk> chunks = routesWebpChunks(out);
    ASSERT_GE(chunks.size(), 3);
    EXPECT_EQ(chunks[0].type, "VP8X");
    EXPECT_TRUE(chunks[0].data.size() == 10 && (chunks[0].data[0] & 0x20)) << "the header names a colour profile";
    EXPECT_EQ(chunks[1].type, "ICCP") << "the profile follows the header";
    EXPECT_EQ(chunks[1].data, profile);
    // Every frame but the last, whose length the WebP writer sets itself.
    const QList<int> after = routesWebpDelays(chunks);
    ASSERT_EQ(after.size(), c.frames);
    EXPECT_EQ(after.mid(0, c.frames - 1), before.mid(0, c.frames - 1));
  } else {
    const QList<QByteArray> pages = routesTiffPageProfiles(out);
    ASSERT_EQ(pages.size(), c.frames);
    EXPECT_EQ(pages.count(profile), c.frames) << "every page carries the profile";
    EXPECT_EQ(image_test::colourProfile(out), profile);
  }
}

void routesConvertTo(TaskProvider& provider, const char* format) {
  provider.tool<ImageConverterTasks>()->defaults.formatConvertTo = format;
}

const QSize kRoutesVga(640, 480);
// ffmpeg takes a minute to write 200 animated-PNG frames of VGA on a loaded machine; the memory of
// long animations at VGA is the GIF cases' to show.
const QSize kRoutesQvga(320, 240);

INSTANTIATE_TEST_SUITE_P(
    ThroughTheTools, ProfiledAnimation,
    ::testing::Values(
        RoutesProfiledCase{"GifToGif", "gif", kRoutesVga, 1000, "imageConverter", TaskFrom::imageConverter,
                           [](TaskProvider& p) { routesConvertTo(p, "gif"); }, "gif"},
        RoutesProfiledCase{"GifToWebp", "gif", kRoutesVga, 300, "imageConverter", TaskFrom::imageConverter,
                           [](TaskProvider& p) { routesConvertTo(p, "webp"); }, "webp"},
        RoutesProfiledCase{"GifToTiff", "gif", kRoutesVga, 1000, "imageConverter", TaskFrom::imageConverter,
                           [](TaskProvider& p) { routesConvertTo(p, "tiff"); }, "tiff"},
        RoutesProfiledCase{"ApngToGif", "apng", kRoutesQvga, 200, "imageConverter", TaskFrom::imageConverter,
                           [](TaskProvider& p) { routesConvertTo(p, "gif"); }, "gif"},
        RoutesProfiledCase{"ApngToWebp", "apng", kRoutesQvga, 200, "imageCompressor", TaskFrom::imageCompressor,
                           [](TaskProvider& p) { p.tool<ImageCompressorTasks>()->defaults.format = "webp"; }, "webp"},
        RoutesProfiledCase{"ApngToTiff", "apng", kRoutesQvga, 200, "imageConverter", TaskFrom::imageConverter,
                           [](TaskProvider& p) { routesConvertTo(p, "tiff"); }, "tiff"},
        // Its gif-pack candidate keeps the block where it stood, whichever of the two is kept.
        RoutesProfiledCase{
            "GifCompressed", "gif", kRoutesVga, 300, "gifimageCompressor", TaskFrom::gifCompressor, {}, "gif"}),
    [](const ::testing::TestParamInfo<RoutesProfiledCase>& info) { return std::string(info.param.name); });

// Frames as ffmpeg decodes them (whole, RGBA), each of `size`.
QList<QImage> routesFfmpegFrames(const QString& path, bool apng, QSize size) {
  QStringList args{"-v", "error", "-nostdin"};
  if (apng)
    args << "-f"
         << "apng";
  args << "-i" << path << "-fps_mode"
       << "passthrough"
       << "-f"
       << "rawvideo"
       << "-pix_fmt"
       << "rgba"
       << "-";
  return image_test::rgbaFrames(fixtures::toolOutput("/usr/bin/ffmpeg", args), size, QImage::Format_RGBA8888);
}

// Frames as ImageMagick shows them (composed by their disposals), RGBA, no colour management.
QList<QImage> routesMagickFrames(const QString& path, QSize size) {
  return image_test::rgbaFrames(
      fixtures::toolOutput("/usr/bin/convert", {path + "[0--1]", "-coalesce", "-depth", "8", "rgba:-"}), size,
      QImage::Format_RGBA8888);
}

// The mean difference of the colour samples of two pictures of one size, 0 to 255.
double routesMeanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* ra = a.constScanLine(y);
    const uchar* rb = b.constScanLine(y);
    for (int x = 0; x < a.width() * 4; ++x) {
      if (x % 4 != 3) sum += std::abs(int(ra[x]) - int(rb[x]));
    }
  }
  return sum / (3.0 * a.width() * a.height());
}

struct RoutesPixelCase {
  const char* name;
  const char* format;  // of the input
  const char* output;  // the converter's format
  double most;  // the mean difference allowed: 0 for pages, what a palette costs
};

void PrintTo(const RoutesPixelCase& c, std::ostream* os) { *os << c.name; }

class ProfiledPixels : public ImageTest, public ::testing::WithParamInterface<RoutesPixelCase> {};

// The pixels are the input's, in its profile's colours, as ffmpeg writes them: nothing is
// converted to sRGB (the pages are the frames exactly; a GIF's palette moves a colour by less
// than a change of colours would).
TEST_P(ProfiledPixels, EachFrameShowsTheInputsPixels) {
  const RoutesPixelCase& c = GetParam();
  const QSize size(96, 64);
  const bool apng = QString(c.format) == "apng";
  const QString profilePath = image_test::displayP3Profile(folder("profile"));
  const QString source =
      routesProfiledPattern(folder("in"), QString(c.name) + (apng ? ".png" : ".gif"), c.format, size, 12, profilePath);
  ASSERT_FALSE(source.isEmpty());
  ASSERT_EQ(PictureFrames::read(source).count, 12) << "the fixture";
  auto provider = makeProvider();
  routesConvertTo(*provider, c.output);
  const OutputFile row = runOne(*provider, "imageConverter", TaskFrom::imageConverter, source);
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  const QString out = *row.outputPath;
  // ImageMagick reads no profile of an animated WebP: the other table checks its chunk.
  if (QString(c.output) != "webp") {
    EXPECT_EQ(image_test::colourProfile(out), routesFileBytes(profilePath));
  }
  const QList<QImage> input = routesFfmpegFrames(source, apng, size);
  if (QString(c.output) == "webp") {
    // ImageMagick 6 reads an animated WebP's later frames wrong, and a lossy frame differs from
    // its input more than a change of colours does: its frames are ffmpeg's, byte for byte.
    const QString plain = folder("plain") + "/plain.webp";
    QStringList command = ImageToolFrame::animationCommand(
        InputImage(source, QFileInfo(source).size(), size.width(), size.height(), apng ? "png" : "gif"), plain, {});
    ASSERT_EQ(command.value(1), "keep-profile") << command.join(" ").toStdString();
    command = command.mid(command.indexOf("--") + 2);
    ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", command));
    QList<RoutesWebpChunk> made = routesWebpChunks(out);
    ASSERT_GE(made.size(), 2);
    made.removeAt(1);  // the profile
    made[0].data[0] = char(made[0].data[0] & ~0x20);
    QList<RoutesWebpChunk> ffmpegs = routesWebpChunks(plain);
    ASSERT_EQ(made.size(), ffmpegs.size());
    // Where ffmpeg's last frame shows for the mean of the others' times, it shows for its own.
    const QList<int> delays = routesWebpDelays(made);
    const PictureFrames::Delay last = PictureFrames::read(source).delays.last();
    EXPECT_EQ(delays.last(), std::lround(100.0 * last.numerator / last.denominator));
    ffmpegs.last().data.replace(12, 3, made.last().data.mid(12, 3));
    for (qsizetype i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i].type, ffmpegs[i].type);
      EXPECT_TRUE(made[i].data == ffmpegs[i].data) << "chunk " << i;
    }
    return;
  }
  const QList<QImage> output = routesMagickFrames(out, size);
  ASSERT_EQ(input.size(), 12);
  ASSERT_EQ(output.size(), 12);
  for (int i = 0; i < output.size(); ++i) {
    EXPECT_LE(routesMeanDifference(input[i], output[i]), c.most) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(ProfileKept, ProfiledPixels,
                         ::testing::Values(RoutesPixelCase{"GifToTiff", "gif", "tiff", 0.0},
                                           RoutesPixelCase{"ApngToTiff", "apng", "tiff", 0.0},
                                           RoutesPixelCase{"GifToGif", "gif", "gif", 1.0},
                                           RoutesPixelCase{"ApngToGif", "apng", "gif", 1.0},
                                           RoutesPixelCase{"GifToWebp", "gif", "webp", 0.0},
                                           RoutesPixelCase{"ApngToWebp", "apng", "webp", 0.0}),
                         [](const ::testing::TestParamInfo<RoutesPixelCase>& info) {
                           return std::string(info.param.name);
                         });

// Each frame's delay in hundredths as ImageMagick reads the file.
QList<int> routesMagickDelays(const QString& path) {
  QList<int> delays;
  for (const QString& line :
       QString::fromUtf8(fixtures::toolOutput("/usr/bin/identify", {"-format", "%T\n", path + "[0--1]"}))
           .split('\n', Qt::SkipEmptyParts)) {
    delays << line.toInt();
  }
  return delays;
}

struct RoutesQuickCase {
  const char* name;
  const char* output;  // the converter's format
  QList<int> delays;  // in hundredths, as the GIF stores them
  bool ffmpeg;  // whether ffmpeg writes it
  bool compressor =
      false;  // through the GIF compressor (whose gif-pack candidate reads ffmpeg's GIF), not the converter
};

void PrintTo(const RoutesQuickCase& c, std::ostream* os) { *os << c.name; }

class QuickGif : public ImageTest, public ::testing::WithParamInterface<RoutesQuickCase> {};

// Web GIFs often show frames for a hundredth, and many store no delay at all: ffmpeg keeps a
// hundredth when told 1 is one, and moves a frame of no delay on by its default, so the picture
// program gives each frame its stored delay again. Every delay comes out as stored.
TEST_P(QuickGif, KeepsEveryDelay) {
  const RoutesQuickCase& c = GetParam();
  QStringList recipe{"-size", "64x48"};
  for (int i = 0; i < c.delays.size(); ++i) {
    recipe << "-delay" << QString::number(c.delays[i]) << QString("xc:hsl(%1,100%,50%)").arg(i * 360 / c.delays.size());
  }
  const QString source =
      image_test::makePicture(folder("in"), QString(c.name) + ".gif", recipe + QStringList{"-loop", "0"});
  ASSERT_EQ(routesMagickDelays(source), c.delays) << "the fixture";
  InputImage input(source, QFileInfo(source).size(), 64, 48, "gif");
  EXPECT_EQ(ImageToolFrame::animatesThroughFfmpeg(input, "/p/o." + QString(c.output)), c.ffmpeg);
  auto provider = makeProvider();
  routesConvertTo(*provider, c.output);
  const OutputFile row = c.compressor ? runOne(*provider, "gifimageCompressor", TaskFrom::gifCompressor, source)
                                      : runOne(*provider, "imageConverter", TaskFrom::imageConverter, source);
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  const QString out = *row.outputPath;
  if (QString(c.output) == "gif") {
    EXPECT_EQ(routesMagickDelays(out), c.delays);
    return;
  }
  // The last frame's too, which ffmpeg's WebP writer gives the mean of the others'.
  EXPECT_EQ(routesWebpDelays(routesWebpChunks(out)), c.delays);
}

INSTANTIATE_TEST_SUITE_P(Delays, QuickGif,
                         ::testing::Values(RoutesQuickCase{"HundredthsToGif", "gif", {1, 1, 3, 1, 5, 1, 1, 2}, true},
                                           RoutesQuickCase{"HundredthsToWebp", "webp", {1, 1, 3, 1, 5, 1, 1, 2}, true},
                                           RoutesQuickCase{"NoDelayToGif", "gif", {0, 1, 0, 4, 0, 1}, true},
                                           RoutesQuickCase{"NoDelayToWebp", "webp", {0, 1, 0, 4, 0, 0}, true},
                                           RoutesQuickCase{"NoDelayAtAllToGif", "gif", {0, 0, 0, 0}, true},
                                           RoutesQuickCase{"NoDelayCompressed", "gif", {0, 1, 0, 4, 0, 1}, true, true}),
                         [](const ::testing::TestParamInfo<RoutesQuickCase>& info) {
                           return std::string(info.param.name);
                         });

QStringList routesFfmpegGif(const QString& input, const QString& output) {
  return {"/usr/bin/ffmpeg", "-v",          "error", "-nostdin", "-y",  "-i", input,
          "-fps_mode",       "passthrough", "-f",    "gif",      output};
}

// ffmpeg writing the first `frames` frames of `input` to `output`, in the format its name gives.
QStringList routesFfmpegFrames(const QString& input, const QString& output, int frames) {
  return {"/usr/bin/ffmpeg",       "-v",  "error", "-nostdin", "-y", "-i", input, "-frames:v",
          QString::number(frames), output};
}

QStringList routesFolderEntries(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

struct KeepProfileFailureCase {
  const char* name;
  // The step and its arguments, given the folder with "profiled.gif", "plain.gif" (5 frames each)
  // and "still.png".
  std::function<QStringList(const QString& dir)> args;
  const char* why;  // a part of what standard error says
  int exitCode = 1;  // 2: a call the program does not understand
};

void PrintTo(const KeepProfileFailureCase& c, std::ostream* os) { *os << c.name; }

class KeepProfileFailure : public ::testing::TestWithParam<KeepProfileFailureCase> {};

TEST_P(KeepProfileFailure, LeavesNoFile) {
  const KeepProfileFailureCase& c = GetParam();
  QTemporaryDir dir;
  const QString profilePath = image_test::displayP3Profile(dir.path());
  ASSERT_FALSE(routesProfiledPattern(dir.path(), "profiled.gif", "gif", QSize(64, 48), 5, profilePath).isEmpty());
  ASSERT_FALSE(fixtures::ffmpegMade(dir.path(), "plain.gif",
                                    {"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-frames:v", "5", "-f", "gif"})
                   .isEmpty());
  ASSERT_FALSE(image_test::makePicture(dir.path(), "still.png", {"-size", "8x8", "xc:red"}).isEmpty());
  const QStringList before = routesFolderEntries(dir.path());
  QProcess program;
  program.start(routesProgramPath(), c.args(dir.path()));
  ASSERT_TRUE(fixtures::awaitEnd(program));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), c.exitCode);
  EXPECT_TRUE(QString::fromUtf8(program.readAllStandardError()).contains(c.why));
  EXPECT_EQ(routesFolderEntries(dir.path()), before) << "nothing is left";
}

INSTANTIATE_TEST_SUITE_P(
    Step, KeepProfileFailure,
    ::testing::Values(KeepProfileFailureCase{"FfmpegFails",
                                             [](const QString& d) {
                                               return QStringList{"keep-profile", d + "/profiled.gif", d + "/out.gif",
                                                                  "--"} +
                                                      routesFfmpegGif(d + "/missing.gif", d + "/out.gif");
                                             },
                                             "ended with exit code"},
                      KeepProfileFailureCase{"SourceWithoutProfile",
                                             [](const QString& d) {
                                               return QStringList{"keep-profile", d + "/plain.gif", d + "/out.gif",
                                                                  "--"} +
                                                      routesFfmpegGif(d + "/plain.gif", d + "/out.gif");
                                             },
                                             "carries no colour profile"},
                      KeepProfileFailureCase{"OutputNeitherGifNorWebp",
                                             [](const QString& d) {
                                               return QStringList{"keep-profile", d + "/profiled.gif", d + "/out.png",
                                                                  "--"} +
                                                      routesFfmpegFrames(d + "/plain.gif", d + "/out.png", 1);
                                             },
                                             "Only a GIF or a WebP"},
                      KeepProfileFailureCase{"LastDelayFfmpegFails",
                                             [](const QString& d) {
                                               return QStringList{"webp-last-delay", "80", d + "/out.webp", "--"} +
                                                      routesFfmpegGif(d + "/missing.gif", d + "/out.webp");
                                             },
                                             "ended with exit code"},
                      KeepProfileFailureCase{"LastDelayOfNoAnimation",
                                             [](const QString& d) {
                                               return QStringList{"webp-last-delay", "80", d + "/out.png", "--"} +
                                                      routesFfmpegFrames(d + "/plain.gif", d + "/out.png", 1);
                                             },
                                             "is no whole animated GIF or WebP"},
                      KeepProfileFailureCase{"DelaysOfFewerFrames",
                                             [](const QString& d) {
                                               return QStringList{"keep-delays", d + "/plain.gif", d + "/out.gif",
                                                                  "--"} +
                                                      routesFfmpegFrames(d + "/plain.gif", d + "/out.gif", 3);
                                             },
                                             "has 3 frames where 5 were expected"},
                      KeepProfileFailureCase{"DelaysOfAStill",
                                             [](const QString& d) {
                                               return QStringList{"keep-delays", d + "/still.png", d + "/out.gif",
                                                                  "--"} +
                                                      routesFfmpegGif(d + "/plain.gif", d + "/out.gif");
                                             },
                                             "is no whole animated GIF or WebP"},
                      KeepProfileFailureCase{"ProfileAndDelaysOfFewerFrames",
                                             [](const QString& d) {
                                               return QStringList{"keep-profile", "--delays", d + "/profiled.gif",
                                                                  d + "/out.gif", "--"} +
                                                      routesFfmpegFrames(d + "/plain.gif", d + "/out.gif", 4);
                                             },
                                             "has 4 frames where 5 were expected"},
                      KeepProfileFailureCase{"LastDelayPastTheFormats",
                                             [](const QString& d) {
                                               return QStringList{"webp-last-delay", "16777216", d + "/out.webp",
                                                                  "--"} +
                                                      routesFfmpegGif(d + "/plain.gif", d + "/out.webp");
                                             },
                                             "usage:", 2}),
    [](const ::testing::TestParamInfo<KeepProfileFailureCase>& info) { return std::string(info.param.name); });

// ffmpeg's GIF fits the small disk; its copy with the profile does not: the step fails and
// neither is left.
TEST(KeepProfileProgram, AFullDiskLeavesNoFile) {
  QTemporaryDir dir;
  const QString small = dir.filePath("small");
  ASSERT_TRUE(QDir().mkpath(small));
  if (!test_support::inPrivateMounts()) {
    test_support::runCurrentTestInPrivateMounts();
    return;
  }
  const QString profilePath = image_test::displayP3Profile(dir.path());
  const QString gif = routesProfiledPattern(dir.path(), "profiled.gif", "gif", QSize(160, 120), 40, profilePath);
  ASSERT_FALSE(gif.isEmpty());
  const qint64 bytes = QFileInfo(gif).size();
  ASSERT_TRUE(test_support::mountSmallDisk(small, bytes * 3 / 2));
  QProcess program;
  program.start(routesProgramPath(),
                QStringList{"keep-profile", gif, small + "/out.gif", "--"} + routesFfmpegGif(gif, small + "/out.gif"));
  ASSERT_TRUE(fixtures::awaitEnd(program));
  EXPECT_EQ(program.exitCode(), 1);
  const QString why = QString::fromUtf8(program.readAllStandardError());
  EXPECT_TRUE(why.contains("No space left on device")) << why.toStdString();
  EXPECT_TRUE(routesFolderEntries(small).isEmpty());
}

// The GIF compressor's candidate rewrites ffmpeg's GIF: the profile's block stays where it stood.
TEST(KeepProfileProgram, GifPackKeepsTheProfileBlock) {
  QTemporaryDir dir;
  const QString profilePath = image_test::displayP3Profile(dir.path());
  const QString gif = routesProfiledPattern(dir.path(), "profiled.gif", "gif", QSize(160, 120), 20, profilePath);
  ASSERT_FALSE(gif.isEmpty());
  const QString packed = dir.filePath("packed.gif");
  QProcess program;
  program.start(routesProgramPath(), {"gif-pack", gif, packed});
  ASSERT_TRUE(fixtures::awaitSuccess(program));
  const RoutesGifProfileBlock before = routesGifProfileBlock(gif);
  const RoutesGifProfileBlock after = routesGifProfileBlock(packed);
  ASSERT_FALSE(before.bytes.isEmpty());
  EXPECT_EQ(after.bytes, before.bytes);
  EXPECT_TRUE(after.beforeFirstFrame);
  EXPECT_EQ(image_test::colourProfile(packed), routesFileBytes(profilePath));
}

// A SIGTERM to the program alone (not its group) still ends the ffmpeg it started, and the file
// ffmpeg was writing goes.
TEST(KeepProfileProgram, ASigtermEndsFfmpegAndLeavesNoFile) {
  QTemporaryDir dir;
  const QString profilePath = image_test::displayP3Profile(dir.path());
  const QString gif = routesProfiledPattern(dir.path(), "long.gif", "gif", QSize(640, 480), 400, profilePath);
  ASSERT_FALSE(gif.isEmpty());
  const QString output = dir.filePath("out.webp");
  const QStringList before = routesFolderEntries(dir.path());
  QProcess program;
  program.start(routesProgramPath(), {"keep-profile", gif, output, "--", "/usr/bin/ffmpeg", "-v", "error", "-nostdin",
                                      "-y", "-i", gif, "-c:v", "libwebp_anim", "-f", "webp", output});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(test_support::waitUntil([&] {
    return test_support::processesNaming(gif).size() == 2 && QFile::exists(output);
  })) << "the program and its ffmpeg, which has opened the output";
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << "ended by the signal";
  EXPECT_TRUE(test_support::waitUntil([&] { return test_support::processesNaming(gif).isEmpty(); }));
  EXPECT_EQ(routesFolderEntries(dir.path()), before);
}

// Cancelled through the tool: the task's group is ended; no output, no part, no ffmpeg.
TEST_F(ImageTest, ACancelledProfiledAnimationLeavesNothing) {
  const QString dir = folder("in");
  const QString profilePath = image_test::displayP3Profile(folder("profile"));
  const QString source = routesProfiledPattern(dir, "cancelled.gif", "gif", QSize(640, 480), 600, profilePath);
  ASSERT_FALSE(source.isEmpty());
  auto provider = makeProvider();
  routesConvertTo(*provider, "gif");
  provider->openScreen("imageConverter");
  add(*provider, {source});
  const InputImageList inputs = provider->inputImages.at("imageConverter");
  ASSERT_EQ(inputs.size(), 1);
  provider->addToQueue(inputs, nullptr, TaskFrom::imageConverter);
  ASSERT_TRUE(test_support::waitUntil([&] { return !provider->outputs.isEmpty(); }));
  const std::shared_ptr<OutputFile> task = provider->outputs.values().first();
  const QString out = *task->outputPath;
  // The palette is made over every frame before a byte is written: the run is under way once
  // the program and its ffmpeg are.
  ASSERT_TRUE(test_support::waitUntil([&] { return test_support::processesNaming(source).size() == 2; }))
      << "the program and its ffmpeg";
  test_support::awaitTask(provider->cancelTaskFromQueue(*task));
  ASSERT_TRUE(test_support::waitUntil([&] { return task->status == OutputStatus::cancelled; }));
  EXPECT_TRUE(test_support::waitUntil([&] { return test_support::processesNaming(source).isEmpty(); }))
      << "ffmpeg and the picture program end with the task";
  EXPECT_TRUE(test_support::waitUntil([&] { return !QFile::exists(out); }));
  const QStringList left = routesFolderEntries(QFileInfo(out).absolutePath());
  EXPECT_FALSE(left.contains(QFileInfo(out).fileName()));
  EXPECT_FALSE(left.join(' ').contains("profile-part"));
}

}  // namespace
