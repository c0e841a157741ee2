/*
 * Holds the zoom, markers and playhead of one timeline and turns input into changes of them. Zoom
 * and marker changes go through notify(), which calls the editor's own callback and then emits
 * changed; plain scrolling reaches changed through the scroll's signal instead. A zoom gesture
 * calls scaleStart() once and then scaleUpdate() repeatedly, each measured from the saved start.
 */
#include "widgets/timeline/timeline_model.h"

#include <cmath>

TimelineModel::TimelineModel(TimelineConfig config, QObject* parent)
    : QObject(parent), _config(std::move(config)), _scaleStartPixelsPerSecond(_config.initialScaleStart) {
  // Must exist before setScroll(), which falls back to it when given null.
  _plainScroll = new PlainTimelineScroll(this);
  setScroll(_plainScroll);
}

void TimelineModel::setPixelsPerSecond(double value) {
  // Neither clamps to the bounds nor notifies; unusable values leave the zoom as it was.
  if (std::isfinite(value) && value > 0) _pixelsPerSecond = value;
}

double TimelineModel::lowerBound() const {
  return _config.lowerBound ? _config.lowerBound() : Timeline::kPlaygroundLowerBound;
}

void TimelineModel::setScroll(TimelineScroll* scroll) {
  // Without this the old scroll would go on triggering changed.
  if (_scroll) disconnect(_scroll, nullptr, this, nullptr);
  _scroll = scroll ? scroll : _plainScroll;
  connect(_scroll, &TimelineScroll::scrolled, this, &TimelineModel::changed);
}

void TimelineModel::notify(TimelineConfig::Change change) {
  if (_config.notify) _config.notify(change);
  emit changed();
}

void TimelineModel::scaleStart() {
  _scaleStartPixelsPerSecond = _pixelsPerSecond;
  _scaleStartOffset = _scroll->offset();
  if (_config.focus) _config.focus();
}

void TimelineModel::scaleUpdate(double value, bool isScale) {
  if (!std::isfinite(value)) return;
  // With isScale the value is a factor on the starting zoom and is clamped; otherwise it is the
  // new zoom itself, taken unclamped. The zoom is set before the jump because jumpTo() can emit at
  // once and listeners read both.
  _pixelsPerSecond = isScale ? Timeline::clampZoom(_scaleStartPixelsPerSecond * value, lowerBound()) : value;
  // Keeps the time at the view's left edge where it was when the gesture started.
  if (_scaleStartPixelsPerSecond > 0) {
    // From zoom 20 and offset 300, factor 2 gives zoom 40 and offset 600: 15 s stays at the left
    // edge, unless the scroll's limits clamp the jump.
    _scroll->jumpTo(_scaleStartOffset * _pixelsPerSecond / _scaleStartPixelsPerSecond);
  }
  notify(TimelineConfig::Change::zoom);
}

void TimelineModel::wheel(double delta, bool zoomModifier) {
  if (!std::isfinite(delta)) return;
  if (zoomModifier) {
    _pixelsPerSecond = Timeline::wheelZoom(_pixelsPerSecond, delta, lowerBound());
    notify(TimelineConfig::Change::zoom);
  } else {
    // The view swallows the wheel event, so the list around the timeline stays where it is.
    _scroll->jumpTo(_scroll->offset() + delta);
  }
}

void TimelineModel::addMarker(Timeline::Duration time) {
  if (_config.isPlaying && _config.isPlaying()) return;
  // The set ignores a duplicate time, but the notification is still sent.
  _markers.insert(time);
  notify(TimelineConfig::Change::markers);
  if (_config.focus) _config.focus();
}

void TimelineModel::removeMarker(Timeline::Duration time) {
  _markers.erase(time);
  notify(TimelineConfig::Change::markers);
  if (_config.focus) _config.focus();
}

void TimelineModel::deleteMarkerPressed(Timeline::Duration time) {
  if (_config.deleteRemovesMarker) removeMarker(time);
}

Timeline::Duration TimelineModel::tapTime(double x) const {
  return Timeline::tapTime(x, _scroll->offset(), _pixelsPerSecond);
}

Timeline::Duration TimelineModel::dragTime(double dx) const {
  return Timeline::dragTime(_playhead, dx, _pixelsPerSecond);
}

std::optional<Timeline::Duration> TimelineModel::snap(Timeline::Duration candidate, double dx) const {
  // A dx of 0 counts as moving right.
  return Timeline::findNearestDuration(_markers, candidate, Timeline::snapThreshold(_pixelsPerSecond), dx < 0);
}
