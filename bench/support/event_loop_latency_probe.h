#pragma once

#include <cstdint>
#include <vector>

#include <QElapsedTimer>
#include <QTimer>

// Measures how long the event loop of the thread it lives on goes without serving events: a
// precise timer asks to fire every `interval`; whatever a tick comes later than that was a stall
// (the thread was busy elsewhere). Start it before the work, stop it after, read the figures.
//
//   EventLoopLatencyProbe probe;
//   probe.start();
//   ... run the work on this thread's event loop ...
//   probe.stop();
//   std::printf("longest stall %.1f ms\n", probe.longestStallMs());
class EventLoopLatencyProbe {
 public:
  explicit EventLoopLatencyProbe(int intervalMs = 2);
  ~EventLoopLatencyProbe();
  EventLoopLatencyProbe(const EventLoopLatencyProbe&) = delete;
  EventLoopLatencyProbe& operator=(const EventLoopLatencyProbe&) = delete;

  void start();
  void stop();

  // The longest time past a tick's due time, in milliseconds (0 before any tick).
  double longestStallMs() const;
  // The stall below which `share` (0 to 1) of the ticks stayed, in milliseconds.
  double stallPercentileMs(double share) const;
  // Ticks that came more than `ms` late.
  int stallsOver(double ms) const;
  int ticks() const { return static_cast<int>(_stallsNs.size()); }
  // When the tick after the longest stall came, in milliseconds since start(): what ran just
  // before it is what stalled the loop.
  double longestStallEndMs() const;
  // Milliseconds since start(), on the probe's clock (for timelines of the work).
  double elapsedMs() const { return static_cast<double>(_clock.nsecsElapsed()) / 1e6; }
  // How much of the longest stall the thread itself ran (its CPU time between the two ticks);
  // the rest it waited: for a core, a lock, the disk. On a busy machine this tells our own
  // work from the machine's.
  double longestStallCpuMs() const { return static_cast<double>(_longestCpuNs) / 1e6; }
  // How much of the longest stall the thread was ready to run but waited for a core (from the
  // kernel's scheduler statistics; -1 where it keeps none). The rest of the stall, neither run
  // nor waited for a core, the thread slept: a lock, the disk, a page fault.
  double longestStallRunQueueMs() const { return static_cast<double>(_longestWaitNs) / 1e6; }
  // The most CPU time the thread used between two ticks: the longest stretch of its own work.
  double longestBusyMs() const { return static_cast<double>(_busiestCpuNs) / 1e6; }
  // "longest 12.3 ms (ran 2.1 ms, waited for a core 9.0 ms), p99 4.1 ms, 3 over 16 ms, most work at
  // once 5.0 ms, 1234 ticks"
  QString summary() const;

 private:
  void tick();

  int _intervalMs;
  QTimer _timer;
  QElapsedTimer _clock;
  std::int64_t _lastNs = 0;
  std::vector<std::int64_t> _stallsNs;
  std::int64_t _longestNs = 0;
  std::int64_t _longestEndNs = 0;
  std::int64_t _lastCpuNs = 0;
  std::int64_t _longestCpuNs = 0;
  std::int64_t _busiestCpuNs = 0;
  int _schedstat = -1;
  std::int64_t _lastWaitNs = -1;
  std::int64_t _longestWaitNs = 0;
};
