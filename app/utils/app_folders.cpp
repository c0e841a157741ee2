#include "utils/app_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace AppFolders {

QString supportDir() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }

QString appDirIn(const QString& supportDir) { return QDir(supportDir).filePath(QStringLiteral("Tervik")); }

QString appDir() { return appDirIn(supportDir()); }

QString thumbnailsDirIn(const QString& appDir) { return QDir(appDir).filePath(QStringLiteral("thumbnails")); }

}  // namespace AppFolders
