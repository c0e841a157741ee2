/*
 * Decides whether a path names a usable ffmpeg or ImageMagick by running it and looking at its
 * exit code. The name check comes first, so a path with the wrong ending never starts a process.
 * The search joins the program names to a list of folders and puts each existing file through the
 * same test as a path entered by hand, until one passes. Two static overrides, read anew on each
 * call, can replace the folder list and the timeout.
 */
#include "utils/tool_path_test.h"

#include <exception>

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTimer>

#include "utils/task_helper/task_helper_session.h"

namespace {

// An empty optional means the real folders, while an empty list inside it means no folder at all,
// so a search then finds nothing.
std::optional<QStringList>& foldersOverride() {
  static std::optional<QStringList> folders;
  return folders;
}

std::optional<std::chrono::milliseconds>& timeoutOverride() {
  static std::optional<std::chrono::milliseconds> timeout;
  return timeout;
}

QStringList inFolders(const QStringList& folders, const QString& name) {
  QStringList paths;
  for (const QString& folder : folders) paths << QDir(folder).filePath(name);
  return paths;
}

}  // namespace

bool ToolPathTest::namesFFmpeg(const QString& path) { return path.endsWith(QStringLiteral("ffmpeg")); }

bool ToolPathTest::namesMagick(const QString& path) {
  return path.endsWith(QStringLiteral("magick")) || path.endsWith(QStringLiteral("convert"));
}

QCoro::Task<bool> ToolPathTest::testManualFFmpegInstallation(QString path) {
  if (!namesFFmpeg(path)) co_return false;
  QCoro::Task<bool> run = _runsHelp(path);
  const bool passed = co_await run;
  co_return passed;
}

QCoro::Task<bool> ToolPathTest::testManualMagickInstallation(QString path) {
  if (!namesMagick(path)) co_return false;
  QCoro::Task<bool> run = _runsHelp(path);
  const bool passed = co_await run;
  co_return passed;
}

// The path is taken by value: the coroutine suspends while the program runs, and a reference could
// outlive the caller's string.
QCoro::Task<bool> ToolPathTest::_runsHelp(QString path) {
  try {
    // The session closes the program's input, so one that waits for input ends instead of hanging.
    TaskHelperSessionPtr session = TaskHelperSession::create(path, {QStringLiteral("-help")}, nullptr, nullptr);
    QCoro::Task<void> started = session->start();
    co_await started;
    // A program that never ends must not hold up the start of the home window.
    TaskHelperSession* running = session.get();
    // The session is the timer's context object, so a session destroyed before the timeout takes
    // the callback with it and the raw pointer is never used after its end.
    QTimer::singleShot(timeoutOverride().value_or(kDefaultTimeout), running, [running] {
      if (running->process()->state() != QProcess::NotRunning) running->process()->kill();
    });
    QCoro::Task<int> exited = session->waitForExit();
    const int exitCode = co_await exited;
    co_return exitCode == 0;
  } catch (...) {
    // Whatever is thrown while creating, starting or awaiting the session counts as a failed test,
    // so callers need no handling of their own.
    co_return false;
  }
}

QStringList ToolPathTest::assumedFolders() {
  if (foldersOverride()) return *foldersOverride();
  QStringList folders = {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin"), QStringLiteral("/snap/bin")};
  const QString path = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"));
  for (const QString& entry : path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    // A relative PATH entry would depend on the folder the program was started in.
    if (!QDir::isAbsolutePath(entry)) continue;
    // Cleaning turns "/usr/bin/" into "/usr/bin", so the check below sees it as a repeat of the
    // fixed folder.
    const QString folder = QDir::cleanPath(entry);
    if (!folders.contains(folder)) folders << folder;
  }
  return folders;
}

QStringList ToolPathTest::assumedFFmpegPaths() { return inFolders(assumedFolders(), QStringLiteral("ffmpeg")); }

QStringList ToolPathTest::assumedMagickPaths() {
  const QStringList folders = assumedFolders();
  return inFolders(folders, QStringLiteral("magick")) + inFolders(folders, QStringLiteral("convert"));
}

QCoro::Task<std::optional<QString>> ToolPathTest::checkOnAssumedFFmpegPaths() {
  QCoro::Task<std::optional<QString>> found = _firstPassing(assumedFFmpegPaths(), false);
  co_return co_await found;
}

QCoro::Task<std::optional<QString>> ToolPathTest::checkOnAssumedMagickPaths() {
  QCoro::Task<std::optional<QString>> found = _firstPassing(assumedMagickPaths(), true);
  co_return co_await found;
}

// Candidates run one after another, so the waits of hanging ones add up: two of them at the
// default timeout take about 20 seconds. The list is held by value to keep `candidate` valid
// across each co_await.
QCoro::Task<std::optional<QString>> ToolPathTest::_firstPassing(QStringList candidates, bool magick) {
  for (const QString& candidate : candidates) {
    // Only files are tried: most candidates do not exist, and nothing needs to start for those.
    if (!QFileInfo(candidate).isFile()) continue;
    QCoro::Task<bool> test = magick ? testManualMagickInstallation(candidate) : testManualFFmpegInstallation(candidate);
    if (co_await test) co_return candidate;
  }
  co_return std::nullopt;
}

void ToolPathTest::setAssumedFoldersForTesting(std::optional<QStringList> folders) {
  foldersOverride() = std::move(folders);
}

void ToolPathTest::setTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout) {
  timeoutOverride() = timeout;
}
