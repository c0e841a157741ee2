/*
 * Gives each settings test a fresh cache and error catcher: set-up opens the cache and registers
 * the recorder, tear-down resets both. The key helpers block until the store's tasks have
 * finished, so a test can write a value and read it back on the next line.
 */
#include "settings/settings_test_support.h"

#include <QCoreApplication>
#include <QDir>

#include "support/await_task.h"
#include "support/wait.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"

namespace settings_test {

QCoro::Task<bool> RecordingReports::handle(Report report) {
  reports.push_back(std::move(report));
  co_return true;
}

void SettingsTest::SetUp() {
  Cache::resetForTesting();
  test_support::awaitTask(Cache::init());
  ErrorCatcher::resetForTesting();
  ErrorCatcher::instance().addHandler(recorder);
}

void SettingsTest::TearDown() {
  // Lets queued work run and flushes deferred deletes before the resets, while the cache and the
  // catcher are still there.
  test_support::spin(20);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

void SettingsTest::putSetting(const QString& key, const QVariant& value) {
  test_support::awaitTask(Cache::settingsBox().put(key, value));
}

void SettingsTest::removeSetting(const QString& key) { test_support::awaitTask(Cache::settingsBox().remove(key)); }

QVariant SettingsTest::setting(const QString& key) const { return Cache::settingsBox().get(key); }

QString SettingsTest::appFolder() const { return QDir(folders.appSupport()).filePath(QStringLiteral("Tervik")); }

}  // namespace settings_test
