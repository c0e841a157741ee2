/*
 * Tests the window calls against a real QWidget: the fixture puts a window behind a test host, and
 * the static WindowManager calls reach the plug-in there as channel messages. The calls are
 * coroutines, so await() runs the event loop until each one ends, and only then is the window
 * checked. Error paths are reached by calling the channel directly or by replacing its handler.
 * The last test runs without a host and needs the binding to be free again.
 */
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include "engine/channel_test_helpers.h"
#include "engine/engine_binding.h"
#include "engine/engine_effect_view.h"
#include "engine/engine_exceptions.h"
#include "engine/engine_test_host.h"
#include "engine/window_manager_plugin.h"
#include "utils/window_manager.h"

using channel_test::await;
using channel_test::call;
using channel_test::LogCapture;

namespace {

// Google Test builds a new fixture for each test, so sizes, limits and visibility do not carry
// over.
class WindowManagerTest : public ::testing::Test {
 protected:
  WindowManagerTest() : host(&window) { window.setGeometry(100, 100, 400, 300); }

  // Declared before host, which takes its address: members are destroyed in reverse order, so the
  // host goes first while the window still exists.
  QWidget window;
  EngineTestHost host;
};

}  // namespace

TEST_F(WindowManagerTest, BoundsAreReadAndSetThroughTheChannel) {
  EXPECT_EQ(await(WindowManager::getBounds()), QRect(100, 100, 400, 300));
  await(WindowManager::setBounds(QRect(50, 60, 810, 620), false));
  EXPECT_EQ(window.geometry(), QRect(50, 60, 810, 620));
  EXPECT_EQ(await(WindowManager::getBounds()), QRect(50, 60, 810, 620));
}

TEST_F(WindowManagerTest, AnimatedBoundsCompleteWhenTheWindowHasArrived) {
  await(WindowManager::show());
  QElapsedTimer clock;
  clock.start();
  await(WindowManager::setBounds(QRect(10, 20, 900, 680), true));
  // An answer sent when the animation starts would come far too early; the 20 ms leave room for
  // timer inaccuracy.
  EXPECT_GE(clock.elapsed(), WindowManagerPlugin::boundsAnimationMs - 20);
  EXPECT_EQ(window.geometry(), QRect(10, 20, 900, 680));
}

TEST_F(WindowManagerTest, SizeAndLimitsApplyToTheWindow) {
  await(WindowManager::setSize(QSize(810, 620)));
  await(WindowManager::setMinimumSize(QSize(810, 620)));
  await(WindowManager::setMaximumSize(QSize(810, 620)));
  EXPECT_EQ(window.size(), QSize(810, 620));
  EXPECT_EQ(window.minimumSize(), QSize(810, 620));
  EXPECT_EQ(window.maximumSize(), QSize(810, 620));
}

TEST_F(WindowManagerTest, MinimumAboveMaximumStillLetsTheWindowGrow) {
  // The editor sizes raise only the minimum; the start-up maximum stays.
  await(WindowManager::setMaximumSize(QSize(810, 620)));
  // The minimum is now above the maximum of 810 by 620 and has to win, or the window could not
  // reach 1000 by 730.
  await(WindowManager::setMinimumSize(QSize(1000, 730)));
  await(WindowManager::setBounds(QRect(0, 0, 1000, 730), false));
  EXPECT_EQ(window.size(), QSize(1000, 730));
  // Lowering the minimum again must let the window shrink back.
  await(WindowManager::setMinimumSize(QSize(810, 620)));
  await(WindowManager::setBounds(QRect(95, 55, 810, 620), false));
  EXPECT_EQ(window.geometry(), QRect(95, 55, 810, 620));
}

TEST_F(WindowManagerTest, CenterPutsTheWindowInTheMiddleOfTheScreen) {
  await(WindowManager::setSize(QSize(810, 620)));
  await(WindowManager::center());
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // Measures the frame, not just the content. Centres are whole pixels, so rounding may leave them
  // one pixel apart, summed over both axes.
  EXPECT_LE((window.frameGeometry().center() - screen.center()).manhattanLength(), 1);
}

TEST_F(WindowManagerTest, ShowFocusAndFullScreen) {
  EXPECT_FALSE(window.isVisible());
  // The request is checked beside the visibility, before and after show(), since they are two
  // separate answers.
  EXPECT_FALSE(WindowManagerPlugin::isShowRequested(&window));
  await(WindowManager::show());
  await(WindowManager::focus());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(WindowManagerPlugin::isShowRequested(&window));
  EXPECT_FALSE(await(WindowManager::isFullScreen()));
  await(WindowManager::setFullScreen(true));
  EXPECT_TRUE(await(WindowManager::isFullScreen()));
  await(WindowManager::setFullScreen(false));
  EXPECT_FALSE(await(WindowManager::isFullScreen()));
}

TEST_F(WindowManagerTest, TranslucentEffectPaintsTheWindowColour) {
  await(WindowManager::setBackgroundTransparent());
  EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
  await(WindowManager::setTranslucentEffect(QColor(0x28, 0x2A, 0x2A)));
  EngineEffectView* effect = window.findChild<EngineEffectView*>();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->color(), QColor(0x28, 0x2A, 0x2A));
  // The layer has to cover the whole window, in the window's own coordinates.
  EXPECT_EQ(effect->geometry(), window.rect());
  // The offscreen platform has no compositor: the colour is painted opaque.
  EXPECT_EQ(effect->paintedColor().alpha(), 255);
  // With true as the second argument the colour gets alpha 204, which is 80 percent of 255.
  EXPECT_EQ(EngineEffectView::effectColor(QColor(0x28, 0x2A, 0x2A), true), QColor(0x28, 0x2A, 0x2A, 204));
  // A second call reuses the layer.
  await(WindowManager::setTranslucentEffect(Qt::white));
  EXPECT_EQ(window.findChildren<EngineEffectView*>().size(), 1);
}

TEST_F(WindowManagerTest, BadArgumentsGetAnErrorReplyAndChangeNothing) {
  // Talks to the channel directly, because the typed WindowManager calls could not send arguments
  // of the wrong kind.
  EngineMethodChannel channel(WindowManagerPlugin::channelName, host.appMessenger());
  // The cases cover missing keys, text in place of a number, a negative width, a width of 1e12
  // that is beyond the range of int, the number 1 for a flag, and a null or a list where a map is
  // expected.
  const std::vector<std::pair<QString, EngineValue>> cases = {
      {"setBounds", EngineMap{{"x", 1.0}}},
      {"setBounds", EngineMap{{"x", "a"}, {"y", 0.0}, {"width", 10.0}, {"height", 10.0}}},
      {"setSize", EngineMap{{"width", -5.0}, {"height", 10.0}}},
      {"setSize", EngineMap{{"width", 1e12}, {"height", 10.0}}},
      {"setMinimumSize", EngineValue()},
      {"setTitleBarHidden", EngineMap{{"windowButtonsVisible", 1}}},
      {"setTranslucentEffect", EngineMap{{"color", "red"}}},
      {"setFullScreen", EngineList{}},
  };
  for (const auto& [method, arguments] : cases) {
    const EngineMethodResponse response = call(channel, method, arguments);
    EXPECT_TRUE(response.isError()) << method.toStdString();
    EXPECT_EQ(response.error().code, "bad-arguments") << method.toStdString();
  }
  // Checked after the loop, so it covers each refused call, also the setBounds that did name a
  // valid x.
  EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 300));
  // An unknown method is a different answer from a known one with bad arguments.
  EXPECT_TRUE(call(channel, "noSuchMethod").isNotImplemented());
}

TEST_F(WindowManagerTest, HostErrorIsThrownToTheCaller) {
  // Replace the plug-in by one that fails everything.
  EngineMethodChannel(WindowManagerPlugin::channelName, host.nativeMessenger())
      .setMethodCallHandler([](const EngineMethodCall&, EngineResult r) { r.error("no-window", "gone"); });
  // The error reply ends the task with an exception, which await() stores and throws again here,
  // in the test's own call.
  EXPECT_THROW(await(WindowManager::center()), EnginePlatformException);
}

TEST(WindowManagerWithoutHost, CallsCompletePromptlyWithNeutralValuesAndLogOnce) {
  // A host still bound from an earlier test would answer the calls, so the test stops at once.
  ASSERT_FALSE(EngineBinding::isBound());
  LogCapture log;
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(await(WindowManager::getBounds()), QRect());
  EXPECT_FALSE(await(WindowManager::isFullScreen()));
  await(WindowManager::setSize(QSize(810, 620)));
  await(WindowManager::show());
  // Far below the 5000 ms limit of a single await(), so none of the four calls waited for a time
  // limit.
  EXPECT_LT(clock.elapsed(), 1000);
  // An upper bound, not an exact count: it also holds if the line was already logged before this
  // capture began.
  EXPECT_LE(log.count("window management: no host window answers"), 1);
}
