#pragma once

#include <functional>
#include <memory>

#include <QString>

#include <qcoro/qcorotask.h>

class AppDatabase;
class BoxStorageImplementation;
class RefreshNotifier;

// The settings store and the database of the run, set up once at start. Reading either before
// `init` has finished is a programming error and throws std::logic_error.
class Cache {
 public:
  Cache() = delete;

  // How `init` makes the database of the data folder (AppDatabase::openIn). The database is a
  // store of records, above this helper in the layering, so whoever starts the run hands the
  // opener over first (installAppComponents); `init` fails with std::logic_error without one.
  using DatabaseOpener = std::function<QCoro::Task<std::shared_ptr<AppDatabase>>(QString dataFolder)>;
  static void setDatabaseOpener(DatabaseOpener opener);

  // Creates "<app-support>/Tervik/data" with every missing parent, makes the database object
  // and opens the box "settingsBox". An existing database file is opened and checked now; a
  // missing one is created by the first statement. Fails, leaving both files unchanged, when the
  // folder cannot be created, the box cannot be read or the database is damaged.
  static QCoro::Task<void> init();

  static BoxStorageImplementation& settingsBox();
  static AppDatabase& database();
  // Created with 0 on first use; the state holder raises it by 1 per stored output.
  static RefreshNotifier& refreshNotifier();

  // "<app-support>/Tervik/data", app-support being the generic data location (~/.local/share).
  static QString dataFolder();

  // Tests: forgets the store and closes the database, so `init` can run again.
  static void resetForTesting();
};
