#pragma once

#include <chrono>
#include <functional>

#include "providers/play_clock.h"

namespace test_support {

// A playback clock the test ticks by hand.
class FakePlayClock : public PlayClock {
 public:
  void start(std::chrono::milliseconds interval, std::function<void()> tick) override;
  void stop() override { _active = false; }
  bool isActive() const override { return _active; }

  // One tick while running; answers whether it ticked.
  bool tick();
  // Up to `count` ticks, stopping early when the clock stops.
  int tick(int count);

  std::chrono::milliseconds interval{0};
  int starts = 0;

 private:
  std::function<void()> _tick;
  bool _active = false;
};

}  // namespace test_support
