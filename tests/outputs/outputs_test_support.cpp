/*
 * Gives each test a freshly opened cache and an error catcher that records, and clears both
 * afterwards. The helpers write settings and history records straight to the store and wait for
 * each task to end, so a test can read the data back on its next line. Records are dated back from
 * one fixed moment, which keeps their order independent of the clock.
 */
#include "outputs/outputs_test_support.h"

#include <QDir>
#include <QElapsedTimer>

#include "models/app_database.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"

namespace outputs_test {

QCoro::Task<bool> RecordingHandler::handle(Report report) {
  reports.push_back(std::move(report));
  co_return true;
}

void OutputsTest::SetUp() {
  Cache::resetForTesting();
  awaitTask(Cache::init());
  ErrorCatcher::resetForTesting();
  ErrorCatcher::instance().addHandler(reports);
}

void OutputsTest::TearDown() {
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

void OutputsTest::putSetting(const QString& key, const QVariant& value) {
  awaitTask(Cache::settingsBox().put(key, value));
}

QString OutputsTest::folder(const QString& name) const {
  const QString path = QDir(scratch()).filePath(name);
  QDir().mkpath(path);
  return path;
}

OutputFile OutputsTest::finished(TaskFrom from, int secondsAgo, const QString& name) {
  OutputFile file(from, MediaInformation(), QStringLiteral("/media/in/%1.mov").arg(name), OutputStatus::success);
  file.outputPath = QStringLiteral("/media/out/%1.mp4").arg(name);
  file.lastRun = QDateTime::fromSecsSinceEpoch(1700000000).addSecs(-secondsAgo);
  return file;
}

void OutputsTest::store(const OutputFile& file) { awaitTask(Cache::database().addFile(file)); }

QList<TaskFrom> OutputsTest::mixedOrigins() {
  return {TaskFrom::videoConverter, TaskFrom::videoCompressor, TaskFrom::audioConverter, TaskFrom::imageResizer};
}

QStringList OutputsTest::storeMixedHistory() {
  QStringList ids;
  // Oldest first, so that row i is i seconds older than row 0.
  for (int i = 24; i >= 0; --i) {
    // i % 4 picks the origin: rows 0, 4, ... 24 make seven video converter rows, and the other
    // three origins get six each.
    const OutputFile file = finished(mixedOrigins().at(i % 4), i, QStringLiteral("row%1").arg(i, 2, 10, QLatin1Char('0')));
    store(file);
    // Row 24 is stored first and row 0 last, so prepending leaves the id of row i at ids[i].
    ids.prepend(file.id);
  }
  return ids;
}

int OutputsTest::storedCount(TaskFrom from) { return awaitTask(Cache::database().getTotalHistoryCount(from)); }

}  // namespace outputs_test
