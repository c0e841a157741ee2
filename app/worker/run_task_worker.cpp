/*
 * Carries each operation from the calling thread to a RunTask on a thread of its own and brings
 * the answer back. A proxy method packs its arguments into a request struct; _send starts the
 * thread if need be, queues the request there and waits on a future. On the worker thread
 * serveInto picks the serve overload by the request's type and puts the result or the exception
 * into the matching promise. The caller waits by suspending, so its thread needs a running event
 * loop. Teardown has a fixed order: shutdown, quit, wait, delete.
 */
#include "worker/run_task_worker.h"

#include <chrono>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QThread>
#include <qcoro/qcorosignal.h>

#include "worker/run_task.h"

// GCC 12 destroys a braced aggregate or a lambda that is made inside a co_await expression
// twice. Coroutines here therefore pass only named values (or calls' results) to co_await.

namespace {

using namespace run_task_request;

// The worker's operations table: one entry per command, each handing the request's named
// fields to the RunTask operation of the same name.
QCoro::Task<void> serve(RunTask& runTask, AddTasks request) { co_await runTask.addTasks(std::move(request.models)); }

QCoro::Task<void> serve(RunTask& runTask, CancelProcess request) {
  co_await runTask.cancelProcess(std::move(request.id));
}

QCoro::Task<void> serve(RunTask& runTask, CancelTaskFromQueue request) {
  co_await runTask.cancelTaskFromQueue(std::move(request.id));
}

QCoro::Task<void> serve(RunTask& runTask, GenerateThumbnail request) {
  // The request holds width, quality and time in that order while the operation takes time,
  // quality, width, so the fields are picked by name.
  co_await runTask.generateThumbnail(request.input, request.output, request.time, request.quality, request.width);
}

QCoro::Task<bool> serve(RunTask& runTask, GenerateAlbumCover request) {
  co_return co_await runTask.generateAlbumCover(request.input, request.output);
}

QCoro::Task<Json> serve(RunTask& runTask, GetMediaInformation request) {
  const std::optional<MediaInformation> info = co_await runTask.getMediaInformation(request.path);
  // JSON null stands for "no information"; RunTaskWorker::getMediaInformation turns it back into
  // nullopt.
  if (!info) co_return Json(nullptr);
  co_return info->toJson();
}

QCoro::Task<void> serve(RunTask& runTask, Init request) {
  co_await runTask.init(request.tempDir, request.supportDir, request.ffmpegPath, request.magickPath,
                        std::move(request.progressPort), std::move(request.statusPort), std::move(request.deviceFacts),
                        std::move(request.applicationFacts), request.sendErrorReport);
}

QCoro::Task<bool> serve(RunTask& runTask, IsRunning) { co_return co_await runTask.isRunning(); }

QCoro::Task<void> serve(RunTask& runTask, RunAsync) { co_await runTask.runAsync(); }

// Runs on the worker thread; the promise carries the answer or the error back.
template <class Request>
QCoro::Task<void> serveInto(RunTask* runTask, Request request,
                            std::shared_ptr<QPromise<typename Request::Result>> promise) {
  try {
    if constexpr (std::is_void_v<typename Request::Result>) {
      co_await serve(*runTask, std::move(request));
    } else {
      // The result is added only after serve has ended, so an operation that throws leaves the
      // promise without one, which awaitAnswer relies on.
      promise->addResult(co_await serve(*runTask, std::move(request)));
    }
  } catch (...) {
    // Nothing on the worker side awaits this coroutine, so the exception is stored here and raised
    // again by awaitAnswer on the calling thread.
    promise->setException(std::current_exception());
  }
  promise->finish();
}

std::runtime_error workerStopped() { return std::runtime_error("The task worker stopped before answering"); }

// Waits on the calling thread's event loop for the worker's answer, then hands it on or
// raises the worker's error.
template <class T>
QCoro::Task<T> awaitAnswer(QFuture<T> future) {
  if (!future.isFinished()) {
    // The watcher reports through posted events, so a future that ends between the check above and
    // setFuture still delivers finished once the wait has begun.
    QFutureWatcher<T> watcher;
    watcher.setFuture(future);
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
  }
  if constexpr (std::is_void_v<T>) {
    future.waitForFinished();  // raises the worker's error, if any
    // A stored exception marks the future cancelled as well, so this test has to follow
    // waitForFinished; the other way round the caller would get workerStopped instead of the real
    // error.
    if (future.isCanceled()) throw workerStopped();
  } else {
    // result() needs a stored result. After an exception the count is 0, and waitForFinished below
    // raises the worker's error.
    if (future.resultCount() > 0) co_return future.result();
    future.waitForFinished();
    throw workerStopped();
  }
}

}  // namespace

RunTaskWorker::RunTaskWorker(QObject* parent) : QObject(parent) {}

RunTaskWorker::~RunTaskWorker() {
  if (!_thread) return;
  RunTask* runTask = _runTask;
  // Queued behind the requests already sent, and blocks until shutdown has returned, while the
  // thread still has the event loop that shutdown serves. Run on the worker thread itself, this
  // would deadlock.
  QMetaObject::invokeMethod(
      runTask, [runTask] { runTask->shutdown(); }, Qt::BlockingQueuedConnection);
  // Once the loop has ended, the finished signal gets the RunTask deleted before wait returns; a
  // QThread must not be deleted while it still runs.
  _thread->quit();
  _thread->wait();
  delete _thread;
}

void RunTaskWorker::_start() {
  if (_thread) return;
  _thread = new QThread();
  _thread->setObjectName(QStringLiteral("RunTaskWorker"));
  // Made without a parent, because Qt does not move an object that has one to another thread.
  _runTask = new RunTask();
  _runTask->moveToThread(_thread);
  // Freed on its own thread as that thread ends.
  connect(_thread, &QThread::finished, _runTask, &QObject::deleteLater);
  _thread->start();
}

template <class Request>
QCoro::Task<typename Request::Result> RunTaskWorker::_send(Request request) {
  using Result = typename Request::Result;
  // A QCoro task runs at once up to its first wait, so the request is queued before the call
  // returns and requests keep their call order even when the caller does not await them.
  _start();
  auto promise = std::make_shared<QPromise<Result>>();
  QFuture<Result> future = promise->future();
  promise->start();
  // A local copy lets the lambda, which runs on the worker thread, do without capturing the proxy.
  RunTask* runTask = _runTask;
  QMetaObject::invokeMethod(
      runTask,
      [runTask, request = std::move(request), promise]() mutable {
        // Not awaited: the worker takes the next request while this one waits.
        [[maybe_unused]] auto served = serveInto(runTask, std::move(request), promise);
      },
      Qt::QueuedConnection);
  if constexpr (std::is_void_v<Result>) {
    co_await awaitAnswer(future);
  } else {
    co_return co_await awaitAnswer(future);
  }
}

QCoro::Task<void> RunTaskWorker::addTasks(QList<RunTaskModel> models) {
  AddTasks request{std::move(models)};
  co_await _send(std::move(request));
}

QCoro::Task<void> RunTaskWorker::cancelProcess(std::optional<QString> id) {
  CancelProcess request{std::move(id)};
  co_await _send(std::move(request));
}

QCoro::Task<void> RunTaskWorker::cancelTaskFromQueue(QString id) {
  CancelTaskFromQueue request{std::move(id)};
  co_await _send(std::move(request));
}

GenerateThumbnail RunTaskWorker::thumbnailRequest(const QString& input, const QString& output) {
  GenerateThumbnail request;
  request.input = input;
  request.output = output;
  request.width = 200;
  request.quality = 40;
  // Converted to the field's unit: 1 second is stored as 1,000,000 microseconds.
  request.time = std::chrono::seconds(1);
  return request;
}

QCoro::Task<void> RunTaskWorker::generateThumbnail(QString input, QString output) {
  GenerateThumbnail request = thumbnailRequest(input, output);
  co_await _send(std::move(request));
}

QCoro::Task<bool> RunTaskWorker::generateAlbumCover(QString input, QString output) {
  GenerateAlbumCover request{std::move(input), std::move(output)};
  co_return co_await _send(std::move(request));
}

QCoro::Task<std::optional<MediaInformation>> RunTaskWorker::getMediaInformation(QString path) {
  GetMediaInformation request{std::move(path)};
  const Json answer = co_await _send(std::move(request));
  if (answer.is_null()) co_return std::nullopt;
  co_return MediaInformation::fromJson(answer);
}

QCoro::Task<void> RunTaskWorker::init(QString tempDir, QString supportDir, QString ffmpegPath, QString magickPath,
                                      ProgressSendPort progressPort, StatusSendPort statusPort, Json deviceFacts,
                                      Json applicationFacts, bool sendErrorReport) {
  Init request;
  request.tempDir = std::move(tempDir);
  request.supportDir = std::move(supportDir);
  request.ffmpegPath = std::move(ffmpegPath);
  request.magickPath = std::move(magickPath);
  request.progressPort = std::move(progressPort);
  request.statusPort = std::move(statusPort);
  request.deviceFacts = std::move(deviceFacts);
  request.applicationFacts = std::move(applicationFacts);
  request.sendErrorReport = sendErrorReport;
  co_await _send(std::move(request));
}

QCoro::Task<bool> RunTaskWorker::isRunning() {
  // This query goes through _send too, so on a proxy not yet started it creates the thread and
  // asks a new RunTask.
  IsRunning request;
  co_return co_await _send(request);
}

QCoro::Task<void> RunTaskWorker::runAsync() {
  RunAsync request;
  co_await _send(request);
}
