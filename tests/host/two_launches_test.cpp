// Two launches of the real program with the same home at nearly the same time: exactly one stays
// up, and the files the other was opened with reach it.

#include <chrono>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fake_tools.h"
#include "support/wait.h"

using namespace std::chrono_literals;

namespace {

// The program with a home of the test's own, on no screen. It starts once the test opens the
// gate (a pipe both launches wait on), `delayMs` after that: two launches then start as close
// together as the gap says, not as far apart as starting a process takes.
class ProgramLaunch {
 public:
  ProgramLaunch(const QString& home, const QString& gate, int delayMs, const QString& file) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home);
    environment.insert("XDG_RUNTIME_DIR", home + "/run");
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    _process.setProcessEnvironment(environment);
    _process.setProcessChannelMode(QProcess::MergedChannels);
    const QString wait = R"(exec 3<"$1"; exec 3<&-; [ "$2" = 0 ] || sleep "$2"; shift 2; exec "$@")";
    _process.start("/bin/sh", {"-c", wait, "sh", gate, delayMs == 0 ? QString("0") : QString::number(delayMs / 1000.0, 'f', 3),
                               QCoreApplication::applicationDirPath() + "/Tervik", file});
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
  // Asked of the system: an ended launch counts at once, before its exit has been collected.
  bool running() const {
    return _process.state() != QProcess::NotRunning && fake_tools::processRuns(_process.processId());
  }
  // Read here, not by the event loop: earlier tests of this binary run the App in this process.
  const QString& said() {
    if (_process.state() != QProcess::NotRunning) _process.waitForReadyRead(5);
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

  const QString gate = home.filePath("gate");
  ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
  ProgramLaunch first(home.path(), gate, 0, files[0]);
  ProgramLaunch second(home.path(), gate, GetParam(), files[1]);
  ASSERT_TRUE(first.process().waitForStarted() && second.process().waitForStarted());
  // Opened for writing, the gate lets both go; held open until the end, so that one that opens
  // it late still finds a writer.
  const int opened = ::open(QFile::encodeName(gate).constData(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(opened, 0);
  const std::unique_ptr<int, void (*)(int*)> held(new int(opened), [](int* fd) {
    ::close(*fd);
    delete fd;
  });
  ProgramLaunch* launches[2] = {&first, &second};

  // A generous bound for a loaded machine: one of them hands over and ends.
  ASSERT_TRUE(test_support::waitUntil([&] { return !first.running() || !second.running(); }, 60s))
      << first.said().toStdString() << second.said().toStdString();
  const int ended = first.running() ? 1 : 0;
  ProgramLaunch& gone = *launches[ended];
  ProgramLaunch& kept = *launches[1 - ended];
  // waitForFinished answers false for a launch whose end was already collected.
  ASSERT_TRUE(gone.process().state() == QProcess::NotRunning || gone.process().waitForFinished(60000));
  EXPECT_EQ(gone.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(gone.process().exitCode(), 0) << gone.said().toStdString();
  const QString handedOver = "a later launch handed over " + files[ended];
  EXPECT_TRUE(test_support::waitUntil([&] { return kept.said().contains(handedOver) || !kept.running(); }, 60s))
      << kept.said().toStdString();
  EXPECT_TRUE(kept.said().contains(handedOver)) << kept.said().toStdString();
  EXPECT_TRUE(kept.running()) << "the one that stays is still up: " << kept.said().toStdString();
}

// Milliseconds between the two launches. Two launches meet only now and then (without the lock,
// one try in eight at no gap kept both up), so there are many tries, most at no gap at all.
INSTANTIATE_TEST_SUITE_P(Gaps, TwoLaunchesTest,
                         ::testing::Values(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 50, 75,
                                           100, 150, 200, 250, 300));
