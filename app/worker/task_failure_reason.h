#pragma once

#include <chrono>

#include <QString>
#include <QStringList>

// Short texts that tell the user why a task failed; the record keeps them and the outputs page
// shows them on the failed row.
namespace TaskFailureReason {

// "The input “name” no longer exists." for the first input that is gone; empty while all exist.
QString missingInput(const QStringList& inputs);

// The last meaningful lines (two at most) of a tool's error output: banners, stream listings,
// statistics and monitor lines and the closing "Conversion failed!" are skipped. When nothing is
// left: "<tool> ended with exit code <n>."
QString fromErrorOutput(const QString& errorOutput, const QString& tool, int exitCode);

// Why a tool run failed: a vanished input first, else its error output.
QString ofToolRun(const QStringList& inputs, const QString& errorOutput, const QString& tool, int exitCode);

// An output that came out much shorter than the task should have made.
QString shortOutput(std::chrono::microseconds actual, std::chrono::microseconds expected);

// A video output that came out with no picture at all.
QString noVideoStream();

}  // namespace TaskFailureReason
