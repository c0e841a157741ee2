/*
 * Drives the complete output page in an exposed window, on top of a real task provider and the
 * history database, and checks what ends up on screen. A test usually stores its rows first, calls
 * show() to build the page and then settle() to let the first load finish, since reading the
 * widgets earlier would race with that load. After that it acts through clicks, scrolling, the
 * controller, the provider or a refresh notifier, and compares the list, the heading, the delete
 * button and the empty card. Deletes and refreshes finish later than the call that starts them, so
 * those checks poll with waitUntil().
 */
#include <chrono>
#include <memory>

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "outputs/outputs_test_support.h"
#include "models/image_info_x.h"
#include "providers/feedback.h"
#include "providers/screen_registry.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/output_list/empty_history_card.h"
#include "screens/output_list/history_bar.h"
#include "screens/output_list/history_checkbox.h"
#include "screens/output_list/history_list.h"
#include "screens/output_list/output_list_controller.h"
#include "screens/output_list/output_list_page.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/window.h"
#include "widgets/activity_indicator.h"
#include "widgets/hover_icon_button.h"
#include "widgets/my_sliver_navigation_bar.h"
#include "widgets/output_widgets/output_list_tile.h"
#include "widgets/popup_menus/task_from_popup.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/text_label.h"
#include "worker/task_status_message.h"
#include "worker/worker_ports.h"

namespace {

using namespace std::chrono_literals;
using outputs_test::OutputsTest;
using outputs_test::waitUntil;

class PageTest : public OutputsTest {
 protected:
  // The base fixture is set up first and torn down last, so the provider lives entirely inside the
  // environment the base prepares.
  void SetUp() override {
    OutputsTest::SetUp();
    provider = std::make_unique<TaskProvider>(std::make_shared<RecordingFeedback>());
  }
  void TearDown() override {
    // The widget tree has to go before the provider: the page was built with a raw pointer to it,
    // and a page outliving it would be left with a dangling one. After this line `page` dangles
    // too.
    holder.reset();
    provider.reset();
    OutputsTest::TearDown();
  }

  // The page reloads its history when `refresh` changes (the run's own notifier by default).
  OutputListPage* show(const Fh& set = Fh::darkSet(), RefreshNotifier* refresh = &Cache::refreshNotifier()) {
    auto* scope = new QWidget;
    // The provider is attached to `scope` before the page is created as a child of it, so it is
    // already in place while the page's constructor runs.
    TaskProviderBase::provide(scope, provider.get());
    page = new OutputListPage(provider.get(), Cache::database(), refresh, 0ms, scope);
    auto* layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    holder = std::make_unique<ThemeProvider>(set, scope);
    holder->resize(610, 620);
    holder->show();
    // EXPECT rather than ASSERT, because the fatal macros contain a plain `return;` and don't
    // compile in a function that returns a value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(holder.get()));
    return page;
  }

  // A failed ASSERT leaves just this helper, not the calling test, which then carries on with a
  // page that is still loading. Needs show() to have been called, as `page` is null before.
  void settle() { ASSERT_TRUE(waitUntil([&] { return !page->controller()->isLoading(); })); }

  std::unique_ptr<TaskProvider> provider;
  std::unique_ptr<ThemeProvider> holder;
  // Not an owner: the pointer is good while `holder` lives, and each show() replaces it.
  OutputListPage* page = nullptr;
};

TEST_F(PageTest, TheShellGetsThisPageForTheOutputScreenId) {
  ASSERT_TRUE(ScreenRegistry::instance().hasPage("output"));
  QWidget scope;
  TaskProviderBase::provide(&scope, provider.get());
  // Declared after `scope`, so it is destroyed first. A QWidget removes itself from its parent
  // when deleted, which keeps `scope` from deleting the page a second time.
  std::unique_ptr<QWidget> created(provider->getCurrentScreen("output", &scope));
  EXPECT_NE(qobject_cast<OutputListPage*>(created.get()), nullptr);
}

TEST_F(PageTest, AnEmptyHistoryShowsTheCardUnderTheTitleBar) {
  show();
  settle();
  EXPECT_EQ(page->navigationBar()->leading()->property("takesBarFontSize").toBool(), true);
  EXPECT_EQ(static_cast<TextLabel*>(page->navigationBar()->leading())->label(), "Outputs");
  EXPECT_EQ(static_cast<TextLabel*>(page->navigationBar()->largeTitle())->label(), "History & currently running tasks");
  EXPECT_TRUE(page->emptyCard()->isVisible());
  EXPECT_FALSE(page->spinner()->isVisible());
  EXPECT_EQ(page->historyBar()->heading()->label(), "Recent");
  EXPECT_FALSE(page->historyBar()->deleteButton()->isVisible());
}

TEST_F(PageTest, RowsAreBuiltLazilyAndTheEndOfTheViewLoadsTheNextPage) {
  storeMixedHistory();
  // The mixed history has 25 rows; these 35 older ones bring the total to 60, exactly six pages of
  // ten.
  for (int i = 0; i < 35; ++i) store(finished(TaskFrom::videoMerger, 100 + i, QStringLiteral("old%1").arg(i)));
  show();
  settle();
  EXPECT_FALSE(page->emptyCard()->isVisible());
  HistoryList* list = page->historyList();
  EXPECT_EQ(list->rowCount(), 10);
  SliverScrollView* scroll = page->scrollView();
  // show() has loaded page one, so five rounds reach row 60. The sixth asks for a page past the
  // end, and the page number checked below must still be 6.
  for (int loads = 0; loads < 6; ++loads) {
    scroll->setScrollOffset(scroll->maxScrollOffset());
    settle();
    // Lets posted layout work run, so that the next round reads a maxScrollOffset() that takes the
    // new rows into account.
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(list->rowCount(), 60);
  EXPECT_EQ(page->controller()->page(), 6);
  // Only the rows near the viewport exist as widgets.
  EXPECT_GT(list->builtRowCount(), 0);
  // A loose bound on purpose: it proves that not all 60 rows are built without tying the test to
  // an exact row height or viewport size.
  EXPECT_LT(list->builtRowCount(), 40);
  EXPECT_NE(list->tileFor(page->controller()->history().last().id), nullptr);
  EXPECT_EQ(list->tileFor(page->controller()->history().first().id), nullptr);
  // Back at the top, the first rows are built again.
  scroll->setScrollOffset(0);
  QCoreApplication::processEvents();
  EXPECT_NE(list->tileFor(page->controller()->history().first().id), nullptr);
}

TEST_F(PageTest, WithoutACompositorTheCollapsedTitleBarHidesTheRowsUnderIt) {
  storeMixedHistory();
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    SCOPED_TRACE(set->isDark() ? "dark" : "light");
    // This setting is not tied to one page, so it is changed before the page is shown and put back
    // at the end of the round.
    setWindowIsTranslucent(false);
    show(*set);
    settle();
    // Rows have scrolled up under the collapsed bar.
    page->scrollView()->setScrollOffset(400);
    QCoreApplication::processEvents();
    MySliverNavigationBar* bar = page->scrollView()->navigationBar();
    ASSERT_FALSE(bar->showLargeTitle());
    ASSERT_EQ(bar->height(), 44);
    // The grabbed image is in device pixels while widget positions are logical, hence the
    // multiplication by the ratio below. At a ratio of 2 with the bar at the origin, point (160,
    // 1) is read from pixel (320, 2).
    const QImage shot = holder->grab().toImage();
    const QColor expected = MySliverNavigationBar::defaultBackgroundColor(*set);
    const QPoint origin = bar->mapTo(holder.get(), QPoint(0, 0));
    // Right of the title and above the hairline: nothing but the bar's own colour.
    int other = 0;
    // With a bar 44 high this scans y from 1 to 41, and x from 160 up to 11 short of the width.
    // rgb() ignores alpha, so the comparison is of colour alone.
    for (int y = 1; y < bar->height() - 2; ++y) {
      for (int x = 160; x < bar->width() - 10; ++x) {
        if (shot.pixelColor((origin + QPoint(x, y)) * shot.devicePixelRatio()).rgb() != expected.rgb()) ++other;
      }
    }
    EXPECT_EQ(other, 0);
    setWindowIsTranslucent(true);
    // Destroys this round's window before the next round builds one with the other colour set.
    holder.reset();
  }
}

TEST_F(PageTest, TickingRowsShowsTheCountAndTheDeleteButton) {
  const QStringList ids = storeMixedHistory();
  show();
  settle();
  HistoryCheckbox* box = page->historyList()->checkboxFor(ids[0]);
  ASSERT_NE(box, nullptr);
  // An explicit position, since mouseClick() would otherwise press the centre of the widget.
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(12, 25));
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(page->historyBar()->heading()->label(), "Selected items (1)");
  EXPECT_TRUE(page->historyBar()->deleteButton()->isVisible());
  QTest::mouseClick(page->historyBar()->selectAllButton(), Qt::LeftButton);
  // The count covers every stored row, not the ten that are listed, and the row ticked before is
  // not added on top.
  EXPECT_EQ(page->historyBar()->heading()->label(), "Selected items (25)");
  EXPECT_TRUE(page->historyBar()->selectAllButton()->currentFill() == QColor::fromRgba(kAccentColor));
  QTest::mouseClick(page->historyBar()->deleteButton(), Qt::LeftButton);
  // Rows leave the database after the click has returned, so the stored count is polled before the
  // card is checked.
  EXPECT_TRUE(waitUntil([] { return storedCount() == 0; }));
  EXPECT_TRUE(page->emptyCard()->isVisible());
}

TEST_F(PageTest, NewOutputsAppearAtTheTopWhileEveryToolIsListed) {
  storeMixedHistory();
  show();
  settle();
  const OutputFile fresh = finished(TaskFrom::videoMerger, -30, QStringLiteral("fresh"));
  store(fresh);
  Cache::refreshNotifier().setValue(Cache::refreshNotifier().value() + 1);
  // Waits for the row itself: isLoading() could still be false if the fetch had not begun. Calling
  // first() is fine here because ten rows are already listed.
  ASSERT_TRUE(waitUntil([&] { return page->controller()->history().first().id == fresh.id; }));
  settle();
  EXPECT_NE(page->historyList()->tileFor(fresh.id), nullptr);
}

TEST_F(PageTest, TheFilterMenuReloadsTheHistoryForOneTool) {
  storeMixedHistory();
  show();
  settle();
  page->controller()->changeFilter(TaskFrom::imageResizer);
  EXPECT_EQ(page->historyBar()->filterPopup()->faceText(), "Image Resizer");
  settle();
  // The 25 mixed rows cycle through four origins, so the first origin has 7 rows and each of the
  // others 6.
  EXPECT_EQ(page->historyList()->rowCount(), 6);
}

TEST_F(PageTest, TheSectionsFollowTheStateHolder) {
  auto queued = std::make_shared<OutputFile>(TaskFrom::videoCompressor, MediaInformation(), "/in/q.mp4",
                                             OutputStatus::inQueue);
  provider->outputs.insert(queued);
  show();
  settle();
  EXPECT_EQ(page->findChildren<OutputListTile*>().size(), 1);
  // The provider shares this very object, so the new status is visible to it at once, but the page
  // has to be told through notify().
  queued->status = OutputStatus::failed;
  provider->notify({"outputList"});
  QCoreApplication::processEvents();
  ASSERT_TRUE(waitUntil([&] {
    for (OutputListTile* tile : page->findChildren<OutputListTile*>()) {
      if (tile->isVisible() && tile->retryButton()) return true;
    }
    return false;
  }));
}

// At 100 % the finished task's row takes over from the running one: "No history found." is never
// shown in between, neither while the record is being stored nor while the reload of the history
// is held back (here by a notifier the test fires).
TEST_F(PageTest, AFinishedTasksRowTakesOverFromTheRunningOneWithNoEmptyHistoryBetween) {
  putSetting("sendData", false);
  auto running = std::make_shared<OutputFile>(TaskFrom::imageResizer, MediaInformation(), "/media/in/photo.png",
                                              OutputStatus::running);
  provider->outputs.insert(running);
  provider->runningId = running->id;
  provider->queuedCount = 1;
  // The page listens to this notifier instead of the run's own one, so storing the record can't
  // reload the history until the test changes `gate`.
  RefreshNotifier gate;
  show(Fh::darkSet(), &gate);
  settle();
  ASSERT_TRUE(page->emptyCard()->isVisible());  // nothing stored yet: the running row only

  bool emptyShown = false;
  // The flag stays set once the card has been seen, so even a brief appearance between two signals
  // fails the check at the end.
  const auto look = [&] { emptyShown = emptyShown || page->emptyCard()->isVisible(); };
  // Connected after the page was built: Qt calls slots in connection order, so `look` sees the
  // state left by slots the page connected earlier. With `page` as context the connection ends
  // when the page is destroyed.
  QObject::connect(provider.get(), &TaskProviderBase::changed, page, look);
  QObject::connect(page->controller(), &OutputListController::changed, page, look);
  // The record gets its picture while it is stored, after its row went up.
  QObject::connect(provider.get(), &TaskProviderBase::changed, page, [&] {
    if (running->status == OutputStatus::success && !running->thumbnailPath) running->thumbnailPath = "/media/out/photo.jpg";
  });
  const int stored = Cache::refreshNotifier().value();
  provider->statusReceivePort->sendPort().send(
      TaskStatusMessage::magickSuccess(running->id, 10, scratch() + "/photo_(1).png", ImageInfoX()));
  QCoreApplication::processEvents();
  EXPECT_FALSE(page->emptyCard()->isVisible());
  ASSERT_FALSE(page->controller()->history().isEmpty());
  // The row is listed before any reload, as `gate` has not changed yet.
  EXPECT_EQ(page->controller()->history().first().id, running->id);

  // Stored and gone from this run's tasks; the page has not reloaded yet.
  ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty() && Cache::refreshNotifier().value() != stored; }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(page->emptyCard()->isVisible());
  EXPECT_NE(page->historyList()->tileFor(running->id), nullptr);

  gate.setValue(gate.value() + 1);
  settle();
  ASSERT_EQ(page->controller()->history().size(), 1);  // the stored row in its place
  EXPECT_EQ(page->controller()->history().first().id, running->id);
  EXPECT_EQ(page->controller()->totalCount(), 1);
  ASSERT_NE(page->historyList()->tileFor(running->id), nullptr);
  // The picture was added after the row first went up, so finding it here shows that the tile now
  // displays the stored record rather than the earlier copy.
  EXPECT_EQ(page->historyList()->tileFor(running->id)->outputFile().thumbnailPath, "/media/out/photo.jpg");
  EXPECT_FALSE(emptyShown);
}

}  // namespace
