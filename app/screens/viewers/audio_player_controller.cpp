/*
 * Drives one AudioPlayer and keeps the last position and duration it reported, so the text and
 * slider getters work from these copies. Each `changed` tells listeners to read the getters again.
 * Once close has released the player, the playback methods do nothing, while the copies stay
 * readable.
 */
#include "screens/viewers/audio_player_controller.h"

#include <cmath>

#include <QPointer>

#include "utils/error_catcher/error_catcher.h"
#include "utils/helpers.h"
#include "widgets/player/audio_player.h"

AudioPlayerController::AudioPlayerController(QString path, std::unique_ptr<AudioPlayer> player, QObject* parent)
    : QObject(parent), _path(std::move(path)), _player(std::move(player)) {
  // A null player leaves the controller closed from the start.
  if (!_player) return;
  connect(_player.get(), &AudioPlayer::positionChanged, this, [this](PlayerDuration position) {
    _position = position;
    emit changed();
  });
  connect(_player.get(), &AudioPlayer::playingChanged, this, &AudioPlayerController::changed);
  connect(_player.get(), &AudioPlayer::durationChanged, this, [this] {
    // A report without a duration keeps the last known one.
    if (_player && _player->duration()) _duration = _player->duration();
    emit changed();
  });
}

AudioPlayerController::~AudioPlayerController() { close(); }

QCoro::Task<void> AudioPlayerController::start() {
  if (!_player) co_return;
  QPointer<AudioPlayerController> self(this);
  try {
    QCoro::Task<void> opened = _player->setSource(_path);
    co_await std::move(opened);
  } catch (const std::exception& error) {
    if (self) {
      _failure = QString::fromUtf8(error.what());
      emit changed();
    }
    throw;
  }
  // The wait may have outlived the controller, or close may have released the player meanwhile.
  if (!self || !_player) co_return;
  _player->setVolume(1.0);
  _player->resume();
  _duration = _player->duration();
  emit changed();
}

bool AudioPlayerController::isPlaying() const { return _player && _player->isPlaying(); }

QString AudioPlayerController::timeText() const {
  const QString length = _duration ? DurationExtension::fmt(*_duration) : QStringLiteral("--:--");
  if (!_position) return QStringLiteral("00:00 / ") + length;
  return DurationExtension::fmt(*_position) + QStringLiteral(" / ") + length;
}

int AudioPlayerController::sliderValue() const {
  if (!_position) return 0;
  return int(std::chrono::duration_cast<std::chrono::seconds>(*_position).count());
}

int AudioPlayerController::sliderMaximum() const {
  if (!_duration) return 0;
  // Truncated like sliderValue, so the ends meet: position 200.7 s of 200.9 s gives 200 of 200.
  return int(std::chrono::duration_cast<std::chrono::seconds>(*_duration).count());
}

PlayerDuration AudioPlayerController::seekTarget(double sliderValue) {
  // NaN, infinities and negatives go to the start, as llround has no usable result for the first
  // two. Otherwise 12.4 gives 12 s and 12.5 gives 13 s.
  if (!std::isfinite(sliderValue) || sliderValue < 0) return PlayerDuration(0);
  return std::chrono::seconds(std::llround(sliderValue));
}

void AudioPlayerController::seekFromSlider(double sliderValue) {
  if (!_player) return;
  // _position is left alone; the slider value follows when the player reports its new position.
  runUnawaited(_player->seek(seekTarget(sliderValue)));
}

void AudioPlayerController::togglePlay() {
  if (!_player) return;
  if (_player->isPlaying()) {
    _player->pause();
  } else {
    _player->resume();
  }
  emit changed();
}

void AudioPlayerController::close() {
  if (!_player) return;
  // Disconnected before stopping, so that signals from stop() cannot emit `changed`, also when the
  // destructor is the caller.
  disconnect(_player.get(), nullptr, this, nullptr);
  _player->stop();
  _player.reset();
}
