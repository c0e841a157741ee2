/*
 * Checks the list of stored playgrounds at two levels: the controller alone over the database, and
 * the page with its rows, scroll bar and editor opener. Controller tests store documents, await
 * loads and deletes, and compare the controller's fields with what the database still holds. Page
 * tests poll with waitUntil, because rows and sheets turn up some time after the call that causes
 * them. The editor factory is set through a static call and outlasts a test, so the test that
 * registers one puts an empty one back.
 */
#include <algorithm>
#include <chrono>
#include <memory>

#include <QElapsedTimer>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "models/output_file.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/playground_parts.h"
#include "screens/video_editor/playgrounds_list_controller.h"
#include "screens/video_editor/video_editor_home_page.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "video_editor/editor_test_support.h"
#include "video_editor/playgrounds_fixture.h"
#include "widgets/output_widgets/output_summary_registry.h"
#include "widgets/output_widgets/video_editor_subtitle.h"
#include "widgets/overlay_layer.h"
#include "widgets/playground_editor_opener.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/text_label.h"

namespace {

using namespace std::chrono_literals;
using editor_test::idOf;
using editor_test::PlaygroundsPageTest;
using editor_test::PlaygroundsTest;
using editor_test::stored;
using test_support::awaitTask;
using test_support::waitUntil;

TEST_F(PlaygroundsTest, PagesOfTenNewestFirstUntilAllTwentyFiveAreLoaded) {
  storeMany(25);
  auto list = controller(50ms);
  QElapsedTimer timer;
  timer.start();
  awaitTask(list->getHistory());
  // The controller was made with a 50 ms delay, and a load must not finish sooner than that.
  EXPECT_GE(timer.elapsed(), 50);
  ASSERT_EQ(list->loadedPlaygrounds.size(), 10);
  EXPECT_EQ(list->loadedPlaygrounds.first().id, idOf(25));
  EXPECT_EQ(list->totalCount, 25);
  EXPECT_EQ(list->offset, 10);
  awaitTask(list->getHistory());
  awaitTask(list->getHistory());
  awaitTask(list->getHistory());  // nothing more: page and offset stay
  EXPECT_EQ(list->loadedPlaygrounds.size(), 25);
  EXPECT_EQ(list->loadedPlaygrounds.last().id, idOf(1));
  EXPECT_EQ(list->page, 3);
  // The offset grows by a whole page of ten per load, not by the rows received: three loads give
  // 30 although the third brought only 5. The fourth call moves neither page nor offset.
  EXPECT_EQ(list->offset, 30);
  EXPECT_FALSE(list->isLoading);
}

TEST_F(PlaygroundsTest, SelectAllWithTwoUntickedDeletesTwentyThreeIncludingTheNeverLoaded) {
  storeMany(25);
  auto list = controller();
  awaitTask(list->getHistory());
  list->toggleSelectAll(true);
  // The second argument is true while select-all is on; the call then takes the row out of the
  // selection.
  list->toggleRowSelection(idOf(25), true);
  list->toggleRowSelection(idOf(20), true);
  // The count starts from the 25 stored, not from the ten loaded: 25 - 2 = 23.
  EXPECT_EQ(list->heading(), "Selected items (23)");
  EXPECT_FALSE(list->isTicked(idOf(25)));
  EXPECT_TRUE(list->isTicked(idOf(24)));
  awaitTask(list->deleteSelectedRows(nullptr));
  EXPECT_EQ(storedCount(), 2);
  // The first page holds 25 down to 16, so both rows spared, 25 and 20, were already loaded and
  // stay in the list.
  EXPECT_EQ(list->loadedPlaygrounds.size(), 2);
  EXPECT_FALSE(list->isAllSelected);
  EXPECT_TRUE(list->selectedIds.isEmpty());
  EXPECT_EQ(list->heading(), "Recent playgrounds");
  EXPECT_TRUE(feedback->toasts().isEmpty());
}

TEST_F(PlaygroundsTest, UntickingTheLastTickedRowEndsSelectAll) {
  storeMany(2);
  auto list = controller();
  awaitTask(list->getHistory());
  list->toggleSelectAll(true);
  list->toggleRowSelection(idOf(1), true);
  EXPECT_TRUE(list->isAllSelected);
  // With two stored, this unticks the last one: 2 - 2 leaves nothing selected, so select-all goes
  // off and the list of exceptions is emptied. The next toggle, passed false, then starts an
  // ordinary selection of one.
  list->toggleRowSelection(idOf(2), true);
  EXPECT_FALSE(list->isAllSelected);
  EXPECT_TRUE(list->deselectedIds.isEmpty());
  list->toggleRowSelection(idOf(1), false);
  EXPECT_EQ(list->heading(), "Selected items (1)");
}

TEST_F(PlaygroundsTest, TickedRowsAndOneRowAreDeletedFromTheDatabaseFirst) {
  storeMany(5);
  auto list = controller();
  awaitTask(list->getHistory());
  list->toggleRowSelection(idOf(2), false);
  list->toggleRowSelection(idOf(3), false);
  awaitTask(list->deleteSelectedRows(nullptr));
  EXPECT_EQ(storedCount(), 3);
  EXPECT_EQ(list->loadedPlaygrounds.size(), 3);
  // Row 5 was not ticked: a single-row delete takes the id it is given and needs no selection.
  awaitTask(list->deleteRow(idOf(5), nullptr));
  EXPECT_EQ(storedCount(), 2);
  EXPECT_EQ(list->loadedPlaygrounds.size(), 2);
}

TEST_F(PlaygroundsTest, AFailedDeleteIsReportedAndNoRowVanishes) {
  // Nothing here creates the folders above this path, so the deletes and the load below fail. The
  // database is declared before the controller and therefore destroyed after it.
  auto broken = std::make_unique<AppDatabase>(AppDatabase::_openConnection(folder("gone") + "/missing/deeper"));
  PlaygroundsListController list(*broken, feedback, 0ms);
  // The rows are put in by hand, because a load from this database cannot supply them.
  list.loadedPlaygrounds = {stored(1), stored(2)};
  list.toggleRowSelection(idOf(1), false);
  awaitTask(list.deleteSelectedRows(nullptr));
  EXPECT_EQ(list.loadedPlaygrounds.size(), 2);
  // The tick outlives the failed delete, so the same selection can be tried again.
  EXPECT_EQ(list.selectedIds, QStringList({idOf(1)}));
  awaitTask(list.deleteRow(idOf(2), nullptr));
  EXPECT_EQ(list.loadedPlaygrounds.size(), 2);
  EXPECT_EQ(feedback->toasts(), QStringList({"Something went wrong", "Something went wrong"}));
  // A page that cannot load leaves the list as it was.
  awaitTask(list.getHistory());
  EXPECT_EQ(list.loadedPlaygrounds.size(), 2);
  EXPECT_FALSE(list.isLoading);
}

TEST_F(PlaygroundsTest, ASavedEditMovesThePlaygroundToTheTopWithoutADuplicate) {
  storeMany(12);
  auto list = controller();
  awaitTask(list->getHistory());
  // Same id as a stored playground, so the save replaces it. Playground 4 is ninth on the loaded
  // page (12 down to 3), and its lastRun stays at 09:04, behind 09:12 of playground 12; it is the
  // save that brings it to the top.
  VideoEditorOptions edited = stored(4);
  edited.fileName = "edited";
  save(edited);
  awaitTask(list->fetchNewOne());
  ASSERT_EQ(list->loadedPlaygrounds.size(), 10);
  EXPECT_EQ(list->loadedPlaygrounds.first().fileName, "edited");
  EXPECT_EQ(std::count_if(list->loadedPlaygrounds.begin(), list->loadedPlaygrounds.end(),
                          [](const VideoEditorOptions& d) { return d.id == idOf(4); }),
            1);
  // Fetching the newest playground does not count as loading a page, so the next load still asks
  // for the second one.
  EXPECT_EQ(list->page, 1);
  // One that was never loaded joins in front; the loaded ones it pushed off the page stay.
  VideoEditorOptions old = stored(1);
  old.fileName = "old one";
  save(old);
  awaitTask(list->fetchNewOne());
  // The loaded page ended at playground 3, so playground 1 is new to the list: 10 + 1 = 11.
  EXPECT_EQ(list->loadedPlaygrounds.size(), 11);
  EXPECT_EQ(list->loadedPlaygrounds.first().fileName, "old one");
}

// Before, the one unreadable document emptied the whole list.
TEST_F(PlaygroundsTest, AnUnreadableStoredDocumentIsLeftOutAndTheOthersShow) {
  storeMany(3);
  // This document has an id and nothing else, too little to be read as a playground.
  awaitTask(Cache::database().addToPlaygrounds(R"({"id": "broken"})", "broken"));
  auto list = controller();
  awaitTask(list->getHistory());
  EXPECT_EQ(list->loadedPlaygrounds.size(), 3);
  for (const VideoEditorOptions& shown : list->loadedPlaygrounds) EXPECT_NE(shown.id, "broken");
  // The total counts the stored rows, the unreadable one among them: 3 + 1 = 4, though three are
  // shown.
  EXPECT_EQ(list->totalCount, 4);
  EXPECT_FALSE(list->isLoading);
}

TEST_F(PlaygroundsTest, RowsShowNameLengthClipsAndLastUpdate) {
  // Playground 3 has clips of 8 s and 3 s, hence 00:11, and a last run at 09:03.
  const QStringList texts = PlaygroundRow::detailTexts(stored(3));
  EXPECT_EQ(texts, QStringList({"00:11", "2 clip(s)", "Last updated: Dec 14, 2026 09:03 AM"}));
}

TEST_F(PlaygroundsPageTest, TwentyFiveRowsLoadTenAtATimeAsThePageScrollsToItsEnd) {
  storeMany(25);
  // The page was built in SetUp, before these rows were stored. Its own first load is left to end
  // before another is asked for.
  ASSERT_TRUE(waitUntil([&] { return !page->controller()->isLoading; }));
  awaitTask(page->controller()->getHistory());
  ASSERT_TRUE(waitUntil([&] { return rowCount() == 10; }));
  for (int expected : {20, 25}) {
    ASSERT_TRUE(waitUntil([&] {
      QScrollBar* bar = page->scrollView()->verticalScrollBar();
      // Set again on every poll, because the maximum grows as rows are added and reaching the end
      // is what loads the next ten.
      bar->setValue(bar->maximum());
      return rowCount() == expected;
    })) << expected;
  }
  EXPECT_EQ(page->bar()->heading()->label(), "Recent playgrounds");
}

TEST_F(PlaygroundsPageTest, WithNoPlaygroundStoredTheEmptyCardSaysSo) {
  ASSERT_TRUE(waitUntil([&] { return !page->controller()->isLoading; }));
  auto* text = page->findChild<TextLabel*>("emptyPlaygroundsText");
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(waitUntil([&] { return text->isVisible(); }));
  EXPECT_EQ(text->label(), "No recent playgrounds found.");
}

TEST_F(PlaygroundsPageTest, OpeningAPlaygroundWithAMissingFileSaysSo) {
  const QString present = fixtures::videoOnly(folder("media"), "present.mp4", 0.5, QSize(64, 48));
  VideoEditorOptions doc = stored(1, present);
  // No file is written under this name. The other two clips are present, so one missing file is
  // enough to refuse the playground.
  doc.clips.push_back(editor_test::clip(folder("media") + "/moved.mp4", 0, 1000, QSizeF(64, 48)));
  page->openPlayground(doc);
  EXPECT_EQ(feedback->toasts(), QStringList({"Files not found!"}));
  EXPECT_EQ(window->findChild<QWidget*>("playgroundEditorNotAvailable"), nullptr);
}

TEST_F(PlaygroundsPageTest, WithoutTheEditorOpenAndCreateShowTheNotBuiltSheet) {
  // An empty factory means that no editor is available.
  PlaygroundEditorOpener::setFactory({});
  ASSERT_FALSE(PlaygroundEditorOpener::isAvailable());
  page->createPlayground();
  ASSERT_TRUE(waitUntil([&] { return window->findChild<QWidget*>("playgroundEditorNotAvailable") != nullptr; }));
  auto* sheet = window->findChild<QWidget*>("playgroundEditorNotAvailable");
  EXPECT_EQ(sheet->findChild<TextLabel*>("notAvailableText")->label(), "The playground editor is not built yet.");
  const QString present = fixtures::videoOnly(folder("media"), "present.mp4", 0.5, QSize(64, 48));
  page->openPlayground(stored(2, present));
  // The second opening adds a sheet of its own beside the first, hence two.
  ASSERT_TRUE(waitUntil([&] { return window->findChildren<QWidget*>("playgroundEditorNotAvailable").size() == 2; }));
  EXPECT_TRUE(feedback->toasts().isEmpty());
}

TEST_F(PlaygroundsPageTest, ARegisteredEditorGetsAProviderOverTheDocument) {
  QString seenId;
  PlaygroundEditorOpener::setFactory([&](std::unique_ptr<VideoEditorProvider> editor, auto, auto) -> QWidget* {
    seenId = editor->id;
    auto* editorPage = new QWidget;
    editorPage->setObjectName("registeredEditor");
    // Ownership passes from the unique_ptr to the Qt parent, so the provider is deleted along with
    // the editor page.
    editor.release()->setParent(editorPage);
    return editorPage;
  });
  const QString present = fixtures::videoOnly(folder("media"), "present.mp4", 0.5, QSize(64, 48));
  page->openPlayground(stored(7, present));
  // The factory captures seenId by reference, so it must be gone before this test returns.
  PlaygroundEditorOpener::setFactory({});
  EXPECT_EQ(seenId, idOf(7));
  ASSERT_TRUE(waitUntil([&] { return window->findChild<QWidget*>("registeredEditor") != nullptr; }));
}

TEST_F(PlaygroundsPageTest, TheExportSummaryCountsClipsAndShowsTheLength) {
  OutputFile file(TaskFrom::videosPlayground, MediaInformation(), "/out/x.mp4", OutputStatus::inQueue);
  file.videoEditorOptions = stored(3);
  EXPECT_EQ(VideoEditorSubtitle::texts(file, true), QStringList({"2 Clip(s)", "00:11"}));
  file.outputInfo = editor_test::fakeInfo("/out/x.mp4", QSize(1080, 1080), 1, "11.5");
  // A finished file of 11.5 s still reads 00:11; the half second is not rounded up.
  EXPECT_EQ(VideoEditorSubtitle::texts(file, false), QStringList({"2 Clip(s)", "00:11"}));
  std::unique_ptr<QWidget> summary(OutputSummaryRegistry::instance().build(file, false));
  EXPECT_NE(dynamic_cast<VideoEditorSubtitle*>(summary.get()), nullptr);
}

}  // namespace
