/*
 * Drives four video tools through their pages with the real programs, from dropped files to probed
 * results. The fixture's `run` carries the common path: open the screen, drop, wait for the
 * accepted inputs, let the test adjust options, click, and wait for the tasks to finish. It
 * returns the history rows, and each test then compares the stored options and the output file
 * with what it set. Options are changed on the tool's defaults in some tests and on a single input
 * in others, so both ways into a task are exercised.
 */
#include <memory>

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/task_provider.h"
#include "providers/tools/video/gif_maker_tasks.h"
#include "screens/video/video_audio_extractor.h"
#include "screens/video/video_change_speed.h"
#include "screens/video/video_flip_rotate.h"
#include "screens/video/video_gif_maker.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "video/page_host.h"
#include "video/video_test_support.h"
#include "widgets/my_page.h"
#include "widgets/page_action_button.h"
#include "widgets/video_file_dropper_wrapper.h"

// The whole road on the real programs for each of the four tools: files dropped on the page,
// the page's action, a playable output and a history row.
namespace {

using video_test::awaitTask;
using video_test::outputFacts;
using video_test::probe;
using video_test::VideoTest;
using video_test::waitUntil;

// The wrapper gets an enter event and then the drop, both at its centre. The events hold only a
// pointer to `data`, which is enough because sendEvent handles them before it returns.
void dropFourToolFiles(QWidget* target, const QStringList& paths) {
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

class FourToolsEndToEnd : public VideoTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    useRealTools();
    provider = makeProvider();
  }
  // The provider was made after the base SetUp, so it is released before the base TearDown, in
  // reverse order.
  void TearDown() override {
    provider.reset();
    VideoTest::TearDown();
  }

  // Drops `paths` on the page, waits for `count` inputs, presses the action and waits until
  // every task left memory; answers the history rows.
  template <class Page>
  QList<OutputFile> run(const QString& screenId, const QStringList& paths, int count,
                        const std::function<void(Page&)>& before = {}) {
    provider->openScreen(screenId);
    PageHost<Page> host(*provider);
    dropFourToolFiles(host.page->page()->dropWrapper(), paths);
    // `count` is the number of files expected to be accepted, not the number dropped: the
    // extractor test drops four and waits for two. The checks in here are EXPECTs because
    // GoogleTest's ASSERTs return without a value and so cannot stand in a function that returns
    // rows.
    EXPECT_TRUE(waitUntil([&] { return host.page->inputs().size() == count && feedback->openCards() == 0; }));
    // The hook runs between the accepted drop and the click: late enough to index `inputs()`,
    // early enough for its changes to be in place when the tasks are queued.
    if (before) before(*host.page);
    QTest::mouseClick(host.page->page()->actionButton(), Qt::LeftButton);
    // The full count has to be seen before the wait for an empty list, since that list is empty
    // before the click as well.
    EXPECT_TRUE(waitUntil([&] { return provider->queuedCount == count; }));
    EXPECT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 180000));
    return awaitTask(Cache::database().getHistory(0, TaskFrom::all));
  }

  std::unique_ptr<TaskProvider> provider;
};

TEST_F(FourToolsEndToEnd, ChangeSpeedTwiceAsFast) {
  const QString clip = fixtures::videoWithTone(folder("in"), "clip.mp4", 1.0, QSize(64, 48));
  // The speed is set on the tool's defaults and not on the input, so finding "2x" in the row shows
  // that the defaults reached the stored task.
  const QList<OutputFile> rows = run<VideoChangeSpeed>(
      "videoChangeSpeed", {clip}, 1, [](VideoChangeSpeed& page) { *page.tasks()->defaults.speed = "2x"; });
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].from, TaskFrom::videoChangeSpeed);
  EXPECT_EQ(rows[0].changeSpeedOptions->speed, "2x");
  const auto facts = outputFacts(*rows[0].outputPath);
  EXPECT_EQ(facts.videoCodec, "h264");
  EXPECT_EQ(facts.audioCodec, "aac");
  // One second at double speed lasts 1.0 / 2 = 0.5 s. The tolerance accepts 0.35 to 0.65 s, so a
  // clip left at its old length fails.
  EXPECT_NEAR(facts.duration, 0.5, 0.15);
  EXPECT_TRUE(feedback->toasts().isEmpty());
}

TEST_F(FourToolsEndToEnd, AudioExtractorRefusesSilentVideosAndOtherFilesThenExtracts) {
  const QString dir = folder("in");
  const QString first = fixtures::videoWithTone(dir, "first.mp4", 1.0, QSize(64, 48));
  const QString second = fixtures::videoWithTone(dir, "second.mov", 1.0, QSize(64, 48));
  const QString silent = fixtures::videoOnly(dir, "silent.mp4", 1.0, QSize(64, 48));
  const QString text = dir + "/notes.txt";
  QFile notes(text);
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("not a video");
  // Closing flushes the text to disk before the path is dropped.
  notes.close();
  // Of the four files only the first two are accepted, so index 1 is second.mov. It alone is
  // switched to ALAC, while first.mp4 keeps the default format, which the last check expects to be
  // MP3.
  const QList<OutputFile> rows = run<VideoAudioExtractor>(
      "videoAudioExtractor", {first, second, silent, text}, 2,
      [](VideoAudioExtractor& page) { page.inputs()[1]->audioExtractorOptions.format = "alac"; });
  EXPECT_EQ(feedback->toasts(),
            QStringList({"1 file doesn't have audio: silent.mp4.", "1 file is not a video file: notes.txt."}));
  ASSERT_EQ(rows.size(), 2);
  QStringList codecs;
  for (const OutputFile& row : rows) {
    EXPECT_EQ(row.from, TaskFrom::audioExtractor);
    const MediaInformation made = probe(*row.outputPath);
    EXPECT_EQ(made.videoCount(), 0);
    ASSERT_EQ(made.audioCount(), 1);
    // Codec and ending are joined so that a codec in the wrong container shows up: "alac@m4a" is
    // right, "alac@mp3" would not be. Sorting the list afterwards makes the check independent of
    // the order of the rows.
    codecs << made.firstAudioStream()->codec_name + "@" + QFileInfo(*row.outputPath).suffix();
  }
  codecs.sort();
  EXPECT_EQ(codecs, QStringList({"alac@m4a", "mp3@mp3"}));
}

TEST_F(FourToolsEndToEnd, FlipRotateQuarterTurn) {
  const QString clip = fixtures::videoWithTone(folder("in"), "clip.mkv", 1.0, QSize(64, 48));
  const QList<OutputFile> rows = run<VideoFlipRotate>("videoFlipRotate", {clip}, 1, [](VideoFlipRotate& page) {
    *page.tasks()->defaults.rotation = 90;
    *page.tasks()->defaults.flipHorizontal = true;
  });
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].videoFlipRotateOptions->rotation, 90);
  const auto facts = outputFacts(*rows[0].outputPath);
  // A quarter turn swaps the sides, 64x48 to 48x64; the horizontal flip has no effect on the size.
  EXPECT_EQ(facts.size, QSize(48, 64));
  EXPECT_FALSE(facts.audioCodec.isEmpty());
  EXPECT_NEAR(facts.duration, 1.0, 0.2);
}

TEST_F(FourToolsEndToEnd, GifMakerWithAFilesOwnSizeAndTheSourceRate) {
  const QString clip = fixtures::videoOnly(folder("in"), "clip.mp4", 1.0, QSize(64, 48));
  const QList<OutputFile> rows = run<VideoGifMaker>("videoGifMaker", {clip}, 1, [](VideoGifMaker& page) {
    // The size is set on the input and the rate on the defaults, so this one task has to combine
    // both sources.
    page.inputs()[0]->gifMakerOptions.quality = "240p";
    *page.tasks()->defaults.framerate = "copy";  // the source's rate, as older tasks stored it
  });
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].gifMakerOptions->framerate, "copy");
  EXPECT_TRUE(rows[0].outputPath->endsWith(".gif"));
  const auto facts = outputFacts(*rows[0].outputPath);
  EXPECT_EQ(facts.videoCodec, "gif");
  // "240p" sets the height. The 64x48 source is 4:3, so the width is 240 * 64 / 48 = 320, and the
  // small clip is scaled up.
  EXPECT_EQ(facts.size, QSize(320, 240));
}

}  // namespace
