#pragma once

#include <memory>

#include <QList>
#include <QString>

#include "models/video_editor_options.h"

class AppDatabase;

// The database's row type shares its name with the editor's namespace, so tests of the editor's
// views reach the stored playgrounds through these, without the database's header.
namespace editor_test {

// A database in a folder that does not exist: every call fails.
class BrokenDatabase {
 public:
  explicit BrokenDatabase(const QString& missingFolder);
  ~BrokenDatabase();
  AppDatabase& get() { return *_database; }

 private:
  std::unique_ptr<AppDatabase> _database;
};

// The run's database (Cache::database()).
AppDatabase& runDatabase();
int storedPlaygroundCount();
// The newest page of stored playgrounds.
QList<VideoEditorOptions> storedPlaygrounds();

}  // namespace editor_test
