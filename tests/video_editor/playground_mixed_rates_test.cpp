// The playground over real files made here, at 25, 29.97 and 60 frames a second, whose every
// frame carries its clip letter and frame number: a playground reopened on a clip trimmed at its
// start shows that clip's first kept frame; an export mixing the rates starts every part on its
// first frame and its sound runs on without a gap, as long as its picture; and a stored clip that
// ends before it begins is left out when the playground is read, so what is left exports.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <gtest/gtest.h>

#include "models/frame_grid.h"
#include "models/video_editor_options.h"
#include "providers/tools/video_editor_tasks.h"
#include "providers/video_editor_provider.h"
#include "support/await_task.h"
#include "support/frame_code.h"
#include "support/media_fixtures.h"
#include "support/sound_samples.h"
#include "utils/json_read.h"
#include "video_editor/editor_test_support.h"
#include "widgets/player/mpv_video_player.h"

namespace {

using fixtures::FrameCode;
using test_support::awaitTask;

// One of the three coded files: clip code 1 (A) at 25, 2 (B) at 29.97, 3 (C) at 60 frames a
// second, each 2 s with a 440 Hz tone.
struct MixedRate {
  int code;
  const char* rate;
};
constexpr MixedRate kMixedRates[] = {{1, "25"}, {2, "30000/1001"}, {3, "60"}};

const MixedRate& mixedRateOf(int code) { return kMixedRates[code - 1]; }

QString mixedRateFile(const QString& dir, int code) {
  const MixedRate& r = mixedRateOf(code);
  const QString name = QStringLiteral("%1-%2.mp4").arg(code).arg(QString(r.rate).replace('/', '_'));
  const QString path = QDir(dir).filePath(name);
  if (QFileInfo::exists(path)) return path;
  return fixtures::frameCodedClip(dir, name, code, 2.0, r.rate, true, QSize(160, 120));
}

// A part of a coded file: its frames `first` to `last`, cut where the playground cuts, at the
// first millisecond of a frame.
struct MixedPart {
  int code;
  int first;
  int last;
};

ClipModel mixedClip(const QString& path, const MediaInformation& info, const MixedPart& part) {
  const FrameGrid grid = *FrameGrid::fromRate(mixedRateOf(part.code).rate);
  return editor_test::clip(path, static_cast<int>(grid.startMs(part.first)),
                           static_cast<int>(grid.startMs(part.last + 1)), QSizeF(160, 120),
                           static_cast<int>(info.duration().count() / 1000));
}

double probedSeconds(const QString& file, const QString& stream, const QString& entry) {
  const QByteArray text = fixtures::toolOutput(
      "/usr/bin/ffprobe",
      {"-v", "error", "-select_streams", stream, "-show_entries", "stream=" + entry, "-of", "csv=p=0", file});
  if (text.isEmpty()) return -1;
  return QString::fromUtf8(text).trimmed().toDouble();
}

struct MixedExport {
  const char* name;
  std::vector<MixedPart> parts;
  const char* padding;
};

void PrintTo(const MixedExport& c, std::ostream* out) { *out << c.name; }

class MixedRatesExportTest : public editor_test::EditorTest, public ::testing::WithParamInterface<MixedExport> {};

// The first part's file sets the export's rate. Before, each 60 fps part into a slower export
// opened on its second frame, and where a part's picture came out a little longer than its sound
// the join filled the difference with silence inside the sound (15 to 20 ms at a cut).
TEST_P(MixedRatesExportTest, EveryPartOpensOnItsFirstFrameAndTheSoundRunsOnAsLongAsThePicture) {
  const MixedExport& c = GetParam();
  std::vector<ClipModel> clips;
  VideoEditorOptions::Infos infos;
  for (const MixedPart& part : c.parts) {
    const QString path = mixedRateFile(folder("in"), part.code);
    ASSERT_FALSE(path.isEmpty());
    if (infos.find(path) == infos.end()) infos[path] = editor_test::probe(path);
    clips.push_back(mixedClip(path, infos[path], part));
  }
  const VideoEditorOptions doc = editor_test::document(clips, infos, 4.0 / 3.0, "4:3", c.padding);
  const QString output = QDir(folder("out")).filePath(QString(c.name) + ".mp4");
  QStringList args{"-hide_banner", "-loglevel", "error", "-y"};
  args << VideoEditorTasks::_getFFmpegCommand(doc, output);
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", args)) << args.join(' ').toStdString();

  // Each part is one run of its clip's frames, in order, opening on its first frame.
  const std::vector<FrameCode> frames = fixtures::readFrameCodes(output);
  ASSERT_FALSE(frames.empty());
  std::size_t at = 0;
  const FrameGrid exportGrid = VideoEditorTasks::outputGrid(doc);
  const double outputRate = 1e12 / static_cast<double>(exportGrid.start(1000000).count());
  for (const MixedPart& part : c.parts) {
    SCOPED_TRACE(fixtures::frameName({part.code, part.first}));
    ASSERT_LT(at, frames.size());
    EXPECT_EQ(frames[at], (FrameCode{part.code, part.first}));
    const std::size_t begin = at;
    while (at < frames.size() && frames[at].clip == part.code) {
      EXPECT_GE(frames[at].frame, part.first);
      EXPECT_LE(frames[at].frame, part.last);
      if (at > begin) {
        EXPECT_GE(frames[at].frame, frames[at - 1].frame);
      }
      ++at;
    }
    // The part lasts as long as its frames, to the export's nearest frame.
    const FrameGrid source = *FrameGrid::fromRate(mixedRateOf(part.code).rate);
    const double seconds = std::chrono::duration<double>(source.start(part.last + 1) - source.start(part.first)).count();
    EXPECT_NEAR(static_cast<double>(at - begin), seconds * outputRate, 1.01);
  }
  EXPECT_EQ(at, frames.size()) << "frames after the last part";

  // The picture and the sound start together and end together.
  const double frameSeconds = std::chrono::duration<double>(exportGrid.start(1)).count();
  const double video = probedSeconds(output, "v:0", "duration");
  const double audio = probedSeconds(output, "a:0", "duration");
  EXPECT_NEAR(video, static_cast<double>(frames.size()) * frameSeconds, 0.002);
  EXPECT_NEAR(audio, video, 0.005);
  EXPECT_NEAR(probedSeconds(output, "a:0", "start_time"), 0, 0.001);
  EXPECT_NEAR(probedSeconds(output, "v:0", "start_time"), 0, 0.001);

  // The tone runs on over every cut: no run of silence longer than a millisecond inside it
  // (its own zero crossings last less than a sample).
  const std::vector<std::int16_t> samples = fixtures::monoSamples(output);
  ASSERT_GT(samples.size(), 48000u);
  const std::size_t inside = static_cast<std::size_t>(video * 48000) - 480;
  const fixtures::QuietRun quiet = fixtures::longestQuietRun(samples, 480, inside, 100);
  EXPECT_LT(quiet.length, 48u) << "silence of " << quiet.length / 48.0 << " ms at " << quiet.start / 48000.0 << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Playground, MixedRatesExportTest,
    ::testing::Values(MixedExport{"at25", {{1, 7, 39}, {3, 13, 88}, {2, 4, 50}}, "#000000"},
                      MixedExport{"at29_97", {{2, 11, 44}, {3, 41, 100}, {1, 3, 30}}, "blur"},
                      MixedExport{"at60", {{3, 5, 70}, {2, 20, 45}, {1, 12, 33}, {3, 101, 117}}, "#000000"}),
    [](const ::testing::TestParamInfo<MixedExport>& info) { return std::string(info.param.name); });

// A playground opened again whose first clip is trimmed at its start: its player is on that
// clip's first kept frame before anything else happens. Before, it stayed on the file's frame 0,
// a frame cut away, until the first step.
struct ReopenedStart {
  int code;
  int first;
};

void PrintTo(const ReopenedStart& c, std::ostream* out) { *out << fixtures::frameName({c.code, c.first}); }

class ReopenedPlaygroundTest : public editor_test::RealPlayerTest,
                               public ::testing::WithParamInterface<ReopenedStart> {};

TEST_P(ReopenedPlaygroundTest, ShowsTheFirstClipsFirstKeptFrame) {
  const ReopenedStart& c = GetParam();
  const QString path = mixedRateFile(folder("in"), c.code);
  ASSERT_FALSE(path.isEmpty());
  VideoEditorOptions::Infos infos;
  infos[path] = editor_test::probe(path);
  const VideoEditorOptions stored = editor_test::document(
      {mixedClip(path, infos[path], {c.code, c.first, c.first + 20})}, infos, 4.0 / 3.0, "4:3", "blur");
  const VideoEditorOptions reopened = VideoEditorOptions::fromJson(Json::parse(stored.toJson().dump()));

  auto editor = makeEditor();
  awaitTask(editor->init(reopened));
  ASSERT_NE(mpv, nullptr);
  EXPECT_EQ(editor->currentIndex, 0);
  EXPECT_EQ(editor->currentPosition, std::chrono::microseconds(0));
  const FrameGrid grid = *FrameGrid::fromRate(mixedRateOf(c.code).rate);
  const std::int64_t shownMs = std::chrono::duration_cast<std::chrono::milliseconds>(mpv->position()).count();
  EXPECT_EQ(grid.frameAt(shownMs), c.first);
  editor->dispose();
}

INSTANTIATE_TEST_SUITE_P(Playground, ReopenedPlaygroundTest,
                         ::testing::Values(ReopenedStart{1, 9}, ReopenedStart{3, 31}),
                         [](const ::testing::TestParamInfo<ReopenedStart>& info) {
                           return fixtures::frameName({info.param.code, info.param.first});
                         });

// How a stored playground's second clip is damaged (a damaged or hand-edited document).
struct ClipDamage {
  const char* name;
  void (*damage)(Json& clip);
};

void PrintTo(const ClipDamage& c, std::ostream* os) { *os << c.name; }

class DamagedClipTest : public editor_test::EditorTest, public ::testing::WithParamInterface<ClipDamage> {};

// A stored clip that ends before it begins, or whose size, crop or crop offset is past any
// picture's: that clip is left out when the playground is read, the others stay, and what is left
// exports. Before, the document loaded as it was: its command had ffmpeg refuse "-to" before
// "-ss", or its filter graph took a size of 1e120 as a whole number out of range.
TEST_P(DamagedClipTest, TheDamagedClipIsLeftOutAndTheRestExports) {
  const QString a = mixedRateFile(folder("in"), 1);
  const QString b = mixedRateFile(folder("in"), 2);
  ASSERT_FALSE(a.isEmpty() || b.isEmpty());
  VideoEditorOptions::Infos infos;
  infos[a] = editor_test::probe(a);
  infos[b] = editor_test::probe(b);
  const VideoEditorOptions stored = editor_test::document(
      {editor_test::clip(a, 0, 1000, QSizeF(160, 120)), editor_test::clip(b, 400, 1500, QSizeF(160, 120)),
       editor_test::clip(b, 200, 900, QSizeF(160, 120))},
      infos, 4.0 / 3.0, "4:3", "#000000");
  Json damaged = stored.toJson();
  GetParam().damage(damaged["clips"][1]);

  const VideoEditorOptions read = VideoEditorOptions::fromJson(Json::parse(damaged.dump()));
  ASSERT_EQ(read.clips.size(), 2u);
  EXPECT_EQ(read.clips[0], stored.clips[0]);
  EXPECT_EQ(read.clips[1], stored.clips[2]);
  EXPECT_EQ(read.infos.size(), 2u);

  const QString output = QDir(folder("out")).filePath("left.mp4");
  QStringList args{"-hide_banner", "-loglevel", "error", "-y"};
  args << VideoEditorTasks::_getFFmpegCommand(read, output);
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", args)) << args.join(' ').toStdString();
  std::vector<FrameCode> expected = fixtures::codedFrames(1, 0, 24);
  const std::vector<FrameCode> second = fixtures::codedFrames(2, 6, 26);
  expected.insert(expected.end(), second.begin(), second.end());
  // At the export's 25 frames a second B's 21 frames of 1/29.97 s are 18 frames: its frames on
  // screen at each of them.
  const std::vector<FrameCode> frames = fixtures::readFrameCodes(output);
  ASSERT_EQ(frames.size(), 25u + 18u);
  EXPECT_EQ(std::vector<FrameCode>(frames.begin(), frames.begin() + 26),
            std::vector<FrameCode>(expected.begin(), expected.begin() + 26));

  // Other damage still refuses the whole document, as before.
  Json noEnd = damaged;
  noEnd["clips"][2].erase("end");
  EXPECT_THROW(VideoEditorOptions::fromJson(noEnd), json_read::JsonReadError);
}

INSTANTIATE_TEST_SUITE_P(
    Playground, DamagedClipTest,
    ::testing::Values(ClipDamage{"EndsBeforeItBegins", [](Json& clip) { clip["end"] = 300; }},
                      ClipDamage{"SizePastAnyPicture", [](Json& clip) { clip["size"]["width"] = 1e120; }},
                      ClipDamage{"CropPastAnyPicture",
                                 [](Json& clip) {
                                   clip["cropSize"] = Json::parse(R"({"width": 80.0, "height": 1e120})");
                                   clip["cropOffset"] = Json::parse(R"({"dx": 0.0, "dy": 0.0})");
                                 }},
                      ClipDamage{"CropOffsetPastAnyPicture",
                                 [](Json& clip) {
                                   clip["cropSize"] = Json::parse(R"({"width": 80.0, "height": 60.0})");
                                   clip["cropOffset"] = Json::parse(R"({"dx": -1e120, "dy": 0.0})");
                                 }}),
    [](const ::testing::TestParamInfo<ClipDamage>& info) { return std::string(info.param.name); });

}  // namespace
