#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "widgets/timeline/timeline_model.h"
#include "widgets/trim/trim_range.h"

// What the video and the audio trim editor share, without widgets: the file's length, the trim
// range with its handles, range move and typed fields, the playhead, and the time axis (zoom,
// markers, scroll) of the timeline kit, play and the keys. Every change emits `changed`;
// `focusRequested` asks the page to give the keys back to its focus holder.
class TrimProviderBase : public QObject {
  Q_OBJECT

 public:
  using Duration = std::chrono::microseconds;

  Duration fileDuration() const { return _fileDuration; }
  Duration start() const { return _range.start; }
  Duration end() const { return _range.end; }
  TrimRange::Range range() const { return _range; }
  Duration position() const { return _timeline->playhead(); }

  TimelineModel* timeline() const { return _timeline; }
  double pixelsPerSecond() const { return _timeline->pixelsPerSecond(); }
  double lowerPixelPerSecondBound() const { return _timeline->lowerBound(); }
  double getWidth(Duration duration) const { return _timeline->getWidth(duration); }
  // The window's width: how much of the timeline is visible (the handles scroll it).
  double viewWidth() const { return _viewWidth; }
  // A zoom at its least stays there (the least may follow the width), and none goes below it.
  void setViewWidth(double width);

  virtual bool isPlaying() const = 0;
  virtual void play() = 0;
  virtual void stop() = 0;
  void togglePlay();
  // Space, the arrows and M; answers whether the key was taken.
  bool handleKey(int key, bool autoRepeat);
  // Why the player could not open the file; the page shows it with its Close.
  const std::optional<QString>& failure() const { return _failure; }

  // Asks for the keyboard focus, then notifies.
  void focus();
  void notify();

  void addMarker(Duration time) { _timeline->addMarker(time); }
  void removeMarker(Duration time) { _timeline->removeMarker(time); }
  void scaleStart() { _timeline->scaleStart(); }
  void scaleUpdate(double value, bool isScale = true) { _timeline->scaleUpdate(value, isScale); }

  // A seek from the timeline (tap or drag): the playhead and the player go there.
  void seekTo(Duration time);
  void seekByTap(double x) { seekTo(_timeline->tapTime(x)); }
  void seekByDrag(double dx) { seekTo(_timeline->dragTime(dx)); }

  // Drag steps of dx pixels on the range's body and on its two handles.
  void moveRange(double dx);
  void dragStartHandle(double dx);
  void dragEndHandle(double dx);

  // The start and end fields' committed texts; a refused text changes nothing, and the owner
  // notifies either way so the field shows the kept value again.
  void commitStart(const QString& text);
  void commitEnd(const QString& text);

 signals:
  void changed();
  void focusRequested();

 protected:
  TrimProviderBase(Duration fileDuration, Duration end, Duration start, TimelineConfig config, QObject* parent);
  // The editors' time axis: labels at `labelTop`, marker lines `markerLineHeight` high, each
  // marker's delete button removing it.
  static TimelineConfig timelineConfig(double labelTop, double markerLineHeight, std::function<double()> lowerBound);
  // A seek of a player that may be released meanwhile: that failure is no error.
  static QCoro::Task<void> quietly(QCoro::Task<void> seek);

  // The left and right arrows' steps.
  virtual void stepBackward() = 0;
  virtual void stepForward() = 0;
  // The player could not open the file: `error`'s text, or a plain one when it has none.
  void setFailure(const std::exception& error);

  // Seeks the player (not waited for).
  virtual void seekPlayer(Duration time) = 0;
  void setPosition(Duration time) { _timeline->setPlayhead(time); }
  // A length the player reports replaces the probed one; the range stays inside it.
  void setFileDuration(Duration length);
  // The zoom the editor opens at: the whole file in about 900 pixels.
  void fitZoom();
  // No more notifications (the page is going).
  void endNotifying() { _notifying = false; }

 private:
  void dragHandle(bool startHandle, double dx);
  void autoScroll(Duration edge, double dx);
  void seekToPosition(Duration edge);

  Duration _fileDuration;
  TrimRange::Range _range;
  TimelineModel* _timeline;
  double _viewWidth = 900;
  bool _notifying = true;
  std::optional<QString> _failure;
};
