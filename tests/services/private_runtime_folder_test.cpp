// The folder where running copies meet (the hand-over socket, the output names) is the session's
// runtime folder only when it is this user's alone and writable; else a folder of the program's
// own under the user's cache folder, made for this user alone.

#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/read_only_mount.h"
#include "support/scoped_environment.h"
#include "utils/app_folders.h"

namespace {

// The states that the folder named by XDG_RUNTIME_DIR can be in. Only "own" may be used; each
// other value breaks one condition.
enum class RuntimeFolder { own, unset, missing, ofAnotherUser, aLinkToOwn, openToAll, readOnly };

struct RuntimeFolderCase {
  const char* name;
  RuntimeFolder folder;
  bool used;  // whether the runtime folder itself is the meeting folder
};

// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const RuntimeFolderCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

class PrivateRuntimeFolderTest : public ::testing::TestWithParam<RuntimeFolderCase> {};

TEST_P(PrivateRuntimeFolderTest, IsTheRuntimeFolderOnlyWhenItIsThisUsersAlone) {
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString run = scratch.filePath("run");
  ASSERT_TRUE(QDir().mkpath(run));
  // Set explicitly, since the mode mkpath gives depends on the umask of the process.
  ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), 0700), 0);
  // An empty optional stands for a variable that is not set at all, which is what "unset" needs.
  std::optional<QByteArray> runtime = QFile::encodeName(run);
  // Declared outside the switch so that the mount lasts through the checks, and after scratch so
  // that it is destroyed before the folder is removed.
  std::optional<test_support::ReadOnlyMount> readOnly;
  switch (GetParam().folder) {
    case RuntimeFolder::own:
      break;
    case RuntimeFolder::unset:
      runtime.reset();
      break;
    case RuntimeFolder::missing:
      runtime = QFile::encodeName(scratch.filePath("missing"));
      break;
    case RuntimeFolder::ofAnotherUser:
      // Giving a folder away needs privileges; without them the test fails here instead of passing
      // with a folder that is still its own.
      ASSERT_EQ(::chown(QFile::encodeName(run).constData(), 65534, 65534), 0);
      break;
    case RuntimeFolder::aLinkToOwn:
      // The target would be accepted under its own path, so a refusal can only come from the link.
      ASSERT_TRUE(QFile::link(run, scratch.filePath("link")));
      runtime = QFile::encodeName(scratch.filePath("link"));
      break;
    case RuntimeFolder::openToAll:
      // Everybody may write here, and the sticky bit does not make up for that.
      ASSERT_EQ(::chmod(QFile::encodeName(run).constData(), 01777), 0);
      break;
    case RuntimeFolder::readOnly:
      readOnly.emplace(run);
      ASSERT_TRUE(readOnly->active()) << readOnly->error().toStdString();
      break;
  }
  // Both variables must be set before privateRuntimeDir is called. The cache folder does not exist
  // yet, so in the fallback cases the whole path "cache/Tervik/run" has to be created.
  const test_support::ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime);
  const test_support::ScopedEnvironment cache("XDG_CACHE_HOME", QFile::encodeName(scratch.filePath("cache")));

  const QString folder = AppFolders::privateRuntimeDir();
  EXPECT_EQ(folder.toStdString(), (GetParam().used ? run : scratch.filePath("cache/Tervik/run")).toStdString());
  struct stat info {};
  // lstat does not follow links, so a link in place of the folder would fail the directory check
  // below.
  ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_uid, ::geteuid());
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(AppFolders::isPrivateFolder(folder));
}

INSTANTIATE_TEST_SUITE_P(Folders, PrivateRuntimeFolderTest,
                         ::testing::Values(RuntimeFolderCase{"Own", RuntimeFolder::own, true},
                                           RuntimeFolderCase{"Unset", RuntimeFolder::unset, false},
                                           RuntimeFolderCase{"Missing", RuntimeFolder::missing, false},
                                           RuntimeFolderCase{"OfAnotherUser", RuntimeFolder::ofAnotherUser, false},
                                           RuntimeFolderCase{"ALinkToOwn", RuntimeFolder::aLinkToOwn, false},
                                           RuntimeFolderCase{"OpenToAll", RuntimeFolder::openToAll, false},
                                           RuntimeFolderCase{"ReadOnly", RuntimeFolder::readOnly, false}),
                         [](const ::testing::TestParamInfo<RuntimeFolderCase>& info) {
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and they must be unique, so a new case needs a name without spaces.
                           return std::string(info.param.name);
                         });

// A private folder that is there already but is not private is refused as it is, never changed.
TEST(PrivateFolderTest, AnExistingFolderThatIsNotPrivateIsRefusedUnchanged) {
  QTemporaryDir scratch;
  const QString open = scratch.filePath("open");
  ASSERT_TRUE(QDir().mkpath(open));
  ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0755), 0);
  EXPECT_FALSE(AppFolders::makePrivateFolder(open));
  // The permission for others is still there, so the refusal did not quietly tighten the folder.
  EXPECT_EQ(QFileInfo(open).permissions() & QFile::ReadOther, QFile::ReadOther);
  // Missing parents are created too; the folder at the end must then pass the same privacy check.
  EXPECT_TRUE(AppFolders::makePrivateFolder(scratch.filePath("made/for/me")));
  EXPECT_TRUE(AppFolders::isPrivateFolder(scratch.filePath("made/for/me")));
}
