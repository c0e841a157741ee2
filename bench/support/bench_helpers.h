#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// What the benchmark programs share: waits on the UI thread's event loop, plain program runs and
// medians.
namespace bench {

// Serves this thread's events for `ms`.
void spin(int ms);
// Serves events until `condition` holds; false after `timeoutMs`.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 1800000);
// Runs a coroutine to its end on this thread's event loop.
void finish(QCoro::Task<void> task);
// Runs `program` to its end; true on a normal exit with code 0. Its standard output into `out`.
bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr);
// One program and its arguments.
struct Command {
  QString program;
  QStringList args;
};
// Runs `commands` in their order, `atOnce` at a time (the next starts when one ends), serving
// events meanwhile; true when every one exited normally with code 0.
bool runAtOnce(const std::vector<Command>& commands, int atOnce);
// Before the application is made: `home` as the home and data folder (its "share"), and the
// offscreen platform unless another is asked for (or, with `screenIfAny`, unless there is an X
// display, for benchmarks of players that draw).
void offscreenHomeIn(const QString& home, bool screenIfAny = false);
// Opens the settings store and points it at the real `ffmpeg` and `/usr/bin/convert`, with usage
// records off, as a set-up user's settings would.
void useRealTools(const QString& ffmpeg);
// The argument list the worker probes a file with.
QStringList probeArgs(const QString& path);
// The middle value (the upper one of an even count).
double median(std::vector<double> values);

}  // namespace bench
