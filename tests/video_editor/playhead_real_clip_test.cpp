// The playground's playhead over a real player playing a real H.264/AAC clip: it follows the
// picture however seldom the clock ticks, stops on the frame shown, and a frame step and a cut
// go from there. The clock is the test's: it ticks only when the test says.
#include <chrono>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "providers/video_editor_provider.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "video_editor/editor_test_support.h"
#include "widgets/player/mpv_video_player.h"

namespace {

using namespace std::chrono_literals;
using test_support::awaitTask;
using test_support::waitUntil;

// One frame of the clip (25 frames a second).
constexpr std::chrono::microseconds kRealClipFrame = 40ms;

std::int64_t realClipMs(std::chrono::microseconds d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

using PlayheadRealClipTest = editor_test::RealPlayerTest;

TEST_F(PlayheadRealClipTest, ACutLandsOnTheFrameShownHoweverSeldomTheClockTicked) {
  const QString path = fixtures::videoWithTone(folder("media"), "clip.mp4", 4.0, QSize(320, 240));
  ASSERT_FALSE(path.isEmpty());
  auto editor = makeEditor();
  awaitTask(editor->addFile(path));
  ASSERT_EQ(editor->clipsManager.size(), 1);
  ASSERT_NE(mpv, nullptr);

  editor->play();
  // The thread was busy while the picture went on for a second: one tick comes after it all.
  ASSERT_TRUE(waitUntil([&] { return mpv->position() >= 1s; }));
  clock->tick();
  EXPECT_LE(std::abs(realClipMs(editor->currentPosition - mpv->position())), realClipMs(kRealClipFrame));

  editor->stop();
  ASSERT_TRUE(waitUntil([&] { return !mpv->isPlaying(); }));
  const std::chrono::microseconds shown = mpv->position();
  EXPECT_LE(std::abs(realClipMs(editor->currentPosition - shown)), realClipMs(kRealClipFrame));

  // One frame on from the frame shown, then the cut there.
  awaitTask(editor->toNextFrame());
  const std::chrono::microseconds stepped = mpv->position();
  EXPECT_NEAR(realClipMs(stepped - shown), realClipMs(kRealClipFrame), 5);
  EXPECT_EQ(realClipMs(editor->currentPosition), realClipMs(stepped));
  editor->cutAtCurrentDuration();
  ASSERT_EQ(editor->clipsManager.size(), 2);
  EXPECT_EQ(realClipMs(editor->clipsManager.at(1).begin), realClipMs(stepped));
  EXPECT_EQ(editor->clipsManager.at(0).end, editor->clipsManager.at(1).begin);
  editor->dispose();
}

// Stepping back onto a clip's first frame puts the playhead on the clip's start, where the
// picture is; a cut there makes no part of no length or of one frame. The clip is reached with
// the next-clip key (the previous-clip key from inside the first clip), then a frame on and a
// frame back.
TEST_F(PlayheadRealClipTest, SteppingBackOntoAClipsFirstFrameLeavesThePlayheadAtItsStart) {
  const struct {
    const char* name;
    int clipIndex;  // of two clips of 2 s
    int beginMs;  // where the clip's part of its file begins
  } cases[] = {{"the second clip, whole", 1, 0}, {"the second clip, trimmed", 1, 520}, {"the first clip", 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    players.clear();
    auto editor = makeEditor();
    for (const char* name : {"first.mp4", "second.mp4"}) {
      const QString path = fixtures::videoWithTone(folder("media"), name, 2.0, QSize(160, 120));
      ASSERT_FALSE(path.isEmpty());
      awaitTask(editor->addFile(path));
    }
    ASSERT_EQ(editor->clipsManager.size(), 2);
    editor->clipsManager.updateClip(c.clipIndex, c.beginMs, 2000);
    editor->updateTotalDuration();
    awaitTask(editor->seek(c.clipIndex == 0 ? 1500ms : 500ms));
    if (c.clipIndex == 0) {
      awaitTask(editor->toPrevClip());
    } else {
      awaitTask(editor->toNextClip());
    }
    ASSERT_EQ(editor->currentIndex, c.clipIndex);
    MpvVideoPlayer* player = players.at(static_cast<std::size_t>(c.clipIndex));
    awaitTask(editor->toNextFrame());
    awaitTask(editor->toPrevFrame());
    const std::int64_t start = editor->clipsManager.getDurationBeforeClip(c.clipIndex);
    EXPECT_EQ(realClipMs(player->position()), c.beginMs) << "the picture is on the clip's first frame";
    EXPECT_EQ(realClipMs(editor->currentPosition), start) << "and so is the playhead";

    editor->cutAtCurrentDuration();
    ASSERT_EQ(editor->clipsManager.size(), 2) << "a cut at the first frame cuts nothing";
    for (const ClipModel& clip : editor->clipsManager.clips()) {
      EXPECT_GE(ClipsManager::lengthMs(clip), 1000);
    }
    editor->dispose();
  }
}

// Two parts cut from one file play one after the other: the player stops by itself at the first
// part's end and goes on from the second part's start, the playhead only ever moving forward,
// and both end back at the start.
TEST_F(PlayheadRealClipTest, PartsOfOneFilePlayOnForwardOnly) {
  const QString path = fixtures::videoWithTone(folder("media"), "whole.mp4", 2.0, QSize(160, 120));
  ASSERT_FALSE(path.isEmpty());
  auto editor = makeEditor();
  awaitTask(editor->addFile(path));
  awaitTask(editor->seek(1000ms));
  editor->cutAtCurrentDuration();
  ASSERT_EQ(editor->clipsManager.size(), 2);
  awaitTask(editor->seek(500ms));
  editor->play();
  std::int64_t playhead = realClipMs(editor->currentPosition);
  bool sawSecondPart = false;
  const bool ended = waitUntil([&] {
    clock->tick();
    if (!editor->isPlaying) return true;
    const std::int64_t now = realClipMs(editor->currentPosition);
    EXPECT_GE(now, playhead) << "the playhead went back";
    playhead = now;
    if (editor->currentIndex == 1) {
      sawSecondPart = true;
      EXPECT_GE(realClipMs(mpv->position()), 960) << "the second part shows its own frames";
    }
    return false;
  });
  ASSERT_TRUE(ended);
  EXPECT_TRUE(sawSecondPart);
  EXPECT_GE(playhead, 1900);
  EXPECT_EQ(editor->currentIndex, 0);
  EXPECT_EQ(editor->currentPosition, 0ms);
  editor->dispose();
}

}  // namespace
