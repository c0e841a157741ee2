// Real libmpv runs on generated clips, with no video and no audio output.

#include <string>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "player/player_test_support.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "widgets/player/mpv_audio_player.h"
#include "widgets/player/mpv_core.h"
#include "widgets/player/mpv_video_player.h"

namespace {

using namespace std::chrono_literals;
using test_support::awaitTask;
using test_support::waitUntil;

MpvVideoPlayer::Options headless() {
  MpvVideoPlayer::Options options;
  options.videoOutput = false;
  options.audioOutput = false;
  options.openTimeout = 10s;
  return options;
}

// Returns a player whose opening has finished, paused at the start. A failed opening throws out of
// awaitTask and so ends the calling test.
std::unique_ptr<MpvVideoPlayer> openVideo(const QString& path) {
  auto player = std::make_unique<MpvVideoPlayer>(headless());
  awaitTask(player->open(path));
  return player;
}

// Durations count microseconds, so dividing as a double keeps the fraction: a count of 1500250
// gives 1500.25.
double ms(PlayerDuration d) { return double(d.count()) / 1000.0; }

TEST(MpvPlayer, OpensAGeneratedClipPausedAtItsStart) {
  const QString clip = player_test::tenFpsClip();
  ASSERT_FALSE(clip.isEmpty());
  auto player = openVideo(clip);
  EXPECT_TRUE(player->isInitialized());
  EXPECT_FALSE(player->isPlaying());
  // The tolerance leaves room for the sound: AAC comes in blocks of 1024 samples, about 21 ms at
  // 48 kHz, so the file need not last exactly 3 s.
  EXPECT_NEAR(ms(player->duration()), 3000, 50);
  EXPECT_EQ(player->position(), 0us);
  // The size may become known only after open() has finished, so it is waited for and not read at
  // once.
  ASSERT_TRUE(waitUntil([&] { return !player->size().isEmpty(); }));
  EXPECT_EQ(player->size(), QSize(320, 240));
  EXPECT_NEAR(player->aspectRatio(), 4.0 / 3.0, 1e-9);
  EXPECT_DOUBLE_EQ(player->volume(), 1.0);
  EXPECT_EQ(player->mediaInfo().audioStreams.size(), 1);
  EXPECT_TRUE(player->mediaInfo().subtitleStreams.isEmpty());
}

TEST(MpvPlayer, ExactSeekLandsOnTheAskedTime) {
  auto player = openVideo(player_test::tenFpsClip());
  // The clip has a key frame at least once a second, and these targets lie between whole seconds.
  // A seek that stopped at the key frame before 1500 ms could land as far back as 1000 ms, well
  // outside the 1 ms allowed. The second target also makes the player seek backwards.
  for (PlayerDuration target : {PlayerDuration(1500ms), PlayerDuration(700ms), PlayerDuration(2200ms)}) {
    awaitTask(player->seekTo(target));
    EXPECT_NEAR(ms(player->position()), ms(target), 1) << ms(target);
  }
  // Outside the media it is clamped.
  awaitTask(player->seekTo(-5s));
  EXPECT_EQ(player->position(), 0us);
}

TEST(MpvPlayer, FrameStepsMoveByOneFrameOfATenFpsClip) {
  auto player = openVideo(player_test::tenFpsClip());
  awaitTask(player->seekTo(1s));
  const PlayerDuration start = player->position();
  // At 10 frames per second a frame lasts 100 ms, so the steps go from 1000 to 1100, on to 1200
  // and back to 1100. Each step returns the position it reached.
  const std::optional<PlayerDuration> forward = awaitTask(player->stepForward());
  ASSERT_TRUE(forward);
  EXPECT_NEAR(ms(*forward - start), 100, 5);
  const std::optional<PlayerDuration> again = awaitTask(player->stepForward());
  ASSERT_TRUE(again);
  EXPECT_NEAR(ms(*again - *forward), 100, 5);
  const std::optional<PlayerDuration> back = awaitTask(player->stepBackward());
  ASSERT_TRUE(back);
  EXPECT_NEAR(ms(*again - *back), 100, 5);
  EXPECT_FALSE(player->isPlaying());
  // At the start there is nothing before.
  awaitTask(player->seekTo(0s));
  // An empty result, not an error, tells the caller that no step was made.
  EXPECT_EQ(awaitTask(player->stepBackward()), std::nullopt);
}

// A step asked for while a seek is still under way starts from where the seek lands: the seek's
// own restart does not pass for the step's frame (the view attaching seeks too, at any moment).
TEST(MpvPlayer, AStepAskedForDuringASeekMovesOneFrameFromWhereTheSeekLands) {
  struct Step {
    const char* name;
    bool forward;
    double expectedMs;
  };
  for (const Step& step : {Step{"forward", true, 1100}, Step{"backward", false, 900}}) {
    SCOPED_TRACE(step.name);
    // Each direction gets a fresh player, so the seek begins at 0 both times. A step counted from
    // there would give 100 ms forward or nothing backward, which the expected 1100 and 900 tell
    // apart from a correct one.
    auto player = openVideo(player_test::tenFpsClip());
    // Sent, not awaited: the step follows at once.
    QCoro::Task<void> seeking = player->seekTo(1s);
    const std::optional<PlayerDuration> moved =
        awaitTask(step.forward ? player->stepForward() : player->stepBackward());
    ASSERT_TRUE(moved);
    EXPECT_NEAR(ms(*moved), step.expectedMs, 5);
    EXPECT_NEAR(ms(player->position()), step.expectedMs, 5);
    // The overtaken seek must still complete: its caller would otherwise wait for good.
    awaitTask(std::move(seeking));
  }
}

// A player that will draw into a view opens, plays and steps a file before any view has a
// render context (the editors make their views after their players start opening, or later),
// so every player in the program opens the same files: an MPEG-2 program stream without sound
// and an H.264/AAC clip, both with their picture's size.
TEST(MpvPlayer, APlayerWhoseViewIsNotReadyOpensEveryShape) {
  struct Shape {
    const char* name;
    QString path;
    QSize size;
    // Length of one frame: 40 ms is 25 frames per second, so a step from 1 s is expected to reach
    // 1040 ms.
    double frameMs;
  };
  const QString dir = player_test::mediaDir();
  const std::vector<Shape> shapes{
      {"mpeg2 program stream without sound", fixtures::mpeg2ProgramStream(dir, "no_sound.mpg"), QSize(720, 405), 40},
      {"h264 with aac", fixtures::videoWithTone(dir, "four_by_three.mp4", 2.0, QSize(640, 480)), QSize(640, 480), 40},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    ASSERT_FALSE(shape.path.isEmpty());
    MpvVideoPlayer::Options options = headless();
    // Overrides the headless choice: video output is on, yet no view is ever attached, which is
    // the state this test is about.
    options.videoOutput = true;
    MpvVideoPlayer player(options);
    awaitTask(player.open(shape.path));
    ASSERT_TRUE(player.isInitialized());
    EXPECT_NEAR(ms(player.duration()), 2000, 50);
    ASSERT_TRUE(waitUntil([&] { return !player.size().isEmpty(); }));
    EXPECT_EQ(player.size(), shape.size);
    awaitTask(player.seekTo(1s));
    const std::optional<PlayerDuration> forward = awaitTask(player.stepForward());
    ASSERT_TRUE(forward);
    EXPECT_NEAR(ms(*forward), 1000 + shape.frameMs, 5);
    player.play();
    // Going 100 ms past the stepped frame takes more than two frames of 40 ms, so one late
    // position update is not mistaken for playing.
    ASSERT_TRUE(waitUntil([&] { return player.position() > *forward + 100ms; })) << "it plays";
  }
}

TEST(MpvPlayer, TracksOfTwoAudioStreamsAndASubtitleSwitch) {
  const QString clip = player_test::tracksClip();
  ASSERT_FALSE(clip.isEmpty());
  auto player = openVideo(clip);
  const PlayerMediaInfo info = player->mediaInfo();
  ASSERT_EQ(info.audioStreams.size(), 2);
  ASSERT_EQ(info.subtitleStreams.size(), 1);
  EXPECT_EQ(info.audioStreams[0].metadata.value("language"), "eng");
  EXPECT_EQ(info.audioStreams[1].metadata.value("language"), "fra");
  EXPECT_EQ(info.subtitleStreams[0].metadata.value("language"), "eng");
  // The index counts audio streams alone. In the file the second tone comes after the video and
  // the first tone, so a count over all streams would give 2.
  EXPECT_EQ(info.audioStreams[1].index, 1);

  EXPECT_EQ(player->activeAudioTrack(), 0);  // the back end's default
  player->setActiveAudioTracks({1});
  // A switch takes effect some time after the call, so each one is waited for before the next is
  // asked for. Otherwise a later check could be met by an older state.
  ASSERT_TRUE(waitUntil([&] { return player->activeAudioTrack() == 1; }));
  player->setActiveAudioTracks({2});  // "None": one past the last track
  ASSERT_TRUE(waitUntil([&] { return !player->activeAudioTrack(); }));
  player->setActiveAudioTracks({0});
  ASSERT_TRUE(waitUntil([&] { return player->activeAudioTrack() == 0; }));
  player->setActiveSubtitleTracks({0});
  ASSERT_TRUE(waitUntil([&] { return player->activeSubtitleTrack() == 0; }));
  // There is one subtitle track, so index 1 is already one past the last and turns subtitles off.
  player->setActiveSubtitleTracks({1});
  ASSERT_TRUE(waitUntil([&] { return !player->activeSubtitleTrack(); }));
  // Playing goes on with the chosen tracks.
  player->play();
  ASSERT_TRUE(waitUntil([&] { return player->position() > 300ms; }));
}

TEST(MpvPlayer, StreamsWithoutALanguageHaveNoLanguage) {
  auto player = openVideo(player_test::plainClip());
  ASSERT_EQ(player->mediaInfo().audioStreams.size(), 1);
  // The key itself must be missing; an empty language value would fail here.
  EXPECT_FALSE(player->mediaInfo().audioStreams[0].metadata.contains("language"));
}

TEST(MpvPlayer, LoopingStartsAgainAtTheEnd) {
  auto player = openVideo(player_test::tenFpsClip());
  player->setLooping(true);
  ASSERT_TRUE(waitUntil([&] { return player->isLooping(); }));
  awaitTask(player->seekTo(2600ms));
  player->play();
  // Playback began at 2600 ms, so a position under 1 s can only come from wrapping round. Asking
  // for more than 0 as well shows that the clip is moving again and was not merely reset.
  ASSERT_TRUE(waitUntil([&] { return player->position() < 1s && player->position() > 0us; }));
  EXPECT_TRUE(player->isPlaying());
  player->setLooping(false);
}

TEST(MpvPlayer, WithoutLoopingItStopsAtTheEndAndPlayStartsAgain) {
  auto player = openVideo(player_test::tenFpsClip());
  awaitTask(player->seekTo(2700ms));
  player->play();
  // Read without waiting: play() must show in isPlaying() at once, or the wait below could end
  // before playback has begun.
  EXPECT_TRUE(player->isPlaying());
  ASSERT_TRUE(waitUntil([&] { return !player->isPlaying(); }));
  // The position stays at the end after stopping; it does not jump back to 0.
  EXPECT_NEAR(ms(player->position()), 3000, 100);
  // Play at the end begins again from the start, so the position falls from about 3000 ms to under
  // 1 s.
  player->play();
  ASSERT_TRUE(waitUntil([&] { return player->isPlaying() && player->position() < 1s; }));
}

TEST(MpvPlayer, SpeedAndVolumeAreKept) {
  auto player = openVideo(player_test::tenFpsClip());
  player->setVolume(0.3);
  player->setSpeed(2.0);
  // 0.3 has no exact binary form and may be converted on its way through the player, so it is
  // compared with a tolerance, while 2.0 is exact. Both are polled because the values may settle
  // after the calls.
  ASSERT_TRUE(waitUntil([&] { return std::abs(player->volume() - 0.3) < 1e-6 && player->speed() == 2.0; }));
  // A volume above the range is held at full, so 7 reads back as 1.0.
  player->setVolume(7);
  ASSERT_TRUE(waitUntil([&] { return player->volume() == 1.0; }));
}

TEST(MpvPlayer, FilesThatCannotPlayFailQuicklyWithAMessage) {
  QTemporaryDir dir;
  const QString text = dir.filePath("notes.mp4");
  {
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An existing, readable file with a video's name but no media in it: it passes the checks on
    // the path and fails only when its content is examined.
    file.write(QByteArray(4096, 'x'));
  }
  const QString pipe = dir.filePath("pipe.mp4");
  // Opening a named pipe for reading normally blocks until someone opens it for writing, and
  // nobody does here. The player has to turn it down without getting stuck.
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString folder = dir.filePath("folder.mp4");
  ASSERT_TRUE(QDir().mkpath(folder));
  const struct {
    QString path;
    const char* message;
  } cases[] = {{dir.filePath("missing.mp4"), "File not found!"},
               {folder, "This file cannot be opened."},
               {pipe, "This file cannot be opened."},
               {text, "This file cannot be played."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    MpvVideoPlayer player(headless());
    QElapsedTimer clock;
    clock.start();
    try {
      awaitTask(player.open(c.path), 15000);
      ADD_FAILURE() << "opened";
    } catch (const PlayerError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    // Half the 10 s open timeout set in headless(), so a failure that merely ran into that timeout
    // does not pass.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(player.isInitialized());
  }
}

TEST(MpvPlayer, AudioPlayerPlaysPausesSeeksAndStops) {
  const QString tone = player_test::longTone();
  ASSERT_FALSE(tone.isEmpty());
  MpvAudioPlayer player(MpvAudioPlayer::Options{.audioOutput = false});
  EXPECT_EQ(player.duration(), std::nullopt);
  int positions = 0;
  QObject::connect(&player, &AudioPlayer::positionChanged, [&] { ++positions; });
  awaitTask(player.setSource(tone));
  ASSERT_TRUE(player.duration());
  // 200 ms is a thousandth of the length and covers the whole blocks and padding of MP3 encoding.
  EXPECT_NEAR(ms(*player.duration()), 200000, 200);
  player.setVolume(1);
  player.resume();
  ASSERT_TRUE(waitUntil([&] { return player.isPlaying() && player.position() > 200ms; }));
  EXPECT_GT(positions, 0);
  player.pause();
  ASSERT_TRUE(waitUntil([&] { return !player.isPlaying(); }));
  awaitTask(player.seek(60s));
  EXPECT_NEAR(ms(player.position()), 60000, 50);
  player.stop();
  // Stopping also rewinds: the position was about 60 s, so a plain pause would never get below 100
  // ms.
  ASSERT_TRUE(waitUntil([&] { return player.position() < 100ms; }));
  EXPECT_FALSE(player.isPlaying());
}

// One entry per kind of player, so that the openings run side by side. A leak grows with every
// opening: twenty show one as surely as a hundred.
class MpvPlayerOpenings : public ::testing::TestWithParam<std::string> {};

TEST_P(MpvPlayerOpenings, OpeningAndClosingTwentyTimesLeaksNothing) {
  const QString clip = player_test::tracksClip();
  // Any parameter other than "video" runs the audio player.
  const bool video = GetParam() == "video";
  // One full life of a player. It is destroyed at the end of its branch while it may still be
  // playing, so closing in mid-playback is covered too.
  auto cycle = [&] {
    if (video) {
      auto player = std::make_unique<MpvVideoPlayer>(headless());
      awaitTask(player->open(clip));
      player->play();
      waitUntil([&] { return player->position() > 0us; });
    } else {
      MpvAudioPlayer audio(MpvAudioPlayer::Options{.audioOutput = false});
      awaitTask(audio.setSource(clip));
      audio.resume();
    }
  };
  for (int i = 0; i < 3; ++i) cycle();  // libraries set up their lazy parts once
  // The counts below are the baseline, so no core from the warm-up may be alive: its threads and
  // descriptors would raise the limit and hide a leak.
  ASSERT_TRUE(waitUntil([] { return MpvCore::liveCount() == 0; }));
  test_support::spin(200);  // the last cores' threads wind down before the count
  const int fds = player_test::openFdCount();
  const int threads = player_test::threadCount();
  for (int i = 0; i < 20; ++i) cycle();
  // The cores end in the background: wait for them, then nothing may have grown.
  EXPECT_TRUE(waitUntil([&] {
    // At most, not equal: something left from the warm-up may end later and bring a count below
    // the baseline.
    return MpvCore::liveCount() == 0 && player_test::openFdCount() <= fds && player_test::threadCount() <= threads;
  }));
  // Checked again one by one, so that a failure shows which count grew and by how much.
  EXPECT_EQ(MpvCore::liveCount(), 0);
  EXPECT_LE(player_test::openFdCount(), fds);
  EXPECT_LE(player_test::threadCount(), threads);
}

INSTANTIATE_TEST_SUITE_P(Players, MpvPlayerOpenings, ::testing::Values("video", "audio"));

}  // namespace
