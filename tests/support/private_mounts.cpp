#include "support/private_mounts.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace test_support {

namespace {

constexpr const char* kPrivateMountsVariable = "TERVIK_TEST_IN_PRIVATE_MOUNTS";

}  // namespace

bool inPrivateMounts() { return qEnvironmentVariableIsSet(kPrivateMountsVariable); }

void runCurrentTestInPrivateMounts() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kPrivateMountsVariable), QStringLiteral("1"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral("unshare"), {"--mount", "--propagation", "private", "--",
                                          QCoreApplication::applicationFilePath(), filter});
  // Only a hang takes this long.
  ASSERT_TRUE(child.waitForFinished(240000));
  const QString output = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
  EXPECT_FALSE(output.contains("SKIPPED")) << output.toStdString();
}

bool mountSmallDisk(const QString& path, qint64 bytes) {
  if (!inPrivateMounts()) return false;
  const QByteArray options = "size=" + QByteArray::number(bytes);
  if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) != 0) {
    ADD_FAILURE() << "cannot mount a tmpfs on " << path.toStdString() << ": " << std::strerror(errno);
    return false;
  }
  return true;
}

bool fillDisk(const QString& path) {
  QFile filler(path);
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  const QByteArray block(4096, 'x');
  while (filler.write(block) == block.size() && filler.flush()) {
  }
  // The last block may have gone in part: what is left is less than a block, then nothing.
  const QByteArray byte(1, 'x');
  while (filler.write(byte) == 1 && filler.flush()) {
  }
  return true;
}

}  // namespace test_support
