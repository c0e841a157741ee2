#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringConverter>
#include <QStringList>

#include <qcoro/qcorotask.h>

class TaskHelperSession;

// Frees a session from the event loop, never at once: the owner often drops it right where a
// signal of the session or of its process has resumed it, and that object must outlive the call.
struct TaskHelperSessionDisposer {
  void operator()(TaskHelperSession* session) const;
};
using TaskHelperSessionPtr = std::unique_ptr<TaskHelperSession, TaskHelperSessionDisposer>;

// The handle of one started process. Whoever started it owns it until the process has ended;
// `stdout` and `stderr` keep everything the process wrote, decoded as UTF-8. Each program runs in
// a process group of its own, so ending it also ends whatever it started, and is killed by the
// kernel when the thread that started it ends: start programs only from a thread that outlives
// its sessions (the UI thread, the task worker's thread), never from a pool thread.
class TaskHelperSession : public QObject {
  Q_OBJECT

 public:
  using PieceHandler = std::function<void(const QString& piece)>;

  // How long a program asked to end may take before it is killed.
  static constexpr std::chrono::milliseconds kStopGrace{3000};
  // The grace in force: kStopGrace unless a test has to hold a stopped program past it.
  static std::chrono::milliseconds stopGrace();
  static void setStopGrace(std::chrono::milliseconds grace);

  // The process is made but not started; `onStdout`/`onStderr` see each decoded piece after it
  // has been appended to its text.
  static TaskHelperSessionPtr create(const QString& program, const QStringList& arguments,
                                     PieceHandler onStdout, PieceHandler onStderr);
  ~TaskHelperSession() override;

  // Starts the program (no shell, standard input closed) and completes once it runs. Throws
  // std::runtime_error when it cannot be started.
  QCoro::Task<void> start();

  QProcess* process() const { return _process; }
  const QString& stdout() const { return _stdout; }
  const QString& stderr() const { return _stderr; }

  bool hasExited() const { return _exited; }
  // The exit code once the process has ended and both streams have been read to their end;
  // -1 when it did not exit normally.
  QCoro::Task<int> waitForExit();
  // The signal that ended the process (SIGXFSZ past a file-size limit); 0 when it exited.
  int exitSignal() const { return _exitSignal; }
  // Asks the program and what it started to end (SIGTERM to its group; ffmpeg then exits with
  // 255) and kills the group (SIGKILL) when the program has not ended within kStopGrace. Once
  // the program has ended, whatever is left of its group is killed before the exit is reported.
  // A program still not reaped at the kill is reported ended then (exit -1): it runs no code of
  // its own any more, and the kernel may take long to free what it held (a big picture's cache
  // file). It is reaped in the background; a session let go meanwhile lives until then.
  void terminate();
  // A folder of this run's own that is removed, with what is in it, once the program has ended
  // (or been let go after its kill) and when the session goes; while the thread keeps a spare,
  // the folder of a program that ended well becomes that spare instead. Set before start().
  void setScratchFolder(const QString& path) { _scratchFolder = path; }
  const QString& scratchFolder() const { return _scratchFolder; }
  // A folder for one run's temporary files, "<prefix>XXXXXX" in `root` (made when missing), or ""
  // when none can be made: the calling thread's spare when it has one there.
  static QString takeScratchFolder(const QString& root, const QString& prefix);
  // Whether the calling thread keeps the folder of a run that ended well for its next run: a queue
  // of small pictures would otherwise make and remove a folder on every run, two updates of the
  // file system's journal between one program and the next. Turned off, the spare goes at once,
  // with anything left in it.
  static void keepSpareScratchOnThisThread(bool keep);

  // Teardown of a thread's work: kills every running program started by sessions of the calling
  // thread, with its group. Their exits arrive as usual through the event loop; one the kernel
  // still holds after the kill is told ended as after a stop's grace.
  static void killAllOfThisThread();
  // Teardown of a thread's work: killAllOfThisThread, then serves the thread's events until every
  // exit has been told and `busy` (when given) answers false, for `bound` at most; then
  // removeScratchOfThisThread.
  static void endAllOfThisThread(std::chrono::milliseconds bound, const std::function<bool()>& busy = {});
  // How many processes of sessions of the calling thread have not exited yet (one let go after
  // its kill has).
  static int runningInThisThread();
  // Teardown: removes the scratch folders of every session of the calling thread, whether or not
  // its program has been reaped, and the thread's spare.
  static void removeScratchOfThisThread();

 signals:
  void stdoutAppended(const QString& piece);
  void stderrAppended(const QString& piece);
  void exited(int exitCode);

 private:
  friend struct TaskHelperSessionDisposer;

  TaskHelperSession(const QString& program, const QStringList& arguments, PieceHandler onStdout,
                    PieceHandler onStderr);
  // No more pieces reach the owner's handlers once it has let go.
  void _release();
  void _readStdout();
  void _readStderr();
  void _onFinished(int exitCode, QProcess::ExitStatus status);
  void _tellExitOnceGroupGone();
  void _tellExit();
  // Lets go of the scratch folder: kept as the spare when `reusable` and the thread keeps one, else
  // removed.
  void _releaseScratch(bool reusable);
  // Sends `signal` to the program's group (to the program alone if its group is not made yet).
  void _signalGroup(int signal) const;

  QProcess* _process;
  PieceHandler _onStdout;
  PieceHandler _onStderr;
  // Stateful per stream: a multi-byte character split between two reads is joined, and
  // malformed bytes become U+FFFD instead of failing the stream.
  QStringDecoder _stdoutDecoder{QStringDecoder::Utf8};
  QStringDecoder _stderrDecoder{QStringDecoder::Utf8};
  QString _stdout;
  QString _stderr;
  bool _exited = false;
  int _exitCode = -1;
  int _exitSignal = 0;
  // The program's pid, which is also its group's id; 0 until it runs.
  qint64 _groupId = 0;
  // The group the orphan guard lists for this program until its end is told (0: none).
  qint64 _guardedGroup = 0;
  bool _terminating = false;
  QElapsedTimer _groupKilled;
  QString _scratchFolder;
  // The owner has let go while the process was still not reaped: it frees itself once it is.
  bool _freeWhenReaped = false;
};
