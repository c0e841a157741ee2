#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include <QStringList>
#include <gtest/gtest.h>

#include "providers/tools/video_editor_tasks.h"
#include "utils/plain_file_name.h"
#include "video_editor/editor_test_support.h"

namespace {

using editor_test::clip;
using editor_test::document;
using editor_test::fakeInfo;

const QString kClipA = "/media/phone/a.mp4";
const QString kClipB = "/media/cam/b.mp4";

// The worked example: two 1920 x 1080 files at 9:16; clip 0 lasts 10 s with audio track 0 and a
// crop of 600 x 1080 at (660, 0); clip 1 lasts 5 s and its file has no audio.
VideoEditorOptions workedExample(const QString& padding) {
  ClipModel first = clip(kClipA, 0, 10000, QSizeF(1920, 1080));
  first.cropSize = QSizeF(600, 1080);
  first.cropOffset = QPointF(660, 0);
  ClipModel second = clip(kClipB, 0, 5000, QSizeF(1920, 1080));
  VideoEditorOptions::Infos infos;
  infos.emplace(kClipA, fakeInfo(kClipA, QSize(1920, 1080), 1, "10.0"));
  infos.emplace(kClipB, fakeInfo(kClipB, QSize(1920, 1080), 0, "5.0"));
  return document({first, second}, std::move(infos), 0.5625, "9:16", padding);
}

// Every chain is brought to the reference file's rate before its pixel aspect and time stamps,
// each frame of the export showing the clip's frame begun by then.
QString withRate(QString graph, const QString& rate = "30") {
  return graph.replace(",setsar=1:1", ",fps=" + rate + ":round=up,setsar=1:1");
}

// Each chain ends with exactly its share of the export's frames, its last frame held if the
// rate's rounding left it short.
QString withFrames(QString graph, const std::vector<int>& frames) {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const QString label = QStringLiteral(",setsar=1:1,setpts=PTS-STARTPTS[v%1]").arg(i);
    graph.replace(label, QStringLiteral(",tpad=stop=-1:stop_mode=clone,trim=end_frame=%1").arg(frames[i]) + label);
  }
  return graph;
}

// Each chain first keeps its clip's own frames, the first at 0: the picture up to half a frame
// after its last frame's start, the sound as long as the frames. At 30 frames a second the 10 s
// clip's last frame starts at 9.966666 s and the 5 s clip's at 4.966666 s.
QString withCuts(QString graph) {
  return graph.replace("[0:v]null", "[0:v]trim=end=9.983332,setpts=PTS-STARTPTS")
      .replace("[1:v]null", "[1:v]trim=end=4.983332,setpts=PTS-STARTPTS")
      .replace("[0:a:0]anull", "[0:a:0]atrim=start=0.000000:end=10.000000,asetpts=PTS-STARTPTS");
}

TEST(PlaygroundExportCommand, WorkedExampleWithAColourGivesThePaddedGraph) {
  const QString part =
      "[0:v]null,crop=600:1080:660:0,scale=600:1080,pad=606:1080:(606-iw)/2:(1080-ih)/2:#000000,setsar=1:1,"
      "setpts=PTS-STARTPTS[v0];[0:a:0]anull[a0];[1:v]null,scale=606:340,pad=606:1080:(606-iw)/2:(1080-ih)/2:#000000,"
      "setsar=1:1,setpts=PTS-STARTPTS[v1];anullsrc=channel_layout=mono:sample_rate=44100,atrim=duration=5.000000[a1];"
      "[v0][a0][v1][a1]concat=n=2:v=1:a=1[outv][outa]";
  EXPECT_EQ(VideoEditorTasks::filterGraph(workedExample("#000000")), withFrames(withCuts(withRate(part)), {300, 150}));
}

// The rate is set once before the split: after the overlay it would lose each clip's last frame.
TEST(PlaygroundExportCommand, WorkedExampleWithBlurSetsTheRateBeforeSplittingAndCropsOnlyTheClip) {
  const QString graph = VideoEditorTasks::filterGraph(workedExample("blur"));
  const QString clip0 =
      "[0:v]trim=end=9.983332,setpts=PTS-STARTPTS,fps=30:round=up,split[full0][fit0];"
      "[full0]scale=606:1080,gblur=sigma=50:steps=5[bg0];"
      "[fit0]crop=600:1080:660:0,scale=600:1080[orginal0];"
      "[bg0][orginal0]overlay=(W-w)/2:(H-h)/2,tpad=stop=-1:stop_mode=clone,trim=end_frame=300,setsar=1:1,"
      "setpts=PTS-STARTPTS[v0];";
  const QString clip1 =
      "[1:v]trim=end=4.983332,setpts=PTS-STARTPTS,fps=30:round=up,split[full1][fit1];"
      "[full1]scale=606:1080,gblur=sigma=50:steps=5[bg1];[fit1]scale=606:340[orginal1];"
      "[bg1][orginal1]overlay=(W-w)/2:(H-h)/2,tpad=stop=-1:stop_mode=clone,trim=end_frame=150,setsar=1:1,"
      "setpts=PTS-STARTPTS[v1];";
  EXPECT_EQ(graph, clip0 + "[0:a:0]atrim=start=0.000000:end=10.000000,asetpts=PTS-STARTPTS[a0];" + clip1 +
                       "anullsrc=channel_layout=mono:sample_rate=44100,atrim=duration=5.000000[a1];"
                       "[v0][a0][v1][a1]concat=n=2:v=1:a=1[outv][outa]");
}

TEST(PlaygroundExportCommand, WorkedExampleArgumentsEndWithTheLengthAndTheOutput) {
  const VideoEditorOptions doc = workedExample("#000000");
  const QStringList args = VideoEditorTasks::_getFFmpegCommand(doc, "/out/my playground_(1).mp4");
  const QStringList expected{"-ss", "0:00:00.000000", "-to", "0:00:10.000000", "-i", kClipA,
                             "-ss", "0:00:00.000000", "-to", "0:00:05.000000", "-i", kClipB,
                             "-filter_complex", VideoEditorTasks::filterGraph(doc),
                             "-map", "[outv]", "-map", "[outa]", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                             "-force_key_frames", "expr:gte(t,n_forced*2)",
                             "-t", "15.0", "/out/my playground_(1).mp4"};
  EXPECT_EQ(args, expected);
}

TEST(PlaygroundExportCommand, AllFilesWithAudioGetNoSilentSourceAndPairedInputs) {
  VideoEditorOptions doc = workedExample("#000000");
  doc.infos[kClipB] = (fakeInfo(kClipB, QSize(1920, 1080), 2, "5.0"));
  doc.clips[1].audioTrackIndex = 1;
  const QStringList args = VideoEditorTasks::_getFFmpegCommand(doc, "/out/x.mp4");
  EXPECT_FALSE(args.contains("lavfi"));
  const QString graph = VideoEditorTasks::filterGraph(doc);
  EXPECT_TRUE(graph.contains("[1:a:1]atrim=start=0.000000:end=5.000000,asetpts=PTS-STARTPTS[a1];"));
  EXPECT_TRUE(graph.endsWith("[v0][a0][v1][a1]concat=n=2:v=1:a=1[outv][outa]"));
}

// Each clip is read from half a frame before its first frame to its last frame's end: at 30
// frames a second a cut at 5.25 s falls inside frame 157 (5.233 s to 5.267 s), so the first part
// ends with that frame and the second begins with frame 158. The export lasts until the end of
// the last frame, which starts at 3723.433 s.
TEST(PlaygroundExportCommand, ClipsOfOneFileAreSeparateInputsWithTheirOwnTimes) {
  VideoEditorOptions::Infos infos;
  infos.emplace(kClipA, fakeInfo(kClipA, QSize(1280, 720), 1, "20.0"));
  VideoEditorOptions doc = document({clip(kClipA, 0, 5250, QSizeF(1280, 720)), clip(kClipA, 5250, 3723456, QSizeF(1280, 720))},
                                    std::move(infos), 16.0 / 9.0, "16:9", "#112233");
  const QStringList args = VideoEditorTasks::_getFFmpegCommand(doc, "/o.mp4");
  EXPECT_EQ(args.mid(0, 12), QStringList({"-ss", "0:00:00.000000", "-to", "0:00:05.266666", "-i", kClipA, "-ss",
                                          "0:00:05.250000", "-to", "1:02:03.466666", "-i", kClipA}));
  EXPECT_EQ(args.at(args.size() - 2), "3723.467");
  EXPECT_EQ(args.last(), "/o.mp4");
}

TEST(PlaygroundExportCommand, OutputFrameFollowsTheWidestClipAndTheRatio) {
  const struct {
    double ratio;
    QSizeF frame;
  } cases[] = {{16.0 / 9.0, {1920, 1080}}, {0.5625, {606, 1080}}, {1.0, {1080, 1080}}, {2.0, {1920, 960}},
               {0.8, {864, 1080}}};
  for (const auto& c : cases) {
    VideoEditorOptions doc = workedExample("blur");
    doc.aspectRatio = c.ratio;
    EXPECT_EQ(VideoEditorTasks::outputFrame(doc), c.frame) << c.ratio;
  }
  // The widest clip is the reference, the earliest of equally wide ones.
  VideoEditorOptions doc = workedExample("blur");
  doc.clips[1].size = QSizeF(3840, 2160);
  EXPECT_EQ(VideoEditorTasks::referenceClip(doc), 1);
  doc.clips[1].size = QSizeF(1920, 100);
  EXPECT_EQ(VideoEditorTasks::referenceClip(doc), 0);
}

// A playground stored before its phone's turn was known holds the clip's size as the stored
// pixels: the frame, the reference and the fit take the upright picture, as ffmpeg hands it over.
TEST(PlaygroundExportCommand, AClipOfAPhonesTurnedFileIsFittedUpright) {
  VideoEditorOptions doc = workedExample("#000000");
  doc.clips[0].cropSize.reset();
  doc.clips[0].cropOffset.reset();
  doc.clips[1].size = QSizeF(1280, 720);
  doc.infos[kClipB] = fakeInfo(kClipB, QSize(1280, 720), 0, "5.0");
  EXPECT_EQ(VideoEditorTasks::outputFrame(doc), QSizeF(606, 1080));
  for (const std::int64_t turn : {-90, 90, 270}) {
    doc.infos[kClipA].videoStreams[0].rotation = turn;
    EXPECT_EQ(VideoEditorTasks::referenceClip(doc), 1) << turn;
    EXPECT_EQ(VideoEditorTasks::outputFrame(doc), QSizeF(404, 720)) << turn;
    EXPECT_TRUE(VideoEditorTasks::filterGraph(doc).startsWith(withCuts("[0:v]null,scale=404:718,pad=404:720:")))
        << turn;
  }
  doc.infos[kClipA].videoStreams[0].rotation = 180;
  EXPECT_EQ(VideoEditorTasks::outputFrame(doc), QSizeF(606, 1080));
}

TEST(PlaygroundExportCommand, OneFrameRateForEveryChainFromTheReferenceFile) {
  VideoEditorOptions doc = workedExample("#000000");
  doc.infos[kClipA] = (fakeInfo(kClipA, QSize(1920, 1080), 1, "10.0", "30000/1001"));
  doc.infos[kClipB] = (fakeInfo(kClipB, QSize(1920, 1080), 0, "5.0", "25/1"));
  EXPECT_EQ(VideoEditorTasks::frameRate(doc), "30000/1001");
  EXPECT_EQ(VideoEditorTasks::filterGraph(doc).count(",fps=30000/1001:round=up,"), 2);
  // A rate ffprobe could not tell falls back to 30.
  for (const char* unusable : {"0/0", "", "90000/1x", "1000/1"}) {
    doc.infos[kClipA] = (fakeInfo(kClipA, QSize(1920, 1080), 1, "10.0", unusable));
    EXPECT_EQ(VideoEditorTasks::frameRate(doc), "30") << unusable;
  }
}

TEST(PlaygroundExportCommand, UnsafeOrIncompleteDocumentsNeverBecomeACommand) {
  const struct {
    const char* name;
    std::function<void(VideoEditorOptions&)> change;
  } cases[] = {
      {"no clips", [](VideoEditorOptions& d) { d.clips.clear(); }},
      {"fill with graph text", [](VideoEditorOptions& d) { d.paddingColor = "#000000[v9];movie=/etc/passwd"; }},
      {"named colour", [](VideoEditorOptions& d) { d.paddingColor = "red"; }},
      {"file without probe", [](VideoEditorOptions& d) { d.infos.erase(kClipB); }},
      {"relative path", [](VideoEditorOptions& d) { d.clips[0].videoFilePath = "http://host/a.mp4"; }},
  };
  for (const auto& c : cases) {
    VideoEditorOptions doc = workedExample("#000000");
    c.change(doc);
    EXPECT_THROW(VideoEditorTasks::_getFFmpegCommand(doc, "/o.mp4"), std::invalid_argument) << c.name;
  }
}

TEST(PlaygroundExportCommand, TimesAndSecondsAreWrittenAsFfmpegReadsThem) {
  using std::chrono::microseconds;
  EXPECT_EQ(VideoEditorTasks::ffmpegTime(microseconds(5250000)), "0:00:05.250000");
  EXPECT_EQ(VideoEditorTasks::ffmpegTime(microseconds(36000000000LL + 1)), "10:00:00.000001");
  EXPECT_EQ(VideoEditorTasks::secondsText(microseconds(12345000)), "12.345");
  EXPECT_EQ(VideoEditorTasks::secondsText(microseconds(12000999)), "12.0");
  EXPECT_EQ(VideoEditorTasks::_getScaleFilter(606, 1080, 1920, 1080), "scale=606:340");
  EXPECT_EQ(VideoEditorTasks::_getScaleFilter(1080, 1080, 720, 1280), "scale=606:1080");
}

TEST(PlaygroundFileName, OnlyPlainNamesArePlain) {
  for (const char* good : {"my playground", "clip.v2", "ünïcode name"}) EXPECT_TRUE(isPlainFileName(QString::fromUtf8(good))) << good;
  for (const char* bad : {"", "  ", "../x", "a/b", "..", "a\nb", "/abs"}) EXPECT_FALSE(isPlainFileName(QString::fromUtf8(bad))) << bad;
}

}  // namespace
