#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringDecoder>

#include <qcoro/qcorotask.h>

class SetupShell;
class TerminalModel;
class TerminalSession;

// The progress line shown while installing. The installer finds the package manager while it
// checks for the tools, so installing FFmpeg is the step after the check.
enum class InstallPhase { init, ffmpeg, magick, checking, done };

// The automatic setup without its views: it starts the setup shell, asks for the password when
// sudo does, has the shell run the installer, follows the installer's output and, on success,
// stores the two tool paths once they pass their tests. The screen shows its state and forwards
// the user's actions; tests drive it directly.
class AutomaticSetupController : public QObject {
  Q_OBJECT

 public:
  struct Waits {
    std::chrono::milliseconds afterCheck{1000};     // after the line that checks for rights
    std::chrono::milliseconds passwordCheck{2000};  // before each look for a password prompt
    std::chrono::milliseconds beforeDone{1000};     // between storing the paths and done
    // The longest wait, after a Ctrl-C, for what runs to end before the shell is hung up.
    std::chrono::milliseconds interruptGrace{5000};
  };

  // What the installer prints.
  static constexpr const char* kSuccessLine = "All checks and installations are completed successfully.";
  static constexpr const char* kErrorLine = "Error: An error occurred during one or more installations.";
  static constexpr const char* kFfmpegPathLabel = "FFmpeg path: ";
  static constexpr const char* kMagickPathLabel = "ImageMagick path: ";
  static constexpr const char* kPasswordPrompt = "Password:";
  // What the rights check prints when no password will be asked.
  static constexpr const char* kNoPasswordLine = "No password needed.";
  // What the password line prints once sudo has finished asking.
  static constexpr const char* kPasswordAcceptedLine = "Password accepted.";
  static constexpr const char* kPasswordRefusedLine = "Password refused.";

  static QString phaseText(InstallPhase phase);
  // The phase the installer's output has reached: the most advanced marker in it, or nothing.
  static std::optional<InstallPhase> phaseOf(const QString& outputText);
  // What follows the first `label` in `outputText`, up to the end of that line.
  static std::optional<QString> pathAfter(const QString& outputText, const QString& label);
  // The line that prints kNoPasswordLine when installing needs no password: both tools are
  // there, the user is root, or sudo works without one.
  static QString checkCommand();
  // The line that has sudo ask for the password before anything is installed, then prints
  // whether sudo took it. Only that line tells that sudo is done: the install line must not
  // go in while sudo may still ask, or sudo would read it as the password.
  static QString passwordCommand();

  // With the usual waits.
  explicit AutomaticSetupController(SetupShell& shell, QObject* parent = nullptr);
  AutomaticSetupController(SetupShell& shell, Waits waits, QObject* parent = nullptr);
  ~AutomaticSetupController() override;

  // ---- State ----
  bool isReady() const { return _isReady; }
  bool isListening() const { return _isListening; }
  InstallPhase phase() const { return _phase; }
  const QString& outputText() const { return _outputText; }
  bool isCheckingPassword() const { return _isCheckingPassword; }
  // Result of the rights check of the current start.
  bool needsPassword() const { return _needsPassword; }
  bool isFinished() const { return _isFinished; }
  bool hasError() const { return _hasError; }
  bool isStarted() const { return _isStarted; }
  bool showLogs() const { return _showLogs; }
  TerminalModel* terminal() const { return _terminal; }
  // A password dialog is open and its Done has not been used.
  bool acceptsPassword() const { return _acceptsPassword; }
  bool isPasswordDialogOpen() const { return _passwordDialogOpen; }
  // What the open password dialog says above its buttons: nothing for the first prompt of a
  // start, "Wrong password, try again" when sudo asks again after a password was written, with
  // the attempts left where sudo printed them.
  const QString& passwordMessage() const { return _passwordMessage; }
  // The message for a prompt that follows a written password; `sinceAnswer` is the output that
  // came after it.
  static QString wrongPasswordMessage(const QString& sinceAnswer);

  // ---- The user's actions ----
  // "Start Setup".
  QCoro::Task<void> start();
  // "Cancel" while installing: Ctrl-C to the shell, then the shell ends; the start view.
  void cancel();
  // "< Go back, try again": the shell ends; the start view.
  void goBack();
  void toggleLogs();
  // The dialog's Done: writes the password to the shell only while a program reads it with
  // the echo off, once per prompt. `text` is zeroed. True when it was written.
  bool submitPassword(QString& text);
  // The dialog's Cancel: no password is written; the attempt ends as with "Cancel" (sudo gets
  // the Ctrl-C, the shell ends) and the start view is back.
  void cancelPasswordDialog();

  // ---- Steps (run by the actions and the output) ----
  QCoro::Task<void> checkForInstallRights();
  QCoro::Task<void> checkForPassword();
  QCoro::Task<void> startSetup();
  QCoro::Task<void> updatePaths();
  void onOutput(const QByteArray& chunk);
  void updatePhase();
  void checkForCompletion();
  // The screen closes: the shell ends and no more output is followed.
  void dispose();

 signals:
  void changed();
  // Show a new password dialog (an older one was closed just before).
  void passwordDialogRequested();
  // Close the open password dialog.
  void passwordDialogClosed();
  // The paths are stored and the runner points at them.
  void setupDone();

 private:
  void _setReady(bool ready);
  void _closePasswordDialog();
  void _showPasswordDialog();
  // The error view, with `message` in the logs.
  void _fail(const QString& message);
  void _onShellExited(int exitCode);
  void _endSession(bool interrupt);
  bool _isCurrent(int run) const { return run == _run; }

  SetupShell& _shell;
  Waits _waits;
  TerminalModel* _terminal;
  QStringDecoder _decoder{QStringDecoder::Utf8};
  // Every start, cancel and go-back begins a new run; a step of an older run stops at its
  // next check.
  int _run = 0;

  bool _isReady = false;
  bool _isListening = false;
  InstallPhase _phase = InstallPhase::init;
  QString _outputText;
  bool _isCheckingPassword = false;
  bool _needsPassword = false;
  bool _rightsChecked = false;
  bool _isFinished = false;
  bool _hasError = false;
  bool _isStarted = false;
  bool _showLogs = false;
  bool _acceptsPassword = false;
  bool _passwordDialogOpen = false;
  bool _terminalConnected = false;
  bool _exitLineArranged = false;
  // Where the output stood when the last password of this start was written, if one was.
  std::optional<qsizetype> _answeredAt;
  QString _passwordMessage;
};
