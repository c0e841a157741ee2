/*
 * Checks the sidebar's entries, above all the outputs entry that turns into a progress display
 * while a batch runs. The formula is tested alone on a table of cases. The fixture then shows the
 * real home window, and the tests drive the entry through the task provider, by its counts and its
 * sample signal, and read back what the entry shows.
 */
#include <optional>

#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_sidebar.h"
#include "shell/shell_test_support.h"
#include "tervik_app.h"
#include "utils/task_helper/statistics.h"
#include "screens/home/output_sidebar_item.h"
#include "widgets/sidebar_item.h"

namespace {

using shell_test::hover;

class SidebarTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The settings come before the root view, because the lookup below needs a home screen and not
    // the setup.
    storeSetUpState();
    app = showRootView();
    provider = app->taskProvider();
    item = app->findChild<HomeScreen*>()->sidebar()->outputsEntry();
  }

  void sample(double percentage) {
    Statistics stats;
    stats.percentage = percentage;
    emit provider->statsStream(stats);
  }
  void counters(int queued, int done) {
    provider->queuedCount = queued;
    provider->doneCount = done;
    // The counts are plain fields; the entry is checked only after this notification has passed
    // them on.
    provider->notify();
  }

  TervikApp* app = nullptr;
  TaskProvider* provider = nullptr;
  OutputSidebarItem* item = nullptr;
};

}  // namespace

TEST(OutputProgressTest, TheBatchProgressFormula) {
  struct Case {
    int done;
    std::optional<double> percentage;
    int queued;
    int kept;
    int expected;
  };
  // The value is (done * 100 + percentage) / queued, rounded. The first row gives (100 + 50) / 4 =
  // 37.5, so 38; the fifth gives 400 / 3, so 133.
  const std::vector<Case> cases = {
      {1, 50, 4, 0, 38},            // 37.5 rounds up
      {0, 50, 1, 0, 50},
      {0, 0.5, 1, 0, 1},            // a half rounds away from zero
      {2, 0, 4, 7, 50},
      {3, 100, 3, 0, 133},          // beyond 100 fills the whole entry
      {0, std::nullopt, 3, 17, 17}, // no sample yet: the kept value
      {2, 40, 0, 12, 12},           // nothing queued: the kept value
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputSidebarItem::progressOf(c.done, c.percentage, c.queued, c.kept), c.expected)
        << c.done << " " << c.percentage.value_or(-1) << " " << c.queued;
  }
}

TEST_F(SidebarTest, TheOutputsEntryShowsTheBatchWhileItRunsAndTheOutputsPageIsClosed) {
  EXPECT_FALSE(item->showsProgress());
  EXPECT_TRUE(item->plainItem()->isVisible());

  counters(4, 1);
  EXPECT_TRUE(item->showsProgress());
  EXPECT_FALSE(item->plainItem()->isVisible());
  EXPECT_EQ(item->lastShownProgress(), 0);  // no sample yet
  EXPECT_EQ(item->badgeText(), "1 / 4");

  sample(50);
  EXPECT_EQ(item->lastShownProgress(), 38);

  // A task finished: the new count with the previous task's last sample.
  counters(4, 2);
  // (200 + 50) / 4 = 62.5, shown as 63. The next sample belongs to the new task and lowers the
  // value: (200 + 10) / 4 = 52.5, shown as 53.
  EXPECT_EQ(item->lastShownProgress(), 63);
  EXPECT_EQ(item->badgeText(), "2 / 4");
  sample(10);
  EXPECT_EQ(item->lastShownProgress(), 53);

  // The outputs page hides the progress and forgets it.
  provider->openScreen("output");
  EXPECT_FALSE(item->showsProgress());
  EXPECT_EQ(item->lastShownProgress(), 0);
  EXPECT_TRUE(item->badgeText().isEmpty());
  provider->openScreen("videoCompressor");
  EXPECT_TRUE(item->showsProgress());
  // Two finished tasks alone do not make 50 here: without a new sample the kept value stays, and
  // that was set back to 0. The sample of 20 then gives 220 / 4 = 55.
  EXPECT_EQ(item->lastShownProgress(), 0);
  sample(20);
  EXPECT_EQ(item->lastShownProgress(), 55);

  counters(0, 0);
  EXPECT_FALSE(item->showsProgress());
  EXPECT_EQ(item->lastShownProgress(), 0);
  sample(90);  // no longer listened to
  EXPECT_EQ(item->lastShownProgress(), 0);
}

TEST_F(SidebarTest, AnEntryIsAccentWhenSelectedTintedWhenHoveredAndClearOtherwise) {
  SidebarItem* entry = app->findChild<HomeScreen*>()->sidebar()->entry("All tools");
  ASSERT_NE(entry, nullptr);
  const Fh& dark = Fh::darkSet();
  EXPECT_EQ(entry->currentFill(), QColor(Qt::transparent));
  EXPECT_EQ(entry->currentIconColor(), QColor::fromRgba(kAccentColor));
  EXPECT_EQ(entry->currentTitleColor(), dark.text);
  hover(entry, true);
  // The hover tint is the theme's text colour at 8 percent opacity in the dark set and 5 percent
  // in the light one.
  EXPECT_EQ(entry->currentFill(), withOpacity(dark.text, 0.08));
  hover(entry, false);
  EXPECT_EQ(entry->currentFill(), QColor(Qt::transparent));
  entry->setSelected(true);
  EXPECT_EQ(entry->currentFill(), QColor::fromRgba(kAccentColor));
  // On the accent fill the icon turns white, as its usual accent colour would not show there.
  EXPECT_EQ(entry->currentIconColor(), QColor(Qt::white));
  EXPECT_EQ(entry->currentTitleColor(), QColor(Qt::white));
  EXPECT_EQ(SidebarItem::hoverTint(Fh::lightSet()), withOpacity(Fh::lightSet().text, 0.05));
}
