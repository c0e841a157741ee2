/*
 * Checks how converter options become ffmpeg arguments and how a batch of inputs becomes queued
 * tasks. The argument tests call static helpers and free functions with made-up inputs. The
 * ConverterQueue tests share one provider per test and follow a batch through merging of options,
 * naming of outputs, storing of records and removal of inputs from the page's list. Several of
 * them change options after queueing or make a batch fail, to show which state must stay
 * untouched.
 */
#include <chrono>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "providers/tools/video/video_compressor_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "providers/tools/video/video_tool_frame.h"
#include "video/video_test_support.h"

namespace {

using namespace std::chrono_literals;
using video_test::fakeInput;
using video_test::VideoTest;

// The scale filter fixes the height and derives the width, halving, truncating and doubling it so
// that it is even, as yuv420p encoding with x264 requires. A source of 854x480 would give 1281,
// then 640 after halving, and finally 1280.
TEST(ConverterArguments, MkvWithAudioToMp4At720pMapsScalesAndEncodes) {
  auto input = fakeInput("/in/clip.mkv");
  EXPECT_EQ(VideoConverterTasks::_getConvertCommand(*input, "/out/clip_(1).mp4", "720p", "h264"),
            QStringList({"-i", "/in/clip.mkv", "-map", "0:v:0", "-map", "0:a", "-c:v:0", "libx264", "-vf",
                         "scale=trunc(iw*720/ih/2)*2:720", "-force_key_frames", "expr:gte(t,n_forced*2)", "-c:a", "aac",
                         "-fps_mode", "vfr", "/out/clip_(1).mp4"}));
}

// Keys match in either case, as H264 and h264 show. A key without an encoder, such as theora,
// falls back to copying the stream instead of failing, so a misspelt key would go unnoticed. The
// mpeg4, mpeg2 and ProRes rows also carry a quality or profile setting that must follow the
// encoder.
TEST(ConverterArguments, CodecKeysGiveTheirEncodersAndEverythingElseCopies) {
  const struct {
    const char* key;
    QStringList args;
  } cases[] = {
      {"H264", {"-c:v:0", "libx264"}},
      {"h264", {"-c:v:0", "libx264"}},
      {"h265", {"-c:v:0", "libx265"}},
      {"vp8", {"-c:v:0", "libvpx"}},
      {"VP9", {"-c:v:0", "libvpx-vp9"}},
      {"av1", {"-c:v:0", "libaom-av1"}},
      {"mpeg4", {"-c:v:0", "mpeg4", "-q:v", "5"}},
      {"mpeg2", {"-c:v:0", "mpeg2video", "-q:v", "5"}},
      {"ProRes", {"-c:v:0", "prores_ks", "-profile:v", "3"}},
      {"copy", {"-c:v:0", "copy"}},
      {"theora", {"-c:v:0", "copy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(getCodecArgument(c.key), c.args);
  }
}

TEST(ConverterArguments, ResolutionPresetsScaleToTheirHeightWithAnEvenWidth) {
  for (const char* preset : {"2160p", "1440p", "1080p", "720p", "480p", "360p", "240p"}) {
    // Dropping the final p leaves the line count, so 720p becomes 720, and arg() then puts it in
    // both %1 places.
    const QString lines = QString(preset).chopped(1);
    EXPECT_EQ(getResolutionArgument(preset),
              QStringList({"-vf", QString("scale=trunc(iw*%1/ih/2)*2:%1").arg(lines)}));
  }
  // One preset is written out in full, so that the expected text does not rest on the template
  // above alone.
  EXPECT_EQ(getResolutionArgument("1080p"), QStringList({"-vf", "scale=trunc(iw*1080/ih/2)*2:1080"}));
  EXPECT_TRUE(getResolutionArgument("copy").isEmpty());
  // A preset outside the table gives no arguments, just like copy, so the video keeps its size.
  EXPECT_TRUE(getResolutionArgument("4320p").isEmpty());
  auto input = fakeInput("/in/clip.mp4");
  EXPECT_FALSE(VideoConverterTasks::_getConvertCommand(*input, "/o.mp4", "copy", "h264").contains("-vf"));
}

// Without audio, both the 0:a map and the -c:a pair are left out, while the remaining arguments
// keep their order. The copy resolution adds no filter either.
TEST(ConverterArguments, InputWithoutAudioGetsNoAudioMapOrCodec) {
  auto input = fakeInput("/in/silent.mov", false);
  EXPECT_EQ(VideoConverterTasks::_getConvertCommand(*input, "/o/silent_(1).mkv", "copy", "h265"),
            QStringList({"-i", "/in/silent.mov", "-map", "0:v:0", "-c:v:0", "libx265", "-force_key_frames",
                         "expr:gte(t,n_forced*2)", "-fps_mode", "vfr", "/o/silent_(1).mkv"}));
}

// Audio for this WebM output is Opus at 128k, where the MP4 case above uses aac. The WebM
// container does not accept AAC.
TEST(ConverterArguments, WebmOutputGetsVp9AndTheWebmAudioArguments) {
  auto input = fakeInput("/in/clip.webm");
  const QStringList args = VideoConverterTasks::_getConvertCommand(*input, "/o/clip_(1).webm", "copy", "vp9");
  EXPECT_EQ(args, QStringList({"-i", "/in/clip.webm", "-map", "0:v:0", "-map", "0:a", "-c:v:0", "libvpx-vp9",
                               "-force_key_frames", "expr:gte(t,n_forced*2)", "-c:a", "libopus", "-b:a", "128k",
                               "-fps_mode", "vfr", "/o/clip_(1).webm"}));
}

// The input is cut by clock times ahead of -i and the output by its length, 25 minus 10 seconds. A
// whole number of seconds is still written with a decimal, as 15.0.
TEST(ConverterArguments, TrimmedInputSeeksBeforeTheInputAndLimitsBeforeTheOutput) {
  auto input = fakeInput("/in/clip.mp4", false);
  input->converterOptions.start = 10s;
  input->converterOptions.end = 25s;
  EXPECT_EQ(VideoConverterTasks::_getConvertCommand(*input, "/o.mp4", "copy", "h264"),
            QStringList({"-ss", "0:00:10.000000", "-to", "0:00:25.000000", "-i", "/in/clip.mp4", "-map", "0:v:0",
                         "-c:v:0", "libx264", "-force_key_frames", "expr:gte(t,n_forced*2)", "-fps_mode", "vfr", "-t",
                         "15.0", "/o.mp4"}));
}

// QStringList comparison includes order, so moving a codec within a format breaks this test as
// much as adding one. The keys are lower case and each has an encoder in getCodecArgument; one
// without would be offered and then silently copied.
TEST(ConverterCodecTable, OfferedCodecsFollowTheTableLessWhatThisFfmpegCannotWrite) {
  EXPECT_EQ(VideoConverterTasks::codecsForFormat("mp4"), QStringList({"h264", "h265", "vp9", "av1", "mpeg4", "mpeg2"}));
  EXPECT_EQ(VideoConverterTasks::codecsForFormat("mkv"),
            QStringList({"h264", "h265", "vp8", "vp9", "av1", "mpeg4", "mpeg2", "prores"}));
  EXPECT_EQ(VideoConverterTasks::codecsForFormat("avi"), QStringList({"h264", "mpeg4", "mpeg2"}));
  EXPECT_EQ(VideoConverterTasks::codecsForFormat("mov"), QStringList({"h264", "h265", "mpeg4", "mpeg2", "prores"}));
  EXPECT_EQ(VideoConverterTasks::codecsForFormat("flv"), QStringList({"h264"}));
  EXPECT_EQ(VideoConverterTasks::codecsForFormat("webm"), QStringList({"vp8", "vp9", "av1"}));
}

// ---- Queueing, with an ffmpeg that holds every run so the queue stays as it was built ----

class ConverterQueue : public VideoTest {
 protected:
  // The fake ffmpeg has to be set up before the provider exists. The screen name is the same key
  // under which the tests fill inputVideos.
  void SetUp() override {
    VideoTest::SetUp();
    useFakeFfmpeg();
    provider = makeProvider();
    provider->openScreen("videoConverter");
  }
  // The provider goes first, while what the base class set up is still there.
  void TearDown() override {
    provider.reset();
    VideoTest::TearDown();
  }
  // A real (empty) file so that output names beside it are real folders.
  std::shared_ptr<InputVideo> input(const QString& dir, const QString& name, bool withAudio = true) {
    const QString path = folder(dir) + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return fakeInput(path, withAudio);
  }
  // The list is a new one on each call but its pointers are shared, so a record read later shows
  // its current state.
  QList<std::shared_ptr<OutputFile>> records() const { return provider->outputs.values(); }
  QStringList outputNames() const {
    QStringList names;
    // A record without an output path shows up as an empty name, so the comparison fails instead
    // of reading an empty optional.
    for (const auto& record : records()) names << QFileInfo(record->outputPath.value_or("")).fileName();
    return names;
  }

  std::unique_ptr<TaskProvider> provider;
};

TEST_F(ConverterQueue, FileOptionsWinAndEmptyOnesInheritTheToolWideValues) {
  auto own = input("a", "own.mp4");
  own->converterOptions.quality = "480p";
  own->converterOptions.formatConvertTo = "mkv";
  own->converterOptions.videoCodec = "vp9";
  auto inherits = input("a", "inherits.mp4");
  inherits->converterOptions.start = 1s;
  inherits->converterOptions.end = 2s;
  *provider->tool<VideoConverterTasks>()->defaults.quality = "720p";
  *provider->tool<VideoConverterTasks>()->defaults.formatConvertTo = "mov";
  *provider->tool<VideoConverterTasks>()->defaults.videoCodec = "prores";

  // The first input sets quality, format and codec itself, and the second sets only its trim
  // times. The tool-wide values differ from both the first input's and the starting defaults, so
  // each expected value points to one source.
  ASSERT_TRUE(queue(*provider, {own, inherits}, TaskFrom::videoConverter));
  ASSERT_EQ(records().size(), 2);
  const ConverterOptions first = *records()[0]->converterOptions;
  EXPECT_EQ(first.quality, "480p");
  EXPECT_EQ(first.formatConvertTo, "mkv");
  EXPECT_EQ(first.videoCodec, "vp9");
  EXPECT_EQ(first.outputPath, "Same as input");
  EXPECT_EQ(first.deleteOriginalFile, false);
  EXPECT_TRUE(records()[0]->outputPath->endsWith("own_(1).mkv"));
  const ConverterOptions second = *records()[1]->converterOptions;
  EXPECT_EQ(second.quality, "720p");
  EXPECT_EQ(second.formatConvertTo, "mov");
  EXPECT_EQ(second.videoCodec, "prores");
  EXPECT_EQ(second.start, std::chrono::microseconds(1s));
  EXPECT_EQ(second.end, std::chrono::microseconds(2s));
  EXPECT_EQ(records()[1]->from, TaskFrom::videoConverter);
  EXPECT_EQ(records()[1]->status, OutputStatus::inQueue);
  // The inputs' own records are never written by queueing.
  EXPECT_FALSE(inherits->converterOptions.quality.has_value());
  EXPECT_EQ(provider->queuedCount, 2);
}

TEST_F(ConverterQueue, QueuedTaskKeepsItsCopyWhenGlobalAndFileOptionsChangeLater) {
  auto clip = input("a", "clip.mp4");
  ASSERT_TRUE(queue(*provider, {clip}, TaskFrom::videoConverter));
  // This is a copy by value, taken before the changes below. Comparing against a reference into
  // the record would hold even if the record had changed.
  const ConverterOptions queued = *records()[0]->converterOptions;
  *provider->tool<VideoConverterTasks>()->defaults.quality = "240p";
  *provider->tool<VideoConverterTasks>()->defaults.videoCodec = "h265";
  clip->converterOptions.quality = "360p";
  EXPECT_EQ(*records()[0]->converterOptions, queued);
  // The literal values show that the record was filled from the defaults when it was queued, which
  // the comparison alone would not.
  EXPECT_EQ(queued.quality, "copy");
  EXPECT_EQ(queued.videoCodec, "H264");
}

TEST_F(ConverterQueue, OutputNamesNeverCollideInsideABatchOrWithTasksStillQueued) {
  // Same base name twice in one folder, and an MKV and an MP4 of one name both made MP4.
  auto first = input("same", "a.mkv");
  auto second = input("same", "a.mp4");
  auto third = input("other", "a.mp4");
  const QString target = folder("target");
  third->converterOptions.outputPath = target;
  auto fourth = input("more", "a.avi");
  fourth->converterOptions.outputPath = target;
  ASSERT_TRUE(queue(*provider, {first, second, third, fourth}, TaskFrom::videoConverter));
  // Numbers count up per folder and final name, not per source name. In the first folder a.mkv and
  // a.mp4 both want a.mp4 and get 1 and 2, and the target folder starts again at 1 for a.mp4 and
  // a.avi.
  EXPECT_EQ(outputNames(), QStringList({"a_(1).mp4", "a_(2).mp4", "a_(1).mp4", "a_(2).mp4"}));
  EXPECT_EQ(QFileInfo(*records()[2]->outputPath).path(), target);

  // A later batch while those are still queued or running.
  ASSERT_TRUE(queue(*provider, {first}, TaskFrom::videoConverter));
  // The same input queued again gets 3, since 1 and 2 still belong to unfinished tasks.
  EXPECT_EQ(outputNames().last(), "a_(3).mp4");
  QStringList paths;
  for (const auto& record : records()) paths << *record->outputPath;
  paths.removeDuplicates();
  // Full paths are compared here, because the bare names repeat across the two folders.
  EXPECT_EQ(paths.size(), 5);
}

TEST_F(ConverterQueue, FailurePartwayQueuesNothingRemovesNothingAndFreesTheNames) {
  // The good input comes first so that it has already been given a name when the second one fails.
  // That makes the batch prove that earlier work is undone.
  auto good = input("a", "good.mp4");
  auto bad = input("a", "bad.mp4");
  bad->converterOptions.outputPath = "Default";  // no default folder is stored
  *provider->tool<VideoConverterTasks>()->defaults.deleteOriginalFile = true;
  // The list is filled and deletion is on, so a removal made before the failure would show up in
  // the size check below.
  provider->inputVideos["videoConverter"] = {good, bad};

  EXPECT_FALSE(queue(*provider, {good, bad}, TaskFrom::videoConverter));
  EXPECT_EQ(feedback->toasts(), QStringList({"Something went wrong"}));
  EXPECT_TRUE(provider->outputs.isEmpty());
  EXPECT_EQ(provider->queuedCount, 0);
  EXPECT_EQ(provider->inputVideos["videoConverter"].size(), 2);

  // The name the failed batch was handed is free again.
  ASSERT_TRUE(queue(*provider, {good}, TaskFrom::videoConverter));
  // A name left reserved by the failed batch would push this one to good_(2).mp4.
  EXPECT_EQ(outputNames(), QStringList({"good_(1).mp4"}));
}

TEST_F(ConverterQueue, DeleteOriginalWithoutSelectionQueuesTheWholeListAndEmptiesIt) {
  InputVideoList list{input("a", "one.mp4"), input("a", "two.mp4"), input("a", "three.mp4")};
  provider->inputVideos["videoConverter"] = list;
  *provider->tool<VideoConverterTasks>()->defaults.deleteOriginalFile = true;
  // An empty selection stands for the whole list, so the batch holds three inputs.
  const InputVideoList batch = VideoToolFrame::batchOf(provider->tool<VideoConverterTasks>()->selected, list);
  ASSERT_TRUE(queue(*provider, batch, TaskFrom::videoConverter));
  EXPECT_EQ(outputNames(), QStringList({"one_(1).mp4", "two_(1).mp4", "three_(1).mp4"}));
  // The queue empties the provider's own list; the local list is a separate copy and keeps its
  // entries.
  EXPECT_TRUE(provider->inputVideos["videoConverter"].isEmpty());
  for (const auto& record : records()) EXPECT_EQ(record->converterOptions->deleteOriginalFile, true);
}

TEST_F(ConverterQueue, DeleteOriginalFromASelectionRemovesThoseFromTheListButKeepsTheSelection) {
  InputVideoList list{input("a", "one.mp4"), input("a", "two.mp4"), input("a", "three.mp4"), input("a", "four.mp4")};
  provider->inputVideos["videoConverter"] = list;
  // The tool-wide switch is on, but each file has its own answer: four agrees and two refuses. The
  // refusal wins, so only four leaves the list.
  list[3]->converterOptions.deleteOriginalFile = true;
  list[1]->converterOptions.deleteOriginalFile = false;
  *provider->tool<VideoConverterTasks>()->defaults.deleteOriginalFile = true;
  provider->tool<VideoConverterTasks>()->selected = {list[3], list[1]};
  ASSERT_TRUE(queue(*provider, VideoToolFrame::batchOf(provider->tool<VideoConverterTasks>()->selected, list), TaskFrom::videoConverter));
  // Tasks follow the order of selection, four before two, not the order of the page.
  EXPECT_EQ(outputNames(), QStringList({"four_(1).mp4", "two_(1).mp4"}));
  EXPECT_EQ(provider->inputVideos["videoConverter"], (InputVideoList{list[0], list[1], list[2]}));
  // The selection is not pruned when an input leaves the list, so it can hold an input the page no
  // longer has.
  EXPECT_EQ(provider->tool<VideoConverterTasks>()->selected, (InputVideoList{list[3], list[1]}));
}

TEST_F(ConverterQueue, RetriedInputThatNoListHoldsChangesNoList) {
  auto onPage = input("a", "page.mp4");
  provider->inputVideos["videoConverter"] = {onPage};
  auto rebuilt = input("a", "page.mp4");  // same file, another record (a retry)
  rebuilt->converterOptions.deleteOriginalFile = true;
  ASSERT_TRUE(queue(*provider, {rebuilt}, TaskFrom::videoConverter));
  // Removal goes by record, not by path. The retry points to the same file with deletion on, yet
  // the page's own entry has to stay.
  EXPECT_EQ(provider->inputVideos["videoConverter"], InputVideoList{onPage});
}

TEST_F(ConverterQueue, DefaultFolderSwitchCoversTheConverterField) {
  // The folder and the switch are stored before the provider is asked to apply them.
  putSetting("outputDir", folder("default"));
  putSetting("isoutputDirIsDefault", true);
  provider->makeOutptutPathsDefault();
  // The field holds the word Default, not the folder itself. The folder is looked up at queueing,
  // which is why the failing batch above could use the same word with none stored.
  EXPECT_EQ(*provider->tool<VideoConverterTasks>()->defaults.outputPath, "Default");
  provider->makeOutputPathSameAsInput();
  EXPECT_EQ(*provider->tool<VideoConverterTasks>()->defaults.outputPath, "Same as input");
}

TEST_F(ConverterQueue, ToolWideOptionsStartAtTheirDefaults) {
  EXPECT_TRUE(provider->tool<VideoConverterTasks>()->selected.isEmpty());
  EXPECT_EQ(*provider->tool<VideoConverterTasks>()->defaults.formatConvertTo, "mp4");
  // The default is written H264 while codecsForFormat lists h264. The encoder lookup takes both,
  // but a direct string comparison between the two would not match.
  EXPECT_EQ(*provider->tool<VideoConverterTasks>()->defaults.videoCodec, "H264");
  EXPECT_FALSE(*provider->tool<VideoConverterTasks>()->defaults.deleteOriginalFile);
  EXPECT_EQ(*provider->tool<VideoConverterTasks>()->defaults.outputPath, "Same as input");
  EXPECT_EQ(*provider->tool<VideoConverterTasks>()->defaults.quality, "copy");
}

}  // namespace
