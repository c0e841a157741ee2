#include "utils/cache/cache.h"

#include <memory>
#include <stdexcept>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "models/app_database.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/cache/settings_box.h"

namespace {

// Set once by init and kept for the whole run: the store is never closed at exit.
BoxStorageImplementation* settingsStore = nullptr;
AppDatabase* appDatabase = nullptr;

}  // namespace

QString Cache::dataFolder() {
  const QString appSupport = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return QDir(QDir(appSupport).filePath(QStringLiteral("Tervik"))).filePath(QStringLiteral("data"));
}

QCoro::Task<void> Cache::init() {
  const QString folder = dataFolder();
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
    throw std::runtime_error(("The data folder \"" + folder + "\" cannot be created.").toStdString());
  }
  auto database = std::make_unique<AppDatabase>(AppDatabase::_openConnection(folder));
  // A stored history is checked now, as the settings file is: a damaged one stops the start
  // with its own message instead of showing an empty history. A missing one is made by the
  // first statement.
  if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("output_files.sqlite")))) {
    QCoro::Task<void> opened = database->open();
    co_await std::move(opened);
  }
  auto box = std::make_unique<BoxStorageImplementation>(
      std::make_shared<SettingsBox>(SettingsBox::open(folder, QStringLiteral("settingsBox"))));
  appDatabase = database.release();
  settingsStore = box.release();
}

BoxStorageImplementation& Cache::settingsBox() {
  if (!settingsStore) throw std::logic_error("Cache.settingsBox was read before Cache.init finished");
  return *settingsStore;
}

AppDatabase& Cache::database() {
  if (!appDatabase) throw std::logic_error("Cache.database was read before Cache.init finished");
  return *appDatabase;
}

RefreshNotifier& Cache::refreshNotifier() {
  static RefreshNotifier* notifier = new RefreshNotifier();
  return *notifier;
}

void Cache::resetForTesting() {
  delete settingsStore;
  settingsStore = nullptr;
  delete appDatabase;
  appDatabase = nullptr;
}
