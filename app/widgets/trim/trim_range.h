#pragma once

#include <chrono>
#include <optional>

#include <QString>

// The rules of a trim range that both trim editors share: handle drags, moving the whole range,
// the typed start and end. Pure functions of whole-millisecond durations.
namespace TrimRange {

using Duration = std::chrono::microseconds;

inline constexpr Duration kMinimumLength = std::chrono::seconds(1);

struct Range {
  Duration start{0};
  Duration end{0};
  bool operator==(const Range&) const = default;
};

// Whether `range` is the whole of a file `length` long: such a range trims nothing.
bool isWholeFile(Range range, Duration length);

// A range as an editor opens it: start within [0, length], end within [start, length]. Media
// shorter than the minimum length keep whatever fits.
Range clampToLength(Range range, Duration length);

// The start handle at `edge`: within [0, end - 1 s], never before 0 when the range is shorter.
Duration dragStart(Duration edge, Range range);
// The end handle at `edge`: within [start + 1 s, length], never past the length.
Duration dragEnd(Duration edge, Range range, Duration length);
// The whole range moved by `delta`; none when it would leave [0, length].
std::optional<Range> moveRange(Range range, Duration delta, Duration length);
// A drag step of dx pixels as time: whole milliseconds, truncated.
Duration stepTime(double dx, double pixelsPerSecond);

// A committed start text: taken when it reads as a time with 0 <= d < end.
std::optional<Duration> typedStart(const QString& text, Range range);
// A committed end text: taken when it reads as a time with start < d <= length; a time that
// writes the length as the fields show it (rounded to the second) is the length.
std::optional<Duration> typedEnd(const QString& text, Range range, Duration length);

}  // namespace TrimRange
