#include "utils/app_folders.h"

#include <cerrno>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QtGlobal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Says once per folder why it is not used, not at every ask.
void warnNotPrivateOnce(const QString& folder, const QString& why) {
  static QMutex mutex;
  static QString warned;
  const QMutexLocker lock(&mutex);
  if (warned == folder) return;
  warned = folder;
  qWarning().noquote()
      << QStringLiteral("the runtime folder %1 %2; Tervik uses a private folder of its own").arg(folder, why);
}

}  // namespace

namespace AppFolders {

QString supportDir() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString appDirIn(const QString& supportDir) { return QDir(supportDir).filePath(QStringLiteral("Tervik")); }

QString appDir() { return appDirIn(supportDir()); }

QString thumbnailsDirIn(const QString& appDir) { return QDir(appDir).filePath(QStringLiteral("thumbnails")); }

QString dataDir() { return QDir(appDir()).filePath(QStringLiteral("data")); }

bool isPrivateFolder(const QString& path) {
  if (path.isEmpty()) return false;
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  // lstat: a link is refused whatever it points to, since whoever owns the link may change it.
  if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if (info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) return false;
  // A read-only mount refuses writing to root too, which access() tells.
  return ::access(name.constData(), W_OK | X_OK) == 0;
}

bool makePrivateFolder(const QString& path) {
  if (path.isEmpty()) return false;
  const QString parent = QFileInfo(path).path();
  if (!QFileInfo::exists(parent)) QDir().mkpath(parent);
  if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) return false;
  return isPrivateFolder(path);
}

QString privateRuntimeDir() {
  // Read from the environment, not from QStandardPaths: without it Qt names a folder in /tmp.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) {
    if (isPrivateFolder(runtime)) return QDir::cleanPath(runtime);
    warnNotPrivateOnce(runtime, QStringLiteral("is not a writable folder of this user's only"));
  }
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty()) return QString();
  const QString own = QDir(cache).filePath(QStringLiteral("Tervik/run"));
  if (makePrivateFolder(own)) return own;
  qWarning().noquote() << "cannot make the private folder" << own << "(or it is not this user's only)";
  return QString();
}

}  // namespace AppFolders
