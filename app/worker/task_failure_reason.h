#pragma once

#include <chrono>

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Short texts that tell the user why a task failed; the record keeps them and the outputs page
// shows them on the failed row.
namespace TaskFailureReason {

// "The input “name” no longer exists." for the first input that is gone; empty while all exist.
QString missingInput(const QStringList& inputs);

// What each input was when a run started (its size and modification time; -1 for one that was
// not there), in the order of the inputs.
struct InputStamp {
  qint64 size = -1;
  qint64 modifiedMs = -1;
  bool operator==(const InputStamp&) const = default;
};
QList<InputStamp> stampInputs(const QStringList& inputs);

// "The input “name” changed while it was read." for the first input whose stamp differs from
// `before` (taken as the run started); empty when none did or nothing was taken.
QString changedInput(const QStringList& inputs, const QList<InputStamp>& before);

// The last meaningful lines (two at most) of a tool's error output: banners, stream listings,
// progress, monitor lines, encoders' closing statistics and the closing "Conversion failed!" are
// skipped. An error of the system that leaves the tool nothing to do (a full disk) comes first,
// on a line of its own. When nothing is left: "<tool> ended with exit code <n>."
QString fromErrorOutput(const QString& errorOutput, const QString& tool, int exitCode);

// What the system tells of a failed run besides its error output: the signal that ended it (0
// when it exited) and the output it wrote, whose disk may have run out of room.
struct RunEnd {
  int exitSignal = 0;
  QString outputPath;
};

// The error of the system behind a run's failure that its tool did not name: "File too large" for
// a run ended by SIGXFSZ (past a file-size limit), "No space left on device" when the output's
// disk has (almost) no room left; empty when none is seen.
QString systemErrorOf(const RunEnd& end);

// Why a tool run failed: a vanished input first, then an input that changed while the run read it
// (when `before` was taken as it started), else its error output, led by the system's error that
// `end` shows when the output does not name one.
QString ofToolRun(const QStringList& inputs, const QString& errorOutput, const QString& tool, int exitCode,
                  const QList<InputStamp>& before = {}, const RunEnd& end = {});

// An output that came out much shorter than the task should have made.
QString shortOutput(std::chrono::microseconds actual, std::chrono::microseconds expected);

// A video output that came out with no picture at all.
QString noVideoStream();

}  // namespace TaskFailureReason
