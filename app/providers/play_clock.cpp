/*
 * Drives playback ticks from a QTimer and reads the time from a separate elapsed timer, which runs
 * from construction on and is not reset by start() or stop().
 */
#include "providers/play_clock.h"

#include <utility>

QtPlayClock::QtPlayClock() {
  _elapsed.start();
  _timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&_timer, &QTimer::timeout, [this] {
    // A copy: the tick may restart or stop this clock.
    const std::function<void()> tick = _tick;
    if (tick) tick();
  });
}

void QtPlayClock::start(std::chrono::milliseconds interval, std::function<void()> tick) {
  _tick = std::move(tick);
  _timer.start(interval);
}

void QtPlayClock::stop() { _timer.stop(); }

std::chrono::microseconds QtPlayClock::now() const {
  // Whole microseconds, rounded down: 1999 ns gives 1.
  return std::chrono::microseconds(_elapsed.nsecsElapsed() / 1000);
}
