#pragma once

#include <chrono>
#include <functional>

class RunTaskWorker;

namespace test_support {

// Runs the event loop until `condition` holds or the time is up; answers the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Runs the event loop for `ms` milliseconds.
void spin(int ms);

// Runs the event loop until what is already queued on this thread has run: `turns` times a zero
// timer started after everything queued before it fires (posted events, and zero timers such as
// a coroutine's "next turn", come first). A marker through the loop, not a time: proves that
// nothing came of what happened before it.
void settle(int turns = 2);

// The same through the task worker first: a request sent now answers after every request sent
// before it has reached the worker, then the loop settles. A marker, not a time.
void settle(RunTaskWorker& worker);

}  // namespace test_support
