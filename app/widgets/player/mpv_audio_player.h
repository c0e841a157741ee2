#pragma once

#include <chrono>
#include <memory>

#include "widgets/player/audio_player.h"

class MpvCore;

// The audio player on libmpv: sound only (an embedded cover is never decoded). Without
// `audioOutput` the sound is decoded and dropped, for tests. Destroying it stops playback and
// ends libmpv's threads.
class MpvAudioPlayer : public AudioPlayer {
  Q_OBJECT

 public:
  struct Options {
    bool audioOutput = true;
    std::chrono::milliseconds openTimeout{15000};
  };

  MpvAudioPlayer();
  explicit MpvAudioPlayer(Options options, QObject* parent = nullptr);
  ~MpvAudioPlayer() override;

  QCoro::Task<void> setSource(QString path) override;
  void setVolume(double volume) override;
  void resume() override;
  void pause() override;
  void stop() override;
  QCoro::Task<void> seek(PlayerDuration position) override;

  std::optional<PlayerDuration> duration() const override;
  PlayerDuration position() const override;
  bool isPlaying() const override;
  double volume() const override;

 private:
  void onStateChanged();

  Options _options;
  std::unique_ptr<MpvCore> _core;
  QString _startError;
  bool _wasPlaying = false;
  std::optional<PlayerDuration> _lastDuration;
};
