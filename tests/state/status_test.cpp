/*
 * Drives the provider's bookkeeping by sending status and progress messages straight into its
 * receive ports, then checks counters, records, history rows, usage records and files. A test puts
 * a record into outputs, delivers messages carrying its id and looks at the result. Failures and
 * cancellations are checked right after delivery, while a success needs a wait, because storing it
 * goes on after the message has been taken in.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/task_provider.h"
#include "state/state_test_support.h"
#include "support/http_server.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/error_catcher/web_service.h"
#include "utils/output_path.h"
#include "utils/thumbnails.h"

namespace {

using namespace std::chrono_literals;
using state_test::awaitTask;
using state_test::StateTest;
using state_test::waitUntil;

class StatusTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    useFakeFfmpeg();
    provider = std::make_unique<TaskProvider>(feedback);
    QObject::connect(provider.get(), &TaskProviderBase::statusStream, &listener,
                     [this](const TaskStatusMessage& message) { streamed << message; });
    QObject::connect(provider.get(), &TaskProviderBase::statsStream, &listener, [this](const Statistics& sample) {
      samples << sample;
      // The record is inspected while the signal is being emitted, because a check after delivery
      // could not tell whether storing or emitting came first. No running id, or an id no longer
      // in outputs, gives null and is noted as false.
      const auto running = provider->runningId ? provider->outputs.value(*provider->runningId) : nullptr;
      storedWhenStreamed << (running && running->lastStats == sample);
    });
  }
  void TearDown() override {
    provider.reset();
    StateTest::TearDown();
  }

  // Bypasses addToQueue, so nothing here raises queuedCount; tests that depend on the count set it
  // themselves.
  std::shared_ptr<OutputFile> queue(TaskFrom from, const QString& input, const QString& output) {
    auto file = record(from, input, output);
    provider->outputs.insert(file);
    return file;
  }
  // Goes through the provider's own port. The counter tests read the outcome right after this
  // call, without spinning the event loop themselves.
  void deliver(const TaskStatusMessage& message) { provider->statusReceivePort->sendPort().send(message); }
  void deliver(const Statistics& sample) { provider->statsReceivePort->sendPort().send(sample); }
  static TaskStatusMessage success(const QString& id, const QString& output, std::int64_t ms = 10) {
    return TaskStatusMessage::ffmpegSuccess(id, output, MediaInformation(), ms);
  }
  // A stored success leaves outputs, while a failed record stays there with its status, and either
  // one ends the wait. A true result therefore does not prove success, and callers have to check
  // the outcome separately.
  bool settled(const QString& id) {
    return waitUntil([&] {
      const auto file = provider->outputs.value(id);
      return !file || file->status == OutputStatus::failed;
    });
  }

  QObject listener;
  QList<TaskStatusMessage> streamed;
  QList<Statistics> samples;
  QList<bool> storedWhenStreamed;
  std::unique_ptr<TaskProvider> provider;
};

TEST_F(StatusTest, StatusMessagesFollowTheCounterRules) {
  // The counts are those before and after all of a row's messages. A timeTookMs of 0 also covers a
  // task whose settling message carried no time.
  struct Case {
    const char* name;
    int queuedBefore;
    std::function<QList<TaskStatusMessage>(const QString& id)> messages;
    int queuedAfter;
    bool runningAfter;
    OutputStatus status;
    std::int64_t timeTookMs;
  };
  const std::vector<Case> cases = {
      {"running", 1, [](const QString& id) { return QList{TaskStatusMessage::running(id)}; }, 1, true,
       OutputStatus::running, 0},
      {"failure", 2,
       [](const QString& id) { return QList{TaskStatusMessage::running(id), TaskStatusMessage::failed(id, 5)}; }, 1,
       false, OutputStatus::failed, 5},
      {"cancel command then loop", 2,
       [](const QString& id) {
         // The first cancellation settles the record: the count goes from 2 to 1 and the time
         // stays 0. The second one, with 7 ms, changes neither, or one task would be counted off
         // twice.
         return QList{TaskStatusMessage::running(id), TaskStatusMessage::cancelled(id, std::nullopt),
                      TaskStatusMessage::cancelled(id, 7)};
       },
       1, false, OutputStatus::cancelled, 0},
      {"cancel loop then command", 2,
       [](const QString& id) {
         // The same pair in reverse order. The cancellation with 7 ms settles the record, and the
         // later one without a time must not wipe that value.
         return QList{TaskStatusMessage::running(id), TaskStatusMessage::cancelled(id, 7),
                      TaskStatusMessage::cancelled(id, std::nullopt)};
       },
       1, false, OutputStatus::cancelled, 7},
      {"late running and cancel of a row cancelled as the worker took it", 2,
       [](const QString& id) {
         // The cancellation overtakes the running message. It takes the count from 2 to 1, after
         // which the late running message must not revive the record or set runningId, and the 7
         // ms are ignored.
         return QList{TaskStatusMessage::cancelled(id, std::nullopt), TaskStatusMessage::running(id),
                      TaskStatusMessage::cancelled(id, 7)};
       },
       1, false, OutputStatus::cancelled, 0},
      {"cancel at zero", 0, [](const QString& id) { return QList{TaskStatusMessage::cancelled(id, 3)}; }, 0, false,
       OutputStatus::cancelled, 3},
      {"failure at zero", 0, [](const QString& id) { return QList{TaskStatusMessage::failed(id, 1)}; }, 0, false,
       OutputStatus::failed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One provider serves every row, so the state a row leaves must be cleared; a leftover
    // runningId or key would pass for the next row's result.
    provider->outputs.clear();
    provider->runningId.reset();
    provider->rebuildKeys.clear();
    streamed.clear();
    const auto file = queue(TaskFrom::videoConverter, scratch() + "/in.mp4", scratch() + "/in_(1).mp4");
    provider->queuedCount = c.queuedBefore;
    const QList<TaskStatusMessage> messages = c.messages(file->id);
    for (const TaskStatusMessage& message : messages) deliver(message);

    // In the rows that start at zero the count has to stay 0 and not drop to -1.
    EXPECT_EQ(provider->queuedCount, c.queuedAfter);
    EXPECT_EQ(provider->runningId.has_value(), c.runningAfter);
    EXPECT_EQ(file->status, c.status);
    EXPECT_EQ(file->timeTook, std::chrono::microseconds(std::chrono::milliseconds(c.timeTookMs)));
    // Messages that change nothing are still passed on to listeners, so the stream is as long as
    // the list sent.
    EXPECT_EQ(streamed.size(), messages.size());
    // However many messages a row sends, the merge leaves a single outputList key.
    EXPECT_EQ(provider->rebuildKeys, QStringList({"outputList"}));
  }
}

TEST_F(StatusTest, AStatusForAnIdNotInOutputsIsOnlyReemitted) {
  const auto file = queue(TaskFrom::videoConverter, scratch() + "/in.mp4", scratch() + "/in_(1).mp4");
  provider->queuedCount = 1;
  // One message of each sort carries an unknown id. All three reach the listeners, but the waiting
  // record, the count of 1 and the pending keys stay untouched, so a stray message cannot upset
  // the batch.
  deliver(TaskStatusMessage::running("no-such-task"));
  deliver(TaskStatusMessage::failed("no-such-task", 3));
  deliver(success("no-such-task", scratch() + "/x.mp4"));
  EXPECT_EQ(streamed.size(), 3);
  EXPECT_EQ(provider->queuedCount, 1);
  EXPECT_FALSE(provider->runningId.has_value());
  EXPECT_EQ(file->status, OutputStatus::inQueue);
  EXPECT_TRUE(provider->rebuildKeys.isEmpty());
}

TEST_F(StatusTest, ProgressIsStoredOnTheRunningRecordBeforeItIsReemitted) {
  const auto file = queue(TaskFrom::videoConverter, scratch() + "/in.mp4", scratch() + "/in_(1).mp4");
  Statistics early;
  early.percentage = 1.5;
  deliver(early);  // before its task's running message: only re-emitted
  EXPECT_FALSE(file->lastStats.has_value());

  deliver(TaskStatusMessage::running(file->id));
  Statistics sample;
  sample.percentage = 42.25;
  deliver(sample);
  ASSERT_EQ(samples.size(), 2);
  EXPECT_EQ(file->lastStats, sample);
  // The early sample found no running id, so it gave false. The second found the record already
  // holding 42.25, which means a listener can rely on lastStats being current.
  EXPECT_EQ(storedWhenStreamed, QList<bool>({false, true}));
}

TEST_F(StatusTest, ASuccessStoresOneHistoryRowWithItsThumbnailAndRaisesTheRefreshByOne) {
  const QString output = scratch() + "/clip_(1).mp4";
  writeFile(output, "video");
  const auto file = queue(TaskFrom::videoConverter, scratch() + "/clip.mp4", output);
  provider->queuedCount = 1;
  // Only the difference is checked later, so the starting value does not matter.
  const int refreshBefore = Cache::refreshNotifier().value();

  deliver(TaskStatusMessage::running(file->id));
  deliver(success(file->id, output, 1234));
  // The history row is written after deliver returns, so reading the history without this wait
  // could miss it.
  ASSERT_TRUE(settled(file->id));

  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].id, file->id);
  EXPECT_EQ(rows[0].status, OutputStatus::success);
  EXPECT_EQ(rows[0].timeTook, std::chrono::microseconds(1234ms));
  ASSERT_TRUE(rows[0].thumbnailPath.has_value());
  // The name carries a one-second stamp, so compare everything but the stamp.
  const QRegularExpression stamp(QStringLiteral("_\\d{14}_"));
  EXPECT_EQ(QString(*rows[0].thumbnailPath).replace(stamp, "_S_").toStdString(),
            Thumbnails::outputPicturePath(output, file->id).replace(stamp, "_S_").toStdString());
  EXPECT_TRUE(rows[0].thumbnailPath->contains(file->id));
  EXPECT_EQ(Cache::refreshNotifier().value(), refreshBefore + 1);
  // This was the only record, so its end closes the batch and resets both counts. That is why
  // doneCount reads 0 here and not 1.
  EXPECT_EQ(provider->queuedCount, 0);
  EXPECT_EQ(provider->doneCount, 0);
  EXPECT_FALSE(provider->runningId.has_value());
  // The sendData setting is not written in this test, and the success still leaves a usage record.
  EXPECT_EQ(awaitTask(Cache::database().getAnalytics()).size(), 1);
}

TEST_F(StatusTest, TheBatchEndsAndUploadsUsageOnlyWhenNoRecordIsLeft) {
  test_support::HttpServer server;
  ASSERT_TRUE(server.start());
  // Has to come before the first success, so that an upload reaches the local server.
  WebService::setBaseUrlForTesting(server.baseUrl());

  const auto failed = queue(TaskFrom::videoConverter, scratch() + "/a.mp4", scratch() + "/a_(1).mp4");
  // A failed record stays in outputs and so keeps the batch open, even when no other task is left.
  failed->status = OutputStatus::failed;
  const auto first = queue(TaskFrom::videoConverter, scratch() + "/b.mp4", scratch() + "/b_(1).mp4");
  provider->queuedCount = 2;
  deliver(success(first->id, *first->outputPath));
  ASSERT_TRUE(settled(first->id));
  // The batch would end (the counts back to zero, the upload started) in the step that removes
  // the record; the loop settles after it.
  test_support::settle();
  // A success raises doneCount and leaves queuedCount alone, unlike a failure or cancellation,
  // which lowers queuedCount. With one success out of two the counts are 1 and 2.
  EXPECT_EQ(provider->doneCount, 1);
  EXPECT_EQ(provider->queuedCount, 2);
  EXPECT_TRUE(server.requestsTo("/api/analytics/submit").isEmpty());

  // The outputs page clears the failed entry; the next success is the batch's last.
  provider->outputs.remove(failed->id);
  const auto last = queue(TaskFrom::videoConverter, scratch() + "/c.mp4", scratch() + "/c_(1).mp4");
  deliver(success(last->id, *last->outputPath));
  ASSERT_TRUE(settled(last->id));
  // Outputs is empty now, so the batch closes and doneCount returns to 0 where it would otherwise
  // have reached 2.
  EXPECT_EQ(provider->doneCount, 0);
  EXPECT_EQ(provider->queuedCount, 0);
  // The two requests match the two successes: the usage of the first was held back until the batch
  // ended. The upload runs in the background, hence the wait.
  EXPECT_TRUE(waitUntil([&] { return server.requestsTo("/api/analytics/submit").size() == 2; }));
}

TEST_F(StatusTest, WithSendDataOffASuccessIsStoredWithoutAUsageRecord) {
  // The provider already exists at this point, so the setting has to be read when the success is
  // handled and not when the provider is built.
  putSetting("sendData", false);
  const auto file = queue(TaskFrom::imageConverter, scratch() + "/p.png", scratch() + "/p_(1).jpg");
  file->inputImageInfo = ImageInfoX{10, 2, 2, "png"};
  deliver(TaskStatusMessage::magickSuccess(file->id, 5, *file->outputPath, ImageInfoX{8, 2, 2, "jpg"}));
  ASSERT_TRUE(settled(file->id));
  EXPECT_EQ(history().size(), 1);
  EXPECT_TRUE(awaitTask(Cache::database().getAnalytics()).isEmpty());
}

TEST_F(StatusTest, AMetadataSuccessReplacesItsInputAndStoresTheInputPath) {
  const QString input = folder("music") + "/song.mp3";
  const QString output = folder("music") + "/song_(1).mp3";
  writeFile(input, "old tags");
  writeFile(output, "new tags");
  const auto file = queue(TaskFrom::audioMetadata, input, output);
  deliver(success(file->id, output));
  ASSERT_TRUE(settled(file->id));
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 1);
  // The row names the original path, because the _(1) file has taken its place and no longer
  // exists under its own name.
  EXPECT_EQ(rows[0].outputPath, input);
  EXPECT_EQ(readFile(input), "new tags");
  EXPECT_FALSE(QFileInfo::exists(output));
  // Nothing switched sendData off here, so the missing usage record comes from the kind of task: a
  // metadata edit leaves none.
  EXPECT_TRUE(awaitTask(Cache::database().getAnalytics()).isEmpty());
}

TEST_F(StatusTest, AFailedMetadataReplaceIsReportedAndKeepsTheRealOutputPath) {
  // The folder vanished is not created, so moving the output to this path has to fail.
  const QString input = scratch() + "/vanished/song.mp3";
  const QString output = folder("music") + "/song_(1).mp3";
  writeFile(output, "new tags");
  const auto file = queue(TaskFrom::audioMetadata, input, output);
  deliver(success(file->id, output));
  ASSERT_TRUE(settled(file->id));
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 1);
  // The row must point at the file that really holds the new tags; the input path would lead
  // nowhere.
  EXPECT_EQ(rows[0].outputPath, output);
  EXPECT_EQ(readFile(output), "new tags");
  EXPECT_TRUE(reports->mentions("could not replace"));
}

// The output exists (and with delete-original on, its input is gone): a history row that cannot
// be written must not turn the task into a failure.
TEST_F(StatusTest, ASuccessThatCannotBeStoredStaysASuccessTellsTheUserAndEndsTheBatch) {
  const auto file = queue(TaskFrom::videoConverter, scratch() + "/in.mp4", scratch() + "/in_(1).mp4");
  provider->queuedCount = 1;
  const int refreshBefore = Cache::refreshNotifier().value();
  Cache::resetForTesting();  // the history can no longer be written
  deliver(success(file->id, *file->outputPath));
  // The helper settled would also accept a failed record, so this waits for the removal itself.
  // The shared pointer held here keeps the record readable afterwards.
  ASSERT_TRUE(waitUntil([&] { return !provider->outputs.contains(file->id); }));
  EXPECT_EQ(file->status, OutputStatus::success);
  EXPECT_EQ(provider->queuedCount, 0);  // the batch is over, as after a stored success
  EXPECT_EQ(provider->doneCount, 0);
  // No row was added, so views of the history have no reason to reload.
  EXPECT_EQ(Cache::refreshNotifier().value(), refreshBefore);
  EXPECT_EQ(feedback->toasts(), QStringList{"in_(1).mp4 is done, but the history could not be saved"});
  EXPECT_TRUE(reports->mentions("Cache.database"));
}

TEST_F(StatusTest, AnOutputNameIsHandedOutAgainOnceItsTaskEnds) {
  const QString input = folder("names") + "/clip.mp4";
  const std::vector<std::function<TaskStatusMessage(const QString&, const QString&)>> endings = {
      [](const QString& id, const QString& out) { return TaskStatusMessage::ffmpegSuccess(id, out, std::nullopt, 1); },
      [](const QString& id, const QString&) { return TaskStatusMessage::failed(id, 1); },
      [](const QString& id, const QString&) { return TaskStatusMessage::cancelled(id, 1); },
  };
  putSetting("sendData", false);
  for (const auto& ending : endings) {
    // The call reserves the name it returns, although no such file exists on disk. That is why the
    // second request below gets a different name while the task runs.
    const QString name = awaitTask(getOutputPath(input, "Same as input"));
    const auto file = queue(TaskFrom::videoConverter, input, name);
    deliver(TaskStatusMessage::running(file->id));
    const QString whileRunning = awaitTask(getOutputPath(input, "Same as input"));
    EXPECT_NE(whileRunning, name);
    // No task owns this second name, so the test has to give it back or it would stay reserved for
    // the following rounds.
    releaseOutputPath(whileRunning);
    deliver(ending(file->id, name));
    // Asked without first waiting for the record to leave outputs: the ending itself has to
    // release the name.
    const QString again = awaitTask(getOutputPath(input, "Same as input"));
    EXPECT_EQ(again, name);
    releaseOutputPath(again);
    // A failed or cancelled record passes at once. A success has to leave outputs first, so that
    // its storing does not run on into the next round or the teardown.
    ASSERT_TRUE(waitUntil([&] { return !provider->outputs.contains(file->id) || file->status != OutputStatus::success; }));
  }
}

}  // namespace
