#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "utils/task_helper/terminal_session.h"

class QNetworkAccessManager;
class QTemporaryDir;

// The automatic setup's side of the tool runner: one `bash` on a pseudo-terminal at a time,
// started on demand, whose output every setup screen can follow, and the line that runs the
// tool installer in it. UI thread only.
class SetupShell : public QObject {
  Q_OBJECT

 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // Where the installer comes from: an address with the SHA-256 its script must have, or (no
  // address) the copy installed next to the program.
  struct InstallerSource {
    QString url;
    QString sha256;
  };

  explicit SetupShell(QObject* parent = nullptr);
  ~SetupShell() override;

  // Appended to every line written to the shell.
  QString lineBreak = QStringLiteral("\n");

  // The running shell, or nothing.
  TerminalSession* pty() const { return _pty; }
  // A shell runs and its output reaches `ptyOutput`.
  bool isPtyStarted() const { return _isPtyStarted; }

  // Starts the shell unless one runs: its start lines, a 1 s pause, then its output flows.
  // Throws std::runtime_error when it cannot start. A shell ended meanwhile (killPty) ends
  // the call quietly with isPtyStarted still false.
  QCoro::Task<void> initPty();
  // The installer script to run: the installed copy, or the fetched one once it matched the
  // digest fixed at build time and was written to a private folder. Throws when there is no
  // installer to run (missing, not fetched, wrong digest, no digest).
  QCoro::Task<QString> installerScript();
  // Writes the line that runs `script`, only while the shell itself waits for a command (no
  // program such as sudo holds the terminal and would read the line); false when it did not.
  bool setupOnLinux(const QString& script);

  // Writing to a shell that does not run does nothing.
  void write(const QByteArray& bytes);
  void writeLine(const QString& line);
  void resize(int rows, int columns);
  // Whether the shell's terminal echoes input now (false while sudo reads a password).
  bool echoes() const;
  // The shell waits for a command: no program it started holds the terminal.
  bool isIdle() const;
  // A program the shell started reads from the terminal without echo: a password prompt.
  bool isReadingSecret() const;
  // Ends the shell: a hang-up, then a kill. With `hangUpAfterMs`, the hang-up waits until the
  // shell holds its terminal again (what ran has acted on a Ctrl-C written just before), at
  // most that long. From now on its output is dropped, and the next initPty starts a fresh
  // shell.
  void killPty(int hangUpAfterMs = 0);

  // What the shell is started with.
  static QStringList shellEnvironment(const QProcessEnvironment& own);
  // The lines typed into a new shell: the user's bash start files that exist in `home`, then
  // history off, so nothing typed later is kept.
  static QStringList startLines(const QString& home);
  // The installer line for a script at `scriptPath`.
  static QString installCommand(const QString& scriptPath);
  // `text` as one word for bash, whatever it holds.
  static QString shellQuote(const QString& text);
  // The installer shipped with the program: beside the executable.
  static QString installedInstallerPath();
  static InstallerSource installerSource();

  // Tests: another installer source, a shorter start pause, another installed copy.
  static void setInstallerSourceForTesting(std::optional<InstallerSource> source);
  static void setInstalledInstallerForTesting(std::optional<QString> path);
  static void setStartPauseForTesting(std::optional<std::chrono::milliseconds> pause);

 signals:
  // Every chunk of the shell's output, unchanged.
  void ptyOutput(const QByteArray& chunk);
  // The shell ended (on its own or killed); isPtyStarted is already false.
  void ptyExited(int exitCode);
  // An initPty in progress has settled.
  void startSettled();

 private:
  QCoro::Task<QString> _fetchInstaller(InstallerSource source);
  void _onSessionExited(TerminalSession* session, int exitCode);

  QPointer<TerminalSession> _pty;
  bool _isPtyStarted = false;
  bool _starting = false;
  QList<QByteArray> _early;
  QNetworkAccessManager* _network = nullptr;
  std::unique_ptr<QTemporaryDir> _installerDir;
};
