#pragma once

#include <QString>

// What a process that was run to its end left behind.
struct ProcessResult {
  // The program's exit code; -1 when it did not exit normally (killed by a signal).
  int exitCode = -1;
  QString stdout;
  QString stderr;
};
