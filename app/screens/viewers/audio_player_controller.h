#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "widgets/player/player_types.h"

class AudioPlayer;

// The state and rules of the audio player card, without its widgets: start, the time text, the
// position slider's range and value, seeking to whole seconds, play and pause, closing.
class AudioPlayerController : public QObject {
  Q_OBJECT

 public:
  AudioPlayerController(QString path, std::unique_ptr<AudioPlayer> player, QObject* parent = nullptr);
  ~AudioPlayerController() override;

  AudioPlayer* player() const { return _player.get(); }
  const QString& path() const { return _path; }

  // Sets the source, the volume to 1 and starts playing; then reads the duration. A player that
  // cannot start throws (the card leaves that to the error catcher), with failure() set first.
  QCoro::Task<void> start();
  const std::optional<QString>& failure() const { return _failure; }

  const std::optional<PlayerDuration>& duration() const { return _duration; }
  bool hasPosition() const { return _position.has_value(); }
  bool isPlaying() const;

  // "00:00 / 03:20" before the first position, then the position and the duration. While the
  // duration is not known it reads "--:--".
  QString timeText() const;
  // The slider: shown from the first position on; whole seconds (truncated); 0 to the duration in
  // whole seconds (0 while unknown).
  bool sliderShown() const { return hasPosition(); }
  int sliderValue() const;
  int sliderMaximum() const;
  // A slider value goes to the nearest whole second.
  static PlayerDuration seekTarget(double sliderValue);
  void seekFromSlider(double sliderValue);

  // A click on the cover: pause while playing, otherwise resume.
  void togglePlay();
  // A click outside the card: stops the sound at once and releases the player.
  void close();
  bool isClosed() const { return !_player; }

 signals:
  void changed();

 private:
  QString _path;
  std::unique_ptr<AudioPlayer> _player;
  std::optional<PlayerDuration> _duration;
  std::optional<PlayerDuration> _position;
  std::optional<QString> _failure;
};
