#include "utils/cache/cache.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include <QDir>
#include <QFileInfo>

#include "utils/app_folders.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/cache/settings_box.h"

namespace {

// Set once by init and kept for the whole run: the store is never closed at exit.
BoxStorageImplementation* settingsStore = nullptr;
// A shared pointer: the database's type is not known here, its deleter comes with it.
std::shared_ptr<AppDatabase>* appDatabase = nullptr;

Cache::DatabaseOpener& databaseOpener() {
  static Cache::DatabaseOpener opener;
  return opener;
}

}  // namespace

QString Cache::dataFolder() { return QDir(AppFolders::appDir()).filePath(QStringLiteral("data")); }

void Cache::setDatabaseOpener(DatabaseOpener opener) { databaseOpener() = std::move(opener); }

QCoro::Task<void> Cache::init() {
  if (!databaseOpener()) throw std::logic_error("Cache.init ran before the database opener was set");
  const QString folder = dataFolder();
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
    throw std::runtime_error(("The data folder \"" + folder + "\" cannot be created.").toStdString());
  }
  // A stored history is checked now, as the settings file is (see AppDatabase::openIn).
  QCoro::Task<std::shared_ptr<AppDatabase>> opening = databaseOpener()(folder);
  std::shared_ptr<AppDatabase> opened = co_await std::move(opening);
  auto database = std::make_unique<std::shared_ptr<AppDatabase>>(std::move(opened));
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
  return **appDatabase;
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
