#include "widgets/trim/play_ticker.h"

QtPlayTicker::QtPlayTicker() {
  _timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&_timer, &QTimer::timeout, [this] {
    // A copy: the tick may cancel or replace the clock.
    const std::function<void()> tick = _tick;
    if (tick) tick();
  });
}

void QtPlayTicker::start(std::chrono::milliseconds interval, std::function<void()> tick) {
  _tick = std::move(tick);
  _timer.start(interval);
}

void QtPlayTicker::cancel() {
  _timer.stop();
  _tick = nullptr;
}
