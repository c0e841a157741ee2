// The app's folders in the temporary folder are named for their process, so a start removes the
// ones that ended processes left, and nothing else; the app removes its own when it ends.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "utils/task_helper/process_stamp.h"
#include "utils/temp_folders.h"

TEST(TempFoldersTest, AStartRemovesTheFoldersOfEndedProcessesOnly) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QByteArray previous = qgetenv("TMPDIR");
  qputenv("TMPDIR", temp.path().toUtf8());
  QTemporaryDir own(TempFolders::pattern());
  own.setAutoRemove(false);
  ASSERT_TRUE(own.isValid());
  ASSERT_EQ(QFileInfo(own.path()).dir().path(), temp.path());
  const QString ownName = QFileInfo(own.path()).fileName();

  const QString pid = ProcessStamp::own().section('-', 0, 0);
  const QStringList ended{"Tervik-999999999-1-a1b2c3", "Tervik-" + pid + "-1-d4e5f6"};  // its pid given again since
  const QStringList others{"Tervik-a1b2c3", "Other-999999999-1-a1b2c3"};  // no stamp, or not ours
  for (const QString& name : ended + others) {
    ASSERT_TRUE(QDir(temp.path()).mkpath(name + "/deep"));
    QFile picture(QDir(temp.path()).filePath(name + "/deep/picture.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  }

  TempFolders::sweep(temp.path());
  QStringList left = QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  left.sort();
  QStringList expected = others + QStringList{ownName};
  expected.sort();
  EXPECT_EQ(left, expected);

  TempFolders::removeOwn();
  EXPECT_FALSE(QFileInfo::exists(own.path()));
  EXPECT_EQ(QDir(temp.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), others.size());
  qputenv("TMPDIR", previous);
  if (previous.isEmpty()) qunsetenv("TMPDIR");
}
