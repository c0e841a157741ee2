#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QtGlobal>

// A copy of the test binary that stands for the program in a test that kills it (SIGKILL): it
// runs only the current test, in which `isStandIn()` is true; there it starts its child tree,
// names the processes that must end with it in `pidsFile()` and waits to be killed.
namespace test_support {

bool isStandIn();
// In the stand-in: the file to write the pids to, one a line; written whole (renamed into place).
QString pidsFile();
void writePids(const QList<qint64>& pids);
// In the stand-in: waits until it is killed (or an hour has passed: a hang).
void waitToBeKilled();

// In the test: makes this process the subreaper of what the stand-in leaves (so a process that
// ends with it is collected here and counts as ended), starts the stand-in with `pids` as its
// file and answers the pids it wrote once it has written them (empty if it failed first).
QList<qint64> startStandIn(QProcess& standIn, const QString& pids);
// Kills the stand-in (SIGKILL) and answers which of `pids` still run once each has had 30 s to
// end; those are then killed and collected.
QList<qint64> runningAfterKill(QProcess& standIn, const QList<qint64>& pids);
// The test's whole side when the stand-in names `count` processes that must end with it: starts
// it, checks that they run (a failure is recorded when not), kills it and answers which of them
// still run (see runningAfterKill).
QList<qint64> leftRunningByKilledStandIn(qsizetype count);

}  // namespace test_support
