#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace test_support {

// Ends the whole test program with a failure when the work in its scope has not finished within
// `limit`: for code that may hang inside a library call, which no wait on the event loop can
// interrupt. The limit is a bound on a hang, far above the work's real time, not a measurement.
class Watchdog {
 public:
  Watchdog(std::chrono::milliseconds limit, std::string what);
  ~Watchdog();

  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex _mutex;
  std::condition_variable _finished;
  bool _done = false;
  std::thread _thread;
};

}  // namespace test_support
