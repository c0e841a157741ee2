#pragma once

#include <QByteArray>
#include <QString>

namespace journal_entries {

// Makes every entry this process wrote in the output journal `folder` (see OutputJournal) one
// that a process which no longer runs wrote, as a quit or a crash leaves them for the next start.
// Each note keeps its size and layout.
void endWriters(const QString& folder);

// A stamp of the same length as `stamp` (see ProcessStamp) that names no running process.
QByteArray endedStampOf(const QByteArray& stamp);

}  // namespace journal_entries
