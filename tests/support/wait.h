#pragma once

#include <chrono>
#include <functional>

namespace test_support {

// Runs the event loop until `condition` holds or the time is up; answers the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Runs the event loop for `ms` milliseconds.
void spin(int ms);

}  // namespace test_support
