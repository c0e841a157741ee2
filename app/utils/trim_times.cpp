/*
 * Turns a trim's start and end into the texts shown, rounding both before the length is taken.
 */
#include "utils/trim_times.h"

#include "utils/helpers.h"

namespace TrimTimes {

namespace {

// Adding half a second and flooring rounds to nearest: 2.5 s becomes 3.0 and gives 3, 2.499 s
// becomes 2.999 and gives 2.
std::chrono::seconds nearestWholeTrimSecond(std::chrono::microseconds value) {
  return std::chrono::floor<std::chrono::seconds>(value + std::chrono::microseconds(500000));
}

}  // namespace

Shown shown(std::chrono::microseconds start, std::chrono::microseconds end) {
  using std::chrono::microseconds;
  const std::chrono::seconds first = nearestWholeTrimSecond(start);
  const std::chrono::seconds last = nearestWholeTrimSecond(end);
  return {DurationExtension::fmt(microseconds(first)), DurationExtension::fmt(microseconds(last)),
          DurationExtension::fmt(microseconds(last - first))};
}

}  // namespace TrimTimes
