/*
 * Joins an audio player and a waveform load to the shared trim state. Construction starts both as
 * coroutines that run independently, so the waveform may arrive before the player is ready, or
 * fail without touching playback. While playing, the player's position events drive the position;
 * while paused, rewind and skip set it and seek the player. dispose ends all of this, and the
 * destructor calls it.
 */
#include "widgets/trim/audio_trim_provider.h"

#include <exception>

#include <QPointer>

#include "models/waveform_cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/run_stop.h"
#include "widgets/player/audio_player.h"
#include "widgets/player/player_types.h"

namespace {

// Cuts off the fraction: 4.9 s counts as 4.
std::chrono::seconds wholeSecondsOf(std::chrono::microseconds d) {
  return std::chrono::duration_cast<std::chrono::seconds>(d);
}

}  // namespace

AudioTrimProvider::AudioTrimProvider(QString path, std::optional<QString> coverPath, Duration fileDuration,
                                     Duration end, Duration start, std::unique_ptr<AudioPlayer> player,
                                     WaveformLoader loader, QObject* parent)
    : TrimProviderBase(
          fileDuration, end, start,
          timelineConfig(14, 196,
                         [this] { return Timeline::audioTrimLowerBound(this->fileDuration(), this->viewWidth()); }),
          parent),
      _player(std::move(player)),
      _loader(loader ? std::move(loader) : WaveformLoader(&WaveformCache::load)),
      _coverPath(std::move(coverPath)),
      _waveformStore(std::make_shared<WaveformStore>()) {
  if (_player) {
    connect(_player.get(), &AudioPlayer::playingChanged, this, [this] { notify(); });
  }
  runUnawaited(init(std::move(path)));
}

AudioTrimProvider::~AudioTrimProvider() { dispose(); }

QCoro::Task<void> AudioTrimProvider::init(QString path) {
  fitZoom();
  // Either coroutine can resume after this object is gone, so each checks its guard before
  // touching a member.
  QPointer<AudioTrimProvider> self(this);
  runUnawaited(loadWaveformValues(path));
  if (!_player) co_return;
  try {
    QCoro::Task<void> open = _player->setSource(path);
    co_await std::move(open);
    if (!self || !_player) co_return;
  } catch (const std::exception& e) {
    if (!self || !_player) co_return;
    setFailure(e);
  }
  // Also reached after a failed open; play and seekPlayer check failure() as well, so being ready
  // does not by itself allow playback.
  _ready = true;
  notify();
}

QCoro::Task<void> AudioTrimProvider::loadWaveformValues(QString path) {
  QPointer<AudioTrimProvider> self(this);
  auto stop = std::make_shared<RunStop>();
  // Kept so that dispose can stop the run; the local copy still answers isStopped after the member
  // is reset.
  _waveformStop = stop;
  try {
    QCoro::Task<std::vector<WaveformData>> load = _loader(path, fileDuration(), stop);
    std::vector<WaveformData> samples = co_await std::move(load);
    // A closed editor drops what arrives late.
    if (!self || stop->isStopped()) co_return;
    _waveformStore = std::make_shared<WaveformStore>(std::move(samples));
    _isWaveformLoaded = true;
  } catch (const std::exception&) {
    if (!self || stop->isStopped()) co_return;
    _isWaveformLoaded = false;
  }
  _waveformStop.reset();
  notify();
}

bool AudioTrimProvider::isPlaying() const { return _player && _player->isPlaying(); }

void AudioTrimProvider::play() {
  if (!_player || !_ready || failure() || isPlaying()) return;
  _player->resume();
  // Drops an earlier subscription, which would otherwise deliver each position twice.
  disconnect(_positionSubscription);
  _positionSubscription = connect(_player.get(), &AudioPlayer::positionChanged, this, [this](PlayerDuration at) {
    setPosition(std::chrono::duration_cast<std::chrono::milliseconds>(at));
    notify();
  });
  focus();
}

void AudioTrimProvider::stop() {
  if (_player) _player->pause();
  disconnect(_positionSubscription);
  focus();
}

void AudioTrimProvider::rewind() {
  if (isPlaying()) return;
  // From 5.2 s it goes to 0.2 s; from 4.9 s, counted as 4, to 0.
  seekAndShow(wholeSecondsOf(position()) > std::chrono::seconds(4) ? position() - kStep : Duration(0));
}

void AudioTrimProvider::skip() {
  if (isPlaying()) return;
  // In a 12 s file, 8 s plus the step would be 13 s, so it stops at the end.
  seekAndShow(wholeSecondsOf(fileDuration()) < wholeSecondsOf(position()) + kStep ? fileDuration() : position() + kStep);
}

void AudioTrimProvider::seekAndShow(Duration time) {
  seekPlayer(time);
  setPosition(time);
  notify();
}

void AudioTrimProvider::seekPlayer(Duration time) {
  if (_player && _ready && !failure()) runUnawaited(quietly(_player->seek(time)));
}

void AudioTrimProvider::dispose() {
  if (_disposed) return;
  _disposed = true;
  // Notifications end first, so nothing below reaches a listener while the state is being taken
  // apart.
  endNotifying();
  if (_waveformStop) _waveformStop->stop();
  _waveformStop.reset();
  disconnect(_positionSubscription);
  _waveformStore = std::make_shared<WaveformStore>(std::vector<WaveformData>{});
  _player.reset();
}
