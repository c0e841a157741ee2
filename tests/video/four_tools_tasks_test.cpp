/*
 * Compares the exact argument lists and filter graphs of the four tools for inputs made in memory,
 * and then follows the same options through the queue. The builders are static and take the tool's
 * values as parameters; a value set on the file itself takes precedence over them. The queue tests
 * start from a file's options and the tool's defaults, check the resolved values stored in the
 * output record, and in one case carry that record through JSON and a retry back into a builder. A
 * screen is opened before anything is queued for it, and ffmpeg itself is never needed for a real
 * conversion here.
 */
#include <chrono>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "providers/queue_refused.h"
#include "providers/task_provider.h"
#include "providers/tools/video/audio_extractor_tasks.h"
#include "providers/tools/video/flip_rotate_tasks.h"
#include "providers/tools/video/gif_maker_tasks.h"
#include "providers/tools/video/video_change_speed_tasks.h"
#include "utils/codec_helpers.h"
#include "video/video_test_support.h"

namespace {

using namespace std::chrono_literals;
using video_test::fakeInput;
using video_test::VideoTest;

// Replaces the input's audio streams with the given number of AAC ones, changing the object in
// place and returning the same pointer so that calls can be nested. The keys count audio streams
// from 0, while each index is one higher because stream 0 of the file is taken to be the video:
// two streams get keys 0 and 1 with indexes 1 and 2.
std::shared_ptr<InputVideo> withAudioStreams(std::shared_ptr<InputVideo> input, int count) {
  MediaInformation& info = input->mediaInformation;
  info.audioStreams.clear();
  for (int i = 0; i < count; ++i) {
    AudioStream audio;
    audio.index = i + 1;
    audio.codec_name = "aac";
    info.audioStreams[i] = audio;
  }
  return input;
}

// Adds a stream under the next free key. The size is read before the new entry is inserted, so the
// first subtitle gets key 0 and the second key 1.
void addSubtitle(InputVideo& input, const QString& codec = "subrip") {
  SubtitleStream subtitle;
  subtitle.codec_name = codec;
  input.mediaInformation.subtitleStreams[static_cast<int>(input.mediaInformation.subtitleStreams.size())] = subtitle;
}

// Changes the first video stream only, which is the one the graphs read as [0:v].
void setSize(InputVideo& input, int width, int height) {
  input.mediaInformation.videoStreams[0].width = width;
  input.mediaInformation.videoStreams[0].height = height;
}

// ---- Change speed ----

TEST(ChangeSpeedTable, EveryLabelGivesItsGraphAndExpectedDuration) {
  // For a factor f the picture's timestamps are multiplied by 1/f and the sound's tempo by f. No
  // atempo step goes outside 0.5 to 2.0, so 0.25 is written as 0.5 twice and 3 as 2.0 then 1.5.
  // The asetpts step moves the sound's start time by the same 1/f, so a late track stays in step
  // with the picture; at 1x it is left out. Lengths are rounded to the millisecond: 12.5 / 0.75 is
  // 16.6667 seconds, giving 16667.
  const struct {
    const char* label;
    const char* graph;
    long long expectedMs;  // of a 12.5 s file
  } cases[] = {
      {"0.25x", "[0:v]setpts=PTS*4.0[v];[0:a:0]atempo=0.5,atempo=0.5,asetpts=PTS-STARTPTS+STARTPTS*4.0[a0]", 50000},
      {"0.5x", "[0:v]setpts=PTS*2.0[v];[0:a:0]atempo=0.5,asetpts=PTS-STARTPTS+STARTPTS*2.0[a0]", 25000},
      {"0.75x",
       "[0:v]setpts=PTS*1.3333333333333333[v];[0:a:0]atempo=0.75,asetpts=PTS-STARTPTS+STARTPTS*1.3333333333333333[a0]",
       16667},
      {"1x", "[0:v]setpts=PTS*1.0[v];[0:a:0]atempo=1.0[a0]", 12500},
      {"1.25x", "[0:v]setpts=PTS*0.8[v];[0:a:0]atempo=1.25,asetpts=PTS-STARTPTS+STARTPTS*0.8[a0]", 10000},
      {"1.5x",
       "[0:v]setpts=PTS*0.6666666666666666[v];[0:a:0]atempo=1.5,asetpts=PTS-STARTPTS+STARTPTS*0.6666666666666666[a0]",
       8333},
      {"1.75x",
       "[0:v]setpts=PTS*0.5714285714285714[v];[0:a:0]atempo=1.75,asetpts=PTS-STARTPTS+STARTPTS*0.5714285714285714[a0]",
       7143},
      {"2x", "[0:v]setpts=PTS*0.5[v];[0:a:0]atempo=2.0,asetpts=PTS-STARTPTS+STARTPTS*0.5[a0]", 6250},
      {"3x",
       "[0:v]setpts=PTS*0.3333333333333333[v];[0:a:0]atempo=2.0,atempo=1.5,asetpts=PTS-STARTPTS+STARTPTS*0."
       "3333333333333333[a0]",
       4167},
      {"4x", "[0:v]setpts=PTS*0.25[v];[0:a:0]atempo=2.0,atempo=2.0,asetpts=PTS-STARTPTS+STARTPTS*0.25[a0]", 3125},
  };
  // The order matters as well as the content: the labels run from the slowest to the fastest.
  EXPECT_EQ(VideoChangeSpeedTasks::speedLabels(),
            QStringList({"0.25x", "0.5x", "0.75x", "1x", "1.25x", "1.5x", "1.75x", "2x", "3x", "4x"}));
  auto input = fakeInput("/in/clip.mp4", true, "2500000", "12.500000");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QStringList args = VideoChangeSpeedTasks::_getSpeedArgs(c.label, input->mediaInformation);
    // Entry 0 is the -filter_complex option, and the graph follows it.
    EXPECT_EQ(args.value(1), c.graph);
    // The video and audio chains are joined by semicolons, and none may be left after the last
    // one.
    EXPECT_FALSE(args.value(1).endsWith(';'));
    EXPECT_EQ(VideoChangeSpeedTasks::expectedDuration(*input, c.label), std::chrono::milliseconds(c.expectedMs));
  }
}

TEST(ChangeSpeedArguments, TwoAudioStreamsAtTwiceTheSpeedReadTheFullList) {
  auto input = withAudioStreams(fakeInput("/in/clip.mp4"), 2);
  // Each audio stream has its own chain and label, so each needs its own -map and its own metadata
  // mapping by index. The key frame expression is true whenever t reaches the next multiple of
  // two, which puts a key frame at 0, 2, 4 seconds and so on of the output. The list is compared
  // whole because ffmpeg gives options a meaning by their position.
  EXPECT_EQ(VideoChangeSpeedTasks::_getChangeSpeed(*input, "/o/clip_(1).mp4", "2x"),
            QStringList({"-i",
                         "/in/clip.mp4",
                         "-filter_complex",
                         "[0:v]setpts=PTS*0.5[v];[0:a:0]atempo=2.0,asetpts=PTS-STARTPTS+STARTPTS*0.5[a0];[0:a:1]atempo="
                         "2.0,asetpts=PTS-STARTPTS+STARTPTS*0.5[a1]",
                         "-map",
                         "[v]",
                         "-map",
                         "[a0]",
                         "-map",
                         "[a1]",
                         "-map_metadata",
                         "0",
                         "-map_metadata:s:v",
                         "0:s:v",
                         "-map_metadata:s:a:0",
                         "0:s:a:0",
                         "-map_metadata:s:a:1",
                         "0:s:a:1",
                         "-force_key_frames",
                         "expr:gte(t,n_forced*2)",
                         "-c:a",
                         "aac",
                         "-fps_mode",
                         "vfr",
                         "/o/clip_(1).mp4"}));
}

TEST(ChangeSpeedArguments, WithoutAudioTheGraphIsTheVideoChainAndAudioIsOff) {
  auto input = fakeInput("/in/silent.mkv", false);
  const QStringList args = VideoChangeSpeedTasks::_getChangeSpeed(*input, "/o/silent_(1).mkv", "1.5x");
  // Without audio the graph must not mention [0:a:0], as ffmpeg would fail on a stream that does
  // not exist. The audio codec and audio metadata entries disappear with it, and -an takes their
  // place.
  EXPECT_EQ(args,
            QStringList({"-i", "/in/silent.mkv", "-filter_complex", "[0:v]setpts=PTS*0.6666666666666666[v]", "-map",
                         "[v]", "-an", "-map_metadata", "0", "-map_metadata:s:v", "0:s:v", "-force_key_frames",
                         "expr:gte(t,n_forced*2)", "-fps_mode", "vfr", "/o/silent_(1).mkv"}));
}

TEST(ChangeSpeedArguments, SubtitlesStayOnlyAtTheOriginalSpeed) {
  // The capital extension shows that the container is recognised whatever its case.
  auto input = fakeInput("/in/Clip.MP4");
  addSubtitle(*input);
  const QStringList same = VideoChangeSpeedTasks::_getChangeSpeed(*input, "/o/Clip_(1).MP4", "1x");
  // MP4 cannot hold SubRip, so the stream is converted to mov_text. The four entries are checked
  // as a block, from the codec option to the -map that belongs to it.
  EXPECT_EQ(same.mid(same.indexOf("-c:s:0"), 4), QStringList({"-c:s:0", "mov_text", "-map", "0:s:0"}));
  const QStringList faster = VideoChangeSpeedTasks::_getChangeSpeed(*input, "/o/Clip_(1).MP4", "2x");
  // The codec option and the mapping have to go together: a mapping left behind would still bring
  // in cues timed for the original speed.
  EXPECT_FALSE(faster.contains("-c:s:0"));
  EXPECT_FALSE(faster.contains("0:s:0"));
}

TEST(ChangeSpeedArguments, TrimsAreDividedByTheFactor) {
  auto half = fakeInput("/in/a.mp4", false);
  half->changeSpeedOptions.start = 10s;
  half->changeSpeedOptions.end = 20s;
  // The file's own 0.5x has to win over the 2x passed to the builder below.
  half->changeSpeedOptions.speed = "0.5x";
  const QStringList args = VideoChangeSpeedTasks::_getChangeSpeed(*half, "/o.mp4", "2x");
  // The trim before the input is in source time, so it stays at 10 to 20 seconds whatever the
  // speed.
  EXPECT_EQ(args.mid(0, 4), QStringList({"-ss", "0:00:10.000000", "-to", "0:00:20.000000"}));
  // The limit before the output path is in output time: the 10 seconds kept last 20 at half speed.
  // With the tool's 2x it would have been 5.
  EXPECT_EQ(args.mid(args.size() - 3), QStringList({"-t", "20.0", "/o.mp4"}));
  EXPECT_EQ(VideoChangeSpeedTasks::expectedDuration(*half, "0.5x"), 20000ms);

  auto slower = fakeInput("/in/b.mp4", false);
  // A start of 0 is set explicitly, and with the end it still counts as a trim. The 10 seconds
  // kept last 10 / 0.75 at this speed, which is 13.333 after rounding to the millisecond.
  slower->changeSpeedOptions.start = 0s;
  slower->changeSpeedOptions.end = 10s;
  const QStringList three = VideoChangeSpeedTasks::_getChangeSpeed(*slower, "/o.mp4", "0.75x");
  EXPECT_EQ(three.mid(three.size() - 3), QStringList({"-t", "13.333", "/o.mp4"}));
  EXPECT_EQ(VideoChangeSpeedTasks::expectedDuration(*slower, "0.75x"), 13333ms);
}

TEST(ChangeSpeedArguments, EncoderFollowsTheOutputAndOddFramesAreEvenedForIt) {
  auto input = fakeInput("/in/phone.3gp", false);
  setSize(*input, 65, 49);
  const QStringList args = VideoChangeSpeedTasks::_getChangeSpeed(*input, "/o/phone_(1).3gp", "2x");
  EXPECT_EQ(args.mid(args.indexOf("-c:v"), 2), QStringList({"-c:v", "libx264"}));
  // The graph is entry 3, after the input option, its path and -filter_complex. The scale step
  // rounds each side down to an even number, 65 by 49 to 64 by 48, and sits inside the video chain
  // so that [v] is already even when it reaches the encoder.
  EXPECT_EQ(args.value(3), "[0:v]setpts=PTS*0.5,scale=trunc(iw/2)*2:trunc(ih/2)*2[v]");
  // An encoder that takes odd sides keeps the frame.
  const QStringList avi = VideoChangeSpeedTasks::_getChangeSpeed(*input, "/o/phone_(1).avi", "2x");
  EXPECT_EQ(avi.value(3), "[0:v]setpts=PTS*0.5[v]");
}

TEST(ChangeSpeedArguments, UnknownLabelIsRefused) {
  auto input = fakeInput("/in/a.mp4");
  // The exception is caught by hand instead of with EXPECT_THROW because its message is checked
  // too. FAIL covers the case where nothing is thrown.
  try {
    // "5x" is well formed but not in the table. Labels are looked up there and not turned into a
    // factor by reading the number.
    VideoChangeSpeedTasks::_getSpeedArgs("5x", input->mediaInformation);
    FAIL() << "no error";
  } catch (const QueueRefused& refused) {
    EXPECT_EQ(refused.message(), "Unsupported speed: 5x");
  }
}

// ---- Audio extractor ----

TEST(AudioExtractorEncoders, EveryFormatHasItsEncoderAndExtension) {
  // Each known format starts with -vn, so no picture is carried along, and names its encoder in
  // third place, where the real-run test reads it. DTS also needs -strict -2 because ffmpeg marks
  // that encoder as experimental. "mp2" stands for a format outside the table: it gets no
  // arguments, and its own name serves as the extension.
  const struct {
    const char* format;
    QStringList args;
    const char* extension;
  } cases[] = {
      {"mp3", {"-vn", "-acodec", "libmp3lame"}, "mp3"},
      {"aac", {"-vn", "-acodec", "aac"}, "aac"},
      {"flac", {"-vn", "-acodec", "flac"}, "flac"},
      {"wav", {"-vn", "-acodec", "pcm_s16le"}, "wav"},
      {"ogg", {"-vn", "-acodec", "libvorbis"}, "ogg"},
      {"opus", {"-vn", "-acodec", "libopus"}, "opus"},
      {"wma", {"-vn", "-acodec", "wmav2"}, "wma"},
      {"alac", {"-vn", "-acodec", "alac"}, "m4a"},
      {"aiff", {"-vn", "-acodec", "pcm_s16be"}, "aiff"},
      {"ac3", {"-vn", "-acodec", "ac3"}, "ac3"},
      {"dts", {"-vn", "-acodec", "dca", "-strict", "-2"}, "dts"},
      {"mp2", {}, "mp2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(AudioExtractorTasks::_getAudioEncodeArgs(c.format), c.args);
    EXPECT_EQ(AudioExtractorTasks::extensionOf(c.format), c.extension);
  }
}

TEST(AudioExtractorArguments, DefaultTrackOneAndTrims) {
  auto input = fakeInput("/in/clip.mov");
  // The last parameter is the tool's format, used here because the file has none of its own. With
  // no track chosen either, the first audio stream is mapped.
  EXPECT_EQ(AudioExtractorTasks::_getAudioExtractorCommand(*input, "/o/clip.mp3", "mp3"),
            QStringList({"-i", "/in/clip.mov", "-map", "0:a:0", "-vn", "-acodec", "libmp3lame", "/o/clip.mp3"}));
  // Track numbers count audio streams from 0, the same way ffmpeg does after "0:a:", so 1 maps the
  // second one.
  input->audioExtractorOptions.trackNo = 1;
  input->audioExtractorOptions.format = "wav";
  input->audioExtractorOptions.start = 1s;
  input->audioExtractorOptions.end = 6s;
  // The file's "wav" wins over the tool's "aac". The output limit is simply 6 minus 1 seconds,
  // since this tool does not change the speed.
  EXPECT_EQ(AudioExtractorTasks::_getAudioExtractorCommand(*input, "/o/clip.wav", "aac"),
            QStringList({"-ss", "0:00:01.000000", "-to", "0:00:06.000000", "-i", "/in/clip.mov", "-map", "0:a:1", "-vn",
                         "-acodec", "pcm_s16le", "-t", "5.0", "/o/clip.wav"}));
}

TEST(AudioExtractorTracks, OneEntryPerAudioStreamNamedByLanguage) {
  auto input = withAudioStreams(fakeInput("/in/clip.mkv"), 3);
  input->mediaInformation.audioStreams[0].tags = Json{{"language", "eng"}};
  // A title is no substitute for a language: this track and the untagged third one are both named
  // "unknown".
  input->mediaInformation.audioStreams[1].tags = Json{{"title", "commentary"}};
  const QList<QVariantMap> tracks = AudioExtractorTasks::audioTracks(input->mediaInformation);
  ASSERT_EQ(tracks.size(), 3);
  EXPECT_EQ(tracks[0].value("name").toString(), "eng");
  EXPECT_EQ(tracks[1].value("name").toString(), "unknown");
  EXPECT_EQ(tracks[2].value("name").toString(), "unknown");
  // The index is the position among the audio streams, counted from 0. That makes 2 the last of
  // three, in the same numbering the track option uses.
  EXPECT_EQ(tracks[2].value("index").toInt(), 2);
}

// ---- Flip / rotate ----

TEST(FlipRotateGraph, FlipsComeBeforeTheTurn) {
  // Order matters, since a horizontal flip followed by a quarter turn gives a different picture
  // from the same turn followed by the flip. transpose=1 is a quarter turn clockwise and
  // transpose=2 one counterclockwise, so 270 takes a single step and 180 two. When nothing is left
  // to do, null passes the picture through, because the graph still needs a filter between its two
  // labels. 360 counts as 0, and an angle such as 45 that is no quarter turn adds no step.
  const struct {
    bool horizontal;
    bool vertical;
    int rotation;
    const char* graph;
  } cases[] = {
      {false, false, 0, "[0:v]null[v]"},
      {true, false, 0, "[0:v]hflip[v]"},
      {false, true, 90, "[0:v]vflip,transpose=1[v]"},
      {true, true, 180, "[0:v]hflip,vflip,transpose=1,transpose=1[v]"},
      {false, false, 270, "[0:v]transpose=2[v]"},
      {false, false, 360, "[0:v]null[v]"},
      {true, false, 45, "[0:v]hflip[v]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.graph);
    EXPECT_EQ(FlipRotateTasks::_getFlipRotationCommand(c.rotation, c.horizontal, c.vertical),
              QStringList({"-filter_complex", c.graph}));
  }
  // Angles are brought into the range from 0 up to but not including 360, negative ones too.
  EXPECT_EQ(FlipRotateTasks::normalizedRotation(-90), 270);
  EXPECT_EQ(FlipRotateTasks::normalizedRotation(360), 0);
}

TEST(FlipRotateArguments, AFilesFalseBeatsTheToolsTrue) {
  auto input = fakeInput("/in/Clip.MOV");
  // Only the horizontal flip is set on the file. It removes hflip although the tool says true,
  // while the vertical flip and the rotation are unset here and follow the tool.
  input->videoFlipRotateOptions.flipHorizontal = false;
  const QStringList args = FlipRotateTasks::_getFlipRotateCommand(*input, "/o/Clip_(1).MOV", 90, true, true);
  // Only the picture passes through the graph, so the audio streams are mapped straight from the
  // input together and need no chain or label of their own.
  EXPECT_EQ(args, QStringList({"-i", "/in/Clip.MOV", "-filter_complex", "[0:v]vflip,transpose=1[v]", "-map", "[v]",
                               "-map", "0:a", "-force_key_frames", "expr:gte(t,n_forced*2)", "-c:a", "aac", "-fps_mode",
                               "vfr", "/o/Clip_(1).MOV"}));
}

TEST(FlipRotateArguments, NoAudioNoSubtitleArgumentsAndTrimAroundTheInput) {
  auto input = fakeInput("/in/a.webm", false);
  input->videoFlipRotateOptions.start = 2s;
  input->videoFlipRotateOptions.end = 14345ms;
  const QStringList args = FlipRotateTasks::_getFlipRotateCommand(*input, "/o/a.webm", 0, true, false);
  EXPECT_FALSE(args.contains("0:a"));
  EXPECT_FALSE(args.contains("-c:a"));
  EXPECT_FALSE(args.contains("-c:s:0"));
  EXPECT_EQ(args.mid(0, 6), QStringList({"-ss", "0:00:02.000000", "-to", "0:00:14.345000", "-i", "/in/a.webm"}));
  // The output limit is the length of the trim, 14.345 minus 2 seconds, and not its end.
  EXPECT_EQ(args.mid(args.size() - 3), QStringList({"-t", "12.345", "/o/a.webm"}));
}

TEST(FlipRotateArguments, OddFrameIsEvenedAfterTheTurnForEncodersThatNeedIt) {
  auto input = fakeInput("/in/a.wmv");
  setSize(*input, 65, 49);
  // Present so that the check below can show the WMV output leaving it out; without a subtitle in
  // the input that check would prove nothing.
  addSubtitle(*input);
  const QStringList wmv = FlipRotateTasks::_getFlipRotateCommand(*input, "/o/a.wmv", 90, false, false);
  EXPECT_EQ(wmv.value(3), "[0:v]transpose=1[v]");  // ffmpeg's own MS-MPEG4 takes odd sides
  EXPECT_FALSE(wmv.contains("-c:v"));
  EXPECT_FALSE(wmv.contains("-c:s:0"));  // WMV carries no text subtitles
  const QStringList mkv = FlipRotateTasks::_getFlipRotateCommand(*input, "/o/a.mkv", 90, false, false);
  // The scale comes after the turn, so it works on the turned frame: 65 by 49 becomes 49 by 65 and
  // then 48 by 64.
  EXPECT_EQ(mkv.value(3), "[0:v]transpose=1,scale=trunc(iw/2)*2:trunc(ih/2)*2[v]");
}

// The filtered picture goes to the encoder ffmpeg picks for the container; only 3GP, whose pick
// (H.263) takes a handful of frame sizes, names libx264.
TEST(FilteredVideoEncoder, FfmpegsOwnPickExceptFor3gp) {
  // The middle column is what is added to the command, and the last is the encoder that then does
  // the work. They are separate because the encoder must be known even when it is not named, in
  // order to decide whether odd sides have to be rounded. "MOV" checks that the case of the
  // extension does not matter.
  const struct {
    const char* container;
    QStringList args;
    const char* encoder;
  } cases[] = {
      {"mp4", {}, "libx264"},     {"MOV", {}, "libx264"},    {"mkv", {}, "libx264"},
      {"webm", {}, "libvpx-vp9"}, {"avi", {}, "mpeg4"},      {"flv", {}, "flv"},
      {"wmv", {}, "msmpeg4"},     {"mpg", {}, "mpeg1video"}, {"3gp", {"-c:v", "libx264"}, "libx264"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.container);
    EXPECT_EQ(filteredVideoCodec(c.container), c.args);
    EXPECT_EQ(filteredVideoEncoder(c.container), c.encoder);
    auto input = fakeInput(QString("/in/a.") + c.container, false);
    const QString out = QString("/o/a.") + c.container;
    // Both commands are built for each container so that neither tool can drift away from the
    // shared choice.
    const QStringList speed = VideoChangeSpeedTasks::_getChangeSpeed(*input, out, "2x");
    const QStringList flip = FlipRotateTasks::_getFlipRotateCommand(*input, out, 90, false, false);
    for (const QStringList& args : {speed, flip}) {
      const qsizetype at = args.indexOf("-c:v");
      // indexOf gives -1 when no encoder is named, which is compared as an empty list. Otherwise
      // the option and its value are compared together.
      EXPECT_EQ(at < 0 ? QStringList() : args.mid(at, 2), c.args);
    }
  }
}

// ---- GIF maker ----

TEST(GifMakerGraph, FrameRateAndScaleSteps) {
  auto input = fakeInput("/in/Clip.mp4");
  // Rates are cut to whole numbers, so 12.9 gives 12, and held to 50. "copy" and 0 both mean the
  // source's rate, still limited to 50; the quotes keep the comma inside min() from being read as
  // the start of the next filter. The width follows the height and is rounded down to an even
  // number: a 1920 by 1080 picture at 240p is 426.67 wide, which becomes 426. A "copy" preset adds
  // no scale step.
  const struct {
    const char* fps;
    const char* preset;
    const char* graph;
  } cases[] = {
      {"10", "360p", "[0]fps=10:eof_action=pass,scale=trunc(iw*360/ih/2)*2:360"},
      {"10", "copy", "[0]fps=10:eof_action=pass"},
      {"15", "240p", "[0]fps=15:eof_action=pass,scale=trunc(iw*240/ih/2)*2:240"},
      {"12.9", "copy", "[0]fps=12:eof_action=pass"},
      {"50", "copy", "[0]fps=50:eof_action=pass"},
      {"999", "copy", "[0]fps=50:eof_action=pass"},
      {"copy", "720p", "[0]fps='min(source_fps,50)':eof_action=pass,scale=trunc(iw*720/ih/2)*2:720"},
      {"0", "copy", "[0]fps='min(source_fps,50)':eof_action=pass"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.graph);
    const QStringList args = GifMakerTasks::_getGifMakerCommand(*input, "/o/Clip.gif", GifMakerTasks::fpsFilter(c.fps),
                                                                GifMakerTasks::scaleFilter(c.preset));
    // A loop count of 0 makes the GIF repeat without end.
    EXPECT_EQ(args, QStringList({"-i", "/in/Clip.mp4", "-filter_complex", c.graph, "-loop", "0", "/o/Clip.gif"}));
  }
}

TEST(GifMakerFields, TypedRatesAreKeptToWhatAGifPlays) {
  // Both ends are tested on either side of the limit: 0 and 1 both store "1", and 50 and 51 both
  // store "50".
  const struct {
    int typed;
    const char* stored;
  } cases[] = {{-5, "1"}, {0, "1"}, {1, "1"}, {15, "15"}, {50, "50"}, {51, "50"}, {999, "50"}};
  for (const auto& c : cases) EXPECT_EQ(GifMakerTasks::storedFps(c.typed), c.stored) << c.typed;
  // "copy" has no number to put in a field, so a fixed one is shown in its place.
  EXPECT_EQ(GifMakerTasks::shownFps("copy"), 30);
  EXPECT_EQ(GifMakerTasks::shownFps("12"), 12);
  // Text that is not a number counts as 0, the value that leads to the source's rate in the graph
  // table above.
  EXPECT_EQ(GifMakerTasks::wholeFps("abc"), 0);
}

// ---- Queueing, with an ffmpeg that holds every run ----

class FourToolsQueue : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    useFakeFfmpeg();
    provider = makeProvider();
  }
  void TearDown() override {
    // The provider goes first, so anything it still holds for the held runs is released before the
    // base fixture is torn down.
    provider.reset();
    VideoTest::TearDown();
  }
  // Creates an empty file on disk and describes it with made-up media facts. The input is not
  // given to the provider here; the test passes it to queue itself.
  std::shared_ptr<InputVideo> input(const QString& name, bool withAudio = true) {
    const QString path = folder("in") + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return fakeInput(path, withAudio);
  }
  // Returns the single record and marks the test as failed when there is not exactly one. With no
  // record at all the pointer is null. Tests that queue several times clear the outputs in between
  // so that this keeps working.
  std::shared_ptr<OutputFile> only() const {
    EXPECT_EQ(provider->outputs.size(), 1);
    return provider->outputs.values().value(0);
  }

  // Held by pointer so that it can be made after the fake ffmpeg and dropped before the base
  // fixture.
  std::unique_ptr<TaskProvider> provider;
};

TEST_F(FourToolsQueue, ChosenTrackIsStoredAndRunAgainOnRetry) {
  provider->openScreen("videoAudioExtractor");
  auto clip = withAudioStreams(input("clip.mp4"), 2);
  clip->audioExtractorOptions.trackNo = 1;
  clip->audioExtractorOptions.format = "alac";
  *provider->tool<AudioExtractorTasks>()->defaults.format = "aac";
  ASSERT_TRUE(queue(*provider, {clip}, TaskFrom::audioExtractor));
  const auto record = only();
  EXPECT_EQ(record->audioExtractorOptions->trackNo, 1);
  EXPECT_EQ(record->audioExtractorOptions->format, "alac");
  // The file's ALAC decides the output's extension too; the tool's AAC would have given .aac.
  EXPECT_TRUE(record->outputPath->endsWith(".m4a"));

  // Takes the same way as a saved record: to JSON, back again, and into fresh inputs for a retry.
  // If the track or the format were lost on the way, the retry would extract the first track as an
  // MP3.
  const OutputFile stored = OutputFile::fromJson(record->toJson());
  const InputVideoList again = std::get<InputVideoList>(TaskProvider::retryInputs(stored));
  ASSERT_EQ(again.size(), 1);
  // "mp3" is passed as the tool's format so that the ALAC in the result can only have come from
  // the stored options.
  const QStringList args = AudioExtractorTasks::_getAudioExtractorCommand(*again[0], "/o.m4a", "mp3");
  EXPECT_EQ(args.mid(2, 5), QStringList({"-map", "0:a:1", "-vn", "-acodec", "alac"}));
}

TEST_F(FourToolsQueue, ResolvedOptionsAreStoredForEachTool) {
  provider->openScreen("videoChangeSpeed");
  auto fast = input("fast.mkv");
  fast->changeSpeedOptions.speed = "3x";
  ASSERT_TRUE(queue(*provider, {fast}, TaskFrom::videoChangeSpeed));
  EXPECT_EQ(only()->changeSpeedOptions->speed, "3x");
  // No output container was chosen, so the record says so in words and the file keeps its source's
  // extension.
  EXPECT_EQ(only()->changeSpeedOptions->outputPath, "Same as input");
  EXPECT_TRUE(only()->outputPath->endsWith(".mkv"));
  // Cleared so that only() finds exactly one record for the next tool.
  provider->outputs.clear();

  provider->openScreen("videoFlipRotate");
  auto turned = input("turned.mp4");
  // The file's false stands against the tool's true, while the rotation is left to the tool. The
  // record has to hold the outcome of both.
  turned->videoFlipRotateOptions.flipVertical = false;
  auto* flip = provider->tool<FlipRotateTasks>();
  *flip->defaults.flipVertical = true;
  *flip->defaults.rotation = 270;
  ASSERT_TRUE(queue(*provider, {turned}, TaskFrom::videoFlipRotate));
  const VideoFlipRotateOptions stored = *only()->videoFlipRotateOptions;
  EXPECT_EQ(stored.flipVertical, false);
  EXPECT_EQ(stored.rotation, 270);
  // Set neither on the file nor in this test's defaults, yet stored as a plain false: the record
  // keeps resolved values, so a later change of defaults cannot alter it.
  EXPECT_EQ(stored.flipHorizontal, false);
  provider->outputs.clear();

  provider->openScreen("videoGifMaker");
  auto gif = input("Clip.mp4");
  // A fractional rate, to show that it is cut and not rounded: 12.9 becomes 12.
  gif->gifMakerOptions.framerate = "12.9";
  gif->gifMakerOptions.quality = "240p";
  ASSERT_TRUE(queue(*provider, {gif}, TaskFrom::gifMaker));
  const GifMakerOptions made = *only()->gifMakerOptions;
  EXPECT_EQ(made.framerate, "12");
  EXPECT_EQ(made.quality, "240p");
  // With a preset chosen and no resolution given, the record states "copy" and does not leave the
  // field unset.
  EXPECT_EQ(made.resolution, "copy");
  EXPECT_EQ(gif->gifMakerOptions.framerate, "12");  // written back as a whole number
  EXPECT_TRUE(QFileInfo(*only()->outputPath).fileName().startsWith("Clip"));
  EXPECT_TRUE(only()->outputPath->endsWith(".gif"));
}

TEST_F(FourToolsQueue, AGifRateFasterThanAGifPlaysIsQueuedAndRecordedAsTheFastestItPlays) {
  provider->openScreen("videoGifMaker");
  auto* gifMaker = provider->tool<GifMakerTasks>();
  // The rate is set on the tool and not on the file, so here it is the default itself that has to
  // be brought down to 50 when the job is queued.
  gifMaker->defaults.framerate = "999";
  auto gif = input("fast.mp4");
  ASSERT_TRUE(queue(*provider, {gif}, TaskFrom::gifMaker));
  // A copy of the record, so the check does not depend on what the provider does with its own
  // afterwards.
  const OutputFile made = *only();
  EXPECT_EQ(made.gifMakerOptions->framerate, "50");  // what the outputs list shows
  EXPECT_EQ(gifMaker->defaults.framerate, "50");  // and what the page's field shows
}

TEST_F(FourToolsQueue, SpeedOutsideTheTableQueuesNothing) {
  provider->openScreen("videoChangeSpeed");
  auto bad = input("bad.mp4");
  // The label has the right form but is missing from the speed table, so it is turned down before
  // any record is made.
  bad->changeSpeedOptions.speed = "9x";
  EXPECT_FALSE(queue(*provider, {bad}, TaskFrom::videoChangeSpeed));
  EXPECT_TRUE(provider->outputs.isEmpty());
  // The user sees the exact message of the refusal, once, with the rejected label in it.
  EXPECT_EQ(feedback->toasts(), QStringList({"Unsupported speed: 9x"}));  // a refusal, not a failure
}

}  // namespace
