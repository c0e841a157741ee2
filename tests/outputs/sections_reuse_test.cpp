#include <memory>

#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include "outputs/outputs_test_support.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "screens/output_list/output_sections.h"
#include "widgets/output_widgets/output_list_tile.h"

namespace {

using outputs_test::OutputsTest;

class SectionsReuseTest : public OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    provider = std::make_unique<TaskProvider>(feedback);
  }
  void TearDown() override {
    provider.reset();
    OutputsTest::TearDown();
  }

  std::shared_ptr<OutputFile> add(OutputStatus status, const QString& name) {
    auto record = std::make_shared<OutputFile>(TaskFrom::videoConverter, MediaInformation(),
                                               QStringLiteral("/in/%1.mp4").arg(name), status);
    record->outputPath = QStringLiteral("/out/%1.mp4").arg(name);
    provider->outputs.insert(record);
    return record;
  }

  static QStringList namesOf(const QList<OutputListTile*>& tiles) {
    QStringList names;
    for (OutputListTile* tile : tiles) names << QFileInfo(tile->outputFile().inputPath).baseName();
    return names;
  }

  std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();
  std::unique_ptr<TaskProvider> provider;
};

// The queue moves on: the next task starts, the others wait on. The rows of waiting and ended
// tasks are kept, the rows whose task changed are made again from the record.
TEST_F(SectionsReuseTest, UnchangedWaitingAndEndedRowsAreKeptAndChangedOnesAreMadeAgain) {
  const auto first = add(OutputStatus::running, "a");
  const auto second = add(OutputStatus::inQueue, "b");
  const auto third = add(OutputStatus::inQueue, "c");
  const auto fourth = add(OutputStatus::inQueue, "d");
  provider->runningId = first->id;
  OutputSections block(provider.get());
  ASSERT_EQ(namesOf(block.rows()), QStringList({"a", "b", "c", "d"}));
  const QPointer<OutputListTile> secondTile = block.rows()[1];
  const QPointer<OutputListTile> thirdTile = block.rows()[2];
  const QPointer<OutputListTile> fourthTile = block.rows()[3];

  // "a" fails, "b" starts, "d" was changed while it waited.
  first->status = OutputStatus::failed;
  second->status = OutputStatus::running;
  provider->runningId = second->id;
  fourth->outputPath = QStringLiteral("/out/d (1).mp4");
  provider->notify({"outputList"});

  const QList<OutputListTile*> rows = block.rows();
  ASSERT_EQ(namesOf(rows), QStringList({"b", "c", "d", "a"}));
  EXPECT_NE(rows[0], secondTile.data());  // queued then running: a running row
  EXPECT_EQ(rows[0]->rowKind(), OutputListTile::RowKind::running);
  EXPECT_EQ(rows[1], thirdTile.data());  // still queued, unchanged: the same row
  EXPECT_NE(rows[2], fourthTile.data());
  EXPECT_EQ(rows[2]->outputFile().outputPath, fourth->outputPath);
  EXPECT_EQ(rows[3]->rowKind(), OutputListTile::RowKind::failed);
  for (OutputListTile* tile : rows) EXPECT_EQ(tile->parentWidget()->parentWidget(), &block);

  // "b" fails too: the row of "a", failed before and unchanged, is kept under "Run Again?".
  const QPointer<OutputListTile> failedTile = rows[3];
  second->status = OutputStatus::failed;
  third->status = OutputStatus::running;
  provider->runningId = third->id;
  provider->notify({"outputList"});
  const QList<OutputListTile*> after = block.rows();
  ASSERT_EQ(namesOf(after), QStringList({"c", "d", "b", "a"}));
  EXPECT_EQ(after[3], failedTile.data());
  EXPECT_EQ(after[1]->rowKind(), OutputListTile::RowKind::queued);
}

// A kept row is shown in the new block; the rows not kept go with the old one.
TEST_F(SectionsReuseTest, KeptRowsAreShownAndTheOthersAreDeleted) {
  const auto running = add(OutputStatus::running, "a");
  add(OutputStatus::inQueue, "b");
  provider->runningId = running->id;
  OutputSections block(provider.get());
  block.resize(500, 400);
  block.show();
  const QPointer<OutputListTile> runningTile = block.rows()[0];
  const QPointer<OutputListTile> queuedTile = block.rows()[1];

  provider->outputs.remove(running->id);
  provider->runningId.reset();
  provider->notify({"outputList"});
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_TRUE(runningTile.isNull());
  ASSERT_FALSE(queuedTile.isNull());
  ASSERT_EQ(block.rows().size(), 1);
  EXPECT_EQ(block.rows()[0], queuedTile.data());
  EXPECT_TRUE(queuedTile->isVisible());
}

}  // namespace
