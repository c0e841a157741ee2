#include <gtest/gtest.h>

#include "widgets/timeline/timeline_math.h"

namespace {

using namespace std::chrono_literals;
using Timeline::Duration;

TEST(TimelineMath, TickStepFollowsTheZoomWithStrictBounds) {
  const struct {
    double zoom;
    int step;
  } cases[] = {{100, 1}, {60.01, 1}, {60, 2}, {40.5, 2}, {40, 5}, {20.1, 5}, {20, 10}, {10.5, 10}, {10, 20},
               {5.5, 20}, {5, 60},  {2.5, 60},  {2, 120}, {1.01, 120}, {1, 300}, {0.15, 300}};
  for (const auto& c : cases) EXPECT_EQ(Timeline::tickStepSeconds(c.zoom), c.step) << c.zoom;
}

TEST(TimelineMath, LabelsReadMinutesAndSeconds) {
  const struct {
    std::int64_t seconds;
    const char* text;
  } cases[] = {{0, "     0s"}, {5, "00:05"}, {59, "00:59"}, {60, "01:00"}, {65, "01:05"},
               {600, "10:00"}, {3600, "60:00"}, {6000, "100:00"}};
  for (const auto& c : cases) EXPECT_EQ(Timeline::getTimeText(c.seconds), c.text) << c.seconds;
}

TEST(TimelineMath, TicksCoverTheVisibleStretchInclusive) {
  // Zoom 20 gives 10 s steps: 200 pixels apart.
  const Timeline::TickRange range = Timeline::tickRange(200, 450, 810);
  EXPECT_EQ(range.first, 2);  // floor(450 / 200)
  EXPECT_EQ(range.last, 7);   // ceil(1260 / 200)
  const Timeline::TickRange start = Timeline::tickRange(200, 0, 400);
  EXPECT_EQ(start.first, 0);
  EXPECT_EQ(start.last, 2);
}

TEST(TimelineMath, LowerBoundAndInitialZoomPerEditor) {
  const struct {
    Duration media;
    double videoBound;
    double videoInitial;
    double audioBound;
    double audioInitial;
  } cases[] = {
      {500ms, 80, 100, 80, 100},
      {999ms, 80, 100, 80, 100},
      {900s, 900.0 / 900 - 200.0 / 900, 1.0, 1.0, 1.0},
      {900s + 999ms, 900.0 / 900 - 200.0 / 900, 1.0, 1.0, 1.0},  // whole seconds, truncated
      {7200s, 0.15, 0.15, 0.15, 0.15},
      {10s, 70, 90, 80, 90},  // 900/10 - 200/10 = 70; audio 90 is clamped to 80
      {5s, 80, 100, 80, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.media.count());
    EXPECT_NEAR(Timeline::videoTrimLowerBound(c.media), c.videoBound, 1e-9);
    EXPECT_NEAR(Timeline::initialTrimZoom(c.media, Timeline::videoTrimLowerBound(c.media)), c.videoInitial, 1e-9);
    EXPECT_NEAR(Timeline::audioTrimLowerBound(c.media), c.audioBound, 1e-9);
    EXPECT_NEAR(Timeline::initialTrimZoom(c.media, Timeline::audioTrimLowerBound(c.media)), c.audioInitial, 1e-9);
  }
}

TEST(TimelineMath, TheAudioLeastZoomSpreadsTheFileOverTheViewsWidth) {
  const struct {
    Duration media;
    double width;
    double bound;
  } cases[] = {
      {20s, 900, 45}, {20s, 1300, 65}, {900s, 1300, 1300.0 / 900}, {5s, 1300, 80},  // at most 80
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_NEAR(Timeline::audioTrimLowerBound(c.media, c.width), c.bound, 1e-9);
  }
}

TEST(TimelineMath, WheelZoomStaysWithinTheBounds) {
  for (double delta : {-1e9, -500.0, -3.0, 0.0, 3.0, 500.0, 1e9}) {
    const double zoom = Timeline::wheelZoom(20, delta, 0.15);
    EXPECT_GE(zoom, 0.15);
    EXPECT_LE(zoom, 100);
  }
  EXPECT_DOUBLE_EQ(Timeline::wheelZoom(20, 60, 0.15), 26);
  EXPECT_DOUBLE_EQ(Timeline::wheelZoom(20, -60, 0.15), 14);
}

TEST(TimelineMath, PointerTimesUseWholeMilliseconds) {
  // Tap: (x + offset) / zoom seconds, to the nearest millisecond, halves away from zero.
  EXPECT_EQ(Timeline::tapTime(100, 0, 20), 5000ms);
  EXPECT_EQ(Timeline::tapTime(10, 30, 20), 2000ms);
  EXPECT_EQ(Timeline::tapTime(10.011, 0, 20), 501ms);  // 500.55 ms
  EXPECT_EQ(Timeline::tapTime(10.009, 0, 20), 500ms);  // 500.45 ms
  // Drag: the playhead plus the step, truncated.
  EXPECT_EQ(Timeline::dragTime(5000ms, 1, 3), 5333ms);
  EXPECT_EQ(Timeline::dragTime(5000ms, -1, 3), 4667ms);
  // A marker box is centred on the time, which counts in whole milliseconds.
  EXPECT_NEAR(Timeline::markerLeft(Duration(1999999), 20), 37.48, 1e-9);
  EXPECT_DOUBLE_EQ(Timeline::xOf(10s, 20), 200);
}

TEST(TimelineMath, SnapThresholdIsTwoPixels) {
  EXPECT_EQ(Timeline::snapThreshold(20), 100ms);
  EXPECT_EQ(Timeline::snapThreshold(100), 20ms);
  EXPECT_EQ(Timeline::snapThreshold(3), 667ms);
}

TEST(TimelineMath, FindNearestDurationSnapsOnlyToTheRightMarker) {
  const std::set<Duration> two{10s, 20s};
  const std::set<Duration> one{10s};
  const Duration threshold = Timeline::snapThreshold(20);
  const struct {
    const std::set<Duration>* markers;
    Duration candidate;
    bool movingLeft;
    std::optional<Duration> snapped;
  } cases[] = {
      {&two, 10080ms, false, 10s},          // just crossed 10 s moving right: pulled back
      {&two, 10150ms, false, std::nullopt},  // too far
      {&two, 19950ms, false, std::nullopt},  // 10 s behind is too far, 20 s ahead is not looked at
      {&two, 19950ms, true, 20s},            // moving left, 20 s is the first later marker
      {&two, 10100ms, false, 10s},           // exactly the threshold counts
      {&one, 9950ms, false, 10s},            // nothing behind: the first marker ahead is taken
      {&one, 9850ms, false, std::nullopt},
      {&one, 10050ms, true, 10s},            // nothing later: the last marker is taken
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Timeline::findNearestDuration(*c.markers, c.candidate, threshold, c.movingLeft), c.snapped)
        << c.candidate.count() << (c.movingLeft ? " left" : " right");
  }
  EXPECT_EQ(Timeline::findNearestDuration({}, 10s, 1h, false), std::nullopt);
  EXPECT_EQ(Timeline::findNearestDuration({}, 10s, 1h, true), std::nullopt);
}

}  // namespace
