/*
 * Checks that the test process keeps its data below its own HOME and not in root's folder.
 */
#include <gtest/gtest.h>
#include <QProcessEnvironment>
#include <QStandardPaths>

TEST(TestMain, DataFolderIsPrivateToTheTestProcess) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  EXPECT_TRUE(data.startsWith(QProcessEnvironment::systemEnvironment().value("HOME")));
  EXPECT_FALSE(data.startsWith("/root/.local"));
}
