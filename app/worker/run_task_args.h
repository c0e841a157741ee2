#pragma once

#include <chrono>

#include <QString>
#include <QStringList>

// One program run of a task: the arguments (without the program and without the runner's own
// leading arguments), the expected duration of its output, which weights its share of the
// task's progress, and the output path the queueing operation gave with it.
struct RunTaskArgs {
  RunTaskArgs(QStringList args, std::chrono::microseconds duration, QString outputPath);

  QString argId;  // a new UUID v4, drawn when the record is made
  QStringList args;
  std::chrono::microseconds duration{0};
  QString outputPath;  // not read by the worker

  bool operator==(const RunTaskArgs&) const = default;
};
