#pragma once

#include <functional>
#include <set>

#include <QObject>
#include <QPointer>

#include "widgets/timeline/timeline_math.h"
#include "widgets/timeline/timeline_scroll.h"

// What differs between the three timeline editors, given by each editor's state holder.
struct TimelineConfig {
  enum class Change { zoom, markers, seek };
  enum class DeleteButtonPlace { belowBottom10, top35 };

  double labelTop = 16;
  double markerLineHeight = 156;
  DeleteButtonPlace deleteButtonPlace = DeleteButtonPlace::top35;
  // The marker delete button removes the marker (otherwise it does nothing).
  bool deleteRemovesMarker = true;
  // 0: continuous.
  int zoomSliderDivisions = 820;
  double initialScaleStart = Timeline::kInitialZoom;
  // The smallest zoom, read when it is needed (it follows the media's length).
  std::function<double()> lowerBound = [] { return Timeline::kPlaygroundLowerBound; };
  // The trim editors take the keyboard focus back when a zoom starts or a marker changes.
  std::function<void()> focus;
  // Each editor notifies its own way (rebuild keys, or every listener).
  std::function<void(Change)> notify;
  // Markers are not added while the media plays.
  std::function<bool()> isPlaying = [] { return false; };
};

// A timeline editor's time-axis state: zoom, the zoom gesture's start, markers and playhead,
// over the horizontal scroll of its content. The editor's state holder owns one and forwards its
// `changed` (also sent on every scroll, so what is drawn from the offset follows).
class TimelineModel : public QObject {
  Q_OBJECT

 public:
  explicit TimelineModel(TimelineConfig config, QObject* parent = nullptr);

  const TimelineConfig& config() const { return _config; }

  double pixelsPerSecond() const { return _pixelsPerSecond; }
  void setPixelsPerSecond(double value);
  double scaleStartPixelsPerSecond() const { return _scaleStartPixelsPerSecond; }
  double scaleStartOffset() const { return _scaleStartOffset; }
  double lowerBound() const;

  // The content's scroll; a plain one until a view gives its own.
  TimelineScroll* scroll() const { return _scroll; }
  void setScroll(TimelineScroll* scroll);

  const std::set<Timeline::Duration>& markers() const { return _markers; }
  Timeline::Duration playhead() const { return _playhead; }
  void setPlayhead(Timeline::Duration time) { _playhead = time; }

  double getWidth(Timeline::Duration duration) const { return Timeline::xOf(duration, _pixelsPerSecond); }

  // Zoom gestures and the slider.
  void scaleStart();
  void scaleUpdate(double value, bool isScale = true);
  // A wheel step: with a zoom modifier it zooms, otherwise it scrolls sideways. `delta` is the
  // vertical scroll distance in pixels, positive downwards.
  void wheel(double delta, bool zoomModifier);

  void addMarker(Timeline::Duration time);
  void removeMarker(Timeline::Duration time);
  // What the marker's delete button does in this editor.
  void deleteMarkerPressed(Timeline::Duration time);

  // Pointer seeking: the time a tap or drag step asks for (the editor seeks there).
  Timeline::Duration tapTime(double x) const;
  Timeline::Duration dragTime(double dx) const;
  // Snapping of a dragged edge at this zoom.
  std::optional<Timeline::Duration> snap(Timeline::Duration candidate, double dx) const;

 signals:
  void changed();

 private:
  void notify(TimelineConfig::Change change);

  TimelineConfig _config;
  double _pixelsPerSecond = Timeline::kInitialZoom;
  double _scaleStartPixelsPerSecond;
  double _scaleStartOffset = 0;
  std::set<Timeline::Duration> _markers;
  Timeline::Duration _playhead{0};
  QPointer<TimelineScroll> _scroll;
  PlainTimelineScroll* _plainScroll;
};
