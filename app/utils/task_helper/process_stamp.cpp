#include "utils/task_helper/process_stamp.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QStringList>

namespace ProcessStamp {

qint64 startTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) return -1;
  // "pid (name) state ppid ...": the name may hold anything, so count after its ")".
  const QByteArray line = stat.readAll();
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X") return -1;
  return fields[19].toLongLong();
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
  if (!pidOk || !ticksOk || pid <= 0 || ticks < 0) return std::nullopt;
  return std::make_pair(pid, ticks);
}

bool namesLiveProcess(const QString& text) {
  const auto stamp = read(text);
  return stamp && startTicks(stamp->first) == stamp->second;
}

}  // namespace ProcessStamp
