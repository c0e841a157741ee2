#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

#include "support/wait.h"
#include "utils/error_catcher/error_handler.h"
#include "utils/task_helper/statistics.h"
#include "worker/run_task.h"
#include "worker/run_task_model.h"
#include "worker/task_status_message.h"
#include "worker/worker_ports.h"

namespace worker_test {

using test_support::spin;
using test_support::waitUntil;

// Keeps every report the calling thread's catcher hands it.
class ReportCollector : public ErrorHandler {
 public:
  QCoro::Task<bool> handle(Report report) override;
  std::vector<Report> reports;
  int count(const QString& type) const;
};

// Resets the test thread's catcher and adds a collector to it.
std::shared_ptr<ReportCollector> collectReports();

// Both receive ends of the worker's channels, with everything they received.
class ChannelLog : public QObject {
  Q_OBJECT
 public:
  ChannelLog();
  std::shared_ptr<StatusReceivePort> statusPort = StatusReceivePort::create();
  std::shared_ptr<ProgressReceivePort> progressPort = ProgressReceivePort::create();
  QList<TaskStatusMessage> messages;
  QList<Statistics> samples;

  QList<TaskStatusMessage> messagesOf(const QString& id) const;
  // Terminal messages (success, failed, cancelled) of `id`.
  QList<TaskStatusMessage> terminalOf(const QString& id) const;
  // Ids in the order their running message came.
  QStringList runningOrder() const;
};

// A worker on the test thread, set up in `folder` (its support files in `supportDir`) with the
// given tools, sending to `log`; error reports as `sendErrorReport` says.
std::unique_ptr<RunTask> startedRunTask(const QString& folder, const QString& supportDir, const QString& ffmpeg,
                                        const QString& magick, ChannelLog& log, bool sendErrorReport);


// One ffmpeg command (expected duration `duration`) or a task of several.
RunTaskModel ffmpegTask(const QString& id, const QList<QStringList>& commandArgs, const QString& outputPath,
                        QList<std::chrono::milliseconds> durations = {}, QStringList inputs = {},
                        bool deleteOriginal = false);
RunTaskModel magickTask(const QString& id, const QStringList& args, const QString& outputPath,
                        QStringList inputs = {}, bool deleteOriginal = false);

// Arguments of a real ffmpeg run that encodes `seconds` of test pattern to `output`; with
// `realtime` it runs at media speed, so it is still running when a test cancels it.
QStringList patternArgs(const QString& output, double seconds, bool realtime = false);

namespace detail {

template <class T>
QCoro::Task<void> settle(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, QEventLoop* loop,
                         bool* done) {
  try {
    result->emplace(co_await task);
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}

inline QCoro::Task<void> settleVoid(QCoro::Task<void> task, std::exception_ptr* error, QEventLoop* loop, bool* done) {
  try {
    co_await task;
  } catch (...) {
    *error = std::current_exception();
  }
  *done = true;
  loop->quit();
}

}  // namespace detail

// Runs `task` to its end on a nested event loop and returns its result or raises its error
// (QCoro::waitFor would wait forever on a task that throws).
template <class T>
T await(QCoro::Task<T> task) {
  QEventLoop loop;
  std::exception_ptr error;
  bool done = false;
  if constexpr (std::is_void_v<T>) {
    auto settled = detail::settleVoid(std::move(task), &error, &loop, &done);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> result;
    auto settled = detail::settle(std::move(task), &result, &error, &loop, &done);
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
  }
}

}  // namespace worker_test
