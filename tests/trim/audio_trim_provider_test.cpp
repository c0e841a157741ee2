/*
 * Drives AudioTrimProvider with keys, handle drags, taps and a fake player, and checks the times
 * it reports. Tests that use openAudio get a ready provider with a canned waveform and need no
 * real sound file. The AudioLoading fixture sets up TaskHelper instead, so that its test can close
 * an editor in the middle of a real load. Drags are given in pixels, so the expected times follow
 * from the zoom in force.
 */
#include <chrono>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "models/waveform_cache.h"
#include "screens/trim/audio_trim_editor.h"
#include "support/app_folder.h"
#include "support/await_task.h"
#include "support/fake_players.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "trim/trim_test_support.h"
#include "utils/task_helper/run_stop.h"
#include "utils/task_helper/task_helper.h"
#include "utils/task_helper/task_helper_session.h"
#include "widgets/trim/audio_trim_provider.h"

namespace {

using namespace std::chrono_literals;
using test_support::FakeAudioPlayer;
using test_support::waitUntil;
using Duration = std::chrono::microseconds;

// A loader that answers at once with two samples.
AudioTrimProvider::WaveformLoader twoSamples() {
  return [](QString, Duration, std::shared_ptr<RunStop>) -> QCoro::Task<std::vector<WaveformData>> {
    co_return std::vector<WaveformData>{{0, 1.0}, {90, 0.0}};
  };
}

// The provider takes the fake player over; `player`, if given, receives a plain pointer to it, for
// use only while the provider keeps that player alive.
std::unique_ptr<AudioTrimProvider> openAudio(Duration length, FakeAudioPlayer** player = nullptr) {
  auto fake = std::make_unique<FakeAudioPlayer>();
  fake->openDuration = length;
  if (player) *player = fake.get();
  auto provider = std::make_unique<AudioTrimProvider>("/song.mp3", std::nullopt, length, length, 0s, std::move(fake),
                                                      twoSamples());
  waitUntil([&] { return provider->isReady(); });
  return provider;
}

TEST(AudioTrimProvider, ArrowsStepFiveSecondsWithinTheFile) {
  const struct {
    const char* name;
    int key;
    Duration playhead;
    Duration expected;
  } cases[] = {
      {"right near the end", Qt::Key_Right, 198s, 200500ms}, {"right", Qt::Key_Right, 195s, 200s},
      {"left below five", Qt::Key_Left, 4900ms, 0s},        {"left at five", Qt::Key_Left, 5s, 0s},
      {"left above five", Qt::Key_Left, 5200ms, 200ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeAudioPlayer* player = nullptr;
    auto provider = openAudio(200500ms, &player);
    // A step stops at the file's ends: 198 s plus 5 s would be 203 s, so 200.5 s is expected, and
    // 4.9 s minus 5 s gives 0.
    provider->seekTo(c.playhead);
    EXPECT_TRUE(provider->handleKey(c.key, true));
    EXPECT_EQ(provider->position(), c.expected);
    EXPECT_EQ(player->position(), c.expected);
  }
}

TEST(AudioTrimProvider, OpensAtTheFittedZoomAndShortMediaNeverLeaveTheFile) {
  auto provider = openAudio(200500ms);
  EXPECT_DOUBLE_EQ(provider->pixelsPerSecond(), 4.5);
  EXPECT_DOUBLE_EQ(provider->lowerPixelPerSecondBound(), 4.5);
  EXPECT_TRUE(provider->isWaveformLoaded());
  EXPECT_EQ(provider->waveformStore()->tree().samples().size(), 2u);

  auto shortClip = openAudio(400ms);
  EXPECT_DOUBLE_EQ(shortClip->pixelsPerSecond(), 100);
  // At 100 pixels a second the 400 ms file is 40 pixels wide, so a drag of 50 would carry either
  // handle past the opposite edge; both are expected to stay put.
  shortClip->dragStartHandle(50);
  EXPECT_EQ(shortClip->start(), 0s);
  shortClip->dragEndHandle(-50);
  EXPECT_EQ(shortClip->end(), 400ms);
  shortClip->handleKey(Qt::Key_Right, false);
  EXPECT_EQ(shortClip->position(), 400ms);
  // Taps past the end of short media stay inside it.
  shortClip->seekByTap(900);
  EXPECT_EQ(shortClip->position(), 400ms);
}

TEST(AudioTrimProvider, WhilePlayingOnlySpaceActsAndPositionsFollowThePlayer) {
  FakeAudioPlayer* player = nullptr;
  auto provider = openAudio(200s, &player);
  provider->seekTo(10s);
  provider->handleKey(Qt::Key_Space, false);
  ASSERT_TRUE(provider->isPlaying());
  provider->handleKey(Qt::Key_Right, false);
  provider->handleKey(Qt::Key_Left, false);
  provider->handleKey(Qt::Key_M, false);
  EXPECT_EQ(provider->position(), 10s);
  EXPECT_TRUE(provider->timeline()->markers().empty());
  // The provider's position is in whole milliseconds, the rest cut off: 12345678 us reads as 12345
  // ms.
  player->setPosition(12345678us);
  EXPECT_EQ(provider->position(), 12345ms);
  provider->handleKey(Qt::Key_Space, false);
  EXPECT_FALSE(provider->isPlaying());
  // Once paused, the provider no longer follows the player, so this jump must leave 12345 ms
  // standing.
  player->setPosition(20s);
  EXPECT_EQ(provider->position(), 12345ms);
}

TEST(AudioTrimProvider, HandlesSnapToMarkersAndStopOneSecondFromTheOtherEdge) {
  auto provider = openAudio(100s);
  provider->timeline()->setPixelsPerSecond(20);
  provider->addMarker(10s);
  provider->dragStartHandle(10 * 20 - 2);  // to 9.9 s: snaps forward onto the marker
  EXPECT_EQ(provider->start(), 10s);
  EXPECT_EQ(provider->position(), 10s);
  // At 20 pixels a second 5000 pixels are 250 s, far beyond the file, so the start stops at 100 s
  // less one second.
  provider->dragStartHandle(5000);
  EXPECT_EQ(provider->start(), 99s);
  provider->dragEndHandle(-5000);
  EXPECT_EQ(provider->end(), 100s);  // start is 99 s, so the end keeps to 100 s
}

class AudioLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::awaitTask(
        TaskHelper::instance().initialize(_folder.appSupport(), "ffmpeg", "convert", QDir::tempPath()));
  }
  test_support::AppFolder _folder;
};

TEST_F(AudioLoading, ClosingTheEditorWhileTheWaveformLoadsStopsTheRunAndDropsItsResult) {
  const QString clip = _folder.scratch() + "/long.wav";
  // Half an hour of sound keeps the load busy long enough for the editor to be closed during it.
  ASSERT_TRUE(fixtures::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                           "sine=frequency=440:sample_rate=44100:duration=1800", clip}));
  auto* provider = new AudioTrimProvider(clip, std::nullopt, 1800s, 1800s, 0s, std::make_unique<FakeAudioPlayer>());
  auto* editor = new AudioTrimEditor({}, provider, &trim_test::keepSize);
  editor->resize(900, 680);
  editor->show();
  // The run must be seen to start: without this, the later wait for a count of 0 could pass before
  // any run had begun.
  ASSERT_TRUE(waitUntil([] { return TaskHelperSession::runningInThisThread() == 1; }));
  EXPECT_FALSE(provider->isWaveformLoaded());
  delete editor;
  // The run ends soon after and nothing touches the closed editor.
  EXPECT_TRUE(waitUntil([] { return TaskHelperSession::runningInThisThread() == 0; }));
  test_support::settle();  // a late result would have been written by now
  EXPECT_TRUE(QDir(*TaskHelper::instance().thumbnailsDir).entryList(QDir::Files).isEmpty());
}

}  // namespace
