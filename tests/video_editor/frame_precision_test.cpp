// The playground at frame precision, over real players and real exports of clips whose every
// frame carries its clip letter and frame number: cuts land between two frames at any rate,
// the paused picture is the frame at the playhead, frame steps go on into the neighbouring clip
// and clip steps stop at the playground's ends.
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

#include "models/frame_grid.h"
#include "providers/tools/video_editor_tasks.h"
#include "providers/video_editor_provider.h"
#include "support/await_task.h"
#include "support/frame_code.h"
#include "support/media_fixtures.h"
#include "video_editor/editor_test_support.h"
#include "widgets/player/mpv_video_player.h"

namespace {

using namespace std::chrono_literals;
using fixtures::FrameCode;
using test_support::awaitTask;

std::int64_t precisionMs(std::chrono::microseconds d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

class FramePrecisionTest : public editor_test::RealPlayerTest {
 protected:
  // Clips coded 1, 2, ... (A, B, ...) of `seconds` at `rate`, added to `editor` in that order.
  void addCodedClips(VideoEditorProvider& editor, int count, double seconds, const QString& rate,
                     bool withTone = true) {
    for (int code = 1; code <= count; ++code) {
      const QString name = QStringLiteral("%1-%2.mp4").arg(code).arg(QString(rate).replace('/', '_'));
      const QString file =
          fixtures::frameCodedClip(folder("media"), name, code, seconds, rate, withTone, QSize(160, 120));
      ASSERT_FALSE(file.isEmpty());
      awaitTask(editor.addFile(file));
    }
  }

  // The frame that the player of the editor's `file`-th file (from 0) shows, by its position.
  std::int64_t frameShownOf(const VideoEditorProvider& editor, int file) {
    const MpvVideoPlayer* player = players.at(static_cast<std::size_t>(file));
    const auto info = std::next(editor.infos.begin(), file);
    const std::optional<FrameGrid> grid = FrameGrid::of(info->second);
    EXPECT_TRUE(grid.has_value());
    return grid ? grid->frameAt(precisionMs(player->position())) : -1;
  }
};

// Three clips of one second; in the second, a frame on from its first frame and cut, a frame on
// again and cut; in the third, a playhead inside frame 12 and cut. Stored, opened again and
// exported, every frame of every clip comes out once and in order, at each rate; the cuts are
// stored at the first millisecond of the frame that starts the second part. Before, the one-frame
// part came out twice at 24 and 60 frames a second (and a later frame went missing), and the cut
// inside frame 12 started its second part with frame 13 while frame 12 was on screen.
struct FramePrecisionCutCase {
  const char* rate;
  int frames;  // in one second
  const char* padding;
};

// One entry per rate, so that the real exports spread over the cores.
class FramePrecisionCuts : public FramePrecisionTest, public ::testing::WithParamInterface<FramePrecisionCutCase> {};

TEST_P(FramePrecisionCuts, CutsAtFramesExportEveryFrameOnceInOrder) {
  const FramePrecisionCutCase& c = GetParam();
  auto editor = makeEditor();
  addCodedClips(*editor, 3, 1.0, c.rate);
  ASSERT_EQ(editor->clipsManager.size(), 3);
  const FrameGrid grid = *FrameGrid::fromRate(c.rate);

  awaitTask(editor->toNextClip());
  awaitTask(editor->toNextFrame());
  editor->cutAtCurrentDuration();
  awaitTask(editor->toNextFrame());
  editor->cutAtCurrentDuration();
  ASSERT_EQ(editor->clipsManager.size(), 5);
  EXPECT_EQ(precisionMs(editor->clipsManager.at(1).end), grid.startMs(1));
  EXPECT_EQ(precisionMs(editor->clipsManager.at(2).begin), grid.startMs(1));
  EXPECT_EQ(precisionMs(editor->clipsManager.at(2).end), grid.startMs(2));
  EXPECT_EQ(precisionMs(editor->clipsManager.at(3).begin), grid.startMs(2));

  // Two fifths into frame 12 of the third clip: that frame is shown, and starts the second part.
  const std::int64_t third = editor->clipsManager.getDurationBeforeClip(4);
  const std::int64_t inside = grid.startMs(12) + (grid.startMs(13) - grid.startMs(12)) * 2 / 5;
  awaitTask(editor->seek(std::chrono::milliseconds(third + inside)));
  ASSERT_EQ(editor->currentIndex, 4);
  EXPECT_EQ(frameShownOf(*editor, 2), 12);
  editor->cutAtCurrentDuration();
  ASSERT_EQ(editor->clipsManager.size(), 6);
  EXPECT_EQ(precisionMs(editor->clipsManager.at(5).begin), grid.startMs(12));

  VideoEditorOptions reopened = VideoEditorOptions::fromJson(Json::parse(editor->options().toJson().dump()));
  editor->dispose();
  reopened.aspectRatio = 4.0 / 3.0;
  reopened.paddingColor = c.padding;
  const QString output = QDir(folder("out")).filePath(QString(c.rate).replace('/', '_') + ".mp4");
  QStringList args{"-hide_banner", "-loglevel", "error", "-y"};
  args << VideoEditorTasks::_getFFmpegCommand(reopened, output);
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", args)) << args.join(' ').toStdString();
  std::vector<FrameCode> expected;
  for (int code = 1; code <= 3; ++code) {
    const std::vector<FrameCode> frames = fixtures::codedFrames(code, 0, c.frames - 1);
    expected.insert(expected.end(), frames.begin(), frames.end());
  }
  EXPECT_EQ(fixtures::readFrameCodes(output), expected);
}

INSTANTIATE_TEST_SUITE_P(Rates, FramePrecisionCuts,
                         ::testing::Values(FramePrecisionCutCase{"30000/1001", 30, "blur"},
                                           FramePrecisionCutCase{"24", 24, "#000000"},
                                           FramePrecisionCutCase{"60", 60, "#000000"}),
                         [](const auto& info) { return std::to_string(info.param.frames) + "fps"; });

// Frame steps go on over a clip's edges: from the first clip's last frame (trimmed to end at
// 0.5 s) on to the second clip's first and back, and stop only at the playground's two ends.
// Before, both steps did nothing on a clip's edge.
TEST_F(FramePrecisionTest, FrameStepsGoOnIntoTheNeighbouringClip) {
  for (const char* rate : {"30", "30000/1001"}) {
    SCOPED_TRACE(rate);
    players.clear();
    auto editor = makeEditor();
    addCodedClips(*editor, 2, 1.0, rate);
    ASSERT_EQ(editor->clipsManager.size(), 2);
    const FrameGrid grid = *FrameGrid::fromRate(rate);
    editor->clipsManager.updateClip(0, 0, 500);
    editor->updateTotalDuration();
    const std::int64_t lastOfFirst = grid.frameAt(499);
    const std::int64_t lengthOfSecond = ClipsManager::lengthMs(editor->clipsManager.at(1));

    struct Step {
      const char* what;
      bool forward;
      int index;
      std::int64_t playheadMs;
      std::int64_t frame;
    };
    awaitTask(editor->toNextClip());
    const Step steps[] = {
        {"back from the second clip's first frame", false, 0, grid.startMs(lastOfFirst), lastOfFirst},
        {"back within the first clip", false, 0, grid.startMs(lastOfFirst - 1), lastOfFirst - 1},
        {"on within the first clip", true, 0, grid.startMs(lastOfFirst), lastOfFirst},
        {"on from the first clip's last frame", true, 1, 500, 0},
        {"on within the second clip", true, 1, 500 + grid.startMs(1), 1},
    };
    for (const Step& s : steps) {
      awaitTask(s.forward ? editor->toNextFrame() : editor->toPrevFrame());
      EXPECT_EQ(editor->currentIndex, s.index) << s.what;
      EXPECT_EQ(precisionMs(editor->currentPosition), s.playheadMs) << s.what;
      EXPECT_EQ(frameShownOf(*editor, s.index), s.frame) << s.what;
    }

    awaitTask(editor->seek(0ms));
    awaitTask(editor->toPrevFrame());
    EXPECT_EQ(editor->currentIndex, 0) << "nothing before the first frame";
    EXPECT_EQ(editor->currentPosition, 0ms);
    awaitTask(editor->toNextClip());
    awaitTask(editor->toNextClip());
    const std::int64_t end = 500 + lengthOfSecond;
    ASSERT_EQ(precisionMs(editor->currentPosition), end);
    awaitTask(editor->toNextFrame());
    EXPECT_EQ(editor->currentIndex, 1) << "nothing after the last frame";
    EXPECT_EQ(precisionMs(editor->currentPosition), end);
    editor->dispose();
  }
}

// Previous clip goes to the current clip's own start before the clip before it; next clip in the
// last clip goes to its end, showing its last frame. Before, previous clip skipped the current
// clip's start and next clip went back to 0:00. (Without sound: at a file's end a player with
// sound tells the sound's place, not the picture's.)
TEST_F(FramePrecisionTest, ClipStepsGoToTheClipsStartAndStopAtTheLastClipsEnd) {
  auto editor = makeEditor();
  addCodedClips(*editor, 3, 1.0, "30", false);
  ASSERT_EQ(editor->clipsManager.size(), 3);
  awaitTask(editor->seek(1500ms));
  ASSERT_EQ(editor->currentIndex, 1);
  struct Step {
    const char* what;
    bool next;
    int index;
    std::int64_t playheadMs;
    std::int64_t frame;
  };
  const Step steps[] = {
      {"previous from inside the second clip: its start", false, 1, 1000, 0},
      {"previous from its start: the first clip's start", false, 0, 0, 0},
      {"previous on the first clip's start: stays", false, 0, 0, 0},
      {"next: the second clip's start", true, 1, 1000, 0},
      {"next: the last clip's start", true, 2, 2000, 0},
      {"next in the last clip: its end, on its last frame", true, 2, 3000, 29},
      {"next at the end: stays", true, 2, 3000, 29},
      {"previous from the end: the last clip's start", false, 2, 2000, 0},
  };
  for (const Step& s : steps) {
    awaitTask(s.next ? editor->toNextClip() : editor->toPrevClip());
    EXPECT_EQ(editor->currentIndex, s.index) << s.what;
    EXPECT_EQ(precisionMs(editor->currentPosition), s.playheadMs) << s.what;
    EXPECT_EQ(frameShownOf(*editor, s.index), s.frame) << s.what;
  }
  editor->dispose();
}

}  // namespace
