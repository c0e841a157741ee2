/*
 * Pins down the arithmetic behind the trim handles with literal times, needing neither a player
 * nor a widget. Dragging one handle yields a corrected time, shifting the whole range yields a new
 * range or nothing, and opening clamps stored times to the file. The tests share no state, so
 * their order is free.
 */
#include <chrono>

#include <gtest/gtest.h>

#include "widgets/trim/trim_range.h"

namespace {

using namespace std::chrono_literals;
using TrimRange::Duration;
using TrimRange::Range;

TEST(TrimRange, HandlesStayOneSecondApartAndInsideTheFile) {
  const struct {
    const char* name;
    bool startHandle;
    Duration edge;
    Range range;
    Duration length;
    Duration expected;
  } cases[] = {
      {"start before zero", true, -300ms, {2s, 8s}, 10s, 0s},
      {"start past end - 1 s", true, 7500ms, {2s, 8s}, 10s, 7s},
      {"start inside", true, 3s, {2s, 8s}, 10s, 3s},
      {"end past length", false, 11s, {2s, 8s}, 10s, 10s},
      {"end before start + 1 s", false, 2500ms, {2s, 8s}, 10s, 3s},
      {"end inside", false, 9s, {2s, 8s}, 10s, 9s},
      // Media under one second: never a negative start, never an end past the length.
      {"short media start", true, 300ms, {0s, 600ms}, 600ms, 0s},
      {"short media end", false, 100ms, {0s, 600ms}, 600ms, 600ms},
      // A start typed near the end: the end handle cannot pass the length to keep one second.
      {"start near the end, end handle", false, 9s, {9500ms, 10s}, 10s, 10s},
      {"start near the end, start handle", true, 9600ms, {9500ms, 10s}, 10s, 9s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // dragStart gets no length because the range's end is its limit: 7.5 s against an end of 8 s
    // falls back to 8 - 1 = 7 s. With an end of 600 ms that difference is negative, and zero wins
    // over the one-second gap.
    const Duration result =
        c.startHandle ? TrimRange::dragStart(c.edge, c.range) : TrimRange::dragEnd(c.edge, c.range, c.length);
    EXPECT_EQ(result, c.expected);
    EXPECT_GE(result, 0s);
    EXPECT_LE(result, c.length);
  }
}

TEST(TrimRange, MovingTheRangePastEitherEndIsIgnored) {
  EXPECT_EQ(TrimRange::moveRange({2s, 8s}, 1s, 10s), (Range{3s, 9s}));
  EXPECT_EQ(TrimRange::moveRange({2s, 8s}, 2s, 10s), (Range{4s, 10s}));
  // One millisecond too far refuses the move instead of shortening it: 8 s + 2001 ms passes 10 s,
  // and 2 s - 2001 ms falls below zero.
  EXPECT_FALSE(TrimRange::moveRange({2s, 8s}, 2001ms, 10s));
  EXPECT_FALSE(TrimRange::moveRange({2s, 8s}, -2001ms, 10s));
  EXPECT_EQ(TrimRange::stepTime(3, 20), 150ms);
  EXPECT_EQ(TrimRange::stepTime(-0.01, 20), 0ms);
}

TEST(TrimRange, OpeningRangeIsClampedToTheLength) {
  EXPECT_EQ(TrimRange::clampToLength({2s, 12s}, 10s), (Range{2s, 10s}));
  EXPECT_EQ(TrimRange::clampToLength({11s, 12s}, 10s), (Range{10s, 10s}));
  EXPECT_EQ(TrimRange::clampToLength({-1s, 500ms}, 600ms), (Range{0s, 500ms}));
}

}  // namespace
