/*
 * Each test makes a short clip in its own temporary directory, probes it into an input, asks a
 * tool's static command builder for arguments, runs them and probes the output for codec, frame
 * size, length and stream counts. No provider or queue takes part. Some expectations are fixed
 * numbers, while others come from the tools' own helpers, such as the expected duration or whether
 * an encoder needs even sides, so a change in those helpers moves the expectation along with the
 * command. The larger tables are parameterized tests, and their rows must have unique names.
 */
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "providers/tools/video/audio_extractor_tasks.h"
#include "providers/tools/video/flip_rotate_tasks.h"
#include "providers/tools/video/gif_maker_tasks.h"
#include "providers/tools/video/video_change_speed_tasks.h"
#include "providers/tools/video/video_tool_frame.h"
#include "support/media_fixtures.h"
#include "utils/codec_helpers.h"
#include "video/video_test_support.h"

// Every argument list of the change-speed, audio extractor, flip / rotate and GIF maker tools,
// run on the real ffmpeg with the runner's leading arguments on tiny generated clips, then
// checked with ffprobe. One test case per row so that ctest -j runs them side by side.
namespace {

using fixtures::runFfmpeg;
using video_test::OutputFacts;
using video_test::outputFacts;
using video_test::probe;
using video_test::probedInput;

// Both sides are even, as H.264 in 4:2:0 needs, and the 4:3 shape gives whole numbers when the GIF
// test scales it up.
const QSize kSmallClipSize(64, 48);

// Makes a one-second clip with or without a tone. An empty name picks a default that differs
// between the two kinds, so both can live in one directory; tests that need an odd frame pass an
// .avi name.
QString fourToolsClip(const QString& dir, bool withAudio, const QString& name = QString(), QSize size = kSmallClipSize) {
  if (withAudio) return fixtures::videoWithTone(dir, name.isEmpty() ? "tone.mp4" : name, 1.0, size);
  return fixtures::videoOnly(dir, name.isEmpty() ? "silent.mp4" : name, 1.0, size);
}

// A 1-second clip with two tagged audio streams: a 440 Hz "eng" and a mono 880 Hz "fre".
QString twoTrackClip(const QString& dir) {
  // The sine sources are mono, and only the first audio stream is turned into stereo. The channel
  // count can therefore tell the two tracks apart after one has been extracted.
  const QString path = dir + "/two_tracks.mkv";
  const bool made = fixtures::runTool("/usr/bin/ffmpeg", {"-hide_banner",
                                                          "-loglevel",
                                                          "error",
                                                          "-y",
                                                          "-f",
                                                          "lavfi",
                                                          "-i",
                                                          "testsrc=size=64x48:rate=25:duration=1",
                                                          "-f",
                                                          "lavfi",
                                                          "-i",
                                                          "sine=frequency=440:duration=1",
                                                          "-f",
                                                          "lavfi",
                                                          "-i",
                                                          "sine=frequency=880:duration=1",
                                                          "-map",
                                                          "0",
                                                          "-map",
                                                          "1",
                                                          "-map",
                                                          "2",
                                                          "-c:v",
                                                          "libx264",
                                                          "-pix_fmt",
                                                          "yuv420p",
                                                          "-c:a",
                                                          "aac",
                                                          "-ac:a:0",
                                                          "2",
                                                          "-metadata:s:a:0",
                                                          "language=eng",
                                                          "-metadata:s:a:1",
                                                          "language=fre",
                                                          path});
  // A failed run is recorded here without ending the test, since a function that returns a value
  // cannot use ASSERT. The caller then gets an empty path.
  EXPECT_TRUE(made);
  return made ? path : QString();
}

// Has ffprobe decode the first video stream and count what it reads, instead of relying on a frame
// count stored in the container. The output format leaves just the number, trimmed of its line
// end; text that is not a number gives 0.
int countFrames(const QString& path) {
  return QString::fromUtf8(fixtures::toolOutput("/usr/bin/ffprobe",
                                                {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                                 "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path}))
      .trimmed()
      .toInt();
}

// ---- Change speed: every row of the table, with and without audio ----

struct SpeedRow {
  // The speed as the tool's table writes it, such as "0.25x".
  QString label;
  bool withAudio;
};

// Takes the labels from the tool itself, so a speed added to its table is run here without any
// change. Each label gives two rows, so ten labels make twenty.
std::vector<SpeedRow> speedRows() {
  std::vector<SpeedRow> rows;
  for (const QString& label : VideoChangeSpeedTasks::speedLabels()) {
    rows.push_back({label, true});
    rows.push_back({label, false});
  }
  return rows;
}

// GoogleTest finds this function through the row's namespace and uses it to print the parameter of
// a failing test; without it the row would be shown as raw bytes.
void PrintTo(const SpeedRow& row, std::ostream* out) {
  *out << row.label.toStdString() << (row.withAudio ? " with audio" : "");
}

class ChangeSpeedRealRun : public ::testing::TestWithParam<SpeedRow> {};

// Runs one speed on a one-second clip. At "0.25x" the output should last about 4 seconds, and at
// "4x" about a quarter of a second.
TEST_P(ChangeSpeedRealRun, OutputLastsTheLengthOverTheFactor) {
  const SpeedRow row = GetParam();
  QTemporaryDir dir;
  const QString source = fourToolsClip(dir.path(), row.withAudio);
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  const QString out = dir.filePath("out.mp4");
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoChangeSpeedTasks::_getChangeSpeed(*input, out, row.label), &log)) << log.toStdString();
  const MediaInformation made = probe(out);
  const double expected =
      std::chrono::duration<double>(VideoChangeSpeedTasks::expectedDuration(*input, row.label)).count();
  // The tolerance has a fixed part for frame and packet rounding and a part that grows with the
  // length: about 0.35 seconds at 4 seconds, 0.16 at a quarter. A missing duration is read as 0,
  // which falls outside it even for the shortest row.
  EXPECT_NEAR(made.fileFormatInfo.duration.value_or("0").toDouble(), expected, 0.15 + expected * 0.05);
  EXPECT_EQ(made.videoCount(), 1);
  // A clip with sound keeps its one stream, and a silent one must not gain any.
  EXPECT_EQ(made.audioCount(), row.withAudio ? 1 : 0);
  EXPECT_EQ(outputFacts(out).size, kSmallClipSize);
}

INSTANTIATE_TEST_SUITE_P(EverySpeed, ChangeSpeedRealRun, ::testing::ValuesIn(speedRows()),
                         [](const ::testing::TestParamInfo<SpeedRow>& info) {
                           QString name = info.param.label;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "0.25x" becomes "0_25x". The ending keeps the two rows of a
                           // label apart, as names must be unique.
                           name.replace('.', '_');
                           return (name + (info.param.withAudio ? "_withAudio" : "_withoutAudio")).toStdString();
                         });

TEST(ChangeSpeedRealRunMore, TwoTracksBothRetimedAndSubtitlesKeptOnlyAtOneX) {
  QTemporaryDir dir;
  // Both tracks have to go through the speed change, not just the first.
  auto two = probedInput(twoTrackClip(dir.path()));
  const QString fast = dir.filePath("fast.mkv");
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoChangeSpeedTasks::_getChangeSpeed(*two, fast, "3x"), &log)) << log.toStdString();
  EXPECT_EQ(probe(fast).audioCount(), 2);
  // One second at 3x is a third of a second.
  EXPECT_NEAR(outputFacts(fast).duration, 0.333, 0.15);

  // The subtitle moves from MKV to MP4 here, so keeping it at 1x also shows that the output
  // container accepts it.
  auto subtitled = probedInput(fixtures::videoWithSubtitle(dir.path(), "subtitled.mkv", 1.0));
  const QString same = dir.filePath("same.mp4");
  ASSERT_TRUE(runFfmpeg(VideoChangeSpeedTasks::_getChangeSpeed(*subtitled, same, "1x"), &log)) << log.toStdString();
  EXPECT_EQ(outputFacts(same).subtitleStreams, 1);
  const QString doubled = dir.filePath("doubled.mp4");
  ASSERT_TRUE(runFfmpeg(VideoChangeSpeedTasks::_getChangeSpeed(*subtitled, doubled, "2x"), &log)) << log.toStdString();
  // The filter graph retimes picture and sound only. Cues kept at another speed would appear at
  // the wrong moments, so the stream has to be gone.
  EXPECT_EQ(outputFacts(doubled).subtitleStreams, 0);
}

TEST(ChangeSpeedRealRunMore, OddFrameInto3gpPlaysWithTheNamedEncoder) {
  QTemporaryDir dir;
  // Both sides are odd, so an encoder that needs even ones cannot take this frame as it is.
  auto odd = probedInput(fourToolsClip(dir.path(), true, "odd.avi", QSize(65, 49)));
  for (const QString& extension : {QString("3gp"), QString("wmv")}) {
    SCOPED_TRACE(extension.toStdString());
    const QString out = dir.filePath("odd." + extension);
    QString log;
    ASSERT_TRUE(runFfmpeg(VideoChangeSpeedTasks::_getChangeSpeed(*odd, out, "2x"), &log)) << log.toStdString();
    const OutputFacts facts = outputFacts(out);
    // WMV keeps ffmpeg's own MS-MPEG4, which takes odd sides.
    EXPECT_EQ(facts.videoCodec, extension == "3gp" ? "h264" : "msmpeg4v3");
    // For 3GP each side is rounded down to an even number, 65 to 64 and 49 to 48, while WMV keeps
    // the frame untouched.
    EXPECT_EQ(facts.size, extension == "3gp" ? QSize(64, 48) : QSize(65, 49));
    // ASF counts its preroll into the reported length.
    EXPECT_NEAR(facts.duration, 0.5, extension == "wmv" ? 0.25 : 0.15);
  }
}

// The picture is encoded as ffmpeg encodes it for the container by itself, except in 3GP.
TEST(ChangeSpeedAndFlipRealRun, TheEncoderIsFfmpegsOwnForTheContainer) {
  QTemporaryDir dir;
  auto input = probedInput(fourToolsClip(dir.path(), true, "clip.mp4"));
  // The codec column holds ffprobe's name for the stream, so libx264 output appears as "h264".
  const struct {
    const char* extension;
    const char* codec;
  } cases[] = {{"mp4", "h264"}, {"mkv", "h264"}, {"webm", "vp9"}, {"3gp", "h264"}};
  for (const auto& c : cases) {
    // Both tools build their own argument lists, so each container is run through both to show
    // that they end up with the same codec.
    for (const bool speed : {true, false}) {
      SCOPED_TRACE(std::string(c.extension) + (speed ? " change speed" : " flip / rotate"));
      // The prefix keeps the two outputs for a container from overwriting each other in the shared
      // directory.
      const QString out = dir.filePath(QString("%1.%2").arg(speed ? "speed" : "flip", c.extension));
      const QStringList args = speed ? VideoChangeSpeedTasks::_getChangeSpeed(*input, out, "2x")
                                     : FlipRotateTasks::_getFlipRotateCommand(*input, out, 90, true, false);
      QString log;
      ASSERT_TRUE(runFfmpeg(args, &log)) << log.toStdString();
      EXPECT_EQ(outputFacts(out).videoCodec, c.codec);
    }
  }
}

// ---- Audio extractor: every format ----

class AudioExtractorRealRun : public ::testing::TestWithParam<const char*> {};

TEST_P(AudioExtractorRealRun, OneAudioStreamOfTheFormatsCodec) {
  const QString format = GetParam();
  QTemporaryDir dir;
  const QString source = fourToolsClip(dir.path(), true, "clip.mov");
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  // The format is set on the file, while the command below is given "mp3" as the tool's format.
  // Every row except the mp3 one would fail its codec check if the file's choice did not win.
  input->audioExtractorOptions.format = format;
  // The extension is not always the format's name: ALAC is written to an .m4a file.
  const QString out = dir.filePath("out." + AudioExtractorTasks::extensionOf(format));
  QString log;
  ASSERT_TRUE(runFfmpeg(AudioExtractorTasks::_getAudioExtractorCommand(*input, out, "mp3"), &log)) << log.toStdString();
  const MediaInformation made = probe(out);
  EXPECT_EQ(made.videoCount(), 0);
  // Ends the test if the count is wrong, because the first audio stream is dereferenced below.
  ASSERT_EQ(made.audioCount(), 1);
  // The encoder's name is the third entry, after "-vn" and "-acodec". Reading it with value()
  // gives an empty string instead of a crash when the list is shorter.
  const QString encoder = AudioExtractorTasks::_getAudioEncodeArgs(format).value(2);
  const QString codec = made.firstAudioStream()->codec_name;
  // ffprobe reports a codec, not an encoder. Four encoders have a name that differs from their
  // codec's; for the remaining rows, such as flac or pcm_s16le, the two are the same word.
  if (encoder == "libmp3lame") {
    EXPECT_EQ(codec, "mp3");
  } else if (encoder == "libvorbis") {
    EXPECT_EQ(codec, "vorbis");
  } else if (encoder == "libopus") {
    EXPECT_EQ(codec, "opus");
  } else if (encoder == "dca") {
    EXPECT_EQ(codec, "dts");
  } else {
    EXPECT_EQ(codec, encoder);
  }
  // Lossy encoders work in whole frames and may pad the ends, so the length is only roughly the
  // source's second.
  EXPECT_NEAR(made.fileFormatInfo.duration.value_or("0").toDouble(), 1.0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, AudioExtractorRealRun,
                         ::testing::Values("mp3", "aac", "flac", "wav", "ogg", "opus", "wma", "alac", "aiff", "ac3",
                                           "dts"));

TEST(AudioExtractorRealRunMore, SecondTrackIsTheOneExtracted) {
  QTemporaryDir dir;
  auto input = probedInput(twoTrackClip(dir.path()));
  // Counts from 0, so this asks for the second stream. The first one is stereo, and taking it by
  // mistake would show up in the channel count.
  input->audioExtractorOptions.trackNo = 1;
  const QString out = dir.filePath("second.wav");
  QString log;
  ASSERT_TRUE(runFfmpeg(AudioExtractorTasks::_getAudioExtractorCommand(*input, out, "wav"), &log)) << log.toStdString();
  const MediaInformation made = probe(out);
  ASSERT_EQ(made.audioCount(), 1);
  EXPECT_EQ(made.firstAudioStream()->channels.value_or(0), 1);  // the mono "fre" stream
}

// ---- Flip / rotate: every row of the graph table, and odd frames ----

struct FlipRow {
  // Both flips are applied to the source picture, before the turn.
  bool horizontal;
  bool vertical;
  // Degrees clockwise.
  int rotation;
  // Container of the output; the source's container depends on the frame size instead.
  QString extension;
  // Frame of the source clip, before any turn.
  QSize size;
};

// The flips print as 0 or 1, so a vertical flip with a quarter turn into MKV reads "01 90 mkv" in
// a failure.
void PrintTo(const FlipRow& row, std::ostream* out) {
  *out << row.horizontal << row.vertical << " " << row.rotation << " " << row.extension.toStdString();
}

class FlipRotateRealRun : public ::testing::TestWithParam<FlipRow> {};

TEST_P(FlipRotateRealRun, PictureTurnsAndStreamsStay) {
  const FlipRow row = GetParam();
  QTemporaryDir dir;
  // An odd frame comes in an AVI: its MPEG-4 encoder takes odd sides, H.264 in 4:2:0 does not.
  const bool odd = row.size.width() % 2 != 0;
  const QString source = fourToolsClip(dir.path(), true, odd ? "clip.avi" : "clip.mp4", row.size);
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  const QString out = dir.filePath("out." + row.extension);
  QString log;
  ASSERT_TRUE(
      runFfmpeg(FlipRotateTasks::_getFlipRotateCommand(*input, out, row.rotation, row.horizontal, row.vertical), &log))
      << log.toStdString();
  // Only quarter turns swap the sides: 64 by 48 becomes 48 by 64 at 90 or 270 degrees, and keeps
  // its shape at 0 and 180.
  const bool quarter = row.rotation == 90 || row.rotation == 270;
  QSize expected = quarter ? row.size.transposed() : row.size;
  // Rounding comes after the turn and only for encoders that need even sides. The 3GP row goes
  // from 65 by 49 to 49 by 65 and then 48 by 64, while the WMV and AVI rows stay at 49 by 65.
  // Testing the width alone is enough because the odd rows are odd on both sides.
  if (input->mediaInformation.firstVideoStream()->width % 2 != 0 &&
      VideoToolFrame::needsEvenSize(filteredVideoEncoder(row.extension))) {
    expected = QSize(expected.width() / 2 * 2, expected.height() / 2 * 2);
  }
  const OutputFacts facts = outputFacts(out);
  EXPECT_EQ(facts.size, expected);
  // The source has a tone, so an output without an audio codec would mean the sound was lost while
  // the picture was filtered.
  EXPECT_FALSE(facts.audioCodec.isEmpty());
  EXPECT_NEAR(facts.duration, 1.0, 0.2);
}

// The small rows cover the flips, the turns and the container types on an even frame. The three 65
// by 49 rows add one encoder that needs even sides and two that take odd ones.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, FlipRotateRealRun,
    ::testing::Values(FlipRow{false, false, 0, "mp4", kSmallClipSize}, FlipRow{true, false, 0, "mp4", kSmallClipSize},
                      FlipRow{false, true, 90, "mkv", kSmallClipSize}, FlipRow{true, true, 180, "mov", kSmallClipSize},
                      FlipRow{false, false, 270, "webm", kSmallClipSize}, FlipRow{false, false, 90, "3gp", QSize(65, 49)},
                      FlipRow{true, false, 270, "wmv", QSize(65, 49)}, FlipRow{false, true, 90, "avi", QSize(65, 49)}),
    [](const ::testing::TestParamInfo<FlipRow>& info) {
      // The index comes first because extensions repeat: the two MP4 rows are called "0_mp4" and
      // "1_mp4".
      return std::to_string(info.index) + "_" + info.param.extension.toStdString();
    });

// ---- GIF maker: the default and "copy" ----

TEST(GifMakerRealRun, DefaultScalesTo360LinesAtTenFramesPerSecond) {
  QTemporaryDir dir;
  auto input = probedInput(fourToolsClip(dir.path(), false, "clip.mp4"));
  const QString out = dir.filePath("clip.gif");
  QString log;
  ASSERT_TRUE(runFfmpeg(GifMakerTasks::_getGifMakerCommand(*input, out, GifMakerTasks::fpsFilter("10"),
                                                           GifMakerTasks::scaleFilter("360p")),
                        &log))
      << log.toStdString();
  const OutputFacts facts = outputFacts(out);
  EXPECT_EQ(facts.videoCodec, "gif");
  // The height is set to 360 and the width follows the shape: 64 * 360 / 48 is 480. The preset
  // scales a small clip up as well as a large one down.
  EXPECT_EQ(facts.size, QSize(480, 360));
  // One second at 10 frames per second, with one frame of slack for rounding at the clip's end.
  EXPECT_NEAR(countFrames(out), 10, 1);
}

TEST(GifMakerRealRun, CopyKeepsTheSourceRateAndSize) {
  QTemporaryDir dir;
  // The fixture's clips run at 25 frames per second.
  auto input = probedInput(fourToolsClip(dir.path(), true, "odd.avi", QSize(65, 49)));
  // Counted from the clip itself, so the comparison below does not depend on how many frames the
  // encoder really wrote.
  const int sourceFrames = countFrames(input->path);
  const QString out = dir.filePath("odd.gif");
  QString log;
  ASSERT_TRUE(runFfmpeg(GifMakerTasks::_getGifMakerCommand(*input, out, GifMakerTasks::fpsFilter("copy"),
                                                           GifMakerTasks::scaleFilter("copy")),
                        &log))
      << log.toStdString();
  const OutputFacts facts = outputFacts(out);
  EXPECT_EQ(facts.videoCodec, "gif");
  EXPECT_EQ(facts.size, QSize(65, 49));
  // The rate step may repeat the last frame to fill the clip's end.
  EXPECT_NEAR(countFrames(out), sourceFrames, 1);
  EXPECT_NEAR(facts.duration, 1.0, 0.05);
  // The source has a tone on purpose, to show that it does not reach the GIF.
  EXPECT_EQ(probe(out).audioCount(), 0);
}

// A 60 fps clip: faster than a GIF plays (its delays are whole hundredths of a second).
TEST(GifMakerRealRun, ARateFasterThanAGifPlaysLastsAsLongAsTheSource) {
  QTemporaryDir dir;
  // Made here because the shared fixtures run at 25 frames per second, which would never reach the
  // upper limit.
  const QString source = dir.filePath("fast.mp4");
  ASSERT_TRUE(
      fixtures::runTool("/usr/bin/ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc=size=64x48:rate=60:duration=1", "-pix_fmt", "yuv420p", source}));
  auto input = probedInput(source);
  // An explicit rate above the limit and the source's own 60 frames per second both have to end at
  // 50.
  for (const QString& rate : {QString("999"), QString("copy")}) {
    SCOPED_TRACE(rate.toStdString());
    const QString out = dir.filePath("fast_" + rate + ".gif");
    QString log;
    ASSERT_TRUE(runFfmpeg(GifMakerTasks::_getGifMakerCommand(*input, out, GifMakerTasks::fpsFilter(rate),
                                                             GifMakerTasks::scaleFilter("copy")),
                          &log))
        << log.toStdString();
    EXPECT_NEAR(outputFacts(out).duration, 1.0, 0.05);
    // At 50 frames per second each delay is exactly 2 hundredths, so 50 frames fill the second. At
    // 60 it would be 1.67, which a GIF cannot store, and the rounded delays would change the
    // length.
    EXPECT_NEAR(countFrames(out), 50, 1);
  }
}

}  // namespace
