// Measures the outputs history against a database of 10,000 stored outputs: the first page
// (rows and count queries), paging on to the 50th page through the controller, and the same
// through the page itself (lazy rows, scroll view), including single scroll steps deep in the
// list. Run by hand: build-bench/bin/bench_history_paging
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "app_components.h"
#include "models/app_database.h"
#include "models/output_file.h"
#include "providers/theme_provider.h"
#include "screens/output_list/history_list.h"
#include "screens/output_list/output_list_controller.h"
#include "screens/output_list/output_list_page.h"
#include "utils/cache/cache.h"
#include "utils/json_read.h"
#include "widgets/sliver_scroll_view.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRows = 10000;
constexpr int kPages = 50;
const TaskFrom kOrigins[] = {TaskFrom::videoConverter, TaskFrom::videoCompressor, TaskFrom::audioConverter,
                             TaskFrom::imageResizer, TaskFrom::gifMaker};

// Nanoseconds to milliseconds: 2,500,000 gives 2.5.
double ms(qint64 ns) { return static_cast<double>(ns) / 1e6; }

// Takes a copy, so the caller's samples keep their order of measurement. Needs at least one value;
// for an even count it takes the upper of the two middle ones, so 20 samples give the one at index
// 10.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Writes the rows straight into the app's database file over a second connection. False when the
// file does not open or an insert fails; main then stops with exit code 1.
bool fill() {
  // The schema exists once the app's connection has run its first statement.
  QCoro::waitFor(Cache::database().getTotalHistoryCount(TaskFrom::all));
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("filler"));
  db.setDatabaseName(Cache::dataFolder() + QStringLiteral("/output_files.sqlite"));
  if (!db.open()) return false;
  // One transaction holds all the inserts: without it SQLite would commit each of the 10,000 rows
  // on its own. Other connections see the rows only after the commit below.
  db.transaction();
  QSqlQuery insert(db);
  insert.prepare(QStringLiteral(
      "INSERT INTO all_output_files (data, file_id, task_from, created_at) VALUES (?, ?, ?, ?)"));
  const qint64 base = 1700000000;
  for (int i = 0; i < kRows; ++i) {
    // The origins take turns, so each of the five gets 2,000 rows, spread evenly over time.
    const TaskFrom from = kOrigins[i % 5];
    OutputFile file(from, MediaInformation(), QStringLiteral("/media/in/clip_%1.mov").arg(i), OutputStatus::success);
    file.outputPath = QStringLiteral("/media/out/clip_%1.mp4").arg(i);
    // Each row is one second newer than the one before, so no two share a time. Read newest first,
    // page 1 holds clips 9999 to 9990 and page 50, at offset 490, clips 9509 to 9500.
    file.lastRun = QDateTime::fromSecsSinceEpoch(base + i);
    file.timeTook = std::chrono::seconds(3);
    // Values are bound by position: these four calls must keep the order of the columns in the
    // statement. After exec() the next addBindValue starts again at the first placeholder.
    insert.addBindValue(QString::fromStdString(file.toJson().dump()));
    insert.addBindValue(file.id);
    insert.addBindValue(taskFromText(from));
    insert.addBindValue(base + i);
    if (!insert.exec()) {
      std::fprintf(stderr, "insert failed: %s\n", qPrintable(insert.lastError().text()));
      return false;
    }
  }
  db.commit();
  db.close();
  return true;
}

// Handles this thread's events until `done` holds, without sleeping between rounds, so a measured
// time is not stretched by a fixed wait. There is no time limit: `done` must be something that
// will come true.
void runUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

int main(int argc, char** argv) {
  // Both variables must be set before what reads them: the platform plugin is chosen while
  // QApplication is constructed. A platform the caller has already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Declared before `app`, so it is destroyed after it: the temporary folder stays until the
  // application object is gone.
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  QApplication app(argc, argv);
  installAppComponents();
  QCoro::waitFor(Cache::init());

  QElapsedTimer timer;
  // The fill time includes the first count query in fill(), which brings the schema into being.
  timer.start();
  if (!fill()) return 1;
  std::printf("filled %d rows in %.0f ms\n", kRows, ms(timer.nsecsElapsed()));

  // The two queries alone, at the first and at the 50th page.
  {
    std::vector<double> first, fiftieth, count;
    for (int run = 0; run < 20; ++run) {
      // Each sample is the caller's whole wait, from asking for the rows to having them back; the
      // next block splits that time into its parts.
      timer.restart();
      QCoro::waitFor(Cache::database().getHistory(0, TaskFrom::all));
      first.push_back(ms(timer.nsecsElapsed()));
      timer.restart();
      // Page 50 starts after 49 full pages: with ten rows each, that is offset 490.
      QCoro::waitFor(Cache::database().getHistory((kPages - 1) * OutputListController::kPageSize, TaskFrom::all));
      fiftieth.push_back(ms(timer.nsecsElapsed()));
      timer.restart();
      QCoro::waitFor(Cache::database().getTotalHistoryCount(TaskFrom::all));
      count.push_back(ms(timer.nsecsElapsed()));
    }
    std::printf("database: rows of page 1 median %.2f ms, rows of page %d median %.2f ms, count median %.2f ms\n",
                median(first), kPages, median(fiftieth), median(count));
  }

  // Where a page's time goes: the statements alone on a connection of this thread, decoding the
  // ten rows' JSON, and one trip to the database thread and back with nothing to do.
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
    db.setDatabaseName(Cache::dataFolder() + QStringLiteral("/output_files.sqlite"));
    db.open();
    const auto sqlMs = [&](const QString& sql, QStringList* data = nullptr) {
      QElapsedTimer one;
      one.start();
      QSqlQuery query(db);
      query.exec(sql);
      // SQLite produces rows as they are stepped through, so the result must be read to its end
      // for the time to count all of it. Only a call that passes `data` also pays for fetching the
      // text column.
      while (query.next()) {
        if (data) *data << query.value(QStringLiteral("data")).toString();
      }
      return ms(one.nsecsElapsed());
    };
    // The id settles the order of rows with equal times, so a page's content is definite. For a
    // later page SQLite still walks over the skipped rows: 490 of them before the ten of page 50.
    const QString order = QStringLiteral("SELECT * FROM all_output_files ORDER BY created_at DESC, id DESC LIMIT 10 OFFSET %1");
    std::vector<double> first, fiftieth, count, decode, trip;
    for (int run = 0; run < 20; ++run) {
      QStringList data;
      first.push_back(sqlMs(order.arg(0), &data));
      fiftieth.push_back(sqlMs(order.arg((kPages - 1) * OutputListController::kPageSize)));
      count.push_back(sqlMs(QStringLiteral("SELECT COUNT(*) AS c FROM all_output_files")));
      QElapsedTimer one;
      one.start();
      // Decodes the texts that the page 1 query of this same run collected; the resulting objects
      // are dropped, as only the time counts.
      for (const QString& text : data) OutputFile::fromJson(Json::parse(text.toStdString()));
      decode.push_back(ms(one.nsecsElapsed()));
      one.restart();
      QCoro::waitFor(Cache::database().getTotalPlaygroundsCount());  // an empty table: the trip alone
      trip.push_back(ms(one.nsecsElapsed()));
    }
    std::printf("where it goes: page 1 rows SQL %.2f ms, page %d rows SQL %.2f ms, count SQL %.2f ms, "
                "decoding 10 rows %.2f ms, one trip to the database thread %.2f ms (medians)\n",
                median(first), kPages, median(fiftieth), median(count), median(decode), median(trip));
  }
  // Comes after the block's end because the connection must have no QSqlDatabase or QSqlQuery left
  // using it when it is removed.
  QSqlDatabase::removeDatabase(QStringLiteral("direct"));

  // First page through the controller: rows query and count query.
  std::vector<double> firsts;
  // A new controller for each run: one kept across runs would go on to its next page instead of
  // loading the first again.
  for (int run = 0; run < 20; ++run) {
    OutputListController controller(Cache::database(), nullptr, 0ms);
    timer.restart();
    QCoro::waitFor(controller.getHistory());
    firsts.push_back(ms(timer.nsecsElapsed()));
  }
  std::printf("controller, first page (10 of %d rows, + count): median %.2f ms\n", kRows, median(firsts));

  // Paging on to the 50th page.
  {
    // One controller for all the pages here, so each getHistory() call loads the page after the
    // last. The printed row count shows whether they all came: 50 pages of ten make 500.
    OutputListController controller(Cache::database(), nullptr, 0ms);
    std::vector<double> pages;
    timer.restart();
    for (int p = 0; p < kPages; ++p) {
      QElapsedTimer one;
      one.start();
      QCoro::waitFor(controller.getHistory());
      pages.push_back(ms(one.nsecsElapsed()));
    }
    std::printf("controller, pages 1-%d: total %.1f ms, median page %.2f ms, page %d %.2f ms, rows %lld\n", kPages,
                ms(timer.nsecsElapsed()), median(pages), kPages, pages.back(),
                static_cast<long long>(controller.history().size()));
  }

  // The page itself: the first page on screen, then scrolling to the end until page 50.
  {
    auto* scope = new QWidget;
    // Restarted before the page is constructed, so the figure covers building the widgets, showing
    // them and loading the first rows.
    timer.restart();
    auto* page = new OutputListPage(nullptr, Cache::database(), nullptr, 0ms, scope);
    auto* layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    ThemeProvider holder(Fh::darkSet(), scope);
    holder.resize(610, 620);
    holder.show();
    OutputListController* controller = page->controller();
    // Nothing here asks for the rows; the page loads them itself while events run. The page number
    // is checked too, because "not loading" alone could also hold before the load has begun.
    runUntil([&] { return controller->page() == 1 && !controller->isLoading(); });
    QCoreApplication::processEvents();
    std::printf("page, first page shown: %.1f ms (built rows %d)\n", ms(timer.nsecsElapsed()),
                page->historyList()->builtRowCount());

    SliverScrollView* scroll = page->scrollView();
    std::vector<double> steps;
    timer.restart();
    // From page 1 to page 50 takes 49 rounds. Each jumps to the current end of the list, which
    // moves further down as rows are added, so the maximum is read anew every time.
    while (controller->page() < kPages) {
      const int before = controller->page();
      QElapsedTimer one;
      one.start();
      scroll->setScrollOffset(scroll->maxScrollOffset());
      runUntil([&] { return !controller->isLoading(); });
      QCoreApplication::processEvents();
      steps.push_back(ms(one.nsecsElapsed()));
      // Without a new page after the wait, another jump to the end would change nothing: leaving
      // here keeps the loop from running for ever.
      if (controller->page() == before) break;
    }
    std::printf("page, scrolled to page %d: total %.1f ms, median load+layout %.2f ms, last %.2f ms; "
                "rows %d, built %d\n",
                controller->page(), ms(timer.nsecsElapsed()), median(steps), steps.back(),
                page->historyList()->rowCount(), page->historyList()->builtRowCount());

    // Scrolling back up through the loaded rows, 100 at a time: each step lays out and builds
    // the rows coming into view.
    std::vector<double> layouts;
    // Holds layout and painting together, since the same timer runs on past the layout sample;
    // painting alone is the difference between the two.
    std::vector<double> frames;
    // The maximum is read once, at the start. With a maximum of 1000 the offsets would be 999, 899
    // and so on down to 99, ten steps in all.
    for (int offset = scroll->maxScrollOffset() - 1; offset > 0; offset -= 100) {
      QElapsedTimer one;
      one.start();
      scroll->setScrollOffset(offset);  // layout, rows built and released
      layouts.push_back(ms(one.nsecsElapsed()));
      QCoreApplication::processEvents();  // painting
      frames.push_back(ms(one.nsecsElapsed()));
    }
    std::printf("page, %zu scroll steps of 100 px up through %d rows: layout median %.3f ms (worst %.3f), "
                "with painting median %.3f ms (worst %.3f)\n",
                frames.size(), page->historyList()->rowCount(), median(layouts),
                *std::max_element(layouts.begin(), layouts.end()), median(frames),
                *std::max_element(frames.begin(), frames.end()));
  }

  // The same controller figures without the history indexes, as files had them before: every
  // page and count then reads (and sorts) the whole table.
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dropper"));
    db.setDatabaseName(Cache::dataFolder() + QStringLiteral("/output_files.sqlite"));
    db.open();
    QSqlQuery drop(db);
    // Dropping the indexes changes the file for everyone who uses it, so this has to follow every
    // measurement that relies on them.
    drop.exec(QStringLiteral("DROP INDEX all_output_files_by_time"));
    drop.exec(QStringLiteral("DROP INDEX all_output_files_by_origin_and_time"));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("dropper"));
  {
    std::vector<double> firsts;
    for (int run = 0; run < 10; ++run) {
      OutputListController controller(Cache::database(), nullptr, 0ms);
      timer.restart();
      QCoro::waitFor(controller.getHistory());
      firsts.push_back(ms(timer.nsecsElapsed()));
    }
    OutputListController controller(Cache::database(), nullptr, 0ms);
    // Overwritten by each page, so only the time of the 50th is left to print; the earlier calls
    // serve to bring the controller there.
    double last = 0;
    for (int p = 0; p < kPages; ++p) {
      QElapsedTimer one;
      one.start();
      QCoro::waitFor(controller.getHistory());
      last = ms(one.nsecsElapsed());
    }
    std::printf("without the indexes: controller first page median %.2f ms, page %d %.2f ms\n", median(firsts), kPages,
                last);
  }
  Cache::resetForTesting();
  return 0;
}
