#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Small shell scripts that stand in for ffmpeg, ffprobe or magick where a real program will not
// fail, wait or print on demand. A fake reads its own argument list as a little script; every
// other argument is ignored, so runner-added arguments do no harm:
//   fake:out TEXT      print TEXT to standard output (printf %b: "\n", "\r", "\0377" work)
//   fake:err TEXT      the same to standard error
//   fake:sleep SECS    wait; SIGTERM interrupts the wait
//   fake:write PATH    write a few bytes to PATH
//   fake:termwrite PATH  on SIGTERM, first write a few bytes to PATH (a late partial output)
//   fake:exit CODE     exit with CODE at once
//   fake:stubborn PIDS from here on ignore SIGTERM, start a child that ignores it too, write
//                      "<own pid> <child pid>" to PIDS and wait until killed
// Without fake:exit the fake exits with its default code. On SIGTERM it exits with 255, as
// ffmpeg does. Each run first appends its arguments to a log, one per line, then "--".
namespace fake_tools {

struct FakeTool {
  QString path;     // the executable script
  QString logPath;  // where each run's arguments are appended

  // Every run's argument list, in the order of the runs.
  QList<QStringList> runs() const;
};

// Whether process `pid` exists and has not ended (a zombie left to an init that does not reap
// counts as ended).
bool processRuns(qint64 pid);
// Whether process `pid` still runs code of its own: not once it has ended, nor once it was killed
// and only waits for the kernel to let it go (in its exit, or in an uninterruptible wait).
bool processRunsOwnCode(qint64 pid);

// Writes the executable script `name` into `dir`. `preamble` is sh code run before the
// script words (for fixed behaviour when the caller does not choose the arguments).
FakeTool writeFakeTool(const QString& dir, const QString& name, int defaultExitCode = 0,
                       const QString& preamble = QString());

// A stand-in that holds every run until the test opens its gate, then runs `program` with the
// same arguments and exits with its code: a test can act while a step is surely under way.
struct GatedTool {
  QString path;  // the executable script
  QString gatePath;  // the gate: runs go on once this file exists
  QString donePath;  // one line per run that has ended

  void open() const;
  int finishedRuns() const;
};

// Writes the gated script `name` into `dir`, its gate closed.
GatedTool writeGatedTool(const QString& dir, const QString& name, const QString& program);

// Holds processes in the kernel, as a program whose exit the kernel takes long to complete (a
// big file to free) is held: once frozen (a freezer cgroup of its own), a process killed with
// SIGKILL stays unreaped until the test thaws it. Needs the cgroup v1 freezer and the right to
// use it (CI runs as root); `available()` tells whether it is there, `error()` why not. Thaws
// and removes its cgroup when it goes.
class KernelHold {
 public:
  KernelHold();
  ~KernelHold();
  KernelHold(const KernelHold&) = delete;
  KernelHold& operator=(const KernelHold&) = delete;

  bool available() const { return !_path.isEmpty(); }
  QString error() const { return _error; }
  // Moves `pids` into the hold and freezes it; true once all are frozen.
  bool freeze(const QList<qint64>& pids);
  // Lets the held processes go on (a killed one then ends).
  void thaw();

 private:
  QString _path;
  QString _error;
};

}  // namespace fake_tools
