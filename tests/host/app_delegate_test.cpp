/*
 * Hands paths to an AppDelegate in the test process and checks that they come out, whole and in
 * order, at an Ostrel object bound to a real MainWindow. A path reaches Ostrel in one of two ways:
 * through the dropped-file callback once one is set, or as the answer to getOpenedFile. The other
 * tests cover what the delegate does to the process, namely the broken-pipe signal and the end of
 * the event loop, and how program arguments become paths.
 */
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include "engine/channel_test_helpers.h"
#include "engine/engine_binding.h"
#include "engine/engine_view_controller.h"
#include "engine/window_manager_plugin.h"
#include "host/app_delegate.h"
#include "host/broken_pipe.h"
#include "host/main_window.h"
#include "host/opened_files.h"
#include "ostrel/ostrel.h"
#include "ostrel/ostrel_method_channel.h"

using channel_test::await;
using channel_test::call;
using channel_test::settle;

namespace {

bool brokenPipeIgnored() {
  struct sigaction current {};
  // With a null new action, sigaction only reads the current setting, so asking changes nothing.
  sigaction(SIGPIPE, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

}  // namespace

TEST(AppDelegateTest, EveryOpenedPathReachesTheAppInOrder) {
  MainWindow window;
  window.setUp();
  EngineBinding::bind(window.engineViewController()->appMessenger(), window.engineViewController()->view());
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
  Ostrel ostrel;
  QStringList seen;
  ostrel.setOnFileDroppedCallback([&](const QString& path) { seen << path; });

  AppDelegate delegate;
  const QStringList paths = {QString::fromUtf8("/home/ana/Vidéos/first clip.mp4"), "/home/ana/second.mp4",
                             "/home/ana/a folder"};
  delegate.applicationOpenFiles(paths);
  // An empty list must neither call the callback nor clear the answer checked below, which is
  // still the last path of the first call.
  delegate.applicationOpenFiles({});
  settle();
  EXPECT_EQ(seen, paths);
  EXPECT_EQ(await(ostrel.getOpenedFile()), std::optional<QString>(paths.last()));
  // The instance is shared by the whole process, so it is replaced before the locals the callback
  // refers to are gone.
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
}

// Files given at launch come before the App listens: the first is the answer to its question,
// the others follow it once it listens, none lost and in the given order.
TEST(AppDelegateTest, SeveralFilesAtLaunchAllReachTheAppOnceItListens) {
  MainWindow window;
  window.setUp();
  EngineBinding::bind(window.engineViewController()->appMessenger(), window.engineViewController()->view());
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
  AppDelegate delegate;
  // The first path is repeated at the end: comparing whole lists shows that duplicates are kept.
  const QStringList paths = {"/media/a.mp4", "/media/b b.mkv", "/media/c.png", "/media/a.mp4"};
  delegate.applicationOpenFiles(paths);
  settle();

  // As the home window does: it listens as soon as it has the answer.
  Ostrel ostrel;
  QStringList seen;
  // The first path is added from the answer, the other three by the callback. The captures live in
  // the lambda object, so it has to stay alive until the coroutine has ended.
  auto listen = [&]() -> QCoro::Task<bool> {
    QCoro::Task<std::optional<QString>> question = ostrel.getOpenedFile();
    const std::optional<QString> opened = co_await std::move(question);
    if (opened) seen << *opened;
    ostrel.setOnFileDroppedCallback([&](const QString& path) { seen << path; });
    co_return true;
  };
  EXPECT_TRUE(await(listen()));
  settle();
  EXPECT_EQ(seen, paths);
  // Nothing is handed over twice.
  delegate.applicationOpenFiles({"/media/later.webm"});
  settle();
  EXPECT_EQ(seen, paths + QStringList{"/media/later.webm"});
  OstrelPlatform::setInstance(std::make_unique<MethodChannelOstrel>());
}

TEST(AppDelegateTest, EveryActivationLeavesBrokenPipeIgnored) {
  // Starts from the default action, so an ignored signal left by earlier code cannot make the
  // check pass.
  std::signal(SIGPIPE, SIG_DFL);
  AppDelegate delegate;
  delegate.applicationDidBecomeActive();
  delegate.applicationDidBecomeActive();
  EXPECT_TRUE(brokenPipeIgnored());

  // A write to a pipe whose reader has gone fails instead of ending the program.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  // Cleared so that an EPIPE left from an earlier call is not taken for this one's.
  errno = 0;
  EXPECT_EQ(write(fds[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(fds[1]);
}

TEST(AppDelegateTest, ClosingTheLastWindowEndsTheLoop) {
  AppDelegate delegate;
  delegate.install();
  EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
  MainWindow window;
  window.setUp();
  EngineMethodChannel channel(WindowManagerPlugin::channelName, window.engineViewController()->appMessenger());
  ASSERT_TRUE(call(channel, "show").isSuccess());
  ASSERT_TRUE(window.isVisible());

  // A zero timer fires only once the loop runs; a quit asked for before exec() would have no
  // effect.
  QTimer::singleShot(0, &window, &QWidget::close);
  bool timedOut = false;
  QTimer::singleShot(5000, [&timedOut] {
    timedOut = true;
    QCoreApplication::exit(1);
  });
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(timedOut);
}

TEST(OpenedFilesTest, ArgumentsAfterTheProgramNameAreThePaths) {
  const QString cwd = QDir::currentPath();
  const QString accented = QString::fromUtf8("/srv/média/clip 1.mkv");
  // The relative path is resolved against the current folder, and the empty argument is left out
  // instead of turning into that folder.
  EXPECT_EQ(openedFilesFromArguments({"Tervik", accented, "rel dir/a.mp3", ""}),
            QStringList({accented, cwd + "/rel dir/a.mp3"}));
  EXPECT_TRUE(openedFilesFromArguments({"Tervik"}).isEmpty());
}
