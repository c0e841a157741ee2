// Two launches of the real program with the same home at nearly the same time: exactly one stays
// up, and the files the other was opened with reach it.

#include <chrono>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "support/wait.h"

using namespace std::chrono_literals;

namespace {

// The program with a home of the test's own, on no screen.
class ProgramLaunch {
 public:
  ProgramLaunch(const QString& home, const QString& file) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home);
    environment.insert("XDG_RUNTIME_DIR", home + "/run");
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    _process.setProcessEnvironment(environment);
    _process.setProcessChannelMode(QProcess::MergedChannels);
    _process.start(QCoreApplication::applicationDirPath() + "/Tervik", {file});
  }
  ~ProgramLaunch() {
    if (_process.state() != QProcess::NotRunning) {
      _process.terminate();
      if (!_process.waitForFinished(10000)) {
        _process.kill();
        _process.waitForFinished(10000);
      }
    }
  }
  QProcess& process() { return _process; }
  bool running() const { return _process.state() != QProcess::NotRunning; }
  const QString& said() {
    _said += QString::fromUtf8(_process.readAll());
    return _said;
  }

 private:
  QProcess _process;
  QString _said;
};

}  // namespace

class TwoLaunchesTest : public ::testing::TestWithParam<int> {};

TEST_P(TwoLaunchesTest, ExactlyOneStaysUpAndTheOthersFileReachesIt) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  ASSERT_TRUE(QDir().mkpath(home.filePath("run")));
  QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString files[2] = {home.filePath("first.mp4"), home.filePath("second.mp4")};
  for (const QString& file : files) QFile(file).open(QIODevice::WriteOnly);

  ProgramLaunch first(home.path(), files[0]);
  // The gap between the two launches is what the test is about.
  QThread::msleep(static_cast<unsigned long>(GetParam()));
  ProgramLaunch second(home.path(), files[1]);
  ProgramLaunch* launches[2] = {&first, &second};

  // A generous bound for a loaded machine: one of them hands over and ends.
  ASSERT_TRUE(test_support::waitUntil([&] { return !first.running() || !second.running(); }, 120s))
      << first.said().toStdString() << second.said().toStdString();
  const int ended = first.running() ? 1 : 0;
  ProgramLaunch& gone = *launches[ended];
  ProgramLaunch& kept = *launches[1 - ended];
  EXPECT_EQ(gone.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(gone.process().exitCode(), 0) << gone.said().toStdString();
  const QString handedOver = "a later launch handed over " + files[ended];
  EXPECT_TRUE(test_support::waitUntil([&] { return kept.said().contains(handedOver) || !kept.running(); }, 60s))
      << kept.said().toStdString();
  EXPECT_TRUE(kept.said().contains(handedOver)) << kept.said().toStdString();
  EXPECT_TRUE(kept.running()) << "the one that stays is still up: " << kept.said().toStdString();
}

// Milliseconds between the two launches.
INSTANTIATE_TEST_SUITE_P(Gaps, TwoLaunchesTest, ::testing::Values(0, 0, 0, 10, 30, 60, 100, 150, 200, 300));
