/*
 * Builds made-up clips, probe results and documents for the editor tests, and prepares the
 * application state they run in. SetUp opens the store inside a fresh folder before any test body
 * runs, and TearDown undoes this in reverse. On top of that state, makeEditor wires an editor to
 * real players and a fake clock, keeping plain pointers to both so that a test can drive them.
 */
#include "video_editor/editor_test_support.h"

#include <chrono>
#include <optional>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "models/analytics.h"
#include "support/await_task.h"
#include "support/media_probe.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/player/mpv_video_player.h"
#include "widgets/player/video_clip_player.h"

namespace editor_test {

MediaInformation fakeInfo(const QString& path, QSize size, int audioStreams, const QString& seconds,
                          const QString& rate) {
  MediaInformation info;
  VideoStream video;
  video.codec_name = "h264";
  video.codec_type = "video";
  video.width = size.width();
  video.height = size.height();
  video.avg_frame_rate = rate;
  video.r_frame_rate = rate;
  info.videoStreams[0] = video;
  for (int i = 0; i < audioStreams; ++i) {
    AudioStream audio;
    // The video stream counts as stream 0 of the file, so audio track 0 has index 1, while the map
    // key stays the track number.
    audio.index = i + 1;
    audio.codec_name = "aac";
    audio.sample_rate = "44100";
    info.audioStreams[i] = audio;
  }
  info.fileFormatInfo.filename = path;
  info.fileFormatInfo.format_name = "mov,mp4";
  info.fileFormatInfo.duration = seconds;
  return info;
}

MediaInformation probe(const QString& path) {
  const Json report = fixtures::probeReport(path);
  if (report.is_null()) return MediaInformation();
  return MediaInformation::fromJson(report);
}

ClipModel clip(const QString& path, int beginMs, int endMs, QSizeF size, int fileMs) {
  using std::chrono::milliseconds;
  return ClipModel(milliseconds(beginMs), milliseconds(endMs), QFileInfo(path).completeBaseName(), size,
                   milliseconds(fileMs), path);
}

VideoEditorOptions document(std::vector<ClipModel> clips, VideoEditorOptions::Infos infos, double ratio,
                            const QString& ratioName, const QString& padding) {
  // Sums clip lengths, not positions: clips of 0 to 10000 ms and 0 to 5000 ms give 15000. This has
  // to happen before `clips` is moved into the document.
  std::int64_t total = 0;
  for (const ClipModel& c : clips) {
    total += std::chrono::duration_cast<std::chrono::milliseconds>(c.end).count() -
             std::chrono::duration_cast<std::chrono::milliseconds>(c.begin).count();
  }
  return VideoEditorOptions("0f6c8a52-0000-4000-8000-00000000000a", std::move(clips), ratio, ratioName,
                            std::chrono::milliseconds(total), "my playground", "Same as first input", std::move(infos),
                            padding);
}

void EditorTest::SetUp() {
  _folder = std::make_unique<test_support::AppFolder>();
  Cache::resetForTesting();
  test_support::awaitTask(Cache::init());
  Analytics::resetForTesting();
  ErrorCatcher::resetForTesting();
  // The settings box can be written only once the awaited init has finished.
  test_support::awaitTask(Cache::settingsBox().put("useLocalFfmpeg", "/usr/bin/ffmpeg"));
  test_support::awaitTask(Cache::settingsBox().put("useLocalMagick", "/usr/bin/convert"));
}

void EditorTest::TearDown() {
  ErrorCatcher::resetForTesting();
  // The cache is reset while its folder still exists; the folder goes last.
  Cache::resetForTesting();
  _folder.reset();
}

QString EditorTest::folder(const QString& name) const {
  const QString path = QDir(_folder->scratch()).filePath(name);
  QDir().mkpath(path);
  return path;
}

std::unique_ptr<VideoEditorProvider> RealPlayerTest::makeEditor() {
  VideoEditorServices s;
  s.makePlayer = [this] {
    MpvVideoPlayer::Options options;
    options.videoOutput = false;
    options.audioOutput = false;
    auto player = std::make_unique<MpvVideoPlayer>(options);
    // Taken before the move below empties `player`. The clip player then owns the object, so this
    // pointer is valid only as long as that owner lives.
    mpv = player.get();
    players.push_back(mpv);
    return std::make_unique<VideoClipPlayer>(std::move(player));
  };
  s.makeClock = [this] {
    auto fake = std::make_unique<test_support::FakePlayClock>();
    clock = fake.get();
    return fake;
  };
  // The path is taken by value so that the coroutine keeps its own copy.
  s.probe = [](QString path) -> QCoro::Task<std::optional<MediaInformation>> { co_return probe(path); };
  // Without the explicit reference return type the lambda would try to return a copy of the
  // database.
  s.database = []() -> AppDatabase& { return Cache::database(); };
  s.feedback = feedback;
  s.loadSettle = std::chrono::milliseconds(0);
  return std::make_unique<VideoEditorProvider>(std::nullopt, std::move(s));
}

}  // namespace editor_test
