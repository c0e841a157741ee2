#include "support/private_mounts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace test_support {

namespace {

constexpr const char* kPrivateMountsVariable = "TERVIK_TEST_IN_PRIVATE_MOUNTS";

// What this process mounted, and the temporary folder nothing above it is removed in.
std::vector<std::string>& smallDisks() {
  static std::vector<std::string> mounted;
  return mounted;
}
std::string& temporaryRoot() {
  static std::string root;
  return root;
}

// A test's temporary folder cannot take away a folder with a disk mounted on it, and the mount
// goes with the namespace as the process ends: the folders would stay behind for good. At exit
// each disk is unmounted and its folder removed, with every folder above it that this leaves
// empty, up to the temporary root.
void unmountSmallDisks() {
  for (const std::string& path : smallDisks()) {
    ::umount2(path.c_str(), MNT_DETACH);
    std::string folder = path;
    while (folder.size() > temporaryRoot().size() + 1 && folder.rfind(temporaryRoot() + "/", 0) == 0 &&
           ::rmdir(folder.c_str()) == 0) {
      folder.erase(folder.find_last_of('/'));
    }
  }
}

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
  if (smallDisks().empty()) {
    temporaryRoot() = QFile::encodeName(QDir::tempPath()).toStdString();
    std::atexit(unmountSmallDisks);
  }
  smallDisks().push_back(QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).toStdString());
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
