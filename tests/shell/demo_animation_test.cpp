#include <functional>
#include <set>

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "screens/home/demo_animation.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_screen_page.h"
#include "shell/shell_test_support.h"
#include "support/screen_driver.h"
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

  // It has stopped on its own, on its first frame.
  bool rests() const {
    return waitUntil([&] { return !animation->isPlaying(); }) && animation->currentFrame() == 0;
  }

  // Plays on through `loops` passes of its first frame.
  bool playsLoops(int loops) const {
    int passes = 0;
    int last = animation->currentFrame();
    return waitUntil([&] {
             const int now = animation->currentFrame();
             if (now < last) ++passes;
             last = now;
             return passes >= loops || !animation->isPlaying();
           }) &&
           passes >= loops;
  }

  void pointerOverCard(bool over) {
    QWidget* card = animation->parentWidget();
    if (over) {
      const QPointF at = QRectF(card->rect()).center();
      QEnterEvent enter(at, at, card->mapToGlobal(at));
      QApplication::sendEvent(card, &enter);
    } else {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(card, &leave);
    }
  }

  // Too short a view for the card: the card is out of it at the top of the page.
  void scrollOutOfView() {
    window()->resize(window()->width(), 300);
    scroll->verticalScrollBar()->setValue(0);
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
  scrollOutOfView();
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

// A page left open costs nothing: a few loops, then the first frame until a user looks again.
TEST_F(DemoAnimationTest, RestsOnItsFirstFrameAfterAFewLoops) {
  ASSERT_TRUE(movesOn());
  EXPECT_TRUE(rests());
}

TEST_F(DemoAnimationTest, PlaysWhileThePointerIsOverItsCardAndEndsItsLoopWhenItLeaves) {
  ASSERT_TRUE(movesOn());
  ASSERT_TRUE(rests());
  pointerOverCard(true);
  EXPECT_TRUE(animation->isPlaying());
  EXPECT_TRUE(playsLoops(DemoAnimation::kLoopsWhenSeen + 1)) << "more loops than it plays unhovered";
  pointerOverCard(false);
  EXPECT_TRUE(rests());
}

// What brings a resting animation back into a user's sight; each plays the loops again.
struct DemoSightCase {
  const char* name;
  std::function<void(QWidget* window, HomeScreenPage* page, QScrollArea* scroll)> leave;
  std::function<void(QWidget* window, HomeScreenPage* page, QScrollArea* scroll)> comeBack;
};

class DemoAnimationSight : public DemoAnimationTest, public ::testing::WithParamInterface<DemoSightCase> {};

TEST_P(DemoAnimationSight, ARestingAnimationPlaysItsLoopsAgainWhenSeenAgain) {
  ASSERT_TRUE(movesOn());
  ASSERT_TRUE(rests());
  GetParam().leave(window(), page, scroll);
  ASSERT_FALSE(animation->isPlaying());
  GetParam().comeBack(window(), page, scroll);
  EXPECT_TRUE(waitUntil([&] { return animation->isPlaying(); }));
  EXPECT_TRUE(playsLoops(DemoAnimation::kLoopsWhenSeen - 1));
  EXPECT_TRUE(rests());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DemoAnimationSight,
    ::testing::Values(DemoSightCase{"WindowRestored",
                                    [](QWidget* w, HomeScreenPage*, QScrollArea*) { w->showMinimized(); },
                                    [](QWidget* w, HomeScreenPage*, QScrollArea*) { w->showNormal(); }},
                      DemoSightCase{"WindowMadeActive", [](QWidget*, HomeScreenPage*, QScrollArea*) {},
                                    [](QWidget* w, HomeScreenPage*, QScrollArea*) {
                                      QEvent activate(QEvent::WindowActivate);
                                      QApplication::sendEvent(w, &activate);
                                    }},
                      DemoSightCase{"PageShownAgain", [](QWidget*, HomeScreenPage* p, QScrollArea*) { p->hide(); },
                                    [](QWidget*, HomeScreenPage* p, QScrollArea*) { p->show(); }},
                      DemoSightCase{"ScrolledBackIntoView",
                                    [](QWidget* w, HomeScreenPage* p, QScrollArea* s) {
                                      w->resize(w->width(), 300);
                                      s->verticalScrollBar()->setValue(0);
                                      auto* shown = p->findChild<DemoAnimation*>();
                                      waitUntil([&] { return shown->visibleRegion().isEmpty(); });
                                    },
                                    [](QWidget*, HomeScreenPage* p, QScrollArea* s) {
                                      s->ensureWidgetVisible(p->findChild<DemoAnimation*>());
                                    }}),
    [](const ::testing::TestParamInfo<DemoSightCase>& info) { return std::string(info.param.name); });

// On a real X screen each frame on the screen must be the frame the widget is at, exactly as it
// paints it, and a widget stacked over the animation must stay on top.
class DemoAnimationOnX : public DemoAnimationTest {
 protected:
  void SetUp() override {
    if (!screen_driver::onXServer()) GTEST_SKIP() << "needs a real X screen";
    DemoAnimationTest::SetUp();
  }

  // The widget's area as the screen shows it now.
  QImage onScreen(const QWidget* widget) const {
    return screen_driver::grabFromScreen(window()).copy(screen_driver::rectInWindow(widget)).convertToFormat(QImage::Format_RGB32);
  }
  static QImage painted(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Compares what the screen shows of the animation with what it paints, at `frames` different
  // frames; false at the first that differs. `part` limits the comparison (the whole widget
  // when empty).
  bool screenShowsEachFrame(size_t frames, QRect part = {}) {
    if (part.isEmpty()) part = animation->rect();
    std::set<int> compared;
    bool same = true;
    const bool done = waitUntil([&] {
      const int frame = animation->currentFrame();
      // No event is served between the two pictures: the frame cannot move on in between.
      const QImage shown = onScreen(animation).copy(part);
      const QImage expected = painted(animation).copy(part);
      if (shown != expected) {
        same = false;
        return true;
      }
      compared.insert(frame);
      return compared.size() >= frames;
    });
    return done && same;
  }
};

TEST_F(DemoAnimationOnX, EachFrameOnTheScreenIsTheFrameItIsAt) {
  ASSERT_TRUE(movesOn());
  EXPECT_TRUE(screenShowsEachFrame(4));
}

TEST_F(DemoAnimationOnX, AWidgetStackedOverTheAnimationStaysOnTop) {
  ASSERT_TRUE(movesOn());
  // A plain red box over the left half of the animation, as an in-window overlay would be.
  QWidget cover(page);
  cover.setAutoFillBackground(true);
  QPalette red = cover.palette();
  red.setColor(QPalette::Window, Qt::red);
  cover.setPalette(red);
  const QRect area = screen_driver::rectInWindow(animation);
  cover.setGeometry(QRect(page->mapFrom(window(), area.topLeft()), QSize(area.width() / 2, area.height())));
  cover.show();
  cover.raise();
  ASSERT_TRUE(movesOn());
  ASSERT_TRUE(movesOn());

  const QImage shown = onScreen(animation);
  const QRect left(0, 0, area.width() / 2, area.height());
  int redPixels = 0;
  for (int y = left.top(); y <= left.bottom(); y += 7) {
    for (int x = left.left(); x <= left.right(); x += 7) redPixels += shown.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
  }
  const int samples = ((left.height() + 6) / 7) * ((left.width() + 6) / 7);
  EXPECT_EQ(redPixels, samples) << "the box stays over the animation";
  // The uncovered half still shows each frame.
  EXPECT_TRUE(screenShowsEachFrame(3, QRect(area.width() / 2, 0, area.width() - area.width() / 2, area.height())));
}
