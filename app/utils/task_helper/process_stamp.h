#pragma once

#include <optional>
#include <utility>

#include <QString>
#include <QtGlobal>

// Names one process for as long as the machine runs, even after its pid has been given again:
// "<pid>-<start time>" (clock ticks since boot). Files and folders a run leaves behind carry the
// stamp of their process, so a later start can tell a live program's from a dead one's.
namespace ProcessStamp {

// The start time of process `pid` (field 22 of its stat), or -1 when it does not run (gone, or a
// zombie that has ended and waits to be collected).
qint64 startTicks(qint64 pid);
// This process's stamp.
QString own();
// The pid and start time that `text` starts with ("<pid>-<ticks>", alone or followed by "-" and
// more); nothing when it starts otherwise.
std::optional<std::pair<qint64, qint64>> read(const QString& text);
// Whether `text` starts with the stamp of a process that still runs.
bool namesLiveProcess(const QString& text);

}  // namespace ProcessStamp
