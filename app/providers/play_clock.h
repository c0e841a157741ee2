#pragma once

#include <chrono>
#include <functional>

#include <QTimer>

// The periodic clock of an editor's playback, so that tests can tick it by hand.
class PlayClock {
 public:
  virtual ~PlayClock() = default;
  // Calls `tick` every `interval` until stop(); a running clock is restarted.
  virtual void start(std::chrono::milliseconds interval, std::function<void()> tick) = 0;
  virtual void stop() = 0;
  virtual bool isActive() const = 0;
};

// The real clock: a QTimer on the current thread's event loop.
class QtPlayClock : public PlayClock {
 public:
  QtPlayClock();

  void start(std::chrono::milliseconds interval, std::function<void()> tick) override;
  void stop() override;
  bool isActive() const override { return _timer.isActive(); }

 private:
  QTimer _timer;
  std::function<void()> _tick;
};
