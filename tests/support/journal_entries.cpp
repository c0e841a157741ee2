#include "support/journal_entries.h"

#include <QDir>
#include <QFile>

#include "utils/json_read.h"

namespace journal_entries {

void endWriters(const QString& folder) {
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.record"), QStringLiteral("*.run")}, QDir::Files)) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadWrite)) continue;
    Json entry = json_read::parseDocument(file.readAll().toStdString());
    // A pid above the kernel's largest never runs.
    entry["writer"] = "999999999-1";
    file.resize(0);
    file.write(QByteArray::fromStdString(entry.dump()));
  }
}

}  // namespace journal_entries
