#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include "engine/engine_method_channel.h"

// Shared by the engine, host and ostrel tests.
namespace channel_test {

constexpr int timeoutMs = 5000;

template <typename T>
struct Outcome {
  using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
  std::optional<Stored> value;
  std::exception_ptr error;
  bool done = false;
};

template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      outcome->value = true;
    } else {
      outcome->value = co_await task;
    }
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
}

// Runs `task` to its end in the event loop and gives its result (or rethrows its exception).
// A task that does not end within the time limit fails the test.
template <typename T>
T await(QCoro::Task<T> task, int limitMs = timeoutMs) {
  auto outcome = std::make_shared<Outcome<T>>();
  collect(std::move(task), outcome);
  if (!QTest::qWaitFor([&] { return outcome->done; }, limitMs)) {
    ADD_FAILURE() << "the task did not finish";
    throw std::runtime_error("the task did not finish");
  }
  if (outcome->error) {
    std::rethrow_exception(outcome->error);
  }
  if constexpr (!std::is_void_v<T>) {
    return std::move(*outcome->value);
  }
}

// Calls `method` and waits for the answer.
inline EngineMethodResponse call(const EngineMethodChannel& channel, const QString& method,
                                 const EngineValue& arguments = {}) {
  std::optional<EngineMethodResponse> response;
  channel.invokeMethod(method, arguments, [&response](const EngineMethodResponse& r) { response = r; });
  if (!QTest::qWaitFor([&] { return response.has_value(); }, timeoutMs)) {
    ADD_FAILURE() << "no answer to " << method.toStdString();
    return EngineMethodResponse::failure(EngineError{"test-timeout", {}, {}});
  }
  return *response;
}

// Lets queued channel events run.
inline void settle() {
  for (int i = 0; i < 5; ++i) {
    QCoreApplication::processEvents();
  }
}

// Collects the warnings logged while it lives.
class LogCapture {
 public:
  LogCapture() {
    _previous = qInstallMessageHandler(&LogCapture::handle);
    const QMutexLocker lock(&mutex());
    current() = this;
  }
  ~LogCapture() {
    qInstallMessageHandler(_previous);
    const QMutexLocker lock(&mutex());
    current() = nullptr;
  }
  // Lines may come from any thread (the instance channel logs from its own).
  QStringList lines() const {
    const QMutexLocker lock(&mutex());
    return _lines;
  }
  int count(const QString& part) const { return int(lines().filter(part).size()); }

 private:
  static LogCapture*& current() {
    static LogCapture* capture = nullptr;
    return capture;
  }
  static QMutex& mutex() {
    static QMutex lock;
    return lock;
  }
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    const QMutexLocker lock(&mutex());
    if (current()) {
      current()->_lines << message;
    }
  }

  QtMessageHandler _previous = nullptr;
  QStringList _lines;
};

}  // namespace channel_test
