// The playground's playhead over a real player playing a real H.264/AAC clip: it follows the
// picture however seldom the clock ticks, stops on the frame shown, and a frame step and a cut
// go from there. The clock is the test's: it ticks only when the test says.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "providers/video_editor_provider.h"
#include "support/await_task.h"
#include "support/fake_play_clock.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "video_editor/editor_test_support.h"
#include "widgets/player/mpv_video_player.h"
#include "widgets/player/video_clip_player.h"

namespace {

using namespace std::chrono_literals;
using editor_test::EditorTest;
using test_support::awaitTask;
using test_support::FakePlayClock;
using test_support::waitUntil;

// One frame of the clip (25 frames a second).
constexpr std::chrono::microseconds kRealClipFrame = 40ms;

std::int64_t realClipMs(std::chrono::microseconds d) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

class PlayheadRealClipTest : public EditorTest {
 protected:
  std::unique_ptr<VideoEditorProvider> makeEditor() {
    VideoEditorServices s;
    s.makePlayer = [this] {
      MpvVideoPlayer::Options options;
      options.videoOutput = false;
      options.audioOutput = false;
      auto player = std::make_unique<MpvVideoPlayer>(options);
      mpv = player.get();
      return std::make_unique<VideoClipPlayer>(std::move(player));
    };
    s.makeClock = [this] {
      auto fake = std::make_unique<FakePlayClock>();
      clock = fake.get();
      return fake;
    };
    s.probe = [](QString path) -> QCoro::Task<std::optional<MediaInformation>> {
      co_return editor_test::probe(path);
    };
    s.database = []() -> AppDatabase& { return Cache::database(); };
    s.feedback = feedback;
    s.loadSettle = 0ms;
    return std::make_unique<VideoEditorProvider>(std::nullopt, std::move(s));
  }

  MpvVideoPlayer* mpv = nullptr;
  FakePlayClock* clock = nullptr;
};

TEST_F(PlayheadRealClipTest, ACutLandsOnTheFrameShownHoweverSeldomTheClockTicked) {
  const QString path = fixtures::videoWithTone(folder("media"), "clip.mp4", 4.0, QSize(320, 240));
  ASSERT_FALSE(path.isEmpty());
  auto editor = makeEditor();
  awaitTask(editor->addFile(path));
  ASSERT_EQ(editor->clipsManager.size(), 1);
  ASSERT_NE(mpv, nullptr);

  editor->play();
  // The thread was busy while the picture went on for a second: one tick comes after it all.
  ASSERT_TRUE(waitUntil([&] { return mpv->position() >= 1s; }, 20000));
  clock->tick();
  EXPECT_LE(std::abs(realClipMs(editor->currentPosition - mpv->position())), realClipMs(kRealClipFrame));

  editor->stop();
  ASSERT_TRUE(waitUntil([&] { return !mpv->isPlaying(); }, 5000));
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

}  // namespace
