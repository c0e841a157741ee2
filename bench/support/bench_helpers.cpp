/*
 * Drives the benchmarks from one thread: short nested event loops stand in for blocking waits, so
 * timers, coroutines and child processes go on while the caller waits. waitUntil() repeats spin()
 * between tests of its condition, and finish() and runAtOnce() both wait through it for state that
 * their callbacks set. run() differs in that it blocks the thread. The remaining functions prepare
 * the environment and stored settings, build probe arguments and take a median.
 */
#include "support/bench_helpers.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QtGlobal>

#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"

namespace bench {

namespace {

QCoro::Task<void> finishInto(QCoro::Task<void> inner, bool* done) {
  co_await std::move(inner);
  *done = true;
}

}  // namespace

void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The condition is tested before any event is served, so one that already holds returns true at
// once; after that it is tested about every 2 ms.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    spin(2);
  }
  return true;
}

void finish(QCoro::Task<void> task) {
  bool done = false;
  runUnawaited(finishInto(std::move(task), &done));
  waitUntil([&] { return done; });
}

bool run(const QString& program, const QStringList& args, QByteArray* out) {
  QProcess process;
  process.start(program, args);
  // waitForFinished(-1) has no time limit and is also false when the program could not start, so
  // the exit status and code count only after a real run.
  const bool ok =
      process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (out) *out = process.readAllStandardOutput();
  return ok;
}

bool runAtOnce(const std::vector<Command>& commands, int atOnce) {
  size_t next = 0;
  int running = 0;
  bool allRan = true;
  std::vector<std::unique_ptr<QProcess>> processes;
  std::function<void()> startMore = [&] {
    // With `atOnce` at 0 or below one program still runs at a time; without this floor none would
    // start.
    while (running < std::max(1, atOnce) && next < commands.size()) {
      const Command& command = commands[next++];
      auto process = std::make_unique<QProcess>();
      process->setStandardOutputFile(QProcess::nullDevice());
      QObject::connect(process.get(), &QProcess::finished,
                       [&, raw = process.get()](int code, QProcess::ExitStatus status) {
                         if (code != 0 || status != QProcess::NormalExit) {
                           allRan = false;
                           std::fprintf(stderr, "%s failed: %s\n", qPrintable(raw->program()),
                                        raw->readAllStandardError().constData());
                         }
                         --running;
                         startMore();
                       });
      QObject::connect(process.get(), &QProcess::errorOccurred, [&](QProcess::ProcessError error) {
        // Only a failed start is counted here, since finished() does not follow it. A crash raises
        // both signals, and counting it in both handlers would take `running` down twice.
        if (error != QProcess::FailedToStart) return;
        allRan = false;
        --running;
        startMore();
      });
      // Counted before start(), so that a failure reported from inside that call takes down a
      // count already made.
      ++running;
      process->start(command.program, command.args);
      processes.push_back(std::move(process));
    }
  };
  startMore();
  waitUntil([&] { return running == 0 && next == commands.size(); });
  return allRan;
}

void offscreenHomeIn(const QString& home, bool screenIfAny) {
  const bool onScreen = screenIfAny && !qEnvironmentVariableIsEmpty("DISPLAY");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !onScreen) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("HOME", home.toUtf8());
  qputenv("XDG_DATA_HOME", (home + QStringLiteral("/share")).toUtf8());
}

void useRealTools(const QString& ffmpeg) {
  finish(Cache::init());
  finish(Cache::settingsBox().put(QStringLiteral("useLocalFfmpeg"), ffmpeg));
  finish(Cache::settingsBox().put(QStringLiteral("useLocalMagick"), QStringLiteral("/usr/bin/convert")));
  finish(Cache::settingsBox().put(QStringLiteral("sendData"), false));
}

QStringList probeArgs(const QString& path) {
  return {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-print_format"), QStringLiteral("json"),
          QStringLiteral("-show_format"), QStringLiteral("-show_streams"), QStringLiteral("-show_chapters"), path};
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // {4, 1, 3, 2} sorts to 1, 2, 3, 4, and index 4 / 2 = 2 gives 3.
  return values[values.size() / 2];
}

}  // namespace bench
