/*
 * Keeps the callback given to start() and runs it inside tick(), after moving the time on by one
 * interval.
 */
#include "support/fake_play_clock.h"

#include <utility>

namespace test_support {

void FakePlayClock::start(std::chrono::milliseconds every, std::function<void()> tick) {
  interval = every;
  _tick = std::move(tick);
  _active = true;
  ++starts;
}

bool FakePlayClock::tick() {
  if (!_active || !_tick) return false;
  time += interval;
  // A callback may call start() and so replace _tick; the copy keeps the running callable alive.
  const std::function<void()> tick = _tick;
  tick();
  return true;
}

int FakePlayClock::tick(int count) {
  int ticked = 0;
  while (ticked < count && tick()) ++ticked;
  return ticked;
}

}  // namespace test_support
