// Long animations as cameras, screen recorders and the web make them: hundreds of true-colour
// frames, a thousand small GIF frames. Each tool that keeps every frame keeps their count and
// each frame's delay, and its run stays within a memory a desktop can spare.
#include <cmath>
#include <functional>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "images/image_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "support/media_fixtures.h"
#include "utils/picture_frames.h"

namespace {

using image_test::ImageTest;

// What a run may take at its peak, the largest child process included.
constexpr long kMostKilobytes = 500 * 1024;

// Each frame's delay in hundredths of a second, as ffprobe reads the file's packets.
QList<int> delaysOf(const QString& path) {
  QProcess probe;
  probe.start("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "packet=duration_time",
                                   "-of", "csv=p=0", path});
  probe.waitForFinished(120000);
  QList<int> delays;
  for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
    delays << static_cast<int>(std::lround(line.trimmed().toDouble() * 100));
  }
  return delays;
}

QSize sizeOf(const QString& path) {
  QProcess probe;
  probe.start("/usr/bin/ffprobe",
              {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height", "-of", "csv=p=0", path});
  probe.waitForFinished(60000);
  const QStringList sides = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().split(',');
  return QSize(sides.value(0).toInt(), sides.value(1).toInt());
}

long childrenPeakKilobytes() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return use.ru_maxrss;
}

// A moving test pattern whose frames show alternately for `shortDelay` and twice as long
// (hundredths of a second, an even number), written by ffmpeg as `format` ("gif" or "apng").
QString longAnimation(const QString& dir, const QString& name, const QString& format, QSize size, int frames,
                      int shortDelay) {
  const QString path = QDir(dir).filePath(name);
  // Frame n starts at the sum of the delays before it.
  const QString times = QString("settb=1/100,setpts=%1*N-%2*mod(N\\,2)").arg(3 * shortDelay / 2).arg(shortDelay / 2);
  QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                   QString("testsrc2=size=%1x%2:rate=25").arg(size.width()).arg(size.height()), "-frames:v",
                   QString::number(frames), "-vf", times, "-fps_mode", "passthrough"};
  if (format == "apng") args << "-plays" << "0";
  args << "-f" << format << path;
  EXPECT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", args, 120000));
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
  const long peak = childrenPeakKilobytes();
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
  const QList<int> after = delaysOf(out);
  ASSERT_EQ(after.size(), c.framesMade);
  // Every frame but the last, which has no next frame to be measured against in ffprobe's reading.
  if (c.framesMade > 1) {
    EXPECT_EQ(after.mid(0, c.frames - 1), before.mid(0, c.frames - 1));
  }
}

void convertLongTo(TaskProvider& provider, const char* format) {
  provider.tool<ImageConverterTasks>()->defaults.formatConvertTo = format;
}

const QSize kLongVga(640, 480);
const QSize kLongSmall(480, 270);

INSTANTIATE_TEST_SUITE_P(
    ThroughTheTools, LongAnimation,
    ::testing::Values(
        LongCase{"ApngToGif", "imageConverter", TaskFrom::imageConverter, "apng", kLongVga, 200,
                 [](TaskProvider& p) { convertLongTo(p, "gif"); }, "gif", 200, kLongVga},
        LongCase{"GifToGif", "imageConverter", TaskFrom::imageConverter, "gif", kLongSmall, 1000,
                 [](TaskProvider& p) { convertLongTo(p, "gif"); }, "gif", 1000, kLongSmall},
        LongCase{"GifToWebp", "imageConverter", TaskFrom::imageConverter, "gif", kLongSmall, 1000,
                 [](TaskProvider& p) { convertLongTo(p, "webp"); }, "webp", 1000, kLongSmall},
        LongCase{"GifToPng", "imageConverter", TaskFrom::imageConverter, "gif", kLongSmall, 1000,
                 [](TaskProvider& p) { convertLongTo(p, "png"); }, "png", 1, kLongSmall},
        LongCase{"GifCompressed", "gifimageCompressor", TaskFrom::gifCompressor, "gif", kLongSmall, 1000, {}, "gif", 1000,
                 kLongSmall},
        LongCase{"ApngResized", "imageResizer", TaskFrom::imageResizer, "apng", kLongVga, 200,
                 [](TaskProvider& p) { p.tool<ImageResizerTasks>()->defaults.width = 320; }, "png", 1,
                 QSize(320, 240)}),
    [](const ::testing::TestParamInfo<LongCase>& info) { return std::string(info.param.name); });

}  // namespace
