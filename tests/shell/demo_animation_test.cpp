#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "screens/home/demo_animation.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_screen_page.h"
#include "shell/shell_test_support.h"
#include "support/wait.h"
#include "tervik_app.h"

namespace {

using test_support::waitUntil;

// The home page's animation: drawn only while a user can see it, and on from where it stopped.
class DemoAnimationTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    storeSetUpState();
    app = showRootView();
    home = app->findChild<HomeScreen*>();
    ASSERT_TRUE(home);
    page = qobject_cast<HomeScreenPage*>(home->page());
    ASSERT_TRUE(page);
    animation = page->findChild<DemoAnimation*>();
    ASSERT_TRUE(animation);
    scroll = page->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(animation);
  }

  // The animation moves on by a frame (or more) from where it is now.
  bool movesOn() const {
    const int from = animation->currentFrame();
    return waitUntil([&] { return animation->currentFrame() != from; });
  }

  TervikApp* app = nullptr;
  HomeScreen* home = nullptr;
  HomeScreenPage* page = nullptr;
  DemoAnimation* animation = nullptr;
  QScrollArea* scroll = nullptr;
};

}  // namespace

TEST_F(DemoAnimationTest, PlaysWhileSeen) {
  EXPECT_GT(animation->frameCount(), 1);
  EXPECT_TRUE(movesOn());
  EXPECT_TRUE(animation->isPlaying());
}

TEST_F(DemoAnimationTest, StopsWhileItsPageIsCoveredAndGoesOnFromTheSameFrameWhenShown) {
  ASSERT_TRUE(movesOn());
  page->hide();
  EXPECT_FALSE(animation->isPlaying());
  const int stoppedAt = animation->currentFrame();

  page->show();
  EXPECT_TRUE(waitUntil([&] { return animation->isPlaying(); }));
  EXPECT_EQ(animation->currentFrame(), stoppedAt);
  EXPECT_TRUE(movesOn());
}

TEST_F(DemoAnimationTest, StopsWhileTheWindowIsMinimised) {
  ASSERT_TRUE(movesOn());
  window()->showMinimized();
  EXPECT_TRUE(waitUntil([&] { return !animation->isPlaying(); }));
  const int stoppedAt = animation->currentFrame();

  window()->showNormal();
  EXPECT_TRUE(waitUntil([&] { return animation->isPlaying(); }));
  EXPECT_EQ(animation->currentFrame(), stoppedAt);
  EXPECT_TRUE(movesOn());
}

TEST_F(DemoAnimationTest, StopsWhileScrolledOutOfViewAndPlaysWhenScrolledBack) {
  ASSERT_TRUE(movesOn());
  // Too short a view for the card: the card is out of it at the top of the page.
  window()->resize(window()->width(), 300);
  scroll->verticalScrollBar()->setValue(0);
  ASSERT_TRUE(waitUntil([&] { return animation->visibleRegion().isEmpty(); }));
  EXPECT_TRUE(waitUntil([&] { return !animation->isPlaying(); }));
  const int stoppedAt = animation->currentFrame();

  scroll->ensureWidgetVisible(animation);
  EXPECT_TRUE(waitUntil([&] { return animation->isPlaying(); }));
  EXPECT_EQ(animation->currentFrame(), stoppedAt);
  EXPECT_TRUE(movesOn());
}

TEST_F(DemoAnimationTest, AnotherPageInPlaceOfTheHomePageEndsItAndTheHomePagePlaysAgain) {
  ASSERT_TRUE(movesOn());
  QPointer<DemoAnimation> shown(animation);
  app->taskProvider()->changeShowenScreen("allToolsScreen");
  EXPECT_TRUE(waitUntil([&] { return !shown || !shown->isPlaying(); }));

  app->taskProvider()->changeShowenScreen("homeScreen");
  ASSERT_TRUE(waitUntil([&] { return home->page() && home->page()->findChild<DemoAnimation*>(); }));
  animation = home->page()->findChild<DemoAnimation*>();
  home->page()->findChild<QScrollArea*>()->ensureWidgetVisible(animation);
  EXPECT_TRUE(movesOn());
}
