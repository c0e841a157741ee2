/*
 * Supplies a video editor with a real player and an ffprobe-backed probe, and turns media files
 * into the clips and file information such an editor is opened with. Both the probe service and
 * wholeClips() run ffprobe through the blocking run() and parse its JSON the same way.
 */
#include "support/editor_services.h"

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include "models/clips_manager.h"
#include "providers/feedback.h"
#include "support/bench_helpers.h"
#include "utils/cache/cache.h"
#include "utils/json_read.h"
#include "utils/task_helper/media_information.h"
#include "widgets/player/mpv_video_player.h"
#include "widgets/player/video_clip_player.h"

namespace bench {

namespace {

// Written as a coroutine only to fit the service's type: it has no co_await, so it holds the
// thread until ffprobe ends.
QCoro::Task<std::optional<MediaInformation>> probeToEnd(QString path) {
  QByteArray json;
  if (!run(QStringLiteral("ffprobe"), probeArgs(path), &json)) co_return std::nullopt;
  co_return MediaInformation::fromJson(Json::parse(json.toStdString()));
}

}  // namespace

VideoEditorServices editorServices(bool drawPicture) {
  VideoEditorServices services;
  services.makePlayer = [drawPicture] {
    MpvVideoPlayer::Options options;
    options.videoOutput = drawPicture;
    options.audioOutput = false;
    return std::make_unique<VideoClipPlayer>(std::make_unique<MpvVideoPlayer>(options));
  };
  services.probe = [](QString path) { return probeToEnd(std::move(path)); };
  services.database = []() -> AppDatabase& { return Cache::database(); };
  services.feedback = std::make_shared<RecordingFeedback>();
  services.loadSettle = std::chrono::milliseconds(0);
  return services;
}

WholeClips wholeClips(const QStringList& files, QSizeF size) {
  WholeClips whole;
  for (const QString& path : files) {
    QByteArray json;
    run(QStringLiteral("ffprobe"), probeArgs(path), &json);
    const MediaInformation info = MediaInformation::fromJson(Json::parse(json.toStdString()));
    // Information is keyed by path: a file listed twice gives two clips but one entry here.
    whole.infos[path] = info;
    whole.clips.emplace_back(std::chrono::microseconds(0), info.duration(), QFileInfo(path).completeBaseName(), size,
                             info.duration(), path);
  }
  return whole;
}

std::chrono::microseconds totalLength(const std::vector<ClipModel>& clips) {
  std::chrono::microseconds total{0};
  // Each clip is brought to whole milliseconds before it is added, so the total can differ from a
  // sum of the exact lengths.
  for (const ClipModel& clip : clips) total += std::chrono::milliseconds(ClipsManager::lengthMs(clip));
  return total;
}

}  // namespace bench
