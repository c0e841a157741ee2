/*
 * Turns the lateness of a repeating timer into stall figures for one thread's event loop. start()
 * clears the figures and takes baselines of the wall clock, the thread's CPU time and its run
 * queue wait; each tick() then measures the differences since the previous tick and moves the
 * baselines on. The readers work from the stored stalls and maxima. start() has to run on the
 * measured thread, because the CPU clock and the schedstat file both belong to the calling thread.
 */
#include "support/event_loop_latency_probe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The CPU time the calling thread has used.
std::int64_t threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The time the thread has waited on a run queue for a core (the second figure of its schedstat),
// or -1 where the kernel does not tell.
std::int64_t runQueueWaitNs(int fd) {
  if (fd < 0) return -1;
  char text[128];
  // Reading at offset 0 gets current figures from the same open file on each tick; one byte is
  // left free for the terminator sscanf needs.
  const ssize_t got = pread(fd, text, sizeof(text) - 1, 0);
  if (got <= 0) return -1;
  text[got] = '\0';
  long long ran = 0;
  long long waited = 0;
  if (std::sscanf(text, "%lld %lld", &ran, &waited) != 2) return -1;
  return waited;
}

}  // namespace

// The descriptor is opened by the first start() and reused by later ones, so it is closed only
// here.
EventLoopLatencyProbe::~EventLoopLatencyProbe() {
  if (_schedstat >= 0) close(_schedstat);
}

EventLoopLatencyProbe::EventLoopLatencyProbe(int intervalMs) : _intervalMs(intervalMs) {
  _timer.setTimerType(Qt::PreciseTimer);
  _timer.setInterval(_intervalMs);
  QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
}

void EventLoopLatencyProbe::start() {
  _stallsNs.clear();
  _longestNs = 0;
  _longestEndNs = 0;
  _longestCpuNs = 0;
  _busiestCpuNs = 0;
  _clock.start();
  _lastNs = 0;
  _lastCpuNs = threadCpuNs();
  // Read on the thread the probe serves (its ticks run there).
  if (_schedstat < 0) _schedstat = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  _longestWaitNs = 0;
  _lastWaitNs = runQueueWaitNs(_schedstat);
  _timer.start();
}

void EventLoopLatencyProbe::stop() { _timer.stop(); }

void EventLoopLatencyProbe::tick() {
  const std::int64_t now = _clock.nsecsElapsed();
  // With a 2 ms interval, a tick at 15 ms after one at 10 ms is 15 - 10 - 2 = 3 ms late. A tick
  // that comes early gives a negative value, which counts as no stall.
  const std::int64_t late = now - _lastNs - static_cast<std::int64_t>(_intervalMs) * 1000000;
  const std::int64_t stall = std::max<std::int64_t>(0, late);
  const std::int64_t cpu = threadCpuNs();
  const std::int64_t ran = cpu - _lastCpuNs;
  const std::int64_t wait = runQueueWaitNs(_schedstat);
  // The end time, CPU time and queue wait are replaced together, so they describe the same stall;
  // of equal stalls the first is kept.
  if (stall > _longestNs) {
    _longestNs = stall;
    _longestEndNs = now;
    _longestCpuNs = ran;
    _longestWaitNs = wait >= 0 && _lastWaitNs >= 0 ? wait - _lastWaitNs : -1;
  }
  _lastWaitNs = wait;
  // Tracked apart from the longest stall: the thread may have spent that one waiting, and have
  // worked most between two other ticks.
  _busiestCpuNs = std::max(_busiestCpuNs, ran);
  _stallsNs.push_back(stall);
  _lastNs = now;
  _lastCpuNs = cpu;
}

double EventLoopLatencyProbe::longestStallMs() const {
  return static_cast<double>(_longestNs) / 1e6;
}

double EventLoopLatencyProbe::longestStallEndMs() const { return static_cast<double>(_longestEndNs) / 1e6; }

double EventLoopLatencyProbe::stallPercentileMs(double share) const {
  if (_stallsNs.empty()) return 0.0;
  std::vector<std::int64_t> sorted = _stallsNs;
  std::sort(sorted.begin(), sorted.end());
  // Nearest rank: a share of 0.5 over 5 ticks gives ceil(2.5) - 1 = 2, the third smallest. The
  // clamp keeps a share of 0, which would give -1, on the first entry.
  const auto index = static_cast<size_t>(std::clamp(std::ceil(share * static_cast<double>(sorted.size())) - 1.0, 0.0,
                                                    static_cast<double>(sorted.size() - 1)));
  return static_cast<double>(sorted[index]) / 1e6;
}

int EventLoopLatencyProbe::stallsOver(double ms) const {
  const auto limit = static_cast<std::int64_t>(ms * 1e6);
  return static_cast<int>(std::count_if(_stallsNs.begin(), _stallsNs.end(), [&](std::int64_t s) { return s > limit; }));
}

QString EventLoopLatencyProbe::summary() const {
  return QStringLiteral(
             "longest %1 ms (ran %2 ms, waited for a core %3 ms), p99 %4 ms, %5 over 16 ms, most work at once %6 ms, "
             "%7 ticks")
      .arg(longestStallMs(), 0, 'f', 1)
      .arg(longestStallCpuMs(), 0, 'f', 1)
      .arg(longestStallRunQueueMs(), 0, 'f', 1)
      .arg(stallPercentileMs(0.99), 0, 'f', 1)
      .arg(stallsOver(16.0))
      .arg(longestBusyMs(), 0, 'f', 1)
      .arg(ticks());
}
