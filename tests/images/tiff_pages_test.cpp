// Animations made pages of one TIFF by the picture program: ffmpeg decodes each frame whole and
// the program writes it as a page as it comes, so a thousand frames cost what two do in memory.
// Each page shows what the frame shows; a run that fails, is cancelled or ends on a full disk
// leaves no file and no ffmpeg behind.
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "images/image_test_support.h"
#include "models/image_editor_options.h"
#include "providers/task_provider.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "support/await_task.h"
#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "support/private_mounts.h"
#include "support/process_watch.h"
#include "support/wait.h"
#include "utils/picture_frames.h"
#include "utils/task_helper/task_helper.h"

namespace {

using image_test::ImageTest;

// What a run may take at its peak, the largest child process included.
constexpr long kTiffPagesMostKilobytes = 500 * 1024;

QString tiffPagesProgramPath() { return QCoreApplication::applicationDirPath() + "/tervik-pictures"; }

// An animation of ffmpeg's moving test pattern, `frames` long, written as `format` ("gif" or
// "apng"); frames show alternately for 4 and 8 hundredths of a second.
QString tiffPagesPattern(const QString& dir, const QString& name, const QString& format, QSize size, int frames) {
  QStringList args{"-f",        "lavfi",
                   "-i",        QString("testsrc2=size=%1x%2:rate=25").arg(size.width()).arg(size.height()),
                   "-frames:v", QString::number(frames),
                   "-vf",       "settb=1/100,setpts=6*N-2*mod(N\\,2)",
                   "-fps_mode", "passthrough"};
  if (format == "apng")
    args << "-plays"
         << "0";
  args << "-f" << format;
  return fixtures::ffmpegMade(dir, name, args);
}

// Frames `indices` of `path` as ffmpeg decodes them (whole, in RGBA), each a picture of `size`.
QList<QImage> tiffPagesDecodedFrames(const QString& path, bool apng, QSize size, const QList<int>& indices) {
  QStringList select;
  for (int i : indices) select << QString("eq(n\\,%1)").arg(i);
  QStringList args{"-v", "error", "-nostdin"};
  if (apng)
    args << "-f"
         << "apng";
  args << "-i" << path << "-vf"
       << "select=" + select.join('+') << "-fps_mode"
       << "passthrough"
       << "-f"
       << "rawvideo"
       << "-pix_fmt"
       << "rgba"
       << "-";
  return image_test::rgbaFrames(fixtures::toolOutput("/usr/bin/ffmpeg", args), size, QImage::Format_ARGB32);
}

// Page `page` of a TIFF as ImageMagick reads it, in ARGB.
QImage tiffPageImage(const QString& path, int page) {
  return QImage::fromData(fixtures::toolOutput("/usr/bin/convert", {QString("%1[%2]").arg(path).arg(page), "PNG32:-"}),
                          "PNG")
      .convertToFormat(QImage::Format_ARGB32);
}

// What identify says of one page: the format string's value.
QString tiffPageFact(const QString& path, int page, const QString& format) {
  return QString::fromUtf8(
             fixtures::toolOutput("/usr/bin/identify", {"-format", format, QString("%1[%2]").arg(path).arg(page)}))
      .trimmed();
}

// Whether two pictures show the same: equal pixels, where a pixel no one sees (fully
// transparent) may carry any colour.
bool tiffPagesShowSame(const QImage& a, const QImage& b) {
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

class TiffPagesTest : public ImageTest {
 protected:
  std::unique_ptr<TaskProvider> tiffConverter() {
    auto provider = makeProvider();
    provider->tool<ImageConverterTasks>()->defaults.formatConvertTo = "tiff";
    return provider;
  }
  // Adds `source` to the converter, edits it, queues it and answers its task once it is queued.
  std::shared_ptr<OutputFile> queueToTiff(TaskProvider& provider, const QString& source,
                                          const std::function<void(ImageEditorOptions&)>& edit = {}) {
    provider.openScreen("imageConverter");
    add(provider, {source});
    const InputImageList inputs =
        provider.inputImages.count("imageConverter") ? provider.inputImages.at("imageConverter") : InputImageList{};
    EXPECT_EQ(inputs.size(), 1);
    if (inputs.isEmpty()) return nullptr;
    if (edit) edit(inputs[0]->editorOptions);
    provider.addToQueue(inputs, nullptr, TaskFrom::imageConverter);
    if (!test_support::waitUntil([&] { return !provider.outputs.isEmpty(); })) return nullptr;
    return provider.outputs.values().first();
  }
  // The task of `source` once it has ended, well or not: a run that fails does not wait for
  // the common limit.
  std::shared_ptr<OutputFile> convertToTiff(TaskProvider& provider, const QString& source,
                                            const std::function<void(ImageEditorOptions&)>& edit = {}) {
    std::shared_ptr<OutputFile> task = queueToTiff(provider, source, edit);
    if (!task) return nullptr;
    const bool ended = test_support::waitUntil(
        [&] { return task->status == OutputStatus::success || task->status == OutputStatus::failed; }, 180000);
    EXPECT_TRUE(ended) << "the task ended";
    return task;
  }
};

// ImageMagick holds every frame of a coalesced animation: a thousand frames of 640x480 pass its
// disk cache and the run fails. Here they are a thousand pages, each the frame ffmpeg decodes.
TEST_F(TiffPagesTest, AThousandFrameGifBecomesAThousandPagesWithinTheMemoryBudget) {
  const QSize size(640, 480);
  const QString source = tiffPagesPattern(folder("in"), "long.gif", "gif", size, 1000);
  ASSERT_FALSE(source.isEmpty());
  ASSERT_EQ(PictureFrames::read(source).count, 1000) << "the fixture";
  auto provider = tiffConverter();
  const std::shared_ptr<OutputFile> task = convertToTiff(*provider, source);
  ASSERT_TRUE(task);
  const long peak = test_support::childrenPeakKilobytes();
  ASSERT_EQ(task->status, OutputStatus::success) << task->failReason.value_or("").toStdString();
  const QString out = *task->outputPath;
  EXPECT_LT(peak, kTiffPagesMostKilobytes) << "the largest child process's peak, in kilobytes";

  // Every page as ImageMagick reads it: its size and LZW.
  const QStringList pages =
      QString::fromUtf8(fixtures::toolOutput("/usr/bin/identify", {"-ping", "-format", "%w %h %C\n", out}))
          .split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(pages.size(), 1000);
  EXPECT_EQ(pages.count("640 480 LZW"), 1000);
  EXPECT_EQ(PictureFrames::read(out).count, 1000);
  EXPECT_EQ(tiffPageFact(out, 0, "%[type] %r"), "Palette PseudoClass sRGB") << "a GIF's frame keeps its palette";

  const QList<int> sampled{0, 499, 999};
  const QList<QImage> frames = tiffPagesDecodedFrames(source, false, size, sampled);
  ASSERT_EQ(frames.size(), sampled.size());
  for (qsizetype i = 0; i < sampled.size(); ++i) {
    EXPECT_TRUE(tiffPagesShowSame(tiffPageImage(out, sampled[i]), frames[i])) << "page " << sampled[i];
  }
  EXPECT_FALSE(tiffPagesShowSame(frames[0], frames[1])) << "the pattern moves";

  // Nothing but the output is left: no scratch file of the run, no partial page file.
  EXPECT_EQ(QDir(folder("in")).entryList(QDir::Files | QDir::Hidden),
            QStringList({"long.gif", QFileInfo(out).fileName()}));
  const QString scratch = TaskHelper::instance().magickTempDir.value_or(QString());
  EXPECT_TRUE(QDir(scratch).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
      << scratch.toStdString();
}

// A small animation of each kind, through the converter: each page as the frame shows, stored as
// ImageMagick would store that frame.
struct TiffPageKindCase {
  const char* name;
  std::function<QString(const QString& dir)> make;
  bool apng;
  int frames;
  QString stored;  // identify's "%[type] %[channels]" of the first page
  // The editor's edits, and what they make of a frame (nothing: no edit).
  std::function<void(ImageEditorOptions&)> edit;
  std::function<QImage(const QImage&)> edited;
};

void PrintTo(const TiffPageKindCase& c, std::ostream* os) { *os << c.name; }

class TiffPageKinds : public TiffPagesTest, public ::testing::WithParamInterface<TiffPageKindCase> {};

TEST_P(TiffPageKinds, EachPageShowsItsFrame) {
  const TiffPageKindCase& c = GetParam();
  const QString source = c.make(folder("in"));
  ASSERT_FALSE(source.isEmpty());
  ASSERT_EQ(PictureFrames::read(source).count, c.frames) << "the fixture";
  auto provider = tiffConverter();
  const std::shared_ptr<OutputFile> task = convertToTiff(*provider, source, c.edit);
  ASSERT_TRUE(task);
  ASSERT_EQ(task->status, OutputStatus::success) << task->failReason.value_or("").toStdString();
  const QString out = *task->outputPath;
  EXPECT_EQ(QFileInfo(out).suffix(), "tiff");
  EXPECT_EQ(PictureFrames::read(out).count, c.frames);
  EXPECT_EQ(tiffPageFact(out, 0, "%[type] %[channels] %C"), c.stored);
  // A GIF's frames as ImageMagick makes them whole; an animated PNG's as ffmpeg decodes them
  // (ImageMagick reads one through ffmpeg only with Tervik's own delegates).
  QList<QImage> frames;
  if (c.apng) {
    QList<int> all;
    for (int i = 0; i < c.frames; ++i) all << i;
    frames = tiffPagesDecodedFrames(source, true, image_test::identify(source).size, all);
  } else {
    for (const image_test::ShownFrame& frame : image_test::shownFrames(source)) frames << frame.image;
  }
  ASSERT_EQ(frames.size(), c.frames);
  for (int i = 0; i < c.frames; ++i) {
    const QImage expected = c.edited ? c.edited(frames[i]) : frames[i];
    EXPECT_TRUE(tiffPagesShowSame(tiffPageImage(out, i), expected)) << "page " << i;
  }
}

QString tiffPagesSticker(const QString& dir) {
  QStringList recipe{"-size", "64x48", "-delay", "10", "-dispose", "Background"};
  for (int i = 0; i < 4; ++i) {
    recipe << "("
           << "xc:none"
           << "-fill"
           << "orange"
           << "-draw" << QString("circle 32,24 32,%1").arg(6 + 3 * i) << ")";
  }
  return image_test::makePicture(dir, "sticker.gif", recipe + QStringList{"-loop", "0"});
}

QString tiffPagesGreyGif(const QString& dir) {
  return image_test::makePicture(dir, "grey.gif",
                                 {"-size", "40x30", "-delay", "7", "gradient:black-white", "gradient:white-black",
                                  "xc:gray50", "-colorspace", "Gray", "-loop", "0"});
}

QString tiffPagesManyColoursApng(const QString& dir) {
  return tiffPagesPattern(dir, "pattern.png", "apng", QSize(160, 120), 7);
}

// True colour fading to transparent from left to right, a page larger than one strip.
QString tiffPagesFadingApng(const QString& dir) {
  return fixtures::ffmpegMade(dir, "fading.png",
                              {"-f", "lavfi", "-i", "testsrc2=size=1000x700:rate=25", "-frames:v", "3", "-vf",
                               "format=rgba,geq=r=r(X\\,Y):g=g(X\\,Y):b=b(X\\,Y):a=X/4", "-plays", "0", "-f", "apng"});
}

INSTANTIATE_TEST_SUITE_P(
    Converter, TiffPageKinds,
    ::testing::Values(
        TiffPageKindCase{"TransparentGif", tiffPagesSticker, false, 4, "PaletteAlpha srgba LZW", {}, {}},
        TiffPageKindCase{"GreyGif", tiffPagesGreyGif, false, 3, "Grayscale gray LZW", {}, {}},
        // Cropped, turned a quarter clockwise and mirrored, as the GIF route edits.
        TiffPageKindCase{"EditedGif", tiffPagesSticker, false, 4, "PaletteAlpha srgba LZW",
                         [](ImageEditorOptions& e) {
                           e.cropX = 8.0;
                           e.cropY = 4.0;
                           e.cropWidth = 40.0;
                           e.cropHeight = 30.0;
                           e.rotateAngle = 90;
                           e.flipX = true;
                         },
                         [](const QImage& frame) {
                           return frame.copy(8, 4, 40, 30).transformed(QTransform().rotate(90)).mirrored(true, false);
                         }},
        // Uneven delays: ffmpeg must not add or drop a frame to keep a pace.
        TiffPageKindCase{"FadingApng", tiffPagesFadingApng, true, 3, "TrueColorAlpha srgba LZW", {}, {}},
        TiffPageKindCase{"ManyColoursApng", tiffPagesManyColoursApng, true, 7, "TrueColor srgb LZW", {}, {}}),
    [](const ::testing::TestParamInfo<TiffPageKindCase>& info) { return std::string(info.param.name); });

// A cancel while pages are being written ends the program and ffmpeg, and leaves no file.
TEST_F(TiffPagesTest, ACancelMidRunLeavesNoOutputAndNoFfmpeg) {
  const QString source = tiffPagesPattern(folder("in"), "cancelled.gif", "gif", QSize(640, 480), 1000);
  ASSERT_FALSE(source.isEmpty());
  auto provider = tiffConverter();
  const std::shared_ptr<OutputFile> task = queueToTiff(*provider, source);
  ASSERT_TRUE(task);
  const QString out = *task->outputPath;
  ASSERT_TRUE(test_support::waitUntil([&] { return QFileInfo(out).size() > 0; })) << "pages are being written";
  const QList<qint64> decoding = test_support::processesNaming(source);
  ASSERT_FALSE(decoding.isEmpty()) << "ffmpeg decodes the frames";

  test_support::awaitTask(provider->cancelTaskFromQueue(*task));
  ASSERT_TRUE(test_support::waitUntil([&] { return task->status == OutputStatus::cancelled; }));
  EXPECT_TRUE(test_support::waitUntil([&] { return !QFile::exists(out); }));
  EXPECT_TRUE(test_support::waitUntil([&] { return test_support::processesNaming(source).isEmpty(); }))
      << "ffmpeg and the picture program end with the task";
  EXPECT_EQ(QDir(folder("in")).entryList(QDir::Files | QDir::Hidden), QStringList({"cancelled.gif"}));
}

// A GIF cut short after it was added (a download still coming in): ffmpeg decodes what is there
// and ends without an error, but the pages are fewer than the file's frames. The task fails and
// leaves nothing.
TEST_F(TiffPagesTest, AGifCutShortFailsTheTaskAndLeavesNoOutput) {
  const QString source = tiffPagesPattern(folder("in"), "cut.gif", "gif", QSize(320, 240), 50);
  ASSERT_FALSE(source.isEmpty());
  auto provider = tiffConverter();
  // Cut once added, before the task is planned.
  const std::shared_ptr<OutputFile> task = convertToTiff(*provider, source, [&](ImageEditorOptions&) {
    QFile file(source);
    ASSERT_TRUE(file.resize(file.size() / 2));
    const int frames = PictureFrames::read(source).count;
    ASSERT_GT(frames, 1) << "still an animation by its blocks";
    ASSERT_LT(frames, 50);
  });
  ASSERT_TRUE(task);
  EXPECT_EQ(task->status, OutputStatus::failed);
  EXPECT_TRUE(task->failReason.value_or("").contains("cut short")) << task->failReason.value_or("").toStdString();
  EXPECT_EQ(QDir(folder("in")).entryList(QDir::Files | QDir::Hidden), QStringList({"cut.gif"}));
}

// The program on its own: what a failure leaves, told on standard error.
struct TiffPagesFailureCase {
  const char* name;
  // The arguments after "tiff-pages", given the output and a 5-frame GIF.
  std::function<QStringList(const QString& output, const QString& gif)> args;
  const char* says;
};

void PrintTo(const TiffPagesFailureCase& c, std::ostream* os) { *os << c.name; }

class TiffPagesProgramFailure : public ::testing::TestWithParam<TiffPagesFailureCase> {};

TEST_P(TiffPagesProgramFailure, LeavesNoFile) {
  const TiffPagesFailureCase& c = GetParam();
  QTemporaryDir dir;
  const QString gif = tiffPagesPattern(dir.path(), "five.gif", "gif", QSize(64, 48), 5);
  ASSERT_FALSE(gif.isEmpty());
  const QString output = dir.filePath("out.tiff");
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TERVIK_FFMPEG", "/usr/bin/ffmpeg");
  program.setProcessEnvironment(environment);
  program.start(tiffPagesProgramPath(), QStringList{"tiff-pages"} + c.args(output, gif));
  ASSERT_TRUE(fixtures::awaitEnd(program));
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(program.readAllStandardError()).contains(c.says));
  EXPECT_FALSE(QFile::exists(output));
}

QStringList tiffPagesDecodeToPam(const QString& gif) {
  return {"ffmpeg",      "-v", "error",      "-nostdin", "-i",  gif, "-fps_mode",
          "passthrough", "-f", "image2pipe", "-c:v",     "pam", "-"};
}

INSTANTIATE_TEST_SUITE_P(
    Program, TiffPagesProgramFailure,
    ::testing::Values(TiffPagesFailureCase{"FfmpegFails",
                                           [](const QString& output, const QString& gif) {
                                             return QStringList{output, "--"} + tiffPagesDecodeToPam(gif + ".missing");
                                           },
                                           "ffmpeg ended with exit code 1"},
                      TiffPagesFailureCase{
                          "FewerFramesThanTheFileHolds",
                          [](const QString& output, const QString& gif) {
                            return QStringList{"--pages", "6", output, "--"} + tiffPagesDecodeToPam(gif);
                          },
                          "gave 5 of its 6 frames"},
                      // The frames are cut inside the third: what came must not pass for the animation.
                      TiffPagesFailureCase{
                          "AFrameCutShort",
                          [](const QString& output, const QString& gif) {
                            const QString frames = gif + ".pam";
                            fixtures::runTool("/usr/bin/ffmpeg", {"-v", "error", "-i", gif, "-fps_mode", "passthrough",
                                                                  "-f", "image2pipe", "-c:v", "pam", "-y", frames});
                            return QStringList{
                                output, "--", "/usr/bin/head", "-c", QString::number(QFileInfo(frames).size() / 2),
                                frames};
                          },
                          "A frame was cut short"}),
    [](const ::testing::TestParamInfo<TiffPagesFailureCase>& info) { return std::string(info.param.name); });

// A disk that fills as pages are written: the program says so and leaves nothing on it. Root
// writes past permissions but not past a full tmpfs; the test runs in a mount namespace of its
// own to mount one.
TEST(TiffPagesProgram, AFullDiskLeavesNoFile) {
  QTemporaryDir dir;
  const QString small = dir.filePath("small");
  ASSERT_TRUE(QDir().mkpath(small));
  if (!test_support::inPrivateMounts()) {
    test_support::runCurrentTestInPrivateMounts();
    return;
  }
  ASSERT_TRUE(test_support::mountSmallDisk(small, 256 * 1024));
  const QString apng = tiffPagesPattern(dir.path(), "pattern.png", "apng", QSize(320, 240), 20);
  ASSERT_FALSE(apng.isEmpty());
  const QString output = small + "/out.tiff";
  QProcess program;
  program.start(tiffPagesProgramPath(),
                {"tiff-pages", "--pages", "20",   output, "--", "/usr/bin/ffmpeg", "-v",          "error",
                 "-nostdin",   "-f",      "apng", "-i",   apng, "-fps_mode",       "passthrough", "-f",
                 "image2pipe", "-c:v",    "pam",  "-"});
  ASSERT_TRUE(fixtures::awaitEnd(program));
  EXPECT_EQ(program.exitCode(), 1);
  EXPECT_TRUE(QString::fromUtf8(program.readAllStandardError()).contains("No space left on device"));
  EXPECT_TRUE(QDir(small).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

// A SIGTERM to the program alone (not its group) still ends the ffmpeg it started, and the
// file it was writing goes.
TEST(TiffPagesProgram, ASigtermEndsFfmpegAndLeavesNoFile) {
  QTemporaryDir dir;
  const QString gif = tiffPagesPattern(dir.path(), "long.gif", "gif", QSize(640, 480), 600);
  ASSERT_FALSE(gif.isEmpty());
  const QString output = dir.filePath("out.tiff");
  QProcess program;
  program.start(tiffPagesProgramPath(), QStringList{"tiff-pages", output, "--"} + tiffPagesDecodeToPam(gif));
  ASSERT_TRUE(program.waitForStarted());
  ASSERT_TRUE(test_support::waitUntil([&] { return QFileInfo(output).size() > 0; })) << "pages are being written";
  const QList<qint64> decoding = test_support::processesNaming(gif);
  ASSERT_EQ(decoding.size(), 2) << "the program and its ffmpeg";
  ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::CrashExit) << "ended by the signal";
  EXPECT_FALSE(QFile::exists(output));
  EXPECT_TRUE(test_support::waitUntil([&] { return test_support::processesNaming(gif).isEmpty(); }));
}

}  // namespace
