/*
 * Follows two dropped files through the converter page to their stored results. Synthetic drag
 * events bring the paths to the page's drop wrapper, and one click on the action button queues
 * both inputs. The provider's counters and `outputs` show when the work starts and ends, after
 * which the history rows lead to the files to be probed.
 */
#include <memory>

#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/task_provider.h"
#include "screens/video/video_converter.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "video/page_host.h"
#include "video/video_test_support.h"
#include "widgets/my_page.h"
#include "widgets/page_action_button.h"
#include "widgets/video_file_dropper_wrapper.h"

namespace {

using video_test::awaitTask;
using video_test::outputFacts;
using video_test::VideoTest;
using video_test::waitUntil;

// The enter event goes first because a Qt drop target decides there whether it accepts the drag.
// sendEvent delivers before it returns, so the mime data, which the events only point to, can live
// on the stack.
void dropFiles(QWidget* target, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
}

// The whole road on the real programs: two files dropped on the Converter page, "Convert all",
// two playable MP4 outputs beside their inputs and two history rows.
TEST_F(VideoTest, TwoFilesDroppedOnTheConverterAndConvertedAllBecomeTwoPlayableOutputsAndTwoHistoryRows) {
  useRealTools();
  auto provider = makeProvider();
  provider->openScreen("videoConverter");
  const QString first = fixtures::videoWithTone(folder("one"), "first.mkv", 1.0, QSize(160, 120));
  // This input has no sound track, so the pair covers a conversion with audio and one without.
  const QString second = fixtures::videoOnly(folder("two"), "second.avi", 1.0, QSize(160, 120));
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  {
    PageHost<VideoConverter> host(*provider);
    dropFiles(host.page->page()->dropWrapper(), {first, second});
    ASSERT_TRUE(waitUntil([&] { return host.page->inputs().size() == 2; }));

    QTest::mouseClick(host.page->page()->actionButton(), Qt::LeftButton);
    // Either sign shows that the click took effect. Without this step the next wait could pass at
    // once, as `outputs` is also empty before the click.
    ASSERT_TRUE(waitUntil([&] { return provider->queuedCount == 2 || !provider->outputs.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
  }
  EXPECT_TRUE(feedback->toasts().isEmpty());
  const QList<OutputFile> rows = awaitTask(Cache::database().getHistory(0, TaskFrom::all));
  ASSERT_EQ(rows.size(), 2);
  // The checks hold for either file, so the order in which the history returns the rows does not
  // matter.
  for (const OutputFile& row : rows) {
    SCOPED_TRACE(row.inputPath.toStdString());
    EXPECT_EQ(row.status, OutputStatus::success);
    EXPECT_EQ(row.from, TaskFrom::videoConverter);
    ASSERT_TRUE(row.outputPath.has_value());
    EXPECT_TRUE(row.outputPath->endsWith("_(1).mp4"));
    EXPECT_EQ(QFileInfo(*row.outputPath).path(), QFileInfo(row.inputPath).path());
    const auto facts = outputFacts(*row.outputPath);
    EXPECT_EQ(facts.videoCodec, "h264");
    EXPECT_EQ(facts.size, QSize(160, 120));
    EXPECT_NEAR(facts.duration, 1.0, 0.2);
    ASSERT_TRUE(row.converterOptions.has_value());
    EXPECT_EQ(row.converterOptions->formatConvertTo, "mp4");
  }
  // The inputs must still be there after a conversion with untouched options.
  EXPECT_TRUE(QFileInfo::exists(first));
  EXPECT_TRUE(QFileInfo::exists(second));
}

}  // namespace
