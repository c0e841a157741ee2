#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include <qcoro/qcorotask.h>

#include "utils/error_catcher/error_handler.h"
#include "utils/error_catcher/report.h"

// Catches and reports failures. There is one catcher per thread that runs application work
// (the UI thread and the task worker): `instance()` answers the calling thread's own catcher,
// created on first use with the console handler only.
class ErrorCatcher {
 public:
  static ErrorCatcher& instance();

  ErrorCatcher(const ErrorCatcher&) = delete;
  ErrorCatcher& operator=(const ErrorCatcher&) = delete;

  // UI side, once, last step of start-up: starts initCatcher (not waited for) with `handler` and
  // `sendReport`, installs the hooks for uncaught errors, then runs `runApp` (builds the root view).
  void startApp(bool sendReport, std::shared_ptr<ErrorHandler> handler,
                const std::function<void()>& runApp);

  // Sets the facts (given ones are taken as they are, missing ones are looked up), then the flag,
  // then adds `handler`. The task worker passes the UI side's facts as `dp` and `ap`.
  QCoro::Task<void> initCatcher(std::shared_ptr<ErrorHandler> handler, bool sendReport,
                                std::optional<Json> dp = std::nullopt,
                                std::optional<Json> ap = std::nullopt);

  void addHandler(std::shared_ptr<ErrorHandler> handler);
  void loadApplicationInfo();
  void loadDeviceInfo();

  // Reports to every handler in turn without waiting for any of them. `type` is "other",
  // "ffmpeg" or "magick".
  void _handleAsyncError(const QString& error, const QString& stackTrace,
                         const QString& type = QStringLiteral("other"));
  // An error of the user interface (type "ui"); the stack text becomes the detail text
  // "<stack> \n<library> \n<context> \n<error>".
  void _handleUiError(const QString& error, const QString& stackTrace, const QString& library,
                      const QString& context);
  // An exception caught at an asynchronous boundary (type "other" unless given).
  void reportException(std::exception_ptr error, const QString& type = QStringLiteral("other"));

  const std::vector<std::shared_ptr<ErrorHandler>>& handlers() const { return _handlers; }
  const Json& deviceParameters() const { return _deviceParameters; }
  const Json& applicationParameters() const { return _applicationParameters; }
  bool sendReport() const { return _sendReport; }

  // Tests: back to the state at creation (console handler only, no facts, flag on).
  static void resetForTesting();

 private:
  ErrorCatcher();

  std::vector<std::shared_ptr<ErrorHandler>> _handlers;
  Json _deviceParameters = Json::object();
  Json _applicationParameters = Json::object();
  bool _sendReport = true;
};

// Runs `task` without anyone awaiting it: a failure reaches the calling thread's catcher as an
// uncaught asynchronous error (type "other") instead of being lost.
void runUnawaited(QCoro::Task<void> task);

// Text form of an exception: its what() for std::exception, else a fixed description.
QString exceptionText(std::exception_ptr error);
// The exception's type name, our stand-in for a stack text (C++ exceptions carry none).
QString exceptionTypeName(std::exception_ptr error);
