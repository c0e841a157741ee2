#include "widgets/trim/trim_range.h"

#include <algorithm>
#include <cmath>

#include "utils/helpers.h"

namespace TrimRange {

bool isWholeFile(Range range, Duration length) { return range.start <= Duration(0) && range.end >= length; }

Range clampToLength(Range range, Duration length) {
  length = std::max(length, Duration(0));
  range.end = std::clamp(range.end, Duration(0), length);
  range.start = std::clamp(range.start, Duration(0), range.end);
  return range;
}

Duration dragStart(Duration edge, Range range) {
  // A range under one second keeps its start where it may stay, never below zero.
  const Duration latest = std::max(range.end - kMinimumLength, Duration(0));
  if (edge < Duration(0)) return Duration(0);
  if (edge > latest) return latest;
  return edge;
}

Duration dragEnd(Duration edge, Range range, Duration length) {
  // Within one second of the file's end the end may not go past the length either.
  const Duration earliest = std::min(range.start + kMinimumLength, length);
  if (edge > length) return length;
  if (edge < earliest) return earliest;
  return edge;
}

std::optional<Range> moveRange(Range range, Duration delta, Duration length) {
  if (range.end + delta > length || range.start + delta < Duration(0)) return std::nullopt;
  return Range{range.start + delta, range.end + delta};
}

Duration stepTime(double dx, double pixelsPerSecond) {
  if (!(pixelsPerSecond > 0) || !std::isfinite(dx)) return Duration(0);
  return std::chrono::milliseconds(static_cast<long long>(std::trunc(dx / pixelsPerSecond * 1000)));
}

std::optional<Duration> typedStart(const QString& text, Range range) {
  const std::optional<Duration> d = parseDuration(text);
  if (!d || *d < Duration(0) || *d >= range.end) return std::nullopt;
  return *d;
}

std::optional<Duration> typedEnd(const QString& text, Range range, Duration length) {
  const std::optional<Duration> d = parseDuration(text);
  if (!d || *d <= range.start) return std::nullopt;
  // The length as the fields write it (to the nearest second) means the file's end.
  if (*d > length && *d - length >= std::chrono::milliseconds(500)) return std::nullopt;
  return std::min(*d, length);
}

}  // namespace TrimRange
