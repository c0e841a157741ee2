// Output names are held across processes: another running copy of the program never gets a name
// this one holds for a task that has not ended, and a holder that has ended (a crash, SIGKILL)
// holds nothing. The other copy is a real process, killed for real.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "services/services_test_util.h"
#include "support/app_folder.h"
#include "support/stand_in.h"
#include "utils/cache/cache.h"
#include "utils/output_path.h"

using services_test::awaitTask;

TEST(OutputNamesTest, ANameHeldByAnotherProcessIsNotHandedOutUntilThatProcessEnds) {
  test_support::AppFolder folder;
  Cache::resetForTesting();
  awaitTask(Cache::init());
  // The stand-in's pids go beside the input both ask a name for.
  const QString root = test_support::isStandIn() ? QFileInfo(test_support::pidsFile()).path() : folder.scratch();
  const QString input = root + "/x2.mp4";
  if (test_support::isStandIn()) {
    const QString held = awaitTask(getOutputPath(input, "Same as input"));
    QFile name(test_support::pidsFile() + ".name");
    if (name.open(QIODevice::WriteOnly)) name.write(held.toUtf8());
    name.close();
    test_support::writePids({QCoreApplication::applicationPid()});
    test_support::waitToBeKilled();
    return;
  }
  QProcess standIn;
  const QString pids = root + "/pids";
  ASSERT_EQ(test_support::startStandIn(standIn, pids).size(), 1);
  QFile name(pids + ".name");
  ASSERT_TRUE(name.open(QIODevice::ReadOnly));
  const QString held = QString::fromUtf8(name.readAll());
  EXPECT_EQ(held.toStdString(), (root + "/x2_(1).mp4").toStdString());

  // Nothing is written yet, so the folder alone would hand the same name out again.
  const QString ours = awaitTask(getOutputPath(input, "Same as input"));
  EXPECT_EQ(ours.toStdString(), (root + "/x2_(2).mp4").toStdString());
  ASSERT_EQ(test_support::runningAfterKill(standIn, {}), QList<qint64>());
  const QString freed = awaitTask(getOutputPath(input, "Same as input"));
  EXPECT_EQ(freed.toStdString(), held.toStdString()) << "a name held by a process that has ended is free";
  releaseOutputPath(ours);
  releaseOutputPath(freed);
  Cache::resetForTesting();
}
