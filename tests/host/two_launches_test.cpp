// Two launches of the real program with the same home: exactly one stays up, whatever runtime
// folder each is given, and the files the other was opened with reach it, or the other says that
// they did not; a first copy that is stopped or killed during the hand-over loses no file.

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fake_tools.h"
#include "support/read_only_mount.h"
#include "support/wait.h"

using namespace std::chrono_literals;

namespace {

// How a launch is started: its runtime folder (none: XDG_RUNTIME_DIR unset), folders it sees
// read-only, and a gate it waits on.
struct LaunchSetting {
  std::optional<QString> runtime;
  QStringList readOnly = {};
  QString gate = {};
  int delayMs = 0;
};

// The program with a home of the test's own, on no screen. With a gate, it starts once the test
// opens it (a pipe both launches wait on), `delayMs` after that: two launches then start as close
// together as the gap says, not as far apart as starting a process takes.
class ProgramLaunch {
 public:
  ProgramLaunch(const QString& home, const QString& file, const LaunchSetting& setting) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home);
    if (setting.runtime) {
      environment.insert("XDG_RUNTIME_DIR", *setting.runtime);
    } else {
      environment.remove("XDG_RUNTIME_DIR");
    }
    environment.insert("XDG_DATA_HOME", home + "/data");
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    environment.insert("TMPDIR", home + "/tmp");
    _process.setProcessEnvironment(environment);
    _process.setProcessChannelMode(QProcess::MergedChannels);
    if (!setting.readOnly.isEmpty()) test_support::startWithReadOnlyPaths(_process, setting.readOnly);
    const QString program = QCoreApplication::applicationDirPath() + "/Tervik";
    if (setting.gate.isEmpty()) {
      _process.start(program, {file});
      return;
    }
    const QString wait = R"(exec 3<"$1"; exec 3<&-; [ "$2" = 0 ] || sleep "$2"; shift 2; exec "$@")";
    _process.start("/bin/sh", {"-c", wait, "sh", setting.gate,
                               setting.delayMs == 0 ? QString("0") : QString::number(setting.delayMs / 1000.0, 'f', 3),
                               program, file});
  }
  ~ProgramLaunch() {
    if (_process.state() != QProcess::NotRunning) {
      ::kill(pid_t(_process.processId()), SIGCONT);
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
  void signal(int number) { ::kill(pid_t(_process.processId()), number); }
  // Ended by itself, its exit collected (waitForFinished answers false for an end already collected).
  bool finish() { return _process.state() == QProcess::NotRunning || _process.waitForFinished(60000); }

 private:
  QProcess _process;
  QString _said;
};

// A home of the test's own: the runtime folder "run" (private), a temporary folder "tmp" shared
// as /tmp is, and two files to open.
class LaunchHome {
 public:
  LaunchHome() {
    for (const char* folder : {"run", "run2", "tmp"}) QDir().mkpath(_dir.filePath(folder));
    for (const char* folder : {"run", "run2"}) {
      QFile::setPermissions(_dir.filePath(folder),
                            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ::chmod(QFile::encodeName(_dir.filePath("tmp")).constData(), 01777);
    for (const QString& file : files) QFile(file).open(QIODevice::WriteOnly);
  }
  QString path() const { return _dir.path(); }
  QString filePath(const QString& name) const { return _dir.filePath(name); }
  // Whether a copy is up and listening for later launches: a socket of the program's in the
  // runtime folder or in the private one under the cache takes a connection (one that a killed
  // copy left is there too, but takes none).
  bool listening() const {
    for (const QString& folder : {_dir.filePath("run"), _dir.filePath("cache/Tervik/run")}) {
      for (const QFileInfo& entry : QDir(folder).entryInfoList({"tervik-instance*"}, QDir::System)) {
        QLocalSocket socket;
        socket.connectToServer(entry.filePath());
        if (socket.waitForConnected(1000)) return true;
      }
    }
    return false;
  }

 private:
  QTemporaryDir _dir;

 public:
  const QString files[2] = {_dir.filePath("first.mp4"), _dir.filePath("second.mp4")};
};

std::unique_ptr<int, void (*)(int*)> openGate(const QString& gate) {
  return {new int(::open(QFile::encodeName(gate).constData(), O_WRONLY | O_CLOEXEC)), [](int* fd) {
            if (*fd >= 0) ::close(*fd);
            delete fd;
          }};
}

// Two launches started together with these settings: exactly one stays up and the other's file
// reaches it.
void expectOneStaysUp(const LaunchHome& home, LaunchSetting first, LaunchSetting second) {
  const QString gate = home.filePath("gate");
  ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
  first.gate = second.gate = gate;
  ProgramLaunch one(home.path(), home.files[0], first);
  ProgramLaunch other(home.path(), home.files[1], second);
  ASSERT_TRUE(one.process().waitForStarted() && other.process().waitForStarted());
  // Opened for writing, the gate lets both go; held open until the end, so that one that opens
  // it late still finds a writer.
  const auto held = openGate(gate);
  ASSERT_GE(*held, 0);
  ProgramLaunch* launches[2] = {&one, &other};

  // A generous bound for a loaded machine: one of them hands over and ends.
  ASSERT_TRUE(test_support::waitUntil([&] { return !one.running() || !other.running(); }, 60s))
      << one.said().toStdString() << other.said().toStdString();
  const int ended = one.running() ? 1 : 0;
  ProgramLaunch& gone = *launches[ended];
  ProgramLaunch& kept = *launches[1 - ended];
  ASSERT_TRUE(gone.finish());
  EXPECT_EQ(gone.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(gone.process().exitCode(), 0) << gone.said().toStdString();
  const QString handedOver = "a later launch handed over " + home.files[ended];
  EXPECT_TRUE(test_support::waitUntil([&] { return kept.said().contains(handedOver) || !kept.running(); }, 60s))
      << kept.said().toStdString();
  EXPECT_TRUE(kept.said().contains(handedOver)) << kept.said().toStdString();
  EXPECT_TRUE(kept.running()) << "the one that stays is still up: " << kept.said().toStdString();
}

}  // namespace

class TwoLaunchesTest : public ::testing::TestWithParam<int> {};

TEST_P(TwoLaunchesTest, ExactlyOneStaysUpAndTheOthersFileReachesIt) {
  LaunchHome home;
  expectOneStaysUp(home, {.runtime = home.filePath("run")}, {.runtime = home.filePath("run"), .delayMs = GetParam()});
}

// Milliseconds between the two launches. Two launches meet only now and then (without the lock,
// one try in eight at no gap kept both up), so there are many tries, most at no gap at all.
INSTANTIATE_TEST_SUITE_P(Gaps, TwoLaunchesTest,
                         ::testing::Values(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 50, 75,
                                           100, 150, 200, 250, 300));

namespace {

// The runtime folders two launches on one home are given.
enum class Runtimes { oneWithoutAny, twoDifferent, readOnly, ofAnotherUser };

struct RuntimeCase {
  const char* name;
  Runtimes runtimes;
  int gapMs;
};

void PrintTo(const RuntimeCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

class TwoLaunchesWithOtherRuntimeFoldersTest : public ::testing::TestWithParam<RuntimeCase> {};

// One copy per data folder, whatever the runtime folders say: one launch in a session without a
// runtime folder and one with, two sessions with folders of their own, a folder that cannot be
// written (a read-only mount: root cannot write it either) or one that another user owns.
TEST_P(TwoLaunchesWithOtherRuntimeFoldersTest, ExactlyOneStaysUpAndTheOthersFileReachesIt) {
  LaunchHome home;
  const QString run = home.filePath("run");
  LaunchSetting first{.runtime = run};
  LaunchSetting second{.runtime = run, .delayMs = GetParam().gapMs};
  switch (GetParam().runtimes) {
    case Runtimes::oneWithoutAny:
      second.runtime.reset();
      break;
    case Runtimes::twoDifferent:
      second.runtime = home.filePath("run2");
      break;
    case Runtimes::readOnly:
      first.readOnly = second.readOnly = {run};
      break;
    case Runtimes::ofAnotherUser:
      ASSERT_EQ(::chown(QFile::encodeName(run).constData(), 65534, 65534), 0);
      break;
  }
  expectOneStaysUp(home, first, second);
}

INSTANTIATE_TEST_SUITE_P(Runtimes, TwoLaunchesWithOtherRuntimeFoldersTest,
                         ::testing::Values(RuntimeCase{"OneWithoutAny", Runtimes::oneWithoutAny, 0},
                                           RuntimeCase{"OneWithoutAnyLater", Runtimes::oneWithoutAny, 150},
                                           RuntimeCase{"TwoDifferent", Runtimes::twoDifferent, 0},
                                           RuntimeCase{"TwoDifferentLater", Runtimes::twoDifferent, 150},
                                           RuntimeCase{"ReadOnly", Runtimes::readOnly, 0},
                                           RuntimeCase{"ReadOnlyLater", Runtimes::readOnly, 150},
                                           RuntimeCase{"OfAnotherUser", Runtimes::ofAnotherUser, 0}),
                         [](const ::testing::TestParamInfo<RuntimeCase>& info) {
                           return std::string(info.param.name);
                         });

// Without a runtime folder of its own, a launch keeps away from the shared temporary folder: there
// another user holds a lock and listens where a launch once looked for the running copy (and
// the folder Qt would take instead is theirs too). The launch runs as the only copy and hands
// nothing to them.
TEST(ALaunchWithoutARuntimeFolder, NeverHandsItsFilesToAnotherUsersSocket) {
  LaunchHome home;
  const QString tmp = home.filePath("tmp");
  // Where Qt would put a runtime folder of its own: another user made it first.
  const QString qtsRuntime = tmp + "/runtime-" + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
  ASSERT_TRUE(QDir().mkpath(qtsRuntime));
  ASSERT_EQ(::chown(QFile::encodeName(qtsRuntime).constData(), 65534, 65534), 0);
  QLocalServer theirs;
  ASSERT_TRUE(theirs.listen(tmp + "/tervik-instance")) << theirs.errorString().toStdString();
  const int theirLock = ::open(QFile::encodeName(tmp + "/tervik-instance.lock").constData(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(theirLock, 0);
  ASSERT_EQ(::flock(theirLock, LOCK_EX), 0);

  ProgramLaunch launch(home.path(), home.files[0], {.runtime = std::nullopt});
  ASSERT_TRUE(test_support::waitUntil([&] { return home.listening() || !launch.running(); }, 60s))
      << launch.said().toStdString();
  EXPECT_TRUE(launch.running()) << launch.said().toStdString();
  // It decided before it listened: a connection of its own would be there by now.
  EXPECT_FALSE(theirs.waitForNewConnection(0)) << "the launch connected to another user's socket";
  EXPECT_FALSE(launch.said().contains("handing")) << launch.said().toStdString();
  ::close(theirLock);
}

namespace {

// Whether `first` came up and listens for later launches (false when it ended first).
bool listensForLaterLaunches(LaunchHome& home, ProgramLaunch& first) {
  return test_support::waitUntil([&] { return home.listening() || !first.running(); }, 60s) && first.running();
}

}  // namespace

// A first copy that is stopped (SIGSTOP) while a later launch hands over: the later launch waits a
// few seconds for its answer, then says the files were not opened and fails, and the stopped copy
// stays the only one. Killed while the later launch waits, it leaves the later launch to take over
// with its files.
TEST(AStoppedFirstCopy, ALaterLaunchSaysItsFilesWereNotOpened) {
  LaunchHome home;
  ProgramLaunch first(home.path(), home.files[0], {.runtime = home.filePath("run")});
  ASSERT_TRUE(listensForLaterLaunches(home, first)) << first.said().toStdString();
  first.signal(SIGSTOP);
  ProgramLaunch second(home.path(), home.files[1], {.runtime = home.filePath("run")});
  ASSERT_TRUE(second.finish()) << second.said().toStdString();
  EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.process().exitCode(), 1) << second.said().toStdString();
  EXPECT_TRUE(second.said().contains("does not answer")) << second.said().toStdString();
  EXPECT_TRUE(second.said().contains(home.files[1] + " was not opened")) << second.said().toStdString();
  first.signal(SIGCONT);
  EXPECT_TRUE(first.running());
}

TEST(AStoppedFirstCopy, KilledWhileALaterLaunchWaitsLeavesItToTakeOver) {
  LaunchHome home;
  ProgramLaunch first(home.path(), home.files[0], {.runtime = home.filePath("run")});
  ASSERT_TRUE(listensForLaterLaunches(home, first)) << first.said().toStdString();
  first.signal(SIGSTOP);
  ProgramLaunch second(home.path(), home.files[1], {.runtime = home.filePath("run")});
  ASSERT_TRUE(test_support::waitUntil([&] { return second.said().contains("handing") || !second.running(); }, 60s));
  first.signal(SIGKILL);
  // A copy that is stopped and not yet gone still takes connections.
  ASSERT_TRUE(test_support::waitUntil([&] { return !first.running(); }, 60s));
  ASSERT_TRUE(test_support::waitUntil([&] { return home.listening() || !second.running(); }, 60s))
      << second.said().toStdString();
  EXPECT_TRUE(second.running()) << second.said().toStdString();
  EXPECT_TRUE(test_support::waitUntil([&] { return second.said().contains("takes over"); }, 60s))
      << second.said().toStdString();
}

class AKilledFirstCopyTest : public ::testing::TestWithParam<int> {};

// The first copy killed (SIGKILL) at some point of a later launch's start: whenever it dies, the
// later launch's file is not lost. Either the first said it had the file before it died (and the
// later launch ended well) or the later launch took over.
TEST_P(AKilledFirstCopyTest, LosesNoFileOfALaterLaunch) {
  LaunchHome home;
  ProgramLaunch first(home.path(), home.files[0], {.runtime = home.filePath("run")});
  ASSERT_TRUE(listensForLaterLaunches(home, first)) << first.said().toStdString();
  ProgramLaunch second(home.path(), home.files[1], {.runtime = home.filePath("run")});
  ASSERT_TRUE(second.process().waitForStarted());
  // Where in the later launch's start the kill falls; not a wait for an outcome.
  QThread::msleep(GetParam());
  first.signal(SIGKILL);
  ASSERT_TRUE(test_support::waitUntil([&] { return !first.running(); }, 60s));
  ASSERT_TRUE(test_support::waitUntil([&] { return home.listening() || !second.running(); }, 60s))
      << second.said().toStdString();
  if (second.running()) {
    SUCCEED() << "the later launch took over";
    return;
  }
  ASSERT_TRUE(second.finish());
  EXPECT_EQ(second.process().exitCode(), 0) << second.said().toStdString();
  EXPECT_TRUE(first.said().contains("a later launch handed over " + home.files[1]))
      << "the later launch ended, but the first never had its file: " << first.said().toStdString() << "\n"
      << second.said().toStdString();
}

// Milliseconds from the later launch's start to the kill: before it looks, while it connects and
// sends, and while it waits for the answer.
INSTANTIATE_TEST_SUITE_P(KillPoints, AKilledFirstCopyTest, ::testing::Values(0, 10, 20, 30, 40, 50, 60, 80, 100, 150));
