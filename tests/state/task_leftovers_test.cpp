#include <cstdint>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "models/input_image.h"
#include "providers/task_provider.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "state/state_test_support.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"

namespace {

using state_test::awaitTask;
using state_test::StateTest;
using state_test::waitUntil;

// What SQLite holds in memory now, over every connection (the history's pages among it); -1 when
// the library the database driver loaded cannot be reached.
std::int64_t sqliteMemoryInUse() {
  void* library = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!library) return -1;
  using MemoryUsed = std::int64_t (*)();
  const auto used = reinterpret_cast<MemoryUsed>(dlsym(library, "sqlite3_memory_used"));
  const std::int64_t answer = used ? used() : -1;
  dlclose(library);
  return answer;
}

// Copies of one tiny picture, each a task of its own.
InputImageList leftoverInputs(const QString& picture, const QString& dir, int first, int count) {
  InputImageList inputs;
  for (int i = first; i < first + count; ++i) {
    const QString path = QDir(dir).filePath(QStringLiteral("tiny_%1.png").arg(i));
    QFile::copy(picture, path);
    inputs << std::make_shared<InputImage>(path, QFileInfo(path).size(), 8, 8, QStringLiteral("png"));
  }
  return inputs;
}

void runLeftoverTasks(TaskProvider& provider, const InputImageList& inputs) {
  int queued = 0;
  provider.addToQueue(inputs, nullptr, TaskFrom::imageConverter, [&] { ++queued; });
  ASSERT_TRUE(waitUntil([&] { return queued == 1; }));
  ASSERT_TRUE(waitUntil([&] { return provider.outputs.isEmpty() && provider.queuedCount == 0; }, 120000));
}

}  // namespace

// Tasks that have ended leave nothing behind in the state holder once their history is cleared:
// no record, no child object, and none of the database pages their rows were written through.
TEST_F(StateTest, WhatEndedTasksLeaveGoesOnceTheHistoryIsCleared) {
  useRealTools();
  TaskProvider provider(feedback);
  provider.openScreen("imageConverter");
  provider.tool<ImageConverterTasks>()->defaults.formatConvertTo = "jpg";
  const QString dir = folder("pictures");
  const QString picture = fixtures::stillImage(dir, "tiny.png", QSize(8, 8));
  ASSERT_FALSE(picture.isEmpty());

  // A first few tasks open the database and fill what is made once.
  runLeftoverTasks(provider, leftoverInputs(picture, dir, 0, 3));
  awaitTask(Cache::database().deleteExcept({}, TaskFrom::all));
  const std::int64_t sqliteBefore = sqliteMemoryInUse();
  ASSERT_GE(sqliteBefore, 0);
  const qsizetype childrenBefore = provider.children().size();

  runLeftoverTasks(provider, leftoverInputs(picture, dir, 3, 30));
  ASSERT_EQ(awaitTask(Cache::database().getTotalHistoryCount(TaskFrom::all)), 30);
  EXPECT_EQ(provider.children().size(), childrenBefore);
  awaitTask(Cache::database().deleteExcept({}, TaskFrom::all));
  // Measured as before, right after the deletion: a later read brings pages back into the cache.
  EXPECT_LE(sqliteMemoryInUse(), sqliteBefore) << "the pages of the deleted rows stay cached";
  EXPECT_EQ(awaitTask(Cache::database().getTotalHistoryCount(TaskFrom::all)), 0);
  EXPECT_TRUE(provider.outputs.isEmpty());
  EXPECT_EQ(provider.doneCount, 0);
  EXPECT_EQ(provider.children().size(), childrenBefore);
  EXPECT_TRUE(feedback->toasts().isEmpty());
}
