#pragma once

#include <sys/types.h>

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QTimer;

// One program on a pseudo-terminal of its own: its output as raw byte chunks, input written as
// bytes, a window size, and an end (hang-up, then kill, then reap) whose exit code is reported
// once. Used only on the event loop of the thread that made it.
class TerminalSession : public QObject {
  Q_OBJECT

 public:
  struct Options {
    QString program;  // a name looked up in the PATH of `environment`, or a path
    QStringList arguments;
    QString workingDirectory;
    QStringList environment;  // "NAME=value": the program gets exactly these
    int rows = 25;
    int columns = 80;
  };

  explicit TerminalSession(QObject* parent = nullptr);
  // A program still running is killed and reaped here.
  ~TerminalSession() override;

  // Starts the program on a new pseudo-terminal. Throws std::runtime_error when the terminal
  // cannot be made or the program cannot be started. Once only.
  void start(const Options& options);

  // Started and not yet reaped.
  bool isRunning() const;
  pid_t pid() const { return _pid; }
  std::optional<int> exitCode() const { return _exitCode; }

  // Queues `bytes` for the program's input; false when the terminal is closed. The queued
  // copy is zeroed once it has been written.
  bool write(const QByteArray& bytes);
  void resize(int rows, int columns);
  int rows() const { return _rows; }
  int columns() const { return _columns; }
  // Whether the terminal echoes what is written now. A program reading a password (sudo)
  // turns the echo off; false too once the terminal is closed.
  bool echoes() const;
  // Whether the program itself holds the terminal, no job it started runs in the foreground.
  // False once the terminal is closed.
  bool ownsForeground() const;

  // Ends the program: a hang-up to it and its terminal, then after `graceMs` a kill. The exit
  // arrives through `exited`. Nothing happens when it is not running.
  void kill(int graceMs = 2000);

  // The exit code as a shell reports it: the status, or 128 plus the signal that ended it.
  static int exitCodeOf(int waitStatus);

 signals:
  void output(const QByteArray& chunk);
  // Once, after the program has been reaped.
  void exited(int exitCode);

 private:
  void _readOutput();
  void _flushInput();
  void _closeTerminal();
  void _reap();
  void _watchExit();
  void _signalGroup(int signal);

  pid_t _pid = -1;
  int _master = -1;
  int _exitFd = -1;
  int _rows = 25;
  int _columns = 80;
  QSocketNotifier* _readNotifier = nullptr;
  QSocketNotifier* _writeNotifier = nullptr;
  QSocketNotifier* _exitNotifier = nullptr;
  QTimer* _exitPoll = nullptr;
  QTimer* _killTimer = nullptr;
  QByteArray _pendingInput;
  std::optional<int> _exitCode;
};
