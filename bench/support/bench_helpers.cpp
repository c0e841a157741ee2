#include "support/bench_helpers.h"

#include <algorithm>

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
  const bool ok =
      process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (out) *out = process.readAllStandardOutput();
  return ok;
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
  return values[values.size() / 2];
}

}  // namespace bench
