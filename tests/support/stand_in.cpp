#include "support/stand_in.h"

#include <chrono>
#include <csignal>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>

#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "support/wait.h"

namespace test_support {

namespace {

constexpr const char* kStandInPids = "TERVIK_TEST_STAND_IN_PIDS";

}  // namespace

bool isStandIn() { return qEnvironmentVariableIsSet(kStandInPids); }

QString pidsFile() { return qEnvironmentVariable(kStandInPids); }

void writePids(const QList<qint64>& pids) {
  QSaveFile file(pidsFile());
  if (!file.open(QIODevice::WriteOnly)) return;
  for (const qint64 pid : pids) file.write(QByteArray::number(pid) + '\n');
  file.commit();
}

void waitToBeKilled() { waitUntil([] { return false; }, std::chrono::hours(1)); }

QList<qint64> startStandIn(QProcess& standIn, const QString& pids) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kStandInPids), pids);
  // The stand-in is killed, so what it makes in the temporary folder would stay: it makes it
  // beside its list instead, in the folder the test removes.
  const QString temporary = QFileInfo(pids).absolutePath() + QStringLiteral("/stand-in-temporary");
  QDir().mkpath(temporary);
  environment.insert(QStringLiteral("TMPDIR"), temporary);
  standIn.setProcessEnvironment(environment);
  // Its test report would read as this test's; what goes wrong in it still shows.
  standIn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  standIn.setStandardOutputFile(QProcess::nullDevice());
  standIn.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
  if (!standIn.waitForStarted()) return {};
  // A generous bound for a loaded machine; the stand-in that fails ends first.
  waitUntil([&] { return QFile::exists(pids) || standIn.state() == QProcess::NotRunning; }, std::chrono::minutes(2));
  QFile file(pids);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<qint64> listed;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) listed << line.toLongLong();
  }
  return listed;
}

QList<qint64> runningAfterKill(QProcess& standIn, const QList<qint64>& pids) {
  ::kill(static_cast<pid_t>(standIn.processId()), SIGKILL);
  // Its children are judged once it is gone; a stand-in that outlives SIGKILL fails the test.
  fixtures::awaitEnd(standIn);
  QList<qint64> running;
  for (const qint64 pid : pids) {
    if (!waitUntil([pid] { return !fake_tools::processRuns(pid); }, std::chrono::seconds(30))) running << pid;
  }
  for (const qint64 pid : pids) {
    if (fake_tools::processRuns(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
  }
  return running;
}

QList<qint64> leftRunningByKilledStandIn(qsizetype count) {
  QTemporaryDir dir;
  QProcess standIn;
  const QList<qint64> pids = startStandIn(standIn, dir.filePath(QStringLiteral("pids")));
  EXPECT_EQ(pids.size(), count) << "the stand-in names what it started";
  for (const qint64 pid : pids) EXPECT_TRUE(fake_tools::processRuns(pid)) << pid << " runs before the kill";
  return runningAfterKill(standIn, pids);
}

}  // namespace test_support
