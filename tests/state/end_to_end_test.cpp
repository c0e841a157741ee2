#include <algorithm>
#include <memory>

#include <QFileInfo>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "state/fake_tool_provider.h"
#include "state/state_test_support.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"

namespace {

using state_test::awaitTask;
using state_test::StateTest;
using state_test::waitUntil;

QString videoCodecOf(const QString& path) {
  // The output options strip the section lines and the key, so ffprobe prints the bare value, such
  // as "h264" and a line end, which trimmed() removes.
  return QString::fromUtf8(fixtures::toolOutput("/usr/bin/ffprobe", {"-v", "error", "-select_streams", "v:0",
                                                                     "-show_entries", "stream=codec_name", "-of",
                                                                     "default=noprint_wrappers=1:nokey=1", path}))
      .trimmed();
}

// Two generated videos go through the whole road: added to a page, queued, converted by the
// real ffmpeg, stored in the history with their thumbnails.
TEST_F(StateTest, TwoVideosQueuedForH264BecomeTwoPlayableOutputsWithHistoryAndThumbnails) {
  useRealTools();
  H264Provider provider(feedback);
  provider.openScreen("videoConverter");
  const QString first = fixtures::videoWithTone(folder("one"), "first.avi", 1.0);
  const QString second = fixtures::videoWithTone(folder("two"), "second.mkv", 1.0);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  awaitTask(provider.addInputVideos({first, second}, nullptr));
  const InputVideoList inputs = provider.inputVideos["videoConverter"];
  ASSERT_EQ(inputs.size(), 2);
  // Kept from before the queueing, because the notifier is shared by the process and only the rise
  // can be checked.
  const int refreshBefore = Cache::refreshNotifier().value();

  // The worker may finish both before the queueing's own pause ends: the count is read as it changes.
  int mostQueued = 0;
  QObject::connect(&provider, &TaskProviderBase::changed, [&] { mostQueued = std::max(mostQueued, provider.queuedCount); });
  int queued = 0;
  // The callback tells that queueing is over, not that the conversions are.
  provider.addToQueue(inputs, nullptr, TaskFrom::videoConverter, [&] { ++queued; });
  ASSERT_TRUE(waitUntil([&] { return queued == 1; }));
  EXPECT_EQ(mostQueued, 2);
  // Two real encodes may take a while, hence the limit of two minutes. An empty list means both
  // tasks have left the queue.
  ASSERT_TRUE(waitUntil([&] { return provider.outputs.isEmpty(); }, 120000));
  EXPECT_EQ(provider.queuedCount, 0);
  EXPECT_EQ(provider.doneCount, 0);
  // One refresh for each finished task: two tasks raise the value by 2.
  EXPECT_EQ(Cache::refreshNotifier().value(), refreshBefore + 2);

  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 2);
  for (const OutputFile& row : rows) {
    SCOPED_TRACE(row.inputPath.toStdString());
    EXPECT_EQ(row.status, OutputStatus::success);
    ASSERT_TRUE(row.outputPath.has_value());
    EXPECT_TRUE(row.outputPath->endsWith("_(1).mp4"));
    // The provider's folder is "Same as input", so each output lies beside its own source, in
    // folder one or two.
    EXPECT_EQ(QFileInfo(*row.outputPath).path(), QFileInfo(row.inputPath).path());
    EXPECT_EQ(videoCodecOf(*row.outputPath), "h264");
    ASSERT_TRUE(row.outputInfo.has_value());
    EXPECT_TRUE(row.outputInfo->hasVideo());
    ASSERT_TRUE(row.thumbnailPath.has_value());
    // The row's id in the picture's name keeps the two thumbnails apart.
    EXPECT_TRUE(row.thumbnailPath->contains(row.id));
    EXPECT_GT(QFileInfo(*row.thumbnailPath).size(), 0);
  }
  EXPECT_NE(*rows[0].thumbnailPath, *rows[1].thumbnailPath);
  EXPECT_EQ(awaitTask(Cache::database().getAnalytics()).size(), 2);
}

}  // namespace
