/*
 * Runs AppDatabase against a real SQLite file in a temporary folder made anew for each fixture
 * test, and checks how it stores, pages, deletes and reports rows. The tests wait for its
 * coroutine calls with awaitTask and, where the stored form matters, read or alter the same file
 * through a second, plain Qt SQL connection. A recording error handler is installed before the
 * database is made, so reports about unreadable rows can be counted. The file appears only with
 * the first statement, which lets some tests lay down a file of their own beforehand. The last
 * test needs no file and checks the row types alone.
 */
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include "models/app_database.h"
#include "models/clip_model.h"
#include "models/output_file.h"
#include "models/video_editor_options.h"
#include "services/services_test_util.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/media_information.h"

using services_test::awaitTask;

namespace {

// Opens the file beside the database under test, to look at what it wrote.
class RawFile {
 public:
  // Qt keeps connections in a registry shared by the whole process, and adding one under a used
  // name replaces it. The random name lets several of these objects live beside the database under
  // test.
  explicit RawFile(const QString& path) : _name(QUuid::createUuid().toString()) {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", _name);
    db.setDatabaseName(path);
    db.open();
  }
  ~RawFile() {
    {
      // The inner block ends the QSqlDatabase handle before removeDatabase runs; a handle still
      // alive there would make Qt warn that the connection is in use. The false argument keeps the
      // lookup from opening the file again.
      QSqlDatabase db = QSqlDatabase::database(_name, false);
      db.close();
    }
    QSqlDatabase::removeDatabase(_name);
  }
  // Gives the first column of the first row. A failed statement and an empty result both give an
  // invalid QVariant, which toInt() turns into 0.
  QVariant scalar(const QString& sql) {
    QSqlQuery query(QSqlDatabase::database(_name, false));
    if (!query.exec(sql) || !query.next()) return {};
    return query.value(0);
  }
  QStringList column(const QString& sql) {
    QSqlQuery query(QSqlDatabase::database(_name, false));
    QStringList out;
    // A failed statement comes back as a one-entry list holding its SQL, so a comparison fails
    // with a telling message and an error is not mistaken for an empty table.
    if (!query.exec(sql)) return {QStringLiteral("error: ") + sql};
    while (query.next()) out << query.value(0).toString();
    return out;
  }
  bool exec(const QString& sql) {
    QSqlQuery query(QSqlDatabase::database(_name, false));
    return query.exec(sql);
  }
  // The "detail" lines of the statement's query plan.
  QStringList plan(const QString& sql) {
    QSqlQuery query(QSqlDatabase::database(_name, false));
    QStringList out;
    // EXPLAIN QUERY PLAN describes the statement without running it. Its columns are id, parent,
    // notused and detail, hence value 3 below.
    if (!query.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) return {QStringLiteral("error: ") + sql};
    while (query.next()) out << query.value(3).toString();
    return out;
  }

 private:
  QString _name;
};

// Gives each test its own folder, a database on it and a count of reported errors. TearDown drops
// the database before the members are destroyed, so the connection is released before
// QTemporaryDir removes the folder.
class DatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_test::RecordingHandler* raw = nullptr;
    ErrorCatcher::resetForTesting();
    auto handler = std::make_shared<services_test::RecordingHandler>();
    raw = handler.get();
    ErrorCatcher::instance().addHandler(handler);
    reports = raw;
    // _openConnection takes the folder, not the file, and creates nothing yet: a test may still
    // write its own output_files.sqlite before the first statement.
    database = std::make_unique<AppDatabase>(AppDatabase::_openConnection(dir.path()));
  }
  void TearDown() override {
    database.reset();
    ErrorCatcher::resetForTesting();
  }

  QString filePath() const { return dir.path() + "/output_files.sqlite"; }

  // Makes a successful record whose lastRun becomes the row's created_at and so its place in the
  // history. Each call yields a record with an id of its own, which the tests use to tell
  // otherwise equal records apart.
  static OutputFile file(TaskFrom from, const QDateTime& lastRun, const QString& input = "/in/clip.mp4") {
    OutputFile record(from, MediaInformation(), input, OutputStatus::success);
    record.outputPath = "/out/clip_(1).mp4";
    record.lastRun = lastRun;
    return record;
  }

  QStringList historyIds(int offset, TaskFrom from) {
    QStringList ids;
    for (const OutputFile& record : awaitTask(database->getHistory(offset, from))) ids << record.id;
    return ids;
  }

  QTemporaryDir dir;
  std::unique_ptr<AppDatabase> database;
  // Not owned here: the handler is handed to ErrorCatcher as a shared_ptr and the local one ends
  // with SetUp, so this pointer must not be used after the reset in TearDown.
  services_test::RecordingHandler* reports = nullptr;
  // A whole second, so added milliseconds show directly what the stored seconds drop.
  const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000);
};

// The names and column order checked here are the file format that existing files rely on, the
// spelling of analitycs_to_send included. The count query is what brings the file into being; the
// check before it proves that construction alone does not.
TEST_F(DatabaseTest, TheFileIsCreatedByTheFirstStatementWithThreeTablesAndVersionOne) {
  EXPECT_FALSE(QFileInfo::exists(filePath()));
  EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::all)), 0);
  ASSERT_TRUE(QFileInfo::exists(filePath()));

  RawFile raw(filePath());
  EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 1);
  EXPECT_EQ(raw.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"),
            QStringList({"all_output_files", "playgrounds", "analitycs_to_send"}));
  EXPECT_EQ(raw.column("SELECT name FROM pragma_table_info('all_output_files')"),
            QStringList({"id", "data", "file_id", "task_from", "created_at"}));
  EXPECT_EQ(raw.column("SELECT name FROM pragma_table_info('playgrounds')"),
            QStringList({"id", "data", "play_id", "created_at"}));
  EXPECT_EQ(raw.column("SELECT name FROM pragma_table_info('analitycs_to_send')"),
            QStringList({"id", "data", "created_at"}));
  // WAL mode is recorded in the file itself, so this separate connection sees the mode the
  // database chose.
  EXPECT_EQ(raw.scalar("PRAGMA journal_mode").toString(), "wal");

  QStringList names;
  for (const DatabaseTable& table : database->allTables()) names << table.name;
  EXPECT_EQ(names, QStringList({"all_output_files", "playgrounds", "analitycs_to_send"}));
}

TEST_F(DatabaseTest, AddFileStoresTheRecordJsonIdOriginAndUtcSeconds) {
  // The 750 ms tell dropping from rounding: the row must hold 1700000000, where rounding would
  // give 1700000001.
  OutputFile record = file(TaskFrom::videoConverter, base.addMSecs(750));
  awaitTask(database->addFile(record));

  const QList<AllOutputFile> rows = awaitTask(database->getHistoryRows(0, TaskFrom::all));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].fileId, record.id);
  EXPECT_EQ(rows[0].taskFrom, "TaskFrom.videoConverter");
  // Both sides are compared as parsed JSON, so the spacing of the stored text does not matter.
  EXPECT_EQ(Json::parse(rows[0].data.toStdString()), record.toJson());
  ASSERT_TRUE(rows[0].createdAt.has_value());
  EXPECT_EQ(rows[0].createdAt->toSecsSinceEpoch(), base.toSecsSinceEpoch());  // fraction dropped

  RawFile raw(filePath());
  EXPECT_EQ(raw.scalar("SELECT created_at FROM all_output_files").toLongLong(), base.toSecsSinceEpoch());

  const QList<OutputFile> history = awaitTask(database->getHistory(0, TaskFrom::all));
  ASSERT_EQ(history.size(), 1);
  EXPECT_EQ(history[0].id, record.id);
  EXPECT_EQ(history[0].outputPath, record.outputPath);
}

TEST_F(DatabaseTest, HistoryIsNewestFirstPagedByTenAndFilteredByOrigin) {
  std::vector<QString> converter;
  for (int i = 0; i < 12; ++i) {
    OutputFile record = file(TaskFrom::videoConverter, base.addSecs(i * 10));
    converter.push_back(record.id);
    awaitTask(database->addFile(record));
  }
  // At 55 s this lies between converter outputs 5 (50 s) and 6 (60 s), inside the first page of
  // the whole history. It would therefore show up in the converter pages if the origin filter
  // failed.
  OutputFile image = file(TaskFrom::imageResizer, base.addSecs(55));
  awaitTask(database->addFile(image));

  const QStringList first = historyIds(0, TaskFrom::videoConverter);
  ASSERT_EQ(first.size(), 10);
  EXPECT_EQ(first.front(), converter[11]);
  EXPECT_EQ(first.back(), converter[2]);
  // The offset counts rows, not pages. Of 12 rows, offset 10 leaves the two oldest and offset 12
  // is just past the end; reading beyond the end gives an empty list, not an error.
  EXPECT_EQ(historyIds(10, TaskFrom::videoConverter), QStringList({converter[1], converter[0]}));
  EXPECT_TRUE(historyIds(12, TaskFrom::videoConverter).isEmpty());
  EXPECT_TRUE(historyIds(40, TaskFrom::all).isEmpty());
  EXPECT_EQ(historyIds(0, TaskFrom::imageResizer), QStringList({image.id}));
  EXPECT_EQ(historyIds(0, TaskFrom::all).size(), 10);

  EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::all)), 13);
  EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::videoConverter)), 12);
  EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::imageResizer)), 1);
  EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::audioMerger)), 0);
}

// All 25 rows are stored with created_at 1700000000, so time alone does not order them. The row id
// has to break the tie, later rows first; otherwise a row could appear on two pages or on none.
TEST_F(DatabaseTest, PagesStayStableWhenRowsShareTheirSecond) {
  std::vector<QString> added;
  for (int i = 0; i < 25; ++i) {
    OutputFile record = file(TaskFrom::audioConverter, base.addMSecs(i));  // one second for all
    added.push_back(record.id);
    awaitTask(database->addFile(record));
  }
  QStringList paged;
  // Offsets 0, 10 and 20 read 10, 10 and 5 rows. Joined together they must give every id exactly
  // once, in reverse order of insertion.
  for (int offset = 0; offset < 30; offset += 10) paged += historyIds(offset, TaskFrom::all);
  QStringList expected;
  for (auto it = added.rbegin(); it != added.rend(); ++it) expected << *it;  // newest row first
  EXPECT_EQ(paged, expected);
}

TEST_F(DatabaseTest, AnUnreadableHistoryRowIsSkippedAndReportedOnce) {
  OutputFile older = file(TaskFrom::videoResizer, base);
  OutputFile newer = file(TaskFrom::videoResizer, base.addSecs(20));
  awaitTask(database->addFile(older));
  // The companion is written as it stands, which lets the test store cut-off JSON that addFile
  // would not produce. Its time, 10 s, puts it between the two good rows, so reading has to carry
  // on past it.
  AllOutputFilesCompanion broken;
  broken.data = "{\"id\": \"broken";
  broken.fileId = "broken-id";
  broken.taskFrom = "TaskFrom.videoResizer";
  broken.createdAt = base.addSecs(10);
  awaitTask(database->insertOutputFile(broken));
  awaitTask(database->addFile(newer));

  EXPECT_EQ(historyIds(0, TaskFrom::all), QStringList({newer.id, older.id}));
  EXPECT_EQ(historyIds(0, TaskFrom::videoResizer), QStringList({newer.id, older.id}));
  // Both reads above meet the broken row, one through the whole history and one through its
  // origin, yet it is reported once.
  ASSERT_EQ(reports->reports.size(), 1u);
  EXPECT_EQ(reports->reports[0].type, "other");
  EXPECT_TRUE(reports->reports[0].error.contains("could not be read")) << reports->reports[0].error.toStdString();
}

// An empty list must delete nothing, and an id that matches no row is no error. Compare
// deleteExcept, where an empty list means that nothing is kept.
TEST_F(DatabaseTest, DeleteIdsRemovesOnlyTheListedOutputs) {
  OutputFile a = file(TaskFrom::videoConverter, base);
  OutputFile b = file(TaskFrom::videoConverter, base.addSecs(1));
  OutputFile c = file(TaskFrom::gifMaker, base.addSecs(2));
  for (const OutputFile& record : {a, b, c}) awaitTask(database->addFile(record));

  awaitTask(database->deleteIds({}));
  EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::all)), 3);
  // Ids are bound values: quotes in them change nothing of the statement.
  awaitTask(database->deleteIds({"x' OR '1'='1", "\") OR 1=1 --"}));
  EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::all)), 3);
  awaitTask(database->deleteIds({a.id, c.id}));
  EXPECT_EQ(historyIds(0, TaskFrom::all), QStringList({b.id}));
}

// The origin limits what may be deleted and the list names what is spared within it. Keeping one
// of two converter outputs under videoConverter leaves 1 converter and both merger rows; under all
// it leaves 1 and 0.
TEST_F(DatabaseTest, DeleteExceptKeepsTheListedOutputsWithinTheOrigin) {
  struct Case {
    const char* name;
    bool keepFirstConverter;
    TaskFrom origin;
    int converterLeft;
    int mergerLeft;
  };
  const std::vector<Case> cases = {
      {"empty list and all empties the table", false, TaskFrom::all, 0, 0},
      {"empty list and one origin deletes exactly its rows", false, TaskFrom::videoConverter, 0, 2},
      {"kept id survives within its origin", true, TaskFrom::videoConverter, 1, 2},
      {"kept id survives across all origins", true, TaskFrom::all, 1, 0},
  };
  for (const Case& test : cases) {
    // Clears what the previous case left, so the counts below concern only the four records added
    // next. This leans on the behaviour the first case checks.
    awaitTask(database->deleteExcept({}, TaskFrom::all));
    std::vector<OutputFile> records = {file(TaskFrom::videoConverter, base), file(TaskFrom::videoConverter, base),
                                       file(TaskFrom::videoMerger, base), file(TaskFrom::videoMerger, base)};
    for (const OutputFile& record : records) awaitTask(database->addFile(record));
    QStringList keep;
    if (test.keepFirstConverter) keep << records[0].id;
    awaitTask(database->deleteExcept(keep, test.origin));
    EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::videoConverter)), test.converterLeft) << test.name;
    EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::videoMerger)), test.mergerLeft) << test.name;
  }
}

// The output's id is not a unique key in the history: each addFile makes a new row. Projects
// differ, as saving one again under the same id keeps a single row.
TEST_F(DatabaseTest, AddingTheSameOutputTwiceAddsTwoRows) {
  OutputFile record = file(TaskFrom::audioMerger, base);
  awaitTask(database->addFile(record));
  awaitTask(database->addFile(record));
  EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::audioMerger)), 2);
}

// The data and the origin are required, while the time may be left out and then reads back as
// nullopt rather than as some default date.
TEST_F(DatabaseTest, AnInsertWithoutItsRequiredColumnsIsRefused) {
  AllOutputFilesCompanion noData;
  noData.fileId = "a";
  noData.taskFrom = "TaskFrom.gifMaker";
  EXPECT_THROW(awaitTask(database->insertOutputFile(noData)), DatabaseError);
  AllOutputFilesCompanion noOrigin;
  noOrigin.data = "{}";
  noOrigin.fileId = "a";
  EXPECT_THROW(awaitTask(database->insertOutputFile(noOrigin)), DatabaseError);
  AllOutputFilesCompanion noDate;
  noDate.data = "{}";
  noDate.fileId = "a";
  noDate.taskFrom = "TaskFrom.gifMaker";
  awaitTask(database->insertOutputFile(noDate));
  const QList<AllOutputFile> rows = awaitTask(database->getHistoryRows(0, TaskFrom::gifMaker));
  // One row also shows that the refused insert without data, which named the same origin, left
  // nothing behind.
  ASSERT_EQ(rows.size(), 1);
  EXPECT_FALSE(rows[0].createdAt.has_value());
}

TEST_F(DatabaseTest, SavingAProjectTwiceKeepsOneRowWithTheLaterTime) {
  VideoEditorOptions project("project-1", {}, 1.0, "1:1", std::chrono::microseconds(0), "my film",
                             "Same as first input", {}, "blur");
  awaitTask(database->addToPlaygrounds(QString::fromStdString(project.toJson().dump()), project.id));
  RawFile raw(filePath());
  // Two saves made in one run can fall in the same second, so the first is moved back to 1000. The
  // later time check then really shows that saving again renews created_at.
  ASSERT_TRUE(raw.exec("UPDATE playgrounds SET created_at = 1000"));  // as if saved long ago
  project.fileName = "my film, cut";
  awaitTask(database->addToPlaygrounds(QString::fromStdString(project.toJson().dump()), project.id));

  EXPECT_EQ(awaitTask(database->getTotalPlaygroundsCount()), 1);
  const QList<Playground> rows = awaitTask(database->getPlaygroundRows(0));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].playId, "project-1");
  EXPECT_GT(rows[0].createdAt->toSecsSinceEpoch(), 1000);
  const QList<VideoEditorOptions> projects = awaitTask(database->getPlaygrounds(0));
  ASSERT_EQ(projects.size(), 1);
  EXPECT_EQ(projects[0].fileName, "my film, cut");
}

// The twelve saves may share a second, so p11 coming first also depends on later rows winning
// ties. The two deletes treat an empty list in opposite ways: deletePlaygrounds removes nothing,
// deletePlaygroundsExcept removes everything.
TEST_F(DatabaseTest, ProjectsPageNewestFirstAndDeleteByListOrExcept) {
  for (int i = 0; i < 12; ++i) {
    VideoEditorOptions project(QString("p%1").arg(i), {}, 1.0, "1:1", std::chrono::microseconds(0), "film",
                               "Same as first input", {}, "blur");
    awaitTask(database->addToPlaygrounds(QString::fromStdString(project.toJson().dump()), project.id));
  }
  QStringList firstPage;
  for (const VideoEditorOptions& project : awaitTask(database->getPlaygrounds(0))) firstPage << project.id;
  ASSERT_EQ(firstPage.size(), 10);
  EXPECT_EQ(firstPage.front(), "p11");
  EXPECT_EQ(awaitTask(database->getPlaygrounds(10)).size(), 2);

  awaitTask(database->deletePlaygrounds({}));
  EXPECT_EQ(awaitTask(database->getTotalPlaygroundsCount()), 12);
  awaitTask(database->deletePlaygrounds({"p0", "p1"}));
  EXPECT_EQ(awaitTask(database->getTotalPlaygroundsCount()), 10);
  awaitTask(database->deletePlaygroundsExcept({"p5"}));
  EXPECT_EQ(awaitTask(database->getTotalPlaygroundsCount()), 1);
  awaitTask(database->deletePlaygroundsExcept({}));
  EXPECT_EQ(awaitTask(database->getTotalPlaygroundsCount()), 0);
}

// One project that cannot be read is left out, reported once, and hides none of the others.
TEST_F(DatabaseTest, AnUnreadableProjectIsLeftOutAndReportedOnce) {
  const VideoEditorOptions good("p-good", {}, 1.0, "1:1", std::chrono::microseconds(0), "film", "Same as first input",
                                {}, "blur");
  awaitTask(database->addToPlaygrounds(QString::fromStdString(good.toJson().dump()), good.id));
  // A stored project with one clip, its `key` set to `value`.
  const auto withClip = [](const char* key, Json value) {
    // A valid clip, 4 s long out of a 10 s file. Only the one key replaced below makes the stored
    // project unreadable, so a failure can be traced to that value.
    const ClipModel clip(std::chrono::seconds(0), std::chrono::seconds(4), "a", QSizeF(1920, 1080),
                         std::chrono::seconds(10), "/media/a.mp4");
    VideoEditorOptions project("p-bad", {clip}, 1.0, "1:1", std::chrono::seconds(4), "film", "Same as first input", {},
                               "blur");
    Json json = project.toJson();
    json["clips"][0][key] = std::move(value);
    return json.dump();
  };
  // A project whose file's tags nest 60,000 maps deep: copying them overflowed the stack.
  const auto withDeepTags = [] {
    const VideoEditorOptions project("p-bad", {}, 1.0, "1:1", std::chrono::microseconds(0), "film",
                                     "Same as first input", {}, "blur");
    Json json = project.toJson();
    Json info = MediaInformation().toJson();
    // A placeholder that is swapped in the dumped text further down, so this test never has to
    // build, copy or dump a Json value nested that deep itself.
    info["format"]["tags"] = "deep tags";
    json["infos"]["/media/a.mp4"] = std::move(info);
    std::string text = json.dump();
    std::string deep;
    for (int i = 0; i < 60000; ++i) deep += R"({"a":)";
    deep += "1" + std::string(60000, '}');
    // The search includes the quotes, so the whole string value is replaced by a nested object.
    // With 60,000 openings, the number 1 and 60,000 closings the text stays well-formed JSON, and
    // only its depth is unusual.
    text.replace(text.find(R"("deep tags")"), std::string(R"("deep tags")").size(), deep);
    return text;
  };
  Json negativeSize = Json::object();
  negativeSize["width"] = -1920;
  negativeSize["height"] = 1080;
  // The cases range from text that does not parse to well-formed JSON whose values are out of
  // range, so both the parser and the building of the project are put to the test.
  const struct {
    const char* name;
    std::string data;
  } cases[] = {
      {"not JSON", "not json"},
      {"nested 60,000 deep", std::string(60000, '[') + std::string(60000, ']')},
      {"tags nested 60,000 deep", withDeepTags()},
      {"a clip end that overflows", withClip("end", 9300000000000000LL)},
      {"a negative clip begin", withClip("begin", -1)},
      {"a clip of negative size", withClip("size", negativeSize)},
  };
  const VideoEditorOptions newer("p-newer", {}, 1.0, "1:1", std::chrono::microseconds(0), "film", "Same as first input",
                                 {}, "blur");
  const auto ids = [this] {
    QStringList out;
    for (const VideoEditorOptions& project : awaitTask(database->getPlaygrounds(0))) out << project.id;
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reports pile up over the cases, so each case checks that the count grew by exactly one.
    const size_t before = reports->reports.size();
    // Saved after p-good and before p-newer, the bad project lies between two readable ones; both
    // must still be listed, newest first. Listing twice shows that the second read does not report
    // it again.
    awaitTask(database->addToPlaygrounds(QString::fromStdString(c.data), "p-bad"));
    awaitTask(database->addToPlaygrounds(QString::fromStdString(newer.toJson().dump()), newer.id));
    EXPECT_EQ(ids(), QStringList({"p-newer", "p-good"}));
    EXPECT_EQ(ids(), QStringList({"p-newer", "p-good"}));
    ASSERT_EQ(reports->reports.size(), before + 1) << "reported once";
    EXPECT_TRUE(reports->reports.back().error.contains("could not be read and is left out"))
        << reports->reports.back().error.toStdString();
    // Both go before the next case, which reuses the same ids and expects to start with p-good
    // alone.
    awaitTask(database->deletePlaygrounds({"p-bad", "p-newer"}));
    EXPECT_EQ(ids(), QStringList({"p-good"}));
  }
  // A stored project with one byte of its row changed.
  awaitTask(database->addToPlaygrounds(QString::fromStdString(withClip("name", "a")), "p-bad"));
  RawFile raw(filePath());
  // substr counts from 1, so this keeps all but the first character and puts # in place of the
  // opening brace. The row was saved as JSON and is altered behind the database's back.
  ASSERT_TRUE(raw.exec("UPDATE playgrounds SET data = '#' || substr(data, 2) WHERE play_id = 'p-bad'"));
  EXPECT_EQ(ids(), QStringList({"p-good"}));
}

TEST_F(DatabaseTest, UsageRecordsQueueOldestFirstAndDeleteById) {
  awaitTask(database->addToAnalytics("{\"n\":1}"));
  awaitTask(database->addToAnalytics("{\"n\":2}"));
  awaitTask(database->addToAnalytics("{\"n\":3}"));
  RawFile raw(filePath());
  // Moves the record added last to the earliest time, which proves that the queue goes by
  // created_at and not by insertion. The other two may share a second and then keep the order in
  // which they were added.
  ASSERT_TRUE(raw.exec("UPDATE analitycs_to_send SET created_at = 5 WHERE data = '{\"n\":3}'"));

  QList<AnalyticsToSendData> rows = awaitTask(database->getAnalytics());
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].data, "{\"n\":3}");
  EXPECT_EQ(rows[1].data, "{\"n\":1}");
  EXPECT_EQ(rows[2].data, "{\"n\":2}");

  // Deletion goes by the table's own row id, taken from the rows just read, as these records carry
  // no other key.
  awaitTask(database->deleteAnalytics(rows[1].id));
  rows = awaitTask(database->getAnalytics());
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1].data, "{\"n\":2}");
}

TEST_F(DatabaseTest, AFileOfAnotherSchemaVersionFailsEveryStatementAndIsLeftAlone) {
  {
    // The database has run no statement yet, so this connection creates the file. The block closes
    // it again before the database opens the file and meets version 2.
    RawFile raw(filePath());
    ASSERT_TRUE(raw.exec("CREATE TABLE all_output_files (id INTEGER PRIMARY KEY, data TEXT, extra TEXT)"));
    ASSERT_TRUE(raw.exec("INSERT INTO all_output_files (data, extra) VALUES ('kept', 'x')"));
    ASSERT_TRUE(raw.exec("PRAGMA user_version = 2"));
  }
  try {
    awaitTask(database->getTotalHistoryCount(TaskFrom::all));
    FAIL() << "the statement should fail";
  } catch (const DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("schema version 2"), std::string::npos) << e.what();
  }
  // The refusal is not a one-time error: later statements fail as well, writes and other tables
  // included.
  EXPECT_THROW(awaitTask(database->addToAnalytics("{}")), DatabaseError);
  EXPECT_THROW(awaitTask(database->getPlaygrounds(0)), DatabaseError);

  RawFile raw(filePath());
  EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 2);
  EXPECT_EQ(raw.column("SELECT data FROM all_output_files"), QStringList({"kept"}));
  // Neither the version, the stored row nor the set of tables has changed, so the version check
  // must come before any table is created.
  EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'playgrounds'").toInt(), 0);
}

// Files written before the history had its indexes are version 1 too: they open unchanged apart
// from the indexes, and every history page and count is then read through an index.
TEST_F(DatabaseTest, AVersionOneFileWithoutIndexesOpensAndReadsItsHistoryThroughThem) {
  {
    RawFile raw(filePath());
    // The tables come from the database's own create statements, which can be read without opening
    // the file. The indexes are left out on purpose, and adding them is up to the first real
    // statement.
    ASSERT_TRUE(raw.exec(database->allOutputFiles().createStatement));
    ASSERT_TRUE(raw.exec(database->playgrounds().createStatement));
    ASSERT_TRUE(raw.exec(database->analyticsToSend().createStatement));
    ASSERT_TRUE(raw.exec("PRAGMA user_version = 1"));
    for (int i = 0; i < 12; ++i) {
      // Even numbers go to gifMaker and odd ones to videoConverter, six rows each, one second
      // apart.
      const OutputFile record = file(i % 2 ? TaskFrom::videoConverter : TaskFrom::gifMaker, base.addSecs(i));
      // The three texts go in with a single arg() call, which does not search inserted text for
      // more markers. The second call then fills %4, the lowest marker left.
      ASSERT_TRUE(raw.exec(QStringLiteral("INSERT INTO all_output_files (data, file_id, task_from, created_at) "
                                          "VALUES ('%1', '%2', '%3', %4)")
                               .arg(QString::fromStdString(record.toJson().dump()), record.id,
                                    taskFromText(record.from))
                               .arg(base.toSecsSinceEpoch() + i)));
    }
  }
  // The first statement opens the file and adds the indexes; the raw connection further down only
  // looks at the result.
  EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::all)), 12);
  EXPECT_EQ(awaitTask(database->getHistory(10, TaskFrom::all)).size(), 2);
  EXPECT_EQ(awaitTask(database->getHistory(0, TaskFrom::gifMaker)).size(), 6);

  RawFile raw(filePath());
  EXPECT_EQ(raw.scalar("PRAGMA user_version").toInt(), 1);
  EXPECT_EQ(raw.column("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
            QStringList({"all_output_files_by_origin_and_time", "all_output_files_by_time"}));
  const struct {
    const char* sql;
  } queries[] = {
      {"SELECT * FROM all_output_files ORDER BY created_at DESC, id DESC LIMIT 10 OFFSET 490"},
      {"SELECT * FROM all_output_files WHERE task_from = 'TaskFrom.gifMaker' ORDER BY created_at DESC, id DESC "
       "LIMIT 10 OFFSET 0"},
      {"SELECT COUNT(*) AS c FROM all_output_files WHERE task_from = 'TaskFrom.gifMaker'"},
  };
  // The plans are judged, not the rows, so an offset of 490 is fine with only 12 rows stored. A
  // covering index means SQLite answers from the index without reading the table at all.
  for (const auto& q : queries) {
    const QString plan = raw.plan(q.sql).join(" | ");
    EXPECT_TRUE(plan.contains("USING INDEX") || plan.contains("USING COVERING INDEX")) << plan.toStdString();
    EXPECT_FALSE(plan.contains("TEMP B-TREE")) << plan.toStdString();  // no sort of the whole table
  }
}

// SQLite creates a missing file but not missing folders. As the file is opened lazily, the
// constructor succeeds and the error comes with the first statement.
TEST_F(DatabaseTest, AFolderThatDoesNotExistFailsTheStatementWithAnError) {
  AppDatabase missing(AppDatabase::_openConnection(dir.path() + "/no/such/folder"));
  EXPECT_THROW(awaitTask(missing.getTotalHistoryCount(TaskFrom::all)), DatabaseError);
}

// QCoro tasks start when they are called, so 120 writes from two connections are under way before
// the first is awaited. SQLite lets one connection write at a time, so the others have to wait
// their turn instead of failing.
TEST_F(DatabaseTest, TwoConnectionsWritingAtOnceLoseNoRow) {
  AppDatabase second(AppDatabase::_openConnection(dir.path()));
  std::vector<QCoro::Task<void>> writes;
  for (int i = 0; i < 40; ++i) {
    writes.push_back(database->addFile(file(TaskFrom::videoCompressor, base.addSecs(i))));
    writes.push_back(second.addToAnalytics(QString("{\"n\":%1}").arg(i)));
    writes.push_back(second.addFile(file(TaskFrom::videoCompressor, base.addSecs(i))));
  }
  // Awaiting a task passes on its exception, so a write refused because the file was locked would
  // end the test here.
  for (auto& write : writes) awaitTask(std::move(write));
  // Each round adds one output through each connection, 2 x 40 = 80, and one usage record through
  // the second.
  EXPECT_EQ(awaitTask(database->getTotalHistoryCount(TaskFrom::videoCompressor)), 80);
  EXPECT_EQ(awaitTask(second.getAnalytics()).size(), 40);
}

// A statement still on its way when the database goes holds the connection; the file is closed
// all the same, so nothing opens it again after its folder may be gone.
TEST_F(DatabaseTest, TheFileIsClosedWhenTheDatabaseGoesWithAStatementOnItsWay) {
  awaitTask(database->addToAnalytics("{\"n\":1}"));
  // The -wal file stays as long as a connection is open, so its presence here gives the check
  // after the reset its meaning.
  ASSERT_TRUE(QFileInfo::exists(filePath() + "-wal"));
  // Queued behind each other: the last ones are surely still waiting.
  std::vector<QCoro::Task<void>> writes;
  for (int i = 0; i < 50; ++i) writes.push_back(database->addToAnalytics(QString("{\"n\":%1}").arg(i)));
  ASSERT_FALSE(writes.back().isReady());
  database.reset();
  // SQLite removes the -wal and -shm files when the last connection closes cleanly. No RawFile may
  // be open in this test, since it would count as a connection and keep them there.
  EXPECT_FALSE(QFileInfo::exists(filePath() + "-wal"));
  EXPECT_FALSE(QFileInfo::exists(filePath() + "-shm"));
}

TEST(DatabaseRowTest, RowsCompareHashPrintAndMapByEveryField) {
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(1700000000000);
  const AllOutputFile a{1, "{}", "f", "TaskFrom.gifMaker", when};
  AllOutputFile b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(qHash(a), qHash(b));
  b.fileId = "g";
  EXPECT_NE(a, b);
  // Only the beginning is compared, up to the point where the text of the date follows.
  EXPECT_TRUE(a.toString().startsWith("AllOutputFile(id: 1, data: {}, fileId: f, taskFrom: TaskFrom.gifMaker, createdAt: "));
  // The JSON form gives the time in milliseconds, 1700000000000, while the database column holds
  // whole seconds.
  EXPECT_EQ(a.toJson().dump(),
            R"({"id":1,"data":"{}","fileId":"f","taskFrom":"TaskFrom.gifMaker","createdAt":1700000000000})");
  const AnalyticsToSendData queued{2, "{}", std::nullopt};
  EXPECT_EQ(queued.toJson().dump(), R"({"id":2,"data":"{}","createdAt":null})");
  EXPECT_EQ(queued.toString(), "AnalyticsToSendData(id: 2, data: {}, createdAt: null)");

  // A companion tells a column that was never set from one holding a value: unset columns print as
  // Value.absent(), while data prints the value it was given.
  PlaygroundsCompanion companion;
  companion.data = "{}";
  EXPECT_EQ(companion.toString(),
            "PlaygroundsCompanion(id: Value.absent(), data: Value({}), playId: Value.absent(), createdAt: Value.absent())");

  QSqlRecord record;
  // fromRow finds its columns by the prefix passed to it, so "t" reads t.id, t.data and so on. The
  // number in t.created_at is taken as seconds since the epoch.
  for (const char* name : {"t.id", "t.data", "t.play_id", "t.created_at"}) record.append(QSqlField(name));
  record.setValue("t.id", 3);
  record.setValue("t.data", "{}");
  record.setValue("t.play_id", "p");
  record.setValue("t.created_at", 1700000000);
  const Playground row = Playground::fromRow(record, "t");
  EXPECT_EQ(row.id, 3);
  EXPECT_EQ(row.playId, "p");
  EXPECT_EQ(row.createdAt->toSecsSinceEpoch(), 1700000000);
}

}  // namespace
