// Tasks that end badly: a damaged input that converts "successfully" into a much shorter file, an
// input that vanished before its turn. Real tools through the real tool objects; the record keeps
// why, and the failed row shows it.
#include <chrono>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "models/app_database.h"
#include "outputs/outputs_test_support.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "widgets/output_widgets/output_list_tile.h"
#include "widgets/text_label.h"

namespace {

using outputs_test::awaitTask;
using outputs_test::OutputsTest;
using outputs_test::waitUntil;

class FailedTaskTest : public OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    putSetting("useLocalFfmpeg", "/usr/bin/ffmpeg");
    putSetting("useLocalMagick", "/usr/bin/convert");
    putSetting("sendData", false);
    provider = std::make_unique<TaskProvider>(std::make_shared<RecordingFeedback>());
  }

  void TearDown() override {
    provider.reset();
    OutputsTest::TearDown();
  }

  // Adds `path` to the page of `screen`, queues it for `from` and waits for its record to end.
  std::shared_ptr<OutputFile> runOne(const QString& screen, TaskFrom from, const QString& path,
                                     bool removeBeforeQueueing = false) {
    provider->openScreen(screen);
    awaitTask(provider->addInputs({path}, nullptr));
    if (removeBeforeQueueing) QFile::remove(path);
    // Taken when its status arrives: a finished record leaves `outputs` once it is stored.
    std::shared_ptr<OutputFile> record;
    QObject context;
    QObject::connect(provider.get(), &TaskProviderBase::statusStream, &context, [&](const TaskStatusMessage& message) {
      if (message.status == OutputStatus::failed || message.status == OutputStatus::success) {
        record = provider->outputs.value(message.id);
      }
    });
    if (from == TaskFrom::audioConverter) {
      provider->addToQueue(provider->inputAudios[screen], nullptr, from);
    } else {
      provider->addToQueue(provider->inputVideos[screen], nullptr, from);
    }
    const bool ended = waitUntil([&] { return record != nullptr; }, std::chrono::seconds(120));
    EXPECT_TRUE(ended) << path.toStdString();
    return record;
  }

  // The reason the failed row shows under "Failed" (whole in its tooltip), or an empty text.
  static QString rowReason(const OutputFile& file) {
    OutputListTile row(file, nullptr, {}, nullptr);
    for (TextLabel* label : row.findChildren<TextLabel*>()) {
      if (label->objectName() == QLatin1String("outputFailReason")) return label->toolTip();
    }
    return {};
  }

  std::unique_ptr<TaskProvider> provider;
};

}  // namespace

// A truncated FLAC whose header claims 1.57 s, and a truncated MP4 whose header claims 2 s: ffmpeg
// meets decode errors, exits 0 and writes a much shorter file. The task fails, says why, keeps the
// file, keeps the original (even with "delete original" on) and writes no history row.
TEST_F(FailedTaskTest, AnOutputMuchShorterThanTheInputClaimsFailsWithItsReasonAndKeepsTheFile) {
  struct Case {
    const char* name;
    double seconds;
    double keep;
    QString screen;
    TaskFrom from;
  };
  const std::vector<Case> cases = {
      {"cut.flac", 1.57, 0.3, "audioConverter", TaskFrom::audioConverter},
      {"cut.mp4", 2.0, 0.25, "videoConverter", TaskFrom::videoConverter},
  };
  provider->tool<AudioConverterTasks>()->defaults.deleteOriginalFile = true;
  provider->tool<VideoConverterTasks>()->defaults.deleteOriginalFile = true;
  for (const Case& c : cases) {
    const QString input = fixtures::truncatedMedia(folder("damaged"), c.name, c.seconds, c.keep);
    ASSERT_FALSE(input.isEmpty()) << c.name;
    const auto record = runOne(c.screen, c.from, input);
    ASSERT_TRUE(record) << c.name;
    EXPECT_EQ(record->status, OutputStatus::failed) << c.name;
    ASSERT_TRUE(record->failReason.has_value()) << c.name;
    EXPECT_TRUE(record->failReason->contains(QStringLiteral(" long where ")))
        << c.name << ": " << record->failReason->toStdString();
    ASSERT_TRUE(record->outputPath.has_value()) << c.name;
    EXPECT_TRUE(QFileInfo(*record->outputPath).size() > 0) << c.name << ": the short file stays";
    EXPECT_TRUE(QFile::exists(input)) << c.name << ": the original stays";
    EXPECT_EQ(rowReason(*record), *record->failReason) << c.name;
    provider->outputs.clear();
  }
  EXPECT_TRUE(awaitTask(Cache::database().getHistory(0, TaskFrom::all)).isEmpty());
}

// The same files whole go through as before: the check does not fail a sound conversion.
TEST_F(FailedTaskTest, AWholeInputStillSucceeds) {
  const QString input = fixtures::truncatedMedia(folder("whole"), "whole.flac", 1.57, 1.0);
  const auto record = runOne("audioConverter", TaskFrom::audioConverter, input);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->status, OutputStatus::success);
  EXPECT_FALSE(record->failReason.has_value());
}

// An input deleted after it was added: the row says so in a sentence, not only "Failed".
TEST_F(FailedTaskTest, AVanishedInputFailsWithASentenceThatNamesIt) {
  const QString input = fixtures::videoWithTone(folder("gone"), "gone away.mp4", 1.0);
  const auto record = runOne("videoConverter", TaskFrom::videoConverter, input, true);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->status, OutputStatus::failed);
  EXPECT_EQ(record->failReason, QStringLiteral("The input “gone away.mp4” no longer exists."));
  EXPECT_EQ(rowReason(*record), *record->failReason);
}
