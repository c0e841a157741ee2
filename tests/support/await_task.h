/*
 * Lets ordinary test code wait for a coroutine: awaitTask() hands the task to settle(), which
 * stores its value or exception in a shared Outcome and quits the loop that awaitTask() is
 * running.
 */
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

namespace test_support {

namespace detail {

template <class T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  QEventLoop loop;
};

// The coroutine holds its own share of the outcome, so a task that ends after the timeout still
// writes to a live object.
template <class T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
  try {
    outcome->value.emplace(co_await task);
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
  outcome->loop.quit();
}

// Stands for the value of a void task, as std::optional<void> cannot exist.
struct Unit {};

inline QCoro::Task<Unit> asUnit(QCoro::Task<void> task) {
  co_await task;
  co_return Unit{};
}

}  // namespace detail

// Runs the event loop until `task` completes; answers its value or rethrows its failure.
// (QCoro::waitFor never returns for a task that throws.)
template <class T>
T awaitTask(QCoro::Task<T> task, int timeoutMs = 60000) {
  auto outcome = std::make_shared<detail::Outcome<T>>();
  [[maybe_unused]] auto runner = detail::settle<T>(std::move(task), outcome);
  // A quit() before exec() has no effect, so a task already done must not enter the loop.
  if (!outcome->done) {
    QTimer::singleShot(timeoutMs, &outcome->loop, &QEventLoop::quit);
    outcome->loop.exec();
  }
  if (!outcome->done) throw std::runtime_error("The task did not complete in time");
  if (outcome->error) std::rethrow_exception(outcome->error);
  return std::move(*outcome->value);
}

inline void awaitTask(QCoro::Task<void> task, int timeoutMs = 60000) {
  awaitTask<detail::Unit>(detail::asUnit(std::move(task)), timeoutMs);
}

}  // namespace test_support
