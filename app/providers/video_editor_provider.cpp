#include "providers/video_editor_provider.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include "models/app_database.h"
#include "models/media_kind.h"
#include "models/tool_catalogue.h"
#include "providers/feedback.h"
#include "providers/task_base.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/helpers.h"
#include "utils/plain_file_name.h"
#include "utils/task_helper/media_information.h"
#include "utils/task_helper/task_helper.h"

namespace {

const QString kTimeline = QStringLiteral("veTimeline");
const QString kVideo = QStringLiteral("veVideo");
const QString kButtonBar = QStringLiteral("veButtonBar");
const QString kCropArea = QStringLiteral("veCropArea");
const QString kAllClips = QStringLiteral("veAllClips");
const QString kEditor = QStringLiteral("videoEditor");

// The player layer's own words for a file it cannot play.
const QString kCannotPlay = QStringLiteral("This file cannot be played.");

constexpr double kSpeeds[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};

// Counts one of the editor's seeks while it is under way, however its coroutine ends.
class EditorSeekCount {
 public:
  EditorSeekCount(QObject* owner, int& count) : _owner(owner), _count(count) { ++_count; }
  ~EditorSeekCount() {
    if (_owner) --_count;
  }
  EditorSeekCount(const EditorSeekCount&) = delete;
  EditorSeekCount& operator=(const EditorSeekCount&) = delete;

 private:
  QPointer<QObject> _owner;
  int& _count;
};

}  // namespace

VideoEditorServices VideoEditorServices::standard(const TaskProviderBase* provider) {
  VideoEditorServices services;
  services.makePlayer = [] { return ClipPlayerFactory::create(); };
  services.makeClock = [] { return std::make_unique<QtPlayClock>(); };
  services.probe = [](QString path) { return TaskHelper::instance().runProbe(std::move(path)); };
  services.database = []() -> AppDatabase& { return Cache::database(); };
  services.feedback = makeDefaultFeedback();
  services.outputToDefault = provider && provider->changeOutputDirectoryToDefault();
  return services;
}

VideoEditorProvider::VideoEditorProvider(std::optional<VideoEditorOptions> document, VideoEditorServices services,
                                         QObject* parent)
    : QObject(parent), id(createUuidV4()), _services(std::move(services)) {
  _clock = _services.makeClock ? _services.makeClock() : std::make_unique<QtPlayClock>();
  if (!_services.feedback) _services.feedback = std::make_shared<RecordingFeedback>();
  if (_services.outputToDefault) outputPath = QStringLiteral("Default");
  if (!document) {
    isLoading = false;
    notify({kTimeline, kVideo, kButtonBar, kEditor});
    return;
  }
  // The playground is known by its id at once; the rest comes with init().
  id = document->id;
  // Started from the event loop: the page over this state is made and shown first, so the views
  // exist when the players open (a player opened without one never draws).
  QTimer::singleShot(0, this, [this, stored = std::move(*document)]() mutable { runUnawaited(init(std::move(stored))); });
}

VideoEditorProvider::~VideoEditorProvider() { dispose(); }

void VideoEditorProvider::setContext(QWidget* context) { _context = context; }

std::int64_t VideoEditorProvider::_ms(Duration value) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(value).count();
}

void VideoEditorProvider::_toast(const QString& message) {
  if (_services.feedback) _services.feedback->showErrorMessage(_context.data(), message);
}

const ClipModel* VideoEditorProvider::_currentClip() const {
  if (clipsManager.isEmpty() || currentIndex < 0 || currentIndex >= clipsManager.size()) return nullptr;
  return &clipsManager.at(currentIndex);
}

ClipPlayer* VideoEditorProvider::playerFor(const QString& path) const {
  for (const auto& [file, player] : _players) {
    if (file == path) return player.get();
  }
  return nullptr;
}

QSizeF VideoEditorProvider::pictureSize(const QString& path, QSizeF known) const {
  const auto isKnownSize = [](QSizeF size) { return size.width() > 0 && size.height() > 0; };
  const auto info = infos.find(path);
  const VideoStream* video = info == infos.end() ? nullptr : info->second.firstVideoStream();
  const ClipPlayer* player = playerFor(path);
  // A player may learn the picture size only with its first frame; the probe knows it already.
  const QSizeF reported = player && isKnownSize(player->videoSize()) ? player->videoSize() : known;
  if (!video) return reported;
  if (isKnownSize(reported)) return video->turnedUpright(reported);
  return QSizeF(video->displaySize());
}

ClipPlayer* VideoEditorProvider::videoController() const {
  const ClipModel* clip = _currentClip();
  return clip ? playerFor(clip->videoFilePath) : nullptr;
}

// ---- Document ----

QCoro::Task<bool> VideoEditorProvider::_openPlayer(QString path) {
  QPointer<VideoEditorProvider> self(this);
  std::unique_ptr<ClipPlayer> player;
  try {
    player = _services.makePlayer();
    emit playerCreated(path, player.get());
    QCoro::Task<void> opening = player->open(path);
    co_await std::move(opening);
  } catch (...) {
    ErrorCatcher::instance().reportException(std::current_exception());
    if (self) {
      unplayablePaths.insert(path);
      _toast(kCannotPlay);
    }
    co_return false;
  }
  if (!self || _disposed) co_return false;
  player->pause();
  unplayablePaths.remove(path);
  _players.emplace_back(path, std::move(player));
  co_return true;
}

QCoro::Task<void> VideoEditorProvider::init(VideoEditorOptions document) {
  QPointer<VideoEditorProvider> self(this);
  isLoading = true;
  outputPath = document.outputPath;
  // A stored project is outside input: only a plain name and a known fill go further.
  fileName = isPlainFileName(document.fileName) ? document.fileName : QStringLiteral("untitled playground");
  id = document.id;
  paddingColor = isPaddingColorText(document.paddingColor) ? document.paddingColor : QStringLiteral("blur");
  aspectRatio = document.aspectRatio > 0 && std::isfinite(document.aspectRatio) ? document.aspectRatio : 1.0;
  aspectRatioName = document.aspectRatioName;
  totalDuration = Duration(0);
  clipsManager = ClipsManager();
  try {
    for (ClipModel& clip : document.clips) {
      const QString path = clip.videoFilePath;
      clipsManager.insertClip(clipsManager.size(), std::move(clip));
      if (playerFor(path) || unplayablePaths.contains(path)) continue;
      QCoro::Task<bool> opening = _openPlayer(path);
      co_await std::move(opening);
      if (!self || _disposed) co_return;
    }
  } catch (...) {
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  currentIndex = 0;
  currentPosition = Duration(0);
  isPlaying = false;
  pixelsPerSecond = 20;
  scaleStartOffset = 0;
  dragOffset = 0;
  infos = std::move(document.infos);
  updateTotalDuration();
  // A player opens on its file's first frame; the first clip may have cut that one away.
  if (ClipPlayer* player = videoController()) {
    const EditorSeekCount counted(this, _seeksInFlight);
    QCoro::Task<void> seeking = player->seekTo(pictureTarget(0, clipsManager.at(0).begin));
    co_await std::move(seeking);
    if (!self || _disposed) co_return;
  }
  if (_services.loadSettle.count() > 0) {
    QCoro::Task<void> settle = TaskProviderBase::pauseFor(_services.loadSettle);
    co_await std::move(settle);
    if (!self || _disposed) co_return;
  }
  isLoading = false;
  notify({kTimeline, kVideo, kButtonBar, kEditor});
}

VideoEditorOptions VideoEditorProvider::options() const {
  return VideoEditorOptions(id, clipsManager.clips(), aspectRatio, aspectRatioName, totalDuration, fileName,
                            outputPath, infos, paddingColor);
}

QCoro::Task<void> VideoEditorProvider::saveToTheDb() {
  AppDatabase& database = _services.database();
  if (clipsManager.isEmpty()) {
    QCoro::Task<void> removal = database.deletePlaygrounds({id});
    co_await std::move(removal);
    co_return;
  }
  const QString json = QString::fromStdString(options().toJson().dump());
  QCoro::Task<void> saving = database.addToPlaygrounds(json, id);
  co_await std::move(saving);
}

// ---- Clips ----

QCoro::Task<void> VideoEditorProvider::addFile(QString path) {
  QPointer<VideoEditorProvider> self(this);
  const std::uint64_t focusSince = _fieldFocusCount;
  if (playerFor(path)) co_return;
  // The pickers list videos only, but a typed or dropped name comes as it is: a picture would
  // probe as a video of one frame and no length. A name of no kind at all is asked what it holds.
  const QString extension = ToolCatalogue::extensionOf(path);
  const bool named = ToolCatalogue::videoExtensions().contains(extension);
  const auto refuse = [this, &path] {
    _toast(namedFilesMessage({path}, QStringLiteral("is not a video file"), QStringLiteral("are not video files")));
  };
  if (!named && ToolCatalogue::isKnownExtension(extension)) {
    refuse();
    co_return;
  }
  QCoro::Task<std::optional<MediaInformation>> probing = _services.probe(path);
  const std::optional<MediaInformation> info = co_await std::move(probing);
  if (!self || _disposed) co_return;
  if (!named && (!info || MediaKind::of(*info) != InputKind::video)) {
    refuse();
    co_return;
  }
  if (!info) co_return;
  // Another call may have added it meanwhile.
  if (playerFor(path)) co_return;
  QCoro::Task<bool> opening = _openPlayer(path);
  const bool opened = co_await std::move(opening);
  if (!self || _disposed || !opened) co_return;
  infos[path] = *info;

  const Duration length = info->duration();
  const QSizeF size = pictureSize(path);
  ClipModel clip(Duration(0), length, QFileInfo(path).completeBaseName(), size, length, path);
  if (clipsManager.isEmpty()) currentIndex = 0;
  clipsManager.insertClip(clipsManager.size(), std::move(clip));
  updateTotalDuration();
  notify({kTimeline, kVideo, kButtonBar, kAllClips});
  _focusAfterAwait(focusSince);
}

QCoro::Task<void> VideoEditorProvider::deleteClip() {
  QPointer<VideoEditorProvider> self(this);
  const std::uint64_t focusSince = _fieldFocusCount;
  if (isPlaying || !_currentClip()) co_return;
  ++_moves;
  const int deleted = currentIndex;
  const QString path = clipsManager.at(deleted).videoFilePath;
  int users = 0;
  for (const ClipModel& clip : clipsManager.clips()) users += clip.videoFilePath == path ? 1 : 0;
  if (users == 1) {
    std::erase_if(_players, [&path](const auto& entry) { return entry.first == path; });
    infos.erase(path);
    unplayablePaths.remove(path);
  }
  clipsManager.removeClip(deleted);
  const int n = clipsManager.size();
  currentIndex = std::max(0, std::min(deleted, n - 1));
  if (n > 0) {
    currentPosition = std::chrono::milliseconds(clipsManager.getDurationBeforeClip(currentIndex));
    if (ClipPlayer* player = videoController()) {
      QCoro::Task<void> seeking = player->seekTo(pictureTarget(currentIndex, clipsManager.at(currentIndex).begin));
      co_await std::move(seeking);
      if (!self || _disposed) co_return;
    }
  } else {
    currentPosition = Duration(0);
    _players.clear();
    currentIndex = 0;
  }
  updateTotalDuration();
  notify({kTimeline, kVideo, kButtonBar, kCropArea, kEditor, kAllClips});
  _focusAfterAwait(focusSince);
}

void VideoEditorProvider::cutAtCurrentDuration() {
  if (isPlaying || !_currentClip()) return;
  const ClipModel& current = clipsManager.at(currentIndex);
  const std::int64_t start = clipsManager.getDurationBeforeClip(currentIndex);
  const std::int64_t beginMs = _ms(current.begin);
  std::int64_t cutMs = _ms(currentPosition) - start + beginMs;
  // Only a point strictly inside the clip makes two parts of positive length.
  if (cutMs <= beginMs || cutMs >= _ms(current.end)) return;
  if (const std::optional<ShownFrame> shown = _shownFrame()) {
    // Before the frame on screen, at its first millisecond: it starts the second part, and the
    // frame before it ends the first.
    if (shown->frame <= shown->clip.first) return;
    cutMs = shown->grid.startMs(shown->frame);
  }
  ++_moves;

  const bool isLast = currentIndex == clipsManager.size() - 1;
  clipsManager.splitClip(currentIndex, cutMs, isLast ? QStringLiteral("Asset 1") : QStringLiteral("asset"));
  ++currentIndex;
  updateTotalDuration();
  notify({kTimeline, kAllClips});
  focus();
}

void VideoEditorProvider::updateTotalDuration() {
  totalDuration = std::chrono::milliseconds(clipsManager.totalMs());
  notify({kButtonBar});
}

// ---- Position and playback ----

QCoro::Task<void> VideoEditorProvider::seek(Duration position) {
  QPointer<VideoEditorProvider> self(this);
  const std::uint64_t focusSince = _fieldFocusCount;
  if (clipsManager.isEmpty()) co_return;
  const std::uint64_t move = ++_moves;
  ClipPlayer* before = videoController();
  // While playing, the player of the clip left behind stops; the clip sought plays.
  const auto leaveBefore = [this, before] {
    if (!isPlaying || !before || before == videoController()) return;
    before->pause();
    before->setPlayEnd(std::nullopt);
  };
  if (position > totalDuration) {
    currentPosition = totalDuration;
    currentIndex = clipsManager.size() - 1;
    leaveBefore();
  } else {
    const int found = clipsManager.getClipModelIndexAtSeekTime(_ms(position));
    currentIndex = found < 0 ? 0 : found;
    currentPosition = position;
    leaveBefore();
    const Duration inFile = _inFile(currentIndex, position);
    if (isPlaying) {
      QCoro::Task<void> starting = _startClip(currentIndex, inFile, move);
      co_await std::move(starting);
      if (!self || _disposed) co_return;
    } else if (ClipPlayer* player = videoController()) {
      const EditorSeekCount counted(this, _seeksInFlight);
      QCoro::Task<void> seeking = player->seekTo(pictureTarget(currentIndex, inFile));
      co_await std::move(seeking);
      if (!self || _disposed) co_return;
    }
  }
  notify({kVideo, kButtonBar, kTimeline, kCropArea, kAllClips});
  _focusAfterAwait(focusSince);
}

void VideoEditorProvider::play() {
  if (isPlaying || clipsManager.isEmpty()) return;
  // At the end there is nothing left to play: it plays from the start.
  if (currentPosition >= totalDuration) {
    currentPosition = Duration(0);
    currentIndex = 0;
  }
  const int index = _clipPlayedAt(currentPosition);
  // Only clips of no length: nothing to play.
  if (index < 0) return;
  currentIndex = index;
  isPlaying = true;
  const Duration inFile = _inFile(index, currentPosition);
  runUnawaited(_startClip(index, inFile, ++_moves));
  _lastTickAt = _clock->now();
  _clock->start(kTick, [this] { _onTick(); });
  notify({kVideo, kTimeline, kButtonBar, kCropArea, kAllClips});
  focus();
}

int VideoEditorProvider::_clipPlayedAt(Duration position) const {
  const std::int64_t at = _ms(position);
  if (const ClipModel* clip = _currentClip()) {
    const std::int64_t start = clipsManager.getDurationBeforeClip(currentIndex);
    if (at >= start && at < start + ClipsManager::lengthMs(*clip)) return currentIndex;
  }
  // The index gives a shared boundary to the earlier clip; one millisecond on, it is the later
  // clip's (and a clip of no length owns none).
  return clipsManager.getClipModelIndexAtSeekTime(at + 1);
}

VideoEditorProvider::Duration VideoEditorProvider::_inFile(int index, Duration position) const {
  const ClipModel& clip = clipsManager.at(index);
  return std::chrono::milliseconds(_ms(position) - clipsManager.getDurationBeforeClip(index) + _ms(clip.begin));
}

QCoro::Task<void> VideoEditorProvider::_startClip(int index, Duration inFile, std::uint64_t move) {
  QPointer<VideoEditorProvider> self(this);
  const ClipModel& clip = clipsManager.at(index);
  const QString path = clip.videoFilePath;
  const Duration end = clip.end;
  ClipPlayer* player = playerFor(path);
  if (!player) co_return;
  {
    const EditorSeekCount counted(this, _seeksInFlight);
    QCoro::Task<void> seeking = player->seekTo(pictureTarget(index, inFile));
    co_await std::move(seeking);
  }
  if (!self || _disposed) co_return;
  // Stopped, moved elsewhere or deleted meanwhile: nothing more to start.
  if (!isPlaying || move != _moves || playerFor(path) != player) co_return;
  // The player stops by itself at the clip's end, so no frame after it is ever shown.
  player->setPlayEnd(end);
  if (player->speed() != playbackSpeed) player->setSpeed(playbackSpeed);
  player->play();
}

void VideoEditorProvider::_onTick() {
  const std::chrono::microseconds now = _clock->now();
  const std::chrono::microseconds passed = std::max(std::chrono::microseconds(0), now - _lastTickAt);
  _lastTickAt = now;
  // While a seek is under way the picture stays where it was, and so does the playhead.
  if (_seeksInFlight > 0 || !_currentClip()) return;
  const ClipModel& clip = clipsManager.at(currentIndex);
  const Duration start = std::chrono::milliseconds(clipsManager.getDurationBeforeClip(currentIndex));
  const Duration length = std::chrono::milliseconds(ClipsManager::lengthMs(clip));
  const Duration begin = std::chrono::milliseconds(_ms(clip.begin));
  // A tick may come late or after skipped ones: the playhead follows the picture, and where
  // there is none moving on (a player at its file's end, or none) it moves by the time that
  // really passed at the preview speed, never by a fixed step.
  Duration inClip = currentPosition - start;
  const ClipPlayer* player = videoController();
  if (player && player->isPlaying()) {
    inClip = player->position() - begin;
  } else {
    inClip += Duration(std::llround(static_cast<double>(passed.count()) * playbackSpeed));
    if (player) inClip = std::max(inClip, player->position() - begin);
  }
  // Forward only: the playhead never goes back while playing.
  currentPosition = std::max(currentPosition, start + std::clamp(inClip, Duration(0), length));
  if (inClip < length) {
    notify({kVideo, kTimeline, kButtonBar});
    return;
  }
  _leaveClip();
}

void VideoEditorProvider::_leaveClip() {
  const ClipModel& clip = clipsManager.at(currentIndex);
  // Stopped where the clip ends, and no longer held to that end for steps and other clips.
  if (ClipPlayer* outgoing = videoController()) {
    outgoing->pause();
    outgoing->setPlayEnd(std::nullopt);
  }
  currentPosition =
      std::chrono::milliseconds(clipsManager.getDurationBeforeClip(currentIndex) + ClipsManager::lengthMs(clip));
  const int next = _clipPlayedAt(currentPosition);
  if (next < 0) {
    _runOut();
    return;
  }
  runUnawaited(_enterClip(next, ++_moves));
}

QCoro::Task<void> VideoEditorProvider::_enterClip(int index, std::uint64_t move) {
  QPointer<VideoEditorProvider> self(this);
  const ClipModel& clip = clipsManager.at(index);
  const QString path = clip.videoFilePath;
  const Duration firstFrame = pictureTarget(index, clip.begin);
  const Duration end = clip.end;
  ClipPlayer* incoming = playerFor(path);
  if (incoming) {
    // Parts cut from one file may use different audio tracks.
    incoming->setAudioTrack(clip.audioTrackIndex);
    const EditorSeekCount counted(this, _seeksInFlight);
    QCoro::Task<void> seeking = incoming->seekTo(firstFrame);
    co_await std::move(seeking);
    if (!self || _disposed) co_return;
    // The user moved the playhead or changed the clips meanwhile: that place stands.
    if (move != _moves || index >= clipsManager.size() || playerFor(path) != incoming) co_return;
  }
  // The clip becomes current only now that its player shows its first frame: until then the
  // preview keeps the last frame of the clip before, never an old frame of this player's.
  currentIndex = index;
  currentPosition = std::chrono::milliseconds(clipsManager.getDurationBeforeClip(index));
  if (isPlaying && incoming) {
    incoming->setPlayEnd(end);
    if (incoming->speed() != playbackSpeed) incoming->setSpeed(playbackSpeed);
    incoming->play();
  }
  _lastTickAt = _clock->now();
  notify({kVideo, kTimeline, kButtonBar, kCropArea, kAllClips});
}

void VideoEditorProvider::_runOut() {
  // Played to the end: the playhead, the current clip and its picture go back to the start.
  isPlaying = false;
  _clock->stop();
  runUnawaited(seek(Duration(0)));
}

bool VideoEditorProvider::_picturePlays() const {
  const ClipPlayer* player = videoController();
  return player && _seeksInFlight == 0 && player->isPlaying();
}

VideoEditorProvider::Duration VideoEditorProvider::_pictureOnTimeline(bool toClipEnd) const {
  const ClipModel& clip = clipsManager.at(currentIndex);
  const Duration start = std::chrono::milliseconds(clipsManager.getDurationBeforeClip(currentIndex));
  Duration inClip = std::max(Duration(0), videoController()->position() - std::chrono::milliseconds(_ms(clip.begin)));
  if (toClipEnd) inClip = std::min(inClip, Duration(std::chrono::milliseconds(ClipsManager::lengthMs(clip))));
  return start + inClip;
}

QCoro::Task<void> VideoEditorProvider::changeIndex(int position) {
  if (position < 0 || position >= clipsManager.size()) co_return;
  if (position == currentIndex) {
    notify({kVideo, kTimeline, kButtonBar, kCropArea, kAllClips});
    co_return;
  }
  QCoro::Task<void> entering = _enterClip(position, ++_moves);
  co_await std::move(entering);
}

void VideoEditorProvider::stop() { _stopPlaying(isPlaying); }

void VideoEditorProvider::_stopPlaying(bool onPicture) {
  // Only a player that was moving on by itself tells where its picture stopped.
  const bool toPicture = onPicture && _picturePlays();
  if (ClipPlayer* player = videoController()) {
    player->pause();
    player->setPlayEnd(std::nullopt);
  }
  // The pause takes effect on a frame shown after the last tick: the playhead stays on it.
  if (toPicture) currentPosition = _pictureOnTimeline(true);
  isPlaying = false;
  _clock->stop();
  notify({kVideo, kTimeline, kButtonBar});
  focus();
}

QCoro::Task<void> VideoEditorProvider::toNextClip() {
  if (clipsManager.isEmpty()) return _toClip(0);
  const int last = clipsManager.size() - 1;
  if (currentIndex < last) return _toClip(currentIndex + 1);
  // There is no clip after the last: its end is as far as the step goes.
  return _toClip(last, ClipsManager::lengthMs(clipsManager.at(last)));
}

QCoro::Task<void> VideoEditorProvider::toPrevClip() {
  if (!_currentClip()) return _toClip(0);
  // Inside a clip the step goes back to the clip's own start first.
  if (_ms(currentPosition) > clipsManager.getDurationBeforeClip(currentIndex)) return _toClip(currentIndex);
  return _toClip(std::max(0, currentIndex - 1));
}

QCoro::Task<void> VideoEditorProvider::_toClip(int index, std::int64_t inClipMs) {
  QPointer<VideoEditorProvider> self(this);
  const std::uint64_t focusSince = _fieldFocusCount;
  if (clipsManager.isEmpty()) co_return;
  const bool wasPlaying = isPlaying;
  if (wasPlaying) stop();
  // On the clip's frame there, the playhead with it: at the clip's start the clip stays current
  // although the index gives that time to the clip before.
  currentIndex = index;
  const ClipModel& clip = clipsManager.at(index);
  currentPosition = std::chrono::milliseconds(clipsManager.getDurationBeforeClip(index) + inClipMs);
  ++_moves;
  if (ClipPlayer* player = videoController()) {
    const EditorSeekCount counted(this, _seeksInFlight);
    QCoro::Task<void> seeking =
        player->seekTo(pictureTarget(index, std::chrono::milliseconds(_ms(clip.begin) + inClipMs)));
    co_await std::move(seeking);
    if (!self || _disposed) co_return;
  }
  // At the playground's end nothing is left to play on.
  if (wasPlaying && currentPosition < totalDuration) play();
  notify({kTimeline, kVideo, kButtonBar, kAllClips, kCropArea});
  _focusAfterAwait(focusSince);
}

QCoro::Task<void> VideoEditorProvider::toNextFrame() { return _stepFrame(true); }

QCoro::Task<void> VideoEditorProvider::toPrevFrame() { return _stepFrame(false); }

std::optional<FrameGrid> VideoEditorProvider::frameGrid(int index) const {
  if (index < 0 || index >= clipsManager.size()) return std::nullopt;
  const auto found = infos.find(clipsManager.at(index).videoFilePath);
  if (found == infos.end()) return std::nullopt;
  return FrameGrid::of(found->second);
}

VideoEditorProvider::Duration VideoEditorProvider::pictureTarget(int index, Duration inFile) const {
  if (const std::optional<ShownFrame> shown = _frameAt(index, _ms(inFile))) return shown->grid.start(shown->frame);
  const ClipModel& clip = clipsManager.at(index);
  const std::int64_t beginMs = _ms(clip.begin);
  return std::chrono::milliseconds(std::clamp(_ms(inFile), beginMs, std::max(beginMs, _ms(clip.end) - 1)));
}

std::optional<VideoEditorProvider::ShownFrame> VideoEditorProvider::_frameAt(int index, std::int64_t inFileMs) const {
  const std::optional<FrameGrid> grid = frameGrid(index);
  if (!grid) return std::nullopt;
  const ClipModel& clip = clipsManager.at(index);
  const std::optional<FrameGrid::Frames> frames = grid->framesOf(_ms(clip.begin), _ms(clip.end));
  if (!frames) return std::nullopt;
  return ShownFrame{std::clamp(grid->frameAt(inFileMs), frames->first, frames->last), *frames, *grid};
}

std::optional<VideoEditorProvider::ShownFrame> VideoEditorProvider::_shownFrame() const {
  const ClipModel* clip = _currentClip();
  if (!clip) return std::nullopt;
  return _frameAt(currentIndex,
                  _ms(currentPosition) - clipsManager.getDurationBeforeClip(currentIndex) + _ms(clip->begin));
}

QCoro::Task<void> VideoEditorProvider::_stepFrame(bool forward) {
  QPointer<VideoEditorProvider> self(this);
  const std::uint64_t focusSince = _fieldFocusCount;
  if (isPlaying || !_currentClip()) co_return;
  if (const std::optional<ShownFrame> shown = _shownFrame()) {
    // On the clip's edge the next frame is the neighbouring clip's: the file's own next frame
    // lies outside the clip.
    if (forward ? shown->frame >= shown->clip.last : shown->frame <= shown->clip.first) {
      QCoro::Task<void> crossing = _stepIntoClip(forward);
      co_await std::move(crossing);
      co_return;
    }
    // To the neighbouring frame's first millisecond, by the frames that cuts and the export
    // count: the playhead moves at once, so a held key steps on from there.
    const std::int64_t frame = shown->frame + (forward ? 1 : -1);
    QCoro::Task<void> moving =
        _toClip(currentIndex, shown->grid.startMs(frame) - _ms(clipsManager.at(currentIndex).begin));
    co_await std::move(moving);
    co_return;
  }
  // Without a known rate the player steps by the file's own frames.
  ClipPlayer* player = videoController();
  if (!player) co_return;
  const int index = currentIndex;
  const QString path = clipsManager.at(index).videoFilePath;
  const std::uint64_t move = ++_moves;
  QCoro::Task<std::optional<Duration>> stepping = forward ? player->stepForward() : player->stepBackward();
  const std::optional<Duration> answer = co_await std::move(stepping);
  if (!self || _disposed || !_currentClip()) co_return;
  // The playhead moved or the clips changed meanwhile: that place stands.
  if (move != _moves || index != currentIndex || clipsManager.at(index).videoFilePath != path) co_return;
  const ClipModel& clip = clipsManager.at(index);
  // No step at the file's first or last frame, or one out of the clip: the neighbouring clip's
  // frame is next. (The file's first frame, at 0, is a place like any other.)
  if (!answer || _ms(*answer) < _ms(clip.begin) || _ms(*answer) >= _ms(clip.end)) {
    QCoro::Task<void> crossing = _stepIntoClip(forward);
    co_await std::move(crossing);
    co_return;
  }
  currentPosition =
      std::chrono::milliseconds(clipsManager.getDurationBeforeClip(index) + _ms(*answer) - _ms(clip.begin));
  notify({kButtonBar});
  _focusAfterAwait(focusSince);
}

QCoro::Task<void> VideoEditorProvider::_stepIntoClip(bool forward) {
  const int target = forward ? currentIndex + 1 : currentIndex - 1;
  if (target < 0 || target >= clipsManager.size()) {
    notify({kButtonBar});
    focus();
    co_return;
  }
  std::int64_t inClipMs = 0;
  if (!forward) {
    // The previous clip's last frame, at its first millisecond.
    const ClipModel& clip = clipsManager.at(target);
    const std::optional<ShownFrame> last = _frameAt(target, _ms(clip.end));
    inClipMs = last ? last->grid.startMs(last->frame) - _ms(clip.begin)
                    : std::max<std::int64_t>(0, ClipsManager::lengthMs(clip) - 1);
  }
  QCoro::Task<void> moving = _toClip(target, inClipMs);
  co_await std::move(moving);
}

void VideoEditorProvider::focus() {
  emit focusRequested();
  notify({kTimeline});
}

void VideoEditorProvider::_focusAfterAwait(std::uint64_t fieldFocusCount) {
  // A slow seek must not pull the focus out of a field the user clicked into meanwhile.
  if (fieldFocusCount == _fieldFocusCount) {
    focus();
  } else {
    notify({kTimeline});
  }
}

// ---- Markers ----

void VideoEditorProvider::addMarker(Duration time) {
  if (isPlaying) return;
  markers.insert(time);
  notify({kTimeline});
}

void VideoEditorProvider::removeMarker(Duration time) {
  markers.erase(time);
  notify({kTimeline});
}

// ---- Crop and ratio ----

void VideoEditorProvider::addCropToAsset() {
  if (!_currentClip()) return;
  ClipModel& clip = clipsManager.at(currentIndex);
  const QSizeF video = pictureSize(clip.videoFilePath, clip.size);
  if (video.width() <= 0 || video.height() <= 0) return;
  const QSizeF preview(kPreviewWidth * (video.width() / video.height()), kPreviewWidth);
  const QSizeF inner = adjustAspectRatio(preview, aspectRatio);
  const QPointF corner = getInnerRectOffset(preview, inner);
  clip.cropSize = getRelativeSmallSize(preview, video, inner);
  clip.cropOffset = QPointF(corner.x() / preview.width() * video.width(), corner.y() / preview.height() * video.height());
  notify({kCropArea, kVideo, kButtonBar});
  focus();
}

void VideoEditorProvider::removeCropToAsset() {
  if (!_currentClip()) return;
  ClipModel& clip = clipsManager.at(currentIndex);
  clip.cropSize.reset();
  clip.cropOffset.reset();
  notify({kCropArea, kVideo, kButtonBar});
  focus();
}

void VideoEditorProvider::chooseRatio(const QString& name, double value) {
  aspectRatio = value;
  aspectRatioName = name;
  if (_currentClip()) {
    clipsManager.at(currentIndex).cropSize.reset();
    addCropToAsset();
  }
  notify({kVideo, kCropArea});
}

void VideoEditorProvider::toggleLockAspectRatio() {
  lockAspectRatio = !lockAspectRatio;
  notify({kVideo, kCropArea});
}

// ---- Speed and audio track ----

double VideoEditorProvider::speedAfter(double speed) {
  const auto* found = std::find(std::begin(kSpeeds), std::end(kSpeeds), speed);
  if (found == std::end(kSpeeds) || found + 1 == std::end(kSpeeds)) return kSpeeds[0];
  return *(found + 1);
}

void VideoEditorProvider::nextSpeed() {
  playbackSpeed = speedAfter(playbackSpeed);
  if (ClipPlayer* player = videoController()) player->setSpeed(playbackSpeed);
  notify({kButtonBar});
}

void VideoEditorProvider::chooseAudioTrack(int index) {
  if (!_currentClip() || index < 0) return;
  clipsManager.at(currentIndex).audioTrackIndex = index;
  if (ClipPlayer* player = videoController()) player->setAudioTrack(index);
  notify({kButtonBar, kVideo});
}

// ---- Zoom and width ----

void VideoEditorProvider::scaleStart() {
  scaleStartPixelsPerSecond = pixelsPerSecond;
  scaleStartOffset = timelineOffset;
}

void VideoEditorProvider::scaleUpdate(double value, bool isScale) {
  const double start = scaleStartPixelsPerSecond > 0 ? scaleStartPixelsPerSecond : pixelsPerSecond;
  pixelsPerSecond =
      isScale ? std::clamp(start * value, _services.zoomLowerBound, _services.zoomUpperBound) : value;
  const double maxOffset = std::max(0.0, getWidth() - timelineViewportWidth);
  timelineOffset = std::clamp(scaleStartOffset * pixelsPerSecond / start, 0.0, maxOffset);
  notify({kTimeline, kButtonBar, kAllClips});
}

void VideoEditorProvider::setTimelineOffset(double offset) {
  timelineOffset = offset;
  notifyTimeline();
}

double VideoEditorProvider::getWidth() const {
  return static_cast<double>(_ms(totalDuration)) * pixelsPerSecond / 1000.0 + 500;
}

// ---- Keys and teardown ----

void VideoEditorProvider::notify(const QStringList& keys) {
  TaskProviderBase::mergeRebuildKeys(rebuildKeys, keys);
  emit changed();
}

void VideoEditorProvider::notifyTimeline() { notify({kTimeline}); }

bool VideoEditorProvider::shouldRebuild(const QString& key) {
  return TaskProviderBase::consumeRebuildKey(rebuildKeys, key);
}

void VideoEditorProvider::dispose() {
  if (_disposed) return;
  _disposed = true;
  if (_clock) _clock->stop();
  isPlaying = false;
  // One after another, in the order they were made.
  for (auto& entry : _players) entry.second.reset();
  _players.clear();
}
