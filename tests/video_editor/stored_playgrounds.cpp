/*
 * Runs the database's asynchronous queries to their end, so tests get plain values back.
 */
#include "video_editor/stored_playgrounds.h"

#include "models/app_database.h"
#include "support/await_task.h"
#include "utils/cache/cache.h"

namespace editor_test {

BrokenDatabase::BrokenDatabase(const QString& missingFolder)
    : _database(std::make_unique<AppDatabase>(AppDatabase::_openConnection(missingFolder + "/missing/deeper"))) {}

// Defined here because the header only forward-declares AppDatabase, and unique_ptr needs the
// complete type to delete it.
BrokenDatabase::~BrokenDatabase() = default;

AppDatabase& runDatabase() { return Cache::database(); }

int storedPlaygroundCount() { return test_support::awaitTask(Cache::database().getTotalPlaygroundsCount()); }

QList<VideoEditorOptions> storedPlaygrounds() { return test_support::awaitTask(Cache::database().getPlaygrounds(0)); }

}  // namespace editor_test
