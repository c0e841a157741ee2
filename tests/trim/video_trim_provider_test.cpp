/*
 * Drives the video trim provider through opening, playback, keys, typed times, failure and
 * disposal, with a fake player and a hand-ticked clock. Each test calls open(), which waits for
 * loading to finish, then sets the player's position directly and ticks to imitate playback. The
 * expectations compare what the provider reports with what the fake player was told to do. The
 * provider owns both fakes, and the tests only borrow them.
 */
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/fake_players.h"
#include "support/wait.h"
#include "trim/trim_test_support.h"
#include "widgets/trim/video_trim_provider.h"

namespace {

using namespace std::chrono_literals;
using test_support::FakeVideoPlayer;
using trim_test::FakeTicker;
using Duration = std::chrono::microseconds;

// player and ticker are borrowed from the provider, which receives their owning pointers. The
// player pointer dangles once the provider lets go of its player, as it does in dispose().
struct Editor {
  FakeVideoPlayer* player = nullptr;
  FakeTicker* ticker = nullptr;
  std::unique_ptr<VideoTrimProvider> provider;
};

// `probed` is the length known beforehand and `reported` the one the player answers with. The raw
// pointers are taken before the moves, since the unique_ptrs are empty afterwards. Loading also
// ends when `failure` is set, so the wait covers both outcomes.
Editor open(Duration probed, Duration end, Duration start, Duration reported = 10s,
            std::optional<QString> failure = std::nullopt) {
  Editor e;
  auto player = std::make_unique<FakeVideoPlayer>();
  player->openDuration = reported;
  player->openFailure = failure;
  auto ticker = std::make_unique<FakeTicker>();
  e.player = player.get();
  e.ticker = ticker.get();
  e.provider = std::make_unique<VideoTrimProvider>("/clip.mp4", probed, end, start, std::move(player), std::move(ticker));
  test_support::waitUntil([&] { return !e.provider->isLoading(); });
  return e;
}

TEST(VideoTrimProvider, OpensLoopingWithTheRangeAndTheFittedZoom) {
  Editor e = open(10s, 10s, 0s);
  EXPECT_FALSE(e.provider->isLoading());
  EXPECT_TRUE(e.player->isLooping());
  EXPECT_EQ(e.provider->start(), 0s);
  EXPECT_EQ(e.provider->end(), 10s);
  EXPECT_DOUBLE_EQ(e.provider->pixelsPerSecond(), 90);
  // A video of 0.5 s: bound 80, opens at 100.
  Editor shortClip = open(500ms, 500ms, 0s, 500ms);
  EXPECT_DOUBLE_EQ(shortClip.provider->lowerPixelPerSecondBound(), 80);
  EXPECT_DOUBLE_EQ(shortClip.provider->pixelsPerSecond(), 100);
}

TEST(VideoTrimProvider, TheRangeStaysInsideTheLengthThePlayerReports) {
  // The probe said 12 s, the player says 10 s: the stored end past it is pulled back.
  Editor e = open(12s, 12s, 11s, 10s);
  EXPECT_EQ(e.provider->fileDuration(), 10s);
  EXPECT_EQ(e.provider->end(), 10s);
  // The stored start of 11 s is past the reported length too, so both ends meet at 10 s and the
  // range is empty.
  EXPECT_EQ(e.provider->start(), 10s);
}

TEST(VideoTrimProvider, PlayStartsAtTheRangeAndTheTickStopsAfterItsEnd) {
  const struct {
    const char* name;
    Duration playhead;
    Duration startsAt;
  } cases[] = {{"before start", 1s, 2s}, {"after end", 8s, 2s}, {"inside", 4s, 4s}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e = open(10s, 6s, 2s);
    // The position is set on the player behind the provider's back, so play() has to look at the
    // player itself to decide whether to jump to the start of the range.
    e.player->setPosition(c.playhead);
    e.provider->play();
    ASSERT_TRUE(e.provider->isPlaying());
    EXPECT_EQ(e.player->position(), c.startsAt);
    EXPECT_EQ(e.ticker->interval, 16ms);
    e.player->setPosition(5s);
    e.ticker->tick();
    EXPECT_EQ(e.provider->position(), 5s);
    EXPECT_TRUE(e.provider->isPlaying());
    // Playback ends only beyond the range's end, hence the extra millisecond. The stopping tick
    // also cancels the clock and sends the player back to the start, ready for the next play.
    e.player->setPosition(6s + 1ms);
    e.ticker->tick();
    EXPECT_FALSE(e.provider->isPlaying());
    EXPECT_FALSE(e.ticker->isActive());
    EXPECT_EQ(e.player->position(), 2s);
  }
}

TEST(VideoTrimProvider, FrameKeysAndMarkersAreInertWhilePlayingAndSpaceStillStops) {
  Editor e = open(10s, 10s, 0s);
  e.player->setPosition(3s);
  e.provider->addMarker(1s);
  EXPECT_TRUE(e.provider->handleKey(Qt::Key_Space, false));
  ASSERT_TRUE(e.provider->isPlaying());
  // Forget the calls made so far, so that the checks below see only what the keys pressed during
  // playback caused.
  e.player->calls.clear();
  e.provider->handleKey(Qt::Key_Right, true);
  e.provider->handleKey(Qt::Key_Left, false);
  e.provider->handleKey(Qt::Key_M, false);
  EXPECT_FALSE(e.player->calls.contains("stepForward"));
  EXPECT_FALSE(e.player->calls.contains("stepBackward"));
  EXPECT_EQ(e.provider->timeline()->markers().size(), 1u);
  e.provider->handleKey(Qt::Key_Space, true);  // a held key does not toggle
  EXPECT_TRUE(e.provider->isPlaying());
  e.provider->handleKey(Qt::Key_Space, false);
  EXPECT_FALSE(e.provider->isPlaying());
  // Paused: a frame step moves the playhead to what the player answers.
  e.provider->handleKey(Qt::Key_Right, false);
  // Playback began at 3 s and the fake player does not advance by itself, so the step of 100 ms
  // counts from 3 s.
  EXPECT_EQ(e.provider->position(), 3s + 100ms);
  e.provider->handleKey(Qt::Key_M, false);
  EXPECT_EQ(e.provider->timeline()->markers().size(), 2u);
}

TEST(VideoTrimProvider, TypedTimesFollowTheFieldRules) {
  // The range opens at 2 s to 8 s in a 10 s file. A start counts only below the end, and an end
  // only above the start and up to the length itself. Refused entries leave both values as they
  // were.
  const struct {
    const char* name;
    bool isStart;
    const char* text;
    Duration start;
    Duration end;
  } cases[] = {
      {"start inside", true, "00:03", 3s, 8s},   {"start equal to end", true, "00:08", 2s, 8s},
      {"start zero", true, "00:00", 0s, 8s},     {"start past end", true, "01:00", 2s, 8s},
      {"end inside", false, "00:09", 2s, 9s},    {"end equal to length", false, "00:10", 2s, 10s},
      {"end at start", false, "00:02", 2s, 8s},  {"end past length", false, "00:30", 2s, 8s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e = open(10s, 8s, 2s);
    int notified = 0;
    // Connected after open(), so notifications from loading are not counted.
    QObject::connect(e.provider.get(), &TrimProviderBase::changed, [&] { ++notified; });
    if (c.isStart) {
      e.provider->commitStart(c.text);
    } else {
      e.provider->commitEnd(c.text);
    }
    EXPECT_EQ(e.provider->start(), c.start);
    EXPECT_EQ(e.provider->end(), c.end);
    EXPECT_GE(notified, 1);  // the field shows the kept value again either way
  }
}

TEST(VideoTrimProvider, TheLengthAsTheFieldsWriteItIsTheFilesEnd) {
  // A 9.6 s file reads 00:10 in the fields: typing that back ends the range at the file's end.
  Editor e = open(9600ms, 8s, 2s, 9600ms);
  e.provider->commitEnd("00:10");
  EXPECT_EQ(e.provider->end(), 9600ms);
  e.provider->commitEnd("00:11");
  EXPECT_EQ(e.provider->end(), 9600ms);  // past the file: refused, the end stays
  // Below the length the typed time is taken as it stands, not replaced by the file's end.
  e.provider->commitEnd("00:09");
  EXPECT_EQ(e.provider->end(), 9s);
}

TEST(VideoTrimProvider, APlayerThatCannotOpenTheFileShowsWhy) {
  Editor e = open(10s, 10s, 0s, 10s, QString("This file cannot be played."));
  EXPECT_FALSE(e.provider->isLoading());
  ASSERT_TRUE(e.provider->failure().has_value());
  EXPECT_EQ(*e.provider->failure(), "This file cannot be played.");
  // After a failed open the provider is no longer loading, so play() has to refuse because of the
  // failure itself.
  e.provider->play();
  EXPECT_FALSE(e.provider->isPlaying());
}

TEST(VideoTrimProvider, DisposingWhilePlayingStopsTheClockAndReleasesThePlayer) {
  Editor e = open(10s, 10s, 0s);
  bool destroyed = false;
  // The flag lives in the test because e.player must not be touched after dispose(). The ticker,
  // by contrast, is still read there, so it has to outlive that call.
  e.player->destroyedFlag = &destroyed;
  e.provider->play();
  ASSERT_TRUE(e.ticker->isActive());
  e.provider->dispose();
  EXPECT_FALSE(e.ticker->isActive());
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(e.provider->controller(), nullptr);
  // Keys may still arrive after disposal. Nothing is expected of them except that they do not
  // reach for the released player.
  e.provider->handleKey(Qt::Key_Space, false);
  e.provider->handleKey(Qt::Key_Right, false);
}

}  // namespace
