#include "support/journal_entries.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include "utils/task_helper/process_stamp.h"

namespace journal_entries {

QByteArray endedStampOf(const QByteArray& stamp) {
  // The same pid with another start time: a process that no longer runs. The length is kept, so
  // a note keeps its layout byte for byte.
  QByteArray ended = stamp;
  if (!ended.isEmpty()) ended.back() = ended.back() == '9' ? '0' : static_cast<char>(ended.back() + 1);
  return ended;
}

void endWriters(const QString& folder) {
  const QByteArray own = ProcessStamp::own().toUtf8();
  const QByteArray ended = endedStampOf(own);
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.record"), QStringLiteral("*.run")}, QDir::Files)) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadWrite)) continue;
    QByteArray bytes = file.readAll();
    bytes.replace(own, ended);
    file.seek(0);
    file.write(bytes);
  }
}

}  // namespace journal_entries
