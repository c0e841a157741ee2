/*
 * Drives VideoPlayerController with a fake player, timer and window, which a fixture hands over
 * and keeps within reach of the test. Time for the hiding delay passes only when a test advances
 * the fake clock, so that delay is checked to the millisecond. Seeks, full screen and closing by
 * key take effect later, so their results are waited for. Each test with a fixture calls start()
 * before it does anything else with the controller; the static helpers for track lists and volumes
 * need no fixture.
 */
#include <QKeyEvent>

#include <gtest/gtest.h>

#include "player/player_test_support.h"
#include "screens/viewers/video_player_controller.h"
#include "support/await_task.h"
#include "support/fake_players.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;
using player_test::FakeClock;
using player_test::FakeTimer;
using player_test::FakeWindow;
using test_support::FakeVideoPlayer;

// Without a language the key is left out of the metadata altogether; that is the case in which the
// track list falls back to "und".
PlayerStream stream(int index, const QString& language = QString()) {
  PlayerStream s;
  s.index = index;
  if (!language.isEmpty()) s.metadata.insert("language", language);
  return s;
}

QStringList names(const QList<QVariantMap>& tracks) {
  QStringList out;
  for (const QVariantMap& t : tracks) out << t.value("name").toString();
  return out;
}

// Members are destroyed in reverse order, so the controller goes first, and with it the player and
// the timer. The player holds the address of playerDestroyed and the timer was built on the clock,
// so both must be declared before the controller.
struct Fixture {
  FakeClock clock;
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
  // Owned by the controller once it is built. It dangles after a close, so tests that close read
  // playerDestroyed instead.
  FakeVideoPlayer* player = nullptr;
  bool playerDestroyed = false;
  std::unique_ptr<VideoPlayerController> controller;

  explicit Fixture(std::function<void(FakeVideoPlayer&)> setUp = {}) {
    auto fake = std::make_unique<FakeVideoPlayer>();
    player = fake.get();
    player->destroyedFlag = &playerDestroyed;
    // Runs while the fake is still held here, so durations, streams and failures are in place
    // before the controller sees the player.
    if (setUp) setUp(*player);
    controller = std::make_unique<VideoPlayerController>("/m/clip.mp4", std::move(fake),
                                                         std::make_unique<FakeTimer>(clock), window);
  }

  void start() { test_support::awaitTask(controller->start()); }
};

TEST(VideoPlayerController, TrackListsNameEachStreamThenNone) {
  EXPECT_EQ(names(VideoPlayerController::buildTracks({stream(0, "eng"), stream(1, "fra")})),
            (QStringList{"eng", "fra", "None"}));
  EXPECT_EQ(names(VideoPlayerController::buildTracks({stream(0)})), (QStringList{"und", "None"}));
  // No streams gives an empty list, not a lone "None", so there is nothing to choose from.
  EXPECT_TRUE(VideoPlayerController::buildTracks({}).isEmpty());
}

TEST(VideoPlayerController, StartOpensListsTracksLoopsAndPlays) {
  Fixture f([](FakeVideoPlayer& p) { p.openInfo.audioStreams = {stream(0, "eng"), stream(1, "fra")}; });
  f.start();
  EXPECT_EQ(f.player->calls, (QStringList{"open /m/clip.mp4", "loop on", "play"}));
  EXPECT_EQ(names(f.controller->audioTracks()), (QStringList{"eng", "fra", "None"}));
  EXPECT_TRUE(f.controller->subtitleTracks().isEmpty());
  EXPECT_EQ(f.controller->audioChoice(), 0);
  // Until the user chooses, no track is set.
  EXPECT_TRUE(f.player->activeAudioTracks.isEmpty());
  EXPECT_FALSE(f.controller->failure());
}

TEST(VideoPlayerController, ChoosingNoneTurnsTheKindOff) {
  Fixture f([](FakeVideoPlayer& p) {
    p.openInfo.audioStreams = {stream(0, "eng"), stream(1, "fra")};
    p.openInfo.subtitleStreams = {stream(0, "eng")};
  });
  f.start();
  f.controller->chooseAudioTrack(f.controller->audioTracks().at(2));
  EXPECT_EQ(f.controller->audioChoice(), 2);
  // "None" is passed on as the index one past the last stream: 2 with two audio streams, and 1
  // below with the single subtitle stream.
  EXPECT_EQ(f.player->activeAudioTracks, (QList<int>{2}));
  f.controller->chooseAudioTrack(f.controller->audioTracks().at(1));
  EXPECT_EQ(f.player->activeAudioTracks, (QList<int>{1}));
  f.controller->chooseSubtitleTrack(f.controller->subtitleTracks().at(1));
  EXPECT_EQ(f.player->activeSubtitleTracks, (QList<int>{1}));
  EXPECT_EQ(f.controller->subtitleChoice(), 1);
}

TEST(VideoPlayerController, AFileThatDoesNotOpenLeavesAMessageAndNoTracks) {
  Fixture f([](FakeVideoPlayer& p) { p.openFailure = QString("This file cannot be played."); });
  // A failed open does not make start() fail: the task still ends and the message is kept in
  // failure().
  f.start();
  ASSERT_TRUE(f.controller->failure());
  EXPECT_EQ(*f.controller->failure(), "This file cannot be played.");
  EXPECT_EQ(f.controller->positionText(), "00:00");
  EXPECT_EQ(f.controller->durationText(), "00:00");
  // Escape still closes.
  test_support::awaitTask(f.controller->escape());
  EXPECT_TRUE(f.controller->isClosed());
}

TEST(VideoPlayerController, VolumeButtonCycles) {
  // Above one half goes to one half, exactly one half goes to silence, and anything below goes to
  // full. So 0.6 gives 0.5 but 0.49 gives 1, and a volume set by the slider joins the cycle at its
  // next press.
  const struct {
    double from;
    double to;
  } cases[] = {{1, 0.5}, {0.5, 0}, {0, 1}, {0.3, 1}, {0.6, 0.5}, {0.49, 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(VideoPlayerController::nextVolume(c.from), c.to) << c.from;

  Fixture f;
  f.start();
  std::vector<double> seen{f.controller->volume()};
  for (int i = 0; i < 3; ++i) {
    f.controller->cycleVolume();
    seen.push_back(f.controller->volume());
  }
  EXPECT_EQ(seen, (std::vector<double>{1, 0.5, 0, 1}));
  f.controller->setVolume(0.3);
  f.controller->cycleVolume();
  EXPECT_DOUBLE_EQ(f.controller->volume(), 1);
  EXPECT_EQ(VideoPlayerController::volumeIcon(1), StockIcon::volumeUp);
  EXPECT_EQ(VideoPlayerController::volumeIcon(0.5), StockIcon::volumeDown);
  EXPECT_EQ(VideoPlayerController::volumeIcon(0), StockIcon::volumeOff);
}

TEST(VideoPlayerController, ControlsHide1500msAfterTheLastMovementWhilePlaying) {
  Fixture f;
  f.start();
  ASSERT_TRUE(f.controller->isPlaying());
  EXPECT_FALSE(f.controller->controlsVisible());  // before the first movement
  EXPECT_FALSE(f.controller->pointerVisible());
  f.controller->pointerMoved();
  EXPECT_TRUE(f.controller->controlsVisible());
  f.clock.advance(1000ms);
  f.controller->pointerMoved();  // a new movement restarts the delay
  // Now 2000 ms have passed since the first movement but only 1000 ms since the second. Had the
  // first delay kept running, the controls would have gone at 1500 ms. The next two steps check
  // both sides of the limit: 1499 ms and 1500 ms.
  f.clock.advance(1000ms);
  EXPECT_TRUE(f.controller->controlsVisible());
  EXPECT_TRUE(f.controller->pointerVisible());
  f.clock.advance(499ms);
  EXPECT_TRUE(f.controller->controlsVisible());
  f.clock.advance(1ms);
  EXPECT_FALSE(f.controller->controlsVisible());
  EXPECT_FALSE(f.controller->pointerVisible());
}

TEST(VideoPlayerController, ControlsStayWhilePaused) {
  Fixture f;
  f.start();
  f.controller->playOrPause();
  ASSERT_FALSE(f.controller->isPlaying());
  f.controller->pointerMoved();
  // The delay runs out here too, which clears the hover flag; the controls stay because being
  // paused is enough to show them.
  f.clock.advance(60s);
  EXPECT_TRUE(f.controller->controlsVisible());
  EXPECT_FALSE(f.controller->pointerVisible());  // the pointer hides with the hover flag
}

TEST(VideoPlayerController, ArrowKeysStepFiveSecondsAndStopAtTheEnd) {
  Fixture f([](FakeVideoPlayer& p) { p.openDuration = 12s; });
  f.start();
  EXPECT_TRUE(f.controller->handleKey(Qt::Key_Right, false));
  EXPECT_TRUE(test_support::waitUntil([&] { return f.player->position() == 5s; }));
  // Two steps are sent with no wait between them, so the second must build on the first: 5 + 5 + 5
  // = 15, cut to the duration of 12. If both counted from 5, the position would stop at 10 and the
  // wait would fail.
  f.controller->handleKey(Qt::Key_Right, true);  // held: repeats
  f.controller->handleKey(Qt::Key_Right, true);
  EXPECT_TRUE(test_support::waitUntil([&] { return f.player->position() == 12s; }));
  f.controller->handleKey(Qt::Key_Left, true);
  EXPECT_TRUE(test_support::waitUntil([&] { return f.player->position() == 7s; }));
  EXPECT_FALSE(f.controller->handleKey(Qt::Key_A, false));
}

TEST(VideoPlayerController, SpacePlaysAndPausesButNotOnRepeat) {
  Fixture f;
  f.start();
  f.controller->handleKey(Qt::Key_Space, false);
  EXPECT_FALSE(f.controller->isPlaying());
  // A held Space sends repeats; if they counted, playback would flip back and forth until the key
  // is let go.
  f.controller->handleKey(Qt::Key_Space, true);
  EXPECT_FALSE(f.controller->isPlaying());
  f.controller->handleKey(Qt::Key_Space, false);
  EXPECT_TRUE(f.controller->isPlaying());
}

TEST(VideoPlayerController, EscapeLeavesFullScreenFirstThenCloses) {
  Fixture f;
  f.start();
  bool closeRequested = false;
  QObject::connect(f.controller.get(), &VideoPlayerController::closeRequested, [&] { closeRequested = true; });
  f.controller->handleKey(Qt::Key_F, false);
  ASSERT_TRUE(test_support::waitUntil([&] { return f.window->fullScreen; }));
  f.controller->handleKey(Qt::Key_Escape, false);
  ASSERT_TRUE(test_support::waitUntil([&] { return !f.window->fullScreen; }));
  EXPECT_FALSE(closeRequested);
  // Leaving full screen does not restore the window's normal size; that happens once, when the
  // second Escape closes.
  EXPECT_EQ(f.window->normalSizeCalls, 0);
  EXPECT_FALSE(f.playerDestroyed);
  f.controller->handleKey(Qt::Key_Escape, false);
  ASSERT_TRUE(test_support::waitUntil([&] { return closeRequested; }));
  EXPECT_EQ(f.window->normalSizeCalls, 1);
  // Closing releases the player at once.
  EXPECT_TRUE(f.playerDestroyed);
  EXPECT_EQ(f.controller->player(), nullptr);
}

TEST(VideoPlayerController, CloseFromFullScreenRestoresTheWindow) {
  Fixture f;
  f.start();
  // Set on the window behind the controller's back, so close() has to ask the window whether it is
  // full screen.
  f.window->fullScreen = true;
  test_support::awaitTask(f.controller->close());
  EXPECT_FALSE(f.window->fullScreen);
  EXPECT_EQ(f.window->normalSizeCalls, 1);
  EXPECT_TRUE(f.playerDestroyed);
}

TEST(VideoPlayerController, TimesReadMinutesOrHours) {
  const struct {
    std::chrono::seconds duration;
    // The hours appear only when there are any: 3725 s is 3600 + 2 * 60 + 5, hence 01:02:05, while
    // 59 s has just minutes and seconds.
    const char* text;
  } cases[] = {{59s, "00:59"}, {3725s, "01:02:05"}, {0s, "00:00"}};
  for (const auto& c : cases) {
    Fixture f([&](FakeVideoPlayer& p) { p.openDuration = c.duration; });
    f.start();
    EXPECT_EQ(f.controller->durationText(), c.text);
  }
}

TEST(VideoPlayerController, ScrubbingSeeksToAFractionOfTheDuration) {
  Fixture f([](FakeVideoPlayer& p) { p.openDuration = 10s; });
  f.start();
  f.controller->seekToFraction(0.25);
  EXPECT_TRUE(test_support::waitUntil([&] { return f.player->position() == 2500ms; }));
  // A fraction above 1 is cut to the end of the file, 10 s here, not turned into 20 s.
  f.controller->seekToFraction(2);
  EXPECT_TRUE(test_support::waitUntil([&] { return f.player->position() == 10s; }));
}

}  // namespace
