/*
 * Checks how a video input and its options turn into an ffmpeg argument list and then into a
 * queued compression task. The plain tests call the static helpers of VideoCompressorTasks
 * directly, so no provider or queue is involved. The CompressorQueue tests send real empty files
 * through a TaskProvider and read back the stored records, which show the options after file
 * values and tool-wide defaults are merged. Argument lists are mostly compared whole and in order,
 * because ffmpeg applies options before -i to the input and later ones to the output.
 */
#include <chrono>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "providers/tools/video/video_compressor_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "utils/task_helper/subtitle_stream.h"
#include "video/video_test_support.h"

namespace {

using namespace std::chrono_literals;
using video_test::fakeInput;
using video_test::VideoTest;

// The ceiling is 90 percent of the source rate in thousands, with the fraction dropped, and never
// below 500. For 557000 that is 501.3, so 501, while 555555 gives 499.9995 and ends on the lower
// limit. An empty rate also gives 500, so a source that reports no bit rate still gets a limit.
TEST(CompressorBitrate, CeilingIsNinetyPercentInKilobitsAndAtLeastFiveHundred) {
  const struct {
    const char* bitRate;
    qint64 k;
  } cases[] = {
      {"2500000", 2250}, {"400000", 500}, {"", 500},       {"10000000", 9000},
      {"555555", 500},   {"556000", 500}, {"557000", 501}, {"12.5", 500},
  };
  for (const auto& c : cases) {
    // Adds the bit rate to a failure message, since the rows share one check.
    SCOPED_TRACE(c.bitRate);
    auto input = fakeInput("/in/clip.mp4", true, c.bitRate);
    EXPECT_EQ(VideoCompressorTasks::bitrateCeiling(input->mediaInformation), c.k);
  }
}

// The rate 2250 comes out as -maxrate with a k suffix and doubled as -bufsize. Audio needs its own
// -map, because ffmpeg stops picking streams by itself once one -map is given.
TEST(CompressorArguments, Mp4WithAudioCapsTheRateAndKeepsBothStreams) {
  auto input = fakeInput("/in/clip.mp4", true, "2500000");
  EXPECT_EQ(VideoCompressorTasks::_getCommand(*input, "/o/clip_(1).mp4", "23", 2250, false),
            QStringList({"-i",
                         "/in/clip.mp4",
                         "-c:v",
                         "libx264",
                         "-preset",
                         "fast",
                         "-crf",
                         "23",
                         "-maxrate",
                         "2250k",
                         "-bufsize",
                         "4500k",
                         "-c:a",
                         "aac",
                         "-pix_fmt",
                         "yuv420p",
                         "-map",
                         "0:v",
                         "-map",
                         "0:a",
                         "-force_key_frames",
                         "expr:gte(t,n_forced*2)",
                         "-fps_mode",
                         "vfr",
                         "/o/clip_(1).mp4"}));
}

// The last argument selects the WebM form. Here -b:v is set to the same 500k as -maxrate, -bufsize
// is again twice that, and -cpu-used takes the place of -preset.
TEST(CompressorArguments, WebmBranchUsesVp9WithVorbisOnlyWhenThereIsAudio) {
  auto withAudio = fakeInput("/in/clip.mkv", true, "400000");
  EXPECT_EQ(VideoCompressorTasks::_getCommand(*withAudio, "/o/clip_(1).webm", "27", 500, true),
            QStringList({"-i",
                         "/in/clip.mkv",
                         "-c:v",
                         "libvpx-vp9",
                         "-crf",
                         "27",
                         "-b:v",
                         "500k",
                         "-maxrate",
                         "500k",
                         "-bufsize",
                         "1000k",
                         "-c:a",
                         "libvorbis",
                         "-cpu-used",
                         "4",
                         "-pix_fmt",
                         "yuv420p",
                         "-map",
                         "0:v",
                         "-map",
                         "0:a",
                         "-force_key_frames",
                         "expr:gte(t,n_forced*2)",
                         "-fps_mode",
                         "vfr",
                         "/o/clip_(1).webm"}));
  // Codec and map have to disappear together, since mapping 0:a from a file without audio makes
  // ffmpeg fail.
  auto silent = fakeInput("/in/silent.mkv", false);
  const QStringList args = VideoCompressorTasks::_getCommand(*silent, "/o/s.webm", "23", 500, true);
  EXPECT_FALSE(args.contains("-c:a"));
  EXPECT_FALSE(args.contains("0:a"));
}

// The file's own crf of 30 replaces the 23 passed in. Trimming puts -ss and -to ahead of -i as
// clock times with six decimals, so 65250 ms reads 0:01:05.250000. The length goes right before
// the output in plain seconds: 70 minus 65.25 is 4.75.
TEST(CompressorArguments, FileQualityWinsAndTrimWrapsTheList) {
  auto input = fakeInput("/in/clip.mp4", false);
  input->compressorOptions.crf = "30";
  input->compressorOptions.start = 65250ms;
  input->compressorOptions.end = 70s;
  EXPECT_EQ(VideoCompressorTasks::_getCommand(*input, "/o.mp4", "23", 500, false),
            QStringList({"-ss",
                         "0:01:05.250000",
                         "-to",
                         "0:01:10.000000",
                         "-i",
                         "/in/clip.mp4",
                         "-c:v",
                         "libx264",
                         "-preset",
                         "fast",
                         "-crf",
                         "30",
                         "-maxrate",
                         "500k",
                         "-bufsize",
                         "1000k",
                         "-pix_fmt",
                         "yuv420p",
                         "-map",
                         "0:v",
                         "-force_key_frames",
                         "expr:gte(t,n_forced*2)",
                         "-fps_mode",
                         "vfr",
                         "-t",
                         "4.75",
                         "/o.mp4"}));
}

// A subrip stream is text and can be converted to ass. The hdmv_pgs_subtitle stream holds
// pictures, which a text encoder cannot take, so index 1 gets no map.
TEST(CompressorArguments, OnlyTextSubtitlesAreCarried) {
  auto input = fakeInput("/in/clip.mkv", true);
  SubtitleStream text;
  text.codec_name = "subrip";
  SubtitleStream bitmap;
  bitmap.codec_name = "hdmv_pgs_subtitle";
  input->mediaInformation.subtitleStreams = {{0, text}, {1, bitmap}};
  const QStringList args = VideoCompressorTasks::_getCommand(*input, "/o/clip.mkv", "23", 500, false);
  // Reading four entries from the codec flag onwards checks that codec and map sit side by side
  // without fixing the rest of the list.
  EXPECT_EQ(args.mid(args.indexOf("-c:s:0"), 4), QStringList({"-c:s:0", "ass", "-map", "0:s:0"}));
  EXPECT_FALSE(args.contains("0:s:1"));
}

TEST(CompressorBranch, WmvKeptAsItIsBecomesMp4AndWebmOutputsTakeVp9) {
  // With copy, a WMV source is named mp4 while a WebM source keeps copy. An explicit mkv is not
  // overridden, even for WMV.
  EXPECT_EQ(VideoCompressorTasks::namingFormat("copy", fakeInput("/in/clip.wmv")->mediaInformation), "mp4");
  EXPECT_EQ(VideoCompressorTasks::namingFormat("copy", fakeInput("/in/clip.webm")->mediaInformation), "copy");
  EXPECT_EQ(VideoCompressorTasks::namingFormat("mkv", fakeInput("/in/clip.wmv")->mediaInformation), "mkv");
  EXPECT_TRUE(VideoCompressorTasks::isWebmOutput("/o/clip_(1).webm"));
  EXPECT_TRUE(VideoCompressorTasks::isWebmOutput("/o/CLIP_(1).WEBM"));
  EXPECT_FALSE(VideoCompressorTasks::isWebmOutput("/o/clip_(1).mp4"));
  // Only the extension of the file name counts, in either case, so a folder ending in .webm does
  // not select VP9.
  EXPECT_FALSE(VideoCompressorTasks::isWebmOutput("/o.webm/clip"));
}

// GoogleTest builds a new fixture for each test, so defaults changed in one test do not reach the
// next. The fake ffmpeg is in place before the provider is made, and the provider is destroyed
// before the base class tears down.
class CompressorQueue : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    useFakeFfmpeg();
    provider = makeProvider();
    provider->openScreen("videoCompressor");
  }
  void TearDown() override {
    provider.reset();
    VideoTest::TearDown();
  }
  // Opening for writing creates the file, and QFile closes it on return. The check is an EXPECT
  // because ASSERT macros cannot be used in a function that returns a value.
  std::shared_ptr<InputVideo> input(const QString& name, const QString& bitRate = "2500000") {
    const QString path = folder("in") + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return fakeInput(path, true, bitRate);
  }
  // Position i is read as queueing order, so a test must have queued more than i inputs before
  // calling this.
  std::shared_ptr<OutputFile> record(int i) const { return provider->outputs.values().at(i); }

  std::unique_ptr<TaskProvider> provider;
};

TEST_F(CompressorQueue, BranchFollowsTheOutputContainer) {
  auto wmv = input("clip.wmv");
  auto webm = input("clip.webm");
  auto mkvToWebm = input("other.mkv");
  mkvToWebm->compressorOptions.formatConvertTo = "webm";
  ASSERT_TRUE(queue(*provider, {wmv, webm, mkvToWebm}, TaskFrom::videoCompressor));
  ASSERT_EQ(provider->outputs.size(), 3);
  EXPECT_EQ(QFileInfo(*record(0)->outputPath).fileName(), "clip_(1).mp4");
  EXPECT_EQ(QFileInfo(*record(1)->outputPath).fileName(), "clip_(1).webm");
  EXPECT_EQ(QFileInfo(*record(2)->outputPath).fileName(), "other_(1).webm");
  // The record keeps the requested copy although the WMV output was named .mp4, so stored format
  // and file extension can differ.
  EXPECT_EQ(record(0)->compressorOptions->formatConvertTo, "copy");
  EXPECT_EQ(record(2)->compressorOptions->formatConvertTo, "webm");
}

TEST_F(CompressorQueue, StoredRecordCarriesResolvedValuesAndPercentageEighty) {
  auto own = input("own.mp4");
  own->compressorOptions.crf = "30";
  own->compressorOptions.outputPath = folder("elsewhere");
  auto plain = input("plain.mp4");
  plain->compressorOptions.percentage = 55;
  *provider->tool<VideoCompressorTasks>()->defaults.crf = "17";
  *provider->tool<VideoCompressorTasks>()->defaults.formatConvertTo = "mkv";
  // Each input leaves different gaps: own sets crf and folder, plain sets only the percentage.
  // Whatever is unset must come from the tool-wide values, here 17 and mkv.
  ASSERT_TRUE(queue(*provider, {own, plain}, TaskFrom::videoCompressor));
  const CompressorOptions first = *record(0)->compressorOptions;
  EXPECT_EQ(first.crf, "30");
  EXPECT_EQ(first.formatConvertTo, "mkv");
  EXPECT_EQ(first.outputPath, folder("elsewhere"));
  // No percentage was set on this input, so the record is filled with 80, whereas the 55 of the
  // second input is kept.
  EXPECT_EQ(first.percentage, 80);
  EXPECT_EQ(first.deleteOriginalFile, false);
  EXPECT_EQ(QFileInfo(*record(0)->outputPath).path(), folder("elsewhere"));
  const CompressorOptions second = *record(1)->compressorOptions;
  EXPECT_EQ(second.crf, "17");
  EXPECT_EQ(second.percentage, 55);
  EXPECT_EQ(second.outputPath, "Same as input");
}

TEST_F(CompressorQueue, ToolWideOptionsStartAtTheirDefaults) {
  EXPECT_TRUE(provider->tool<VideoCompressorTasks>()->selected.isEmpty());
  EXPECT_FALSE(*provider->tool<VideoCompressorTasks>()->defaults.deleteOriginalFile);
  EXPECT_EQ(*provider->tool<VideoCompressorTasks>()->defaults.formatConvertTo, "copy");
  EXPECT_EQ(*provider->tool<VideoCompressorTasks>()->defaults.outputPath, "Same as input");
  EXPECT_EQ(*provider->tool<VideoCompressorTasks>()->defaults.crf, "23");
}

}  // namespace
