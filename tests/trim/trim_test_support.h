#pragma once

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

#include "widgets/trim/play_ticker.h"

namespace trim_test {

// A clock the test ticks by hand.
class FakeTicker : public PlayTicker {
 public:
  void start(std::chrono::milliseconds interval, std::function<void()> tick) override {
    this->interval = interval;
    _tick = std::move(tick);
  }
  void cancel() override { _tick = nullptr; }
  bool isActive() const override { return static_cast<bool>(_tick); }
  void tick() {
    const auto copy = _tick;
    if (copy) copy();
  }

  std::chrono::milliseconds interval{0};

 private:
  std::function<void()> _tick;
};

// The window's size is not changed in tests.
inline QCoro::Task<void> keepSize() { co_return; }

}  // namespace trim_test
