/*
 * Builds small clips, hands the argument lists of VideoMergerTasks and VideoResizerTasks to ffmpeg
 * and compares the probed result with the expected frame size, length and number of audio streams.
 * The parameterised suites take their rows from the format and ratio tables, so a new table entry
 * is tested without a change here. They share one set of clips per process and must leave it
 * unmodified; tests that set trims or tracks probe clips of their own. The last test reads coded
 * frame numbers back from the output, which catches a lost, doubled or misplaced frame that a
 * length check with its tolerance would miss.
 */
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "providers/tools/video/video_merger_tasks.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "support/frame_code.h"
#include "support/media_fixtures.h"
#include "utils/codec_helpers.h"
#include "utils/value_tables.h"
#include "video/video_test_support.h"

// The merger's and the resizer's argument lists run on the real ffmpeg (with the runner's own
// leading arguments and a time limit) on tiny generated clips of different sizes, rates and
// sound; ffprobe checks each output. One case per row so that ctest -j runs them side by side.
namespace {

using namespace std::chrono_literals;
using fixtures::runFfmpeg;
using video_test::probe;
using video_test::probedInput;

// The sounds differ in channel count and sample rate on purpose, so that a merge has to bring
// unlike streams together.
enum class Sound { none, mono22050, stereo48000, twoTracks };

// A clip of `seconds` at `rate` fps and `size`, with the sound asked for.
QString mergerRunClip(const QString& dir, const QString& name, QSize size, int rate, double seconds, Sound sound) {
  const QString length = QString::number(seconds);
  // ffmpeg applies options to the next file named, so the order counts: the inputs come first,
  // then the -map and encoder options, and the output path last. The duration given to each
  // generated source is what ends it; without one, testsrc and sine run on for ever.
  QStringList args{
      "-hide_banner",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      QString("testsrc=size=%1x%2:rate=%3:duration=%4").arg(size.width()).arg(size.height()).arg(rate).arg(length)};
  // Input 0 is the picture and input 1 the tone. Once a tone is added both are mapped explicitly;
  // a silent clip has a single input and needs no map.
  if (sound == Sound::mono22050) {
    args << "-f"
         << "lavfi"
         << "-i" << QString("sine=frequency=440:sample_rate=22050:duration=%1").arg(length);
    args << "-map"
         << "0:v"
         << "-map"
         << "1:a"
         << "-ac"
         << "1";
  } else if (sound == Sound::stereo48000) {
    args << "-f"
         << "lavfi"
         << "-i" << QString("sine=frequency=660:sample_rate=48000:duration=%1").arg(length);
    args << "-map"
         << "0:v"
         << "-map"
         << "1:a"
         << "-ac"
         << "2";
  } else if (sound == Sound::twoTracks) {
    // Two tones of different pitch, tagged eng and ger, become audio streams 0 and 1 of the clip.
    args << "-f"
         << "lavfi"
         << "-i" << QString("sine=frequency=330:sample_rate=44100:duration=%1").arg(length);
    args << "-f"
         << "lavfi"
         << "-i" << QString("sine=frequency=880:sample_rate=44100:duration=%1").arg(length);
    args << "-map"
         << "0:v"
         << "-map"
         << "1:a"
         << "-map"
         << "2:a"
         << "-metadata:s:a:0"
         << "language=eng"
         << "-metadata:s:a:1"
         << "language=ger";
  }
  // Odd sizes need an encoder that takes them: 4:4:4 H.264 does.
  args << "-c:v"
       << "libx264"
       << "-pix_fmt" << (size.width() % 2 || size.height() % 2 ? "yuv444p" : "yuv420p");
  if (sound != Sound::none)
    args << "-c:a"
         << "aac";
  const QString path = QDir(dir).filePath(name);
  args << path;
  // An empty path stands for a failed run, and callers check for it before they probe the clip.
  return fixtures::runTool("/usr/bin/ffmpeg", args) ? path : QString();
}

// The three clips every merge takes: a landscape phone-like clip at 25 fps with mono 22.05 kHz
// sound, a portrait one at 30 fps without sound, an odd-sized one at 24 fps in stereo 48 kHz.
struct Clips {
  InputVideoList inputs;
};

// Made on the first call and reused by later tests in the same process. A clip that could not be
// generated is left out, which would shift the ones after it, so tests assert that there are three
// before picking by position. The inputs are shared pointers: an option set on one would carry
// over into the following tests.
const Clips& clips() {
  // The clips' folder is removed at exit; the inputs are kept to the end.
  static QTemporaryDir dir;
  static Clips* made = [] {
    auto* c = new Clips;
    const QString a = mergerRunClip(dir.path(), "phone.mp4", {160, 90}, 25, 1.0, Sound::mono22050);
    const QString b = mergerRunClip(dir.path(), "portrait.mp4", {90, 160}, 30, 1.0, Sound::none);
    const QString d = mergerRunClip(dir.path(), "odd.mkv", {121, 91}, 24, 1.0, Sound::stereo48000);
    for (const QString& path : {a, b, d}) {
      if (!path.isEmpty()) c->inputs << probedInput(path);
    }
    return c;
  }();
  return *made;
}

// One merge to run: the output's container, the padding and how many clips go in.
struct MergeRow {
  QString format;
  QString fit;
  int count;  // the first `count` clips
};

// GoogleTest finds this by argument lookup and uses it to describe the row in its messages;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const MergeRow& row, std::ostream* out) {
  *out << row.format.toStdString() << "/" << row.fit.toStdString() << "/" << row.count;
}

std::vector<MergeRow> mergeRows() {
  std::vector<MergeRow> rows;
  for (const auto& [key, format] : videoFormatValues()) {
    // "copy" is not a container and cannot serve as a file extension, so it gets no row.
    if (format.value == "copy") continue;
    // Each format runs twice: blur with the three clips, a plain colour with the first two, of
    // which the second is silent.
    rows.push_back({format.value, "blur", 3});
    rows.push_back({format.value, "#3366CC", 2});
  }
  return rows;
}

class MergerRealRun : public ::testing::TestWithParam<MergeRow> {};

TEST_P(MergerRealRun, OneOutputOfTheSummedLengthWithOneVideoAndOneAudioStream) {
  const MergeRow row = GetParam();
  // A fatal check, because mid() would quietly return fewer inputs than the row asks for.
  ASSERT_EQ(clips().inputs.size(), 3);
  const InputVideoList inputs = clips().inputs.mid(0, row.count);
  QTemporaryDir out;
  const QString path = out.filePath("merged_file_(1)." + row.format);
  // "copy" takes the widest input. The clips are 160, 90 and 121 wide, so the frame is 160 x 90
  // whether two or three are merged.
  const QSizeF size = VideoMergerTasks::frameSizeOf(inputs, "copy");
  const auto duration = VideoMergerTasks::expectedDuration(inputs);
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoMergerTasks::_getFFmpegCommand(inputs, path, size, row.fit, "Auto", duration), &log))
      << log.toStdString();
  const MediaInformation info = probe(path);
  EXPECT_EQ(info.videoCount(), 1);
  // One audio stream is expected even though the portrait clip has none: its stretch has to be
  // filled with silence.
  EXPECT_EQ(info.audioCount(), 1);
  ASSERT_NE(info.firstVideoStream(), nullptr);
  EXPECT_EQ(QSize(info.firstVideoStream()->width, info.firstVideoStream()->height), QSize(160, 90));
  // Each clip lasts one second, so three give 3.0. The tolerance leaves room for containers and
  // encoders that round to whole frames, and a missing duration reads as 0 and fails.
  EXPECT_NEAR(info.fileFormatInfo.duration.value_or("0").toDouble(), row.count * 1.0, 0.25);
}

INSTANTIATE_TEST_SUITE_P(EveryFormatBothFits, MergerRealRun, ::testing::ValuesIn(mergeRows()),
                         [](const ::testing::TestParamInfo<MergeRow>& info) {
                           // Test names may hold letters, digits and underscores, so a colour such
                           // as #3366CC is written as "_colour"; a row reads as "mp4_blur_3".
                           return (info.param.format + (info.param.fit == "blur" ? "_blur" : "_colour") + "_" +
                                   QString::number(info.param.count))
                               .toStdString();
                         });

TEST(MergerRealRunTracks, ChosenSecondTrackPresetAndRatioAreMerged) {
  QTemporaryDir dir;
  const QString tracks = mergerRunClip(dir.path(), "tracks.mkv", {160, 120}, 30, 1.0, Sound::twoTracks);
  const QString plain = mergerRunClip(dir.path(), "plain.mp4", {320, 240}, 25, 1.0, Sound::stereo48000);
  ASSERT_FALSE(tracks.isEmpty());
  ASSERT_FALSE(plain.isEmpty());
  auto first = probedInput(tracks);
  // Tracks count from 0, so this is the second one, tagged ger.
  first->videoMergerOptions.audioTrackNo = 1;
  auto second = probedInput(plain);
  // Half a second remains of this clip, from 0.2 to 0.7, which makes the merge 1.0 + 0.5 = 1.5
  // seconds long.
  second->videoMergerOptions.start = 200ms;
  second->videoMergerOptions.end = 700ms;
  const InputVideoList inputs{first, second};
  const QString path = dir.filePath("merged.mp4");
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoMergerTasks::_getFFmpegCommand(inputs, path, VideoMergerTasks::_getResolution("240p"),
                                                            "blur", "16:9", VideoMergerTasks::expectedDuration(inputs)),
                        &log))
      << log.toStdString();
  const MediaInformation info = probe(path);
  // At 16:9 a width of 320 gives a height of 320 * 9 / 16 = 180, whatever the 4:3 shape of both
  // inputs.
  EXPECT_EQ(QSize(info.firstVideoStream()->width, info.firstVideoStream()->height), QSize(320, 180));
  EXPECT_NEAR(info.fileFormatInfo.duration.value_or("0").toDouble(), 1.5, 0.25);
  // The first input brings two tracks, but the chosen one alone goes into the join.
  EXPECT_EQ(info.audioCount(), 1);
}

// ---- Resizer: every ratio with both fits on an odd-sized and a portrait input ----

struct ResizeRow {
  QString ratio;
  QString fit;
  bool portrait;
};

// Flipping `portrait` after each ratio lets every ratio meet both inputs with one row per fit. The
// first ratio has blur on the odd-sized clip and black on the portrait one, the second has them
// the other way round.
std::vector<ResizeRow> resizeRows() {
  std::vector<ResizeRow> rows;
  bool portrait = false;
  for (const auto& [name, entry] : videoRatioValues()) {
    rows.push_back({name, "blur", portrait});
    rows.push_back({name, "#000000", !portrait});
    portrait = !portrait;
  }
  return rows;
}

void PrintTo(const ResizeRow& row, std::ostream* out) {
  *out << row.ratio.toStdString() << "/" << row.fit.toStdString();
}

class ResizerRealRun : public ::testing::TestWithParam<ResizeRow> {};

TEST_P(ResizerRealRun, OutputHasTheFrameOfTheRatioAndKeepsItsSound) {
  const ResizeRow row = GetParam();
  ASSERT_EQ(clips().inputs.size(), 3);
  // The portrait clip is the silent one and the odd-sized clip has stereo sound, which is why the
  // audio count below depends on the same flag.
  const auto& input = row.portrait ? clips().inputs[1] : clips().inputs[2];
  QTemporaryDir out;
  const QString path = out.filePath(row.portrait ? "portrait_(1).mp4" : "odd_(1).mkv");
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoResizerTasks::_getFFmpegCommand(*input, path, {320, 240}, row.fit, row.ratio), &log))
      << log.toStdString();
  const MediaInformation info = probe(path);
  ASSERT_NE(info.firstVideoStream(), nullptr);
  // The resizer is held to the merger's own frame calculation, so the two tools have to agree: 320
  // x 240 becomes 240 x 240 at 1:1 and 320 x 180 at 16:9.
  const QSize expected = VideoMergerTasks::outputFrame({320, 240}, row.ratio);
  EXPECT_EQ(QSize(info.firstVideoStream()->width, info.firstVideoStream()->height), expected);
  EXPECT_EQ(info.audioCount(), row.portrait ? 0 : 1);
  EXPECT_NEAR(info.fileFormatInfo.duration.value_or("0").toDouble(), 1.0, 0.25);
}

INSTANTIATE_TEST_SUITE_P(EveryRatioBothFits, ResizerRealRun, ::testing::ValuesIn(resizeRows()),
                         [](const ::testing::TestParamInfo<ResizeRow>& info) {
                           QString name = info.param.ratio;
                           // A colon is not allowed in a test name, so 16:9 becomes "16to9".
                           name.replace(":", "to");
                           return (name + (info.param.fit == "blur" ? "_blur" : "_colour")).toStdString();
                         });

// Where a picture lands in a frame of `frame`, from the "scale=w:h" that fits it: centred.
QRect fittedPicture(QSize frame, const QString& scaleFilter) {
  // Just the first filter is read, so a chain that goes on with ",pad=..." works as well. For
  // "scale=606:1080" in a 1920 x 1080 frame the picture starts at x = (1920 - 606) / 2 = 657 and y
  // = 0.
  const QStringList sides = scaleFilter.section(',', 0, 0).mid(QStringLiteral("scale=").size()).split(':');
  const int w = sides.value(0).toInt();
  const int h = sides.value(1).toInt();
  return QRect((frame.width() - w) / 2, (frame.height() - h) / 2, w, h);
}

// Picks the filter that the fit uses, so that the rectangle follows the same rounding as the
// command under test.
QRect fittedPicture(QSize frame, QSize source, const QString& fit) {
  return fittedPicture(
      frame, fit == QLatin1String("blur")
                 ? VideoMergerTasks::_getScaleFilter(frame.width(), frame.height(), source.width(), source.height())
                 : getScaleAndPadFilter(frame.width(), frame.height(), source.width(), source.height()));
}

// `a` is taken by value and extended, so the result holds its frames first and those of `b` after
// them.
std::vector<fixtures::FrameCode> mergerJoined(std::vector<fixtures::FrameCode> a,
                                              const std::vector<fixtures::FrameCode>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Inputs that show their frame numbers: with either fit, each input's range comes out whole
// and in order. Before, the blur fill lost every input's last frame.
TEST(MergerAndResizerFrames, EveryFrameOfEachInputComesOutOnceInOrder) {
  QTemporaryDir dir;
  const QSize picture(320, 180);
  // At 30 fps the first clip has frames 0 to 29 and the second, 1.5 seconds long, 0 to 44. The
  // leading 1 and 2 mark which clip a frame belongs to.
  const QString first = fixtures::frameCodedClip(dir.path(), "first.mp4", 1, 1.0, "30", true, picture);
  const QString second = fixtures::frameCodedClip(dir.path(), "second.mp4", 2, 1.5, "30", false, picture);
  ASSERT_FALSE(first.isEmpty() || second.isEmpty());
  for (const QString& fit : {QString("blur"), QString("#000000")}) {
    // Auto keeps the frame at 320 x 180, which the picture fills. 9:16 makes it narrow, so the
    // picture covers a band in the middle and the codes must be read there and not from the
    // padding.
    for (const QString& ratio : {QString("Auto"), QString("9:16")}) {
      SCOPED_TRACE((fit + " " + ratio).toStdString());
      // Probed anew in each round, so options set in an earlier round are gone.
      auto a = probedInput(first);
      auto b = probedInput(second);
      // Frames 6 to 29 stay: 0.2 * 30 = 6 is the first, and 1.0 * 30 = 30 is already past the end.
      // These 0.8 seconds and the first clip's 1.0 give the 1800 ms passed below.
      b->videoMergerOptions.start = 200ms;
      b->videoMergerOptions.end = 1000ms;
      const QString merged = QDir(dir.path()).filePath("merged.mp4");
      QString log;
      ASSERT_TRUE(runFfmpeg(VideoMergerTasks::_getFFmpegCommand({a, b}, merged, picture, fit, ratio, 1800ms), &log))
          << log.toStdString();
      const QSize frame = VideoMergerTasks::outputFrame(picture, ratio);
      EXPECT_EQ(fixtures::readFrameCodes(merged, fittedPicture(frame, picture, fit)),
                mergerJoined(fixtures::codedFrames(1, 0, 29), fixtures::codedFrames(2, 6, 29)));

      // The resizer has its own trim, separate from the merger's on the same input. The end at 1.3
      // * 30 = 39 is again excluded, so frames 6 to 38 come out.
      b->videoReSizerOptions.start = 200ms;
      b->videoReSizerOptions.end = 1300ms;
      const QString resized = QDir(dir.path()).filePath("resized.mp4");
      ASSERT_TRUE(runFfmpeg(VideoResizerTasks::_getFFmpegCommand(*b, resized, picture, fit, ratio), &log))
          << log.toStdString();
      EXPECT_EQ(fixtures::readFrameCodes(resized, fittedPicture(frame, picture, fit)), fixtures::codedFrames(2, 6, 38));
    }
  }
}

}  // namespace
