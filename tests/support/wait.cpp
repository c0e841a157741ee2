/*
 * Waits by running nested event loops on the calling thread, so timers and posted events go on
 * being served. The timed waits are built on spin, the settling ones on a marker that comes back.
 */
#include "support/wait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "worker/run_task_worker.h"

namespace test_support {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    // Checked only after the condition has failed, so a condition met during the last spin still
    // counts, even past the limit.
    if (timer.elapsed() > timeoutMs) return false;
    spin(5);
  }
  return true;
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  return waitUntil(condition, static_cast<int>(timeout.count()));
}

void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

void settle(int turns) {
  // An event loop of its own, as spin's: it also runs the deletions asked for with deleteLater.
  for (int i = 0; i < turns; ++i) {
    QEventLoop loop;
    QTimer marker;
    marker.setSingleShot(true);
    QObject::connect(&marker, &QTimer::timeout, &loop, &QEventLoop::quit);
    marker.start(0);
    loop.exec();
  }
}

void settle(RunTaskWorker& worker) {
  QCoro::Task<bool> marker = worker.isRunning();
  // Runs the event loop until the worker has answered; the settle after it lets what that answer
  // queued here run too.
  QCoro::waitFor(std::move(marker));
  settle();
}

}  // namespace test_support
