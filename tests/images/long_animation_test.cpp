// Long animations as cameras, screen recorders and the web make them: hundreds of true-colour
// frames, a thousand small GIF frames. Each tool that keeps every frame keeps their count and
// each frame's delay, and its run stays within a memory a desktop can spare.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "images/image_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "providers/tools/image/image_tool_frame.h"
#include "support/media_fixtures.h"
#include "support/process_watch.h"
#include "utils/picture_frames.h"
#include "utils/task_helper/magick_progress.h"

namespace {

using image_test::ImageTest;

// What a run may take at its peak, the largest child process included.
constexpr long kMostKilobytes = 500 * 1024;

// Each frame's delay in hundredths of a second, as ffprobe reads the file's packets.
QList<int> delaysOf(const QString& path) {
  const QByteArray packets = fixtures::toolOutput(
      "/usr/bin/ffprobe",
      {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=duration_time", "-of", "csv=p=0", path});
  QList<int> delays;
  for (const QString& line : QString::fromUtf8(packets).split('\n', Qt::SkipEmptyParts)) {
    delays << static_cast<int>(std::lround(line.trimmed().toDouble() * 100));
  }
  return delays;
}

QSize sizeOf(const QString& path) {
  const QStringList sides =
      QString::fromUtf8(
          fixtures::toolOutput("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                    "stream=width,height", "-of", "csv=p=0", path}))
          .trimmed()
          .split(',');
  return QSize(sides.value(0).toInt(), sides.value(1).toInt());
}

// Frames that show alternately for `shortDelay` and twice as long (hundredths of a second, an even
// number), written by ffmpeg as `format`: an animated PNG of the moving test pattern, as a camera
// makes one, or a GIF of a screen recording, as screen recorders do.
QString longAnimation(const QString& dir, const QString& name, const QString& format, QSize size, int frames,
                      int shortDelay) {
  const QString path = QDir(dir).filePath(name);
  // Frame n starts at the sum of the delays before it.
  const QString times = QString("settb=1/100,setpts=%1*N-%2*mod(N\\,2)").arg(3 * shortDelay / 2).arg(shortDelay / 2);
  QStringList args{"-v",
                   "error",
                   "-y",
                   "-f",
                   "lavfi",
                   "-i",
                   format == "gif" ? image_test::screenRecording(size)
                                   : QString("testsrc2=size=%1x%2:rate=25").arg(size.width()).arg(size.height()),
                   "-frames:v",
                   QString::number(frames),
                   "-vf",
                   times,
                   "-fps_mode",
                   "passthrough"};
  if (format == "apng")
    args << "-plays"
         << "0";
  args << "-f" << format << path;
  EXPECT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", args));
  return path;
}

struct LongCase {
  const char* name;
  const char* screen;
  TaskFrom from;
  const char* format;  // of the input: "apng" or "gif"
  QSize size;
  int frames;
  std::function<void(TaskProvider&)> choose;
  const char* outputSuffix;
  int framesMade;  // every frame, or the first alone where the format holds one picture
  QSize made;
};

void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

class LongAnimation : public ImageTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(LongAnimation, KeepsEveryFrameAndDelayWithinTheMemoryBudget) {
  const LongCase& c = GetParam();
  const QString source = longAnimation(folder("in"), QString(c.name) + (QString(c.format) == "gif" ? ".gif" : ".png"),
                                       c.format, c.size, c.frames, 4);
  const QList<int> before = delaysOf(source);
  ASSERT_EQ(before.size(), c.frames) << "the fixture";
  ASSERT_EQ(before.value(1), 8) << "the fixture";

  auto provider = makeProvider();
  if (c.choose) c.choose(*provider);
  const OutputFile row = runOne(*provider, c.screen, c.from, source);
  const long peak = test_support::childrenPeakKilobytes();
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  const QString out = *row.outputPath;
  EXPECT_EQ(QFileInfo(out).suffix(), c.outputSuffix);
  EXPECT_LT(peak, kMostKilobytes) << "the largest child process's peak, in kilobytes";
  if (QString(c.outputSuffix) == "webp") {
    // ffmpeg reads no animated WebP: its frames are counted from the file.
    EXPECT_EQ(PictureFrames::read(out).count, c.framesMade);
    return;
  }
  EXPECT_EQ(sizeOf(out), c.made);
  if (QString(c.outputSuffix) == "tiff") {
    // Pages, which ffmpeg reads one of and which hold no delay.
    EXPECT_EQ(PictureFrames::read(out).count, c.framesMade);
    // Written by the picture program as they came, each compressed.
    const QStringList compressions =
        QString::fromUtf8(fixtures::toolOutput("/usr/bin/identify", {"-ping", "-format", "%C\n", out}))
            .split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(compressions.count("LZW"), c.framesMade);
    return;
  }
  const QList<int> after = delaysOf(out);
  ASSERT_EQ(after.size(), c.framesMade);
  // Every frame but the last, which has no next frame to be measured against in ffprobe's reading.
  if (c.framesMade > 1) {
    EXPECT_EQ(after.mid(0, c.frames - 1), before.mid(0, c.frames - 1));
  }
}

// What ffmpeg is told comes from the file: the frame count, how often it plays, the last delay.
TEST_F(ImageTest, AGifsPlaysDelaysAndProfileAreReadFromTheFileAndGoIntoTheAnimationCommand) {
  const QString dir = folder("facts");
  const QString profile = image_test::displayP3Profile(dir);
  const QStringList two{"-size", "8x8", "xc:red", "-delay", "9", "xc:blue"};
  struct Case {
    QString path;
    int plays;
    bool profile;
    QString loop;  // ffmpeg's
  };
  const std::vector<Case> cases{
      {image_test::makePicture(dir, "three.gif", QStringList{"-delay", "7"} + two + QStringList{"-loop", "3"}), 3,
       false, "2"},
      {image_test::makePicture(dir, "ever.gif", QStringList{"-delay", "7"} + two + QStringList{"-loop", "0"}), 0, false,
       "0"},
      {image_test::makePicture(dir, "profiled.gif",
                               QStringList{"-delay", "7"} + two + QStringList{"-profile", profile}),
       0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const PictureFrames::Frames frames = PictureFrames::read(c.path);
    EXPECT_EQ(frames.count, 2);
    EXPECT_EQ(frames.plays, c.plays);
    EXPECT_EQ(frames.colourProfile, c.profile);
    EXPECT_EQ(frames.delays, QList<PictureFrames::Delay>({{7, 100}, {9, 100}}));
    InputImage input(c.path, QFileInfo(c.path).size(), 8, 8, "gif");
    EXPECT_TRUE(ImageToolFrame::animatesThroughFfmpeg(input, "/p/o.gif")) << "a profile is written in after";
    EXPECT_FALSE(ImageToolFrame::animatesThroughFfmpeg(input, "/p/o.png")) << "one picture";
    EXPECT_TRUE(ImageToolFrame::animatesThroughFfmpeg(input, "/p/o.tiff")) << "pages ffmpeg decodes";
    if (c.profile) continue;
    input.editorOptions.cropX = 1.4;
    input.editorOptions.cropY = 2.6;
    input.editorOptions.cropWidth = 5.0;
    input.editorOptions.cropHeight = 4.0;
    input.editorOptions.rotateAngle = 270;
    input.editorOptions.flipX = true;
    const QStringList command = ImageToolFrame::animationCommand(input, "/p/o.gif", {});
    EXPECT_EQ(command.first(), "ffmpeg");
    EXPECT_EQ(command.at(command.indexOf("-loop") + 1), c.loop);
    EXPECT_EQ(command.at(command.indexOf("-final_delay") + 1), "9");
    EXPECT_EQ(command.at(command.indexOf("-frames:v") + 1), "2");
    EXPECT_TRUE(command.at(command.indexOf("-filter_complex") + 1)
                    .startsWith("[0:v]crop=5:4:1:3,transpose=cclock,hflip,palettegen=max_colors=256"));
    // Pages: the picture program writes what ffmpeg decodes and edits, each frame once.
    const QStringList pages = ImageToolFrame::animationCommand(input, "/p/o.tiff", {});
    EXPECT_EQ(pages.mid(0, 6), QStringList({"tervik-pictures", "tiff-pages", "--pages", "2", "/p/o.tiff", "--"}));
    EXPECT_EQ(pages.at(6), "ffmpeg");
    EXPECT_EQ(pages.at(pages.indexOf("-filter_complex") + 1), "[0:v]crop=5:4:1:3,transpose=cclock,hflip[out]");
    EXPECT_EQ(pages.at(pages.indexOf("-fps_mode") + 1), "passthrough");
    EXPECT_EQ(pages.at(pages.indexOf("-frames:v") + 1), "2");
    EXPECT_EQ(pages.mid(pages.size() - 5), QStringList({"-f", "image2pipe", "-c:v", "pam", "-"}));
    EXPECT_FALSE(pages.contains("-progress")) << "ffmpeg's standard output carries the frames";
  }
  InputImage turned(cases.front().path, 1, 8, 8, "gif");
  turned.editorOptions.rotateAngle = 45;
  EXPECT_FALSE(ImageToolFrame::animatesThroughFfmpeg(turned, "/p/o.gif")) << "ffmpeg turns by quarters only";
  EXPECT_FALSE(ImageToolFrame::animatesThroughFfmpeg(turned, "/p/o.tiff")) << "ffmpeg turns by quarters only";
  // A delay ffmpeg changes (none at all) is given back by the picture program; pages hold none.
  const QString quick = image_test::makePicture(dir, "quick.gif", QStringList{"-delay", "0"} + two);
  InputImage quickInput(quick, QFileInfo(quick).size(), 8, 8, "gif");
  EXPECT_TRUE(ImageToolFrame::animatesThroughFfmpeg(quickInput, "/p/o.gif"));
  EXPECT_EQ(ImageToolFrame::animationCommand(quickInput, "/p/o.gif", {}).mid(0, 6),
            QStringList({"tervik-pictures", "keep-delays", quick, "/p/o.gif", "--", "ffmpeg"}));
  EXPECT_TRUE(ImageToolFrame::animatesThroughFfmpeg(quickInput, "/p/o.TIF"));
  EXPECT_EQ(ImageToolFrame::animationCommand(quickInput, "/p/o.TIF", {}).value(1), "tiff-pages");
  // Pages of a TIFF are not frames ffmpeg reads: they stay with ImageMagick.
  const QString paged = image_test::makePicture(dir, "paged.tiff", two);
  EXPECT_FALSE(
      ImageToolFrame::animatesThroughFfmpeg(InputImage(paged, QFileInfo(paged).size(), 8, 8, "tiff"), "/p/o.tiff"));
}

// An ffmpeg run moves with the frames written, out of the count it was given.
TEST(AnimationProgress, FramesWrittenAreTheShareOfTheCount) {
  MagickProgress progress({"-progress", "pipe:1", "-i", "in.gif", "-frames:v", "200", "out.gif"});
  QList<double> seen;
  const auto record = [&seen](const Statistics& sample) { seen << sample.percentage; };
  progress.feed("frame=0\nfps=0.0\nprogress=continue\nframe=50\n", record, MagickProgress::Stream::output);
  progress.feed("frame=1", record, MagickProgress::Stream::output);
  progress.feed("50\nframe=200\nprogress=end\n", record, MagickProgress::Stream::output);
  EXPECT_EQ(seen, QList<double>({0.0, 25.0, 75.0, 100.0}));
}

// The picture program's pages move it as ffmpeg's frames do, though ffmpeg reports nothing there.
TEST(AnimationProgress, PagesWrittenAreTheShareOfTheCount) {
  MagickProgress progress({"tiff-pages", "--pages", "200", "/o.tiff", "--", "ffmpeg", "-i", "in.gif", "-frames:v",
                           "200", "-f", "image2pipe", "-c:v", "pam", "-"});
  QList<double> seen;
  const auto record = [&seen](const Statistics& sample) { seen << sample.percentage; };
  progress.feed("frame=1\nframe=50\n", record, MagickProgress::Stream::output);
  progress.feed("frame=200\n", record, MagickProgress::Stream::output);
  EXPECT_EQ(seen, QList<double>({0.5, 25.0, 100.0}));
}

void convertLongTo(TaskProvider& provider, const char* format) {
  provider.tool<ImageConverterTasks>()->defaults.formatConvertTo = format;
}

const QSize kLongVga(640, 480);
const QSize kLongSmall(480, 270);

INSTANTIATE_TEST_SUITE_P(
    ThroughTheTools, LongAnimation,
    ::testing::Values(LongCase{"ApngToGif", "imageConverter", TaskFrom::imageConverter, "apng", kLongVga, 200,
                               [](TaskProvider& p) { convertLongTo(p, "gif"); }, "gif", 200, kLongVga},
                      LongCase{"GifToGif", "imageConverter", TaskFrom::imageConverter, "gif", kLongSmall, 1000,
                               [](TaskProvider& p) { convertLongTo(p, "gif"); }, "gif", 1000, kLongSmall},
                      LongCase{"GifToWebp", "imageConverter", TaskFrom::imageConverter, "gif", kLongSmall, 1000,
                               [](TaskProvider& p) { convertLongTo(p, "webp"); }, "webp", 1000, kLongSmall},
                      LongCase{"GifToTiff", "imageConverter", TaskFrom::imageConverter, "gif", kLongVga, 200,
                               [](TaskProvider& p) { convertLongTo(p, "tiff"); }, "tiff", 200, kLongVga},
                      // ImageMagick reads it through ffmpeg, which must not add frames to keep a pace.
                      LongCase{"ApngToTiff", "imageConverter", TaskFrom::imageConverter, "apng", kLongVga, 200,
                               [](TaskProvider& p) { convertLongTo(p, "tiff"); }, "tiff", 200, kLongVga},
                      // The compressor's TIFF of an animated PNG: its pages too.
                      LongCase{"ApngCompressedToTiff", "imageCompressor", TaskFrom::imageCompressor, "apng", kLongVga,
                               200, [](TaskProvider& p) { p.tool<ImageCompressorTasks>()->defaults.format = "tiff"; },
                               "tiff", 200, kLongVga},
                      LongCase{"GifToPng", "imageConverter", TaskFrom::imageConverter, "gif", kLongSmall, 1000,
                               [](TaskProvider& p) { convertLongTo(p, "png"); }, "png", 1, kLongSmall},
                      LongCase{"GifCompressed",
                               "gifimageCompressor",
                               TaskFrom::gifCompressor,
                               "gif",
                               kLongSmall,
                               1000,
                               {},
                               "gif",
                               1000,
                               kLongSmall},
                      LongCase{"ApngResized", "imageResizer", TaskFrom::imageResizer, "apng", kLongVga, 200,
                               [](TaskProvider& p) { p.tool<ImageResizerTasks>()->defaults.width = 320; }, "png", 1,
                               QSize(320, 240)}),
    [](const ::testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });

}  // namespace
