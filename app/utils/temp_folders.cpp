#include "utils/temp_folders.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/task_helper/process_stamp.h"

namespace {

const QString kTempFolderPrefix = QStringLiteral("Tervik-");

// A folder itself (not a link to one) that this user owns: nobody else can have put anything in
// it, in a shared folder with the sticky bit nobody else can replace it.
bool isOwnTempFolder(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::geteuid();
}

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
    // Only a folder this user made: in a shared folder another user may have put one under such
    // a name, or a link whose target's contents would go.
    if (!isOwnTempFolder(folder.filePath(name))) continue;
    QDir(folder.filePath(name)).removeRecursively();
  }
}

void removeOwn() {
  const QDir folder(QDir::tempPath());
  const QStringList names = folder.entryList({kTempFolderPrefix + ProcessStamp::own() + QStringLiteral("-*")},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QString& name : names) {
    if (isOwnTempFolder(folder.filePath(name))) QDir(folder.filePath(name)).removeRecursively();
  }
}

}  // namespace TempFolders
