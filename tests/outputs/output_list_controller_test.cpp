#include <chrono>
#include <memory>
#include <ostream>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "models/app_database.h"
#include "outputs/outputs_test_support.h"
#include "screens/output_list/output_list_controller.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"

namespace {

using namespace std::chrono_literals;
using outputs_test::awaitTask;
using outputs_test::OutputsTest;
using outputs_test::waitUntil;

QStringList idsOf(const QList<OutputFile>& rows) {
  QStringList ids;
  for (const OutputFile& row : rows) ids << row.id;
  return ids;
}

bool allFrom(const QList<OutputFile>& rows, TaskFrom from) {
  for (const OutputFile& row : rows) {
    if (row.from != from) return false;
  }
  return true;
}

class ControllerTest : public OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    ids = storeMixedHistory();
  }

  std::unique_ptr<OutputListController> make(std::chrono::milliseconds delay = 0ms, bool listen = false) {
    return std::make_unique<OutputListController>(Cache::database(), listen ? &Cache::refreshNotifier() : nullptr,
                                                  delay);
  }

  static void settle(OutputListController& c) { ASSERT_TRUE(waitUntil([&] { return !c.isLoading(); })); }

  // Ids of the rows of `from`, newest first (the mixed history cycles through four origins).
  QStringList idsFrom(TaskFrom from) const {
    QStringList out;
    for (int i = 0; i < ids.size(); ++i) {
      if (mixedOrigins().at(i % 4) == from) out << ids.at(i);
    }
    return out;
  }

  QStringList ids;
};

TEST_F(ControllerTest, PagesOfTenAdvanceTheOffsetAndAnEmptyPageChangesNothing) {
  auto c = make();
  struct Step {
    int rows;
    int page;
    int offset;
  };
  const Step steps[] = {{10, 1, 10}, {20, 2, 20}, {25, 3, 30}, {25, 3, 30}};
  for (const Step& step : steps) {
    awaitTask(c->getHistory());
    EXPECT_EQ(c->history().size(), step.rows);
    EXPECT_EQ(c->page(), step.page);
    EXPECT_EQ(c->offset(), step.offset);
    EXPECT_EQ(c->totalCount(), 25);
    EXPECT_FALSE(c->isLoading());
  }
  EXPECT_EQ(idsOf(c->history()), ids);  // newest first, across pages
}

TEST_F(ControllerTest, RefreshStartsAgainFromTheFirstPage) {
  auto c = make();
  awaitTask(c->getHistory());
  awaitTask(c->getHistory());
  awaitTask(c->getHistory(true));
  EXPECT_EQ(idsOf(c->history()), ids.mid(0, 10));
  EXPECT_EQ(c->page(), 1);
  EXPECT_EQ(c->offset(), 10);
}

TEST_F(ControllerTest, AFilterChangeListsOneToolAndLeavesSelectAll) {
  auto c = make();
  awaitTask(c->getHistory());
  c->toggleSelectAll(true);
  c->changeFilter(TaskFrom::videoCompressor);
  EXPECT_FALSE(c->selectAll());
  EXPECT_TRUE(c->selectedIds().isEmpty());
  settle(*c);
  EXPECT_EQ(idsOf(c->history()), idsFrom(TaskFrom::videoCompressor));
  EXPECT_EQ(c->totalCount(), 6);
  EXPECT_EQ(c->page(), 1);
  EXPECT_EQ(c->offset(), 10);
}

// A filter change while a page loads: the older load is superseded and its rows (of the other
// filter) never reach the list.
TEST_F(ControllerTest, AFilterChangeDuringALoadSupersedesItAndNothingMixes) {
  auto c = make(150ms);
  auto first = c->getHistory();  // all tools, waiting its 150 ms
  ASSERT_TRUE(c->isLoading());
  const int generation = c->generation();
  c->changeFilter(TaskFrom::audioConverter);
  EXPECT_EQ(c->generation(), generation + 1);
  awaitTask(std::move(first));
  settle(*c);
  EXPECT_TRUE(allFrom(c->history(), TaskFrom::audioConverter));
  EXPECT_EQ(idsOf(c->history()), idsFrom(TaskFrom::audioConverter));
  EXPECT_EQ(c->totalCount(), 6);
  EXPECT_EQ(c->page(), 1);
  // The next page of the new filter starts right after its first one: nothing was skipped.
  awaitTask(c->getHistory());
  EXPECT_EQ(c->history().size(), 6);
  EXPECT_EQ(c->page(), 1);
}

TEST_F(ControllerTest, WithoutRefreshALoadDoesNothingWhileAnotherRuns) {
  auto c = make(100ms);
  auto first = c->getHistory();
  awaitTask(c->getHistory());  // returns at once
  EXPECT_TRUE(c->isLoading());
  awaitTask(std::move(first));
  EXPECT_EQ(c->page(), 1);
  EXPECT_EQ(c->history().size(), 10);
}

TEST_F(ControllerTest, NewOutputsGoOnTopOnceAndLaterPagesDropRowsAlreadyListed) {
  auto c = make(0ms, true);
  awaitTask(c->getHistory());
  QStringList fresh;
  for (int i = 0; i < 3; ++i) {
    const OutputFile file = finished(TaskFrom::gifMaker, -10 - i, QStringLiteral("new%1").arg(i));
    store(file);
    fresh.prepend(file.id);
  }
  Cache::refreshNotifier().setValue(Cache::refreshNotifier().value() + 1);
  ASSERT_TRUE(waitUntil([&] { return c->history().size() == 13 && !c->isLoading(); }));
  EXPECT_EQ(idsOf(c->history()), fresh + ids.mid(0, 10));
  EXPECT_EQ(c->totalCount(), 28);
  EXPECT_EQ(c->page(), 1);  // unchanged by new outputs
  // Offset 10 now starts at old row 7: rows 7 to 9 are listed already.
  awaitTask(c->getHistory());
  EXPECT_EQ(idsOf(c->history()), fresh + ids.mid(0, 17));
  awaitTask(c->getHistory());
  awaitTask(c->getHistory());
  EXPECT_EQ(idsOf(c->history()), fresh + ids);
}

TEST_F(ControllerTest, NewOutputsAreFetchedOnlyWhileEveryToolIsListed) {
  auto c = make(0ms, true);
  c->changeFilter(TaskFrom::videoConverter);
  settle(*c);
  const QStringList before = idsOf(c->history());
  store(finished(TaskFrom::videoConverter, -5, QStringLiteral("late")));
  awaitTask(c->fetchNewOne());
  Cache::refreshNotifier().setValue(Cache::refreshNotifier().value() + 1);
  test_support::settle();  // a fetch would have begun by now
  EXPECT_EQ(idsOf(c->history()), before);
  EXPECT_FALSE(c->isLoading());
  // Back to every tool: a fresh first page, the new row on top.
  c->changeFilter(TaskFrom::all);
  settle(*c);
  EXPECT_EQ(c->history().size(), 10);
  EXPECT_EQ(c->history().first().inputPath, "/media/in/late.mov");
}

TEST_F(ControllerTest, NewOutputsOfAFormerFilterAreDroppedAfterAFilterChange) {
  auto c = make();
  awaitTask(c->getHistory());
  auto fetch = c->fetchNewOne();
  c->changeFilter(TaskFrom::imageResizer);
  awaitTask(std::move(fetch));
  settle(*c);
  EXPECT_TRUE(allFrom(c->history(), TaskFrom::imageResizer));
  EXPECT_EQ(c->history().size(), 6);
}

TEST_F(ControllerTest, SelectAllThenDeleteRemovesEveryStoredRowButTheUnticked) {
  auto c = make();
  awaitTask(c->getHistory());
  c->toggleSelectAll(true);
  EXPECT_EQ(c->selectedIds().values(), ids.mid(0, 10));
  EXPECT_EQ(c->historyHeading(), "Selected items (25)");
  c->toggleRowSelection(ids[3], true);
  EXPECT_EQ(c->historyHeading(), "Selected items (24)");
  EXPECT_FALSE(c->isSelected(ids[3]));
  EXPECT_TRUE(c->isSelected(ids[20]));  // not loaded, yet selected
  awaitTask(c->getHistory());
  EXPECT_TRUE(c->selectedIds().contains(ids[15]));  // a later page joins the selection

  c->deleteSelectedRows();
  EXPECT_EQ(idsOf(c->history()), QStringList{ids[3]});
  EXPECT_FALSE(c->selectAll());
  EXPECT_TRUE(c->selectedIds().isEmpty());
  EXPECT_TRUE(c->deselectedIds().isEmpty());
  EXPECT_EQ(c->totalCount(), 25);  // stale until the next load
  ASSERT_TRUE(waitUntil([] { return storedCount() == 1; }));
  awaitTask(c->getHistory(true));
  EXPECT_EQ(idsOf(c->history()), QStringList{ids[3]});
}

TEST_F(ControllerTest, SelectAllUnderAFilterDeletesOnlyThatToolsRows) {
  auto c = make();
  c->changeFilter(TaskFrom::videoConverter);
  settle(*c);
  c->toggleSelectAll(true);
  c->deleteSelectedRows();
  EXPECT_TRUE(c->history().isEmpty());
  ASSERT_TRUE(waitUntil([] { return storedCount() == 25 - 7; }));
  EXPECT_EQ(storedCount(TaskFrom::videoConverter), 0);
}

TEST_F(ControllerTest, UntickingEveryLoadedRowLeavesSelectAllMode) {
  auto c = make();
  awaitTask(c->getHistory());
  c->toggleSelectAll(true);
  for (int i = 0; i < 10; ++i) c->toggleRowSelection(ids[i], true);
  EXPECT_FALSE(c->selectAll());
  EXPECT_TRUE(c->selectedIds().isEmpty());
  EXPECT_TRUE(c->deselectedIds().isEmpty());
  EXPECT_FALSE(c->isSelected(ids[20]));  // rows never loaded are no longer selected
  EXPECT_EQ(c->historyHeading(), "Recent");
}

TEST_F(ControllerTest, TickedRowsAreDeletedOneByOneSelectionAndHeadingFollow) {
  auto c = make();
  awaitTask(c->getHistory());
  c->toggleRowSelection(ids[1], false);
  c->toggleRowSelection(ids[4], false);
  EXPECT_EQ(c->historyHeading(), "Selected items (2)");
  c->toggleRowSelection(ids[4], true);
  c->toggleRowSelection(ids[5], false);
  c->deleteSelectedRows();
  EXPECT_EQ(c->history().size(), 8);
  EXPECT_FALSE(idsOf(c->history()).contains(ids[1]));
  EXPECT_TRUE(idsOf(c->history()).contains(ids[4]));
  EXPECT_EQ(c->historyHeading(), "Recent");
  ASSERT_TRUE(waitUntil([] { return storedCount() == 23; }));
}

TEST_F(ControllerTest, RemovingOneRowDropsItFromTheListTheSelectionAndTheDatabase) {
  auto c = make();
  awaitTask(c->getHistory());
  c->toggleSelectAll(true);
  c->toggleRowSelection(ids[2], true);
  c->removeRow(ids[2]);
  c->removeRow(ids[0]);
  EXPECT_FALSE(c->deselectedIds().contains(ids[2]));
  EXPECT_FALSE(c->selectedIds().contains(ids[0]));
  EXPECT_EQ(c->history().size(), 8);
  ASSERT_TRUE(waitUntil([] { return storedCount() == 23; }));
}

// "Select All" over no rows at all is not on: once every row is gone, by "Remove from history"
// one by one or by "Delete Selected", the box is clear, and ticking it over an empty list leaves
// it clear.
TEST_F(ControllerTest, SelectAllIsOffOnceEveryRowIsGone) {
  for (const bool fromTheMenu : {true, false}) {
    SCOPED_TRACE(fromTheMenu ? "from the menu" : "deleted at once");
    auto c = make();
    // A tool of its own each time: six rows of it are stored.
    c->changeFilter(mixedOrigins().at(fromTheMenu ? 1 : 2));
    settle(*c);
    ASSERT_EQ(c->history().size(), 6);
    c->toggleSelectAll(true);
    if (fromTheMenu) {
      for (const QString& id : idsOf(c->history())) c->removeRow(id);
    } else {
      c->deleteSelectedRows();
    }
    settle(*c);
    EXPECT_TRUE(c->history().isEmpty());
    EXPECT_FALSE(c->selectAll());
    EXPECT_EQ(c->historyHeading(), "Recent");
    c->toggleSelectAll(true);
    EXPECT_FALSE(c->selectAll()) << "nothing to select";
  }
}

struct RemovalCase {
  const char* name;
  QList<int> removed;  // places among the tool's rows, newest first
  bool fromTheMenu;  // one by one with "Remove from history", else ticked and deleted at once
};

void PrintTo(const RemovalCase& removal, std::ostream* out) { *out << removal.name; }

class RemovalTest : public ControllerTest, public ::testing::WithParamInterface<RemovalCase> {};

// Twelve rows of one tool, ten of them listed: after a removal the rest come in by themselves,
// and the next page starts where the listed rows end, neither skipping nor repeating one.
TEST_P(RemovalTest, EveryRemainingMatchIsListed) {
  QStringList matches = idsFrom(TaskFrom::audioConverter);
  for (int i = 0; i < 6; ++i) {
    const OutputFile file = finished(TaskFrom::audioConverter, 100 + i, QStringLiteral("older%1").arg(i));
    store(file);
    matches << file.id;
  }
  auto c = make();
  c->changeFilter(TaskFrom::audioConverter);
  settle(*c);
  ASSERT_EQ(idsOf(c->history()), matches.mid(0, 10));
  QStringList remaining = matches;
  for (const int place : GetParam().removed) {
    const QString& id = matches.at(place);
    remaining.removeAll(id);
    if (GetParam().fromTheMenu) {
      c->removeRow(id);
    } else {
      c->toggleRowSelection(id, false);
    }
  }
  if (!GetParam().fromTheMenu) c->deleteSelectedRows();
  // No scrolling: the list may have become too short to scroll at all.
  settle(*c);
  EXPECT_EQ(idsOf(c->history()).join(' ').toStdString(), remaining.join(' ').toStdString());
  EXPECT_EQ(c->totalCount(), remaining.size());
  // Reaching the end then brings nothing twice.
  awaitTask(c->getHistory());
  EXPECT_EQ(idsOf(c->history()).join(' ').toStdString(), remaining.join(' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Removals, RemovalTest,
                         ::testing::Values(RemovalCase{"TwoTicked", {1, 4}, false},
                                           RemovalCase{"EveryListedRowTicked", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
                                           RemovalCase{"OneFromTheMenu", {0}, true},
                                           RemovalCase{"TheLastListedFromTheMenu", {9, 8}, true}),
                         [](const ::testing::TestParamInfo<RemovalCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ControllerTest, TheSpinnerShowsOnlyWhileLoadingRowsNotYetListed) {
  auto c = make(100ms);
  auto first = c->getHistory();
  EXPECT_TRUE(c->isLoading());
  EXPECT_FALSE(c->showsSpinner());  // nothing counted yet: 0 rows of 0
  EXPECT_TRUE(c->showsEmptyCard());  // also while the first page loads
  awaitTask(std::move(first));
  EXPECT_FALSE(c->showsEmptyCard());
  auto second = c->getHistory();
  EXPECT_TRUE(c->showsSpinner());  // 10 of 25
  awaitTask(std::move(second));
  EXPECT_FALSE(c->showsSpinner());
  awaitTask(c->getHistory());
  auto beyond = c->getHistory();  // everything listed: no spinner while the empty page loads
  EXPECT_TRUE(c->isLoading());
  EXPECT_FALSE(c->showsSpinner());
  awaitTask(std::move(beyond));
}

TEST_F(ControllerTest, ArrivingExactlyAtTheEndLoadsTheNextPage) {
  auto c = make();
  awaitTask(c->getHistory());
  c->onScrollPositionChanged(90, 100);
  EXPECT_FALSE(c->isLoading());
  c->onScrollPositionChanged(100, 100);
  EXPECT_TRUE(c->isLoading());
  settle(*c);
  EXPECT_EQ(c->page(), 2);
}

TEST_F(ControllerTest, AFailedQueryIsReportedAndLaterLoadsStillRun) {
  auto c = make();
  const auto rename = [](const QString& from, const QString& to) {
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "renamer");
      db.setDatabaseName(Cache::dataFolder() + "/output_files.sqlite");
      ASSERT_TRUE(db.open());
      QSqlQuery query(db);
      ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(from, to)))
          << query.lastError().text().toStdString();
      db.close();
    }
    QSqlDatabase::removeDatabase("renamer");
  };
  rename("all_output_files", "hidden_files");
  awaitTask(c->getHistory());
  EXPECT_FALSE(c->isLoading());
  EXPECT_TRUE(c->history().isEmpty());
  EXPECT_TRUE(waitUntil([&] { return !reports->reports.empty(); }));
  rename("hidden_files", "all_output_files");
  awaitTask(c->getHistory());
  EXPECT_EQ(c->history().size(), 10);
}

class EmptyHistoryTest : public OutputsTest {};

TEST_F(EmptyHistoryTest, ShowsTheCardAndNoSpinnerAndEndLoadsChangeNothing) {
  OutputListController c(Cache::database(), nullptr, 0ms);
  awaitTask(c.getHistory());
  EXPECT_TRUE(c.showsEmptyCard());
  EXPECT_FALSE(c.showsSpinner());
  EXPECT_EQ(c.totalCount(), 0);
  EXPECT_EQ(c.page(), 0);
  EXPECT_EQ(c.historyHeading(), "Recent");
}

}  // namespace
