#include "utils/task_helper/terminal_session.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include "utils/task_helper/orphan_guard.h"

namespace {

void wipe(QByteArray& bytes) {
  if (!bytes.isEmpty()) std::memset(bytes.data(), 0, static_cast<size_t>(bytes.size()));
}

// The program's path: as given when it names a path, else looked up in the PATH that the
// program itself will get.
QString resolveProgram(const QString& program, const QStringList& environment) {
  if (program.contains(QLatin1Char('/'))) return program;
  QStringList folders;
  for (const QString& entry : environment) {
    if (entry.startsWith(QLatin1String("PATH="))) {
      folders = entry.mid(5).split(QLatin1Char(':'), Qt::SkipEmptyParts);
      break;
    }
  }
  if (folders.isEmpty()) folders = {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
  return QStandardPaths::findExecutable(program, folders);
}

std::runtime_error startError(const QString& program, int error) {
  return std::runtime_error(QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(error))).toStdString());
}

}  // namespace

TerminalSession::TerminalSession(QObject* parent) : QObject(parent) {}

TerminalSession::~TerminalSession() {
  if (isRunning()) {
    _signalGroup(SIGKILL);
    _closeTerminal();
    int status = 0;
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    OrphanGuard::forgetSession(_pid);
  }
  _closeTerminal();
  if (_exitFd >= 0) ::close(_exitFd);
  wipe(_pendingInput);
}

bool TerminalSession::isRunning() const { return _pid > 0 && !_exitCode.has_value(); }

void TerminalSession::start(const Options& options) {
  if (_pid != -1) throw std::runtime_error("The terminal session was started before");
  const QString path = resolveProgram(options.program, options.environment);
  if (path.isEmpty()) throw startError(options.program, ENOENT);

  // Everything the child needs is made before the fork: after it, the child may only call
  // functions that are safe in a copy of a threaded process.
  std::vector<std::string> argStrings{path.toStdString()};
  for (const QString& argument : options.arguments) argStrings.push_back(argument.toStdString());
  std::vector<std::string> envStrings;
  for (const QString& entry : options.environment) envStrings.push_back(entry.toStdString());
  std::vector<char*> argv;
  for (std::string& s : argStrings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  const std::string folder = options.workingDirectory.toStdString();
  const std::string program = path.toStdString();

  // The child reports a failed exec through this pipe; a successful exec closes it empty.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) throw startError(options.program, errno);

  _rows = std::max(1, options.rows);
  _columns = std::max(1, options.columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(_rows);
  size.ws_col = static_cast<unsigned short>(_columns);
  int master = -1;
  const pid_t parent = ::getpid();
  const int guard = OrphanGuard::channel();
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    throw startError(options.program, error);
  }
  if (pid == 0) {
    ::close(report[0]);
    // The host ignores SIGPIPE and Qt may block signals; a shell must start with the defaults.
    struct sigaction dflt {};
    dflt.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &dflt, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The shell hangs up with us however we end, as it does when its terminal closes (and it
    // hangs up its jobs in turn). A parent gone before the request took effect: it never runs.
    ::prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (::getppid() != parent) ::_exit(127);
    // Its jobs make groups of their own, and some ignore the hang-up: the orphan guard ends the
    // whole session if we end without ending it.
    OrphanGuard::watchOwnSession(guard);
    // Line editing that counts UTF-8 characters, not bytes.
    termios mode{};
    if (::tcgetattr(STDIN_FILENO, &mode) == 0) {
      mode.c_iflag |= IUTF8;
      ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
      const int error = errno;
      [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
      ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t n = ::write(report[1], &error, sizeof error);
    ::_exit(127);
  }

  ::close(report[1]);
  int childError = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &childError, sizeof childError);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof childError)) {
    ::close(master);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    OrphanGuard::forgetSession(pid);
    throw startError(options.program, childError);
  }

  _pid = pid;
  _master = master;
  ::fcntl(_master, F_SETFL, ::fcntl(_master, F_GETFL) | O_NONBLOCK);
  ::fcntl(_master, F_SETFD, FD_CLOEXEC);
  _readNotifier = new QSocketNotifier(_master, QSocketNotifier::Read, this);
  connect(_readNotifier, &QSocketNotifier::activated, this, &TerminalSession::_readOutput);
  _writeNotifier = new QSocketNotifier(_master, QSocketNotifier::Write, this);
  _writeNotifier->setEnabled(false);
  connect(_writeNotifier, &QSocketNotifier::activated, this, &TerminalSession::_flushInput);
  _watchExit();
}

void TerminalSession::_watchExit() {
  // Through syscall(): this C library's header declares the wrapper without C linkage.
  _exitFd = static_cast<int>(::syscall(SYS_pidfd_open, _pid, 0));
  if (_exitFd >= 0) {
    _exitNotifier = new QSocketNotifier(_exitFd, QSocketNotifier::Read, this);
    connect(_exitNotifier, &QSocketNotifier::activated, this, &TerminalSession::_reap);
    return;
  }
  // Kernels without process descriptors: ask now and then.
  _exitPoll = new QTimer(this);
  _exitPoll->setInterval(100);
  connect(_exitPoll, &QTimer::timeout, this, &TerminalSession::_reap);
  _exitPoll->start();
}

void TerminalSession::_readOutput() {
  QPointer<TerminalSession> self(this);
  char buffer[16384];
  while (self && _master >= 0) {
    const ssize_t n = ::read(_master, buffer, sizeof buffer);
    if (n > 0) {
      emit output(QByteArray(buffer, static_cast<qsizetype>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // End of the terminal: every program on it has let go (EIO), or it failed.
    _closeTerminal();
    return;
  }
}

bool TerminalSession::write(const QByteArray& bytes) {
  if (_master < 0) return false;
  if (bytes.isEmpty()) return true;
  // Grown by hand so that no unzeroed copy of earlier input is left behind in freed memory.
  if (_pendingInput.capacity() - _pendingInput.size() < bytes.size()) {
    QByteArray bigger;
    bigger.reserve(std::max<qsizetype>(4096, 2 * (_pendingInput.size() + bytes.size())));
    bigger.append(_pendingInput);
    wipe(_pendingInput);
    _pendingInput.swap(bigger);
  }
  _pendingInput.append(bytes);
  _flushInput();
  return true;
}

void TerminalSession::_flushInput() {
  qsizetype written = 0;
  while (_master >= 0 && written < _pendingInput.size()) {
    const ssize_t n = ::write(_master, _pendingInput.constData() + written,
                              static_cast<size_t>(_pendingInput.size() - written));
    if (n > 0) {
      written += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    // The terminal is gone: nothing more will be read from it.
    written = _pendingInput.size();
  }
  if (written > 0) {
    std::memset(_pendingInput.data(), 0, static_cast<size_t>(written));
    if (written == _pendingInput.size()) {
      _pendingInput.resize(0);
    } else {
      const qsizetype left = _pendingInput.size() - written;
      std::memmove(_pendingInput.data(), _pendingInput.constData() + written, static_cast<size_t>(left));
      std::memset(_pendingInput.data() + left, 0, static_cast<size_t>(written));
      _pendingInput.resize(left);
    }
  }
  if (_writeNotifier) _writeNotifier->setEnabled(_master >= 0 && !_pendingInput.isEmpty());
}

void TerminalSession::resize(int rows, int columns) {
  _rows = std::max(1, rows);
  _columns = std::max(1, columns);
  if (_master < 0) return;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(_rows);
  size.ws_col = static_cast<unsigned short>(_columns);
  ::ioctl(_master, TIOCSWINSZ, &size);
}

bool TerminalSession::echoes() const {
  if (_master < 0) return false;
  // On the controlling side of a pseudo-terminal this reads the program side's mode.
  termios mode{};
  if (::tcgetattr(_master, &mode) != 0) return false;
  return (mode.c_lflag & ECHO) != 0;
}

bool TerminalSession::ownsForeground() const {
  if (_master < 0 || _pid <= 0) return false;
  return ::tcgetpgrp(_master) == _pid;
}

void TerminalSession::_signalGroup(int signal) {
  if (_pid <= 0) return;
  if (_master >= 0) {
    // The job in the foreground (a program the shell runs) may sit in a group of its own.
    const pid_t foreground = ::tcgetpgrp(_master);
    if (foreground > 0 && foreground != _pid) ::kill(-foreground, signal);
  }
  ::kill(-_pid, signal);
  ::kill(_pid, signal);
}

void TerminalSession::kill(int graceMs) {
  if (!isRunning()) return;
  _signalGroup(SIGHUP);
  // Closing our side hangs the terminal up for every program on it, also those we may not
  // signal (sudo and what it runs).
  _closeTerminal();
  if (!_killTimer) {
    _killTimer = new QTimer(this);
    _killTimer->setSingleShot(true);
    connect(_killTimer, &QTimer::timeout, this, [this] {
      if (isRunning()) {
        ::kill(-_pid, SIGKILL);
        ::kill(_pid, SIGKILL);
      }
    });
  }
  _killTimer->start(std::max(0, graceMs));
}

void TerminalSession::_closeTerminal() {
  if (_readNotifier) {
    _readNotifier->setEnabled(false);
    _readNotifier->deleteLater();
    _readNotifier = nullptr;
  }
  if (_writeNotifier) {
    _writeNotifier->setEnabled(false);
    _writeNotifier->deleteLater();
    _writeNotifier = nullptr;
  }
  wipe(_pendingInput);
  _pendingInput.resize(0);
  if (_master >= 0) {
    ::close(_master);
    _master = -1;
  }
}

void TerminalSession::_reap() {
  if (!isRunning()) return;
  int status = 0;
  pid_t done = 0;
  do {
    done = ::waitpid(_pid, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == 0) return;
  OrphanGuard::forgetSession(_pid);
  // What the program wrote last is still in the terminal.
  QPointer<TerminalSession> self(this);
  if (_master >= 0) _readOutput();
  if (!self) return;
  _exitCode = done == _pid ? exitCodeOf(status) : -1;
  if (_exitNotifier) {
    _exitNotifier->setEnabled(false);
    _exitNotifier->deleteLater();
    _exitNotifier = nullptr;
  }
  if (_exitFd >= 0) {
    ::close(_exitFd);
    _exitFd = -1;
  }
  if (_exitPoll) _exitPoll->stop();
  if (_killTimer) _killTimer->stop();
  _closeTerminal();
  emit exited(*_exitCode);
}

int TerminalSession::exitCodeOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}
