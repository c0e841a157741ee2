/*
 * Runs playback of one video: it opens the file, holds the track lists and choices, and turns keys
 * and pointer moves into calls on the player and the window. The screen learns of new state
 * through changed. The player can be absent, and finishClose releases it, so methods check it
 * before use. Coroutines may resume after the controller is deleted; those that then touch members
 * check a QPointer first. Both ways of closing meet in finishClose, which ends with
 * closeRequested.
 */
#include "screens/viewers/video_player_controller.h"

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "screens/viewers/one_shot_timer.h"
#include "screens/viewers/viewer_window.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/helpers.h"
#include "widgets/player/video_player.h"

VideoPlayerController::VideoPlayerController(QString path, std::unique_ptr<VideoPlayer> player,
                                             std::unique_ptr<OneShotTimer> hideTimer,
                                             std::shared_ptr<ViewerWindow> window, QObject* parent)
    : QObject(parent), _path(std::move(path)), _player(std::move(player)), _hideTimer(std::move(hideTimer)),
      _window(std::move(window)) {
  // The player's own changes pass straight on as this object's signal.
  if (_player) connect(_player.get(), &VideoPlayer::changed, this, &VideoPlayerController::changed);
}

VideoPlayerController::~VideoPlayerController() {
  if (_hideTimer) _hideTimer->cancel();
}

QCoro::Task<void> VideoPlayerController::start() {
  QPointer<VideoPlayerController> self(this);
  if (!_player) co_return;
  try {
    QCoro::Task<void> opened = _player->open(_path);
    co_await std::move(opened);
  } catch (const std::exception& error) {
    if (!self) co_return;
    _failure = QString::fromUtf8(error.what());
    emit changed();
    co_return;
  }
  // During the wait the controller may have been deleted, or finishClose may have released the
  // player.
  if (!self || !_player) co_return;
  const PlayerMediaInfo info = _player->mediaInfo();
  _audioTracks = buildTracks(info.audioStreams);
  _subtitleTracks = buildTracks(info.subtitleStreams);
  _player->setLooping(true);
  _player->play();
  emit changed();
}

QList<QVariantMap> VideoPlayerController::buildTracks(const QList<PlayerStream>& streams) {
  QList<QVariantMap> tracks;
  for (const PlayerStream& stream : streams) {
    const QString language = stream.metadata.value(QStringLiteral("language"));
    tracks << QVariantMap{{QStringLiteral("name"), language.isEmpty() ? QStringLiteral("und") : language}};
  }
  // Streams "eng" and one without a language give eng, und, None at 0, 1 and 2, so choosing None
  // hands the player index 2, which no stream has. Without streams the list stays empty.
  if (!streams.isEmpty()) tracks << QVariantMap{{QStringLiteral("name"), QStringLiteral("None")}};
  return tracks;
}

void VideoPlayerController::choose(QList<QVariantMap>& list, int& choice, const QVariantMap& track, bool audio) {
  // The picker hands back the entry itself; the first equal entry is the one (names may repeat,
  // and then the first of them is chosen, as a lookup by value gives).
  const int position = int(list.indexOf(track));
  // An entry that is not in the list leaves the choice and the player alone.
  if (position < 0) return;
  choice = position;
  emit changed();
  if (!_player) return;
  if (audio) {
    _player->setActiveAudioTracks({position});
  } else {
    _player->setActiveSubtitleTracks({position});
  }
}

void VideoPlayerController::chooseAudioTrack(const QVariantMap& track) { choose(_audioTracks, _audioChoice, track, true); }

void VideoPlayerController::chooseSubtitleTrack(const QVariantMap& track) {
  choose(_subtitleTracks, _subtitleChoice, track, false);
}

bool VideoPlayerController::isPlaying() const { return _player && _player->isPlaying(); }

void VideoPlayerController::playOrPause() {
  if (!_player) return;
  if (_player->isPlaying()) {
    _player->pause();
  } else {
    _player->play();
  }
  emit changed();
}

void VideoPlayerController::seekBy(std::chrono::seconds seconds) {
  if (!_player || !_player->isInitialized()) return;
  runUnawaited(_player->seekTo(_player->position() + seconds));
}

void VideoPlayerController::seekToFraction(double fraction) {
  // std::clamp would let a NaN through, and llround has no defined result for one.
  if (!_player || !_player->isInitialized() || !std::isfinite(fraction)) return;
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  // A duration count of 1000 at fraction 0.25 seeks to 250.
  runUnawaited(_player->seekTo(PlayerDuration(std::llround(double(_player->duration().count()) * clamped))));
}

double VideoPlayerController::volume() const { return _player ? _player->volume() : 1.0; }

// Cycles 1, 0.5, 0 and back to 1. Values in between join the cycle: 0.7 goes to 0.5, and 0.3 goes
// to 1.
double VideoPlayerController::nextVolume(double volume) {
  if (volume < 0.5) return 1.0;
  if (volume > 0.5) return 0.5;
  return 0.0;
}

// Exactly 0.5 counts as down, so the three steps of the cycle show three different icons.
Icon VideoPlayerController::volumeIcon(double volume) {
  if (volume > 0.5) return StockIcon::volumeUp;
  if (volume == 0) return StockIcon::volumeOff;
  return StockIcon::volumeDown;
}

void VideoPlayerController::cycleVolume() { setVolume(nextVolume(volume())); }

void VideoPlayerController::setVolume(double volume) {
  if (!_player) return;
  _player->setVolume(std::clamp(volume, 0.0, 1.0));
  emit changed();
}

void VideoPlayerController::pointerMoved() {
  const bool wasHover = _hover;
  _hover = true;
  if (_hideTimer) {
    QPointer<VideoPlayerController> self(this);
    // Each move starts the delay anew, which replaces the pending hide.
    _hideTimer->start(kHideDelay, [self] {
      if (!self) return;
      self->_hover = false;
      emit self->changed();
    });
  }
  // Announced only when the pointer had been idle, so a run of moves does not send a signal for
  // each one.
  if (!wasHover) emit changed();
}

// While nothing plays the controls stay, even after the hide delay; pointerVisible follows the
// hover flag alone.
bool VideoPlayerController::controlsVisible() const { return _hover || !isPlaying(); }

// Holding an arrow keeps stepping, as each repeat seeks again. Repeats of Space, F and Escape do
// nothing but still count as taken, so a held key neither flips the state back and forth nor gets
// reported as unhandled.
bool VideoPlayerController::handleKey(int key, bool autoRepeat) {
  switch (key) {
    case Qt::Key_Space:
      if (!autoRepeat) playOrPause();
      return true;
    case Qt::Key_Left:
      seekBy(-kStep);
      return true;
    case Qt::Key_Right:
      seekBy(kStep);
      return true;
    case Qt::Key_F:
      if (!autoRepeat) runUnawaited(toggleFullScreen());
      return true;
    case Qt::Key_Escape:
      if (!autoRepeat) runUnawaited(escape());
      return true;
    default:
      return false;
  }
}

QCoro::Task<void> VideoPlayerController::toggleFullScreen() {
  if (!_window) co_return;
  // A copy of its own keeps the window alive if the controller is deleted during a wait; nothing
  // after the waits touches a member.
  std::shared_ptr<ViewerWindow> window = _window;
  QCoro::Task<bool> asked = window->isFullScreen();
  const bool full = co_await std::move(asked);
  QCoro::Task<void> set = window->setFullScreen(!full);
  co_await std::move(set);
}

QCoro::Task<void> VideoPlayerController::escape() {
  if (!_window || _closing) co_return;
  QPointer<VideoPlayerController> self(this);
  std::shared_ptr<ViewerWindow> window = _window;
  QCoro::Task<bool> asked = window->isFullScreen();
  const bool full = co_await std::move(asked);
  if (!self) co_return;
  // In full screen, Escape only leaves it; closing takes another press.
  if (full) {
    QCoro::Task<void> off = window->setFullScreen(false);
    co_await std::move(off);
    co_return;
  }
  // Set only once closing is certain, because an Escape that just left full screen must not block
  // a later close.
  _closing = true;
  QCoro::Task<void> normal = window->toNormalSize();
  co_await std::move(normal);
  if (self) self->finishClose();
}

QCoro::Task<void> VideoPlayerController::close() {
  if (_closing) co_return;
  // Set before the first wait, so a second call returns at once.
  _closing = true;
  QPointer<VideoPlayerController> self(this);
  std::shared_ptr<ViewerWindow> window = _window;
  if (window) {
    // A window left in full screen would not take the normal size.
    QCoro::Task<bool> asked = window->isFullScreen();
    const bool full = co_await std::move(asked);
    if (full) {
      QCoro::Task<void> off = window->setFullScreen(false);
      co_await std::move(off);
    }
    QCoro::Task<void> normal = window->toNormalSize();
    co_await std::move(normal);
  }
  if (self) self->finishClose();
}

void VideoPlayerController::finishClose() {
  // An escape still asking about full screen can overlap with close, and both then arrive here;
  // the second one stops.
  if (_closed) return;
  _closed = true;
  if (_hideTimer) _hideTimer->cancel();
  // Playback stops and libmpv's threads end here, not when the page has faded out.
  if (_player) disconnect(_player.get(), nullptr, this, nullptr);
  // The signals were disconnected first, so nothing the player emits while it is torn down reaches
  // the screen.
  _player.reset();
  emit closeRequested();
}

// Without a player the readout shows a zero duration, as durationText does.
QString VideoPlayerController::positionText() const {
  return DurationExtension::fmt(_player ? _player->position() : PlayerDuration(0));
}

QString VideoPlayerController::durationText() const {
  return DurationExtension::fmt(_player ? _player->duration() : PlayerDuration(0));
}
