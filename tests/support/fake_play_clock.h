#pragma once

#include <chrono>
#include <functional>

#include "providers/play_clock.h"

namespace test_support {

// A playback clock the test ticks by hand. Its time moves only when the test says: each tick
// comes one interval after the one before, and pass() lets time go by without a tick (a late or
// skipped tick).
class FakePlayClock : public PlayClock {
 public:
  void start(std::chrono::milliseconds interval, std::function<void()> tick) override;
  void stop() override { _active = false; }
  bool isActive() const override { return _active; }
  std::chrono::microseconds now() const override { return time; }

  // One tick while running, one interval after the last; answers whether it ticked.
  bool tick();
  // Up to `count` ticks, stopping early when the clock stops.
  int tick(int count);
  void pass(std::chrono::microseconds duration) { time += duration; }

  std::chrono::milliseconds interval{0};
  std::chrono::microseconds time{0};
  int starts = 0;

 private:
  std::function<void()> _tick;
  bool _active = false;
};

}  // namespace test_support
