// The prune of the thumbnails folder leaves every picture made after it began: the start makes
// history pictures while the prune reads the names in use, and those names are not read yet.

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "state/state_test_support.h"

namespace {

using state_test::awaitTask;
using state_test::StateTest;

class ThumbnailPruneTest : public StateTest {
 protected:
  void TearDown() override {
    provider.reset();
    StateTest::TearDown();
  }
  std::unique_ptr<TaskProvider> provider;
};

}  // namespace

TEST_F(ThumbnailPruneTest, APictureMadeWhileThePruneReadsTheNamesInUseStays) {
  provider = std::make_unique<TaskProvider>(feedback);
  const QString dir = TaskProviderBase::thumbnailsDir();
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString earlier = dir + "/earlier_1.jpg";
  writeFile(earlier, "picture");
  QFile old(earlier);
  ASSERT_TRUE(old.open(QIODevice::ReadWrite));
  ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  old.close();

  // The prune runs up to its read of the names in use; the picture is made while it waits.
  QCoro::Task<void> pruning = provider->pruneThumbnails();
  writeFile(dir + "/made_meanwhile_2.jpg", "picture");
  awaitTask(std::move(pruning));
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"made_meanwhile_2.jpg"}));
}
