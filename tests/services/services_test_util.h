#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "utils/error_catcher/error_handler.h"

namespace services_test {

namespace detail {

template <class T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  QEventLoop loop;
};

template <class T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
  try {
    T value = co_await task;
    outcome->value.emplace(std::move(value));
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
  outcome->loop.quit();
}

struct Unit {};

inline QCoro::Task<Unit> asUnit(QCoro::Task<void> task) {
  co_await task;
  co_return Unit{};
}

}  // namespace detail

// Runs the event loop until `task` completes; answers its value or rethrows its failure.
template <class T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 20000) {
  auto outcome = std::make_shared<detail::Outcome<T>>();
  [[maybe_unused]] auto runner = detail::settle<T>(std::move(task), outcome);
  if (!outcome->done) {
    QTimer::singleShot(timeoutMs, &outcome->loop, &QEventLoop::quit);
    outcome->loop.exec();
  }
  if (!outcome->done) throw std::runtime_error("The task did not complete in time");
  if (outcome->error) std::rethrow_exception(outcome->error);
  return std::move(*outcome->value);
}

inline void awaitTask(QCoro::Task<void> task, int timeoutMs = 20000) {
  awaitTask<detail::Unit>(detail::asUnit(std::move(task)), timeoutMs);
}

// Runs the event loop until `condition` holds or the time is up; answers the condition.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Runs the event loop for `ms` milliseconds.
inline void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A report handler that keeps every report it is given.
class RecordingHandler : public ErrorHandler {
 public:
  QCoro::Task<bool> handle(Report report) override {
    reports.push_back(std::move(report));
    co_return true;
  }
  std::vector<Report> reports;
};

}  // namespace services_test
