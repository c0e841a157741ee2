#include "utils/thumbnails.h"

#include <cstdio>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "utils/app_folders.h"
#include "utils/output_path.h"
#include "utils/task_helper/task_helper.h"

namespace {

// How far a file's time may lag the moment it was written (see pruneBegins).
constexpr int kPruneClockSlackSeconds = 2;

}  // namespace

namespace Thumbnails {

QString folder() {
  if (const auto dir = TaskHelper::instance().thumbnailsDir) return *dir;
  return AppFolders::thumbnailsDirIn(AppFolders::appDir());
}

QString outputPicturePath(const QString& filePath, const QString& id) {
  const QString name = removeCharacters(QFileInfo(filePath).completeBaseName()) + QLatin1Char('_') + id;
  return QDir(folder()).filePath(name + QStringLiteral(".jpg"));
}

QString inputPicturePath(const QString& filePath, const QString& what) {
  const QFileInfo file(filePath);
  QCryptographicHash key(QCryptographicHash::Sha1);
  key.addData(file.absoluteFilePath().toUtf8());
  key.addData(QByteArray::number(file.size()) + '\n');
  key.addData(QByteArray::number(file.lastModified().toMSecsSinceEpoch()) + '\n');
  key.addData(what.toUtf8());
  const QString name = removeCharacters(file.completeBaseName(), false) + QLatin1Char('_') +
                       QString::fromLatin1(key.result().toHex().left(16));
  return QDir(folder()).filePath(name + QStringLiteral(".jpg"));
}

QString passingNameOf(const QString& picture) { return picture.chopped(4) + QStringLiteral(".part.jpg"); }

bool putInPlace(const QString& part, const QString& picture) {
  if (QFileInfo(part).size() <= 0) {
    QFile::remove(part);
    return false;
  }
  // rename(2) replaces a picture another add has put there meanwhile: the same picture.
  return std::rename(QFile::encodeName(part).constData(), QFile::encodeName(picture).constData()) == 0;
}

void addNamesIn(const QString& text, QSet<QString>& names) {
  // A name runs back from ".jpg" to the folder's slash or the JSON text's quote.
  static const QRegularExpression picture(QStringLiteral(R"re([^/"\\]+\.jpg)re"));
  for (QRegularExpressionMatchIterator it = picture.globalMatch(text); it.hasNext();)
    names.insert(it.next().captured(0));
}

QDateTime pruneBegins() {
  // File times come from the kernel's coarse clock, a tick behind this one, and some file systems
  // keep whole seconds: a picture made just after this moment may carry an earlier time. Those of
  // the last seconds stay, for a later prune.
  return QDateTime::currentDateTime().addSecs(-kPruneClockSlackSeconds);
}

void removeUnnamed(const QSet<QString>& named, const QDateTime& began) {
  const QDir dir(folder());
  for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files)) {
    if (named.contains(file.fileName()) || file.lastModified() >= began) continue;
    QFile::remove(file.absoluteFilePath());
  }
}

}  // namespace Thumbnails
