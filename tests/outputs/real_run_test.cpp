#include <chrono>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "outputs/outputs_test_support.h"
#include "outputs/test_convert_tasks.h"
#include "providers/feedback.h"
#include "providers/theme_provider.h"
#include "screens/output_list/history_bar.h"
#include "screens/output_list/history_list.h"
#include "screens/output_list/output_list_controller.h"
#include "screens/output_list/output_list_page.h"
#include "screens/output_list/output_sections.h"
#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "support/wait.h"
#include "widgets/output_widgets/output_list_tile.h"
#include "widgets/output_widgets/output_progress_view.h"
#include "widgets/small_heading.h"
#include "widgets/text_label.h"

namespace {

using outputs_test::awaitTask;
using outputs_test::OutputsTest;
using outputs_test::waitUntil;

int sleepingRuns(const fake_tools::FakeTool& fake) {
  int count = 0;
  for (const QStringList& run : fake.runs()) count += run.contains("fake:sleep") ? 1 : 0;
  return count;
}

class RealRunTest : public OutputsTest {
 protected:
  void TearDown() override {
    holder.reset();
    provider.reset();
    OutputsTest::TearDown();
  }

  void makeProvider() {
    provider = std::make_unique<TestConvertProvider>(feedback);
    provider->openScreen("videoConverter");
  }

  void showPage() {
    auto* scope = new QWidget;
    TaskProviderBase::provide(scope, provider.get());
    page = new OutputListPage(scope);  // the page as the shell makes it
    auto* layout = new QVBoxLayout(scope);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    holder = std::make_unique<ThemeProvider>(Fh::darkSet(), scope);
    holder->resize(610, 620);
    holder->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(holder.get()));
  }

  QStringList sectionHeadings() const {
    QStringList out;
    for (SmallHeading* h : page->sections()->findChildren<SmallHeading*>()) {
      if (!h->isHidden() && h->parentWidget()->isVisible()) out << h->label();
    }
    return out;
  }

  OutputListTile* runningRow() const {
    for (OutputListTile* tile : page->sections()->rows()) {
      if (tile->progressView()) return tile;
    }
    return nullptr;
  }

  std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();
  std::unique_ptr<TestConvertProvider> provider;
  std::unique_ptr<ThemeProvider> holder;
  OutputListPage* page = nullptr;
};

// The whole road on the page: a real ffmpeg run shows as "Currently Running" with a
// percentage that moves, then the stored output shows under "Recent".
TEST_F(RealRunTest, AQueuedTaskShowsAMovingPercentageThenLandsInRecent) {
  putSetting("useLocalFfmpeg", "/usr/bin/ffmpeg");
  putSetting("useLocalMagick", "/usr/bin/convert");
  makeProvider();
  const QString input = fixtures::videoWithTone(folder("in"), "clip.mp4", 4.0);
  ASSERT_FALSE(input.isEmpty());
  awaitTask(provider->addInputVideos({input}, nullptr));
  ASSERT_EQ(provider->inputVideos["videoConverter"].size(), 1);
  showPage();
  ASSERT_TRUE(waitUntil([&] { return !page->controller()->isLoading(); }));
  EXPECT_TRUE(page->controller()->history().isEmpty());

  provider->addToQueue(provider->inputVideos["videoConverter"], nullptr, TaskFrom::videoConverter);
  QSet<QString> percentages;
  ASSERT_TRUE(waitUntil([&] {
    if (OutputListTile* row = runningRow()) {
      const QString text = row->progressView()->rightText();
      if (text.endsWith('%')) percentages.insert(text);
    }
    return percentages.size() >= 2;
  }, 120000)) << "percentages seen: " << percentages.size();
  EXPECT_TRUE(sectionHeadings().contains("Currently Running"));
  OutputListTile* row = runningRow();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->progressView()->leftText(), "Converting...");
  EXPECT_EQ(QFileInfo(row->outputFile().inputPath).fileName(), "clip.mp4");

  ASSERT_TRUE(waitUntil([&] {
    const QList<OutputFile>& history = page->controller()->history();
    return provider->outputs.isEmpty() && !history.isEmpty() && history.first().inputPath == input &&
           !page->controller()->isLoading();
  }, 120000));
  EXPECT_TRUE(sectionHeadings().isEmpty());
  EXPECT_EQ(page->historyBar()->heading()->label(), "Recent");
  const OutputFile& stored = page->controller()->history().first();
  EXPECT_EQ(stored.status, OutputStatus::success);
  ASSERT_TRUE(stored.outputPath.has_value());
  EXPECT_TRUE(QFileInfo::exists(*stored.outputPath));
  ASSERT_TRUE(waitUntil([&] { return page->historyList()->tileFor(stored.id) != nullptr; }));
  EXPECT_NE(page->historyList()->tileFor(stored.id)->menu(), nullptr);
}

// The running row's close button names its own task: pressed on a row whose task has already
// ended, it leaves the task that runs now alone.
TEST_F(RealRunTest, TheRunningRowCancelsItsOwnTaskOnly) {
  const fake_tools::FakeTool fake = fake_tools::writeFakeTool(folder("bin"), "ffmpeg");
  QFile::link("/usr/bin/ffprobe", folder("bin") + "/ffprobe");
  putSetting("useLocalFfmpeg", fake.path);
  putSetting("useLocalMagick", "/usr/bin/convert");
  makeProvider();
  provider->converter().arguments = [](const QString&, const QString& output) {
    return QStringList{"fake:sleep", "30", "fake:write", output};
  };
  const QString a = fixtures::videoOnly(folder("a"), "a.mp4", 1.0);
  const QString b = fixtures::videoOnly(folder("b"), "b.mp4", 1.0);
  awaitTask(provider->addInputVideos({a, b}, nullptr));
  // The two thumbnails of the inputs are made first (the fake answers them at once).
  ASSERT_TRUE(waitUntil([&] { return fake.runs().size() >= 2; }));
  provider->addToQueue(provider->inputVideos["videoConverter"], nullptr, TaskFrom::videoConverter);
  ASSERT_TRUE(waitUntil([&] { return provider->runningId.has_value(); }));
  const QString first = *provider->runningId;
  // Pressed once the task's process runs (not in the instant between "running" and its start).
  ASSERT_TRUE(waitUntil([&] { return sleepingRuns(fake) == 1; }));
  const OutputFile firstRecord = *provider->outputs.value(first);

  OutputListTile firstRow(firstRecord, nullptr, {}, provider.get());
  ASSERT_NE(firstRow.runningCancelButton(), nullptr);
  firstRow.cancelRunning();
  ASSERT_TRUE(waitUntil([&] {
    return provider->outputs.value(first)->status == OutputStatus::cancelled && provider->runningId &&
           *provider->runningId != first;
  }));
  const QString second = *provider->runningId;
  ASSERT_TRUE(waitUntil([&] { return sleepingRuns(fake) == 2; }));

  // A second press on the first row (built before it ended) must not stop the second task.
  firstRow.cancelRunning();
  // The worker marks a task it cancels at once: its answer to a request sent after the cancel
  // comes after that mark.
  test_support::settle(provider->worker());
  EXPECT_EQ(provider->outputs.value(second)->status, OutputStatus::running);
  EXPECT_EQ(provider->runningId, second);

  OutputListTile secondRow(*provider->outputs.value(second), nullptr, {}, provider.get());
  secondRow.cancelRunning();
  ASSERT_TRUE(waitUntil([&] { return provider->outputs.value(second)->status == OutputStatus::cancelled; }));
  EXPECT_EQ(provider->queuedCount, 0);
}

}  // namespace
