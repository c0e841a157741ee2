#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include "engine/channel_test_helpers.h"
#include "host/instance_channel.h"

using channel_test::LogCapture;
using channel_test::settle;

namespace {

QByteArray frame(const QByteArray& utf8) {
  char length[4];
  qToBigEndian(quint32(utf8.size()), length);
  return QByteArray(length, 4) + utf8;
}

void sendRaw(const QByteArray& bytes) {
  QLocalSocket socket;
  socket.connectToServer(InstanceChannel::serverName());
  ASSERT_TRUE(socket.waitForConnected(1000));
  socket.write(bytes);
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
}

class InstanceChannelTest : public ::testing::Test {
 protected:
  InstanceChannelTest() {
    QObject::connect(&channel, &InstanceChannel::pathReceived, [this](const QString& path) { received << path; });
  }

  void SetUp() override {
    ASSERT_TRUE(channel.listen());
    QFile file(dir.filePath(QString::fromUtf8("Vidéo de l'été (2).mp4")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    existing = file.fileName();
  }

  // Lets the running side read what arrived.
  void waitForServer() {
    for (int i = 0; i < 10; ++i) {
      QTest::qWait(10);
    }
  }

  QTemporaryDir dir;
  QString existing;
  InstanceChannel channel;
  QStringList received;
};

}  // namespace

TEST_F(InstanceChannelTest, SecondLaunchForwardsItsPathUnchanged) {
  EXPECT_TRUE(InstanceChannel::forwardToRunningInstance(QStringList{existing}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 60000));
  EXPECT_EQ(received, QStringList{existing});
}

// Every path of the later launch arrives, in its order: files, a folder and a path that does not
// exist (the App expands the folder and names what it cannot open).
TEST_F(InstanceChannelTest, SecondLaunchForwardsEveryPathInOrder) {
  QDir(dir.path()).mkdir("folder");
  const QStringList paths = {existing, dir.filePath("folder"), dir.filePath("missing.mp4"), existing};
  EXPECT_TRUE(InstanceChannel::forwardToRunningInstance(paths));
  EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == paths.size(); }, 60000));
  EXPECT_EQ(received, paths);
}

TEST_F(InstanceChannelTest, SecondLaunchWithoutAPathForwardsNothing) {
  LogCapture log;
  EXPECT_TRUE(InstanceChannel::forwardToRunningInstance(QStringList()));
  waitForServer();
  EXPECT_TRUE(received.isEmpty());
  EXPECT_EQ(log.count("dropped"), 0);
}

TEST_F(InstanceChannelTest, SocketIsForThisUserOnly) {
  const QFileInfo socket(InstanceChannel::serverName());
  ASSERT_TRUE(socket.exists());
  EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

TEST_F(InstanceChannelTest, UnacceptablePathsAreDroppedAndLogged) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"relative path", frame("relative/clip.mp4")},
      {"invalid UTF-8", frame(dir.path().toUtf8() + "/\xff\xfe.mp4")},
      {"embedded NUL", frame(existing.toUtf8() + QByteArray(1, '\0'))},
      {"too long", frame("/" + QByteArray(InstanceChannel::maxPathBytes, 'a'))},
      {"zero length", frame(QByteArray())},
      {"truncated", frame(existing.toUtf8()).chopped(3)},
  };
  for (const Case& c : cases) {
    LogCapture log;
    sendRaw(c.bytes);
    waitForServer();
    EXPECT_EQ(log.count("dropped a forwarded file"), 1) << c.name << ": " << log.lines().join('|').toStdString();
  }
  EXPECT_TRUE(received.isEmpty());
}

TEST_F(InstanceChannelTest, AtMostMaxPathsPerConnection) {
  LogCapture log;
  QByteArray bytes;
  for (int i = 0; i <= InstanceChannel::maxPaths; ++i) bytes += frame(existing.toUtf8());
  sendRaw(bytes);
  EXPECT_TRUE(QTest::qWaitFor([&] { return log.count("paths in one connection") == 1; }, 60000));
  EXPECT_EQ(received.size(), InstanceChannel::maxPaths);
}

TEST_F(InstanceChannelTest, SilentSenderIsCutOff) {
  LogCapture log;
  QLocalSocket socket;
  socket.connectToServer(InstanceChannel::serverName());
  ASSERT_TRUE(socket.waitForConnected(1000));
  socket.write(QByteArray::fromHex("0000"));
  socket.flush();
  EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QLocalSocket::UnconnectedState; },
                              InstanceChannel::connectionTimeoutMs + 2000));
  EXPECT_EQ(log.count("took too long"), 1);
  EXPECT_TRUE(received.isEmpty());
}

TEST(InstanceChannelAlone, NoRunningInstanceMeansNoForwarding) {
  EXPECT_FALSE(InstanceChannel::forwardToRunningInstance(QStringList{"/tmp/x.mp4"}, 200));
}

TEST(InstanceChannelAlone, StaleSocketFileDoesNotBlockListening) {
  {
    QFile stale(InstanceChannel::serverName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  InstanceChannel channel;
  EXPECT_TRUE(channel.listen());
}
