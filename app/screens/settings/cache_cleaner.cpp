/*
 * Decides whether a folder may be deleted and, if so, deletes and remakes it. refusal() runs
 * pathRefusal() twice, first on the paths as written and then on their link-free forms; clear()
 * goes on only when the answer is empty, and clearInBackground() runs clear() on a worker thread.
 * Refusals travel as texts, where an empty one means no objection.
 */
#include "screens/settings/cache_cleaner.h"

#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace {

// `path` lies strictly below `folder` (both clean and absolute).
bool isBelow(const QString& path, const QString& folder) {
  // The added slash keeps siblings apart: "C:/app2/x" starts with "C:/app" but not with "C:/app/".
  const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return path.startsWith(prefix) && path.size() > prefix.size();
}

bool isSameOrBelow(const QString& path, const QString& folder) { return path == folder || isBelow(path, folder); }

// The checks on the written paths, before anything on disk is looked at.
QString pathRefusal(const QString& folder, const QString& appFolder, const QString& dataFolder) {
  if (folder.trimmed().isEmpty()) return QStringLiteral("The thumbnails folder is not known.");
  if (!QDir::isAbsolutePath(folder))
    return QStringLiteral("The thumbnails folder \"%1\" is not an absolute path.").arg(folder);
  if (appFolder.trimmed().isEmpty() || !QDir::isAbsolutePath(appFolder)) {
    return QStringLiteral("The program's folder is not known.");
  }
  // Cleaning first resolves the dots, so "C:/app/../other" is compared as "C:/other" and refused.
  const QString target = QDir::cleanPath(folder);
  const QString app = QDir::cleanPath(appFolder);
  if (!isBelow(target, app)) {
    return QStringLiteral("The thumbnails folder \"%1\" is not inside the program's folder.").arg(folder);
  }
  // Refused when the data folder is the target or lies in it. The reverse passes: with data in
  // "C:/app/data", the target "C:/app/data/thumbs" is accepted.
  if (!dataFolder.isEmpty() && isSameOrBelow(QDir::cleanPath(dataFolder), target)) {
    return QStringLiteral("The thumbnails folder \"%1\" holds the program's data.").arg(folder);
  }
  return QString();
}

}  // namespace

QString CacheCleaner::refusal(const QString& folder, const QString& appFolder, const QString& dataFolder) {
  if (QString written = pathRefusal(folder, appFolder, dataFolder); !written.isEmpty()) return written;
  const QFileInfo info(folder);
  // A link with a missing target also reports exists() as false; it passes here and is refused by
  // the isDir() test instead.
  if (!info.exists() && !info.isSymLink()) {
    return QStringLiteral("The thumbnails folder \"%1\" does not exist.").arg(folder);
  }
  if (!info.isDir()) return QStringLiteral("The thumbnails folder \"%1\" is not a folder.").arg(folder);
  // A link in the path could lead anywhere: the real places must pass the same checks.
  const QString real = info.canonicalFilePath();
  const QString realApp = QFileInfo(appFolder).canonicalFilePath();
  // canonicalFilePath() is empty for a missing path, which would skip the data check, so a data
  // folder not yet there is compared as written.
  const QString realData = QFileInfo(dataFolder).exists() ? QFileInfo(dataFolder).canonicalFilePath() : dataFolder;
  if (real.isEmpty() || realApp.isEmpty()) {
    return QStringLiteral("The thumbnails folder \"%1\" cannot be resolved.").arg(folder);
  }
  if (QString resolved = pathRefusal(real, realApp, realData); !resolved.isEmpty()) {
    return QStringLiteral("The thumbnails folder \"%1\" leads outside the program's folder.").arg(folder);
  }
  return QString();
}

CacheClearResult CacheCleaner::clear(const QString& folder, const QString& appFolder, const QString& dataFolder) {
  if (QString refused = refusal(folder, appFolder, dataFolder); !refused.isEmpty()) return {false, refused};
  const QString real = QFileInfo(folder).canonicalFilePath();
  // Links inside are removed as links: their targets are never entered.
  if (!QDir(real).removeRecursively()) {
    return {false, QStringLiteral("The thumbnails folder \"%1\" could not be deleted completely.").arg(folder)};
  }
  if (!QDir().mkpath(folder)) {
    return {false, QStringLiteral("The thumbnails folder \"%1\" could not be made again.").arg(folder)};
  }
  return {true, QString()};
}

QCoro::Task<CacheClearResult> CacheCleaner::clearInBackground(QString folder, QString appFolder, QString dataFolder) {
  // The job gets its own copies of the three paths, since QtConcurrent::run() stores its
  // arguments.
  QFuture<CacheClearResult> work = QtConcurrent::run(&CacheCleaner::clear, folder, appFolder, dataFolder);
  co_return co_await work;
}
