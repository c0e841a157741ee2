#pragma once

#include <chrono>
#include <functional>

#include <QElapsedTimer>
#include <QTimer>

// The periodic clock of an editor's playback, so that tests can tick it and move its time by hand.
class PlayClock {
 public:
  virtual ~PlayClock() = default;
  // Calls `tick` every `interval` until stop(); a running clock is restarted. Ticks may come late
  // or be skipped while the thread is busy: a tick reads now() to learn how much time passed.
  virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
  // Monotonic time since an arbitrary fixed point.
  virtual std::chrono::microseconds now() const = 0;
};

// The real clock: a QTimer on the current thread's event loop.
class QtPlayClock : public PlayClock {
 public:
  QtPlayClock();

  void start(std::chrono::milliseconds interval, std::function<void()> tick) override;
  void stop() override;
  bool isActive() const override { return _timer.isActive(); }
  std::chrono::microseconds now() const override;

 private:
  QTimer _timer;
  QElapsedTimer _elapsed;
  std::function<void()> _tick;
};
