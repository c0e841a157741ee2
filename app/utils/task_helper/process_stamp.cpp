/*
 * Tells a live process from a later one that was given the same pid, by pairing the pid with the
 * start time from /proc. stat() parses the kernel's line, and startTicks() reduces it to one
 * number, with -1 for a process that is gone or ended. own() builds this process's stamp from that
 * number, and namesLiveProcess() compares a parsed stamp with it.
 */
#include "utils/task_helper/process_stamp.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QStringList>

namespace ProcessStamp {

std::optional<Stat> stat(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (pid <= 0 || !file.open(QIODevice::ReadOnly)) return std::nullopt;
  // "pid (name) state ppid pgrp session tty tpgid flags ...": the name may hold anything, so
  // count after its last ")".
  const QByteArray line = file.readAll();
  const qsizetype open = line.indexOf('(');
  const qsizetype close = line.lastIndexOf(')');
  if (open < 0 || close < open) return std::nullopt;
  // Skipping ") " makes fields[0] the third field of the line, so field n is fields[n - 3]: the
  // start time, field 22, is fields[19].
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  if (fields.size() < 20 || fields[0].isEmpty()) return std::nullopt;
  Stat result;
  result.name = line.mid(open + 1, close - open - 1);
  result.state = fields[0].at(0);
  result.parent = fields[1].toLongLong();
  result.group = fields[2].toLongLong();
  result.session = fields[3].toLongLong();
  result.flags = fields[6].toULongLong();
  result.startTicks = fields[19].toLongLong();
  return result;
}

qint64 startTicks(qint64 pid) {
  const std::optional<Stat> process = stat(pid);
  if (!process || process->state == 'Z' || process->state == 'X') return -1;
  return process->startTicks;
}

QString own() {
  // Fixed for the life of the process: read once.
  static const QString stamp = [] {
    const qint64 pid = QCoreApplication::applicationPid();
    return QStringLiteral("%1-%2").arg(pid).arg(startTicks(pid));
  }();
  return stamp;
}

std::optional<std::pair<qint64, qint64>> read(const QString& text) {
  const QStringList parts = text.split(QLatin1Char('-'));
  bool pidOk = false;
  bool ticksOk = false;
  const qint64 pid = parts.value(0).toLongLong(&pidOk);
  const qint64 ticks = parts.value(1).toLongLong(&ticksOk);
  // "812-5000-x" gives (812, 5000). Negative ticks are refused so that no stamp can equal the -1
  // that startTicks() returns for an ended process.
  if (!pidOk || !ticksOk || pid <= 0 || ticks < 0) return std::nullopt;
  return std::make_pair(pid, ticks);
}

bool namesLiveProcess(const QString& text) {
  const auto stamp = read(text);
  return stamp && startTicks(stamp->first) == stamp->second;
}

}  // namespace ProcessStamp
