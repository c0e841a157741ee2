#pragma once

#include <QString>

namespace journal_entries {

// Makes every entry in the output journal `folder` (see OutputJournal) one that a process which
// no longer runs wrote, as a quit or a crash leaves them for the next start.
void endWriters(const QString& folder);

}  // namespace journal_entries
