#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Names one process for as long as the machine runs, even after its pid has been given again:
// "<pid>-<start time>" (clock ticks since boot). Files and folders a run leaves behind carry the
// stamp of their process, so a later start can tell a live program's from a dead one's.
namespace ProcessStamp {

// What the kernel tells of one process in its /proc/<pid>/stat.
struct Stat {
  QByteArray name;           // the program's name, as the kernel keeps it (15 bytes at most)
  char state = '?';          // "R", "S", "D", "T", "Z" (ended, not collected), "X", ...
  qint64 parent = 0;
  qint64 group = 0;          // process group
  qint64 session = 0;
  qulonglong flags = 0;      // the kernel's PF_* flags
  qint64 startTicks = -1;    // clock ticks since boot

  // On its way out (PF_EXITING): it runs no code of its own any more.
  bool exiting() const { return (flags & 0x4) != 0; }
};

// The stat of process `pid`; nothing when there is no such process (or it ended meanwhile).
std::optional<Stat> stat(qint64 pid);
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
