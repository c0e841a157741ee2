/*
 * Reads the peak memory of finished children from getrusage and finds running processes by
 * scanning the command lines under /proc.
 */
#include "support/process_watch.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <sys/resource.h>

#include "support/fake_tools.h"

namespace test_support {

long childrenPeakKilobytes() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return use.ru_maxrss;
}

QList<qint64> processesNaming(const QString& text) {
  QList<qint64> found;
  const QByteArray wanted = text.toUtf8();
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number || pid == QCoreApplication::applicationPid()) continue;
    QFile cmdline("/proc/" + entry + "/cmdline");
    // The kernel separates arguments in cmdline with NUL bytes, so a text with a space matches
    // only inside a single argument.
    if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(wanted) && fake_tools::processRuns(pid)) {
      found << pid;
    }
  }
  return found;
}

}  // namespace test_support
