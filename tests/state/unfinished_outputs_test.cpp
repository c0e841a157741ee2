// What a quit or a crash left in the output journal, settled when the state holder starts: a
// half-written output is removed (never another file), a finished output gets the history row
// its run did not get to write, checked as the worker checks an output.

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include "models/app_database.h"
#include "providers/task_provider.h"
#include "state/state_test_support.h"
#include "support/journal_entries.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "worker/output_journal.h"

namespace {

using state_test::awaitTask;
using state_test::StateTest;
using state_test::waitUntil;

// Each test plants files and journal entries first, then starts a TaskProvider, which settles the
// entries on its own. What counts afterwards is the state of the files, the journal folder and the
// history.
class UnfinishedOutputsTest : public StateTest {
 protected:
  void SetUp() override {
    // The real tools are needed because the tests make media with ffmpeg and expect lengths, sizes
    // and thumbnails that come from the files themselves.
    StateTest::SetUp();
    useRealTools();
    putSetting("sendData", false);
  }
  void TearDown() override {
    // As a member, the provider would otherwise be destroyed only after the base's TearDown had
    // run, so it is dropped here first.
    provider.reset();
    StateTest::TearDown();
  }

  // An entry as a run of an ended program leaves it.
  void leave(const QString& id, const std::shared_ptr<OutputFile>& record, const std::optional<OutputJournal::Run>& run) {
    // A null record or an empty run leaves that half of the entry out, which is how a dropped
    // record or a task that never ran is played.
    if (record) {
      EXPECT_EQ(journal.writeRecord(id, record->toJson()), 0);
    }
    if (run) {
      EXPECT_EQ(journal.writeRun(id, *run), 0);
    }
    // Entries just written belong to this process, which still runs, and would be left alone as
    // the "running" entry below is. This step has to follow the writes.
    journal_entries::endWriters(journal.folder());
  }

  // `finished` is not set here, so the entry reads as a run cut off while it wrote.
  static OutputJournal::Run writing(const QString& output, bool existedBefore = false) {
    OutputJournal::Run run;
    run.outputPath = output;
    run.existedBefore = existedBefore;
    return run;
  }
  static OutputJournal::Run finished(const QString& output, std::int64_t timeMs, std::int64_t expectedMs,
                                     bool isImage = false, bool needsVideo = false,
                                     std::optional<std::int64_t> writtenMs = std::nullopt) {
    // Built on writing() with its default, so a finished run is one whose output was not there
    // before. `timeMs` comes back as the row's time taken, while `expectedMs` is the length the
    // output is judged against, 0 for pictures.
    OutputJournal::Run run = writing(output);
    run.finished = true;
    run.timeMs = timeMs;
    run.expectedMs = expectedMs;
    run.isImage = isImage;
    run.needsVideo = needsVideo;
    run.writtenMs = writtenMs;
    return run;
  }

  // The state holder of a new start; true once it has settled every entry.
  bool startAndSettle() {
    provider = std::make_unique<TaskProvider>(feedback);
    // leftovers() passes over entries of a running program, so it can be empty while files remain.
    // The folder check makes sure that no entry file at all is left.
    return waitUntil([&] { return journal.leftovers().isEmpty() && QDir(journal.folder()).isEmpty(); });
  }

  QStringList historyIds() {
    QStringList ids;
    for (const OutputFile& row : history()) ids << row.id;
    return ids;
  }

  // Initialised when the fixture is constructed, after the StateTest base and before SetUp, so
  // what outputJournal() relies on must be in place by then.
  const OutputJournal journal = TaskProviderBase::outputJournal();
  std::unique_ptr<TaskProvider> provider;
};

}  // namespace

TEST_F(UnfinishedOutputsTest, AHalfWrittenOutputIsRemovedAndNoOtherFile) {
  // An output goes only when its run did not finish and the file was not there before; whether the
  // record survived makes no difference. `run` is a function because the output path is not known
  // until the loop makes it.
  const struct {
    const char* name;
    bool record;
    std::optional<OutputJournal::Run> (*run)(const QString& output);
    bool stays;
  } cases[] = {
      {"a run that never finished", true, [](const QString& o) -> std::optional<OutputJournal::Run> { return writing(o); },
       false},
      {"a run that never finished, its record dropped", false,
       [](const QString& o) -> std::optional<OutputJournal::Run> { return writing(o); }, false},
      {"a run over a file that was there before it", true,
       [](const QString& o) -> std::optional<OutputJournal::Run> { return writing(o, true); }, true},
      {"a task that was queued and never ran", true,
       [](const QString&) -> std::optional<OutputJournal::Run> { return std::nullopt; }, true},
      {"a finished run whose record was dropped", false,
       [](const QString& o) -> std::optional<OutputJournal::Run> { return finished(o, 10, 1000); }, true},
  };
  const QString media = folder("media");
  QStringList outputs;
  int n = 0;
  for (const auto& c : cases) {
    // The increment happens here, so the first case gets clip_(1).mp4 and the id task1, and `n`
    // ends as the number of cases.
    const QString output = QDir(media).filePath(QStringLiteral("clip_(%1).mp4").arg(++n));
    writeFile(output, "part of a video");
    outputs << output;
    leave(QStringLiteral("task%1").arg(n), c.record ? record(TaskFrom::videoConverter, "/in.mp4", output) : nullptr,
          c.run(output));
  }
  // Entries of a program that still runs are its own.
  const QString running = QDir(media).filePath("running.mp4");
  writeFile(running, "being written");
  // Written straight to the journal, without leave(), and after the loop: endWriters() takes the
  // whole folder, so a later leave() would end this entry's writer too.
  EXPECT_EQ(journal.writeRun("running", writing(running)), 0);

  provider = std::make_unique<TaskProvider>(feedback);
  // startAndSettle() would not do here, since it waits for an empty folder and running.run has to
  // stay.
  ASSERT_TRUE(waitUntil([&] { return journal.leftovers().isEmpty(); }));
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(QFile::exists(outputs[i]), cases[i].stays);
  }
  EXPECT_TRUE(QFile::exists(running));
  EXPECT_EQ(QDir(journal.folder()).entryList(QDir::Files), QStringList{"running.run"});
  // Even the finished run gets no row, because the record it would be made from is gone.
  EXPECT_TRUE(history().isEmpty());
  EXPECT_TRUE(reports->reports.empty());
}

// A candidate written beside the output (the smaller picture is kept) is never the output: the
// next start removes what a crash left of it whatever became of its run, and the output as it
// would without one.
TEST_F(UnfinishedOutputsTest, ACandidateLeftBesideAnOutputIsRemovedWhateverBecameOfItsRun) {
  // The output stays when its run finished or when the file was there before the run; the
  // candidate goes in all four cases.
  const struct {
    const char* name;
    bool record;
    bool finished;
    bool existedBefore;
    bool outputStays;
  } cases[] = {
      {"a run that never finished", true, false, false, false},
      {"a run that never finished, its record dropped", false, false, false, false},
      {"a run over a file that was there before it", true, false, true, true},
      {"a finished run whose record was dropped", false, true, false, true},
  };
  const QString media = folder("media");
  QStringList outputs;
  QStringList candidates;
  int n = 0;
  for (const auto& c : cases) {
    const QString output = QDir(media).filePath(QStringLiteral("animation_(%1).gif").arg(++n));
    const QString candidate = QDir(media).filePath(QStringLiteral(".animation_(%1)-candidate.gif").arg(n));
    writeFile(output, "part of a picture");
    writeFile(candidate, "part of another");
    outputs << output;
    candidates << candidate;
    // An expected length of 0 goes with the picture flag. `existedBefore` matters just for the
    // unfinished cases, as finished() leaves it false.
    OutputJournal::Run run = c.finished ? finished(output, 10, 0, true) : writing(output, c.existedBefore);
    run.candidatePaths = {candidate};
    leave(QStringLiteral("task%1").arg(n), c.record ? record(TaskFrom::gifCompressor, "/in.gif", output) : nullptr,
          run);
  }

  ASSERT_TRUE(startAndSettle());
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_FALSE(QFile::exists(candidates[i]));
    EXPECT_EQ(QFile::exists(outputs[i]), cases[i].outputStays);
  }
  EXPECT_TRUE(history().isEmpty());
}

// Two finished outputs differ in one point: the second already has its row in the database. The
// start must add the first and recognise the second by its id.
TEST_F(UnfinishedOutputsTest, AFinishedOutputGetsTheRowItsRunDidNotWriteOnce) {
  const QString media = folder("media");
  const QString input = fixtures::videoWithTone(media, "clip.mp4", 1.0);
  const QString output = fixtures::videoWithTone(media, "clip_(1).mp4", 1.0);
  const auto unsaved = record(TaskFrom::videoConverter, input, output);
  leave(unsaved->id, unsaved, finished(output, 1234, 1000));
  // One whose row was written just before the end.
  const QString stored = fixtures::videoWithTone(media, "clip_(2).mp4", 1.0);
  const auto saved = record(TaskFrom::videoConverter, input, stored, OutputStatus::success);
  awaitTask(Cache::database().addFile(*saved));
  leave(saved->id, saved, finished(stored, 99, 1000));
  // Read after the row above was added by hand, so a later rise comes from the start and not from
  // this setup.
  const int refreshBefore = Cache::refreshNotifier().value();

  ASSERT_TRUE(startAndSettle());
  ASSERT_TRUE(waitUntil([&] { return history().size() == 2; }));
  const QList<OutputFile> rows = history();
  // Two rows alone could be the saved one twice, so its id is counted and the other id is looked
  // up separately.
  EXPECT_EQ(historyIds().count(saved->id), 1) << "no second row";
  const auto added = std::find_if(rows.begin(), rows.end(), [&](const OutputFile& row) { return row.id == unsaved->id; });
  ASSERT_NE(added, rows.end());
  EXPECT_EQ(added->status, OutputStatus::success);
  EXPECT_EQ(added->inputPath, input);
  EXPECT_EQ(added->outputPath, output);
  // The time is the 1234 ms kept in the journal, not something measured during the settling.
  EXPECT_EQ(added->timeTook, std::chrono::milliseconds(1234));
  ASSERT_TRUE(added->outputInfo.has_value());
  // The length is probed from the encoded file, so up to 0.1 s of difference from the requested
  // second is accepted.
  EXPECT_NEAR(std::chrono::duration<double>(added->outputInfo->duration()).count(), 1.0, 0.1);
  ASSERT_TRUE(added->thumbnailPath.has_value());
  EXPECT_FALSE(QImage(*added->thumbnailPath).isNull()) << "its picture was made too";
  EXPECT_TRUE(QFile::exists(output));
  EXPECT_GT(Cache::refreshNotifier().value(), refreshBefore);
  EXPECT_TRUE(provider->outputs.isEmpty()) << "nothing of this run's list";

  // A later start finds nothing more to do.
  provider.reset();
  ASSERT_TRUE(startAndSettle());
  EXPECT_EQ(history().size(), 2);
}

TEST_F(UnfinishedOutputsTest, AFinishedOutputIsCheckedAsTheWorkerChecksIt) {
  const QString media = folder("media");
  const QString picture = fixtures::stillImage(media, "still_(1).png", QSize(64, 48));
  const auto image = record(TaskFrom::imageConverter, "/in.jpg", picture);
  leave(image->id, image, finished(picture, 20, 0, true));
  // A video task whose output lost its picture.
  const QString sound = fixtures::audioOnly(media, "clip_(1).m4a", 1.0);
  const auto noPicture = record(TaskFrom::videoConverter, "/in.mp4", sound);
  // The expected 1000 ms matches the sound's one second, so the missing picture is the one thing
  // that can fail this output.
  leave(noPicture->id, noPicture, finished(sound, 20, 1000, false, true));
  // One much shorter than its input.
  const QString cut = fixtures::videoWithTone(media, "clip_(2).mp4", 1.0);
  const auto shortOne = record(TaskFrom::videoConverter, "/in.mp4", cut);
  // One second written against 10000 ms expected.
  leave(shortOne->id, shortOne, finished(cut, 20, 10000));
  // A raw AAC stream whose probed length is an estimate far short of it: judged by the length
  // ffmpeg reported writing, as the worker judges it.
  const QString talk = fixtures::loudThenQuiet(media, "talk.wav", 0.5, 3.0);
  const QString raw = QDir(media).filePath("talk.aac");
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", {"-v", "error", "-y", "-i", talk, raw}));
  const auto whole = record(TaskFrom::audioConverter, talk, raw);
  // Expected and written length are both 3500 ms, the 0.5 s and 3.0 s parts of the source
  // together, so the output passes however short the probe finds it.
  leave(whole->id, whole, finished(raw, 20, 3500, false, false, 3500));

  ASSERT_TRUE(startAndSettle());
  // Waiting for at least two lets a wrongly added third row show up as a difference in the ids
  // below rather than as a timeout.
  ASSERT_TRUE(waitUntil([&] { return history().size() >= 2; }));
  const QList<OutputFile> rows = history();
  const QStringList ids = historyIds();
  // Compared as sets, since the order in which the entries are settled is not part of the rule.
  // The two rejected outputs must have no row.
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{image->id, whole->id}));
  const auto imageRow = std::find_if(rows.begin(), rows.end(), [&](const OutputFile& r) { return r.id == image->id; });
  ASSERT_NE(imageRow, rows.end());
  const OutputFile row = *imageRow;
  ASSERT_TRUE(row.outputImageInfo.has_value());
  EXPECT_EQ(row.outputImageInfo->width, 64);
  EXPECT_EQ(row.outputImageInfo->height, 48);
  EXPECT_EQ(row.outputImageInfo->extensionName, "png");
  EXPECT_EQ(row.outputImageInfo->size, QFileInfo(picture).size());
  EXPECT_FALSE(QFile::exists(sound)) << "an output without the picture its task needs is deleted";
  EXPECT_TRUE(QFile::exists(cut)) << "a short output stays, as a failed task's does";
}
