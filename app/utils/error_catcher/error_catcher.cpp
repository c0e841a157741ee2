/*
 * Turns exceptions into reports and hands each report to the handlers of the current thread's
 * catcher. reportException extracts text and type name, and _handleAsyncError builds one Report
 * per handler and starts it through runUnawaited, without waiting. Exceptions of unawaited tasks
 * come back into reportException the same way. Handlers and parameters belong to one thread: what
 * initCatcher sets on one is not seen by the catcher of another, which starts with the console
 * handler alone.
 */
#include "utils/error_catcher/error_catcher.h"

#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QSysInfo>
#include <QThread>
#include <QVersionNumber>

#include "build_config.h"
#include "utils/error_catcher/console_log_handler.h"

namespace {

// Created on first use in each thread and destroyed when the thread ends.
thread_local std::unique_ptr<ErrorCatcher> threadCatcher;

std::string reportText(const QString& value) { return value.toStdString(); }

// The first line of a small system file, or nothing when it cannot be read.
QString readSystemLine(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readLine()).trimmed();
}

// The demangled text is allocated with malloc, hence std::free as the deleter. If demangling
// fails, the raw name is returned instead.
QString demangledName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                               std::free);
  return status == 0 && name ? QString::fromUtf8(name.get()) : QString::fromUtf8(type.name());
}

// Runs one handler; errors of reporting are swallowed.
QCoro::Task<void> handleQuietly(std::shared_ptr<ErrorHandler> handler, Report report) {
  // Nothing may escape here: runUnawaited would report the exception, which would start the same
  // failing handler again, and so on without end.
  try {
    // `handler` is a by-value parameter, so the coroutine keeps the handler alive while it is
    // suspended, even if the catcher is replaced meanwhile. The bool it answers is not used.
    QCoro::Task<bool> handled = handler->handle(std::move(report));
    co_await handled;
  } catch (...) {
  }
}

// Takes the task by value so that it lives in this coroutine's frame until it has finished.
QCoro::Task<void> awaitAndReport(QCoro::Task<void> task) {
  try {
    co_await task;
  } catch (...) {
    ErrorCatcher::instance().reportException(std::current_exception());
  }
}

}  // namespace

ErrorCatcher::ErrorCatcher() { _handlers.push_back(std::make_shared<ConsoleLogHandler>()); }

ErrorCatcher& ErrorCatcher::instance() {
  if (!threadCatcher) threadCatcher.reset(new ErrorCatcher());
  return *threadCatcher;
}

// Destroys the old catcher, so references obtained from instance() earlier on this thread become
// invalid.
void ErrorCatcher::resetForTesting() { threadCatcher.reset(new ErrorCatcher()); }

void ErrorCatcher::startApp(bool sendReport, std::shared_ptr<ErrorHandler> handler,
                            const std::function<void()>& runApp) {
  // QCoro tasks start at once and initCatcher never suspends, so the parameters and the handler
  // are in place before runApp is called. If it throws, the error is reported and runApp still
  // runs.
  runUnawaited(initCatcher(std::move(handler), sendReport));
  // The hooks: uncaught exceptions of event handlers reach CatchingApplication::notifyGuarded
  // through the application object's delivery hook, and unawaited work reaches reportException
  // through runUnawaited.
  if (runApp) runApp();
}

// Parameters passed in replace the collected ones completely. They are set before the handler is
// added, so the new handler gets no report without them. A second call adds its handler to those
// already there.
QCoro::Task<void> ErrorCatcher::initCatcher(std::shared_ptr<ErrorHandler> handler, bool sendReport,
                                            std::optional<Json> dp, std::optional<Json> ap) {
  if (dp) {
    _deviceParameters = std::move(*dp);
  } else {
    loadDeviceInfo();
  }
  if (ap) {
    _applicationParameters = std::move(*ap);
  } else {
    loadApplicationInfo();
  }
  _sendReport = sendReport;
  addHandler(std::move(handler));
  co_return;
}

void ErrorCatcher::addHandler(std::shared_ptr<ErrorHandler> handler) {
  if (handler) _handlers.push_back(std::move(handler));
}

void ErrorCatcher::loadApplicationInfo() {
  try {
    _applicationParameters["version"] = TERVIK_VERSION;
    _applicationParameters["appName"] = "Tervik";
    _applicationParameters["buildNumber"] = TERVIK_BUILD_NUMBER;
    // The Linux counterpart of a package identifier: the desktop entry's name.
    QString package = QGuiApplication::desktopFileName();
    if (package.isEmpty()) package = QStringLiteral("tervik");
    _applicationParameters["packageName"] = reportText(package);
  } catch (...) {
    // Facts stay as far as they got.
  }
}

void ErrorCatcher::loadDeviceInfo() {
  try {
    // Facts are gathered in a local object and taken over at the end, so a failure leaves an empty
    // object rather than a partial one, unlike loadApplicationInfo.
    Json facts = Json::object();
    facts["hostName"] = reportText(QSysInfo::machineHostName());
    facts["arch"] = reportText(QSysInfo::currentCpuArchitecture());
    const QString model = readSystemLine(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (!model.isEmpty()) facts["model"] = reportText(model);
    facts["kernelVersion"] = reportText(QSysInfo::kernelVersion());
    facts["osRelease"] = reportText(QSysInfo::prettyProductName());
    // Parsing stops at the first part that is not a number: "24.04" gives major 24 and minor 4,
    // while a text without a leading number gives no segments and no version facts.
    const QVersionNumber os = QVersionNumber::fromString(QSysInfo::productVersion());
    // Only the parts the system names: Debian's "12" has no minor or patch number.
    if (os.segmentCount() >= 1) facts["majorVersion"] = os.majorVersion();
    if (os.segmentCount() >= 2) facts["minorVersion"] = os.minorVersion();
    if (os.segmentCount() >= 3) facts["patchVersion"] = os.microVersion();
    facts["activeCPUs"] = QThread::idealThreadCount();
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 for a value it cannot determine. Both factors are widened before
    // multiplying: 4194304 pages of 4096 bytes make 17179869184, which would overflow 32 bits.
    if (pages > 0 && pageSize > 0) {
      facts["memorySize"] = static_cast<std::int64_t>(pages) * static_cast<std::int64_t>(pageSize);
    }
    bool ok = false;
    const qint64 kiloHertz =
        readSystemLine(QStringLiteral("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq")).toLongLong(&ok);
    // The kernel gives this frequency in kHz and the fact is in Hz: 3600000 becomes 3600000000. An
    // unreadable file yields a null text, which leaves `ok` false and the fact out.
    if (ok && kiloHertz > 0) facts["cpuFrequency"] = kiloHertz * 1000;
    _deviceParameters = std::move(facts);
  } catch (const std::exception& e) {
    qWarning().noquote() << "Couldn't load device info due to error: " + QString::fromUtf8(e.what());
    _deviceParameters = Json::object();
  }
}

void ErrorCatcher::_handleAsyncError(const QString& error, const QString& stackTrace, const QString& type) {
  // Copy the list: a handler may add handlers while it runs.
  const auto handlers = _handlers;
  for (const auto& handler : handlers) {
    // Each handler gets its own copy of the parameters as they are now, so later changes do not
    // reach a report already under way.
    Report report{type, _deviceParameters, _applicationParameters, error, stackTrace};
    try {
      // Not awaited: the handlers run side by side and a slow post delays nothing.
      runUnawaited(handleQuietly(handler, std::move(report)));
    } catch (...) {
    }
  }
}

// Packs stack text, library, context and error, in this order and one per line, into the report's
// stack text, as Report has no fields for library and context. Null texts become the word "null";
// empty but non-null ones stay empty.
void ErrorCatcher::_handleUiError(const QString& error, const QString& stackTrace, const QString& library,
                                  const QString& context) {
  auto orNull = [](const QString& value) { return value.isNull() ? QStringLiteral("null") : value; };
  const QString detail = orNull(stackTrace) + QStringLiteral(" \n") + orNull(library) + QStringLiteral(" \n") +
                         orNull(context) + QStringLiteral(" \n") + orNull(error);
  _handleAsyncError(error, detail, QStringLiteral("ui"));
}

void ErrorCatcher::reportException(std::exception_ptr error, const QString& type) {
  // The exception's type name takes the place of the stack text.
  _handleAsyncError(exceptionText(error), exceptionTypeName(error), type);
}

// Runs the task on the calling thread up to its first suspension before returning; the rest
// follows when whatever it awaits resumes it.
void runUnawaited(QCoro::Task<void> task) {
  // The wrapper finishes on its own; dropping its Task does not stop it.
  [[maybe_unused]] auto guarded = awaitAndReport(std::move(task));
}

// Rethrowing is the way to look inside an exception_ptr. The message is read as UTF-8, which
// matches messages built with toStdString; anything not derived from std::exception has no text to
// read.
QString exceptionText(std::exception_ptr error) {
  if (!error) return QStringLiteral("null");
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

QString exceptionTypeName(std::exception_ptr error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (...) {
    // This is valid just inside a catch block, which is why the error is rethrown first. It also
    // names types outside std::exception: a thrown int gives "int". A foreign, non-C++ exception
    // has no type and gives a null text.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? demangledName(*type) : QString();
  }
}
