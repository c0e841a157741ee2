/*
 * Keeps a trim range and a playhead in step with the file's length while handles, typed text, keys
 * and taps change them. Pixel steps become time at the timeline's current zoom, and the functions
 * of TrimRange decide which start and end are stored. The range lives here, but playhead, zoom and
 * markers live in the timeline model, whose own changes are passed on as `changed`. Playing and
 * seeking are left to the subclass through virtual calls.
 */
#include "widgets/trim/trim_provider_base.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets/player/player_types.h"

TrimProviderBase::TrimProviderBase(Duration fileDuration, Duration end, Duration start, TimelineConfig config,
                                   QObject* parent)
    : QObject(parent), _fileDuration(std::max(fileDuration, Duration(0))) {
  // The end is clamped first and the start against it: 12 s to 15 s in a 10 s file becomes 10 s to
  // 10 s.
  _range = TrimRange::clampToLength({start, end}, _fileDuration);
  // Both hooks must be set before the config is moved into the model below.
  config.focus = [this] { focus(); };
  config.isPlaying = [this] { return isPlaying(); };
  _timeline = new TimelineModel(std::move(config), this);
  connect(_timeline, &TimelineModel::changed, this, [this] {
    if (_notifying) emit changed();
  });
}

TimelineConfig TrimProviderBase::timelineConfig(double labelTop, double markerLineHeight,
                                                std::function<double()> lowerBound) {
  TimelineConfig config;
  config.labelTop = labelTop;
  config.markerLineHeight = markerLineHeight;
  config.deleteButtonPlace = TimelineConfig::DeleteButtonPlace::top35;
  // The marker's delete button removes it here too, as in the other editors.
  config.deleteRemovesMarker = true;
  config.zoomSliderDivisions = 820;
  config.lowerBound = std::move(lowerBound);
  return config;
}

// The task is taken by value, so this coroutine owns it while it waits. Errors other than
// PlayerError still reach the awaiter.
QCoro::Task<void> TrimProviderBase::quietly(QCoro::Task<void> seek) {
  try {
    co_await std::move(seek);
  } catch (const PlayerError&) {
  }
}

void TrimProviderBase::setFailure(const std::exception& error) {
  _failure = QString::fromUtf8(error.what());
  if (_failure->isEmpty()) _failure = QStringLiteral("This file cannot be opened.");
}

void TrimProviderBase::togglePlay() {
  if (isPlaying()) {
    stop();
  } else {
    play();
  }
}

bool TrimProviderBase::handleKey(int key, bool autoRepeat) {
  switch (key) {
    case Qt::Key_Space:
      // Held down, Space would flip between play and stop at each repeat; the repeat still counts
      // as taken.
      if (!autoRepeat) togglePlay();
      return true;
    case Qt::Key_Left:
      stepBackward();
      return true;
    case Qt::Key_Right:
      stepForward();
      return true;
    case Qt::Key_M:
      addMarker(position());
      return true;
    default:
      return false;
  }
}

void TrimProviderBase::notify() {
  if (_notifying) emit changed();
}

void TrimProviderBase::focus() {
  if (_notifying) emit focusRequested();
  notify();
}

void TrimProviderBase::setFileDuration(Duration length) {
  if (length <= Duration(0)) return;
  // An end at the file's end stays there: the range keeps meaning "to the end".
  if (_range.end >= _fileDuration) _range.end = length;
  // Replaced only now, because the test above needs the old length.
  _fileDuration = length;
  _range = TrimRange::clampToLength(_range, _fileDuration);
}

void TrimProviderBase::setViewWidth(double width) {
  if (width == _viewWidth) return;
  // Read before the width changes, since the bound may depend on it.
  const bool atLeast = pixelsPerSecond() <= lowerPixelPerSecondBound();
  _viewWidth = width;
  const double least = lowerPixelPerSecondBound();
  // A zoom that stood at the old least follows the new one down as well as up; a larger zoom is
  // only raised when it falls below.
  if ((atLeast || pixelsPerSecond() < least) && pixelsPerSecond() != least) _timeline->setPixelsPerSecond(least);
}

void TrimProviderBase::fitZoom() {
  _timeline->setPixelsPerSecond(Timeline::initialTrimZoom(_fileDuration, _timeline->lowerBound()));
}

void TrimProviderBase::seekTo(Duration time) {
  // Drags and taps may point before the start or past the end of the file.
  time = std::clamp(time, Duration(0), _fileDuration);
  setPosition(time);
  seekPlayer(time);
  notify();
}

void TrimProviderBase::moveRange(double dx) {
  // A step that would cross a limit is dropped whole, not shortened: 2 s to 5 s in a 6 s file
  // ignores a step of 1.5 s.
  const std::optional<TrimRange::Range> moved =
      TrimRange::moveRange(_range, TrimRange::stepTime(dx, pixelsPerSecond()), _fileDuration);
  if (!moved) return;
  _range = *moved;
  notify();
}

void TrimProviderBase::dragStartHandle(double dx) { dragHandle(true, dx); }

void TrimProviderBase::dragEndHandle(double dx) { dragHandle(false, dx); }

void TrimProviderBase::dragHandle(bool startHandle, double dx) {
  const Duration edge = std::chrono::milliseconds(Timeline::wholeMilliseconds(startHandle ? _range.start : _range.end)) +
                        TrimRange::stepTime(dx, pixelsPerSecond());
  // Without a snap target the dragged edge stands. Limits are applied afterwards, so a snap cannot
  // break them.
  const Duration snapped = _timeline->snap(edge, dx).value_or(edge);
  autoScroll(snapped, dx);
  if (startHandle) {
    _range.start = TrimRange::dragStart(snapped, _range);
  } else {
    _range.end = TrimRange::dragEnd(snapped, _range, _fileDuration);
  }
  notify();
  // The playhead goes to the edge as stored: with the end at 5 s, a start dragged to 4.6 s is kept
  // at 4 s, and so is the playhead.
  seekToPosition(startHandle ? _range.start : _range.end);
}

void TrimProviderBase::autoScroll(Duration edge, double dx) {
  TimelineScroll* scroll = _timeline->scroll();
  const double x = double(std::chrono::duration_cast<std::chrono::seconds>(edge).count()) * pixelsPerSecond();
  double o = scroll->offset();
  // Scrolls only when the drag heads for the near side: at offset 300, an edge left of 310 with dx
  // -4 jumps to 291.
  if (x - 10 < o && dx < 0) scroll->jumpTo(o + dx - 5);
  o = scroll->offset();
  if (x + 40 > o + _viewWidth && dx > 0) scroll->jumpTo(o + dx);
}

void TrimProviderBase::seekToPosition(Duration edge) {
  seekPlayer(edge);
  setPosition(edge);
  notify();
}

// A typed edge is not held to kMinimumLength, so typing can make a range shorter than dragging
// allows.
void TrimProviderBase::commitStart(const QString& text) {
  if (const std::optional<Duration> d = TrimRange::typedStart(text, _range)) _range.start = *d;
  notify();
}

void TrimProviderBase::commitEnd(const QString& text) {
  // With a length of 9.6 s, a text read as 10 s gives 9.6 s, while 11 s is refused.
  if (const std::optional<Duration> d = TrimRange::typedEnd(text, _range, _fileDuration)) _range.end = *d;
  notify();
}
