/*
 * Tests the built program and its App library, both expected in the test binary's own folder. The
 * library is loaded directly, the App is run in a window of this process, and Tervik is started as
 * a separate process to check its exit codes, its error output and the hand-over between two
 * launches.
 */
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engine/channel_test_helpers.h"
#include "engine/engine_app_entry.h"
#include "engine/engine_view_controller.h"
#include "host/instance_channel.h"
#include "host/main_window.h"

namespace {

QString binFolder() {
  return QCoreApplication::applicationDirPath();
}

// Keeps the inherited environment, so that a started program works out the same socket name as
// this process, and changes only the platform, so that it needs no screen.
QProcessEnvironment offscreen() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  return environment;
}

// SigIgn of /proc/<pid>/status, as a bit mask.
quint64 ignoredSignals(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) {
    // Zero also means that the process could not be read, so a caller testing for a set bit fails
    // then too.
    return 0;
  }
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("SigIgn:")) {
      // The mask is hexadecimal and signal n is bit n - 1: SIGPIPE, 13 on Linux, shows as 1000.
      return line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
  }
  return 0;
}

}  // namespace

TEST(ProgramTest, EntryFunctionIsExportedByTheBuiltAppLibrary) {
  QLibrary library(binFolder() + "/" + engineAppLibraryName);
  ASSERT_TRUE(library.load()) << library.errorString().toStdString();
  EXPECT_NE(library.resolve(engineAppEntrySymbol), nullptr);
}

TEST(ProgramTest, AppShowsTheWindowAtItsNormalSize) {
  MainWindow window;
  window.setUp();
  EXPECT_FALSE(window.isVisible());
  QString error;
  ASSERT_TRUE(window.engineViewController()->run(&error)) << error.toStdString();
  // The App shows the window some time after run() has returned, so events are processed until it
  // does.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 60000));
  EXPECT_EQ(window.size(), QSize(810, 620));
  // Equal smallest and largest sizes mean the window cannot be resized.
  EXPECT_EQ(window.minimumSize(), QSize(810, 620));
  EXPECT_EQ(window.maximumSize(), QSize(810, 620));
  EXPECT_TRUE(window.titleBar()->isVisible());
  EXPECT_EQ(window.backgroundColor().alpha(), 0);
}

TEST(ProgramTest, MissingAppLibraryPrintsOneLineAndFails) {
  QTemporaryDir dir;
  const QString copy = dir.filePath("Tervik");
  // Copied alone into an empty folder, the program finds no library beside it.
  ASSERT_TRUE(QFile::copy(binFolder() + "/Tervik", copy));
  QProcess program;
  program.setProcessEnvironment(offscreen());
  program.start(copy, {});
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_NE(program.exitCode(), 0);
  // Other lines, such as Qt's own warnings, are not counted.
  const QStringList lines = QString::fromUtf8(program.readAllStandardError()).split('\n').filter("libApp.so");
  ASSERT_EQ(lines.size(), 1);
  EXPECT_TRUE(lines.first().contains(dir.filePath("libApp.so"))) << lines.first().toStdString();
}

TEST(ProgramTest, SecondLaunchHandsOverAndExitsWhileTheFirstRuns) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromUtf8("dérive à deux.mp3"));
  QFile(path).open(QIODevice::WriteOnly);

  QProcess first;
  first.setProcessEnvironment(offscreen());
  first.start(binFolder() + "/Tervik", {path});
  ASSERT_TRUE(first.waitForStarted());
  // The socket file shows that the first copy is ready; a second launch before that might find
  // nobody to hand over to.
  ASSERT_TRUE(QTest::qWaitFor([] { return QFileInfo::exists(InstanceChannel::serverName()); }, 60000));

  // Broken pipes are ignored from the start.
  EXPECT_TRUE(ignoredSignals(first.processId()) & (quint64(1) << (SIGPIPE - 1)));

  QProcess second;
  second.setProcessEnvironment(offscreen());
  second.start(binFolder() + "/Tervik", {path});
  EXPECT_TRUE(second.waitForFinished(5000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  first.terminate();
  first.waitForFinished(5000);
}
