#include "utils/os_open.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include "records/probe_json.h"

namespace {

// Takes the place of the desktop: every URL that would be opened lands here.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> opened;
 public slots:
  void open(const QUrl& url) { opened << url; }
};

// A stand-in for the desktop's file manager on a private session bus.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
 public:
  QStringList shown;
 public slots:
  void ShowItems(const QStringList& uris, const QString& /*startupId*/) { shown << uris; }
};

class OsOpen : public ::testing::Test {
 protected:
  // A private bus for the whole suite: it must be in place before the session bus is first used.
  static void SetUpTestSuite() {
    // The socket goes in a folder of the suite's: a daemon stopped before it handles the stop
    // cannot remove it itself.
    busFolder = new QTemporaryDir();
    bus = new QProcess();
    bus->start("dbus-daemon",
               {"--session", "--nofork", "--print-address=1", "--address=unix:dir=" + busFolder->path()});
    if (bus->waitForStarted(5000) && bus->waitForReadyRead(5000)) {
      address = QString::fromUtf8(bus->readLine()).trimmed();
      qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    }
  }
  static void TearDownTestSuite() {
    bus->terminate();
    if (!bus->waitForFinished(5000)) {
      bus->kill();
      bus->waitForFinished(5000);
    }
    delete bus;
    bus = nullptr;
    delete busFolder;
    busFolder = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(address.isEmpty()) << "no private D-Bus daemon";
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    path = QDir(dir.path()).absoluteFilePath("my clip.mp4");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  void TearDown() override { QDesktopServices::unsetUrlHandler("file"); }

  static QProcess* bus;
  static QTemporaryDir* busFolder;
  static QString address;
  UrlCatcher catcher;
  QTemporaryDir dir;
  QString path;
};

QProcess* OsOpen::bus = nullptr;
QTemporaryDir* OsOpen::busFolder = nullptr;
QString OsOpen::address;

}  // namespace

TEST_F(OsOpen, OpenFileByOSOpensTheFileItself) {
  EXPECT_EQ(QCoro::waitFor(openFileByOS(path)), OsOpenResult::done);
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened.front(), QUrl::fromLocalFile(path));
}

TEST_F(OsOpen, RevealWithoutAFileManagerOpensTheContainingFolder) {
  EXPECT_EQ(QCoro::waitFor(showFileinExplorer(path)), OsOpenResult::done);
  ASSERT_EQ(catcher.opened.size(), 1);
  EXPECT_EQ(catcher.opened.front(), QUrl::fromLocalFile(dir.path()));
}

TEST_F(OsOpen, RevealAsksTheFileManagerToShowTheItem) {
  QDBusConnection fmBus = QDBusConnection::connectToBus(address, "fake-file-manager");
  ASSERT_TRUE(fmBus.isConnected());
  FakeFileManager fake;
  ASSERT_TRUE(fmBus.registerObject("/org/freedesktop/FileManager1", &fake, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(fmBus.registerService("org.freedesktop.FileManager1"));

  EXPECT_EQ(QCoro::waitFor(showFileinExplorer(path)), OsOpenResult::done);
  EXPECT_EQ(fake.shown, QStringList({QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)}));
  EXPECT_TRUE(fake.shown.value(0).endsWith("my%20clip.mp4"));
  EXPECT_TRUE(catcher.opened.isEmpty()) << "no folder fallback when the file manager answered";

  fmBus.unregisterService("org.freedesktop.FileManager1");
  fmBus.unregisterObject("/org/freedesktop/FileManager1");
  QDBusConnection::disconnectFromBus("fake-file-manager");
}

TEST_F(OsOpen, AMissingFileIsReportedAndNothingIsStarted) {
  const QString gone = QDir(dir.path()).absoluteFilePath("deleted.mp4");
  EXPECT_EQ(QCoro::waitFor(openFileByOS(gone)), OsOpenResult::notFound);
  EXPECT_EQ(QCoro::waitFor(showFileinExplorer(gone)), OsOpenResult::notFound);
  EXPECT_TRUE(catcher.opened.isEmpty());
}

TEST_F(OsOpen, WithoutLauncherOrFileManagerBothReportFailure) {
  // No handler and no launcher on the PATH: the desktop cannot take the request.
  QDesktopServices::unsetUrlHandler("file");
  const QByteArray savedPath = qgetenv("PATH");
  qputenv("PATH", dir.path().toUtf8());
  EXPECT_EQ(QCoro::waitFor(openFileByOS(path)), OsOpenResult::failed);
  EXPECT_EQ(QCoro::waitFor(showFileinExplorer(path)), OsOpenResult::failed);
  qputenv("PATH", savedPath);
}

#include "os_open_test.moc"
