// The whole road of the merger and the resizer from their pages on the real programs: three
// clips of different sizes, rates and sound merged in a dragged order, one clip resized with a
// padding colour; the history then holds both. With TERVIK_GALLERY_DIR set, both pages (three
// inputs, reordered) and the outputs page with the two finished tasks are saved in both colour
// sets for looking at.

#include <chrono>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/task_provider.h"
#include "providers/tools/video/video_merger_tasks.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "screens/output_list/output_list_controller.h"
#include "screens/output_list/output_list_page.h"
#include "screens/video/video_merger.h"
#include "screens/video/video_resizer.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "video/page_host.h"
#include "video/video_test_support.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"

namespace {

using video_test::awaitTask;
using video_test::outputFacts;
using video_test::probe;
using video_test::spin;
using video_test::VideoTest;
using video_test::waitUntil;

QString mergerGalleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
const char* mergerSetName(const Fh& set) { return set.isDark() ? "dark" : "light"; }

QString mergerClip(const QString& dir, const QString& name, const QString& source, bool tone) {
  QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source};
  if (tone)
    args << "-f"
         << "lavfi"
         << "-i"
         << "sine=frequency=500:sample_rate=22050:duration=1"
         << "-ac"
         << "1";
  args << "-t"
       << "1"
       << "-c:v"
       << "libx264"
       << "-pix_fmt"
       << "yuv420p";
  if (tone)
    args << "-c:a"
         << "aac";
  const QString path = QDir(dir).filePath(name);
  args << path;
  return fixtures::runTool("/usr/bin/ffmpeg", args) ? path : QString();
}

class Holder : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ThemeProvider::of(this).background);
  }
};

template <class Page>
void savePage(TaskProvider& provider, const Fh& colours, const QString& name, int expanded) {
  PageHost<Page> host(provider, colours, 900);
  ASSERT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 3; }));
  if (expanded >= 0) host.page->list()->tileAt(expanded)->setExpanded(true);
  spin(300);
  const QString path = QDir(mergerGalleryDir()).filePath(name + "_" + mergerSetName(colours) + ".png");
  ASSERT_TRUE(host.window->grab().save(path)) << path.toStdString();
}

TEST_F(VideoTest, ThreeClipsMergedInADraggedOrderAndOneResizedFromThePages) {
  useRealTools();
  auto provider = makeProvider();
  const QString dir = folder("clips");
  const QString beach = mergerClip(dir, "beach_walk.mp4", "testsrc=size=192x108:rate=25", true);
  const QString phone = mergerClip(dir, "phone_portrait.mp4", "testsrc2=size=90x160:rate=30", false);
  const QString screen = mergerClip(dir, "screen_recording.mov", "smptebars=size=160x120:rate=24", true);
  ASSERT_FALSE(beach.isEmpty());
  ASSERT_FALSE(phone.isEmpty());
  ASSERT_FALSE(screen.isEmpty());

  provider->openScreen("videoMerger");
  {
    PageHost<VideoMerger> host(*provider);
    host.page->dropFiles({beach, phone, screen});
    ASSERT_TRUE(waitUntil([&] { return host.page->inputs().size() == 3; }, 60000));
    // The second clip dragged to the top.
    host.page->reorder(1, 0);
    *provider->tool<VideoMergerTasks>()->defaults.fit = "#224466";
    host.page->runAction();
    ASSERT_TRUE(waitUntil([&] { return provider->queuedCount == 1; }));
    ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 120000));
  }
  provider->openScreen("videoResizer");
  {
    PageHost<VideoResizer> host(*provider);
    host.page->dropFiles({beach, phone, screen});
    ASSERT_TRUE(waitUntil([&] { return host.page->inputs().size() == 3; }, 60000));
    host.page->enterWidth(320);
    host.page->enterHeight(180);
    host.page->chooseRatio("1:1");
    provider->tool<VideoResizerTasks>()->selected = {host.page->inputs().at(1)};
    host.page->runAction();
    ASSERT_TRUE(waitUntil([&] { return !provider->outputs.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return provider->outputs.isEmpty(); }, 120000));
    provider->tool<VideoResizerTasks>()->selected.clear();
  }
  EXPECT_TRUE(feedback->toasts().isEmpty()) << feedback->toasts().join(", ").toStdString();

  const QList<OutputFile> rows = awaitTask(Cache::database().getHistory(0, TaskFrom::all));
  ASSERT_EQ(rows.size(), 2);
  const OutputFile& resized = rows[0];
  const OutputFile& merged = rows[1];
  ASSERT_EQ(merged.from, TaskFrom::videoMerger);
  EXPECT_EQ(merged.status, OutputStatus::success);
  EXPECT_EQ(QFileInfo(*merged.outputPath).fileName(), "merged_file_(1).mp4");
  EXPECT_EQ(merged.inputPath, phone);
  ASSERT_TRUE(merged.videoMergerOptions.has_value());
  ASSERT_EQ(merged.videoMergerOptions->size(), 3u);
  EXPECT_EQ((*merged.videoMergerOptions)[1].inputPath, beach);
  const MediaInformation mergedInfo = probe(*merged.outputPath);
  EXPECT_EQ(mergedInfo.videoCount(), 1);
  EXPECT_EQ(mergedInfo.audioCount(), 1);
  EXPECT_EQ(outputFacts(*merged.outputPath).size, QSize(192, 108));
  EXPECT_NEAR(outputFacts(*merged.outputPath).duration, 3.0, 0.25);

  ASSERT_EQ(resized.from, TaskFrom::videoResizer);
  EXPECT_EQ(resized.status, OutputStatus::success);
  EXPECT_EQ(resized.inputPath, phone);
  EXPECT_EQ(outputFacts(*resized.outputPath).size, QSize(180, 180));
  EXPECT_EQ(resized.videoReSizerOptions->width, 180);

  if (mergerGalleryDir().isEmpty()) return;
  QDir().mkpath(mergerGalleryDir());
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    // Each page keeps its three inputs; the merger's are in their dragged order.
    savePage<VideoMerger>(*provider, *set, "video_merger_page", -1);
    provider->inputVideos["videoResizer"].at(2)->videoReSizerOptions.ratio = "4:3";
    savePage<VideoResizer>(*provider, *set, "video_resizer_page", 2);

    auto* scope = new Holder;
    TaskProviderBase::provide(scope, provider.get());
    auto* page = new OutputListPage(provider.get(), Cache::database(), &Cache::refreshNotifier(),
                                    std::chrono::milliseconds(0), scope);
    auto* layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    ThemeProvider holder(*set, scope);
    holder.resize(610, 620);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    ASSERT_TRUE(waitUntil([&] { return !page->controller()->isLoading(); }));
    QTest::qWait(300);
    const QString path = QDir(mergerGalleryDir()).filePath(QString("merger_resizer_outputs_%1.png").arg(mergerSetName(*set)));
    ASSERT_TRUE(holder.grab().save(path)) << path.toStdString();
  }
}

}  // namespace
