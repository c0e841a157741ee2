/*
 * Adapts a VideoPlayer to the ClipPlayer interface by forwarding each call to the player it owns,
 * which must not be null. It keeps no playback state of its own, so positions, speeds and step
 * results are the wrapped player's answers.
 */
#include "widgets/player/video_clip_player.h"

#include <utility>

#include "widgets/player/player_factory.h"
#include "widgets/player/video_player.h"

VideoClipPlayer::VideoClipPlayer(std::unique_ptr<VideoPlayer> player) : _player(std::move(player)) {}

VideoClipPlayer::~VideoClipPlayer() = default;

QCoro::Task<void> VideoClipPlayer::open(QString path) { return _player->open(std::move(path)); }

void VideoClipPlayer::play() { _player->play(); }

void VideoClipPlayer::pause() { _player->pause(); }

bool VideoClipPlayer::isPlaying() const { return _player->isPlaying(); }

ClipPlayer::Duration VideoClipPlayer::position() const { return _player->position(); }

QCoro::Task<void> VideoClipPlayer::seekTo(Duration position) { return _player->seekTo(position); }

void VideoClipPlayer::setSpeed(double speed) { _player->setSpeed(speed); }

double VideoClipPlayer::speed() const { return _player->speed(); }

void VideoClipPlayer::setPlayEnd(std::optional<Duration> end) { _player->setPlayEnd(end); }

// Passed on as a list of one; by VideoPlayer's contract an index without a stream, such as -1,
// turns the sound off.
void VideoClipPlayer::setAudioTrack(int index) { _player->setActiveAudioTracks({index}); }

QCoro::Task<std::optional<ClipPlayer::Duration>> VideoClipPlayer::stepForward() { return _player->stepForward(); }

QCoro::Task<std::optional<ClipPlayer::Duration>> VideoClipPlayer::stepBackward() { return _player->stepBackward(); }

QSizeF VideoClipPlayer::videoSize() const { return QSizeF(_player->size()); }

QWidget* VideoClipPlayer::createView(QWidget* parent) { return _player->createView(parent); }

// The video player is created when the maker runs, not here, so a video maker set after install()
// still takes effect.
void VideoClipPlayer::install() {
  ClipPlayerFactory::setMaker(
      [] { return std::make_unique<VideoClipPlayer>(PlayerFactory::createVideoPlayer()); });
}
