#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include "engine/channel_test_helpers.h"
#include "host/instance_channel.h"
#include "support/read_only_mount.h"
#include "utils/app_folders.h"

using channel_test::LogCapture;

namespace {

QByteArray frame(const QByteArray& utf8) {
  char length[4];
  qToBigEndian(quint32(utf8.size()), length);
  return QByteArray(length, 4) + utf8;
}

const QByteArray kEndOfList = frame(QByteArray());

// Sends `bytes` as they are; true when the running instance answered.
bool sendRaw(const QByteArray& bytes) {
  QLocalSocket socket;
  socket.connectToServer(InstanceChannel::runningServerName());
  if (!socket.waitForConnected(5000)) {
    ADD_FAILURE() << "no running instance to send to";
    return false;
  }
  socket.write(bytes);
  socket.waitForBytesWritten(5000);
  // An answer comes at once; a connection that is dropped ends at once.
  while (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState) socket.waitForReadyRead(100);
  return socket.bytesAvailable() > 0;
}

class InstanceChannelTest : public ::testing::Test {
 protected:
  InstanceChannelTest() {
    QObject::connect(&channel, &InstanceChannel::pathReceived, [this](const QString& path) { received << path; });
  }

  void SetUp() override {
    ASSERT_TRUE(channel.claim());
    ASSERT_TRUE(channel.listen());
    QFile file(dir.filePath(QString::fromUtf8("Vidéo de l'été (2).mp4")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    existing = file.fileName();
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
  // What the channel passes on is queued for this thread before it answers.
  QCoreApplication::processEvents();
  EXPECT_TRUE(received.isEmpty());
  EXPECT_EQ(log.count("dropped"), 0);
}

// The running instance names its socket in the lock file of the data folder, and the socket is in
// a folder only this user reaches.
TEST_F(InstanceChannelTest, SocketIsForThisUserOnlyAndNamedInTheDataFoldersLock) {
  EXPECT_EQ(QFileInfo(InstanceChannel::lockName()).path(), AppFolders::dataDir());
  EXPECT_EQ(InstanceChannel::runningServerName(), InstanceChannel::serverName());
  const QFileInfo socket(InstanceChannel::serverName());
  ASSERT_TRUE(socket.exists());
  EXPECT_TRUE(AppFolders::isPrivateFolder(socket.path()));
  EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

// A path the running instance cannot take is dropped and logged; the others of the list still
// arrive and the sender gets its answer.
TEST_F(InstanceChannelTest, UnacceptablePathsAreDroppedAndLogged) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const std::vector<Case> cases = {
      {"relative path", frame("relative/clip.mp4")},
      {"invalid UTF-8", frame(dir.path().toUtf8() + "/\xff\xfe.mp4")},
      {"embedded NUL", frame(existing.toUtf8() + QByteArray(1, '\0'))},
  };
  for (const Case& c : cases) {
    LogCapture log;
    received.clear();
    EXPECT_TRUE(sendRaw(c.bytes + frame(existing.toUtf8()) + kEndOfList)) << c.name;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 60000)) << c.name;
    EXPECT_EQ(received, QStringList{existing}) << c.name;
    EXPECT_EQ(log.count("dropped a forwarded file"), 1) << c.name << ": " << log.lines().join('|').toStdString();
  }
}

// A list that breaks the form, or ends before its end mark, opens nothing (the sender, which got
// no answer, tries again or says so) and is logged.
TEST_F(InstanceChannelTest, ABrokenOrUnfinishedListOpensNothing) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  QByteArray tooMany;
  for (int i = 0; i <= InstanceChannel::maxPaths; ++i) tooMany += frame(existing.toUtf8());
  const std::vector<Case> cases = {
      {"too long", frame(existing.toUtf8()) + frame("/" + QByteArray(InstanceChannel::maxPathBytes, 'a'))},
      {"truncated", frame(existing.toUtf8()) + frame(existing.toUtf8()).chopped(3)},
      {"no end mark", frame(existing.toUtf8())},
      {"too many paths", tooMany + kEndOfList},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(sendRaw(c.bytes)) << c.name;
    EXPECT_TRUE(QTest::qWaitFor([&] { return log.count("dropped a forwarded file") == 1; }, 60000))
        << c.name << ": " << log.lines().join('|').toStdString();
  }
  // Each list was dropped before its drop was logged: nothing is queued for this thread.
  QCoreApplication::processEvents();
  EXPECT_TRUE(received.isEmpty());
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

// The answer comes from the channel's own thread: a window busy on its thread still takes files.
TEST_F(InstanceChannelTest, TheAnswerComesWhileTheWindowsThreadIsBusy) {
  EXPECT_TRUE(InstanceChannel::forwardToRunningInstance(QStringList{existing}, InstanceChannel::answerWaitMs));
  EXPECT_TRUE(received.isEmpty()) << "the paths wait for the window's thread";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 60000));
  EXPECT_EQ(received, QStringList{existing});
}

TEST(InstanceChannelAlone, NoRunningInstanceMeansNoForwarding) {
  EXPECT_FALSE(InstanceChannel::forwardToRunningInstance(QStringList{"/tmp/x.mp4"}, 200));
}

TEST(InstanceChannelAlone, StaleSocketFileDoesNotBlockListening) {
  ASSERT_TRUE(AppFolders::makePrivateFolder(QFileInfo(InstanceChannel::serverName()).path()));
  {
    QFile stale(InstanceChannel::serverName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  InstanceChannel channel;
  ASSERT_TRUE(channel.claim());
  EXPECT_TRUE(channel.listen());
}

// One copy per data folder: while one channel holds the data folder's lock, another cannot, and
// it takes the lock once the first has gone.
TEST(InstanceChannelAlone, OneHolderPerDataFolder) {
  auto first = std::make_unique<InstanceChannel>();
  ASSERT_TRUE(first->claim());
  InstanceChannel second;
  EXPECT_FALSE(second.claim());
  first.reset();
  EXPECT_TRUE(second.claim());
}
