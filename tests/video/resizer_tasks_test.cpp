/*
 * Tests the video resizer from its argument list up to its queue. The command tests compare the
 * built filter graph as text, the frame limit tests check the refusal table and then compare it
 * with the installed encoders, and the coupling tests follow how width, height and ratio change
 * each other. The queue tests use a fake ffmpeg and a provider with the resizer screen open, and
 * check how a file's own options merge with the tool-wide defaults. A refusal there must show a
 * toast and leave the outputs empty.
 */
#include <chrono>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "providers/queue_refused.h"
#include "providers/task_provider.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/video_stream.h"
#include "utils/video_frame_limits.h"
#include "video/video_test_support.h"

namespace {

using namespace std::chrono_literals;
using video_test::fakeInput;
using video_test::VideoTest;

// An input record with a chosen frame size and no real media behind it. It writes to the first
// video stream, so fakeInput has to supply one.
std::shared_ptr<InputVideo> sizedVideo(const QString& path, int width, int height, bool withAudio = true) {
  auto input = fakeInput(path, withAudio);
  input->mediaInformation.videoStreams[0].width = width;
  input->mediaInformation.videoStreams[0].height = height;
  return input;
}

TEST(ResizerCommand, BlurAndColourGraphsEndWithoutATrailingSemicolon) {
  auto input = sizedVideo("/in/clip.mp4", 1280, 720);
  EXPECT_EQ(VideoResizerTasks::_getFFmpegCommand(*input, "/out/clip_(1).mp4", {1920, 1080}, "blur", "Auto"),
            QStringList({"-i", "/in/clip.mp4", "-filter_complex",
                         "[0:v]scale=1920:1080,gblur=sigma=50:steps=2[bg0];[0:v] scale=1920:1080[orginal0];"
                         "[bg0][orginal0]overlay=(W-w)/2:(H-h)/2,setsar=1:1[v0]",
                         "-map", "[v0]", "-map", "0:a", "-c:v", "libx264", "-force_key_frames",
                         "expr:gte(t,n_forced*2)", "-c:a", "aac", "-fps_mode", "vfr", "/out/clip_(1).mp4"}));
  const QStringList colour =
      VideoResizerTasks::_getFFmpegCommand(*input, "/out/clip_(1).mp4", {1920, 1080}, "#000000", "Auto");
  // Argument 3 is the filter graph, after -i, the path and -filter_complex. 1280x720 has the same
  // shape as the target, so it fills 1920x1080 and the padding comes to nothing.
  EXPECT_EQ(colour.at(3), "[0:v]scale=1920:1080,pad=1920:1080:(1920-iw)/2:(1080-ih)/2:color=#000000,setsar=1:1[v0]");
}

TEST(ResizerCommand, PortraitRatiosAudioTrimAndContainers) {
  auto portrait = sizedVideo("/in/p.mov", 1080, 1920, false);
  const QStringList args = VideoResizerTasks::_getFFmpegCommand(*portrait, "/o/p.mov", {1920, 1080}, "#112233", "Auto");
  // The portrait frame is fitted by height: 1080 * 1080 / 1920 = 607.5, brought down to the even
  // 606. The rest of the 1920 is padding.
  EXPECT_TRUE(args.at(3).startsWith("[0:v]scale=606:1080,pad=1920:1080:")) << args.at(3).toStdString();
  // Without an audio track neither the mapping nor the audio codec may appear, since ffmpeg fails
  // when told to map a stream that does not exist.
  EXPECT_FALSE(args.contains("0:a"));
  EXPECT_FALSE(args.contains("-c:a"));

  auto clip = sizedVideo("/in/clip.mov", 1920, 1080);
  clip->videoReSizerOptions.start = 10s;
  clip->videoReSizerOptions.end = 25s;
  const QStringList trimmed = VideoResizerTasks::_getFFmpegCommand(*clip, "/o/clip.mov", {1920, 1080}, "blur", "1:1");
  // The trim options come before -i and so apply to the input. They take four places, which moves
  // the filter graph from index 3 to index 7.
  EXPECT_EQ(trimmed.mid(0, 6), QStringList({"-ss", "0:00:10.000000", "-to", "0:00:25.000000", "-i", "/in/clip.mov"}));
  EXPECT_TRUE(trimmed.at(7).startsWith("[0:v]scale=1080:1080,")) << trimmed.at(7).toStdString();
  // The closing -t is the length of the range, 25 - 10 = 15 seconds, and the output path must stay
  // last.
  EXPECT_EQ(trimmed.mid(trimmed.size() - 3), QStringList({"-t", "15.0", "/o/clip.mov"}));
  EXPECT_EQ(trimmed.mid(trimmed.indexOf("-c:v"), 6),
            QStringList({"-c:v", "libx264", "-force_key_frames", "expr:gte(t,n_forced*2)", "-c:a", "aac"}));

  const QStringList nineSixteen =
      VideoResizerTasks::_getFFmpegCommand(*clip, "/o/clip.mov", {607, 1080}, "blur", "9:16");
  // At 9:16 a width of 607 allows a height of 1079.1. Both sides then go down to even numbers,
  // giving 606 and 1078.
  EXPECT_TRUE(nineSixteen.at(7).startsWith("[0:v]scale=606:1078,")) << nineSixteen.at(7).toStdString();
}

TEST(ResizerCommand, ZeroSidesUnknownRatiosAndForeignColoursAreRefused) {
  auto input = sizedVideo("/in/clip.mp4", 1280, 720);
  // The fit becomes part of the filter graph, so only "blur" or a # colour with six digits passes.
  // A colour name is refused, and so is a valid colour with more graph text after it.
  const struct {
    QSizeF size;
    const char* ratio;
    const char* fit;
  } cases[] = {
      {{0, 1080}, "Auto", "blur"},
      {{1920, 0}, "Auto", "#000000"},
      {{1920, 1080}, "Square", "blur"},
      {{1920, 1080}, "Auto", "black"},
      {{1920, 1080}, "Auto", "#000000[v0];[0:v]x"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(VideoResizerTasks::_getFFmpegCommand(*input, "/o.mp4", c.size, c.fit, c.ratio), QueueRefused)
        << c.ratio << " " << c.fit;
  }
}

// Each encoder the resizer picks by container, at and past its limits.
struct EncoderFrameCase {
  const char* encoder;
  QSize frame;
  // True if the encoder can produce a frame of this size.
  bool makes;
};
// Sizes sit on both sides of each limit and are even. libx265 has a rule that joins the sides:
// 4224x16 fails, while 8192x32 works because the short side reaches 32. The real-encoder test
// reads the same table, so a changed row must hold there too.
const EncoderFrameCase kEncoderFrameCases[] = {
    {"libx264", {16384, 16}, true},     {"libx264", {16386, 16}, false},   {"libx264", {16, 16386}, false},
    {"libvpx", {16382, 16}, true},      {"libvpx", {16384, 16}, false},    {"libvpx-vp9", {16384, 16}, true},
    {"libvpx-vp9", {16386, 16}, false}, {"mpeg4", {8190, 16}, true},       {"mpeg4", {16, 8192}, false},
    {"mpeg2video", {8190, 16}, true},   {"mpeg2video", {8192, 16}, false}, {"mpeg2video", {16384, 16}, false},
    {"libx265", {4160, 16}, true},      {"libx265", {4224, 16}, false},    {"libx265", {8192, 32}, true},
    {"wmv2", {16384, 16}, true},        {"flv", {16384, 16}, true},
};

TEST(ResizerFrameLimits, EachEncoderRefusesTheFramesItCannotMake) {
  for (const auto& c : kEncoderFrameCases) {
    // An empty string means the frame is accepted; otherwise the text is the reason shown to the
    // user.
    EXPECT_EQ(VideoFrameLimits::refusal(c.encoder, c.frame).isEmpty(), c.makes)
        << c.encoder << " " << c.frame.width() << "x" << c.frame.height();
  }
  // Past the largest frame of the standards' highest level: what memory cannot hold.
  for (const char* encoder : {"libx264", "libx265", "libvpx-vp9", "wmv2", "flv", "unknown"}) {
    // 8192 * 4352 = 35651584 pixels, exactly the cap, so this frame must pass. The cap holds for
    // encoder names the table does not know as well.
    EXPECT_TRUE(VideoFrameLimits::refusal(encoder, {8192, 4352}).isEmpty()) << encoder;
    EXPECT_EQ(VideoFrameLimits::refusal(encoder, {16384, 16384}),
              "a frame may have at most 35651584 pixels (8192 x 4352)")
        << encoder;
  }
  // The width is one even step too large while the pixel count is tiny, so the side limit is the
  // reason given.
  EXPECT_EQ(VideoFrameLimits::refusal("libx264", {16386, 16}), "libx264 makes frames of at most 16384 pixels a side");
}

// The table holds what this system's encoders really do with one frame of that size.
TEST(ResizerFrameLimits, TheTableAgreesWithTheRealEncoders) {
  for (const auto& c : kEncoderFrameCases) {
    const QString size = QString("%1x%2").arg(c.frame.width()).arg(c.frame.height());
    // Encodes a single generated frame and discards the result through the null muxer. Only the
    // encoder can object to the size, and no file is written.
    const bool made = fixtures::toolSucceeds(
        "ffmpeg", {"-v", "error", "-nostdin", "-f", "lavfi", "-i", "color=c=red:s=" + size + ":d=0.04", "-frames:v",
                   "1", "-c:v", c.encoder, "-f", "null", "-"});
    EXPECT_EQ(made, c.makes) << c.encoder << " " << size.toStdString();
  }
}

// width, height and ratio coupling, on the page's own record (the tool-wide one) and on a file's.
TEST(ResizerCoupling, PageTable) {
  enum Kind { width, height, ratio };
  // Each row starts from 1920x1080 with the ratio in "before", makes one edit and gives the size
  // expected after it. Choosing a ratio fits it inside the current frame: 9:16 gives 1080 * 9 / 16
  // = 607.5, cut to 607, and 2:1 keeps the width and lowers the height to 960. A width of 16000 at
  // 9:16 would need a height of 28444, which is held at 16384.
  const struct {
    const char* before;
    Kind kind;
    int number;
    const char* name;
    int w, h;
  } cases[] = {
      {"Auto", ratio, 0, "16:9", 1920, 1080}, {"16:9", width, 1280, "", 1280, 720},
      {"Auto", ratio, 0, "9:16", 607, 1080},  {"Auto", ratio, 0, "4:3", 1440, 1080},
      {"4:3", height, 600, "", 800, 600},     {"Auto", width, 1000, "", 1000, 1080},
      {"Auto", height, 500, "", 1920, 500},   {"1:1", ratio, 0, "Auto", 1920, 1080},
      {"Auto", ratio, 0, "2:1", 1920, 960},   {"9:16", width, 16000, "", 16000, 16384},
      {"16:9", height, 1, "", 3, 2},  // the side that follows stays one a frame can have
  };
  for (const auto& c : cases) {
    VideoReSizerOptions tool;
    tool.width = 1920;
    tool.height = 1080;
    tool.ratio = c.before;
    // The same record is passed as both the file's and the tool's, which is how the tool-wide
    // options are edited.
    if (c.kind == width) VideoResizerTasks::enterWidth(tool, tool, c.number);
    if (c.kind == height) VideoResizerTasks::enterHeight(tool, tool, c.number);
    if (c.kind == ratio) VideoResizerTasks::chooseRatio(tool, tool, c.name);
    EXPECT_EQ(QSize(*tool.width, *tool.height), QSize(c.w, c.h)) << c.before << " " << c.kind << " " << c.name;
  }
}

TEST(ResizerCoupling, FileRecordFillsFromTheToolAndFollowsItsRatio) {
  VideoReSizerOptions tool;
  tool.width = 1920;
  tool.height = 1080;
  tool.ratio = "Auto";
  VideoReSizerOptions own;
  // The file's record is still empty, so the square is fitted into the tool's 1920x1080 and both
  // sides are written to the file.
  VideoResizerTasks::chooseRatio(own, tool, "1:1");
  EXPECT_EQ(own.width, 1080);
  EXPECT_EQ(own.height, 1080);
  VideoResizerTasks::enterWidth(own, tool, 500);
  // The file now has its own 1:1 ratio, which wins over the tool's "Auto", so the height follows
  // the width.
  EXPECT_EQ(own.height, 500);

  VideoReSizerOptions widthOnly;
  VideoResizerTasks::enterWidth(widthOnly, tool, 1280);
  EXPECT_EQ(widthOnly.width, 1280);
  EXPECT_FALSE(widthOnly.height.has_value());  // "Auto": the other side stays the tool's
  tool.ratio = "16:9";
  // This record has no ratio of its own, so the tool's new 16:9 applies: 360 * 16 / 9 = 640
  // replaces the 1280 entered before.
  VideoResizerTasks::enterHeight(widthOnly, tool, 360);
  EXPECT_EQ(widthOnly.width, 640);
}

// Gives each test a fresh provider with the resizer screen open. The base fixture is set up first
// and torn down last, and the provider is released in between so that it does not outlive what the
// base set up.
class ResizerQueue : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    useFakeFfmpeg();
    provider = makeProvider();
    provider->openScreen("videoResizer");
  }
  void TearDown() override {
    provider.reset();
    VideoTest::TearDown();
  }
  // Creates an empty file on disk, while the 1280x720 size comes from the faked record. Each call
  // adds one file to the "in" folder.
  std::shared_ptr<InputVideo> input(const QString& name) {
    const QString path = folder("in") + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return sizedVideo(path, 1280, 720);
  }
  // Belongs to the provider, so the reference must not be kept past TearDown.
  VideoResizerTasks& tool() { return *provider->tool<VideoResizerTasks>(); }
  std::unique_ptr<TaskProvider> provider;
};

TEST_F(ResizerQueue, FileWidthAloneWinsTheRestIsTheToolsAndTheContainerIsKept) {
  auto own = input("own.mov");
  own->videoReSizerOptions.width = 1280;
  auto plain = input("plain.mp4");
  ASSERT_TRUE(queue(*provider, {own, plain}, TaskFrom::videoResizer));
  ASSERT_EQ(provider->outputs.size(), 2);
  QList<std::shared_ptr<OutputFile>> records = provider->outputs.values();
  // The queued record carries a complete set of options: the width comes from the file and the
  // rest from the tool. The height is 1080 and not 720, because the input's own size is not used
  // to fill gaps.
  const VideoReSizerOptions first = *records[0]->videoReSizerOptions;
  EXPECT_EQ(first.width, 1280);
  EXPECT_EQ(first.height, 1080);
  EXPECT_EQ(first.ratio, "Auto");
  EXPECT_EQ(first.fit, "blur");
  EXPECT_EQ(first.outputPath, "Same as input");
  EXPECT_TRUE(records[0]->outputPath->endsWith("own_(1).mov"));
  EXPECT_EQ(*records[1]->videoReSizerOptions->width, 1920);
  EXPECT_EQ(provider->queuedCount, 2);
}

TEST_F(ResizerQueue, AnEmptiedWidthIsRefusedWithItsMessageAndNothingIsQueued) {
  *tool().defaults.width = 0;
  // The width holds a value of 0 here, which is different from an unset one, so it is not filled
  // from elsewhere.
  EXPECT_FALSE(queue(*provider, {input("a.mp4")}, TaskFrom::videoResizer));
  EXPECT_EQ(feedback->toasts().last(), "Width and height must be greater than 0");
  EXPECT_TRUE(provider->outputs.isEmpty());
}

TEST_F(ResizerQueue, AFrameTheEncoderCannotMakeIsRefusedBeforeTheRunWithTheReason) {
  // Each row meets another limit. 16384x16384 is within the side limit of libx264 but far over the
  // pixel cap, 9000 is too wide for mpeg4, and 8192x16 is too thin for libx265. The container in
  // the file name decides which encoder is asked.
  const struct {
    const char* name;
    int width;
    int height;
    const char* toast;
  } cases[] = {
      {"square.mp4", 16384, 16384,
       "square.mp4 cannot be resized to 16384 x 16384: a frame may have at most 35651584 pixels (8192 x 4352)"},
      {"wide.avi", 9000, 1080,
       "wide.avi cannot be resized to 9000 x 1080: mpeg4 makes frames of at most 8191 pixels a side"},
      {"thin.mkv", 8192, 16,
       "thin.mkv cannot be resized to 8192 x 16: libx265 needs both sides of at least 32 pixels when one is above "
       "4222"},
  };
  for (const auto& c : cases) {
    *tool().defaults.width = c.width;
    *tool().defaults.height = c.height;
    EXPECT_FALSE(queue(*provider, {input(c.name)}, TaskFrom::videoResizer)) << c.name;
    EXPECT_EQ(feedback->toasts().last(), c.toast);
    EXPECT_TRUE(provider->outputs.isEmpty());
  }
  // The three files are the inputs made by the loop, so the refused jobs neither removed a source
  // nor left an output beside it.
  EXPECT_EQ(QDir(folder("in")).entryList(QDir::Files).size(), 3);
}

TEST_F(ResizerQueue, DeleteOriginalShortensTheListAtOnce) {
  provider->inputVideos["videoResizer"] = {input("a.mp4"), input("b.mp4")};
  *tool().defaults.deleteOriginalFile = true;
  ASSERT_TRUE(queue(*provider, provider->inputVideos["videoResizer"], TaskFrom::videoResizer));
  // The list is checked as soon as queue returns, so both files must leave it when the job is
  // accepted and not when its run ends.
  EXPECT_TRUE(provider->inputVideos["videoResizer"].isEmpty());
}

TEST_F(ResizerQueue, ToolWideOptionsStartAtTheirDefaults) {
  // The queue tests above rely on these values, for example the height of 1080 and the "blur" fit
  // that a file without its own options receives.
  const VideoReSizerOptions& d = tool().defaults;
  EXPECT_EQ(d.width, 1920);
  EXPECT_EQ(d.height, 1080);
  EXPECT_EQ(d.ratio, "Auto");
  EXPECT_EQ(d.fit, "blur");
  EXPECT_EQ(d.outputPath, "Same as input");
  EXPECT_EQ(d.deleteOriginalFile, false);
}

}  // namespace
