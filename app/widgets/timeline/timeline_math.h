#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>

#include <QString>

// The time axis the three timeline editors share: a zoom in pixels per second, ticks and labels,
// zoom bounds, pointer times and marker snapping. Pure functions; no widget needed.
namespace Timeline {

using Duration = std::chrono::microseconds;

inline constexpr double kMaxZoom = 100;
inline constexpr double kPlaygroundLowerBound = 0.15;
inline constexpr double kInitialZoom = 20;
// Pixels an edge may be away from a marker and still snap to it.
inline constexpr double kSnapPixels = 2;

// Whole milliseconds of a duration (truncated): every pixel conversion works on these.
std::int64_t wholeMilliseconds(Duration duration);

// The tick step in whole seconds for a zoom (first match, strictly greater): >60 1, >40 2,
// >20 5, >10 10, >5 20, >2 60, >1 120, otherwise 300.
int tickStepSeconds(double pixelsPerSecond);
// "     0s" for 0; otherwise minutes and seconds, each at least two digits ("01:05", "100:00").
QString getTimeText(std::int64_t seconds);

// Indices of the ticks to draw (both inclusive) for a major spacing `spacing` in pixels, the
// scroll offset and the visible width: floor(offset / spacing) to ceil((offset + width) / spacing).
struct TickRange {
  std::int64_t first = 0;
  std::int64_t last = -1;
};
TickRange tickRange(double spacing, double offset, double width);

// x of a time in the timeline's content: whole milliseconds x zoom / 1000.
double xOf(Duration time, double pixelsPerSecond);
// Left edge of a 5-wide marker box centred on the time.
double markerLeft(Duration time, double pixelsPerSecond);

// The smallest zoom of each editor for media of the given length (see the source for the rules);
// media under one second give 80 in the trim editors.
double videoTrimLowerBound(Duration media);
// The audio editor's least zoom fits the whole media to the view's width.
double audioTrimLowerBound(Duration media, double viewWidth = 900);
// The zoom a trim editor opens at: the whole media in about 900 pixels, within the bounds.
double initialTrimZoom(Duration media, double lowerBound);
double clampZoom(double pixelsPerSecond, double lowerBound);
// A modified wheel step: zoom + 0.1 x delta, within the bounds.
double wheelZoom(double pixelsPerSecond, double scrollDelta, double lowerBound);

// A tap at x pixels from the left of the visible timeline: the time under it, to the nearest
// whole millisecond (halves away from zero).
Duration tapTime(double x, double offset, double pixelsPerSecond);
// A horizontal drag by dx pixels: the playhead moved by dx in whole milliseconds (truncated).
Duration dragTime(Duration playhead, double dx, double pixelsPerSecond);

// The time of 2 pixels, to the nearest whole millisecond: how far an edge snaps.
Duration snapThreshold(double pixelsPerSecond);
// The marker a dragged edge snaps to: moving left, the first marker strictly later than the
// candidate (else the last one); moving right, the last marker strictly earlier (else the first);
// taken when it lies within `threshold` (equal counts).
std::optional<Duration> findNearestDuration(const std::set<Duration>& markers, Duration candidate,
                                            Duration threshold, bool movingLeft);

}  // namespace Timeline
