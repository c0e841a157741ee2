// The setup terminal's shell and its jobs end when the program is killed (SIGKILL) with no chance
// to end them: also a job in a group of its own and one that ignores the hang-up. A real shell on
// a real pseudo-terminal under a real kill.

#include <QDir>
#include <gtest/gtest.h>

#include "support/stand_in.h"
#include "utils/task_helper/terminal_session.h"

TEST(TerminalOrphansTest, TheShellsJobsEndWhenTheStandInIsKilled) {
  if (test_support::isStandIn()) {
    TerminalSession session;
    TerminalSession::Options options;
    options.program = QStringLiteral("bash");
    options.arguments = {QStringLiteral("--norc"), QStringLiteral("--noprofile"), QStringLiteral("-i")};
    options.environment = {QStringLiteral("PATH=/usr/bin:/bin"), QStringLiteral("TERM=xterm-256color"),
                           QStringLiteral("HOME=") + QDir::homePath()};
    options.rows = 25;
    options.columns = 80;
    session.start(options);
    // A background job (a group of its own under job control) and a foreground one, both deaf to
    // the hang-up; the shell names itself and both.
    const QString pids = test_support::pidsFile();
    session.write(QStringLiteral("echo $$ > '%1.tmp'; (trap '' HUP; exec sleep 601) & echo $! >> '%1.tmp'; "
                                 "sh -c 'trap \"\" HUP; echo $$ >> \"%1.tmp\"; mv \"%1.tmp\" \"%1\"; exec sleep 602'\n")
                      .arg(pids)
                      .toUtf8());
    test_support::waitToBeKilled();
    return;
  }
  EXPECT_EQ(test_support::leftRunningByKilledStandIn(3), QList<qint64>()) << "the shell and both jobs still run after the kill";
}
