/*
 * Checks the host window from outside: its flags and mask, where the title strip and its buttons
 * sit, which widget a press would reach, and how it answers calls on the window channel. The
 * fixture sets up a new window for each test without starting the App. The window stays hidden
 * until "show" arrives over the channel, so tests that need it on screen call showFromApp first.
 */
#include <functional>

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "engine/channel_test_helpers.h"
#include "engine/engine_view_controller.h"
#include "engine/window_manager_plugin.h"
#include "host/main_window.h"

using channel_test::call;

namespace {

class MainWindowTest : public ::testing::Test {
 protected:
  // setUp comes before each test body, because the tests reach for the title strip, the buttons
  // and the engine's messenger straight away.
  MainWindowTest() { window.setUp(); }

  // Shows the window the way the App does: over the window-management channel.
  void showFromApp() {
    EngineMethodChannel channel(WindowManagerPlugin::channelName, window.engineViewController()->appMessenger());
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(call(channel, "show").isSuccess());
  }

  MainWindow window;
};

}  // namespace

TEST_F(MainWindowTest, IsFramelessAndTranslucent) {
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window.isWindow());
  EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
}

TEST_F(MainWindowTest, WindowButtonsSitAtTheirPlacesInTheTitleStrip) {
  struct Case {
    WindowButton::Kind kind;
    QPoint position;
    bool enabled;
  };
  // The buttons stand 20 pixels apart, at x 15, 35 and 55. Zoom is there but disabled.
  for (const Case& c : {Case{WindowButton::Kind::close, {15, 8}, true}, Case{WindowButton::Kind::minimise, {35, 8}, true},
                        Case{WindowButton::Kind::zoom, {55, 8}, false}}) {
    WindowButton* button = window.windowButton(c.kind);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->parentWidget(), window.titleBar());
    EXPECT_EQ(button->pos(), c.position);
    EXPECT_EQ(button->isEnabled(), c.enabled);
  }
  // The strip starts at the window's origin, so a button's position in the strip is also its
  // position in the window.
  EXPECT_EQ(window.titleBar()->geometry(), QRect(0, 0, window.width(), MainWindow::titleBarHeight));
}

TEST_F(MainWindowTest, PlacementKeepsButtonsPinnedWhenTheWindowResizes) {
  showFromApp();
  // Only the strip follows the new width; the buttons keep their distance from the left edge.
  window.resize(1000, 730);
  EXPECT_EQ(window.windowButton(WindowButton::Kind::zoom)->pos(), QPoint(55, 8));
  EXPECT_EQ(window.titleBar()->width(), 1000);
}

TEST_F(MainWindowTest, ContentIsClippedToRoundedCorners) {
  showFromApp();
  const QRegion mask = window.mask();
  const QRect r = window.rect();
  EXPECT_FALSE(mask.contains(r.topLeft()));
  EXPECT_FALSE(mask.contains(r.topRight()));
  EXPECT_FALSE(mask.contains(r.bottomLeft()));
  EXPECT_FALSE(mask.contains(r.bottomRight()));
  // Points near a corner and halfway down the left edge are inside, so no more than the corners is
  // cut away.
  EXPECT_TRUE(mask.contains(QPoint(12, 12)));
  EXPECT_TRUE(mask.contains(QPoint(0, r.height() / 2)));
  EXPECT_TRUE(mask.contains(r.center()));
  // The mask has to be made again for the new size: x 899 is the last column of a 900 pixel wide
  // window and y 340 is half its height.
  window.resize(900, 680);
  EXPECT_TRUE(window.mask().contains(QPoint(899, 340)));
  EXPECT_FALSE(window.mask().contains(QPoint(899, 0)));
}

TEST_F(MainWindowTest, StaysHiddenUntilTheAppShowsIt) {
  // A direct show() must have no effect; only the call over the channel makes the window visible.
  window.show();
  EXPECT_FALSE(window.isVisible());
  showFromApp();
  EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, RegistersTheNativePluginsInOrder) {
  // The lists are compared in order, so a plugin that is added, removed or moved has to change
  // here too.
  EXPECT_EQ(window.engineViewController()->pluginKeys(),
            QStringList({"AudioPlayerPlugin", "AppUpdaterPlugin", "FileDropPlugin", "DeviceInfoPlugin", "OstrelPlugin",
                         "VideoPlayerPlugin", "WindowUtilitiesPlugin", "AppInfoPlugin", "AppFoldersPlugin",
                         "ScreenInfoPlugin", "SqlitePlugin", "UrlOpenerPlugin", "WindowManagerPlugin"}));
}

TEST_F(MainWindowTest, RootViewFillsTheWindowUnderTheTitleStrip) {
  QWidget* root = window.engineViewController()->view();
  EXPECT_EQ(root->parentWidget(), &window);
  showFromApp();
  window.resize(810, 620);
  // Lets pending resize and layout events through before the geometry is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(root->geometry(), window.rect());
  // Only the buttons take clicks in the strip; elsewhere the App's content gets them.
  EXPECT_EQ(window.childAt(200, 10), root);
  // The close button starts at (15, 8), so this point lies 5 pixels inside it. The root view
  // covers the same point, so the button must be above it.
  EXPECT_EQ(window.childAt(20, 13), window.windowButton(WindowButton::Kind::close));
}

// What the App shows over its pages (sheets, dialogs, menus, colour panels) goes into the window
// as a child that covers it and comes on top: the buttons stay above it, where a press reaches
// them, however it got there.
TEST_F(MainWindowTest, WindowButtonsStayAboveEverythingTheAppPutsOverThePage) {
  showFromApp();
  struct Cover {
    const char* name;
    // Has to show the cover itself, since a child added to a visible window starts hidden.
    std::function<void(QWidget* cover)> bringUp;
  };
  const Cover covers[] = {
      {"a child added and shown", [](QWidget* cover) { cover->show(); }},
      {"a child raised",
       [](QWidget* cover) {
         cover->show();
         cover->raise();
       }},
      {"a child raised again after a newer one",
       [this](QWidget* cover) {
         cover->show();
         // The newer child first goes on top of the cover; raising the cover then changes the
         // order once more, and the buttons must still end up above both.
         auto* newer = new QWidget(&window);
         newer->setGeometry(window.rect());
         newer->show();
         cover->raise();
       }},
  };
  for (const Cover& c : covers) {
    SCOPED_TRACE(c.name);
    // The window owns the covers and nothing removes them between rounds, so each new one must
    // also come out above those before it.
    auto* cover = new QWidget(&window);
    cover->setGeometry(window.rect());
    c.bringUp(cover);
    for (WindowButton::Kind kind : {WindowButton::Kind::close, WindowButton::Kind::minimise}) {
      WindowButton* button = window.windowButton(kind);
      EXPECT_EQ(window.childAt(button->geometry().center()), button);
    }
    // Elsewhere in the strip the cover gets the press.
    EXPECT_EQ(window.childAt(300, 10), cover);
  }
}

TEST_F(MainWindowTest, CloseAndMinimiseWork) {
  showFromApp();
  QTest::mouseClick(window.windowButton(WindowButton::Kind::minimise), Qt::LeftButton);
  EXPECT_TRUE(window.isMinimized());
  // The zoom button is disabled, so the click must do nothing.
  QTest::mouseClick(window.windowButton(WindowButton::Kind::zoom), Qt::LeftButton);
  EXPECT_FALSE(window.isMaximized());
  // Qt still counts a minimised window as visible, so the check that follows shows that the close
  // button worked.
  QTest::mouseClick(window.windowButton(WindowButton::Kind::close), Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(MainWindowTest, TitleStripDragsTheWindow) {
  showFromApp();
  window.move(100, 100);
  QWidget* root = window.engineViewController()->view();
  // A press on the App's passive content in the strip bubbles up to the window.
  QTest::mousePress(root, Qt::LeftButton, {}, QPoint(300, 10));
  // A move names no button as its cause but carries the left one as held, which makes it a drag.
  // From (300, 10) to (350, 40) is 50 right and 30 down, so the window goes from (100, 100) to
  // (150, 130).
  QMouseEvent move(QEvent::MouseMove, QPointF(350, 40), window.mapToGlobal(QPointF(350, 40)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &move);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(350, 40));
  EXPECT_EQ(window.pos(), QPoint(150, 130));

  // Below the strip nothing moves.
  QTest::mousePress(root, Qt::LeftButton, {}, QPoint(300, 200));
  // If this press dragged as well, the move by 20 and 60 would take the window to (170, 190).
  QMouseEvent below(QEvent::MouseMove, QPointF(320, 260), window.mapToGlobal(QPointF(320, 260)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &below);
  QTest::mouseRelease(&window, Qt::LeftButton, {}, QPoint(320, 260));
  EXPECT_EQ(window.pos(), QPoint(150, 130));
}

TEST_F(MainWindowTest, TitleBarStyleAndBackgroundComeFromTheWindowChannel) {
  EngineMethodChannel channel(WindowManagerPlugin::channelName, window.engineViewController()->appMessenger());
  ASSERT_TRUE(call(channel, "setTitleBarHidden", EngineMap{{"windowButtonsVisible", false}}).isSuccess());
  // isHidden() tells the strip's own state. isVisible() would be false in any case, since this
  // test never shows the window.
  EXPECT_TRUE(window.titleBar()->isHidden());
  ASSERT_TRUE(call(channel, "setTitleBarHidden", EngineMap{{"windowButtonsVisible", true}}).isSuccess());
  EXPECT_FALSE(window.titleBar()->isHidden());
  ASSERT_TRUE(call(channel, "setBackgroundTransparent").isSuccess());
  EXPECT_EQ(window.backgroundColor().alpha(), 0);
}
