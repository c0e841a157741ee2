/*
 * Runs the program's whole start, tervikMain, inside a test window and checks what it leaves
 * behind: the window's geometry, the setup or home view, the runner's tool paths, the error
 * catcher's state and the failure messages. Each test arranges the stored settings or the data
 * folder first, awaits the start and then looks for a TervikApp below rootView. The window belongs
 * to this fixture, so showRootView of the base class is not used.
 */
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "engine/engine_application.h"
#include "engine/engine_test_host.h"
#include "shell/shell_test_support.h"
#include "tervik_app.h"
#include "utils/error_catcher/catching_application.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/task_helper.h"

namespace {

using shell_test::awaitTask;
using shell_test::waitUntil;

// A host window with a root view, served by the window-management plug-in of a test engine.
class StartUpTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    window = std::make_unique<QWidget>();
    // The size and place differ from those the start must set, so the geometry checks cannot pass
    // by themselves.
    window->setGeometry(20, 20, 400, 300);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    rootView = new QWidget(window.get());
    layout->addWidget(rootView);
    host = std::make_unique<EngineTestHost>(window.get());
    // Failures are collected as text, so a test can count them and read the message.
    setStartFailureHandler([this](const QString& message) { failures << message; });
  }
  void TearDown() override {
    // The host was built on the window and goes before it. The base class comes last and also
    // removes the failure handler, which captures this fixture.
    host.reset();
    window.reset();
    ShellTest::TearDown();
  }

  std::unique_ptr<QWidget> window;
  QWidget* rootView = nullptr;
  std::unique_ptr<EngineTestHost> host;
  QStringList failures;
};

}  // namespace

TEST_F(StartUpTest, WithoutAStoredToolPathTheWindowShowsTheSetupAndTheRunnerStaysAsItWas) {
  // The helper is one instance for the process and may hold a path from an earlier test, so the
  // check compares with the value before the start and not with an empty one.
  const std::optional<QString> before = TaskHelper::instance().ffmpegPath;
  awaitTask(tervikMain(rootView));
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  EXPECT_TRUE(failures.isEmpty());
  EXPECT_EQ(window->size(), QSize(810, 620));
  EXPECT_EQ(window->minimumSize(), QSize(810, 620));
  EXPECT_EQ(window->maximumSize(), QSize(810, 620));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The horizontal and vertical distances are added: 3 pixels off in both directions still passes.
  EXPECT_LE((window->frameGeometry().center() - screen.center()).manhattanLength(), 6);
  auto* app = rootView->findChild<TervikApp*>();
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(app->isShowingSetup());
  EXPECT_EQ(TaskHelper::instance().ffmpegPath, before);
  // Event handlers of the root view run under the error catcher.
  EXPECT_EQ(EngineApplication::notifyHook(), &CatchingApplication::notifyGuarded);
}

TEST_F(StartUpTest, AStoredToolPathPointsTheRunnerAtTheProgramsBeforeTheRootView) {
  storeSetUpState();
  const QString ffmpeg = setting("useLocalFfmpeg").toString();
  awaitTask(tervikMain(rootView));
  EXPECT_EQ(TaskHelper::instance().ffmpegPath, std::optional<QString>(ffmpeg));
  EXPECT_EQ(TaskHelper::instance().magickPath, std::optional<QString>(setting("useLocalMagick").toString()));
  EXPECT_TRUE(QDir(appFolder.appSupport() + "/Tervik/thumbnails").exists());
  auto* app = rootView->findChild<TervikApp*>();
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(app->isShowingHome());
}

TEST_F(StartUpTest, TheErrorCatcherReportsUnlessSendErrorReportIsFalse) {
  struct Case {
    const char* name;
    QVariant stored;
    bool reporting;
  };
  for (const Case& c : std::vector<Case>{{"absent", QVariant(), true},
                                         {"true", QVariant(true), true},
                                         {"false", QVariant(false), false}}) {
    // An invalid QVariant marks the row in which the key is absent, and reporting is then on by
    // default.
    if (c.stored.isValid()) {
      putSetting("sendErrorReport", c.stored);
    } else {
      removeSetting("sendErrorReport");
    }
    awaitTask(tervikMain(rootView));
    EXPECT_TRUE(waitUntil([&] { return ErrorCatcher::instance().sendReport() == c.reporting; })) << c.name;
    // Each start adds a view to the same rootView, so it is deleted before the next row.
    qDeleteAll(rootView->findChildren<TervikApp*>());
  }
}

TEST_F(StartUpTest, ADataFolderThatCannotBeMadeEndsTheStartWithOneClearMessage) {
  // The data folder's parent is a plain file.
  QFile blocker(appFolder.appSupport() + "/Tervik");
  // An existing Tervik folder would keep the plain file from taking its name. With the file in
  // place, no data folder can be made below it.
  QDir(appFolder.appSupport()).removeRecursively();
  QDir().mkpath(appFolder.appSupport());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  awaitTask(tervikMain(rootView));
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.first().contains(appFolder.appSupport() + "/Tervik/data")) << failures.first().toStdString();
  EXPECT_EQ(rootView->findChild<TervikApp*>(), nullptr);
}
