#include <chrono>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "providers/queue_refused.h"
#include "providers/task_provider.h"
#include "providers/tools/video/video_merger_tasks.h"
#include "utils/task_helper/video_stream.h"
#include "video/video_test_support.h"

namespace {

using namespace std::chrono_literals;
using video_test::fakeInput;
using video_test::VideoTest;

// A made-up input of `width` x `height`, with or without audio, at `rate` fps.
std::shared_ptr<InputVideo> sized(const QString& path, int width, int height, bool withAudio = true,
                                  const QString& duration = "10.000000", const QString& rate = "30/1") {
  // The size and rate go into the first video stream, the place from which the frame size and the
  // common rate are expected to come.
  auto input = fakeInput(path, withAudio, "2500000", duration);
  VideoStream& video = input->mediaInformation.videoStreams[0];
  video.width = width;
  video.height = height;
  video.avg_frame_rate = rate;
  return input;
}

// The argument after -filter_complex. The flag has to be there: without it indexOf gives -1 and
// the first argument of the list comes back.
QString graphOf(const QStringList& args) { return args.value(args.indexOf("-filter_complex") + 1); }

// The rate is set once before the split: after the overlay it would lose each input's last frame.
TEST(MergerCommand, TwoInputsBlurReadsThePartsGraphWithOneRateBeforeTheSplit) {
  // The sizes and rates differ, 30/1 and 25/1, yet both chains must read fps=30/1 and end in the
  // same frame, because concat joins only pieces whose pictures match. setsar evens out the pixel
  // shape for the same reason.
  const InputVideoList inputs{sized("/in/a.mp4", 1920, 1080), sized("/in/b.mp4", 1280, 720, true, "20.000000", "25/1")};
  const QStringList args =
      VideoMergerTasks::_getFFmpegCommand(inputs, "/out/merged_file_(1).mp4", {1920, 1080}, "blur", "Auto", 30s);
  // The whole list is compared because order matters to ffmpeg. In each chain one copy of the
  // picture is stretched over the frame and blurred, and the other is fitted and laid over its
  // centre. concat then wants its pads interleaved as v0, a0, v1, a1. The labels, "orginal"
  // included, are matched letter by letter.
  EXPECT_EQ(args, QStringList({"-i", "/in/a.mp4", "-i", "/in/b.mp4", "-filter_complex",
                               "[0:v]fps=30/1,split[full0][fit0];[full0]scale=1920:1080,gblur=sigma=50:steps=2[bg0];"
                               "[fit0]scale=1920:1080[orginal0];"
                               "[bg0][orginal0]overlay=(W-w)/2:(H-h)/2,setsar=1:1[v0];[0:a:0]anull[a0];"
                               "[1:v]fps=30/1,split[full1][fit1];[full1]scale=1920:1080,gblur=sigma=50:steps=2[bg1];"
                               "[fit1]scale=1920:1080[orginal1];"
                               "[bg1][orginal1]overlay=(W-w)/2:(H-h)/2,setsar=1:1[v1];[1:a:0]anull[a1];"
                               "[v0][a0][v1][a1]concat=n=2:v=1:a=1[outv][outa]",
                               "-map", "[outv]", "-map", "[outa]", "-c:v", "libx264", "-force_key_frames",
                               "expr:gte(t,n_forced*2)", "-t", "30.0", "/out/merged_file_(1).mp4"}));
}

// Each silent input gets silence of its own (trimmed) length: the join does not pad the last piece.
TEST(MergerCommand, ThreeInputsWithSilentOnesGiveEachSilenceOfItsLength) {
  // This input is both silent and trimmed, so its silence must last 4.0 - 1.5 = 2.5 seconds and
  // not the 8 seconds of the file. The untrimmed silent one needs its full 6.25.
  auto last = sized("/d.mp4", 640, 480, false, "8.000000");
  last->videoMergerOptions.start = 1500ms;
  last->videoMergerOptions.end = 4000ms;
  const InputVideoList inputs{sized("/a.mp4", 640, 480), sized("/b.mp4", 640, 480, false, "6.250000"),
                              sized("/c.mp4", 640, 480), last};
  const QStringList args = VideoMergerTasks::_getFFmpegCommand(inputs, "/o.mp4", {640, 480}, "#000000", "Auto", 3s);
  // The silence is generated inside the graph and not added as another -i, so input numbers keep
  // matching the clips.
  EXPECT_FALSE(args.contains("lavfi"));
  // -ss and -to stand before the -i they belong to, which makes them trim that input and not the
  // output.
  EXPECT_EQ(args.mid(0, 10), QStringList({"-i", "/a.mp4", "-i", "/b.mp4", "-i", "/c.mp4", "-ss", "0:00:01.500000",
                                          "-to", "0:00:04.000000"}));
  const QString graph = graphOf(args);
  EXPECT_TRUE(graph.contains("anullsrc=channel_layout=mono:sample_rate=44100,atrim=duration=6.25[a1];"))
      << graph.toStdString();
  EXPECT_TRUE(graph.contains("anullsrc=channel_layout=mono:sample_rate=44100,atrim=duration=2.5[a3];"))
      << graph.toStdString();
  EXPECT_TRUE(graph.endsWith("[v0][a0][v1][a1][v2][a2][v3][a3]concat=n=4:v=1:a=1[outv][outa]"))
      << graph.toStdString();
  // A silent input has no audio stream, and ffmpeg would stop at a graph that refers to one.
  EXPECT_FALSE(graph.contains("[1:a"));
  // With a colour there is no split or overlay: the picture is scaled and padded in one chain, and
  // the rate is set at its end.
  EXPECT_TRUE(
      graph.startsWith("[0:v]scale=640:480,pad=640:480:(640-iw)/2:(480-ih)/2:color=#000000,setsar=1:1,fps=30/1[v0];"))
      << graph.toStdString();
  EXPECT_FALSE(graph.endsWith(";"));
}

TEST(MergerCommand, ChosenTrackTrimAndOneInputMerge) {
  auto second = sized("/b.mkv", 1280, 720);
  // Copies of stream 0 are enough to give the input three tracks, so that track 2 exists.
  second->mediaInformation.audioStreams[1] = second->mediaInformation.audioStreams[0];
  second->mediaInformation.audioStreams[2] = second->mediaInformation.audioStreams[0];
  second->videoMergerOptions.audioTrackNo = 2;
  second->videoMergerOptions.start = 5s;
  second->videoMergerOptions.end = 12500ms;
  const QStringList args = VideoMergerTasks::_getFFmpegCommand({sized("/a.mp4", 1280, 720), second}, "/o.mp4",
                                                               {1280, 720}, "blur", "Auto", 17500ms);
  // The first two arguments are the untrimmed "-i /a.mp4", so the second input's trim starts at
  // position 2.
  EXPECT_EQ(args.mid(2, 6), QStringList({"-ss", "0:00:05.000000", "-to", "0:00:12.500000", "-i", "/b.mkv"}));
  // Reads as input 1, audio stream 2, both counted from 0.
  EXPECT_TRUE(graphOf(args).contains("[1:a:2]anull[a1];"));
  EXPECT_EQ(args.mid(args.indexOf("-t"), 2), QStringList({"-t", "17.5"}));
  // 10 seconds of the untrimmed input plus 12.5 - 5 = 7.5 of the trimmed one.
  EXPECT_EQ(VideoMergerTasks::expectedDuration({sized("/a.mp4", 1, 1), second}), 17500ms);

  // A single input still goes through concat, with n=1, so the output labels to map stay the same.
  const QStringList one =
      VideoMergerTasks::_getFFmpegCommand({sized("/a.mp4", 320, 240)}, "/o.mp4", {320, 240}, "blur", "Auto", 10s);
  EXPECT_TRUE(graphOf(one).endsWith("[v0][a0]concat=n=1:v=1:a=1[outv][outa]"));
}

TEST(MergerCommand, WebmIsWrittenWithTheWebmEncodersAndOtherFormatsWithH264) {
  const InputVideoList inputs{sized("/a.mp4", 320, 240), sized("/b.mp4", 320, 240)};
  const QStringList webm = VideoMergerTasks::_getFFmpegCommand(inputs, "/o.webm", {320, 240}, "blur", "Auto", 2s);
  EXPECT_FALSE(webm.contains("libx264"));
  EXPECT_TRUE(webm.contains("libvpx"));
  EXPECT_TRUE(webm.contains("libopus"));
  // Without -c:a ffmpeg picks the default audio encoder of each container.
  for (const char* format : {"mp4", "mkv", "avi", "mov", "flv"}) {
    const QStringList args =
        VideoMergerTasks::_getFFmpegCommand(inputs, QString("/o.") + format, {320, 240}, "blur", "Auto", 2s);
    EXPECT_EQ(args.mid(args.indexOf("-c:v"), 2), QStringList({"-c:v", "libx264"})) << format;
    EXPECT_FALSE(args.contains("-c:a")) << format;
  }
}

TEST(MergerCommand, EveryChainTakesTheHighestRateAmongTheInputs) {
  // 30000/1001 is about 29.97 and beats 25. "0/0" is how ffprobe reports an unknown rate; it must
  // neither win nor be divided.
  const InputVideoList inputs{sized("/a.mp4", 320, 240, true, "1", "25/1"),
                              sized("/b.mp4", 320, 240, true, "1", "30000/1001"),
                              sized("/c.mp4", 320, 240, true, "1", "0/0")};
  // The winner comes back as the fraction it was given as, since a rounded 29.97 would not be
  // quite the same rate.
  EXPECT_EQ(VideoMergerTasks::commonFrameRate(inputs), "30000/1001");
  EXPECT_EQ(graphOf(VideoMergerTasks::_getFFmpegCommand(inputs, "/o.mp4", {320, 240}, "blur", "Auto", 3s))
                .count(":v]fps=30000/1001,split["),
            3);
  // With no usable rate among the inputs the fallback is 30.
  EXPECT_EQ(VideoMergerTasks::commonFrameRate({sized("/x.mp4", 2, 2, true, "1", "0/0")}), "30");
}

TEST(MergerScaleFilter, FitsInsideTheFrameWithEvenSides) {
  // W and H are the frame, w and h the picture. A 1080 x 1920 picture in a 1920 x 1080 frame is
  // limited by height: 1080 * 1080 / 1920 = 607.5, which becomes 606. 241 x 181 in 320 x 240 comes
  // to 319.6 and becomes 320, so a near match fills the frame. Smaller pictures are enlarged, as
  // 1280 x 720 shows. Even sides matter because 4:2:0 video halves both for its colour planes.
  const struct {
    int W, H, w, h;
    const char* filter;
  } cases[] = {
      {1920, 1080, 1080, 1920, "scale=606:1080"}, {1280, 720, 1920, 1080, "scale=1280:720"},
      {640, 480, 1920, 1080, "scale=640:360"},    {1920, 1080, 1280, 720, "scale=1920:1080"},
      {320, 240, 241, 181, "scale=320:240"},      {320, 240, 160, 284, "scale=134:240"},
      {1080, 1080, 1920, 1080, "scale=1080:606"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VideoMergerTasks::_getScaleFilter(c.W, c.H, c.w, c.h), c.filter) << c.w << "x" << c.h;
  }
}

TEST(MergerFrame, RatioAdjustTable) {
  // One side is kept and the other follows from the ratio: 4:5 on 1920 x 1080 keeps the height,
  // 1080 * 4 / 5 = 864, while 21:9 keeps the width, 1920 * 9 / 21 = 822.9, which becomes 822. Auto
  // leaves the shape alone and just makes odd sides even, 641 x 361 to 640 x 360. In the 607 x
  // 1080 row the width drops to 606, and 606 * 16 / 9 = 1077.3 has 1078 as its nearest even
  // number.
  const struct {
    QSizeF size;
    const char* ratio;
    QSize frame;
  } cases[] = {
      {{1920, 1080}, "Auto", {1920, 1080}}, {{1920, 1080}, "1:1", {1080, 1080}}, {{1920, 1080}, "2:1", {1920, 960}},
      {{1920, 1080}, "9:16", {606, 1080}},  {{1080, 1920}, "16:9", {1080, 606}}, {{1920, 1080}, "4:3", {1440, 1080}},
      {{1920, 1080}, "4:5", {864, 1080}},   {{1920, 1080}, "21:9", {1920, 822}}, {{607, 1080}, "9:16", {606, 1078}},
      {{641, 361}, "Auto", {640, 360}},
      // Sides coupled by the ratio: the leading side stays as typed, the other is its nearest even.
      {{330, 185}, "16:9", {330, 186}},     {{350, 196}, "16:9", {350, 196}}, {{355, 200}, "16:9", {354, 200}},
      {{1000, 1250}, "4:5", {1000, 1250}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VideoMergerTasks::outputFrame(c.size, c.ratio), c.frame) << c.ratio << " " << c.size.width();
  }
  EXPECT_EQ(VideoMergerTasks::_getResolution("480p"), QSizeF(640, 480));
  EXPECT_EQ(VideoMergerTasks::_getResolution("2160p"), QSizeF(3840, 2160));
  // An unknown name falls back to 1920 x 1080 and is not refused.
  EXPECT_EQ(VideoMergerTasks::_getResolution("whatever"), QSizeF(1920, 1080));
}

TEST(MergerFrame, EmptySidesUnknownRatiosAndForeignPaddingTextsAreRefusedInWords) {
  // Each row breaks one rule. 1 x 1 passes the check for sides above 0 but leaves no usable even
  // size. The padding text goes into the filter graph, where a comma starts another filter, so it
  // has to be exactly "blur" or a # colour: a colour name is refused, and so is a colour followed
  // by a line break.
  const struct {
    QSizeF size;
    const char* ratio;
    const char* fit;
    const char* message;
  } cases[] = {
      {{0, 1080}, "Auto", "blur", "Width and height must be greater than 0"},
      {{1920, 0}, "16:9", "blur", "Width and height must be greater than 0"},
      {{1920, 1080}, "7:5", "blur", "Unknown ratio \"7:5\": choose one from the ratio menu"},
      {{1, 1}, "Auto", "blur", "The frame of 1 x 1 at Auto is too small"},
      {{1920, 1080}, "Auto", "#FF0000,drawtext=text=x", "The padding must be \"blur\" or a colour such as #000000"},
      {{1920, 1080}, "Auto", "red", "The padding must be \"blur\" or a colour such as #000000"},
      {{1920, 1080}, "Auto", "#FF0000\n", "The padding must be \"blur\" or a colour such as #000000"},
  };
  for (const auto& c : cases) {
    try {
      VideoMergerTasks::_getFFmpegCommand({sized("/a.mp4", 320, 240)}, "/o.mp4", c.size, c.fit, c.ratio, 1s);
      // Reached when nothing was thrown; without it a row that is accepted by mistake would pass
      // unnoticed.
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const QueueRefused& refused) {
      EXPECT_EQ(refused.message(), c.message);
    }
  }
}

TEST(MergerFrame, CopyTakesTheWidestInputAndTheFirstOnATie) {
  // Width alone decides. Two inputs are 1920 wide and the earlier one wins, giving 1080 and not
  // 800.
  EXPECT_EQ(
      VideoMergerTasks::frameSizeOf({sized("/a", 1280, 720), sized("/b", 1920, 1080), sized("/c", 1920, 800)}, "copy"),
      QSizeF(1920, 1080));
  // The second input is taller, but the widths are equal, so the first still sets the frame.
  EXPECT_EQ(VideoMergerTasks::frameSizeOf({sized("/a", 1280, 720), sized("/b", 1280, 1000)}, "copy"),
            QSizeF(1280, 720));
  // A named resolution ignores the sizes of the inputs.
  EXPECT_EQ(VideoMergerTasks::frameSizeOf({sized("/a", 1280, 720)}, "360p"), QSizeF(480, 360));
}

// ---- Queueing, with a held stand-in ffmpeg ----

class MergerQueue : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    useFakeFfmpeg();
    provider = makeProvider();
    // Queueing is tested with the merger's screen open.
    provider->openScreen("videoMerger");
  }
  void TearDown() override {
    // Destroyed before the base fixture clears up, as the provider was created on top of it.
    provider.reset();
    VideoTest::TearDown();
  }
  // Unlike the paths of the command tests, this one names a file that exists, though an empty one;
  // its media details are made up by sized().
  std::shared_ptr<InputVideo> input(const QString& name, int width = 320, int height = 240, bool audio = true) {
    const QString path = folder("in") + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return sized(path, width, height, audio);
  }
  // The provider's own tool object, so changes to its defaults or selection take effect in the
  // next queue call.
  VideoMergerTasks& tool() { return *provider->tool<VideoMergerTasks>(); }

  std::unique_ptr<TaskProvider> provider;
};

TEST_F(MergerQueue, AllInputsBecomeOneTaskNamedMergedFileWithTheStoredEntries) {
  auto a = input("a.mp4", 1280, 720);
  auto b = input("b.mov", 1920, 1080, false);
  // Track 0 is set explicitly to check that it is stored as a choice and not mistaken for none.
  b->videoMergerOptions.audioTrackNo = 0;
  b->videoMergerOptions.start = 1s;
  b->videoMergerOptions.end = 4s;
  provider->inputVideos["videoMerger"] = {a, b};
  ASSERT_TRUE(queue(*provider, {a, b}, TaskFrom::videoMerger));

  ASSERT_EQ(provider->outputs.size(), 1);
  // The count goes by tasks and not by inputs, so two inputs add one.
  EXPECT_EQ(provider->queuedCount, 1);
  // values() returns a temporary list, but the record stays alive because the provider's outputs
  // still hold it.
  const OutputFile& record = *provider->outputs.values().first();
  EXPECT_EQ(record.from, TaskFrom::videoMerger);
  EXPECT_EQ(record.inputPath, a->path);
  EXPECT_EQ(QFileInfo(*record.outputPath).fileName(), "merged_file_(1).mp4");
  // "Same as first input" resolves to the first input's folder, while the frame size comes from
  // the second input, the wider one.
  EXPECT_EQ(QFileInfo(*record.outputPath).path(), QFileInfo(a->path).path());
  EXPECT_EQ(record.videoMergerOutputSize, QSizeF(1920, 1080));
  ASSERT_TRUE(record.videoMergerOptions.has_value());
  ASSERT_EQ(record.videoMergerOptions->size(), 2u);
  const VideoMergerOptions& second = (*record.videoMergerOptions)[1];
  EXPECT_EQ(second.inputPath, b->path);
  // The input left these choices unset, so its entry is filled from the tool's defaults; trim and
  // track below are its own.
  EXPECT_EQ(second.fit, "blur");
  EXPECT_EQ(second.resolution, "copy");
  EXPECT_EQ(second.format, "mp4");
  EXPECT_EQ(second.ratio, "Auto");
  EXPECT_EQ(second.outputPath, "Same as first input");
  EXPECT_EQ(second.deleteOriginalFile, false);
  EXPECT_EQ(second.start, std::chrono::microseconds(1s));
  EXPECT_EQ(second.end, std::chrono::microseconds(4s));
  EXPECT_EQ(second.audioTrackNo, 0);
  ASSERT_TRUE(second.inputInfo.has_value());
  // The inputs stay on the list, since deleting the originals is off.
  EXPECT_EQ(provider->inputVideos["videoMerger"].size(), 2);
}

TEST_F(MergerQueue, FirstInputsStoredChoicesWinOverTheToolsAndABadStoredColourIsRefused) {
  auto a = input("a.mp4");
  // The format is set on the first input and, differently, on the tool; mkv has to win over mov.
  a->videoMergerOptions.format = "mkv";
  a->videoMergerOptions.fit = "#00FF00";
  *tool().defaults.format = "mov";
  ASSERT_TRUE(queue(*provider, {a, input("b.mp4")}, TaskFrom::videoMerger));
  const OutputFile& record = *provider->outputs.values().first();
  EXPECT_TRUE(record.outputPath->endsWith(".mkv"));
  EXPECT_EQ((*record.videoMergerOptions)[0].fit, "#00FF00");

  // A stored merge whose colour was tampered with comes back refused, never reaching ffmpeg.
  OutputFile stored = record;
  (*stored.videoMergerOptions)[0].fit = "#00FF00:x=0,drawbox";
  // The retry works from the altered copy, and the refusal arrives later as a toast, hence the
  // wait. The counts below show that the first merge is still the only one.
  provider->retryTask(stored, nullptr);
  ASSERT_TRUE(video_test::waitUntil([&] { return !feedback->toasts().isEmpty(); }));
  EXPECT_EQ(feedback->toasts().last(), "The padding must be \"blur\" or a colour such as #000000");
  EXPECT_EQ(provider->outputs.size(), 1);
  EXPECT_EQ(provider->queuedCount, 1);
}

TEST_F(MergerQueue, RefusedChoicesShowTheirOwnWordsAndQueueNothing) {
  *tool().defaults.ratio = "8:3";
  // The same words as the exception carries, with queue() reporting the refusal as false.
  EXPECT_FALSE(queue(*provider, {input("a.mp4"), input("b.mp4")}, TaskFrom::videoMerger));
  EXPECT_EQ(feedback->toasts().last(), "Unknown ratio \"8:3\": choose one from the ratio menu");
  EXPECT_TRUE(provider->outputs.isEmpty());
  EXPECT_EQ(provider->queuedCount, 0);
}

TEST_F(MergerQueue, DeleteOriginalTakesEveryInputOffTheListWalkedFromTheListItself) {
  provider->inputVideos["videoMerger"] = {input("a.mp4"), input("b.mp4"), input("c.mp4")};
  *tool().defaults.deleteOriginalFile = true;
  // The argument is the very list that the inputs are taken off, so emptying it must not cut the
  // walk short: the record still has to hold three entries.
  ASSERT_TRUE(queue(*provider, provider->inputVideos["videoMerger"], TaskFrom::videoMerger));
  EXPECT_TRUE(provider->inputVideos["videoMerger"].isEmpty());
  ASSERT_EQ(provider->outputs.size(), 1);
  EXPECT_EQ(provider->outputs.values().first()->videoMergerOptions->size(), 3u);
}

TEST_F(MergerQueue, ToolWideOptionsStartAtTheirDefaults) {
  // Other tests build on these values, such as the .mp4 name and the "copy" frame size of the
  // first queue test, so a changed default shows up here by name.
  const VideoMergerOptions& d = tool().defaults;
  EXPECT_EQ(d.fit, "blur");
  EXPECT_EQ(d.resolution, "copy");
  EXPECT_EQ(d.format, "mp4");
  EXPECT_EQ(d.ratio, "Auto");
  EXPECT_EQ(d.outputPath, "Same as first input");
  EXPECT_EQ(d.deleteOriginalFile, false);
  EXPECT_TRUE(tool().selected.isEmpty());
}

}  // namespace
