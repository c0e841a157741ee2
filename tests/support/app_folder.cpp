/*
 * Saves XDG_DATA_HOME before replacing it and restores it on destruction, so nested instances must
 * end in reverse order of creation.
 */
#include "support/app_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace test_support {

AppFolder::AppFolder() : _previous(qgetenv("XDG_DATA_HOME")), _hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
  QDir().mkpath(appSupport());
  QDir().mkpath(scratch());
  qputenv("XDG_DATA_HOME", appSupport().toUtf8());
}

AppFolder::~AppFolder() {
  // An unset variable and an empty one both read as an empty array; the flag tells them apart.
  if (_hadPrevious) {
    qputenv("XDG_DATA_HOME", _previous);
  } else {
    qunsetenv("XDG_DATA_HOME");
  }
}

QString AppFolder::appSupport() const { return _dir.path() + QStringLiteral("/share"); }

QString AppFolder::dataFolder() const { return appSupport() + QStringLiteral("/Tervik/data"); }

QString AppFolder::scratch() const { return _dir.path() + QStringLiteral("/scratch"); }

bool writeFile(const QString& path, const QByteArray& contents) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed write answers -1, which never equals the size.
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

}  // namespace test_support
