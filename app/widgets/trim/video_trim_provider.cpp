/*
 * Drives a video player inside the trim range and copies its position to the playhead. The
 * constructor starts the opening as a coroutine, and while `_isLoading` is set, play, frame steps
 * and player seeks are held back. During play a ticker reads the position and stops once it passes
 * the range's end. The object can go away during a wait, so coroutines that use it afterwards
 * check a QPointer first.
 */
#include "widgets/trim/video_trim_provider.h"

#include <exception>

#include <QPointer>

#include <qcoro/qcorotimer.h>

#include "utils/error_catcher/error_catcher.h"
#include "widgets/player/player_types.h"
#include "widgets/player/video_player.h"
#include "widgets/trim/play_ticker.h"

namespace {

TimelineConfig videoTrimConfig(std::function<double()> lowerBound) {
  TimelineConfig config;
  config.labelTop = 16;
  config.markerLineHeight = 156;
  config.deleteButtonPlace = TimelineConfig::DeleteButtonPlace::top35;
  config.deleteRemovesMarker = true;
  config.zoomSliderDivisions = 820;
  config.lowerBound = std::move(lowerBound);
  return config;
}

// A seek of a player that may be released meanwhile: that failure is no error.
QCoro::Task<void> seekQuietly(QCoro::Task<void> seek) {
  try {
    co_await std::move(seek);
  } catch (const PlayerError&) {
  }
}

}  // namespace

// The bound is a lambda that reads fileDuration() at each call, so it follows the length the
// player reports after opening.
VideoTrimProvider::VideoTrimProvider(QString path, Duration fileDuration, Duration end, Duration start,
                                     std::unique_ptr<VideoPlayer> player, std::unique_ptr<PlayTicker> ticker,
                                     QObject* parent)
    : TrimProviderBase(fileDuration, end, start,
                       videoTrimConfig([this] { return Timeline::videoTrimLowerBound(this->fileDuration()); }), parent),
      _player(std::move(player)),
      _ticker(std::move(ticker)) {
  // Comes last because the coroutine runs at once up to its first wait, and it uses the members
  // set above.
  runUnawaited(loadVideo(std::move(path)));
}

VideoTrimProvider::~VideoTrimProvider() { dispose(); }

QCoro::Task<void> VideoTrimProvider::loadVideo(QString path) {
  fitZoom();
  QPointer<VideoTrimProvider> self(this);
  // One turn of the event loop first: the page that shows this state makes the player's view
  // right after, and the player draws only into a view that exists when it opens.
  QCoro::Task<void> turn = QCoro::sleepFor(std::chrono::milliseconds(0));
  co_await std::move(turn);
  // `self` is tested first: once the object is gone, `_player` may not be read either.
  if (!self || !_player) co_return;
  try {
    QCoro::Task<void> open = _player->open(path);
    co_await std::move(open);
    if (!self || !_player) co_return;
    setFileDuration(_player->duration());
    _player->setLooping(true);
  } catch (const std::exception& e) {
    if (!self || !_player) co_return;
    _failure = QString::fromUtf8(e.what());
    if (_failure->isEmpty()) _failure = QStringLiteral("This file cannot be opened.");
  }
  // Reached after a failure too. From then on `_failure`, not the loading flag, keeps play() and
  // seekPlayer() away from the player.
  _isLoading = false;
  notify();
}

bool VideoTrimProvider::isPlaying() const { return _player && _player->isPlaying(); }

void VideoTrimProvider::togglePlay() {
  if (isPlaying()) {
    stop();
  } else {
    play();
  }
}

void VideoTrimProvider::play() {
  // `_starting` covers the wait for the seek, when the player is not yet playing; without it a
  // second call would start a second coroutine.
  if (isPlaying() || _starting || !_player || _isLoading || _failure) return;
  runUnawaited(startPlaying());
}

QCoro::Task<void> VideoTrimProvider::startPlaying() {
  QPointer<VideoTrimProvider> self(this);
  _starting = true;
  // The seek is awaited so the first tick reads the new position, not the one before it.
  if (_player->position() < start() || end() < _player->position()) {
    // With a range of 2 s to 5 s, a player at 6 s goes back to 2 s, while one at 3 s plays on from
    // there.
    QCoro::Task<void> seek = _player->seekTo(start());
    try {
      // A failed seek is ignored, and playing starts from wherever the player stands.
      co_await std::move(seek);
    } catch (const PlayerError&) {
    }
    if (!self || !_player) co_return;
  }
  _starting = false;
  _player->play();
  _ticker->start(kTick, [this] { tick(); });
  notify();
  focus();
}

void VideoTrimProvider::tick() {
  if (!_player) return;
  setPosition(_player->position());
  // The end itself still belongs to the range: with an end of 5 s, a tick at 5 s plays on, and the
  // first one past it sends the player to the start and pauses it.
  if (end() < position()) {
    seekPlayer(start());
    stop();
  }
  notify();
}

void VideoTrimProvider::stop() {
  if (_player) _player->pause();
  _ticker->cancel();
  notify();
  focus();
}

QCoro::Task<void> VideoTrimProvider::toNextFrame() { return step(true); }

QCoro::Task<void> VideoTrimProvider::toPrevFrame() { return step(false); }

QCoro::Task<void> VideoTrimProvider::step(bool forward) {
  // Steps work only while paused. They are not held to the range; play() returns to the start if
  // one has left it.
  if (isPlaying() || !_player || _isLoading) co_return;
  QPointer<VideoTrimProvider> self(this);
  QCoro::Task<std::optional<PlayerDuration>> stepping = forward ? _player->stepForward() : _player->stepBackward();
  std::optional<PlayerDuration> moved;
  try {
    moved = co_await std::move(stepping);
  } catch (const PlayerError&) {
  }
  // The player is not used after the wait, so only the object itself is checked.
  if (!self) co_return;
  // `moved` stays empty when the step fails or reports no position, and the playhead then keeps
  // its place.
  if (moved) setPosition(*moved);
  notify();
}

bool VideoTrimProvider::handleKey(int key, bool autoRepeat) {
  switch (key) {
    case Qt::Key_Space:
      if (!autoRepeat) togglePlay();
      return true;
    case Qt::Key_Left:
      // Not waited for, and repeats are not filtered, so a held arrow requests a step each time.
      runUnawaited(toPrevFrame());
      return true;
    case Qt::Key_Right:
      runUnawaited(toNextFrame());
      return true;
    case Qt::Key_M:
      addMarker(position());
      return true;
    default:
      return false;
  }
}

void VideoTrimProvider::seekPlayer(Duration time) {
  // While loading or after a failure the seek is dropped, not queued; the caller's playhead can
  // still move.
  if (_player && !_isLoading && !_failure) runUnawaited(seekQuietly(_player->seekTo(time)));
}

void VideoTrimProvider::dispose() {
  // The ticker goes first because its callback holds this object. Notifications end before the
  // player is released, and the empty `_player` then tells waiting coroutines to give up.
  if (_ticker) _ticker->cancel();
  endNotifying();
  _player.reset();
}
