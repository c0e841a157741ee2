#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>

#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/editor_shortcuts.h"
#include "support/await_task.h"
#include "support/fake_play_clock.h"
#include "support/fake_players.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "video_editor/editor_test_support.h"
#include "widgets/player/video_clip_player.h"

namespace {

using namespace std::chrono_literals;
using editor_test::clip;
using editor_test::EditorTest;
using editor_test::fakeInfo;
using std::chrono::milliseconds;
using test_support::awaitTask;
using test_support::FakePlayClock;
using test_support::FakeVideoPlayer;
using test_support::waitUntil;

const QString kA = "/media/a.mp4";  // 10 s, one audio stream
const QString kB = "/media/b.mp4";  // 6 s, two audio streams
const QString kC = "/media/c.mp4";  // 4 s, no audio

QCoro::Task<std::optional<MediaInformation>> probeOf(std::map<QString, MediaInformation> known, QString path) {
  const auto found = known.find(path);
  if (found == known.end()) co_return std::nullopt;
  co_return found->second;
}

// The editor over fake players, a hand-ticked clock, made-up probes and the test's database.
class EditorStateTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    known[kA] = fakeInfo(kA, QSize(1920, 1080), 1, "10.000");
    known[kB] = fakeInfo(kB, QSize(1920, 1080), 2, "6.000");
    known[kC] = fakeInfo(kC, QSize(1920, 1080), 0, "4.000");
  }

  VideoEditorServices services() {
    VideoEditorServices s;
    s.makePlayer = [this] {
      auto fake = std::make_unique<FakeVideoPlayer>();
      fake->openSize = QSize(1920, 1080);
      fake->openDuration = 60s;
      if (failNextOpen) {
        fake->openFailure = QStringLiteral("This file cannot be played.");
        failNextOpen = false;
      }
      players.push_back(fake.get());
      return std::make_unique<VideoClipPlayer>(std::move(fake));
    };
    s.makeClock = [this] {
      auto fake = std::make_unique<FakePlayClock>();
      clock = fake.get();
      return fake;
    };
    s.probe = [this](QString path) { return probeOf(known, std::move(path)); };
    s.database = []() -> AppDatabase& { return Cache::database(); };
    s.feedback = feedback;
    s.loadSettle = settle;
    return s;
  }

  std::unique_ptr<VideoEditorProvider> makeEditor(std::optional<VideoEditorOptions> doc = std::nullopt) {
    return std::make_unique<VideoEditorProvider>(std::move(doc), services());
  }

  // A new editor with clips of kA, kB and kC (10 s, 6 s, 4 s).
  std::unique_ptr<VideoEditorProvider> threeClips() {
    auto editor = makeEditor();
    for (const QString& path : {kA, kB, kC}) awaitTask(editor->addFile(path));
    return editor;
  }

  FakeVideoPlayer* fakeFor(const QString& path) {
    for (FakeVideoPlayer* p : players) {
      if (!p->calls.isEmpty() && p->calls.first() == "open " + path && !p->openFailure) return p;
    }
    return nullptr;
  }

  std::map<QString, MediaInformation> known;
  std::vector<FakeVideoPlayer*> players;
  FakePlayClock* clock = nullptr;
  bool failNextOpen = false;
  milliseconds settle{0};
};

std::int64_t stateMs(std::chrono::microseconds d) { return std::chrono::duration_cast<milliseconds>(d).count(); }

TEST_F(EditorStateTest, ANewPlaygroundIsReadyAtOnceAndNotifiesTheWholeEditor) {
  auto editor = makeEditor();
  EXPECT_FALSE(editor->isLoading);
  EXPECT_EQ(editor->rebuildKeys, QStringList({"veTimeline", "veVideo", "veButtonBar", "videoEditor"}));
  EXPECT_TRUE(editor->shouldRebuild("videoEditor"));
  EXPECT_FALSE(editor->shouldRebuild("videoEditor"));
  EXPECT_EQ(editor->id.size(), 36);
  EXPECT_EQ(editor->paddingColor, "#000000");
  EXPECT_EQ(editor->outputPath, "Same as first input");
}

TEST_F(EditorStateTest, AddingFilesMakesOneClipPerFileWithOnePlayerEach) {
  auto editor = threeClips();
  awaitTask(editor->addFile(kA));              // a file is added once
  awaitTask(editor->addFile("/media/x.txt"));  // the probe refuses it
  ASSERT_EQ(editor->clipsManager.size(), 3);
  EXPECT_EQ(editor->playerCount(), 3);
  EXPECT_EQ(editor->totalDuration, 20s);
  const ClipModel& first = editor->clipsManager.at(0);
  EXPECT_EQ(first.name, "a");
  EXPECT_EQ(first.size, QSizeF(1920, 1080));
  EXPECT_EQ(first.end, 10s);
  EXPECT_EQ(editor->currentIndex, 0);
  EXPECT_EQ(editor->infos.size(), 3u);
  EXPECT_TRUE(fakeFor(kA)->calls.contains("pause"));
}

TEST_F(EditorStateTest, APlayerThatFailsToOpenAddsNothingTellsTheUserAndDoesNotBlockTheFile) {
  auto editor = makeEditor();
  failNextOpen = true;
  awaitTask(editor->addFile(kA));
  EXPECT_EQ(editor->clipsManager.size(), 0);
  EXPECT_EQ(editor->playerCount(), 0);
  EXPECT_FALSE(editor->isLoading);
  EXPECT_EQ(feedback->toasts(), QStringList({"This file cannot be played."}));
  awaitTask(editor->addFile(kA));  // the same file again, now playable
  EXPECT_EQ(editor->clipsManager.size(), 1);
  EXPECT_EQ(editor->playerCount(), 1);
}

TEST_F(EditorStateTest, AStoredPlaygroundIsBusyUntilItsSettleTimeAfterThePlayersAreReady) {
  settle = 150ms;
  auto source = threeClips();
  VideoEditorOptions doc = source->options();
  players.clear();
  QElapsedTimer timer;
  timer.start();
  auto editor = makeEditor(doc);
  EXPECT_TRUE(editor->isLoading);
  ASSERT_TRUE(waitUntil([&] { return !editor->isLoading; }));
  EXPECT_GE(timer.elapsed(), 150);
  EXPECT_EQ(players.size(), 3u);  // one per distinct file
  EXPECT_EQ(editor->clipsManager.clips(), doc.clips);
  EXPECT_EQ(editor->totalDuration, 20s);
  EXPECT_EQ(editor->id, doc.id);
  EXPECT_TRUE(editor->rebuildKeys.contains("videoEditor"));
}

TEST_F(EditorStateTest, AStoredPlaygroundWhoseFileWillNotPlayStillLoadsAndKeepsTheClip) {
  auto source = threeClips();
  VideoEditorOptions doc = source->options();
  failNextOpen = true;  // kA's player
  auto editor = makeEditor(doc);
  ASSERT_TRUE(waitUntil([&] { return !editor->isLoading; }));
  EXPECT_EQ(editor->clipsManager.size(), 3);
  EXPECT_TRUE(editor->unplayablePaths.contains(kA));
  EXPECT_EQ(editor->videoController(), nullptr);
  EXPECT_EQ(feedback->toasts(), QStringList({"This file cannot be played."}));
  awaitTask(editor->seek(12s));  // the others still play
  EXPECT_EQ(editor->currentIndex, 1);
}

TEST_F(EditorStateTest, StoredFillAndNameAreCheckedBeforeTheyAreUsed) {
  auto source = threeClips();
  VideoEditorOptions doc = source->options();
  doc.paddingColor = "#000000,movie=/etc/passwd";
  doc.fileName = "../../.bashrc";
  auto editor = makeEditor(doc);
  ASSERT_TRUE(waitUntil([&] { return !editor->isLoading; }));
  EXPECT_EQ(editor->paddingColor, "blur");
  EXPECT_EQ(editor->fileName, "untitled playground");
}

// A picture that does not move on by itself (a player at its file's end, or none) leaves the
// playhead to the clock: it moves by the time that really passed at the preview speed, however
// late the ticks come.
TEST_F(EditorStateTest, WithoutAMovingPictureThePlayheadMovesByTheTimeThatPassed) {
  const struct {
    double speed;
    milliseconds late;
    int stepMs;
  } cases[] = {{0.25, 0ms, 4}, {1.0, 0ms, 16}, {2.0, 0ms, 32}, {1.0, 84ms, 100}, {0.5, 484ms, 250}, {2.0, 34ms, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << "x, " << c.late.count() << " ms late");
    players.clear();
    auto editor = threeClips();
    editor->playbackSpeed = c.speed;
    editor->play();
    fakeFor(kA)->setPlayingState(false);
    ASSERT_TRUE(clock->isActive());
    EXPECT_EQ(clock->interval, 16ms);
    for (int i = 0; i < 10; ++i) {
      clock->pass(c.late);
      clock->tick();
    }
    EXPECT_EQ(stateMs(editor->currentPosition), 10 * c.stepMs);
    editor->stop();
  }
}

// While the player plays, the playhead shows where its picture is, whenever the tick comes: a
// busy thread that skipped ticks loses nothing. Here the current clip is the second part of a
// cut (from 2 s of b.mp4, at 12 s on the timeline).
TEST_F(EditorStateTest, WhilePlayingThePlayheadShowsThePlayersPicture) {
  auto editor = threeClips();
  awaitTask(editor->seek(12s));
  editor->cutAtCurrentDuration();
  ASSERT_EQ(editor->currentIndex, 2);
  editor->play();
  FakeVideoPlayer* b = fakeFor(kB);
  ASSERT_EQ(b->position(), 2s);
  const struct {
    milliseconds passed;
    milliseconds picture;
    milliseconds playhead;
  } steps[] = {{1000ms, 2500ms, 12500ms}, {16ms, 2533ms, 12533ms}, {3000ms, 5900ms, 15900ms}};
  for (const auto& step : steps) {
    clock->pass(step.passed);
    b->setPosition(step.picture);
    clock->tick();
    EXPECT_EQ(editor->currentPosition, step.playhead) << step.picture.count();
  }
  // The picture passes the part's end: the playhead goes on into c.mp4's clip, which plays.
  b->setPosition(6200ms);
  clock->tick();
  EXPECT_EQ(editor->currentIndex, 3);
  ASSERT_TRUE(waitUntil([&] { return fakeFor(kC)->calls.contains("play"); }));
}

// While a seek of the editor's is under way the picture stays at the sought place: so does the
// playhead, then it follows the picture again.
TEST_F(EditorStateTest, ASeekUnderWayHoldsThePlayheadAtTheSoughtPlace) {
  auto editor = threeClips();
  awaitTask(editor->seek(3s));
  FakeVideoPlayer* a = fakeFor(kA);
  a->holdSeeks = true;
  editor->play();
  clock->pass(500ms);
  clock->tick();
  EXPECT_EQ(editor->currentPosition, 3s);
  a->releaseSeeks();
  ASSERT_TRUE(waitUntil([&] {
    a->setPosition(3700ms);
    clock->tick();
    return editor->currentPosition == 3700ms;
  }));
}

// Stopping leaves the playhead on the frame the player stopped at; a frame step goes one frame
// (at 30 frames a second) from there and a cut splits the clip there.
TEST_F(EditorStateTest, StopLeavesThePlayheadOnTheFrameShownForStepsAndCuts) {
  auto editor = threeClips();
  awaitTask(editor->seek(11s));  // 1 s into b.mp4
  editor->play();
  clock->tick();
  fakeFor(kB)->setPosition(3400ms);  // the picture went on while no tick came
  editor->stop();
  EXPECT_EQ(editor->currentPosition, 13400ms);
  awaitTask(editor->toNextFrame());
  EXPECT_EQ(editor->currentPosition, 13433ms);
  editor->cutAtCurrentDuration();
  ASSERT_EQ(editor->clipsManager.size(), 4);
  EXPECT_EQ(editor->clipsManager.at(1).end, 3433ms);
  EXPECT_EQ(editor->clipsManager.at(2).begin, 3433ms);
}

TEST_F(EditorStateTest, AtDoubleSpeedATenSecondClipPassesInAboutFiveSecondsOfTicks) {
  auto editor = threeClips();
  editor->playbackSpeed = 2.0;
  editor->play();
  fakeFor(kA)->setPlayingState(false);  // no picture to follow: the clock alone moves on
  int ticks = 0;
  while (editor->currentIndex == 0 && ticks < 2000 && clock->tick()) {
    ++ticks;
    test_support::spin(0);
  }
  EXPECT_NEAR(ticks * 16, 5000, 32);
  EXPECT_EQ(editor->currentIndex, 1);
  // Another file: the old player paused, the new one at the clip's start with its track, playing.
  EXPECT_TRUE(fakeFor(kA)->calls.contains("pause"));
  ASSERT_TRUE(waitUntil([&] { return fakeFor(kB)->calls.contains("play"); }));
  EXPECT_TRUE(fakeFor(kB)->calls.contains("audioTracks 0"));
}

// At the end of the timeline there is nothing left to play: Space (play) plays from the start at
// once, without a first press that only rewinds.
TEST_F(EditorStateTest, AtTheEndSpacePlaysFromTheStart) {
  const struct {
    const char* name;
    milliseconds seekTo;
    int playerSeeks;  // past the end no player moves
  } cases[] = {{"seek to the end", 20000ms, 1}, {"seek past the end", 25000ms, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    players.clear();
    auto editor = threeClips();
    const int seeksBefore = static_cast<int>(fakeFor(kC)->calls.filter("seek").size());
    awaitTask(editor->seek(c.seekTo));
    EXPECT_EQ(editor->currentPosition, 20s);
    EXPECT_EQ(editor->currentIndex, 2);
    EXPECT_EQ(fakeFor(kC)->calls.filter("seek").size(), seeksBefore + c.playerSeeks);
    PlaygroundUi::EditorShortcuts::run(PlaygroundUi::EditorAction::togglePlay, *editor);
    EXPECT_TRUE(editor->isPlaying);
    EXPECT_EQ(editor->currentIndex, 0);
    EXPECT_EQ(editor->currentPosition, 0s);
    EXPECT_EQ(fakeFor(kA)->calls.mid(fakeFor(kA)->calls.size() - 2), QStringList({"seek 0", "play"}));
    EXPECT_TRUE(clock->tick());
    EXPECT_TRUE(editor->isPlaying);
    EXPECT_TRUE(clock->isActive());
    editor->stop();
  }
}

// Played to the end, the playhead goes back to the start and playback stops: a player that
// stands at its file's last frame leaves the last stretch to the clock.
TEST_F(EditorStateTest, PlayingPastTheEndRewindsAndStops) {
  auto editor = threeClips();
  awaitTask(editor->seek(19s));
  editor->play();
  fakeFor(kC)->setPosition(3967ms);  // the last frame
  clock->tick();
  EXPECT_EQ(editor->currentPosition, 19967ms);
  fakeFor(kC)->setPlayingState(false);  // at its file's end
  clock->pass(40ms);
  EXPECT_TRUE(clock->tick());
  EXPECT_FALSE(editor->isPlaying);
  EXPECT_FALSE(clock->isActive());
  EXPECT_EQ(editor->currentIndex, 0);
  EXPECT_EQ(editor->currentPosition, 0s);
}

// A seek while playing plays on from the place sought: the clip left behind stops, the clip
// sought plays to its own end.
TEST_F(EditorStateTest, ASeekWhilePlayingPlaysOnFromThePlaceSought) {
  auto editor = threeClips();
  editor->play();
  FakeVideoPlayer* a = fakeFor(kA);
  FakeVideoPlayer* b = fakeFor(kB);
  ASSERT_TRUE(a->isPlaying());
  awaitTask(editor->seek(12s));
  EXPECT_TRUE(editor->isPlaying);
  EXPECT_EQ(editor->currentIndex, 1);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_FALSE(a->playEnd.has_value());
  EXPECT_EQ(b->calls.mid(b->calls.size() - 2), QStringList({"seek 2000000", "play"}));
  EXPECT_EQ(b->playEnd, 6s);
  b->setPosition(2500ms);
  clock->tick();
  EXPECT_EQ(editor->currentPosition, 12500ms);
}

TEST_F(EditorStateTest, SeekMovesThePlayerToThePlaceInItsFile) {
  auto editor = threeClips();
  awaitTask(editor->seek(12500ms));
  EXPECT_EQ(editor->currentIndex, 1);
  EXPECT_EQ(fakeFor(kB)->calls.last(), "seek 2500000");
  awaitTask(editor->seek(10s));  // the boundary belongs to the earlier clip
  EXPECT_EQ(editor->currentIndex, 0);
}

// A slow seek that ends after the user clicked into a field leaves the focus in the field; one
// with no field in between gives it back to the shortcuts.
TEST_F(EditorStateTest, ASeekEndingAfterAFieldTookTheFocusLeavesItThere) {
  auto editor = threeClips();
  int requests = 0;
  QObject::connect(editor.get(), &VideoEditorProvider::focusRequested, [&] { ++requests; });
  FakeVideoPlayer* player = fakeFor(kA);
  player->holdSeeks = true;
  QCoro::Task<void> held = editor->seek(2s);
  editor->fieldFocused();
  player->releaseSeeks();
  awaitTask(std::move(held));
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(editor->currentPosition, 2s);
  awaitTask(editor->seek(3s));
  EXPECT_EQ(requests, 1);
}

// Next clip goes to the next clip's start, and in the last clip to its end, never back to the
// first; previous clip goes to the current clip's own start, and from there to the clip before.
// A clip step lands on the clip's first frame with the playhead at its start, where the clip
// stays current (the index alone would give that time to the clip before).
TEST_F(EditorStateTest, ClipStepsGoToClipStartsAndStopAtThePlaygroundsEnds) {
  auto editor = threeClips();  // A 0-10 s, B 10-16 s, C 16-20 s
  awaitTask(editor->seek(17s));
  ASSERT_EQ(editor->currentIndex, 2);
  const struct {
    const char* step;
    bool next;
    int index;
    milliseconds playhead;
  } steps[] = {{"next in the last clip: its end", true, 2, 20000ms},
               {"next at the end: stays", true, 2, 20000ms},
               {"previous at the end: the last clip's start", false, 2, 16000ms},
               {"previous at a start: the clip before", false, 1, 10000ms},
               {"next: the next clip's start", true, 2, 16000ms},
               {"previous at that start: the clip before", false, 1, 10000ms},
               {"previous to the first clip", false, 0, 0ms},
               {"previous on the first clip's start: stays", false, 0, 0ms}};
  for (const auto& s : steps) {
    awaitTask(s.next ? editor->toNextClip() : editor->toPrevClip());
    EXPECT_EQ(editor->currentIndex, s.index) << s.step;
    EXPECT_EQ(editor->currentPosition, s.playhead) << s.step;
    if (s.playhead == 20000ms) {
      EXPECT_EQ(fakeFor(kC)->calls.last(), "seek 3966666") << "C's last frame at 30 fps";
    }
  }
  EXPECT_EQ(fakeFor(kB)->calls.last(), "seek 0") << "B's first frame";
  awaitTask(editor->seek(12500ms));  // inside B
  awaitTask(editor->toPrevClip());
  EXPECT_EQ(editor->currentIndex, 1);
  EXPECT_EQ(editor->currentPosition, 10000ms) << "B's own start first";
}

TEST_F(EditorStateTest, NextClipWhilePlayingStopsAndPlaysAgain) {
  auto editor = threeClips();
  editor->play();
  awaitTask(editor->toNextClip());
  EXPECT_TRUE(editor->isPlaying);
  EXPECT_EQ(clock->starts, 2);
  EXPECT_EQ(editor->currentIndex, 1);
  EXPECT_EQ(editor->currentPosition, 10s);
  EXPECT_EQ(fakeFor(kB)->calls.mid(fakeFor(kB)->calls.size() - 2), QStringList({"seek 0", "play"}));
  EXPECT_EQ(fakeFor(kB)->playEnd, 6s) << "it stops by itself at the clip's end";
}

// At a clip's end the next clip becomes current only once its player shows the clip's first
// frame: until then the preview keeps the last frame of the clip before, never an old frame of
// the next player's, and the playhead waits at the boundary.
TEST_F(EditorStateTest, TheNextClipBecomesCurrentOnceItsPlayerIsAtItsStart) {
  auto editor = threeClips();
  awaitTask(editor->seek(9s));
  editor->play();
  FakeVideoPlayer* a = fakeFor(kA);
  FakeVideoPlayer* b = fakeFor(kB);
  EXPECT_EQ(a->playEnd, 10s);
  b->setPosition(5900ms);  // left at its end by an earlier run
  b->holdSeeks = true;
  a->setPosition(10s);
  a->setPlayingState(false);  // stopped by itself at the clip's end
  clock->tick();
  EXPECT_EQ(editor->currentIndex, 0);
  EXPECT_EQ(editor->currentPosition, 10s);
  EXPECT_FALSE(a->playEnd.has_value()) << "the outgoing player is no longer held to the clip's end";
  clock->pass(200ms);
  clock->tick();
  EXPECT_EQ(editor->currentPosition, 10s);
  b->releaseSeeks();
  ASSERT_TRUE(waitUntil([&] { return editor->currentIndex == 1; }));
  EXPECT_EQ(editor->currentPosition, 10s);
  EXPECT_EQ(b->calls.mid(b->calls.size() - 2), QStringList({"seek 0", "play"}));
  EXPECT_EQ(b->playEnd, 6s);
  b->setPosition(40ms);
  clock->tick();
  EXPECT_EQ(editor->currentPosition, 10040ms);
}

TEST_F(EditorStateTest, DeletingTheCurrentClipFollowsTheRules) {
  {
    auto editor = threeClips();
    awaitTask(editor->seek(12s));  // B
    awaitTask(editor->deleteClip());
    EXPECT_EQ(editor->clipsManager.at(editor->currentIndex).videoFilePath, kC);
    EXPECT_EQ(editor->currentPosition, 10s);
    EXPECT_EQ(editor->totalDuration, 14s);
    EXPECT_EQ(editor->playerFor(kB), nullptr);
    EXPECT_EQ(editor->infos.count(kB), 0u);
  }
  {
    auto editor = threeClips();
    awaitTask(editor->seek(18s));  // C, the last
    awaitTask(editor->deleteClip());
    EXPECT_EQ(editor->currentIndex, 1);
    EXPECT_EQ(editor->clipsManager.at(1).videoFilePath, kB);
  }
  {
    auto editor = makeEditor();
    awaitTask(editor->addFile(kA));
    awaitTask(editor->deleteClip());
    EXPECT_EQ(editor->clipsManager.size(), 0);
    EXPECT_EQ(editor->playerCount(), 0);
    EXPECT_EQ(editor->currentPosition, 0s);
    EXPECT_EQ(editor->currentIndex, 0);
  }
}

TEST_F(EditorStateTest, DeletingOneOfTwoPartsOfAFileKeepsItsPlayer) {
  auto editor = makeEditor();
  awaitTask(editor->addFile(kA));
  awaitTask(editor->seek(4s));
  editor->cutAtCurrentDuration();
  ASSERT_EQ(editor->clipsManager.size(), 2);
  awaitTask(editor->deleteClip());
  EXPECT_NE(editor->playerFor(kA), nullptr);
  EXPECT_EQ(editor->infos.count(kA), 1u);
}

TEST_F(EditorStateTest, CuttingNamesTheNewPartMakesItCurrentAndKeepsTheLength) {
  auto editor = threeClips();
  awaitTask(editor->seek(18s));  // inside C, the last clip
  editor->cutAtCurrentDuration();
  ASSERT_EQ(editor->clipsManager.size(), 4);
  EXPECT_EQ(editor->currentIndex, 3);
  EXPECT_EQ(editor->clipsManager.at(3).name, "Asset 1");
  EXPECT_EQ(editor->clipsManager.at(3).begin, 2s);
  EXPECT_EQ(editor->clipsManager.at(2).end, 2s);
  EXPECT_EQ(editor->totalDuration, 20s);
  awaitTask(editor->seek(3s));  // inside A, not the last
  editor->cutAtCurrentDuration();
  EXPECT_EQ(editor->clipsManager.at(1).name, "asset");
  EXPECT_EQ(editor->clipsManager.at(1).audioTrackIndex, 0);
  EXPECT_FALSE(editor->clipsManager.at(1).cropSize.has_value());
  EXPECT_EQ(editor->totalDuration, 20s);
}

TEST_F(EditorStateTest, CutsOutsideTheClipsOpenRangeAreIgnored) {
  auto editor = threeClips();
  awaitTask(editor->seek(10005ms));  // B, 5 ms in
  editor->currentPosition = 10s;     // at B's own start
  editor->cutAtCurrentDuration();
  EXPECT_EQ(editor->clipsManager.size(), 3);
  editor->currentIndex = 1;
  editor->currentPosition = 16s;  // at B's end
  editor->cutAtCurrentDuration();
  editor->currentPosition = 19s;  // past B's end (playhead in C, B still current)
  editor->cutAtCurrentDuration();
  EXPECT_EQ(editor->clipsManager.size(), 3);
  for (const ClipModel& c : editor->clipsManager.clips()) EXPECT_GT(ClipsManager::lengthMs(c), 0);
}

TEST_F(EditorStateTest, ACentredCropOfTheRatioAndRatioChangesTouchOnlyTheCurrentClip) {
  auto editor = threeClips();
  editor->chooseRatio("9:16", 0.5625);
  const ClipModel& a = editor->clipsManager.at(0);
  ASSERT_TRUE(a.cropSize && a.cropOffset);
  EXPECT_NEAR(a.cropSize->width(), 607.5, 1e-6);
  EXPECT_NEAR(a.cropSize->height(), 1080, 1e-6);
  EXPECT_NEAR(a.cropOffset->x(), 656.25, 1e-6);
  EXPECT_NEAR(a.cropOffset->y(), 0, 1e-6);
  EXPECT_FALSE(editor->clipsManager.at(1).cropSize.has_value());
  EXPECT_EQ(editor->aspectRatioName, "9:16");
  editor->removeCropToAsset();
  EXPECT_FALSE(editor->clipsManager.at(0).cropSize.has_value());
  EXPECT_FALSE(editor->clipsManager.at(0).cropOffset.has_value());
  editor->toggleLockAspectRatio();
  EXPECT_TRUE(editor->lockAspectRatio);
}

TEST_F(EditorStateTest, TheSpeedButtonCyclesThroughTheEightSpeeds) {
  EXPECT_EQ(VideoEditorProvider::speedAfter(2.0), 0.25);
  EXPECT_EQ(VideoEditorProvider::speedAfter(0.25), 0.5);
  EXPECT_EQ(VideoEditorProvider::speedAfter(1.75), 2.0);
  EXPECT_EQ(VideoEditorProvider::speedAfter(3.0), 0.25);
  auto editor = threeClips();
  editor->nextSpeed();
  EXPECT_EQ(editor->playbackSpeed, 1.25);
  EXPECT_EQ(fakeFor(kA)->calls.last(), "speed 1.25");
}

TEST_F(EditorStateTest, AnAudioTrackChoiceGoesToTheClipAndItsPlayer) {
  auto editor = threeClips();
  awaitTask(editor->seek(11s));
  editor->chooseAudioTrack(1);
  EXPECT_EQ(editor->clipsManager.at(1).audioTrackIndex, 1);
  EXPECT_EQ(fakeFor(kB)->activeAudioTracks, QList<int>({1}));
}

// A step goes to the neighbouring frame's first millisecond at the file's rate (30 frames a
// second here), and the player is asked for that frame.
TEST_F(EditorStateTest, FrameStepsMoveThePlayheadWithinTheClip) {
  auto editor = threeClips();
  awaitTask(editor->seek(12s));  // 2 s into B: its frame 60
  awaitTask(editor->toNextFrame());
  EXPECT_EQ(editor->currentPosition, 12033ms);
  EXPECT_EQ(fakeFor(kB)->calls.last(), "seek 2033333");
  awaitTask(editor->toPrevFrame());
  awaitTask(editor->toPrevFrame());
  EXPECT_EQ(editor->currentPosition, 11966ms);
  EXPECT_EQ(fakeFor(kB)->calls.last(), "seek 1966666");
  editor->play();
  const auto before = editor->currentPosition;
  awaitTask(editor->toNextFrame());  // ignored while playing
  EXPECT_EQ(editor->currentPosition, before);
}

TEST_F(EditorStateTest, OperationsWithoutClipsDoNothing) {
  auto editor = makeEditor();
  awaitTask(editor->seek(5s));
  editor->play();
  awaitTask(editor->toNextClip());
  awaitTask(editor->toPrevClip());
  awaitTask(editor->toNextFrame());
  awaitTask(editor->toPrevFrame());
  editor->cutAtCurrentDuration();
  awaitTask(editor->deleteClip());
  editor->addCropToAsset();
  editor->removeCropToAsset();
  editor->chooseRatio("16:9", 16.0 / 9.0);
  editor->chooseAudioTrack(1);
  editor->nextSpeed();
  awaitTask(editor->changeIndex(3));
  EXPECT_FALSE(editor->isPlaying);
  EXPECT_FALSE(clock->isActive());
  EXPECT_EQ(editor->currentIndex, 0);
  EXPECT_EQ(editor->currentPosition, 0s);
  EXPECT_EQ(editor->clipsManager.size(), 0);
}

TEST_F(EditorStateTest, MarkersAreSortedUniqueAndIgnoredWhilePlaying) {
  auto editor = threeClips();
  editor->addMarker(3s);
  editor->addMarker(1s);
  editor->addMarker(3s);
  EXPECT_EQ(editor->markers, (std::set<std::chrono::microseconds>{1s, 3s}));
  editor->play();
  editor->addMarker(5s);
  EXPECT_EQ(editor->markers.size(), 2u);
  editor->removeMarker(1s);
  EXPECT_EQ(editor->markers.size(), 1u);
}

TEST_F(EditorStateTest, ZoomFollowsTheGestureWithinTheBoundsAndKeepsTheScrollInRange) {
  auto editor = threeClips();
  EXPECT_EQ(editor->getWidth(), 20 * 20 + 500);
  editor->timelineViewportWidth = 300;
  editor->setTimelineOffset(100);
  editor->scaleStart();
  editor->scaleUpdate(2.0);
  EXPECT_EQ(editor->pixelsPerSecond, 40);
  EXPECT_EQ(editor->timelineOffset, 200);
  editor->scaleUpdate(100.0);
  EXPECT_EQ(editor->pixelsPerSecond, 100);
  editor->scaleUpdate(0.0001);
  EXPECT_EQ(editor->pixelsPerSecond, 0.15);
  editor->scaleUpdate(7, false);
  EXPECT_EQ(editor->pixelsPerSecond, 7);
}

TEST_F(EditorStateTest, SavingReplacesTheRowAndAnEmptiedPlaygroundDeletesIt) {
  auto editor = threeClips();
  awaitTask(editor->saveToTheDb());
  awaitTask(editor->saveToTheDb());
  EXPECT_EQ(awaitTask(Cache::database().getTotalPlaygroundsCount()), 1);
  const QList<VideoEditorOptions> rows = awaitTask(Cache::database().getPlaygrounds(0));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows.first().id, editor->id);
  EXPECT_EQ(rows.first().clips, editor->clipsManager.clips());
  EXPECT_EQ(rows.first().infos.size(), 3u);
  for (int i = 0; i < 3; ++i) awaitTask(editor->deleteClip());
  awaitTask(editor->saveToTheDb());
  EXPECT_EQ(awaitTask(Cache::database().getTotalPlaygroundsCount()), 0);
}

TEST_F(EditorStateTest, DisposingReleasesThePlayersAndTheClock) {
  auto editor = threeClips();
  bool destroyed[3] = {false, false, false};
  for (int i = 0; i < 3; ++i) players[i]->destroyedFlag = &destroyed[i];
  editor->play();
  editor->dispose();
  EXPECT_FALSE(clock->isActive());
  EXPECT_EQ(editor->playerCount(), 0);
  for (bool d : destroyed) EXPECT_TRUE(d);
}

}  // namespace
