/*
 * Runs the converter's and compressor's command builders through the real ffmpeg and compares the
 * probed result with what was asked for. Each case generates a short clip in its own temporary
 * directory, probes it into an input record, builds the argument list, runs it and reads the
 * output's codecs, size, duration or subtitle streams. The temporary directories keep cases from
 * sharing files, so they can run in parallel. Parameter rows come partly from the tools' own
 * format tables, so a new format or codec there gains a run here without an edit.
 */
#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "providers/tools/video/video_compressor_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "support/media_fixtures.h"
#include "utils/value_tables.h"
#include "video/video_test_support.h"

// Every argument list the two tools build, run on the real ffmpeg with the runner's leading
// arguments, on tiny generated clips; ffprobe then checks what came out. One test case per
// row so that ctest -j runs them side by side.
namespace {

using namespace std::chrono_literals;
using fixtures::runFfmpeg;
using video_test::OutputFacts;
using video_test::outputFacts;
using video_test::probedInput;

// 4:3 with even sides. The preset test below works out its widths from the same 160 and 120.
const QSize kClipSize(160, 120);

// ffprobe reports some codecs under other names than the menu keys. Keys such as h264, vp9 or
// prores are the same in both.
QString probedCodecName(const QString& key) {
  if (key == "h265") return "hevc";
  if (key == "mpeg2") return "mpeg2video";
  return key;
}

// The audio codec the converter is expected to choose for a container. The compressor differs: its
// WebM output is checked for vorbis further down.
QString probedAudioName(const QString& container) {
  if (container == "avi" || container == "flv") return "mp3";
  if (container == "webm") return "opus";
  return "aac";
}

// A 1-second clip, with a tone or without audio.
QString clip(const QString& dir, bool withAudio, const QString& name = QString()) {
  if (withAudio) return fixtures::videoWithTone(dir, name.isEmpty() ? "tone.mp4" : name, 1.0, kClipSize);
  return fixtures::videoOnly(dir, name.isEmpty() ? "silent.mp4" : name, 1.0, kClipSize);
}

void expectDuration(const OutputFacts& facts, double seconds) {
  EXPECT_NEAR(facts.duration, seconds, 0.2);
}

// ---- Converter: every container chip with every codec its menu offers ----

struct ConverterRow {
  QString format;
  QString codec;
  bool withAudio;
};

// Called while the test suite is being registered, before any test runs. Each codec gives two
// rows, with and without an audio track, because the audio arguments depend on the input.
std::vector<ConverterRow> converterRows() {
  std::vector<ConverterRow> rows;
  for (const auto& [key, format] : videoFormatValues()) {
    // "copy" stands for the input's own container, so it has no extension of its own to test.
    if (format.value == "copy") continue;
    for (const QString& codec : VideoConverterTasks::codecsForFormat(format.value)) {
      rows.push_back({format.value, codec, true});
      rows.push_back({format.value, codec, false});
    }
  }
  return rows;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// ConverterRow. Without it a failing case would print the struct as raw bytes.
void PrintTo(const ConverterRow& row, std::ostream* out) {
  *out << row.format.toStdString() << "/" << row.codec.toStdString() << (row.withAudio ? " with audio" : "");
}

class ConverterRealRun : public ::testing::TestWithParam<ConverterRow> {};

TEST_P(ConverterRealRun, OutputHasTheChosenCodecSizeAndDuration) {
  const ConverterRow row = GetParam();
  QTemporaryDir dir;
  const QString source = clip(dir.path(), row.withAudio);
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  const QString out = dir.filePath("out." + row.format);
  QString log;
  // "copy" as the resolution asks for no scaling, which is why the clip's own size is expected
  // below. The log is shown only when the run fails.
  ASSERT_TRUE(runFfmpeg(VideoConverterTasks::_getConvertCommand(*input, out, "copy", row.codec), &log))
      << log.toStdString();
  const OutputFacts facts = outputFacts(out);
  EXPECT_EQ(facts.videoCodec, probedCodecName(row.codec));
  EXPECT_EQ(facts.size, kClipSize);
  // A missing audio track is expected as a null string, which QString treats as equal to an empty
  // one.
  EXPECT_EQ(facts.audioCodec, row.withAudio ? probedAudioName(row.format) : QString());
  expectDuration(facts, 1.0);
}

INSTANTIATE_TEST_SUITE_P(EveryFormatAndCodec, ConverterRealRun, ::testing::ValuesIn(converterRows()),
                         [](const ::testing::TestParamInfo<ConverterRow>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs each to be unique, which format, codec and audio
                           // together ensure, as in mp4_h264_withAudio.
                           return (info.param.format + "_" + info.param.codec +
                                   (info.param.withAudio ? "_withAudio" : "_withoutAudio"))
                               .toStdString();
                         });

class ConverterPresetRealRun : public ::testing::TestWithParam<int> {};

TEST_P(ConverterPresetRealRun, PresetGivesItsHeightAndTheInputsAspectWithAnEvenWidth) {
  const int lines = GetParam();
  QTemporaryDir dir;
  const QString source = fixtures::videoOnly(dir.path(), "small.mp4", 0.4, kClipSize);
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  const QString out = dir.filePath("scaled.mp4");
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoConverterTasks::_getConvertCommand(*input, out, QString("%1p").arg(lines), "h264"), &log))
      << log.toStdString();
  // Integer arithmetic from left to right: 480 * 160 / 120 = 640, and / 2 * 2 would drop an odd
  // last pixel. For the presets listed below the width is already even, from 320 at 240p to 2880
  // at 2160p.
  const int width = lines * 160 / 120 / 2 * 2;
  EXPECT_EQ(outputFacts(out).size, QSize(width, lines));
}

INSTANTIATE_TEST_SUITE_P(EveryPreset, ConverterPresetRealRun, ::testing::Values(2160, 1440, 1080, 720, 480, 360, 240),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "p"; });

TEST(ConverterPresetPortrait, FourEightyOnAPortraitInputKeepsItUpright) {
  QTemporaryDir dir;
  const QString source = fixtures::videoOnly(dir.path(), "portrait.mp4", 0.4, QSize(108, 192));
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  const QString out = dir.filePath("portrait_480.mp4");
  ASSERT_TRUE(runFfmpeg(VideoConverterTasks::_getConvertCommand(*input, out, "480p", "h264")));
  // The preset sets the height even when the height is the longer side: 480 * 108 / 192 = 270.
  EXPECT_EQ(outputFacts(out).size, QSize(270, 480));
}

class ConverterSubtitleRealRun : public ::testing::TestWithParam<const char*> {};

TEST_P(ConverterSubtitleRealRun, TextSubtitlesFollowWhereTheContainerTakesThem) {
  const QString format = GetParam();
  QTemporaryDir dir;
  const QString source = fixtures::videoWithSubtitle(dir.path(), "subtitled.mkv", 1.0);
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  // Guards the check at the end: if the fixture had no subtitle stream, the AVI and FLV cases
  // would pass without proving anything.
  ASSERT_EQ(input->mediaInformation.subtitleCount(), 1);
  const QString out = dir.filePath("subtitled_out." + format);
  // The iterator is used unchecked, so each format in the list below must be a key of the table.
  const QString codec = videoFormatValues().find(format)->defaultCodec;
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoConverterTasks::_getConvertCommand(*input, out, "copy", codec), &log))
      << log.toStdString();
  // The converter is expected to drop text subtitles for AVI and FLV and to keep them for the
  // other four.
  const bool carries = format != "avi" && format != "flv";
  EXPECT_EQ(outputFacts(out).subtitleStreams, carries ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, ConverterSubtitleRealRun,
                         ::testing::Values("mp4", "mkv", "avi", "mov", "flv", "webm"));

TEST(ConverterTrimRealRun, TrimmedRangeIsWhatComesOut) {
  QTemporaryDir dir;
  const QString source = fixtures::videoWithTone(dir.path(), "long.mp4", 2.0, kClipSize);
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  // 500 to 1500 ms of a 2-second clip. An ignored trim would give about 2.0 seconds, well outside
  // the tolerance.
  input->converterOptions.start = 500ms;
  input->converterOptions.end = 1500ms;
  const QString out = dir.filePath("trimmed.mkv");
  ASSERT_TRUE(runFfmpeg(VideoConverterTasks::_getConvertCommand(*input, out, "copy", "h264")));
  expectDuration(outputFacts(out), 1.0);
}

// ---- Compressor: the H.264 branch in every container it writes, and the VP9 branch ----

struct CompressorRow {
  QString inputName;
  QString format;  // "copy" keeps the input's
  bool withAudio;
  QString expectedExtension;
  QString expectedCodec;
};

// Each base row is run twice, first with audio and then without. The loop variable is a copy, so
// changing it leaves the base list alone.
std::vector<CompressorRow> compressorRows() {
  std::vector<CompressorRow> rows;
  // With "copy", mp4, flv and webm inputs keep their container, while wmv and mpg are expected to
  // come out as mp4. The last two rows are the VP9 ones, reached by choosing WebM or by having a
  // WebM input.
  const std::vector<CompressorRow> base = {
      {"in.mp4", "copy", true, "mp4", "h264"},  {"in.wmv", "copy", true, "mp4", "h264"},
      {"in.mkv", "mp4", true, "mp4", "h264"},   {"in.mp4", "mkv", true, "mkv", "h264"},
      {"in.mp4", "avi", true, "avi", "h264"},   {"in.mp4", "mov", true, "mov", "h264"},
      {"in.flv", "copy", true, "flv", "h264"},  {"in.mpg", "copy", true, "mp4", "h264"},
      {"in.mp4", "webm", true, "webm", "vp9"},  {"in.webm", "copy", true, "webm", "vp9"},
  };
  for (CompressorRow row : base) {
    rows.push_back(row);
    row.withAudio = false;
    rows.push_back(row);
  }
  return rows;
}

void PrintTo(const CompressorRow& row, std::ostream* out) {
  *out << row.inputName.toStdString() << " to " << row.format.toStdString() << (row.withAudio ? " with audio" : "");
}

class CompressorRealRun : public ::testing::TestWithParam<CompressorRow> {};

TEST_P(CompressorRealRun, OutputTakesTheBranchOfItsContainer) {
  const CompressorRow row = GetParam();
  QTemporaryDir dir;
  const QString source = clip(dir.path(), row.withAudio, row.inputName);
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  // The result may still be "copy", and then the source's suffix names the output. For in.wmv it
  // must already be "mp4", or the extension check below fails.
  const QString format = VideoCompressorTasks::namingFormat(row.format, input->mediaInformation);
  const QString extension = format == "copy" ? QFileInfo(source).suffix() : format;
  ASSERT_EQ(extension, row.expectedExtension);
  const QString out = dir.filePath("compressed." + extension);
  // The codec branch is decided by the output path and not by the chosen format, so a WebM input
  // with "copy" also lands in the VP9 branch.
  const QStringList args = VideoCompressorTasks::_getCommand(*input, out, "23",
                                                             VideoCompressorTasks::bitrateCeiling(input->mediaInformation),
                                                             VideoCompressorTasks::isWebmOutput(out));
  QString log;
  ASSERT_TRUE(runFfmpeg(args, &log)) << log.toStdString();
  const OutputFacts facts = outputFacts(out);
  EXPECT_EQ(facts.videoCodec, row.expectedCodec);
  EXPECT_EQ(facts.size, kClipSize);
  // For most rows only the presence of an audio track is checked. The WebM rows also fix its
  // codec.
  EXPECT_EQ(facts.audioCodec.isEmpty(), !row.withAudio);
  if (row.expectedCodec == "vp9" && row.withAudio) {
    EXPECT_EQ(facts.audioCodec, "vorbis");
  }
  expectDuration(facts, 1.0);
}

INSTANTIATE_TEST_SUITE_P(BothBranches, CompressorRealRun, ::testing::ValuesIn(compressorRows()),
                         [](const ::testing::TestParamInfo<CompressorRow>& info) {
                           // The dot in the file name is not allowed in a test name, so in.mp4
                           // becomes in_mp4_to_mkv_withAudio.
                           QString name = QString(info.param.inputName).replace('.', '_') + "_to_" + info.param.format +
                                          (info.param.withAudio ? "_withAudio" : "_withoutAudio");
                           return name.toStdString();
                         });

TEST(CompressorTrimRealRun, TrimmedRangeIsWhatComesOut) {
  QTemporaryDir dir;
  const QString source = fixtures::videoWithTone(dir.path(), "long.webm", 2.0, kClipSize);
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  input->compressorOptions.start = 250ms;
  input->compressorOptions.end = 1000ms;
  const QString out = dir.filePath("trimmed.webm");
  // The last two arguments are passed directly here: 500 as the bitrate ceiling and true for the
  // WebM branch.
  ASSERT_TRUE(runFfmpeg(VideoCompressorTasks::_getCommand(*input, out, "35", 500, true)));
  // 1000 - 250 = 750 ms. The 0.2 tolerance still tells this from the untrimmed 2.0 seconds.
  expectDuration(outputFacts(out), 0.75);
}

}  // namespace
