/*
 * Builds an editor over fake players, a fake clock and made-up probes. editorWith first adds one
 * file per range, then swaps in clips cut to those ranges and resets the position, total duration
 * and rebuild keys. Players made on the way are recorded in the fixture, where fakeFor finds them
 * by the file they opened.
 */
#include "video_editor/timeline_fixture.h"

#include <chrono>
#include <map>

#include "models/app_database.h"
#include "support/await_task.h"
#include "support/fake_play_clock.h"
#include "utils/cache/cache.h"
#include "widgets/player/video_clip_player.h"

namespace editor_test {

namespace {

using namespace std::chrono_literals;

// Takes its arguments by value: the coroutine keeps its own copies, where references could dangle
// once the caller's temporaries are gone.
QCoro::Task<std::optional<MediaInformation>> probeOf(std::map<QString, MediaInformation> known, QString path) {
  const auto found = known.find(path);
  if (found == known.end()) co_return std::nullopt;
  co_return found->second;
}

}  // namespace

QString TimelineFixture::pathOf(int i) { return QStringLiteral("/media/clip%1.mp4").arg(i); }

std::unique_ptr<VideoEditorProvider> TimelineFixture::editorWith(const std::vector<ClipRange>& ranges) {
  std::map<QString, MediaInformation> known;
  for (int i = 0; i < int(ranges.size()); ++i) {
    // The length is passed as text in seconds: 60000 ms becomes "60.000".
    known[pathOf(i)] = fakeInfo(pathOf(i), QSize(1920, 1080), 1, QString::number(ranges[i].fileMs / 1000.0, 'f', 3));
  }
  VideoEditorServices services;
  services.makePlayer = [this] {
    auto fake = std::make_unique<test_support::FakeVideoPlayer>();
    fake->openSize = QSize(1920, 1080);
    fake->openDuration = 3600s;
    // Borrowed only: ownership moves to the VideoClipPlayer below, so this pointer dangles once
    // the fake is destroyed.
    players.push_back(fake.get());
    return std::make_unique<VideoClipPlayer>(std::move(fake));
  };
  services.makeClock = [] { return std::make_unique<test_support::FakePlayClock>(); };
  services.probe = [known](QString path) { return probeOf(known, std::move(path)); };
  services.database = []() -> AppDatabase& { return Cache::database(); };
  services.feedback = feedback;
  services.loadSettle = 0ms;
  auto editor = std::make_unique<VideoEditorProvider>(std::nullopt, std::move(services));
  for (int i = 0; i < int(ranges.size()); ++i) test_support::awaitTask(editor->addFile(pathOf(i)));
  std::vector<ClipModel> clips;
  for (int i = 0; i < int(ranges.size()); ++i) {
    clips.push_back(clip(pathOf(i), ranges[i].beginMs, ranges[i].endMs, QSizeF(1920, 1080), ranges[i].fileMs));
  }
  editor->clipsManager = ClipsManager(std::move(clips));
  editor->currentIndex = 0;
  editor->currentPosition = std::chrono::microseconds(0);
  editor->updateTotalDuration();
  editor->rebuildKeys.clear();
  return editor;
}

test_support::FakeVideoPlayer* TimelineFixture::fakeFor(const QString& path) const {
  for (test_support::FakeVideoPlayer* p : players) {
    // A player with no calls yet is skipped, since first() needs a non-empty list; of several that
    // opened the path, the earliest made wins.
    if (!p->calls.isEmpty() && p->calls.first() == "open " + path) return p;
  }
  return nullptr;
}

}  // namespace editor_test
