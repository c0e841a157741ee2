#include "utils/task_helper/setup_shell.h"

#include <locale.h>
#include <stdexcept>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

#include "build_config.h"
#include "utils/next_signal.h"
#include "utils/temp_folders.h"

namespace {

constexpr qsizetype kMaxInstallerBytes = 1024 * 1024;
constexpr int kFetchTimeoutMs = 60000;
constexpr int kHangUpPollMs = 20;

std::optional<SetupShell::InstallerSource>& sourceOverride() {
  static std::optional<SetupShell::InstallerSource> source;
  return source;
}

std::optional<QString>& installedOverride() {
  static std::optional<QString> path;
  return path;
}

std::optional<std::chrono::milliseconds>& pauseOverride() {
  static std::optional<std::chrono::milliseconds> pause;
  return pause;
}

// The shell's language: US English in UTF-8 where the system has it, else the UTF-8 form of
// the C locale (a missing locale makes apt's helpers warn on every run).
QString shellLanguage() {
  static const QString language = [] {
    locale_t found = ::newlocale(LC_ALL_MASK, "en_US.UTF-8", nullptr);
    if (found) {
      ::freelocale(found);
      return QStringLiteral("en_US.UTF-8");
    }
    return QStringLiteral("C.UTF-8");
  }();
  return language;
}

QCoro::Task<void> pause(std::chrono::milliseconds duration) {
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(duration);
  co_await qCoro(timer).waitForTimeout();
}

}  // namespace

SetupShell::SetupShell(QObject* parent) : QObject(parent) {}

SetupShell::~SetupShell() = default;

QStringList SetupShell::shellEnvironment(const QProcessEnvironment& own) {
  QStringList environment{QStringLiteral("TERM=xterm-256color"), QStringLiteral("LANG=") + shellLanguage()};
  for (const char* name : {"LOGNAME", "USER", "DISPLAY", "LC_CTYPE", "HOME", "PATH"}) {
    const QString key = QString::fromLatin1(name);
    if (own.contains(key)) environment << key + QLatin1Char('=') + own.value(key);
  }
  return environment;
}

QStringList SetupShell::startLines(const QString& home) {
  QStringList lines;
  if (!home.isEmpty()) {
    // The shell already has HOME from its environment. Only bash's own start files: bash
    // cannot read another shell's.
    for (const char* file : {".bash_profile", ".bashrc", ".profile"}) {
      const QString name = QString::fromLatin1(file);
      if (QFileInfo(QDir(home).filePath(name)).isFile()) lines << QStringLiteral("source ~/") + name;
    }
  }
  lines << QStringLiteral("unset HISTFILE; set +o history");
  return lines;
}

QString SetupShell::shellQuote(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString SetupShell::installCommand(const QString& scriptPath) {
  return QStringLiteral("/bin/bash ") + shellQuote(scriptPath);
}

QString SetupShell::installedInstallerPath() {
  if (installedOverride()) return *installedOverride();
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("install-tools.sh"));
}

SetupShell::InstallerSource SetupShell::installerSource() {
  if (sourceOverride()) return *sourceOverride();
  return InstallerSource{QStringLiteral(TERVIK_INSTALLER_URL), QStringLiteral(TERVIK_INSTALLER_SHA256)};
}

void SetupShell::setInstallerSourceForTesting(std::optional<InstallerSource> source) {
  sourceOverride() = std::move(source);
}

void SetupShell::setInstalledInstallerForTesting(std::optional<QString> path) {
  installedOverride() = std::move(path);
}

void SetupShell::setStartPauseForTesting(std::optional<std::chrono::milliseconds> pause) {
  pauseOverride() = pause;
}

QCoro::Task<void> SetupShell::initPty() {
  if (_isPtyStarted) co_return;
  if (_starting) {
    // One shell at a time: a second caller waits for the first start.
    auto settled = nextSignal(this, &SetupShell::startSettled);
    co_await std::move(settled);
    co_return;
  }
  _starting = true;
  const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
  auto* session = new TerminalSession(this);
  connect(session, &TerminalSession::output, this, [this, session](const QByteArray& chunk) {
    if (session != _pty) return;
    // Output before the start pause ends is kept and handed on in order afterwards.
    if (_isPtyStarted && _early.isEmpty()) {
      emit ptyOutput(chunk);
    } else {
      _early << chunk;
    }
  });
  connect(session, &TerminalSession::exited, this,
          [this, session](int exitCode) { _onSessionExited(session, exitCode); });
  TerminalSession::Options options;
  options.program = QStringLiteral("bash");
  options.workingDirectory = QDir::currentPath();
  options.environment = shellEnvironment(own);
  options.rows = kRows;
  options.columns = kColumns;
  try {
    session->start(options);
  } catch (...) {
    delete session;
    _starting = false;
    emit startSettled();
    throw;
  }
  _pty = session;
  for (const QString& line : startLines(own.value(QStringLiteral("HOME")))) writeLine(line);

  QPointer<SetupShell> self(this);
  QCoro::Task<void> settle = pause(pauseOverride().value_or(std::chrono::milliseconds(1000)));
  co_await settle;
  if (!self) co_return;
  _starting = false;
  if (_pty != session || !session->isRunning()) {
    emit startSettled();
    co_return;
  }
  _isPtyStarted = true;
  // After the caller has had its turn to listen.
  QTimer::singleShot(0, this, [this, session] {
    if (session != _pty) return;
    while (!_early.isEmpty()) {
      const QByteArray chunk = _early.takeFirst();
      emit ptyOutput(chunk);
      if (session != _pty) return;
    }
  });
  emit startSettled();
}

QCoro::Task<QString> SetupShell::installerScript() {
  const InstallerSource source = installerSource();
  if (source.url.isEmpty()) {
    const QString script = installedInstallerPath();
    if (!QFileInfo(script).isFile()) {
      throw std::runtime_error(QStringLiteral("The installer script is missing: %1").arg(script).toStdString());
    }
    co_return script;
  }
  QCoro::Task<QString> fetched = _fetchInstaller(source);
  co_return co_await fetched;
}

bool SetupShell::setupOnLinux(const QString& script) {
  if (!isIdle()) return false;
  writeLine(installCommand(script));
  return true;
}

QCoro::Task<QString> SetupShell::_fetchInstaller(InstallerSource source) {
  const QString expected = source.sha256.trimmed().toLower();
  static const QRegularExpression digestForm(QStringLiteral("^[0-9a-f]{64}$"));
  // Code fetched at run time runs only when it is exactly the code this build was made for.
  if (!digestForm.match(expected).hasMatch()) {
    throw std::runtime_error("The installer address has no SHA-256 fixed at build time");
  }
  if (!_network) _network = new QNetworkAccessManager(this);
  QNetworkRequest request{QUrl(source.url)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(kFetchTimeoutMs);
  QPointer<QNetworkReply> reply = _network->get(request);
  QNetworkReply* pending = reply.get();
  co_await pending;
  if (!reply) throw std::runtime_error("The installer request was dropped");
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 299))) {
    const QString error = reply->errorString();
    reply->deleteLater();
    throw std::runtime_error(QStringLiteral("The installer could not be fetched: %1").arg(error).toStdString());
  }
  const QByteArray script = reply->read(kMaxInstallerBytes + 1);
  reply->deleteLater();
  if (script.size() > kMaxInstallerBytes) throw std::runtime_error("The fetched installer is too large");
  const QString digest = QString::fromLatin1(QCryptographicHash::hash(script, QCryptographicHash::Sha256).toHex());
  if (digest != expected) {
    throw std::runtime_error(
        QStringLiteral("The fetched installer does not match its SHA-256 (%1)").arg(digest).toStdString());
  }
  // A folder only this user may enter; it goes with the next fetch or with the program (or, left by
  // a killed one, with a later start).
  auto folder = std::make_unique<QTemporaryDir>(TempFolders::pattern());
  if (!folder->isValid()) throw std::runtime_error("No private folder for the installer");
  const QString path = folder->filePath(QStringLiteral("install-tools.sh"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(script) != script.size() ||
      !file.flush()) {
    throw std::runtime_error(QStringLiteral("The installer could not be written: %1").arg(file.errorString()).toStdString());
  }
  file.close();
  _installerDir = std::move(folder);
  co_return path;
}

void SetupShell::write(const QByteArray& bytes) {
  if (_pty) _pty->write(bytes);
}

void SetupShell::writeLine(const QString& line) { write((line + lineBreak).toUtf8()); }

void SetupShell::resize(int rows, int columns) {
  if (_pty) _pty->resize(rows, columns);
}

bool SetupShell::echoes() const { return _pty && _pty->echoes(); }

bool SetupShell::isIdle() const { return _pty && _pty->ownsForeground(); }

bool SetupShell::isReadingSecret() const {
  // At its own prompt the shell's line editor turns the echo off too; only a program in the
  // foreground with the echo off is reading a secret.
  return _pty && _pty->isRunning() && !_pty->ownsForeground() && !_pty->echoes();
}

void SetupShell::killPty(int hangUpAfterMs) {
  TerminalSession* session = _pty;
  _pty = nullptr;
  _isPtyStarted = false;
  _early.clear();
  if (!session) return;
  // Its exit still arrives (and is reported to whoever follows the session); then it goes.
  if (hangUpAfterMs <= 0 || session->ownsForeground()) {
    session->kill();
    return;
  }
  // The hang-up waits until the job the shell runs has acted on the Ctrl-C and the shell holds
  // the terminal again (at once, normally; later on a loaded machine), or until the time is up.
  auto* watch = new QTimer(session);
  watch->setInterval(kHangUpPollMs);
  QElapsedTimer waited;
  waited.start();
  connect(watch, &QTimer::timeout, session, [session, watch, waited, hangUpAfterMs] {
    if (!session->ownsForeground() && session->isRunning() && waited.elapsed() < hangUpAfterMs) return;
    watch->stop();
    watch->deleteLater();
    session->kill();
  });
  watch->start();
}

void SetupShell::_onSessionExited(TerminalSession* session, int exitCode) {
  session->deleteLater();
  if (session != _pty) return;
  _pty = nullptr;
  _isPtyStarted = false;
  _early.clear();
  emit ptyExited(exitCode);
}
