#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "widgets/player/player_types.h"

// What the audio player card and the audio trim editor ask of an audio player: one local file,
// no picture. Released with the object.
class AudioPlayer : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~AudioPlayer() override = default;

  // Opens the file, paused at its start; throws PlayerError when it cannot be played.
  virtual QCoro::Task<void> setSource(QString path) = 0;
  // 0 to 1.
  virtual void setVolume(double volume) = 0;
  // Starts or continues playing; from the very end it starts again at the beginning.
  virtual void resume() = 0;
  virtual void pause() = 0;
  // Pauses and goes back to the start.
  virtual void stop() = 0;
  virtual QCoro::Task<void> seek(PlayerDuration position) = 0;

  // Absent until the file is open (or when the file tells none).
  virtual std::optional<PlayerDuration> duration() const = 0;
  virtual PlayerDuration position() const = 0;
  virtual bool isPlaying() const = 0;
  virtual double volume() const = 0;

 signals:
  void positionChanged(PlayerDuration position);
  void playingChanged(bool playing);
  void durationChanged();
};
