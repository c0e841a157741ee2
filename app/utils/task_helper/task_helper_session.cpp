#include "utils/task_helper/task_helper_session.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include "utils/next_signal.h"
#include "utils/task_helper/orphan_guard.h"
#include "utils/task_helper/process_stamp.h"

namespace {

// Whether a process of the killed group `groupId` may still run code of its own: not one that has
// ended (its zombie, which an init may never reap, has), nor one that only waits for the kernel to
// let it go (in its exit, or in an uninterruptible wait with the kill pending).
bool groupHasLiveMember(qint64 groupId) {
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool isPid = false;
    const qint64 pid = entry.toLongLong(&isPid);
    if (!isPid) continue;
    const std::optional<ProcessStamp::Stat> process = ProcessStamp::stat(pid);
    if (!process || process->group != groupId) continue;  // not of the group, or ended meanwhile
    if (process->state != 'Z' && process->state != 'X' && process->state != 'D' && !process->exiting()) return true;
  }
  return false;
}

// Only for teardown: the sessions alive on this thread.
std::set<TaskHelperSession*>& liveSessions() {
  thread_local std::set<TaskHelperSession*> sessions;
  return sessions;
}

// The calling thread's spare run folder, while it keeps one (see keepSpareScratchOnThisThread).
struct SpareScratch {
  bool kept = false;
  QString folder;
};

SpareScratch& spareScratch() {
  thread_local SpareScratch spare;
  return spare;
}

// Whether the folder is gone: a run that ended on its own has left it empty, so one rmdir and no
// listing is the common case.
bool removeScratchFolder(const QString& folder) {
  const QByteArray native = QFile::encodeName(folder);
  return ::rmdir(native.constData()) == 0 || errno == ENOENT || QDir(folder).removeRecursively();
}

}  // namespace

void TaskHelperSessionDisposer::operator()(TaskHelperSession* session) const {
  session->_release();
  // A killed program the kernel has not let go of yet: QProcess's destructor would block until
  // it is reaped, so the session waits for that on its own.
  if (session->_process->state() != QProcess::NotRunning) {
    session->_freeWhenReaped = true;
    return;
  }
  session->deleteLater();
}

TaskHelperSessionPtr TaskHelperSession::create(const QString& program, const QStringList& arguments,
                                               PieceHandler onStdout, PieceHandler onStderr) {
  return TaskHelperSessionPtr(new TaskHelperSession(program, arguments, std::move(onStdout), std::move(onStderr)));
}

TaskHelperSession::TaskHelperSession(const QString& program, const QStringList& arguments,
                                     PieceHandler onStdout, PieceHandler onStderr)
    : _process(new QProcess(this)), _onStdout(std::move(onStdout)), _onStderr(std::move(onStderr)) {
  _process->setProgram(program);
  _process->setArguments(arguments);
  _process->setProcessChannelMode(QProcess::SeparateChannels);
  // No tool ever waits for input from us; a closed input turns a stray "-" into an error, not a hang.
  _process->setStandardInputFile(QProcess::nullDevice());
  connect(_process, &QProcess::readyReadStandardOutput, this, &TaskHelperSession::_readStdout);
  connect(_process, &QProcess::readyReadStandardError, this, &TaskHelperSession::_readStderr);
  connect(_process, &QProcess::finished, this, &TaskHelperSession::_onFinished);
  liveSessions().insert(this);
}

TaskHelperSession::~TaskHelperSession() {
  liveSessions().erase(this);
  // An owner that drops a running process ends it with its group (QProcess's destructor then
  // reaps it). Its last signals must not reach this half-destroyed object.
  if (_process->state() != QProcess::NotRunning) _signalGroup(SIGKILL);
  OrphanGuard::forgetGroup(_guardedGroup);
  _process->disconnect(this);
  _releaseScratch(false);
}

QCoro::Task<void> TaskHelperSession::start() {
  // A group of its own: a stop reaches whatever the program starts, and nothing of ours.
  // It ends with us however we end (a crash, SIGKILL): the kernel kills it when the thread that
  // started it ends. Programs are started only by threads that live until their sessions are
  // torn down (the UI thread, the task worker's). A parent gone before the request took effect
  // is seen as a new parent: the program then never runs. What it starts in turn is ended by the
  // orphan guard, which learns of the group before the program runs. The child tells its pid
  // (its group's id) through `told`, so that the guard's entry is forgotten however the start
  // ends, a failed exec included.
  int told[2] = {-1, -1};
  if (::pipe2(told, O_CLOEXEC | O_NONBLOCK) != 0) told[0] = told[1] = -1;
  const pid_t parent = ::getpid();
  const int guard = OrphanGuard::channel();
  const int tellEnd = told[1];
  _process->setChildProcessModifier([parent, guard, tellEnd] {
    ::setpgid(0, 0);
    OrphanGuard::watchOwnGroup(guard);
    if (tellEnd >= 0) {
      const pid_t self = ::getpid();
      [[maybe_unused]] const ssize_t written = ::write(tellEnd, &self, sizeof self);
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
  });
  _process->start();
  if (told[1] >= 0) ::close(told[1]);
  // Qt settles the start either at once or later with a state change to Running or NotRunning.
  while (_process->state() == QProcess::Starting) {
    auto changed = nextSignal(_process, &QProcess::stateChanged);
    co_await std::move(changed);
  }
  if (told[0] >= 0) {
    pid_t child = 0;
    if (::read(told[0], &child, sizeof child) == static_cast<ssize_t>(sizeof child)) _guardedGroup = child;
    ::close(told[0]);
  }
  if (_process->state() == QProcess::Running) _groupId = _process->processId();
  if (_process->state() == QProcess::NotRunning && !_exited) {
    OrphanGuard::forgetGroup(std::exchange(_guardedGroup, 0));
    throw std::runtime_error(
        QStringLiteral("%1: %2").arg(_process->program(), _process->errorString()).toStdString());
  }
}

namespace {
// Read by the threads that stop programs; set only by tests.
std::atomic<std::chrono::milliseconds::rep> stopGraceMs{TaskHelperSession::kStopGrace.count()};
}  // namespace

std::chrono::milliseconds TaskHelperSession::stopGrace() { return std::chrono::milliseconds(stopGraceMs.load()); }

void TaskHelperSession::setStopGrace(std::chrono::milliseconds grace) { stopGraceMs.store(grace.count()); }

QCoro::Task<int> TaskHelperSession::waitForExit() {
  if (!_exited) {
    auto exitTold = nextSignal(this, &TaskHelperSession::exited);
    co_await std::move(exitTold);
  }
  co_return _exitCode;
}

void TaskHelperSession::terminate() {
  if (_exited || _process->state() == QProcess::NotRunning) return;
  _signalGroup(SIGTERM);
  if (_terminating) return;
  _terminating = true;
  // A program that ignores the request (or is busy in a long step) is killed after the grace.
  QTimer::singleShot(stopGrace(), Qt::PreciseTimer, this, [this] {
    if (_exited || _process->state() == QProcess::NotRunning) return;
    _signalGroup(SIGKILL);
    // Killed, it runs nothing of its own any more: whoever waits on it goes on once the kill has
    // taken effect, even if the kernel takes long to free what it held.
    _groupKilled.start();
    _tellExitOnceGroupGone();
  });
}

void TaskHelperSession::_signalGroup(int signal) const {
  const qint64 pid = _groupId > 0 ? _groupId : _process->processId();
  if (pid <= 0) return;
  // Until the child has made its group (right after the fork) only the child itself exists.
  if (::kill(static_cast<pid_t>(-pid), signal) != 0) ::kill(static_cast<pid_t>(pid), signal);
}

void TaskHelperSession::_release() {
  _onStdout = nullptr;
  _onStderr = nullptr;
}

void TaskHelperSession::killAllOfThisThread() {
  // A copy: telling an exit resumes its waiter, which may let go of sessions.
  const std::set<TaskHelperSession*> sessions = liveSessions();
  for (TaskHelperSession* session : sessions) {
    if (!liveSessions().contains(session)) continue;
    if (session->_process->state() != QProcess::NotRunning) {
      // A program that ended on its own just now (its exit not read yet) is told with its own
      // exit code, which reading it brings: a finished run stays finished.
      const bool endedOnItsOwn = session->_groupId > 0 && ProcessStamp::startTicks(session->_groupId) < 0;
      session->_terminating = true;
      session->_signalGroup(SIGKILL);
      // One the kernel holds on to is let go of as after a stop's grace.
      if (!session->_exited && session->_groupId > 0 && !endedOnItsOwn) {
        session->_groupKilled.start();
        session->_tellExitOnceGroupGone();
      }
    }
  }
}

void TaskHelperSession::endAllOfThisThread(std::chrono::milliseconds bound, const std::function<bool()>& busy) {
  killAllOfThisThread();
  QElapsedTimer waited;
  waited.start();
  // Serve events so each exit is told and the work waiting on it goes on to its end.
  while ((runningInThisThread() > 0 || (busy && busy())) && waited.elapsed() < bound.count()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(2);
  }
  // A killed program cannot clean up after itself; one the kernel still holds has its files
  // removed from under it.
  removeScratchOfThisThread();
}

int TaskHelperSession::runningInThisThread() {
  int count = 0;
  for (const TaskHelperSession* session : liveSessions()) {
    if (!session->_exited && session->_process->state() != QProcess::NotRunning) ++count;
  }
  return count;
}

void TaskHelperSession::removeScratchOfThisThread() {
  for (TaskHelperSession* session : liveSessions()) session->_releaseScratch(false);
  keepSpareScratchOnThisThread(false);
}

QString TaskHelperSession::takeScratchFolder(const QString& root, const QString& prefix) {
  SpareScratch& spare = spareScratch();
  if (!spare.folder.isEmpty()) {
    const QString folder = std::exchange(spare.folder, QString());
    if (folder.startsWith(root + QLatin1Char('/')) && QFileInfo(folder).isDir()) return folder;
    removeScratchFolder(folder);
  }
  const QByteArray pattern = QFile::encodeName(QDir(root).filePath(prefix + QStringLiteral("XXXXXX")));
  QByteArray name = pattern;
  if (::mkdtemp(name.data()) != nullptr) return QFile::decodeName(name);
  if (errno != ENOENT || !QDir().mkpath(root)) return {};
  name = pattern;
  return ::mkdtemp(name.data()) != nullptr ? QFile::decodeName(name) : QString();
}

void TaskHelperSession::keepSpareScratchOnThisThread(bool keep) {
  SpareScratch& spare = spareScratch();
  spare.kept = keep;
  // Left to the next start's sweep when it cannot go now.
  if (!keep && !spare.folder.isEmpty()) removeScratchFolder(std::exchange(spare.folder, QString()));
}

void TaskHelperSession::_releaseScratch(bool reusable) {
  if (_scratchFolder.isEmpty()) return;
  SpareScratch& spare = spareScratch();
  // ImageMagick removes its own files when it ends well; whatever a run may still leave goes with
  // the spare.
  if (reusable && spare.kept && spare.folder.isEmpty()) {
    spare.folder = std::exchange(_scratchFolder, QString());
    return;
  }
  if (removeScratchFolder(_scratchFolder)) _scratchFolder.clear();
}

void TaskHelperSession::_readStdout() {
  const QString piece = _stdoutDecoder(_process->readAllStandardOutput());
  if (piece.isEmpty()) return;
  _stdout += piece;
  emit stdoutAppended(piece);
  if (_onStdout) _onStdout(piece);
}

void TaskHelperSession::_readStderr() {
  const QString piece = _stderrDecoder(_process->readAllStandardError());
  if (piece.isEmpty()) return;
  _stderr += piece;
  emit stderrAppended(piece);
  if (_onStderr) _onStderr(piece);
}

void TaskHelperSession::_onFinished(int exitCode, QProcess::ExitStatus status) {
  if (_exited) {
    // Reaped at last after it was let go: nothing waits on it any more.
    _releaseScratch(false);
    if (_freeWhenReaped) deleteLater();
    return;
  }
  // Whatever is still buffered belongs to the output before the exit is known.
  _readStdout();
  _readStderr();
  _exitCode = status == QProcess::NormalExit ? exitCode : -1;
  // Qt gives the signal's number as the code of a process a signal ended.
  if (status == QProcess::CrashExit) _exitSignal = exitCode;
  if (_terminating && _groupId > 0) {
    // What a stopped program started and left behind goes with it. A group's id is not given to
    // a new process while any member lives, so this reaches nothing else.
    ::kill(static_cast<pid_t>(-_groupId), SIGKILL);
    _groupKilled.start();
    _tellExitOnceGroupGone();
    return;
  }
  _tellExit();
}

void TaskHelperSession::_tellExitOnceGroupGone() {
  // A kill takes effect when the process next runs: the exit is told once the rest is gone too
  // (bounded, for a process stuck in the kernel).
  if (groupHasLiveMember(_groupId) && _groupKilled.elapsed() < stopGrace().count()) {
    QTimer::singleShot(10, this, [this] {
      if (!_exited) _tellExitOnceGroupGone();
    });
    return;
  }
  _tellExit();
}

void TaskHelperSession::_tellExit() {
  if (_exited) return;
  _exited = true;
  OrphanGuard::forgetGroup(std::exchange(_guardedGroup, 0));
  _releaseScratch(!_terminating && _exitCode == 0);
  emit exited(_exitCode);
  // Let go by its owner before the end was known, and now reaped.
  if (_freeWhenReaped && _process->state() == QProcess::NotRunning) deleteLater();
}
