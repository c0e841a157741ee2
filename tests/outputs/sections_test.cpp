/*
 * Checks how the provider's task records are split into running, queued and run-again sections,
 * and how the block of rows follows them. Each test puts records into the provider by hand, then
 * either asks the controller for the sections directly or builds the block and reads its headings
 * and rows. No task is run, so the status, the running id and the counters are just what the test
 * sets.
 */
#include <memory>

#include <QFileInfo>

#include <gtest/gtest.h>

#include "outputs/outputs_test_support.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "screens/output_list/output_list_controller.h"
#include "screens/output_list/output_sections.h"
#include "widgets/output_widgets/output_list_tile.h"
#include "widgets/small_heading.h"

namespace {

using outputs_test::OutputsTest;

class SectionsTest : public OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    provider = std::make_unique<TaskProvider>(feedback);
  }
  void TearDown() override {
    // The provider is destroyed before the base class resets the cache and the catcher, the
    // reverse of SetUp.
    provider.reset();
    OutputsTest::TearDown();
  }

  // Inserts the record directly, leaving runningId, queuedCount and doneCount as they were, so a
  // test that depends on them must set them itself. The order of the calls is the order of the
  // tasks.
  std::shared_ptr<OutputFile> add(OutputStatus status, const QString& name) {
    auto record = std::make_shared<OutputFile>(TaskFrom::videoConverter, MediaInformation(),
                                               QStringLiteral("/in/%1.mp4").arg(name), status);
    record->outputPath = QStringLiteral("/out/%1.mp4").arg(name);
    provider->outputs.insert(record);
    return record;
  }

  static QStringList namesOf(const QList<std::shared_ptr<OutputFile>>& records) {
    QStringList names;
    for (const auto& r : records) names << QFileInfo(r->inputPath).baseName();
    return names;
  }

  std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();
  std::unique_ptr<TaskProvider> provider;
};

TEST_F(SectionsTest, ListTheRunningTaskTheQueueInOrderAndRunAgainNewestFirst) {
  add(OutputStatus::inQueue, "q1");
  add(OutputStatus::failed, "f1");
  add(OutputStatus::inQueue, "q2");
  add(OutputStatus::cancelled, "c1");
  const auto running = add(OutputStatus::running, "r");
  add(OutputStatus::failed, "f2");
  provider->runningId = running->id;
  const auto sections = OutputListController::sectionsOf(*provider);
  ASSERT_TRUE(sections.running);
  EXPECT_EQ(sections.running->id, running->id);
  EXPECT_EQ(namesOf(sections.queued), QStringList({"q1", "q2"}));
  // Inserted as f1, c1, f2 and listed in reverse; failed and cancelled tasks share this one list,
  // while the queue above keeps its insertion order.
  EXPECT_EQ(namesOf(sections.runAgain), QStringList({"f2", "c1", "f1"}));
}

// The status alone is not enough: runningId is unset here, so the record marked running is left
// out of the running section.
TEST_F(SectionsTest, ARunningRecordThatIsNotTheRunningIdIsNotCurrentlyRunning) {
  add(OutputStatus::running, "stale");
  EXPECT_FALSE(OutputListController::sectionsOf(*provider).running);
}

// The failed and cancelled tasks left queuedCount when they ended: clearing them changes the
// counters only when nothing is left at all.
TEST_F(SectionsTest, ClearAllResetsTheCountersOnlyWhenNothingIsLeft) {
  struct Case {
    const char* name;
    QList<OutputStatus> statuses;
    int queuedBefore;
    int doneBefore;
    int leftAfter;
    int queuedAfter;
    int doneAfter;
    int notifications;
  };
  // The numbers are queued and done before, then records left, queued, done and signals after. In
  // the first case one queued task stays, so 1 and 2 are kept and changed fires once. In the last
  // nothing stays, so 2 and 3 both drop to 0 and changed fires twice.
  const Case cases[] = {
      {"queue remains", {OutputStatus::failed, OutputStatus::cancelled, OutputStatus::inQueue}, 1, 2, 1, 1, 2, 1},
      {"running remains", {OutputStatus::running, OutputStatus::failed}, 1, 0, 1, 1, 0, 1},
      {"nothing remains", {OutputStatus::failed, OutputStatus::cancelled}, 2, 3, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    provider->outputs.clear();
    // Keys left by the previous case would let the check for "outputList" below pass without
    // clearAll having set it.
    provider->rebuildKeys.clear();
    int i = 0;
    for (OutputStatus status : c.statuses) add(status, QStringLiteral("t%1").arg(i++));
    provider->queuedCount = c.queuedBefore;
    provider->doneCount = c.doneBefore;
    int notified = 0;
    const auto connection = QObject::connect(provider.get(), &TaskProviderBase::changed, [&] { ++notified; });
    OutputListController::clearAll(*provider);
    // The lambda holds a reference to this round's notified, so it must be disconnected before the
    // variable goes out of scope.
    QObject::disconnect(connection);
    EXPECT_EQ(provider->outputs.size(), c.leftAfter);
    EXPECT_EQ(provider->queuedCount, c.queuedAfter);
    EXPECT_EQ(provider->doneCount, c.doneAfter);
    EXPECT_EQ(notified, c.notifications);
    EXPECT_TRUE(provider->rebuildKeys.contains("outputList"));
    for (const auto& record : provider->outputs) {
      EXPECT_NE(record->status, OutputStatus::failed);
      EXPECT_NE(record->status, OutputStatus::cancelled);
    }
  }
}

TEST_F(SectionsTest, TheBlockRebuildsOnlyForTheOutputListKey) {
  add(OutputStatus::inQueue, "q1");
  OutputSections block(provider.get());
  // Building the block counts as the first rebuild, so the counts below start from 1.
  EXPECT_EQ(block.rebuildCount(), 1);
  provider->notify({"videoCompressor", "homeScreen"});
  // Neither other keys, nor a notify without keys, nor a progress sample rebuilds the rows.
  provider->notify();
  Statistics sample;
  sample.percentage = 12.5;
  emit provider->statsStream(sample);
  EXPECT_EQ(block.rebuildCount(), 1);
  provider->notify({"outputList"});
  EXPECT_EQ(block.rebuildCount(), 2);
  EXPECT_FALSE(provider->rebuildKeys.contains("outputList"));  // consumed
}

TEST_F(SectionsTest, TheBlockShowsItsHeadingsAndRowsAndClearAllEmptiesRunAgain) {
  add(OutputStatus::inQueue, "q1");
  add(OutputStatus::failed, "f1");
  const auto running = add(OutputStatus::running, "r");
  add(OutputStatus::cancelled, "c1");
  provider->runningId = running->id;
  OutputSections block(provider.get());
  QStringList headings;
  for (SmallHeading* h : block.findChildren<SmallHeading*>()) headings << h->label();
  EXPECT_EQ(headings, QStringList({"Currently Running", "In Queue", "Run Again?"}));
  QStringList rows;
  for (OutputListTile* tile : block.rows()) rows << QFileInfo(tile->outputFile().inputPath).baseName();
  // The sections follow one another: running, then queued, then run again with the newest first,
  // so c1 comes before f1 although it was added later.
  EXPECT_EQ(rows, QStringList({"r", "q1", "c1", "f1"}));
  for (OutputListTile* tile : block.rows()) {
    EXPECT_EQ(tile->leading(), nullptr);
    EXPECT_EQ(tile->menu(), nullptr);
  }

  block.clearAll();
  // The rows are read again with no wait in between, so clearAll must have rebuilt the block by
  // the time it returns. Only the failed and cancelled rows go.
  rows.clear();
  for (OutputListTile* tile : block.rows()) rows << QFileInfo(tile->outputFile().inputPath).baseName();
  EXPECT_EQ(rows, QStringList({"r", "q1"}));
}

}  // namespace
