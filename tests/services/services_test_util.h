/*
 * Brings the shared waiting helpers into the namespace of the service tests and adds an error
 * handler that lets a test inspect the reports made.
 */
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

#include "support/await_task.h"
#include "utils/error_catcher/error_handler.h"
#include "support/wait.h"

namespace services_test {

using test_support::spin;
using test_support::waitUntil;

using test_support::awaitTask;

// A report handler that keeps every report it is given.
class RecordingHandler : public ErrorHandler {
 public:
  // Never suspends, so the report is in the list as soon as the call returns, even before the task
  // is awaited.
  QCoro::Task<bool> handle(Report report) override {
    reports.push_back(std::move(report));
    co_return true;
  }
  std::vector<Report> reports;
};

}  // namespace services_test
