// The start of the home window prunes the thumbnails folder: pictures of earlier runs that nothing
// names any more go, the rest stay.

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "providers/task_base.h"
#include "shell/shell_test_support.h"
#include "tervik_app.h"

namespace {

using shell_test::waitUntil;

class StartPruneTest : public shell_test::ShellTest {};

}  // namespace

TEST_F(StartPruneTest, TheHomeWindowsStartRemovesPicturesNothingNames) {
  storeSetUpState();
  const QString dir = TaskProviderBase::thumbnailsDir();
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString orphan = dir + "/orphan_1.jpg";
  const QString cache = dir + "/song.txt";
  for (const QString& path : {orphan, cache}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture");
    ASSERT_TRUE(file.flush());
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  }

  TervikApp* app = showRootView();
  ASSERT_TRUE(app->isShowingHome());
  ASSERT_TRUE(waitUntil([&] { return !QFile::exists(orphan); }));
  EXPECT_TRUE(QFile::exists(cache)) << "only pictures are pruned";
}
