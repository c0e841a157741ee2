/*
 * Bounds a scope's run time with a second thread, which the destructor wakes and joins unless the
 * limit ends the process first with exit code 3.
 */
#include "support/watchdog.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace test_support {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what)
    : _thread([this, limit, what = std::move(what)] {
        std::unique_lock lock(_mutex);
        // Testing the flag also covers a destructor that notified before this wait began.
        if (_finished.wait_for(lock, limit, [this] { return _done; })) return;
        std::fprintf(stderr, "Watchdog: %s did not finish within %lld ms\n", what.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(3);
      }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(_mutex);
    _done = true;
  }
  _finished.notify_all();
  _thread.join();
}

}  // namespace test_support
