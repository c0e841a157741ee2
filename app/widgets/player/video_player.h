#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include "widgets/player/player_types.h"

class QWidget;

// What the viewers and editors ask of a video player. One player plays one local file; it is
// released with the object. Every call runs on the user-interface thread; the decoding runs on
// the back end's own threads.
class VideoPlayer : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~VideoPlayer() override = default;

  // Opens the file and completes when it is ready to play, paused at its start. Throws
  // PlayerError when it cannot be played (missing, unreadable, not media) or does not open in time.
  virtual QCoro::Task<void> open(QString path) = 0;

  virtual bool isInitialized() const = 0;
  virtual bool isPlaying() const = 0;
  virtual bool isLooping() const = 0;
  virtual PlayerDuration position() const = 0;
  virtual PlayerDuration duration() const = 0;
  virtual QList<BufferedRange> buffered() const = 0;
  // 0 to 1.
  virtual double volume() const = 0;
  virtual double speed() const = 0;
  // The picture's size as shown (0 by 0 before the first frame or without video).
  virtual QSize size() const = 0;
  virtual PlayerMediaInfo mediaInfo() const = 0;

  // Width over height of size(); 1 when there is no size yet.
  double aspectRatio() const;

  virtual void setLooping(bool on) = 0;
  // Playing from the very end starts again at the beginning.
  virtual void play() = 0;
  virtual void pause() = 0;
  // Exact seek, clamped to 0 and the duration; completes when the picture is there.
  virtual QCoro::Task<void> seekTo(PlayerDuration position) = 0;
  virtual void setSpeed(double speed) = 0;
  // Playing stops at `end` as at the file's end, never showing a frame from there on; none: at
  // the file's end. A back end that cannot do so plays on.
  virtual void setPlayEnd(std::optional<PlayerDuration> end);
  // Clamped to 0 and 1.
  virtual void setVolume(double volume) = 0;
  // Track numbers count the streams of the kind from 0; a number without a stream (or an empty
  // list) turns that kind off. Only the first number counts: one track of each kind plays.
  virtual void setActiveAudioTracks(const QList<int>& tracks) = 0;
  virtual void setActiveSubtitleTracks(const QList<int>& tracks) = 0;
  // One frame forward or back while paused; the new position, or none when nothing moved
  // (at either end, or not open).
  virtual QCoro::Task<std::optional<PlayerDuration>> stepForward() = 0;
  virtual QCoro::Task<std::optional<PlayerDuration>> stepBackward() = 0;

  // The view that draws the picture; the player makes one, owned by `parent`.
  virtual QWidget* createView(QWidget* parent) = 0;

 signals:
  // Any of the values above changed.
  void changed();
  void positionChanged(PlayerDuration position);
};
