/*
 * Converts between times and pixels for the timelines and sets the limits of their zoom. Times are
 * microseconds, pixel positions are doubles, and a zoom is pixels per second. The trim bounds work
 * on whole seconds of media, and their result is meant to be passed as lowerBound to the zoom
 * functions, which all end in clampZoom().
 */
#include "widgets/timeline/timeline_math.h"

#include <algorithm>
#include <cmath>

namespace Timeline {

namespace {

std::int64_t roundHalfAway(double value) { return static_cast<std::int64_t>(std::llround(value)); }

// Truncates, so media under one second count as 0; callers check for that before they divide.
std::int64_t wholeSeconds(Duration media) { return media.count() / 1000000; }

}  // namespace

std::int64_t wholeMilliseconds(Duration duration) { return duration.count() / 1000; }

int tickStepSeconds(double z) {
  if (z > 60) return 1;
  if (z > 40) return 2;
  if (z > 20) return 5;
  if (z > 10) return 10;
  if (z > 5) return 20;
  if (z > 2) return 60;
  if (z > 1) return 120;
  return 300;
}

QString getTimeText(std::int64_t seconds) {
  if (seconds == 0) return QStringLiteral("     0s");
  const std::int64_t minutes = seconds / 60;
  const std::int64_t rest = seconds - 60 * minutes;
  auto twoDigits = [](std::int64_t value) {
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
  };
  return twoDigits(minutes) + QLatin1Char(':') + twoDigits(rest);
}

TickRange tickRange(double spacing, double offset, double width) {
  // Written as a negation so that NaN is caught too. The default range has last below first, so a
  // loop over it does not run.
  if (!(spacing > 0)) return {};
  return TickRange{static_cast<std::int64_t>(std::floor(offset / spacing)),
                   static_cast<std::int64_t>(std::ceil((offset + width) / spacing))};
}

double xOf(Duration time, double pixelsPerSecond) {
  return double(wholeMilliseconds(time)) * pixelsPerSecond / 1000.0;
}

double markerLeft(Duration time, double pixelsPerSecond) { return xOf(time, pixelsPerSecond) - 2.5; }

double videoTrimLowerBound(Duration media) {
  const std::int64_t n = wholeSeconds(media);
  if (n <= 0) return 80;
  double x = 900.0 / double(n);
  // The whole media takes 900 pixels, less 200 while that zoom is at least 0.15. 100 s give 9 - 2
  // = 7; 5000 s give 0.18 - 0.04 = 0.14, so the result can fall below 0.15; 7000 s give 0.15.
  x = x >= 0.15 ? 900.0 / double(n) - 200.0 / double(n) : 0.15;
  return std::clamp(x, 0.0, 80.0);
}

double audioTrimLowerBound(Duration media, double viewWidth) {
  const std::int64_t n = wholeSeconds(media);
  if (n <= 0) return 80;
  // 100 s in a 900-wide view give 9; 5 s would give 180 and are capped at 80.
  const double x = std::max(viewWidth / double(n), 0.15);
  return std::clamp(x, 0.0, 80.0);
}

double initialTrimZoom(Duration media, double lowerBound) {
  const std::int64_t n = wholeSeconds(media);
  if (n <= 0) return kMaxZoom;
  return clampZoom(900.0 / double(n), lowerBound);
}

double clampZoom(double pixelsPerSecond, double lowerBound) {
  // The upper bound rises with lowerBound, since std::clamp needs ordered bounds.
  return std::clamp(pixelsPerSecond, lowerBound, std::max(lowerBound, kMaxZoom));
}

double wheelZoom(double pixelsPerSecond, double scrollDelta, double lowerBound) {
  return clampZoom(pixelsPerSecond + 0.1 * scrollDelta, lowerBound);
}

Duration tapTime(double x, double offset, double pixelsPerSecond) {
  if (!(pixelsPerSecond > 0)) return Duration(0);
  // Inverse of xOf() for the visible part: x 30 with offset 10 at zoom 20 is 2 s. The result is
  // not limited to the media's length.
  return std::chrono::milliseconds(roundHalfAway((x + offset) / pixelsPerSecond * 1000.0));
}

Duration dragTime(Duration playhead, double dx, double pixelsPerSecond) {
  if (!(pixelsPerSecond > 0)) return playhead;
  // Truncation is towards zero in both directions: 5 pixels at zoom 20 are 250 ms.
  return playhead + std::chrono::milliseconds(static_cast<std::int64_t>(std::trunc(dx / pixelsPerSecond * 1000.0)));
}

Duration snapThreshold(double pixelsPerSecond) {
  if (!(pixelsPerSecond > 0)) return Duration(0);
  return std::chrono::milliseconds(roundHalfAway(kSnapPixels * 1000.0 / pixelsPerSecond));
}

std::optional<Duration> findNearestDuration(const std::set<Duration>& markers, Duration candidate,
                                            Duration threshold, bool movingLeft) {
  if (markers.empty()) return std::nullopt;
  Duration marker;
  if (movingLeft) {
    // Moving left, this finds the marker the edge has just passed: with a marker at 3 s and the
    // candidate at 2.95 s the distance is 50 ms, within the 100 ms threshold of zoom 20.
    const auto later = markers.upper_bound(candidate);
    marker = later != markers.end() ? *later : *markers.rbegin();
  } else {
    auto earlier = markers.lower_bound(candidate);
    // std::prev needs an element before it, hence the test against begin().
    marker = earlier != markers.begin() ? *std::prev(earlier) : *markers.begin();
  }
  const Duration distance = marker > candidate ? marker - candidate : candidate - marker;
  if (distance <= threshold) return marker;
  return std::nullopt;
}

}  // namespace Timeline
