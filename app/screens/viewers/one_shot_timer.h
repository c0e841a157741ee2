#pragma once

#include <chrono>
#include <functional>

#include <QTimer>

// A one-shot delay the viewers' controllers run through, so tests can drive time by hand.
class OneShotTimer {
 public:
  virtual ~OneShotTimer() = default;
  // Runs `action` once after `delay`; a pending run is replaced.
  virtual void start(std::chrono::milliseconds delay, std::function<void()> action) = 0;
  virtual void cancel() = 0;
  virtual bool isActive() const = 0;
};

// The real delay: a QTimer on the current thread's event loop.
class QtOneShotTimer : public OneShotTimer {
 public:
  QtOneShotTimer();

  void start(std::chrono::milliseconds delay, std::function<void()> action) override;
  void cancel() override;
  bool isActive() const override { return _timer.isActive(); }

 private:
  QTimer _timer;
  std::function<void()> _action;
};
