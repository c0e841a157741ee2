/*
 * Plays one sound file through an MpvCore it owns, turning the core's state into the AudioPlayer
 * interface. Controls go down as libmpv properties and seek commands; core signals come back
 * through onStateChanged, which compares them with the last reported values and emits only
 * differences. Until setSource has loaded a file, seeking does nothing and the position reads
 * zero.
 */
#include "widgets/player/mpv_audio_player.h"

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "widgets/player/mpv_core.h"
#include "widgets/player/player_time.h"

using namespace std::chrono_literals;

MpvAudioPlayer::MpvAudioPlayer() : MpvAudioPlayer(Options{}) {}

MpvAudioPlayer::MpvAudioPlayer(Options options, QObject* parent) : AudioPlayer(parent), _options(options) {
  try {
    _core = std::make_unique<MpvCore>(
        MpvCore::Options{.video = false, .videoOutput = false, .audioOutput = options.audioOutput});
  } catch (const PlayerError& error) {
    // A constructor failure is kept as text and _core stays null; setSource throws it later, and
    // the other methods check for null.
    _startError = QString::fromUtf8(error.what());
    return;
  }
  connect(_core.get(), &MpvCore::stateChanged, this, &MpvAudioPlayer::onStateChanged);
  connect(_core.get(), &MpvCore::positionChanged, this, [this] {
    if (_core->state().loaded) emit positionChanged(position());
  });
}

MpvAudioPlayer::~MpvAudioPlayer() { _core.reset(); }

QCoro::Task<void> MpvAudioPlayer::setSource(QString path) {
  if (!_core) throw PlayerError(_startError.toStdString());
  co_await _core->load(path, _options.openTimeout);
  onStateChanged();
}

void MpvAudioPlayer::onStateChanged() {
  // A slot on durationChanged may delete this player, hence the guard. Each new value is stored
  // before its signal, so a nested call finds nothing left to report.
  QPointer<MpvAudioPlayer> self(this);
  const std::optional<PlayerDuration> length = duration();
  if (length != _lastDuration) {
    _lastDuration = length;
    emit durationChanged();
    if (!self) return;
  }
  const bool playing = isPlaying();
  if (playing != _wasPlaying) {
    _wasPlaying = playing;
    emit playingChanged(playing);
  }
}

void MpvAudioPlayer::setVolume(double volume) {
  if (!_core || !std::isfinite(volume)) return;
  // Maps 0–1 to libmpv's percent scale: 0.25 becomes "25.000", and 1.7 is clamped to "100.000".
  _core->setProperty("volume", QString::number(std::clamp(volume, 0.0, 1.0) * 100.0, 'f', 3));
}

void MpvAudioPlayer::resume() {
  if (!_core || !_core->state().loaded) return;
  if (_core->state().eofReached) {
    // Rewinds before unpausing, since the file stays open at its end.
    _core->command({QStringLiteral("seek"), QStringLiteral("0"), QStringLiteral("absolute+exact")});
  }
  _core->setProperty("pause", QStringLiteral("no"));
}

void MpvAudioPlayer::pause() {
  if (_core) _core->setProperty("pause", QStringLiteral("yes"));
}

void MpvAudioPlayer::stop() {
  if (!_core) return;
  _core->setProperty("pause", QStringLiteral("yes"));
  if (_core->state().loaded) {
    _core->commandAsync({QStringLiteral("seek"), QStringLiteral("0"), QStringLiteral("absolute+exact")});
  }
}

QCoro::Task<void> MpvAudioPlayer::seek(PlayerDuration target) {
  if (!_core || !_core->state().loaded) co_return;
  MpvCore* core = _core.get();
  // An unknown duration counts as zero, so every target then becomes the start. In a 10 s file, 12
  // s becomes 10 s.
  const PlayerDuration end = duration().value_or(PlayerDuration(0));
  const PlayerDuration clamped = std::clamp(target, PlayerDuration(0), std::max(end, PlayerDuration(0)));
  QCoro::Task<bool> seeking = core->seekExact(PlayerTime::argument(clamped), 5s);
  // The result is dropped: a timeout completes like a landed seek.
  co_await std::move(seeking);
}

std::optional<PlayerDuration> MpvAudioPlayer::duration() const {
  // Zero is the core's value for an unreported duration.
  if (!_core || !_core->state().loaded || _core->state().duration <= 0) return std::nullopt;
  return PlayerTime::fromSeconds(_core->state().duration);
}

PlayerDuration MpvAudioPlayer::position() const {
  if (!_core || !_core->state().loaded) return PlayerDuration(0);
  const PlayerDuration at = PlayerTime::fromSeconds(_core->state().timePos);
  const std::optional<PlayerDuration> end = duration();
  return end ? std::min(at, *end) : at;
}

bool MpvAudioPlayer::isPlaying() const {
  return _core && _core->state().loaded && !_core->state().paused && !_core->state().eofReached;
}

double MpvAudioPlayer::volume() const { return _core ? std::clamp(_core->state().volume / 100.0, 0.0, 1.0) : 1.0; }
