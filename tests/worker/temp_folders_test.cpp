// The app's folders in the temporary folder are named for their process, so a start removes the
// ones that ended processes left, and nothing else; the app removes its own when it ends.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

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
  QStringList others{"Tervik-a1b2c3", "Other-999999999-1-a1b2c3"};  // no stamp, or not ours
  for (const QString& name : ended + others) {
    ASSERT_TRUE(QDir(temp.path()).mkpath(name + "/deep"));
    QFile picture(QDir(temp.path()).filePath(name + "/deep/picture.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
  }

  // Named as ours, but another user's folder, and a link to a folder whose contents must stay.
  const QString theirs = "Tervik-999999999-2-a1b2c3";
  ASSERT_TRUE(QDir(temp.path()).mkpath(theirs));
  ASSERT_EQ(::chown(QFile::encodeName(QDir(temp.path()).filePath(theirs)).constData(), 65534, 65534), 0);
  const QString link = "Tervik-999999999-3-a1b2c3";
  ASSERT_TRUE(QFile::link(QDir(temp.path()).filePath("Other-999999999-1-a1b2c3"), QDir(temp.path()).filePath(link)));
  others << theirs << link;

  TempFolders::sweep(temp.path());
  EXPECT_TRUE(QFileInfo::exists(QDir(temp.path()).filePath("Other-999999999-1-a1b2c3/deep/picture.png")))
      << "what a link named as ours points to stays";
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
