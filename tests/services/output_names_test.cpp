// Output names are held across processes: another running copy of the program never gets a name
// this one holds for a task that has not ended, and a holder that has ended (a crash, SIGKILL)
// holds nothing. The other copy is a real process, killed for real.

#include <chrono>
#include <stdexcept>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "services/services_test_util.h"
#include "support/app_folder.h"
#include "support/scoped_environment.h"
#include "support/stand_in.h"
#include "support/watchdog.h"
#include "utils/app_folders.h"
#include "utils/cache/cache.h"
#include "utils/output_path.h"

using namespace std::chrono_literals;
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

namespace {

// The name of the reservation file of `path` in a folder of reservations.
QString reservationName(const QString& path) {
  return QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Holds an exclusive lock on `path` (made if missing) while it lives, as another process would.
class HeldLock {
 public:
  explicit HeldLock(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    _fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (_fd >= 0 && ::flock(_fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(_fd);
      _fd = -1;
    }
  }
  ~HeldLock() {
    if (_fd >= 0) ::close(_fd);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool held() const { return _fd >= 0; }

 private:
  int _fd = -1;
};

// Where the runtime folder points and how it is not this user's own.
enum class ForeignRuntime { unsetWithQtsFolderTaken, ownedByAnother, aLinkToAnothersFolder, openToAll };

struct ForeignRuntimeCase {
  const char* name;
  ForeignRuntime runtime;
};

void PrintTo(const ForeignRuntimeCase& c, std::ostream* out) { *out << c.name; }

bool chownToNobody(const QString& path) { return ::lchown(QFile::encodeName(path).constData(), 65534, 65534) == 0; }

}  // namespace

class OutputNamesOutsideTest : public ::testing::TestWithParam<ForeignRuntimeCase> {};

// Output names are never held in a folder another user can reach: not in the shared temporary
// folder when the session names no runtime folder of this user's own, nor in a runtime folder
// that is another user's, a link, or open to all. There another user planted a link named after
// the output's reservation, pointing at a file only root may write, and holds the lock over the
// names: the file stays as it was, the name is chosen at once and held in a private folder.
TEST_P(OutputNamesOutsideTest, AreHeldOnlyInAPrivateFolder) {
  test_support::AppFolder folder;
  Cache::resetForTesting();
  awaitTask(Cache::init());
  const QString scratch = folder.scratch();
  const QString tmp = scratch + "/tmp";
  ASSERT_TRUE(QDir().mkpath(tmp));
  ASSERT_EQ(::chmod(QFile::encodeName(tmp).constData(), 01777), 0);
  // Where Qt would put a runtime folder of its own: another user made it first.
  const QString qtsRuntime = tmp + "/runtime-" + QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name);
  ASSERT_TRUE(QDir().mkpath(qtsRuntime));
  ASSERT_TRUE(chownToNobody(qtsRuntime));

  std::optional<QByteArray> runtime;
  QStringList shared = {tmp, qtsRuntime};
  switch (GetParam().runtime) {
    case ForeignRuntime::unsetWithQtsFolderTaken:
      break;
    case ForeignRuntime::ownedByAnother:
      ASSERT_TRUE(QDir().mkpath(scratch + "/theirs"));
      ASSERT_TRUE(QFile::setPermissions(scratch + "/theirs", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
      ASSERT_TRUE(chownToNobody(scratch + "/theirs"));
      runtime = QFile::encodeName(scratch + "/theirs");
      shared << scratch + "/theirs";
      break;
    case ForeignRuntime::aLinkToAnothersFolder:
      ASSERT_TRUE(QDir().mkpath(scratch + "/theirs"));
      ASSERT_TRUE(QFile::setPermissions(scratch + "/theirs", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
      ASSERT_TRUE(QFile::link(scratch + "/theirs", scratch + "/link"));
      ASSERT_TRUE(chownToNobody(scratch + "/theirs") && chownToNobody(scratch + "/link"));
      runtime = QFile::encodeName(scratch + "/link");
      shared << scratch + "/theirs";
      break;
    case ForeignRuntime::openToAll:
      ASSERT_TRUE(QDir().mkpath(scratch + "/open"));
      ASSERT_EQ(::chmod(QFile::encodeName(scratch + "/open").constData(), 0777), 0);
      runtime = QFile::encodeName(scratch + "/open");
      shared << scratch + "/open";
      break;
  }
  const test_support::ScopedEnvironment runtimeVariable("XDG_RUNTIME_DIR", runtime);
  const test_support::ScopedEnvironment tmpVariable("TMPDIR", QFile::encodeName(tmp));

  const QString victim = scratch + "/only-root-writes.txt";
  ASSERT_TRUE(test_support::writeFile(victim, "kept as it was"));
  ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
  const QString input = scratch + "/clip.mp4";
  const QString expected = scratch + "/clip_(1).mp4";
  std::vector<std::unique_ptr<HeldLock>> locks;
  for (const QString& place : shared) {
    const QString names = place + "/tervik-output-names";
    ASSERT_TRUE(QDir().mkpath(names));
    ASSERT_TRUE(QFile::link(victim, names + "/" + reservationName(expected)));
    locks.push_back(std::make_unique<HeldLock>(names + "/.lock"));
    ASSERT_TRUE(locks.back()->held());
  }

  QString held;
  {
    // A wait on their lock would never end.
    const test_support::Watchdog watchdog(60s, "choosing an output name");
    held = awaitTask(getOutputPath(input, "Same as input"));
  }
  EXPECT_EQ(held.toStdString(), expected.toStdString());
  QFile kept(victim);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "kept as it was");

  const QString privateNames =
      QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Tervik/run/tervik-output-names";
  EXPECT_TRUE(AppFolders::isPrivateFolder(privateNames));
  EXPECT_TRUE(QFileInfo(privateNames + "/" + reservationName(expected)).isFile()) << "the name is held";
  {
    const test_support::Watchdog watchdog(60s, "releasing an output name");
    releaseOutputPath(held);
  }
  EXPECT_FALSE(QFileInfo::exists(privateNames + "/" + reservationName(expected)));
  Cache::resetForTesting();
}

INSTANTIATE_TEST_SUITE_P(
    Runtimes, OutputNamesOutsideTest,
    ::testing::Values(ForeignRuntimeCase{"UnsetWithQtsFolderTaken", ForeignRuntime::unsetWithQtsFolderTaken},
                      ForeignRuntimeCase{"OwnedByAnother", ForeignRuntime::ownedByAnother},
                      ForeignRuntimeCase{"ALinkToAnothersFolder", ForeignRuntime::aLinkToAnothersFolder},
                      ForeignRuntimeCase{"OpenToAll", ForeignRuntime::openToAll}),
    [](const ::testing::TestParamInfo<ForeignRuntimeCase>& info) { return std::string(info.param.name); });

// Another copy of the program that holds the lock over output names and does not let go (it is
// stopped): choosing a name gives up after a bounded wait with a clear failure, and releasing one
// returns, instead of freezing the window.
TEST(OutputNamesTest, ALockHeldElsewhereFailsClearlyInsteadOfWaitingForever) {
  test_support::AppFolder folder;
  Cache::resetForTesting();
  awaitTask(Cache::init());
  const QString input = folder.scratch() + "/clip.mp4";
  const QString held = awaitTask(getOutputPath(input, "Same as input"));
  {
    const HeldLock stopped(AppFolders::privateRuntimeDir() + "/tervik-output-names/.lock");
    ASSERT_TRUE(stopped.held());
    const test_support::Watchdog watchdog(60s, "choosing an output name under a held lock");
    try {
      awaitTask(getOutputPath(input, "Same as input"));
      ADD_FAILURE() << "a name was chosen without the lock";
    } catch (const std::runtime_error& error) {
      EXPECT_TRUE(QString::fromUtf8(error.what()).contains("lock over output names")) << error.what();
    }
    releaseOutputPath(held);
  }
  // Let go of, the lock serves again, and the released name is free (its file names this process).
  const QString again = awaitTask(getOutputPath(input, "Same as input"));
  EXPECT_EQ(again.toStdString(), held.toStdString());
  releaseOutputPath(again);
  Cache::resetForTesting();
}
