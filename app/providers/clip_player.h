#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QSizeF>
#include <QString>

#include <qcoro/qcorotask.h>

class QWidget;

// What the video editor's state asks of the player of one source file. The state holder knows
// only this; the widgets layer fills ClipPlayerFactory with an adapter over its video player.
class ClipPlayer {
 public:
  using Duration = std::chrono::microseconds;

  virtual ~ClipPlayer() = default;

  // Opens the local file paused at its start; throws when it cannot be played.
  virtual QCoro::Task<void> open(QString path) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  // Whether the picture moves on by itself: false while paused and once it has reached the end.
  virtual bool isPlaying() const = 0;
  // Where the picture shown is in the file.
  virtual Duration position() const = 0;
  // Exact seek within the file; completes when the picture is there.
  virtual QCoro::Task<void> seekTo(Duration position) = 0;
  virtual void setSpeed(double speed) = 0;
  virtual double speed() const = 0;
  // Where playing stops by itself, as at the file's end (none: at the file's end). A player that
  // cannot do so plays on; the editor then pauses it when its clock sees the place passed.
  virtual void setPlayEnd(std::optional<Duration> end);
  // Counted among the file's audio streams from 0.
  virtual void setAudioTrack(int index) = 0;
  // One frame forward or back; the new position in the file, or none when nothing moved.
  virtual QCoro::Task<std::optional<Duration>> stepForward() = 0;
  virtual QCoro::Task<std::optional<Duration>> stepBackward() = 0;
  // The picture's size in pixels (0 by 0 before it is known).
  virtual QSizeF videoSize() const = 0;
  // Width over height of videoSize(); 1 while it is unknown.
  double aspectRatio() const;
  // The view that draws the picture, owned by `parent`.
  virtual QWidget* createView(QWidget* parent) = 0;
};

// Where the editor gets its players: filled once by the video editor's registration.
namespace ClipPlayerFactory {

using Maker = std::function<std::unique_ptr<ClipPlayer>()>;

// An empty maker removes it.
void setMaker(Maker maker);
bool isAvailable();
// Throws std::runtime_error while no maker is set.
std::unique_ptr<ClipPlayer> create();

}  // namespace ClipPlayerFactory
