#include "utils/temp_folders.h"

#include <QDir>
#include <QStringList>

#include "utils/task_helper/process_stamp.h"

namespace {

const QString kTempFolderPrefix = QStringLiteral("Tervik-");

}  // namespace

namespace TempFolders {

QString pattern() {
  return QDir(QDir::tempPath()).filePath(kTempFolderPrefix + ProcessStamp::own() + QStringLiteral("-XXXXXX"));
}

void sweep(const QString& temp) {
  const QDir folder(temp.isEmpty() ? QDir::tempPath() : temp);
  const QStringList names =
      folder.entryList({kTempFolderPrefix + QStringLiteral("*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& name : names) {
    const QString stamped = name.mid(kTempFolderPrefix.size());
    // Only names of this form ("<pid>-<ticks>-XXXXXX"): others may be anyone's.
    if (!ProcessStamp::read(stamped) || ProcessStamp::namesLiveProcess(stamped)) continue;
    QDir(folder.filePath(name)).removeRecursively();
  }
}

void removeOwn() {
  const QDir folder(QDir::tempPath());
  const QStringList names = folder.entryList({kTempFolderPrefix + ProcessStamp::own() + QStringLiteral("-*")},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& name : names) QDir(folder.filePath(name)).removeRecursively();
}

}  // namespace TempFolders
