/*
 * Checks how the root view chooses between the setup and the home screen, and how long the state
 * holder behind the home screen lives. The choice follows the stored didSetup value, so tests
 * write it before showing the view. Completing a setup means calling the callback that the setup
 * screen left in setupCallbacks(), and setupAgain() leads back from the home. Pointers that turn
 * null by themselves show when the old state holder and its worker are gone.
 */
#include <QPointer>
#include <QVariant>
#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/home/home_screen.h"
#include "shell/shell_test_support.h"
#include "tervik_app.h"
#include "worker/run_task_worker.h"

namespace {

using shell_test::awaitTask;
using shell_test::waitUntil;

class RootViewTest : public shell_test::ShellTest {};

}  // namespace

TEST_F(RootViewTest, TheSetupShowsUnlessDidSetupIsTrue) {
  struct Case {
    const char* name;
    // An absent setting and a stored false are separate cases with the same result.
    QVariant didSetup;  // invalid: absent
    bool home;
  };
  const std::vector<Case> cases = {
      {"absent", QVariant(), false},
      {"false", QVariant(false), false},
      {"true", QVariant(true), true},
  };
  for (const Case& c : cases) {
    if (c.didSetup.isValid()) {
      putSetting("didSetup", c.didSetup);
    } else {
      removeSetting("didSetup");
    }
    // The setting is in place by now; each case gets a root view of its own.
    TervikApp* app = showRootView();
    EXPECT_EQ(app->isShowingHome(), c.home) << c.name;
    EXPECT_EQ(app->isShowingSetup(), !c.home) << c.name;
    EXPECT_EQ(app->taskProvider() != nullptr, c.home) << c.name;
    if (c.home) {
      EXPECT_NE(app->currentView()->findChild<HomeScreen*>(), nullptr) << c.name;
    } else {
      EXPECT_EQ(app->currentView()->objectName(), "testSetupScreen") << c.name;
    }
  }
}

TEST_F(RootViewTest, CompletingTheSetupStoresDidSetupAndShowsTheHomeWithANewStateHolder) {
  TervikApp* app = showRootView();
  ASSERT_TRUE(app->isShowingSetup());
  ASSERT_EQ(setupCallbacks().size(), 1);
  // Ends the setup just as its screen would, without going through its steps.
  setupCallbacks().first()();
  ASSERT_TRUE(waitUntil([&] { return app->isShowingHome(); }));
  EXPECT_EQ(setting("didSetup"), QVariant(true));
  TaskProvider* provider = app->taskProvider();
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->shownScreen, "homeScreen");
  EXPECT_EQ(provider->selectedTool, "videoCompressor");
}

TEST_F(RootViewTest, AResetupDisposesTheStateHolderAndEachNewSetupBringsAFreshOne) {
  storeSetUpState();
  TervikApp* app = showRootView();
  ASSERT_TRUE(app->isShowingHome());
  // A QPointer becomes null when its object is destroyed, so the checks below can test for that
  // without touching freed memory.
  QPointer<TaskProviderBase> first = app->taskProvider();
  QPointer<RunTaskWorker> firstWorker = &first->worker();
  // Moves the first holder away from the starting tool; otherwise its successor could not be told
  // from it by the selected tool.
  first->openScreen("audioMerger");

  awaitTask(TervikApp::setupAgain(app));
  EXPECT_TRUE(app->isShowingSetup());
  EXPECT_EQ(app->taskProvider(), nullptr);
  for (const char* key : {"didSetup", "useLocalFfmpeg", "useLocalMagick"}) {
    EXPECT_TRUE(setting(key).isNull()) << key;
  }
  // The worker stops at once; the state holder goes with its views.
  EXPECT_TRUE(firstWorker.isNull());
  EXPECT_TRUE(waitUntil([&] { return first.isNull(); }));

  // The list gains one callback per setup screen and keeps the old ones, so the size is 1 here and
  // 2 after the next round, and last() belongs to the current screen.
  ASSERT_EQ(setupCallbacks().size(), 1);
  setupCallbacks().last()();
  ASSERT_TRUE(waitUntil([&] { return app->isShowingHome(); }));
  QPointer<TaskProviderBase> second = app->taskProvider();
  ASSERT_FALSE(second.isNull());
  EXPECT_EQ(second->selectedTool, "videoCompressor");  // a fresh one, not the old state

  awaitTask(TervikApp::setupAgain(app));
  ASSERT_EQ(setupCallbacks().size(), 2);
  setupCallbacks().last()();
  ASSERT_TRUE(waitUntil([&] { return app->isShowingHome(); }));
  EXPECT_TRUE(waitUntil([&] { return second.isNull(); }));
  EXPECT_NE(app->taskProvider(), nullptr);
}

TEST_F(RootViewTest, AThemeChangeKeepsTheStateHolderButReadsDidSetupAgain) {
  storeSetUpState();
  TervikApp* app = showRootView();
  TaskProvider* provider = app->taskProvider();
  ASSERT_NE(provider, nullptr);
  ASSERT_TRUE(app->themeProvider()->colorSet().isDark());

  app->appThemeProvider()->toggleTheme();
  EXPECT_FALSE(app->themeProvider()->colorSet().isDark());
  // Compares addresses: the same object has to survive the switch, not an equal copy.
  EXPECT_EQ(app->taskProvider(), provider);

  // Any notification reads the setting again.
  putSetting("didSetup", false);
  app->appThemeProvider()->toggleTheme();
  // The second toggle takes the colours from light back to dark, while the changed setting
  // replaces the home with the setup.
  EXPECT_TRUE(app->themeProvider()->colorSet().isDark());
  EXPECT_TRUE(app->isShowingSetup());
}

TEST_F(RootViewTest, TheColourSetFollowsTheStoredTheme) {
  // Stored before the view is built, so the light set has to be there from the start, without a
  // toggle.
  putSetting("apptheme", QString("light"));
  TervikApp* app = showRootView();
  EXPECT_FALSE(app->themeProvider()->colorSet().isDark());
}
