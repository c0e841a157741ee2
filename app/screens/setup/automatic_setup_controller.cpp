#include "screens/setup/automatic_setup_controller.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <utility>

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/setup_shell.h"
#include "utils/task_helper/task_helper.h"
#include "utils/tool_path_test.h"
#include "widgets/terminal/terminal_model.h"

namespace {

// Most advanced first: the first one found in the output gives the phase.
const std::array<std::pair<const char*, InstallPhase>, 4> kPhaseMarkers = {{
    {"Both ffmpeg and ImageMagick are already installed.", InstallPhase::done},
    {"ImageMagick installation completed.", InstallPhase::checking},
    {"ffmpeg installation completed.", InstallPhase::magick},
    // The check for the tools is done and the package manager is there: FFmpeg comes next.
    {"Package manager is ready.", InstallPhase::ffmpeg},
}};

QCoro::Task<void> pause(std::chrono::milliseconds duration) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(duration);
  co_await qCoro(timer).waitForTimeout();
}

void wipe(QString& text) {
  // In place: the caller handed over the only copy.
  std::fill(text.begin(), text.end(), QChar(0));
  text.clear();
}

void wipe(QByteArray& bytes) {
  if (!bytes.isEmpty()) std::memset(bytes.data(), 0, static_cast<size_t>(bytes.size()));
  bytes.clear();
}

QString terminalLine(const QString& message) { return QStringLiteral("\r\n") + message + QStringLiteral("\r\n"); }

}  // namespace

QString AutomaticSetupController::phaseText(InstallPhase phase) {
  switch (phase) {
    case InstallPhase::init:
      return QStringLiteral("Checking for the required tools...");
    case InstallPhase::ffmpeg:
      return QStringLiteral("1/4 tasks completed, Installing FFmpeg...");
    case InstallPhase::magick:
      return QStringLiteral("2/4 tasks completed, Installing ImageMagick...");
    case InstallPhase::checking:
      return QStringLiteral("Checking installed tools...");
    case InstallPhase::done:
      return QStringLiteral("4/4 tasks completed, Finishing up...");
  }
  return {};
}

std::optional<InstallPhase> AutomaticSetupController::phaseOf(const QString& outputText) {
  for (const auto& [marker, phase] : kPhaseMarkers) {
    if (outputText.contains(QLatin1String(marker))) return phase;
  }
  return std::nullopt;
}

std::optional<QString> AutomaticSetupController::pathAfter(const QString& outputText, const QString& label) {
  const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral("([^\\r\\n]+)"));
  const QRegularExpressionMatch match = pattern.match(outputText);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

QString AutomaticSetupController::wrongPasswordMessage(const QString& sinceAnswer) {
  static const QRegularExpression attemptsLeft(
      QStringLiteral("(\\d+)\\s+(?:more\\s+)?(?:attempts?|tries|try)\\s+(?:left|remaining)"),
      QRegularExpression::CaseInsensitiveOption);
  QString message = QStringLiteral("Wrong password, try again");
  // The last count printed is the one that holds now.
  QRegularExpressionMatchIterator found = attemptsLeft.globalMatch(sinceAnswer);
  QString count;
  while (found.hasNext()) count = found.next().captured(1);
  if (!count.isEmpty()) {
    const bool one = count.toInt() == 1;
    message += QStringLiteral(" (%1 %2 left)").arg(count, one ? QStringLiteral("attempt") : QStringLiteral("attempts"));
  }
  return message;
}

QString AutomaticSetupController::checkCommand() {
  // The marker is echoed in two words, so the typed line itself never reads as the marker.
  return QStringLiteral(
      "if { command -v ffmpeg && { command -v magick || command -v convert; }; } >/dev/null 2>&1 "
      "|| [ \"$(id -u)\" -eq 0 ] || sudo -n true 2>/dev/null; then echo \"No password\" \"needed.\"; fi");
}

QString AutomaticSetupController::passwordCommand() {
  return QStringLiteral("sudo -p 'Password:' -v && echo \"Password\" \"accepted.\" || echo \"Password\" \"refused.\"");
}

AutomaticSetupController::AutomaticSetupController(SetupShell& shell, QObject* parent)
    : AutomaticSetupController(shell, Waits{}, parent) {}

AutomaticSetupController::AutomaticSetupController(SetupShell& shell, Waits waits, QObject* parent)
    : QObject(parent), _shell(shell), _waits(waits), _terminal(new TerminalModel(SetupShell::kRows, SetupShell::kColumns, this)) {}

AutomaticSetupController::~AutomaticSetupController() { dispose(); }

// ---- The user's actions ----

QCoro::Task<void> AutomaticSetupController::start() {
  const int run = ++_run;
  _isStarted = true;
  _hasError = false;
  _phase = InstallPhase::init;
  emit changed();
  _outputText.clear();
  _decoder.resetState();
  _needsPassword = false;
  _rightsChecked = false;
  _isFinished = false;
  _isCheckingPassword = false;
  _exitLineArranged = false;
  _answeredAt.reset();
  _passwordMessage.clear();
  _setReady(false);

  QPointer<AutomaticSetupController> self(this);
  std::exception_ptr failure;
  try {
    QCoro::Task<void> started = _shell.initPty();
    co_await started;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !_isCurrent(run)) co_return;
  if (failure) {
    _fail(QStringLiteral("The setup shell could not be started: ") + exceptionText(failure));
    co_return;
  }
  if (!_shell.isPtyStarted()) {
    _fail(QStringLiteral("The setup shell ended before it was ready."));
    co_return;
  }
  if (!_isListening) {
    connect(&_shell, &SetupShell::ptyOutput, this, &AutomaticSetupController::onOutput);
    connect(&_shell, &SetupShell::ptyExited, this, &AutomaticSetupController::_onShellExited);
    _isListening = true;
  }
  QCoro::Task<void> check = checkForInstallRights();
  co_await check;
}

void AutomaticSetupController::cancel() {
  // Ctrl-C first, so what runs can stop cleanly, then the shell ends.
  _shell.write(QByteArray("\x03", 1));
  _endSession(true);
  _showLogs = false;
  _isStarted = false;
  _hasError = false;
  emit changed();
}

void AutomaticSetupController::goBack() {
  _endSession(false);
  _showLogs = false;
  _isStarted = false;
  _hasError = false;
  emit changed();
}

void AutomaticSetupController::toggleLogs() {
  _showLogs = !_showLogs;
  emit changed();
}

bool AutomaticSetupController::submitPassword(QString& text) {
  bool written = false;
  if (_acceptsPassword && _isStarted && !_hasError && _shell.isReadingSecret()) {
    QByteArray line = text.toUtf8();
    line.append(_shell.lineBreak.toUtf8());
    _shell.write(line);
    wipe(line);
    written = true;
    _answeredAt = _outputText.size();
  }
  // One answer per prompt: the next prompt brings a new dialog.
  _acceptsPassword = false;
  wipe(text);
  return written;
}

void AutomaticSetupController::cancelPasswordDialog() {
  // The dialog has closed itself. sudo would wait at its prompt for ever and the installing
  // view with it: the attempt ends here.
  _acceptsPassword = false;
  _passwordDialogOpen = false;
  if (_isStarted && !_hasError) cancel();
}

// ---- Steps ----

QCoro::Task<void> AutomaticSetupController::checkForInstallRights() {
  const int run = _run;
  QPointer<AutomaticSetupController> self(this);
  _shell.writeLine(checkCommand());
  QCoro::Task<void> wait = pause(_waits.afterCheck);
  co_await wait;
  if (!self || !_isCurrent(run)) co_return;
  _needsPassword = !_outputText.contains(QLatin1String(kNoPasswordLine));
  _rightsChecked = true;
  if (!_needsPassword) {
    _setReady(true);
  } else {
    _shell.writeLine(passwordCommand());
  }
}

QCoro::Task<void> AutomaticSetupController::checkForPassword() {
  if (_isCheckingPassword || _isReady || !_isStarted || _hasError) co_return;
  const int run = _run;
  QPointer<AutomaticSetupController> self(this);
  _isCheckingPassword = true;
  QCoro::Task<void> wait = pause(_waits.passwordCheck);
  co_await wait;
  // A newer start has its own checks; an ended shell or the error view needs none.
  if (!self || !_isCurrent(run)) co_return;
  if (_hasError || !_shell.pty()) {
    _isCheckingPassword = false;
    co_return;
  }
  const bool sudoDone = _rightsChecked && (!_needsPassword || _outputText.contains(QLatin1String(kPasswordAcceptedLine)));
  if (_outputText.endsWith(QLatin1String(kPasswordPrompt))) {
    _closePasswordDialog();
    _showPasswordDialog();
  } else if (_needsPassword && _outputText.contains(QLatin1String(kPasswordRefusedLine))) {
    _isCheckingPassword = false;
    _fail(QStringLiteral("The password was not accepted."));
    co_return;
  } else if (sudoDone && _shell.isIdle()) {
    _setReady(true);
  } else {
    // sudo may still ask (it takes a while over a wrong password), or the shell has not
    // started it yet: the install line must wait. Look again.
    _isCheckingPassword = false;
    runUnawaited(checkForPassword());
    co_return;
  }
  _isCheckingPassword = false;
}

QCoro::Task<void> AutomaticSetupController::startSetup() {
  if (!_isReady) co_return;
  const int run = _run;
  QPointer<AutomaticSetupController> self(this);
  TerminalSession* session = _shell.pty();
  if (!session || _hasError) co_return;
  std::exception_ptr failure;
  QString script;
  try {
    QCoro::Task<QString> found = _shell.installerScript();
    script = co_await found;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !_isCurrent(run) || session != _shell.pty()) co_return;
  if (failure) {
    _fail(exceptionText(failure));
    co_return;
  }
  if (!_shell.setupOnLinux(script)) {
    // A program took the terminal meanwhile; the line would have been read as its input.
    _setReady(false);
    runUnawaited(checkForPassword());
    co_return;
  }

  QPointer<TerminalModel> terminal = _terminal;
  connect(session, &TerminalSession::exited, this, [terminal](int exitCode) {
    if (terminal) terminal->write(terminalLine(QStringLiteral("the process exited with exit code %1").arg(exitCode)));
  });
  _exitLineArranged = true;
  if (!_terminalConnected) {
    // Once per screen: a second connection would type every key twice.
    connect(_terminal, &TerminalModel::input, this, [this](const QByteArray& bytes) { _shell.write(bytes); });
    connect(_terminal, &TerminalModel::resized, this, [this](int rows, int columns) { _shell.resize(rows, columns); });
    _terminalConnected = true;
  }
  _shell.resize(_terminal->rows(), _terminal->columns());
}

void AutomaticSetupController::onOutput(const QByteArray& chunk) {
  // The terminal joins split characters itself; the text is decoded with state kept between
  // chunks for the same reason.
  _terminal->write(chunk);
  _outputText += QString(_decoder.decode(chunk));
  runUnawaited(checkForPassword());
  checkForCompletion();
  updatePhase();
}

void AutomaticSetupController::updatePhase() {
  const std::optional<InstallPhase> reached = phaseOf(_outputText);
  if (!reached || *reached == _phase) return;
  _phase = *reached;
  emit changed();
}

void AutomaticSetupController::checkForCompletion() {
  if (_isFinished || _hasError) return;
  if (_outputText.contains(QLatin1String(kSuccessLine))) {
    _isFinished = true;
    runUnawaited(updatePaths());
  } else if (_outputText.contains(QLatin1String(kErrorLine))) {
    _hasError = true;
    emit changed();
  }
}

QCoro::Task<void> AutomaticSetupController::updatePaths() {
  const int run = _run;
  QPointer<AutomaticSetupController> self(this);
  const std::optional<QString> ffmpeg = pathAfter(_outputText, QLatin1String(kFfmpegPathLabel));
  const std::optional<QString> magick = pathAfter(_outputText, QLatin1String(kMagickPathLabel));
  if (!ffmpeg || !magick) {
    _fail(QStringLiteral("The installer did not print both tool paths."));
    co_return;
  }
  // Only paths that name working programs are kept.
  bool passed = QDir::isAbsolutePath(*ffmpeg) && QDir::isAbsolutePath(*magick);
  if (passed) {
    QCoro::Task<bool> ffmpegTest = ToolPathTest::testManualFFmpegInstallation(*ffmpeg);
    passed = co_await ffmpegTest;
  }
  if (passed) {
    QCoro::Task<bool> magickTest = ToolPathTest::testManualMagickInstallation(*magick);
    passed = co_await magickTest;
  }
  if (!self || !_isCurrent(run)) co_return;
  if (!passed) {
    _fail(QStringLiteral("The tool paths the installer printed did not pass their tests."));
    co_return;
  }

  std::exception_ptr failure;
  try {
    BoxStorageImplementation& settings = Cache::settingsBox();
    QCoro::Task<void> storeFfmpeg = settings.put(QStringLiteral("useLocalFfmpeg"), QVariant(*ffmpeg));
    co_await storeFfmpeg;
    QCoro::Task<void> storeMagick = settings.put(QStringLiteral("useLocalMagick"), QVariant(*magick));
    co_await storeMagick;
    const QString tempDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString supportDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QCoro::Task<void> initialized =
        TaskHelper::instance().initialize(supportDir, settings.get(QStringLiteral("useLocalFfmpeg")).toString(),
                                          settings.get(QStringLiteral("useLocalMagick")).toString(), tempDir);
    co_await initialized;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    ErrorCatcher::instance().reportException(failure);
    _fail(QStringLiteral("The tool paths could not be stored: ") + exceptionText(failure));
    co_return;
  }
  QTimer::singleShot(_waits.beforeDone, this, [this] { emit setupDone(); });
}

void AutomaticSetupController::dispose() {
  ++_run;
  _endSession(false);
  if (_isListening) {
    disconnect(&_shell, nullptr, this, nullptr);
    _isListening = false;
  }
}

// ---- Helpers ----

void AutomaticSetupController::_setReady(bool ready) {
  if (_isReady == ready) return;
  _isReady = ready;
  if (!_isReady) return;
  // The shell stopped asking: the open dialog goes and the installer starts.
  _closePasswordDialog();
  runUnawaited(startSetup());
}

void AutomaticSetupController::_closePasswordDialog() {
  _acceptsPassword = false;
  if (!_passwordDialogOpen) return;
  _passwordDialogOpen = false;
  emit passwordDialogClosed();
}

void AutomaticSetupController::_showPasswordDialog() {
  _passwordMessage = _answeredAt ? wrongPasswordMessage(_outputText.mid(*_answeredAt)) : QString();
  _acceptsPassword = true;
  _passwordDialogOpen = true;
  emit passwordDialogRequested();
}

void AutomaticSetupController::_fail(const QString& message) {
  _terminal->write(terminalLine(message));
  _closePasswordDialog();
  _hasError = true;
  emit changed();
}

void AutomaticSetupController::_onShellExited(int exitCode) {
  // A shell that ends before the installer succeeded would leave the installing view forever.
  if (!_isStarted || _hasError || _isFinished) return;
  if (!_exitLineArranged) {
    _terminal->write(terminalLine(QStringLiteral("the process exited with exit code %1").arg(exitCode)));
  }
  _closePasswordDialog();
  _hasError = true;
  emit changed();
}

void AutomaticSetupController::_endSession(bool interrupt) {
  ++_run;
  _isReady = false;
  _isCheckingPassword = false;
  _closePasswordDialog();
  // Time for what runs to act on the Ctrl-C before the hang-up.
  _shell.killPty(interrupt ? static_cast<int>(_waits.interruptGrace.count()) : 0);
}
