// Animated WebPs through the image tools: the picture program decodes the frames with libwebp and
// feeds them to ffmpeg, which reads no animated WebP, so that a thousand frames of 640x480 become
// a GIF, a WebP or the pages of a TIFF with every frame, its delay and the plays kept, in the
// memory a frame or two takes. A damaged file, a cancel or a failing ffmpeg leave nothing.
#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <QColorSpace>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSet>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "models/image_editor_options.h"
#include "pictures/colour_profile.h"
#include "providers/task_provider.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_tool_frame.h"
#include "support/await_task.h"
#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "support/process_watch.h"
#include "support/wait.h"
#include "utils/picture_frames.h"
#include "utils/task_helper/magick_progress.h"
#include "utils/task_helper/task_helper.h"

namespace {

using image_test::ImageTest;

// What a run may take at its peak, the largest child process included.
constexpr long kWebpMostKilobytes = 500 * 1024;

QString webpProgramPath() { return QCoreApplication::applicationDirPath() + "/tervik-pictures"; }

// ffmpeg's moving test pattern as an animated WebP written by ffmpeg's libwebp encoder, losslessly,
// so that each frame as decoded is the pattern's frame as it is: frame n shows for `delays(n)`
// milliseconds (an ffmpeg expression of N, the frame's number).
QString webpPattern(const QString& dir, const QString& name, QSize size, int frames, const QString& startOf,
                    int loop = 0) {
  return fixtures::ffmpegMade(dir, name,
                              {"-f",
                               "lavfi",
                               "-i",
                               QString("testsrc2=size=%1x%2:rate=25").arg(size.width()).arg(size.height()),
                               "-frames:v",
                               QString::number(frames),
                               "-vf",
                               "format=bgra,settb=1/1000,setpts=" + startOf,
                               "-fps_mode",
                               "passthrough",
                               "-enc_time_base",
                               "1/1000",
                               "-c:v",
                               "libwebp_anim",
                               "-lossless",
                               "1",
                               "-compression_level",
                               "0",
                               "-loop",
                               QString::number(loop),
                               "-f",
                               "webp"});
}

// Frames shown alternately for 40 and 80 milliseconds: frame n starts at 60n - 20(n mod 2).
const QString kAlternating = "60*N-20*mod(N\\,2)";

QList<QImage> webpRgbaFrames(const QByteArray& bytes, QSize size);

// The test pattern moving over colour bars as a sticker does (frame n at 4n mod 512, 3n mod 384),
// 640x480, frames alternating, written as webpPattern writes; frames `indices` as they are (ARGB)
// in `shown`, from the same run. libwebp stores each later frame as the rectangle that changed.
QRect webpBoxOf(int frame) { return QRect(frame * 4 % 512, frame * 3 % 384, 128, 96); }

QString webpPatternShowing(const QString& dir, const QString& name, int frames, const QList<int>& indices,
                           QList<QImage>& shown) {
  QStringList select;
  for (int i : indices) select << QString("eq(n\\,%1)").arg(i);
  const QString reference = QDir(dir).filePath(".reference.rgba");
  const QString made = QDir(dir).filePath(name);
  const bool written = fixtures::runTool(
      "/usr/bin/ffmpeg",
      {"-v",
       "error",
       "-y",
       "-f",
       "lavfi",
       "-i",
       "smptehdbars=size=640x480:rate=25",
       "-f",
       "lavfi",
       "-i",
       "testsrc2=size=128x96:rate=25",
       "-filter_complex",
       "[0:v][1:v]overlay=x='mod(n*4\\,512)':y='mod(n*3\\,384)',trim=end_frame=" + QString::number(frames) +
           ",format=bgra,settb=1/1000,setpts=" + kAlternating + ",split[webp][all];[all]select=" + select.join('+') +
           ",format=rgba[shown]",
       "-map",
       "[shown]",
       "-fps_mode",
       "passthrough",
       "-f",
       "rawvideo",
       reference,
       "-map",
       "[webp]",
       "-fps_mode",
       "passthrough",
       "-enc_time_base",
       "1/1000",
       "-c:v",
       "libwebp_anim",
       "-lossless",
       "1",
       "-compression_level",
       "0",
       "-loop",
       "0",
       "-f",
       "webp",
       made});
  QFile file(reference);
  if (file.open(QIODevice::ReadOnly)) shown = webpRgbaFrames(file.readAll(), QSize(640, 480));
  file.remove();
  return written ? made : QString();
}

// Pictures of `size`, RGBA, one after another, in ARGB.
QList<QImage> webpRgbaFrames(const QByteArray& bytes, QSize size) {
  return image_test::rgbaFrames(bytes, size, QImage::Format_ARGB32);
}

// Frames `indices` of the test pattern, as the fixture's frames are, in ARGB.
QList<QImage> webpPatternFrames(QSize size, const QList<int>& indices) {
  QStringList select;
  for (int i : indices) select << QString("eq(n\\,%1)").arg(i);
  return webpRgbaFrames(
      fixtures::toolOutput("/usr/bin/ffmpeg",
                           {"-v", "error", "-nostdin", "-f", "lavfi", "-i",
                            QString("testsrc2=size=%1x%2:rate=25").arg(size.width()).arg(size.height()), "-frames:v",
                            QString::number(indices.last() + 1), "-vf", "select=" + select.join('+'), "-fps_mode",
                            "passthrough", "-f", "rawvideo", "-pix_fmt", "rgba", "-"}),
      size);
}

// Frames `indices` of a GIF as ffmpeg shows them (each made whole over the ones before).
QList<QImage> webpGifFrames(const QString& path, QSize size, const QList<int>& indices) {
  QStringList select;
  for (int i : indices) select << QString("eq(n\\,%1)").arg(i);
  return webpRgbaFrames(
      fixtures::toolOutput("/usr/bin/ffmpeg",
                           {"-v", "error", "-nostdin", "-i", path, "-vf", "select=" + select.join('+'), "-fps_mode",
                            "passthrough", "-f", "rawvideo", "-pix_fmt", "rgba", "-"}),
      size);
}

// Frames `indices` of an animated WebP as libwebp composes them (ImageMagick lays a frame that
// replaces what was there over it instead), through the picture program.
QList<QImage> webpDecodedFrames(const QString& path, QSize size, const QList<int>& indices) {
  QStringList select;
  for (int i : indices) select << QString("eq(n\\,%1)").arg(i);
  const QStringList args{"webp-frames",
                         path,
                         "--",
                         "/usr/bin/ffmpeg",
                         "-v",
                         "error",
                         "-nostdin",
                         "-f",
                         "matroska",
                         "-i",
                         "pipe:3",
                         "-vf",
                         "select=" + select.join('+'),
                         "-fps_mode",
                         "passthrough",
                         "-f",
                         "rawvideo",
                         "-pix_fmt",
                         "rgba",
                         "-"};
  return webpRgbaFrames(fixtures::toolOutput(webpProgramPath(), args), size);
}

// Page `page` of a TIFF as ImageMagick reads it, in ARGB.
QImage webpTiffPage(const QString& path, int page) {
  return QImage::fromData(fixtures::toolOutput("/usr/bin/convert", {QString("%1[%2]").arg(path).arg(page), "PNG32:-"}),
                          "PNG")
      .convertToFormat(QImage::Format_ARGB32);
}

// The mean difference of two pictures' samples (alpha included), out of 255, over the pixels
// that show in either; 255 when their sizes differ.
double webpMeanDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (qAlpha(ra[x]) == 0 && qAlpha(rb[x]) == 0) continue;
      sum += std::abs(qRed(ra[x]) - qRed(rb[x])) + std::abs(qGreen(ra[x]) - qGreen(rb[x])) +
             std::abs(qBlue(ra[x]) - qBlue(rb[x])) + std::abs(qAlpha(ra[x]) - qAlpha(rb[x]));
    }
  }
  return sum / (4.0 * a.width() * a.height());
}

// Whether two pictures show the same: equal pixels, where a pixel no one sees (fully
// transparent) may carry any colour.
bool webpShowSame(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return false;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (ra[x] != rb[x] && (qAlpha(ra[x]) != 0 || qAlpha(rb[x]) != 0)) return false;
    }
  }
  return true;
}

// Each frame's delay in milliseconds.
QList<int> webpDelaysInMs(const QString& path) {
  QList<int> delays;
  for (const PictureFrames::Delay& d : PictureFrames::read(path).delays) {
    delays << static_cast<int>(std::lround(1000.0 * d.numerator / d.denominator));
  }
  return delays;
}

// Delays in milliseconds as a GIF holds them: to the nearest hundredth.
QList<int> webpInHundredths(const QList<int>& delays) {
  QList<int> rounded;
  for (int ms : delays) rounded << (ms + 5) / 10 * 10;
  return rounded;
}

// `webp` with the Display P3 profile stored as a camera's encoder stores it: flagged in "VP8X" and
// held in an "ICCP" chunk right after it; beside it, its name ending in "-p3.webp".
QString webpWithProfile(const QString& webp, const QString& dir) {
  const QString profiled = QString(webp).replace(".webp", "-p3.webp");
  QFile in(webp);
  QFile icc(image_test::displayP3Profile(dir));
  if (!in.open(QIODevice::ReadOnly) || !icc.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = in.readAll();
  QByteArray profile = icc.readAll();
  if (profile.size() % 2 != 0) profile += '\0';
  if (bytes.mid(12, 4) != "VP8X") return {};
  bytes[20] = static_cast<char>(bytes[20] | 0x20);
  QByteArray chunk = "ICCP";
  const quint32 length = static_cast<quint32>(icc.size());
  for (int i = 0; i < 4; ++i) chunk += static_cast<char>((length >> (8 * i)) & 0xFF);
  bytes.insert(12 + 8 + 10, chunk + profile);
  const quint32 riff = static_cast<quint32>(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((riff >> (8 * i)) & 0xFF);
  QFile out(profiled);
  return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? profiled : QString();
}

class WebpTest : public ImageTest {
 protected:
  // Adds `source` on `screen`, edits it, queues it and answers its task once queued.
  std::shared_ptr<OutputFile> queue(TaskProvider& provider, const QString& screen, TaskFrom from, const QString& source,
                                    const std::function<void(ImageEditorOptions&)>& edit = {}) {
    provider.openScreen(screen);
    add(provider, {source});
    const InputImageList inputs =
        provider.inputImages.count(screen) ? provider.inputImages.at(screen) : InputImageList{};
    EXPECT_EQ(inputs.size(), 1);
    if (inputs.isEmpty()) return nullptr;
    if (edit) edit(inputs[0]->editorOptions);
    provider.addToQueue(inputs, nullptr, from);
    if (!test_support::waitUntil([&] { return !provider.outputs.isEmpty(); })) return nullptr;
    return provider.outputs.values().first();
  }
  // The task once it has ended, well or not.
  std::shared_ptr<OutputFile> run(TaskProvider& provider, const QString& screen, TaskFrom from, const QString& source,
                                  const std::function<void(ImageEditorOptions&)>& edit = {}) {
    std::shared_ptr<OutputFile> task = queue(provider, screen, from, source, edit);
    if (!task) return nullptr;
    const bool ended = test_support::waitUntil(
        [&] { return task->status == OutputStatus::success || task->status == OutputStatus::failed; }, 180000);
    EXPECT_TRUE(ended) << "the task ended";
    return task;
  }
  std::unique_ptr<TaskProvider> converterTo(const char* format) {
    auto provider = makeProvider();
    provider->tool<ImageConverterTasks>()->defaults.formatConvertTo = format;
    return provider;
  }
  // Nothing but `kept` in `dir`, and nothing in the runs' scratch folder.
  void expectOnly(const QString& dir, const QStringList& kept) {
    QStringList sorted = kept;
    sorted.sort();
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name), sorted);
    const QString scratchDir = TaskHelper::instance().magickTempDir.value_or(QString());
    // A cancelled run's scratch folder goes once its program has been waited for.
    EXPECT_TRUE(test_support::waitUntil([&] {
      return QDir(scratchDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    })) << scratchDir.toStdString();
  }
};

// A thousand frames of 640x480 through a tool: every frame, its delay and the plays kept, each
// sampled frame showing what the input's does, within the memory budget, nothing else left.
struct LongWebpCase {
  const char* name;
  const char* screen;
  TaskFrom from;
  std::function<void(TaskProvider&)> choose;
  const char* outputSuffix;
};

void PrintTo(const LongWebpCase& c, std::ostream* os) { *os << c.name; }

class LongWebp : public WebpTest, public ::testing::WithParamInterface<LongWebpCase> {};

TEST_P(LongWebp, KeepsEveryFrameDelayAndPlaysWithinTheMemoryBudget) {
  const LongWebpCase& c = GetParam();
  const QSize size(640, 480);
  const int count = 1000;
  const QList<int> sampled{0, 1, 500, 999};
  QList<QImage> expected;
  const QString source = webpPatternShowing(folder("in"), "long.webp", count, sampled, expected);
  ASSERT_FALSE(source.isEmpty());
  ASSERT_EQ(expected.size(), sampled.size());
  const PictureFrames::Frames input = PictureFrames::read(source);
  ASSERT_EQ(input.count, count) << "the fixture";
  ASSERT_TRUE(input.animatedWebp);
  const QList<int> before = webpDelaysInMs(source);
  ASSERT_EQ(before.mid(0, 4), QList<int>({40, 80, 40, 80})) << "the fixture";
  ASSERT_EQ(input.plays, 0) << "the fixture plays for ever";

  auto provider = makeProvider();
  c.choose(*provider);
  const std::shared_ptr<OutputFile> task = run(*provider, c.screen, c.from, source);
  ASSERT_TRUE(task);
  const long peak = test_support::childrenPeakKilobytes();
  ASSERT_EQ(task->status, OutputStatus::success) << task->failReason.value_or("").toStdString();
  const QString out = *task->outputPath;
  EXPECT_EQ(QFileInfo(out).suffix(), c.outputSuffix);
  EXPECT_LT(peak, kWebpMostKilobytes) << "the largest child process's peak, in kilobytes";
  expectOnly(folder("in"), {"long.webp", QFileInfo(out).fileName()});

  const PictureFrames::Frames made = PictureFrames::read(out);
  EXPECT_EQ(made.count, count);
  if (QString(c.outputSuffix) == "tiff") {
    // Pages hold what each frame shows, exactly: the decoded frames of a lossless WebP.
    for (qsizetype i = 0; i < sampled.size(); ++i) {
      EXPECT_TRUE(webpShowSame(webpTiffPage(out, sampled[i]), expected[i])) << "page " << sampled[i];
    }
    return;
  }
  EXPECT_EQ(made.plays, 0) << "plays for ever";
  QList<int> after = webpDelaysInMs(out);
  ASSERT_EQ(after.size(), count);
  QList<QImage> shown;
  if (QString(c.outputSuffix) == "gif") {
    // In hundredths: the last frame's too, which ffmpeg is told.
    EXPECT_EQ(after, webpInHundredths(before));
    shown = webpGifFrames(out, size, sampled);
  } else {
    EXPECT_EQ(after, before) << "the last frame's too, which ffmpeg's WebP would set to the mean";
    shown = webpDecodedFrames(out, size, sampled);
  }
  ASSERT_EQ(shown.size(), sampled.size());
  // A GIF's palette and a lossy WebP change each pixel a little; the next frame differs more.
  // Close, and closest where the picture moved to; another frame there differs much more.
  const double closeness = QString(c.outputSuffix) == "gif" ? 3.0 : 8.0;
  for (qsizetype i = 0; i < shown.size(); ++i) {
    const QRect box = webpBoxOf(sampled[i]);
    EXPECT_LT(webpMeanDifference(shown[i], expected[i]), closeness) << "frame " << sampled[i];
    EXPECT_LT(webpMeanDifference(shown[i].copy(box), expected[i].copy(box)), closeness) << "frame " << sampled[i];
  }
  const QRect last = webpBoxOf(sampled.last());
  EXPECT_GT(webpMeanDifference(shown[2].copy(last), expected[3].copy(last)), 4 * closeness) << "the picture moves";
}

INSTANTIATE_TEST_SUITE_P(
    ThroughTheTools, LongWebp,
    ::testing::Values(
        LongWebpCase{"ToGif", "imageConverter", TaskFrom::imageConverter,
                     [](TaskProvider& p) { p.tool<ImageConverterTasks>()->defaults.formatConvertTo = "gif"; }, "gif"},
        LongWebpCase{"ToWebp", "imageConverter", TaskFrom::imageConverter,
                     [](TaskProvider& p) { p.tool<ImageConverterTasks>()->defaults.formatConvertTo = "webp"; }, "webp"},
        LongWebpCase{"ToTiffPages", "imageConverter", TaskFrom::imageConverter,
                     [](TaskProvider& p) { p.tool<ImageConverterTasks>()->defaults.formatConvertTo = "tiff"; }, "tiff"},
        LongWebpCase{"Compressed", "imageCompressor", TaskFrom::imageCompressor, [](TaskProvider&) {}, "webp"}),
    [](const ::testing::TestParamInfo<LongWebpCase>& info) { return std::string(info.param.name); });

// Small animations of each kind through the converter: each output frame as the input's shows
// (as ImageMagick composes it), with its delay and the plays.
struct WebpKindCase {
  const char* name;
  std::function<QString(const QString& dir)> make;
  // The frames the animation was made of, as they show.
  std::function<QList<QImage>()> shows;
  const char* format;  // of the output
  double closeness;  // the most a pixel's samples may differ on average: a GIF's palette, a lossy WebP
  std::function<void(ImageEditorOptions&)> edit;
  std::function<QImage(const QImage&)> edited;
};

void PrintTo(const WebpKindCase& c, std::ostream* os) { *os << c.name; }

class WebpKinds : public WebpTest, public ::testing::WithParamInterface<WebpKindCase> {};

// A ball rolling under a bar on a transparent ground, frame by frame. Without antialiasing: a
// GIF's pixel is transparent or not.
QStringList webpStickerRecipe() {
  QStringList recipe{"-size", "64x48", "+antialias", "-delay", "10", "-dispose", "Background"};
  for (int i = 0; i < 5; ++i) {
    recipe << "("
           << "xc:none"
           << "-fill"
           << "orange"
           << "-draw" << QString("circle %1,24 %1,%2").arg(16 + 8 * i).arg(12 + i) << "-fill"
           << "blue"
           << "-draw"
           << "rectangle 0,0 63,5"
           << ")";
  }
  return recipe;
}

// The ball as ImageMagick writes a WebP of it: libwebp's encoder makes each later frame a
// rectangle of what changed, some replacing what was there (no blending), some laid over it.
QString webpSticker(const QString& dir) {
  return image_test::makePicture(dir, "sticker.webp",
                                 webpStickerRecipe() + QStringList{"-loop", "3", "-define", "webp:lossless=true"});
}

// Its frames as they were drawn. Not as ImageMagick reads the WebP back: it lays a frame that
// replaces what was there over it instead, and the ball leaves a trail.
QList<QImage> webpStickerFrames() {
  QTemporaryDir dir;
  fixtures::runTool("/usr/bin/convert", webpStickerRecipe() + QStringList{"PNG32:" + dir.filePath("frame-%d.png")});
  QList<QImage> frames;
  for (int i = 0; i < 5; ++i) {
    frames << QImage(dir.filePath(QString("frame-%1.png").arg(i))).convertToFormat(QImage::Format_ARGB32);
  }
  return frames;
}

// Uneven delays of whole hundredths, each frame a rectangle over the one before.
const QSize kWebpUnevenSize(96, 64);
QString webpUneven(const QString& dir) {
  return webpPattern(dir, "uneven.webp", kWebpUnevenSize, 6, "if(lt(N\\,3)\\,N*30\\,90+(N-3)*150)", 2);
}
QList<QImage> webpUnevenFrames() { return webpPatternFrames(kWebpUnevenSize, {0, 1, 2, 3, 4, 5}); }
// Frames 0 and 4 of no time, as an editor writes a frame that is only a step of a drawing.
QString webpInstant(const QString& dir) {
  return webpPattern(dir, "instant.webp", kWebpUnevenSize, 6, "if(lt(N\\,2)\\,0\\,if(lt(N\\,5)\\,N*50\\,200))");
}

// `plain` with a phone's colour profile, alone in `dir`.
QString webpCopiedWithProfile(const QString& plain, const QString& dir) {
  QTemporaryDir making;
  const QString profiled = webpWithProfile(plain, making.path());
  const QString kept = QDir(dir).filePath(QFileInfo(profiled).fileName());
  return !profiled.isEmpty() && QFile::copy(profiled, kept) ? kept : QString();
}

QString webpUnevenProfiled(const QString& dir) {
  QTemporaryDir making;
  return webpCopiedWithProfile(webpUneven(making.path()), dir);
}

TEST_P(WebpKinds, EachFrameShowsAsTheInputsWithItsDelay) {
  const WebpKindCase& c = GetParam();
  const QString source = c.make(folder("in"));
  ASSERT_FALSE(source.isEmpty());
  const PictureFrames::Frames input = PictureFrames::read(source);
  ASSERT_TRUE(input.animatedWebp);
  const QList<QImage> frames = c.shows();
  ASSERT_EQ(frames.size(), input.count) << "the fixture";
  auto provider = converterTo(c.format);
  const std::shared_ptr<OutputFile> task = run(*provider, "imageConverter", TaskFrom::imageConverter, source, c.edit);
  ASSERT_TRUE(task);
  ASSERT_EQ(task->status, OutputStatus::success) << task->failReason.value_or("").toStdString();
  const QString out = *task->outputPath;
  expectOnly(folder("in"), {QFileInfo(source).fileName(), QFileInfo(out).fileName()});
  const PictureFrames::Frames made = PictureFrames::read(out);
  ASSERT_EQ(made.count, input.count);
  const QList<int> before = webpDelaysInMs(source);
  const QList<int> after = webpDelaysInMs(out);
  if (input.colourProfile) {
    // ImageMagick 6 reads no profile of an animated WebP.
    std::string profile;
    std::string why;
    EXPECT_TRUE(pictures::readColourProfile(out.toStdString(), profile, why)) << why;
    EXPECT_EQ(QByteArray::fromStdString(profile), QColorSpace(QColorSpace::DisplayP3).iccProfile());
  }
  if (QString(c.format) == "tiff") {
    for (int i = 0; i < input.count; ++i) {
      const QImage expected = c.edited ? c.edited(frames[i]) : frames[i];
      EXPECT_TRUE(webpShowSame(webpTiffPage(out, i), expected)) << "page " << i;
    }
    return;
  }
  EXPECT_EQ(made.plays, input.plays);
  if (QString(c.format) == "gif") {
    EXPECT_EQ(after, webpInHundredths(before)) << "to the hundredth, the last one's too";
  } else {
    EXPECT_EQ(after, before) << "the last frame's too, which ffmpeg's WebP would set to the mean";
  }
  QList<int> all;
  for (int i = 0; i < input.count; ++i) all << i;
  const QSize shownSize = (c.edited ? c.edited(frames[0]) : frames[0]).size();
  const QList<QImage> shown =
      QString(c.format) == "gif" ? webpGifFrames(out, shownSize, all) : webpDecodedFrames(out, shownSize, all);
  ASSERT_EQ(shown.size(), input.count);
  for (int i = 0; i < input.count; ++i) {
    const QImage expected = c.edited ? c.edited(frames[i]) : frames[i];
    // A GIF's palette, a lossy WebP: close, and what is transparent stays so (ffmpeg's GIF may
    // give a pixel or two of a colour close to none the transparent index).
    EXPECT_LT(webpMeanDifference(shown[i], expected), c.closeness) << "frame " << i;
    int alphaDiffers = 0;
    for (int y = 0; y < expected.height(); ++y) {
      for (int x = 0; x < expected.width(); ++x) {
        if ((qAlpha(shown[i].pixel(x, y)) == 0) != (qAlpha(expected.pixel(x, y)) == 0)) ++alphaDiffers;
      }
    }
    EXPECT_LE(alphaDiffers, expected.width() * expected.height() / 500) << "frame " << i;
  }
}

const auto kWebpEdit = [](ImageEditorOptions& e) {
  e.cropX = 4.0;
  e.cropY = 2.0;
  e.cropWidth = 40.0;
  e.cropHeight = 30.0;
  e.rotateAngle = 90;
  e.flipX = true;
};
const auto kWebpEdited = [](const QImage& frame) {
  return frame.copy(4, 2, 40, 30).transformed(QTransform().rotate(90)).mirrored(true, false);
};

INSTANTIATE_TEST_SUITE_P(
    Converter, WebpKinds,
    ::testing::Values(WebpKindCase{"TransparentToGif", webpSticker, webpStickerFrames, "gif", 3.0, {}, {}},
                      WebpKindCase{"TransparentToWebp", webpSticker, webpStickerFrames, "webp", 8.0, {}, {}},
                      WebpKindCase{"TransparentToTiffPages", webpSticker, webpStickerFrames, "tiff", 0.0, {}, {}},
                      WebpKindCase{"EditedToTiffPages", webpSticker, webpStickerFrames, "tiff", 0.0, kWebpEdit,
                                   kWebpEdited},
                      WebpKindCase{"EditedToGif", webpSticker, webpStickerFrames, "gif", 3.0, kWebpEdit, kWebpEdited},
                      WebpKindCase{"UnevenDelaysToGif", webpUneven, webpUnevenFrames, "gif", 3.0, {}, {}},
                      WebpKindCase{"UnevenDelaysToWebp", webpUneven, webpUnevenFrames, "webp", 8.0, {}, {}},
                      WebpKindCase{"UnevenDelaysToTiffPages", webpUneven, webpUnevenFrames, "tiff", 0.0, {}, {}},
                      WebpKindCase{"NoTimeFramesToGif", webpInstant, webpUnevenFrames, "gif", 3.0, {}, {}},
                      WebpKindCase{"NoTimeFramesToWebp", webpInstant, webpUnevenFrames, "webp", 8.0, {}, {}},
                      WebpKindCase{"NoTimeFramesToTiffPages", webpInstant, webpUnevenFrames, "tiff", 0.0, {}, {}},
                      WebpKindCase{"ProfiledToGif", webpUnevenProfiled, webpUnevenFrames, "gif", 3.0, {}, {}},
                      WebpKindCase{"ProfiledToWebp", webpUnevenProfiled, webpUnevenFrames, "webp", 8.0, {}, {}}),
    [](const ::testing::TestParamInfo<WebpKindCase>& info) { return std::string(info.param.name); });

// What the file says goes into the routing and the command: frames, delays, plays, a profile.
TEST_F(WebpTest, AWebpsDelaysPlaysAndProfileAreReadFromTheFileAndGoIntoTheAnimationCommand) {
  const QString dir = folder("facts");
  const QString three = webpPattern(dir, "three.webp", QSize(96, 64), 3, "if(lt(N\\,2)\\,N*70\\,250)", 3);
  const PictureFrames::Frames frames = PictureFrames::read(three);
  EXPECT_EQ(frames.count, 3);
  EXPECT_TRUE(frames.animatedWebp);
  EXPECT_EQ(frames.plays, 3);
  EXPECT_FALSE(frames.colourProfile);
  ASSERT_EQ(frames.delays.size(), 3);
  EXPECT_EQ(frames.delays.mid(0, 2), QList<PictureFrames::Delay>({{70, 1000}, {180, 1000}}));

  InputImage input(three, QFileInfo(three).size(), 96, 64, "webp");
  EXPECT_TRUE(ImageToolFrame::animatesThroughFfmpeg(input, "/p/o.gif"));
  EXPECT_TRUE(ImageToolFrame::animatesThroughFfmpeg(input, "/p/o.webp"));
  EXPECT_TRUE(ImageToolFrame::animatesThroughFfmpeg(input, "/p/o.tiff"));
  EXPECT_FALSE(ImageToolFrame::animatesThroughFfmpeg(input, "/p/o.png")) << "one picture";
  input.editorOptions.rotateAngle = 270;
  const QStringList gif = ImageToolFrame::animationCommand(input, "/p/o.gif", {});
  EXPECT_EQ(gif.mid(0, 5), QStringList({"tervik-pictures", "webp-frames", three, "--", "ffmpeg"}));
  // Read twice, in two runs, so that ffmpeg never reads two feeds at once: the first leaves the
  // palette in a file in memory, the second reads it.
  EXPECT_EQ(gif.count("pipe:3"), 2);
  EXPECT_FALSE(gif.contains("pipe:4"));
  EXPECT_EQ(gif.count("--"), 2);
  EXPECT_EQ(gif.at(gif.indexOf("--", 4) - 1), "/dev/fd/4") << "the palette run writes the file";
  EXPECT_TRUE(gif.at(gif.lastIndexOf("-filter_complex") + 1)
                  .startsWith("movie=/dev/fd/4[palette];[0:v]transpose=cclock[frames];[frames][palette]paletteuse"));
  EXPECT_EQ(gif.at(gif.indexOf("pipe:3") - 3), "-f");
  EXPECT_EQ(gif.at(gif.indexOf("pipe:3") - 2), "matroska");
  EXPECT_TRUE(gif.contains("-progress")) << "ffmpeg's progress reaches the worker";
  EXPECT_EQ(gif.at(gif.indexOf("-enc_time_base") + 1), "1/1000") << "timed in milliseconds";
  EXPECT_EQ(gif.at(gif.indexOf("-loop") + 1), "2");
  EXPECT_EQ(gif.at(gif.indexOf("-frames:v") + 1), "3");
  EXPECT_EQ(gif.at(gif.indexOf("-final_delay") + 1), QString::number(std::lround(frames.delays[2].numerator / 10.0)));
  EXPECT_TRUE(gif.at(gif.indexOf("-filter_complex") + 1).startsWith("[0:v]transpose=cclock,palettegen"));
  const QStringList webp = ImageToolFrame::animationCommand(input, "/p/o.webp", {});
  EXPECT_EQ(webp.count("pipe:3"), 1);
  EXPECT_FALSE(webp.contains("pipe:4"));
  EXPECT_EQ(webp.at(webp.indexOf("-loop") + 1), "3") << "a WebP counts plays";
  EXPECT_EQ(webp.mid(0, 6), QStringList({"tervik-pictures", "webp-frames", three, "--webp-output", "/p/o.webp", "--"}))
      << "the last frame is given its time again";
  const QStringList pages = ImageToolFrame::animationCommand(input, "/p/o.tiff", {});
  EXPECT_EQ(pages.mid(0, 10), QStringList({"tervik-pictures", "tiff-pages", "--pages", "3", "/p/o.tiff", "--",
                                           "webp-frames", three, "--", "ffmpeg"}));
  EXPECT_EQ(pages.mid(pages.size() - 5), QStringList({"-f", "image2pipe", "-c:v", "pam", "-"}));

  // The bar moves with the frames ffmpeg writes (its progress passes through the picture
  // program), or with the pages written.
  for (const QStringList& command : {gif, webp, pages}) {
    MagickProgress progress(command.mid(1));
    QList<double> seen;
    progress.feed(
        "frame=1\nframe=3\n", [&seen](const Statistics& sample) { seen << sample.percentage; },
        MagickProgress::Stream::output);
    EXPECT_EQ(seen, QList<double>({33.33, 100.0})) << command.join(' ').toStdString();
  }

  input.editorOptions.rotateAngle = 45;
  EXPECT_FALSE(ImageToolFrame::animatesThroughFfmpeg(input, "/p/o.gif")) << "ffmpeg turns by quarters only";

  // A profile is written back by the picture program, with every frame's time from the input.
  const QString profiled = webpWithProfile(three, dir);
  EXPECT_TRUE(PictureFrames::read(profiled).colourProfile);
  EXPECT_EQ(PictureFrames::read(profiled).count, 3);
  const InputImage profiledInput(profiled, 1, 96, 64, "webp");
  EXPECT_TRUE(ImageToolFrame::animatesThroughFfmpeg(profiledInput, "/p/o.gif"));
  const QStringList kept = ImageToolFrame::animationCommand(profiledInput, "/p/o.webp", {});
  EXPECT_EQ(kept.mid(0, 10), QStringList({"tervik-pictures", "keep-profile", "--delays", profiled, "/p/o.webp", "--",
                                          "webp-frames", profiled, "--", "ffmpeg"}));
  // A frame of no time gets it back once ffmpeg has ended.
  const QString instant = webpInstant(dir);
  ASSERT_EQ(webpDelaysInMs(instant).value(0), 0) << "the fixture";
  const InputImage instantInput(instant, 1, 96, 64, "webp");
  EXPECT_TRUE(ImageToolFrame::animatesThroughFfmpeg(instantInput, "/p/o.gif"));
  EXPECT_EQ(ImageToolFrame::animationCommand(instantInput, "/p/o.gif", {}).mid(0, 9),
            QStringList(
                {"tervik-pictures", "keep-delays", instant, "/p/o.gif", "--", "webp-frames", instant, "--", "ffmpeg"}));
  // A still WebP is one picture.
  const QString still = image_test::makePicture(dir, "still.webp", {"-size", "8x8", "xc:red"});
  EXPECT_FALSE(PictureFrames::read(still).animatedWebp);
  EXPECT_FALSE(ImageToolFrame::animatesThroughFfmpeg(InputImage(still, 1, 8, 8, "webp"), "/p/o.gif"));
}

// A WebP cut short after it was added (a download still coming in) or with a frame damaged: the
// task fails with the reason and leaves nothing.
void webpSpoilLastFrame(const QString& webp);

struct WebpSpoiledCase {
  const char* name;
  const char* format;
  std::function<void(const QString& webp)> spoil;
  const char* says;
};

void PrintTo(const WebpSpoiledCase& c, std::ostream* os) { *os << c.name; }

class WebpSpoiled : public WebpTest, public ::testing::WithParamInterface<WebpSpoiledCase> {};

void webpCutInHalf(const QString& webp) {
  QFile file(webp);
  ASSERT_TRUE(file.resize(file.size() / 2));
  const int frames = PictureFrames::read(webp).count;
  ASSERT_GT(frames, 1) << "still an animation by its chunks";
  ASSERT_LT(frames, 40);
}

TEST_P(WebpSpoiled, FailsTheTaskAndLeavesNoOutput) {
  const WebpSpoiledCase& c = GetParam();
  const QString source = webpPattern(folder("in"), "spoiled.webp", QSize(160, 120), 40, kAlternating);
  ASSERT_FALSE(source.isEmpty());
  auto provider = converterTo(c.format);
  // Spoiled once added, before the task is planned.
  const std::shared_ptr<OutputFile> task =
      run(*provider, "imageConverter", TaskFrom::imageConverter, source, [&](ImageEditorOptions&) { c.spoil(source); });
  ASSERT_TRUE(task);
  EXPECT_EQ(task->status, OutputStatus::failed);
  EXPECT_TRUE(task->failReason.value_or("").contains(c.says)) << task->failReason.value_or("").toStdString();
  expectOnly(folder("in"), {"spoiled.webp"});
  EXPECT_TRUE(test_support::processesNaming(source).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Converter, WebpSpoiled,
    ::testing::Values(WebpSpoiledCase{"CutShortToGif", "gif", webpCutInHalf, "cut short"},
                      WebpSpoiledCase{"CutShortToWebp", "webp", webpCutInHalf, "cut short"},
                      WebpSpoiledCase{"CutShortToTiffPages", "tiff", webpCutInHalf, "cut short"},
                      // ffmpeg has written much of the GIF by then: none of it is left.
                      WebpSpoiledCase{"ADamagedFrameToGif", "gif", webpSpoilLastFrame, "could not be decoded"},
                      WebpSpoiledCase{"ADamagedFrameToTiffPages", "tiff", webpSpoilLastFrame, "could not be decoded"}),
    [](const ::testing::TestParamInfo<WebpSpoiledCase>& info) { return std::string(info.param.name); });

// The processes naming `text` and their children.
QList<qint64> webpProgramAndChildren(const QString& text) {
  QList<qint64> found = test_support::processesNaming(text);
  const QList<qint64> parents = found;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // "pid (name) state ppid ...": the name may hold spaces, not a closing parenthesis and a space.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(") ") + 2).split(' ');
    if (rest.size() > 1 && parents.contains(rest[1].toLongLong()) && fake_tools::processRuns(entry.toLongLong())) {
      found << entry.toLongLong();
    }
  }
  return found;
}

// A cancel mid-run ends the picture program and ffmpeg and leaves no output.
struct WebpCancelCase {
  const char* name;
  const char* format;
  bool profiled = false;  // then the profile's step runs the picture program that feeds ffmpeg
};

void PrintTo(const WebpCancelCase& c, std::ostream* os) { *os << c.name; }

class WebpCancel : public WebpTest, public ::testing::WithParamInterface<WebpCancelCase> {};

TEST_P(WebpCancel, MidRunLeavesNoOutputAndNoProcess) {
  const WebpCancelCase& c = GetParam();
  QTemporaryDir making;
  const QString plain =
      webpPattern(c.profiled ? making.path() : folder("in"), "cancelled.webp", QSize(640, 480), 300, kAlternating);
  const QString source = c.profiled ? webpCopiedWithProfile(plain, folder("in")) : plain;
  ASSERT_FALSE(source.isEmpty());
  auto provider = converterTo(c.format);
  const std::shared_ptr<OutputFile> task = queue(*provider, "imageConverter", TaskFrom::imageConverter, source);
  ASSERT_TRUE(task);
  const QString out = *task->outputPath;
  // The picture program names the input (twice with a profile: that step runs the feeding one);
  // the ffmpeg it feeds is its child.
  QList<qint64> running;
  const qsizetype programs = c.profiled ? 3 : 2;
  ASSERT_TRUE(test_support::waitUntil([&] {
    running = webpProgramAndChildren(source);
    return QSet<qint64>(running.begin(), running.end()).size() == programs &&
           (QFileInfo(out).size() > 0 || test_support::processesNaming(out).size() == programs);
  })) << "the picture program and the ffmpeg it feeds, at work";
  test_support::awaitTask(provider->cancelTaskFromQueue(*task));
  ASSERT_TRUE(test_support::waitUntil([&] { return task->status == OutputStatus::cancelled; }));
  EXPECT_TRUE(test_support::waitUntil([&] { return !QFile::exists(out); }));
  EXPECT_TRUE(test_support::waitUntil([&] {
    return std::none_of(running.begin(), running.end(), [](qint64 pid) { return fake_tools::processRuns(pid); });
  })) << "the picture program and ffmpeg end with the task";
  expectOnly(folder("in"), {QFileInfo(source).fileName()});
}

INSTANTIATE_TEST_SUITE_P(Converter, WebpCancel,
                         ::testing::Values(WebpCancelCase{"ToGif", "gif"}, WebpCancelCase{"ToTiffPages", "tiff"},
                                           WebpCancelCase{"ProfiledToWebp", "webp", true}),
                         [](const ::testing::TestParamInfo<WebpCancelCase>& info) {
                           return std::string(info.param.name);
                         });

// The program on its own: each failure told on standard error, nothing of the output left.
struct WebpProgramFailureCase {
  const char* name;
  // Spoils the 12-frame WebP, if anything.
  std::function<void(const QString& webp)> spoil;
  // The arguments after the program's name, given the output and the WebP.
  std::function<QStringList(const QString& output, const QString& webp)> args;
  const char* says;
};

void PrintTo(const WebpProgramFailureCase& c, std::ostream* os) { *os << c.name; }

class WebpProgramFailure : public ::testing::TestWithParam<WebpProgramFailureCase> {};

TEST_P(WebpProgramFailure, SaysWhyAndLeavesNoFile) {
  const WebpProgramFailureCase& c = GetParam();
  QTemporaryDir dir;
  const QString webp = webpPattern(dir.path(), "twelve.webp", QSize(96, 64), 12, kAlternating);
  ASSERT_FALSE(webp.isEmpty());
  ASSERT_EQ(PictureFrames::read(webp).count, 12) << "the fixture";
  if (c.spoil) c.spoil(webp);
  const QString output = dir.filePath("out.tiff");
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TERVIK_FFMPEG", "/usr/bin/ffmpeg");
  program.setProcessEnvironment(environment);
  program.start(webpProgramPath(), c.args(output, webp));
  ASSERT_TRUE(fixtures::awaitEnd(program));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
  const QString said = QString::fromUtf8(program.readAllStandardError());
  EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
  EXPECT_FALSE(QFile::exists(output));
  EXPECT_TRUE(test_support::processesNaming(webp).isEmpty());
}

QStringList webpToPages(const QString& webp, int frames) {
  return {"webp-frames",
          webp,
          "--",
          "ffmpeg",
          "-v",
          "error",
          "-nostdin",
          "-f",
          "matroska",
          "-i",
          "pipe:3",
          "-fps_mode",
          "passthrough",
          "-enc_time_base",
          "1/1000",
          "-frames:v",
          QString::number(frames),
          "-f",
          "image2pipe",
          "-c:v",
          "pam",
          "-"};
}

// Bytes in the middle of the last frame's picture made nonsense: the file still reads, that
// frame cannot be decoded.
void webpSpoilLastFrame(const QString& webp) {
  QFile file(webp);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray bytes = file.readAll();
  const qsizetype last = bytes.lastIndexOf("ANMF");
  ASSERT_GT(last, 0);
  // The frame's header is 16 bytes, then its picture's chunk header and the lossless signature.
  ASSERT_TRUE(file.seek(last + 8 + 16 + 8 + 5));
  file.write(QByteArray(bytes.size() - (last + 8 + 16 + 8 + 5), '\xff'));
}

INSTANTIATE_TEST_SUITE_P(
    Program, WebpProgramFailure,
    ::testing::Values(WebpProgramFailureCase{
                          "CutShort",
                          [](const QString& webp) {
                            QFile file(webp);
                            ASSERT_TRUE(file.resize(file.size() * 2 / 3));
                          },
                          [](const QString& output, const QString& webp) {
                            return QStringList{"tiff-pages", "--pages", "12", output, "--"} + webpToPages(webp, 12);
                          },
                          "cut short"},
                      WebpProgramFailureCase{
                          "ADamagedFrame", webpSpoilLastFrame,
                          [](const QString& output, const QString& webp) {
                            return QStringList{"tiff-pages", "--pages", "12", output, "--"} + webpToPages(webp, 12);
                          },
                          "Frame 12 of the WebP animation could not be decoded"},
                      WebpProgramFailureCase{
                          "FfmpegFails",
                          {},
                          [](const QString& output, const QString& webp) {
                            return QStringList{"tiff-pages", "--pages", "12",     output, "--",           "webp-frames",
                                               webp,         "--",      "ffmpeg", "-v",   "error",        "-f",
                                               "matroska",   "-i",      "pipe:3", "-vf",  "nosuchfilter", "-f",
                                               "image2pipe", "-c:v",    "pam",    "-"};
                          },
                          "ffmpeg ended with exit code"},
                      WebpProgramFailureCase{"NotAWebp",
                                             [](const QString& webp) {
                                               QFile file(webp);
                                               ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                                               file.write("not a picture at all");
                                             },
                                             [](const QString& output, const QString& webp) {
                                               return QStringList{"tiff-pages", output, "--"} + webpToPages(webp, 12);
                                             },
                                             "could not be read"}),
    [](const ::testing::TestParamInfo<WebpProgramFailureCase>& info) { return std::string(info.param.name); });

// Frames get mappings of their own (a fault per page) only where ffmpeg reads several feeds at
// once and queues their packets: with one, the heap reuses each frame's place. A run after it
// that reads one feed gets no setting. A user's own setting stays either way.
struct WebpHeapSettingCase {
  const char* name;
  QStringList feeds;
  const char* userSetting;
  const char* seen;
};

void PrintTo(const WebpHeapSettingCase& c, std::ostream* os) { *os << c.name; }

class WebpHeapSetting : public ::testing::TestWithParam<WebpHeapSettingCase> {};

TEST_P(WebpHeapSetting, FramesAreMappedOnlyWhereSeveralFeedsQueue) {
  const WebpHeapSettingCase& c = GetParam();
  QTemporaryDir dir;
  const QString webp = webpPattern(dir.path(), "three.webp", QSize(64, 48), 3, kAlternating);
  ASSERT_FALSE(webp.isEmpty());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("MALLOC_MMAP_THRESHOLD_");
  if (*c.userSetting != '\0') environment.insert("MALLOC_MMAP_THRESHOLD_", c.userSetting);
  QProcess program;
  program.setProcessEnvironment(environment);
  const QString script = "printf '[%s]' \"$MALLOC_MMAP_THRESHOLD_\"; for f in \"$@\"; do cat <&${f#pipe:} >/dev/null; done";
  program.start(webpProgramPath(), QStringList{"webp-frames", webp, "--", "/bin/sh", "-c", script, "sh"} + c.feeds +
                                       QStringList{"--", "/bin/sh", "-c", script, "sh", "pipe:3"});
  ASSERT_TRUE(fixtures::awaitSuccess(program));
  EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()), QString("[%1][%2]").arg(c.seen, c.userSetting));
}

INSTANTIATE_TEST_SUITE_P(
    Program, WebpHeapSetting,
    ::testing::Values(WebpHeapSettingCase{"OneFeed", {"pipe:3"}, "", ""},
                      WebpHeapSettingCase{"TwoFeeds", {"pipe:3", "pipe:4"}, "", "131072"},
                      WebpHeapSettingCase{"TwoFeedsUsersOwn", {"pipe:3", "pipe:4"}, "4194304", "4194304"}),
    [](const ::testing::TestParamInfo<WebpHeapSettingCase>& info) { return std::string(info.param.name); });

// A SIGTERM to the program alone (not its group) still ends the ffmpeg it feeds.
TEST(WebpProgram, ASigtermEndsFfmpeg) {
  QTemporaryDir dir;
  const QString webp = webpPattern(dir.path(), "long.webp", QSize(640, 480), 200, kAlternating);
  ASSERT_FALSE(webp.isEmpty());
  const QString output = dir.filePath("out.webp");
  QProcess program;
  program.start(webpProgramPath(), {"webp-frames", webp, "--", "/usr/bin/ffmpeg", "-v", "error", "-nostdin", "-f",
                                    "matroska", "-i", "pipe:3", "-c:v", "libwebp_anim", "-f", "webp", output});
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(test_support::waitUntil([&] { return test_support::processesNaming(output).size() == 2; }))
      << "the program and its ffmpeg";
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << "ended by the signal";
  EXPECT_TRUE(test_support::waitUntil([&] { return test_support::processesNaming(output).isEmpty(); }));
}

}  // namespace
