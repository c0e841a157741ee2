/*
 * Runs AudioPlayerController against a fake player that keeps a list of the calls it gets.
 * AudioFixture passes the fake to the controller and keeps a plain pointer to it, through which a
 * test moves the position and reads the calls. Each test starts the controller and waits for that
 * task before it looks at the state or drives it further.
 */
#include <gtest/gtest.h>

#include "screens/viewers/audio_player_controller.h"
#include "support/await_task.h"
#include "support/fake_players.h"

namespace {

using namespace std::chrono_literals;
using test_support::FakeAudioPlayer;

struct AudioFixture {
  // Not owned: the controller holds the player and close() destroys it, so a test must not use
  // this pointer after closing.
  FakeAudioPlayer* player = nullptr;
  // Declared before controller, so it is destroyed after it: the fake holds this flag's address
  // and can still write to it while the controller goes away.
  bool destroyed = false;
  std::unique_ptr<AudioPlayerController> controller;

  explicit AudioFixture(std::function<void(FakeAudioPlayer&)> setUp = {}) {
    auto fake = std::make_unique<FakeAudioPlayer>();
    player = fake.get();
    player->destroyedFlag = &destroyed;
    // Runs before the controller exists, so a failure or a missing duration is in place by the
    // time start() opens the source.
    if (setUp) setUp(*player);
    controller = std::make_unique<AudioPlayerController>("/m/song.mp3", std::move(fake));
  }
};

TEST(AudioPlayerController, StartsPlayingAtFullVolumeAndReadsTheDuration) {
  AudioFixture f;
  test_support::awaitTask(f.controller->start());
  EXPECT_EQ(f.player->calls, (QStringList{"source /m/song.mp3", "volume 1", "resume"}));
  EXPECT_EQ(f.controller->duration(), std::optional<PlayerDuration>(200s));
  EXPECT_TRUE(f.controller->isPlaying());
}

TEST(AudioPlayerController, TimeTextBeforeAndAfterTheFirstPosition) {
  AudioFixture f;
  test_support::awaitTask(f.controller->start());
  EXPECT_EQ(f.controller->timeText(), "00:00 / 03:20");
  EXPECT_FALSE(f.controller->sliderShown());
  f.player->setPosition(65s + 400ms);
  EXPECT_EQ(f.controller->timeText(), "01:05 / 03:20");
  EXPECT_TRUE(f.controller->sliderShown());
  EXPECT_EQ(f.controller->sliderValue(), 65);
  EXPECT_EQ(f.controller->sliderMaximum(), 200);
}

TEST(AudioPlayerController, UnknownDurationReadsDashes) {
  AudioFixture f([](FakeAudioPlayer& p) { p.openDuration = std::nullopt; });
  test_support::awaitTask(f.controller->start());
  EXPECT_EQ(f.controller->timeText(), "00:00 / --:--");
  EXPECT_EQ(f.controller->sliderMaximum(), 0);
}

TEST(AudioPlayerController, SliderSeeksToTheNearestWholeSecond) {
  // Halves round up, so 59.5 gives 60 s, and a value below zero is held at the start.
  const struct {
    double value;
    PlayerDuration target;
  } cases[] = {{59.6, 60s}, {59.4, 59s}, {59.5, 60s}, {0, 0s}, {-3, 0s}, {200, 200s}};
  for (const auto& c : cases) EXPECT_EQ(AudioPlayerController::seekTarget(c.value), c.target) << c.value;
  AudioFixture f;
  test_support::awaitTask(f.controller->start());
  f.controller->seekFromSlider(59.6);
  // The fake notes the target in microseconds: 59.6 rounds to 60 s, which is 60000000.
  EXPECT_EQ(f.player->calls.last(), "seek 60000000");
}

TEST(AudioPlayerController, CoverClickPausesAndResumesFromTheSamePlace) {
  AudioFixture f;
  test_support::awaitTask(f.controller->start());
  f.player->setPosition(12s);
  f.controller->togglePlay();
  EXPECT_FALSE(f.controller->isPlaying());
  f.controller->togglePlay();
  EXPECT_TRUE(f.controller->isPlaying());
  EXPECT_EQ(f.player->position(), 12s);
}

TEST(AudioPlayerController, ClosingStopsAndReleasesThePlayer) {
  AudioFixture f;
  test_support::awaitTask(f.controller->start());
  f.controller->close();
  EXPECT_TRUE(f.destroyed);
  EXPECT_TRUE(f.controller->isClosed());
  f.controller->togglePlay();  // nothing left to drive
}

TEST(AudioPlayerController, AFailedStartThrowsAndLeavesAMessage) {
  AudioFixture f([](FakeAudioPlayer& p) { p.openFailure = QString("File not found!"); });
  EXPECT_THROW(test_support::awaitTask(f.controller->start()), PlayerError);
  ASSERT_TRUE(f.controller->failure());
  EXPECT_EQ(*f.controller->failure(), "File not found!");
}

}  // namespace
