#include <functional>
#include <stdexcept>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
