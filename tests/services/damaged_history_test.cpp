#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "engine/engine_test_host.h"
#include "models/app_database.h"
#include "models/output_file.h"
#include "services/services_test_util.h"
#include "support/app_folder.h"
#include "tervik_app.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"

using services_test::awaitTask;

namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// The history database is checked at start as the settings file is: a damaged file stops the
// start with a message that names it and is never changed.
class DamagedHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override { Cache::resetForTesting(); }
  void TearDown() override { Cache::resetForTesting(); }

  QString databaseFile() const { return folder.dataFolder() + "/output_files.sqlite"; }

  // A history of `rows` outputs written by the program itself, then closed.
  void storeHistory(int rows) {
    awaitTask(Cache::init());
    for (int i = 0; i < rows; ++i) {
      OutputFile record(TaskFrom::videoConverter, MediaInformation(), QStringLiteral("/in/clip_%1.mov").arg(i),
                        OutputStatus::success);
      record.outputPath = QStringLiteral("/out/") + QString(600, QChar('x')) + QString::number(i) + ".mp4";
      awaitTask(Cache::database().addFile(record));
    }
    Cache::resetForTesting();  // closes the file
  }

  test_support::AppFolder folder;
};

TEST_F(DamagedHistoryTest, ADamagedFileFailsTheStartWithAClearMessageAndIsLeftUnchanged) {
  const struct {
    const char* name;
    std::function<QByteArray(const QByteArray&)> damage;
  } cases[] = {
      {"not a database", [](const QByteArray&) { return QByteArray(20000, 'z'); }},
      {"a table page overwritten",
       [](const QByteArray& good) {
         QByteArray bad = good;
         for (qsizetype i = 3 * 4096; i < 4 * 4096 && i < bad.size(); ++i) bad[i] = static_cast<char>(i * 7);
         return bad;
       }},
      {"cut in half", [](const QByteArray& good) { return good.left(good.size() / 2); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(databaseFile());
    storeHistory(60);
    const QByteArray good = readAll(databaseFile());
    ASSERT_GT(good.size(), 5 * 4096);
    const QByteArray damaged = c.damage(good);
    writeAll(databaseFile(), damaged);

    std::string message;
    try {
      awaitTask(Cache::init());
    } catch (const DatabaseError& error) {
      message = error.what();
    }
    ASSERT_FALSE(message.empty()) << "the start went on with a damaged history";
    EXPECT_NE(message.find("is damaged"), std::string::npos) << message;
    EXPECT_NE(message.find(databaseFile().toStdString()), std::string::npos) << message;
    EXPECT_NE(message.find("left as it is"), std::string::npos) << message;
    EXPECT_THROW(Cache::database(), std::logic_error);  // the start did not finish
    Cache::resetForTesting();
    EXPECT_EQ(readAll(databaseFile()), damaged);
  }
}

// A SQLite varint at `at` in `bytes`; `at` moves past it.
quint64 readVarint(const QByteArray& bytes, qsizetype& at) {
  quint64 value = 0;
  for (int i = 0; i < 9; ++i) {
    const auto byte = static_cast<quint8>(bytes[at++]);
    if (i == 8) return (value << 8) | byte;
    value = (value << 7) | (byte & 0x7f);
    if ((byte & 0x80) == 0) break;
  }
  return value;
}

// The file with the row id of the `entry`th entry of the index `index` (one leaf page, its entries
// newest first) pointed at a row that is not there: every page of the file stays sound, so SQLite's
// page check passes it, while the index no longer matches its table.
QByteArray withIndexEntryMisplaced(const QString& databasePath, const QByteArray& good, const char* index, int entry) {
  int root = 0;
  {
    const QString name = QStringLiteral("damage-%1").arg(quintptr(&good));
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      db.setDatabaseName(databasePath);
      EXPECT_TRUE(db.open());
      QSqlQuery query(db);
      EXPECT_TRUE(query.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(index)));
      if (query.next()) root = query.value(0).toInt();
      query.finish();
      db.close();
    }
    QSqlDatabase::removeDatabase(name);
  }
  EXPECT_GT(root, 1);
  const int pageSize = ((static_cast<quint8>(good[16]) << 8) | static_cast<quint8>(good[17]));
  const qsizetype page = static_cast<qsizetype>(root - 1) * pageSize;
  QByteArray bad = good;
  EXPECT_EQ(static_cast<quint8>(bad[page]), 0x0a) << "a leaf page of an index";
  const int cells = (static_cast<quint8>(bad[page + 3]) << 8) | static_cast<quint8>(bad[page + 4]);
  EXPECT_GT(cells, entry);
  const qsizetype pointer = page + 8 + 2 * entry;
  qsizetype at = page + ((static_cast<quint8>(bad[pointer]) << 8) | static_cast<quint8>(bad[pointer + 1]));
  const quint64 payload = readVarint(bad, at);
  const qsizetype end = at + static_cast<qsizetype>(payload);
  const qsizetype headerStart = at;
  const qsizetype headerEnd = headerStart + static_cast<qsizetype>(readVarint(bad, at));
  quint64 lastType = 0;
  while (at < headerEnd) lastType = readVarint(bad, at);
  // The row id, last in the entry, is one byte (serial type 1): pointed past every row.
  EXPECT_EQ(lastType, 1u);
  bad[end - 1] = static_cast<char>(120);
  return bad;
}

// An index damaged so that it no longer matches its table passes SQLite's page check. The start
// finds it all the same and says so; in a file too large for that check at open, the first read
// that meets it says so once, and the history is read from its table, whole and in order. Before,
// the first page showed 9 of its 10 outputs without a word, and the 21 after them never showed.
TEST_F(DamagedHistoryTest, AnIndexThatNoLongerMatchesItsTableIsFoundAndNamed) {
  storeHistory(31);
  const auto everyId = [] {
    QStringList ids;
    for (int offset = 0; offset <= 40; offset += AppDatabase::pageSize) {
      for (const OutputFile& row : awaitTask(Cache::database().getHistory(offset, TaskFrom::all))) ids << row.id;
    }
    return ids;
  };
  awaitTask(Cache::init());
  const QStringList expected = everyId();
  ASSERT_EQ(expected.size(), 31);
  Cache::resetForTesting();
  const QByteArray good = readAll(databaseFile());
  const QByteArray damaged = withIndexEntryMisplaced(databaseFile(), good, "all_output_files_by_time", 9);
  writeAll(databaseFile(), damaged);

  std::string message;
  try {
    awaitTask(Cache::init());
  } catch (const DatabaseError& error) {
    message = error.what();
  }
  EXPECT_NE(message.find(databaseFile().toStdString() + "\" is damaged ("), std::string::npos) << message;
  EXPECT_NE(message.find("all_output_files_by_time"), std::string::npos) << message;
  Cache::resetForTesting();
  EXPECT_EQ(readAll(databaseFile()), damaged);

  // As a file past the size checked whole at open.
  AppDatabase::setFullCheckLimit(0);
  const auto restore = qScopeGuard([] { AppDatabase::setFullCheckLimit(AppDatabase::kFullCheckLimit); });
  ErrorCatcher::resetForTesting();
  auto reports = std::make_shared<services_test::RecordingHandler>();
  ErrorCatcher::instance().addHandler(reports);
  awaitTask(Cache::init());
  EXPECT_EQ(everyId().join(' ').toStdString(), expected.join(' ').toStdString());
  EXPECT_EQ(everyId().join(' ').toStdString(), expected.join(' ').toStdString());
  ASSERT_EQ(reports->reports.size(), 1u) << "said once";
  const QString report = reports->reports[0].error;
  EXPECT_TRUE(report.contains("\" is damaged (") && report.contains("all_output_files_by_time"))
      << report.toStdString();
  Cache::resetForTesting();
  ErrorCatcher::resetForTesting();
  EXPECT_EQ(readAll(databaseFile()), damaged);
}

TEST_F(DamagedHistoryTest, AStoredHistoryIsOpenedAndCheckedAtStartAndAMissingOneWaitsForTheFirstStatement) {
  storeHistory(3);
  awaitTask(Cache::init());
  EXPECT_EQ(awaitTask(Cache::database().getTotalHistoryCount(TaskFrom::all)), 3);
  Cache::resetForTesting();

  QFile::remove(databaseFile());
  awaitTask(Cache::init());
  EXPECT_FALSE(QFileInfo::exists(databaseFile()));
}

// Through the start-up sequence: the one clear message of a failed start, and no root view.
TEST_F(DamagedHistoryTest, TheStartEndsWithTheMessageAndBuildsNoRootView) {
  storeHistory(3);
  const QByteArray damaged(9000, 'z');
  writeAll(databaseFile(), damaged);

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* rootView = new QWidget(&window);
  layout->addWidget(rootView);
  EngineTestHost host(&window);
  QStringList failures;
  setStartFailureHandler([&](const QString& message) { failures << message; });
  awaitTask(tervikMain(rootView));
  setStartFailureHandler({});

  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.first().contains(databaseFile() + "\" is damaged")) << failures.first().toStdString();
  EXPECT_EQ(rootView->findChild<TervikApp*>(), nullptr);
  EXPECT_EQ(readAll(databaseFile()), damaged);
}

}  // namespace
