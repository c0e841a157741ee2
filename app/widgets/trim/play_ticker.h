#pragma once

#include <chrono>
#include <functional>

#include <QTimer>

// The periodic clock a trim preview follows its player by; tests drive a fake one by hand.
class PlayTicker {
 public:
  virtual ~PlayTicker() = default;
  // Calls `tick` every `interval` until cancelled; a running clock is replaced.
  virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
  virtual void cancel() = 0;
  virtual bool isActive() const = 0;
};

// The real clock: a QTimer on the current thread's event loop.
class QtPlayTicker : public PlayTicker {
 public:
  QtPlayTicker();

  void start(std::chrono::milliseconds interval, std::function<void()> tick) override;
  void cancel() override;
  bool isActive() const override { return _timer.isActive(); }

 private:
  QTimer _timer;
  std::function<void()> _tick;
};
