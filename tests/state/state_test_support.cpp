/*
 * Gives each state test clean surroundings: the shared cache, analytics and error catcher are
 * reset, the cache is opened, and a handler that keeps reports is installed. The helpers block on
 * coroutine calls, so tests can read as straight-line code. Tool paths are written before a
 * provider is built, because its worker starts with them.
 */
#include "state/state_test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "models/analytics.h"
#include "models/app_database.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/error_catcher/web_service.h"

namespace state_test {

QCoro::Task<bool> RecordingHandler::handle(Report report) {
  reports.push_back(std::move(report));
  co_return true;
}

bool RecordingHandler::mentions(const QString& text) const {
  for (const Report& report : reports) {
    if (report.error.contains(text)) return true;
  }
  return false;
}

void StateTest::SetUp() {
  // The reset drops what an earlier test left, and init has to finish before the settings box or
  // the database is used.
  Cache::resetForTesting();
  awaitTask(Cache::init());
  Analytics::resetForTesting();
  ErrorCatcher::resetForTesting();
  ErrorCatcher::instance().addHandler(reports);
}

void StateTest::TearDown() {
  // Replaces a base URL that a test pointed at its own local server, which is gone by now.
  WebService::setBaseUrlForTesting(QString());
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

void StateTest::useRealTools() {
  putSetting("useLocalFfmpeg", "/usr/bin/ffmpeg");
  putSetting("useLocalMagick", "/usr/bin/convert");
}

fake_tools::FakeTool StateTest::useFakeFfmpeg(const QString& preamble) {
  const QString bin = folder("bin");
  fake_tools::FakeTool tool = fake_tools::writeFakeTool(bin, "ffmpeg", 0, preamble);
  // Only ffmpeg is faked. On a second call in one test the link already exists, and QFile::link
  // just returns false.
  QFile::link("/usr/bin/ffprobe", bin + "/ffprobe");
  putSetting("useLocalFfmpeg", tool.path);
  putSetting("useLocalMagick", "/usr/bin/convert");
  return tool;
}

void StateTest::putSetting(const QString& key, const QVariant& value) {
  awaitTask(Cache::settingsBox().put(key, value));
}

void StateTest::removeSetting(const QString& key) { awaitTask(Cache::settingsBox().remove(key)); }

QString StateTest::folder(const QString& name) const {
  const QString path = QDir(scratch()).filePath(name);
  QDir().mkpath(path);
  return path;
}

void StateTest::writeFile(const QString& path, const QByteArray& contents) {
  QFile file(path);
  // A failed assertion leaves only this helper; the calling test runs on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(contents);
}

QByteArray StateTest::readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads the same as an empty one.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

std::shared_ptr<OutputFile> StateTest::record(TaskFrom from, const QString& inputPath, const QString& outputPath,
                                              OutputStatus status) {
  auto file = std::make_shared<OutputFile>(from, MediaInformation(), inputPath, status);
  file->outputPath = outputPath;
  return file;
}

QList<OutputFile> StateTest::history() { return awaitTask(Cache::database().getHistory(0, TaskFrom::all)); }

}  // namespace state_test
