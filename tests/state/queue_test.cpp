/*
 * Drives the task provider's queue with a fake ffmpeg and checks the records, counters, cards,
 * toasts and status messages it leaves behind. A test creates the provider with makeProvider,
 * hands it inputs or a failed record, then waits on conditions, because queueing and running
 * finish asynchronously. Status messages flow from the provider into the fixture's shared streamed
 * list, while the fake tool writes its process ids to a file the fixture reads back. makeProvider
 * has to come before the helpers that use the provider, and tests that need a plain TaskProvider
 * drop the fixture's own one first.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "providers/task_provider.h"
#include "state/fake_tool_provider.h"
#include "state/state_test_support.h"
#include "support/fake_tools.h"
#include "support/wait.h"
#include "utils/output_path.h"
#include "worker/run_task_worker.h"

namespace {

using namespace std::chrono_literals;
using state_test::awaitTask;
using state_test::StateTest;
using state_test::waitUntil;

class QueueTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    pidFile = scratch() + "/ffmpeg.pids";
    // $$ is the shell's own process id and >> appends, so each start of the fake tool adds one
    // line and the file also counts starts. The single quotes keep a path with spaces in one
    // piece.
    useFakeFfmpeg("echo $$ >> '" + pidFile + "'");
  }
  // The provider goes before the base fixture is torn down, so it is not left running on top of
  // things the base class takes away.
  void TearDown() override {
    provider.reset();
    StateTest::TearDown();
  }

  // Replaces the current provider, if there is one; the new one is constructed before the old one
  // is destroyed. The streamed list is not cleared, so messages from an earlier provider stay in
  // it.
  FakeToolProvider& makeProvider() {
    provider = std::make_unique<FakeToolProvider>(feedback);
    // Having listener as the context object makes Qt deliver signals emitted on another thread
    // through listener's thread, so streamed is only touched there. The connection ends when
    // either object is destroyed.
    QObject::connect(provider.get(), &TaskProviderBase::statusStream, &listener,
                     [this](const TaskStatusMessage& message) { streamed << message; });
    return *provider;
  }
  // Builds the input in memory only: no file is written, and the media information is
  // default-constructed, so the video has no streams to show. For "a.mp4" the thumbnail path ends
  // in "a.mp4.jpg".
  std::shared_ptr<InputVideo> video(const QString& name, bool deleteOriginal = false) {
    auto input = std::make_shared<InputVideo>(MediaInformation(), scratch() + "/" + name);
    input->thumbnailPath = scratch() + "/" + name + ".jpg";
    if (deleteOriginal) input->converterOptions.deleteOriginalFile = true;
    return input;
  }
  // Queues `inputs` for the video converter and waits until the queueing has ended.
  bool queueVideos(const InputVideoList& inputs, int* done = nullptr) {
    // Toasts are counted rather than tested for presence, so one left by an earlier step is not
    // taken for a failure of this batch.
    const int toastsBefore = static_cast<int>(feedback->toasts().size());
    int finished = 0;
    provider->addToQueue(inputs, nullptr, TaskFrom::videoConverter, [&finished] { ++finished; });
    // A failed batch never calls the callback and shows a toast instead, so either one ends the
    // wait. The result is therefore true for a failure too; a test that needs success must pass
    // done and check that it is 1.
    const bool ended = waitUntil([&] { return finished > 0 || feedback->toasts().size() > toastsBefore; });
    if (done) *done = finished;
    return ended;
  }
  // Keeps arrival order and repeats an id if its task reported running twice, so comparing with an
  // exact list also proves that no other task ever started.
  QStringList runningIds() const {
    QStringList ids;
    for (const TaskStatusMessage& message : streamed) {
      if (message.status == OutputStatus::running) ids << message.id;
    }
    return ids;
  }
  // Blocks until the worker has answered, which lets it be used as a plain condition inside
  // waitUntil.
  bool workerRunning() { return awaitTask(provider->worker().isRunning()); }
  QList<qint64> fakePids() const {
    QList<qint64> pids;
    for (const QByteArray& line : readFile(pidFile).split('\n')) {
      // The file ends with a newline, so split leaves an empty last piece: "12\n34\n" gives "12",
      // "34" and "". Without the check that piece would be read as process id 0.
      if (!line.isEmpty()) pids << line.toLongLong();
    }
    return pids;
  }

  QString pidFile;
  QObject listener;
  QList<TaskStatusMessage> streamed;
  // Declared last, so it is destroyed before listener and streamed, which its signal connection
  // uses.
  std::unique_ptr<FakeToolProvider> provider;
};

TEST_F(QueueTest, AnEmptyListShowsNothingAndCallsNothing) {
  makeProvider();
  int done = 0;
  provider->addToQueue(InputVideoList{}, nullptr, TaskFrom::videoConverter, [&] { ++done; });
  test_support::settle(provider->worker());  // anything queued would show by now
  EXPECT_TRUE(feedback->log().isEmpty());
  // The callback stays silent for an empty list, so a caller cannot count on it to learn that
  // queueing is over.
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(provider->receivedFrom.isEmpty());
}

TEST_F(QueueTest, OriginsWithoutAToolKeepTheCardHalfASecondAndCallTheCallback) {
  makeProvider();
  for (TaskFrom from : {TaskFrom::all, TaskFrom::videosPlayground}) {
    SCOPED_TRACE(taskFromName(from).toStdString());
    // Both origins share one feedback object; without this the second round would find the first
    // round's card and fail the count of one.
    feedback->clear();
    int done = 0;
    provider->addToQueue(InputVideoList{video("a.mp4")}, nullptr, from, [&] { ++done; });
    ASSERT_TRUE(waitUntil([&] { return done > 0; }));
    ASSERT_EQ(feedback->cards().size(), 1u);
    const auto& card = *feedback->cards()[0];
    EXPECT_EQ(card.title, "Preparing...");
    EXPECT_EQ(card.subtitle, "Adding files to the queue...");
    // The wait above ends with the callback, so this also requires the card to be closed by the
    // time the callback is seen.
    EXPECT_FALSE(card.open);
    // Half a second is 500 ms; the bound allows 10 ms of slack for timers and rounding.
    EXPECT_GE(card.closedAtMs - card.shownAtMs, 490);
    EXPECT_TRUE(feedback->toasts().isEmpty());
    EXPECT_TRUE(provider->outputs.isEmpty());
  }
}

TEST_F(QueueTest, AFailingStepClosesTheCardAndShowsSomethingWentWrong) {
  struct Case {
    const char* name;
    // Each case queues through its own function because the list type differs: one passes images,
    // the other videos.
    std::function<void(TaskProvider&, std::function<void()>)> queue;
  };
  const std::vector<Case> cases = {
      {"a list of another kind",
       [](TaskProvider& p, std::function<void()> done) {
         // The list holds images while the origin names a video tool, so the two disagree and
         // queueing has to fail.
         p.addToQueue(InputImageList{std::make_shared<InputImage>("/m/p.png", 1, 1, 1, "png")}, nullptr,
                      TaskFrom::videoConverter, std::move(done));
       }},
      {"a folder choice of Default without a default folder",
       [this](TaskProvider& p, std::function<void()> done) {
         auto input = video("a.mp4");
         // "Default" refers to the stored default folder, and this test stores none, so no output
         // path can be worked out.
         input->converterOptions.outputPath = "Default";
         p.addToQueue(InputVideoList{input}, nullptr, TaskFrom::videoConverter, std::move(done));
       }},
  };
  makeProvider();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feedback->clear();
    int done = 0;
    c.queue(*provider, [&] { ++done; });
    ASSERT_TRUE(waitUntil([&] { return !feedback->toasts().isEmpty(); }));
    EXPECT_EQ(feedback->toasts(), QStringList({"Something went wrong"}));
    EXPECT_EQ(feedback->openCards(), 0);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(provider->outputs.isEmpty());
  }

  // A choice the tool refuses closes the card the same way, with the tool's own words.
  provider.reset();
  // A plain TaskProvider replaces the fake one here, so the merger's own check of the input
  // decides the outcome.
  TaskProvider bare(feedback);
  feedback->clear();
  // video() supplies empty media information, which is why the merger finds no picture in this
  // file. No callback is passed, so the toast is the only sign to wait for.
  bare.addToQueue(InputVideoList{video("a.mp4")}, nullptr, TaskFrom::videoMerger);
  ASSERT_TRUE(waitUntil([&] { return !feedback->toasts().isEmpty(); }));
  EXPECT_EQ(feedback->toasts(), QStringList({"a.mp4 has no video picture to merge"}));
  EXPECT_EQ(feedback->openCards(), 0);
}

TEST_F(QueueTest, ABatchIsRecordedInOrderAndHandedToTheWorker) {
  makeProvider();
  // Only this input asks for deletion, so the page list must lose a and keep b.
  const auto a = video("a.mp4", /*deleteOriginal=*/true);
  const auto b = video("b.mp4");
  provider->inputVideos["videoConverter"] = {a, b};
  int done = 0;
  ASSERT_TRUE(queueVideos({a, b}, &done));
  ASSERT_EQ(done, 1);

  ASSERT_EQ(provider->outputs.size(), 2);
  const auto first = provider->outputs.values()[0];
  const auto second = provider->outputs.values()[1];
  EXPECT_EQ(first->inputPath, a->path);
  EXPECT_EQ(second->inputPath, b->path);
  EXPECT_EQ(first->outputPath, scratch() + "/a_(1).mp4");
  EXPECT_EQ(first->thumbnailPath, a->thumbnailPath);
  EXPECT_EQ(first->from, TaskFrom::videoConverter);
  // The count covers the running task as well as the waiting one, so it is 2 whether or not the
  // worker has already started the first.
  EXPECT_EQ(provider->queuedCount, 2);
  // "Delete original" takes the input off its page once the batch is queued.
  EXPECT_EQ(provider->inputVideos["videoConverter"], InputVideoList({b}));
  EXPECT_TRUE(provider->rebuildKeys.contains("videoConverter"));
  ASSERT_TRUE(waitUntil([&] { return provider->runningId == first->id; }));
  // While the first task runs the second still waits: tasks run one at a time, in the order they
  // were queued.
  EXPECT_EQ(second->status, OutputStatus::inQueue);
}

TEST_F(QueueTest, AFailurePartwayLeavesNoRecordKeepsTheInputsAndFreesTheNames) {
  makeProvider();
  const auto a = video("a.mp4", /*deleteOriginal=*/true);
  const auto b = video("b.mp4");
  // The bad choice sits on the second input, so the failure comes after the first has already been
  // worked through.
  b->converterOptions.outputPath = "Default";  // no default folder is stored
  provider->inputVideos["videoConverter"] = {a, b};
  int done = 0;
  ASSERT_TRUE(queueVideos({a, b}, &done));
  EXPECT_EQ(done, 0);
  EXPECT_EQ(feedback->toasts(), QStringList({"Something went wrong"}));
  EXPECT_TRUE(provider->outputs.isEmpty());
  EXPECT_EQ(provider->queuedCount, 0);
  // The first input asked for its original to be deleted, yet it stays on the page because the
  // batch as a whole failed.
  EXPECT_EQ(provider->inputVideos["videoConverter"], InputVideoList({a, b}));
  EXPECT_FALSE(workerRunning());
  // Asking again for the name of a.mp4 shows whether the failed batch gave its reservation back;
  // if it were still held, "a_(1).mp4" would be taken and another name would come out.
  const QString again = awaitTask(getOutputPath(a->path, "Same as input", {.selectedFormat = "mp4"}));
  EXPECT_EQ(again, scratch() + "/a_(1).mp4");
  // A name obtained from getOutputPath stays reserved until released, so the test hands back the
  // one it took.
  releaseOutputPath(again);
}

TEST_F(QueueTest, RetryRebuildsTheInputsOfEachKind) {
  MediaInformation info;
  info.fileFormatInfo.filename = "/m/in.mp4";
  AudioMergerOptions firstSong;
  firstSong.inputPath = "/m/one.mp3";
  firstSong.inputInfo = info;
  firstSong.start = 1500ms;
  // Copied from the first song so that the two entries differ in path alone.
  AudioMergerOptions secondSong = firstSong;
  secondSong.inputPath = "/m/two.mp3";
  VideoMergerOptions firstClip;
  firstClip.inputPath = "/m/one.mp4";
  firstClip.inputInfo = info;
  // Set to something other than 0 so the video merger case can show that this track number does
  // not spill into the extractor's options.
  firstClip.audioTrackNo = 1;

  struct Case {
    const char* name;
    std::function<void(OutputFile&)> setUp;
    TaskFrom from;
    std::function<void(const QueueInputs&)> check;
  };
  // Each case fills in just the options its tool stores, then inspects the rebuilt list. std::get
  // throws if the list is of another kind, so the kind is checked along with the contents.
  const std::vector<Case> cases = {
      {"audio merger: one input per entry, the entry itself as its record",
       [&](OutputFile& f) { f.audioMergerOptions = std::vector{firstSong, secondSong}; }, TaskFrom::audioMerger,
       [&](const QueueInputs& in) {
         const auto& list = std::get<InputAudioList>(in);
         // Returns from the lambda only, not from the test: it protects the indexing below, and
         // the loop goes on to the next case.
         ASSERT_EQ(list.size(), 2);
         EXPECT_EQ(list[1]->path, "/m/two.mp3");
         EXPECT_EQ(list[0]->audioMergerOptions, firstSong);
         // Inputs made from one record still need separate ids, or the two songs could not be told
         // apart.
         EXPECT_NE(list[0]->id, list[1]->id);
       }},
      {"video merger", [&](OutputFile& f) { f.videoMergerOptions = std::vector{firstClip}; }, TaskFrom::videoMerger,
       [&](const QueueInputs& in) {
         const auto& list = std::get<InputVideoList>(in);
         ASSERT_EQ(list.size(), 1);
         EXPECT_EQ(list[0]->path, "/m/one.mp4");
         EXPECT_EQ(list[0]->videoMergerOptions, firstClip);
         EXPECT_EQ(list[0]->audioExtractorOptions.trackNo, 0);
       }},
      {"image tool",
       [](OutputFile& f) {
         f.inputImageInfo = ImageInfoX{2048, 64, 48, "PNG"};
         ImageResizerOptions resize;
         resize.width = 32;
         f.imageResizerOptions = resize;
       },
       TaskFrom::imageResizer,
       [](const QueueInputs& in) {
         const auto& list = std::get<InputImageList>(in);
         ASSERT_EQ(list.size(), 1);
         EXPECT_EQ(list[0]->size, 2048);
         EXPECT_EQ(list[0]->width, 64);
         EXPECT_EQ(list[0]->height, 48);
         EXPECT_EQ(list[0]->extensionName, "PNG");
         EXPECT_EQ(list[0]->resizerOptions.width, 32);
         EXPECT_EQ(list[0]->compressorOptions, ImageCompressorOptions{});
       }},
      {"waveform video",
       [](OutputFile& f) {
         AudioWaveformOptions wave;
         wave.start = 2s;
         f.audioWaveformOptions = wave;
       },
       TaskFrom::audioWaveformVideo,
       [](const QueueInputs& in) {
         const auto& list = std::get<InputAudioList>(in);
         ASSERT_EQ(list.size(), 1);
         // A single-input tool takes its path from the record itself, while the mergers take one
         // from each stored entry.
         EXPECT_EQ(list[0]->path, "/m/in.mp4");
         EXPECT_EQ(list[0]->audioWaveformOptions.start, std::chrono::microseconds(2s));
         EXPECT_EQ(list[0]->converterOptions, AudioConverterOptions{});
       }},
      {"audio extractor with its track",
       [](OutputFile& f) {
         AudioExtractorOptions extract;
         extract.trackNo = 2;
         f.audioExtractorOptions = extract;
       },
       TaskFrom::audioExtractor,
       [](const QueueInputs& in) { EXPECT_EQ(std::get<InputVideoList>(in)[0]->audioExtractorOptions.trackNo, 2); }},
      {"video converter",
       [](OutputFile& f) {
         ConverterOptions convert;
         convert.formatConvertTo = "mkv";
         f.converterOptions = convert;
       },
       TaskFrom::videoConverter,
       [](const QueueInputs& in) {
         EXPECT_EQ(std::get<InputVideoList>(in)[0]->converterOptions.formatConvertTo, "mkv");
         EXPECT_EQ(std::get<InputVideoList>(in)[0]->mediaInformation.fileFormatInfo.filename, "/m/in.mp4");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputFile file(c.from, info, "/m/in.mp4", OutputStatus::failed);
    c.setUp(file);
    // Called without a provider: rebuilding works from the record alone, so nothing is queued
    // here.
    c.check(TaskProvider::retryInputs(file));
  }

  // Has neither image information nor tool options, so there is nothing to rebuild an image input
  // from.
  OutputFile image(TaskFrom::imageCompressor, MediaInformation(), "/m/p.png", OutputStatus::failed);
  EXPECT_THROW(TaskProvider::retryInputs(image), std::runtime_error);
  OutputFile merge(TaskFrom::audioMerger, MediaInformation(), "/m/one.mp3", OutputStatus::failed);
  AudioMergerOptions pathless = firstSong;
  pathless.inputPath.reset();
  // One entry without a path is enough to reject the whole record, although the first entry is
  // complete; a retry never merges just part of the list.
  merge.audioMergerOptions = std::vector{firstSong, pathless};
  EXPECT_THROW(TaskProvider::retryInputs(merge), std::runtime_error);
}

TEST_F(QueueTest, RetryingAFailedTaskReplacesItsEntryWithANewQueuedOne) {
  makeProvider();
  auto old = record(TaskFrom::videoConverter, scratch() + "/in.mp4", scratch() + "/in_(1).mp4", OutputStatus::failed);
  ConverterOptions convert;
  convert.formatConvertTo = "mkv";
  old->converterOptions = convert;
  provider->outputs.insert(old);

  provider->retryTask(*old, nullptr);
  // The old entry's removal is the signal to wait for. The size check after it then shows that
  // exactly one new entry took its place.
  ASSERT_TRUE(waitUntil([&] { return !provider->outputs.contains(old->id); }));
  ASSERT_EQ(provider->outputs.size(), 1);
  const auto fresh = provider->outputs.values()[0];
  EXPECT_NE(fresh->id, old->id);
  // The worker may already have picked the task up by now, so both states are correct.
  EXPECT_TRUE(fresh->status == OutputStatus::inQueue || fresh->status == OutputStatus::running);
  EXPECT_EQ(fresh->converterOptions, old->converterOptions);
  EXPECT_EQ(fresh->inputPath, old->inputPath);
  // The old entry was inserted by hand with a failed status and never counted, so only the new
  // task makes up this 1.
  EXPECT_EQ(provider->queuedCount, 1);
  EXPECT_TRUE(provider->rebuildKeys.contains("outputList"));
}

TEST_F(QueueTest, RetryingAnEditorExportQueuesTheProjectAndKeepsTheOldEntry) {
  makeProvider();
  auto old = record(TaskFrom::videosPlayground, scratch() + "/film.mp4", scratch() + "/film.mp4", OutputStatus::failed);
  old->videoEditorOptions = VideoEditorOptions("project-1", {}, 1.0, "1:1", 0s, "film", "Same as first input", {}, "#000000");
  provider->outputs.insert(old);
  provider->retryTask(*old, nullptr);
  ASSERT_TRUE(waitUntil([&] { return !provider->projects.isEmpty(); }));
  EXPECT_EQ(provider->projects[0].id, "project-1");
  // Unlike the other tools' retry, an editor export leaves the failed entry in the list.
  EXPECT_TRUE(provider->outputs.contains(old->id));

  // Without the editor's export nothing is queued and the user is told.
  provider.reset();
  TaskProvider bare(feedback);
  bare.outputs.insert(old);
  bare.retryTask(*old, nullptr);
  // Read without a wait: with no export available, the toast is already there when retryTask
  // returns.
  EXPECT_EQ(feedback->toasts(), QStringList({"Something went wrong"}));
  EXPECT_TRUE(bare.outputs.contains(old->id));
}

TEST_F(QueueTest, ARecordThatCannotBeRebuiltIsReportedAndNothingIsQueued) {
  makeProvider();
  // The record carries no image information or options, so retryInputs cannot turn it back into an
  // input.
  auto old = record(TaskFrom::imageConverter, scratch() + "/p.png", scratch() + "/p_(1).jpg", OutputStatus::failed);
  provider->outputs.insert(old);
  provider->retryTask(*old, nullptr);
  // Waits for the report and the toast together, so the checks below do not depend on which comes
  // first.
  ASSERT_TRUE(waitUntil([&] { return reports->mentions("cannot run again") && !feedback->toasts().isEmpty(); }));
  EXPECT_EQ(feedback->toasts(), QStringList({"Something went wrong"}));
  // The failure comes before queueing begins, so the "Preparing..." card is never opened.
  EXPECT_TRUE(feedback->cards().empty());
  EXPECT_TRUE(provider->receivedFrom.isEmpty());
  EXPECT_TRUE(reports->mentions("cannot run again"));
  EXPECT_EQ(provider->outputs.keys(), QStringList({old->id}));
}

TEST_F(QueueTest, CancellingAQueuedTaskMarksItOnceAndItNeverRuns) {
  makeProvider();
  ASSERT_TRUE(queueVideos({video("a.mp4"), video("b.mp4")}));
  const auto first = provider->outputs.values()[0];
  const auto second = provider->outputs.values()[1];
  ASSERT_TRUE(waitUntil([&] { return provider->runningId == first->id; }));

  awaitTask(provider->cancelTaskFromQueue(*second));
  EXPECT_EQ(second->status, OutputStatus::cancelled);
  // Falls from 2 to 1: the first task is still running and still counted.
  EXPECT_EQ(provider->queuedCount, 1);
  // Cancelling the same task again must not count down twice; otherwise the counter would read 0
  // with a task still running.
  awaitTask(provider->cancelTaskFromQueue(*second));
  EXPECT_EQ(provider->queuedCount, 1);

  awaitTask(provider->cancelRunningProcess(first->id));
  // Waiting for the worker to go idle matters for the check of runningIds below: a second task
  // that was wrongly kept would have started by then.
  ASSERT_TRUE(waitUntil([&] { return first->status == OutputStatus::cancelled && !workerRunning(); }));
  EXPECT_EQ(provider->queuedCount, 0);
  EXPECT_EQ(runningIds(), QStringList({first->id}));
  EXPECT_EQ(second->status, OutputStatus::cancelled);
}

TEST_F(QueueTest, CancelOfTheRunningTaskGoesByItsId) {
  makeProvider();
  ASSERT_TRUE(queueVideos({video("a.mp4")}));
  const auto task = provider->outputs.values()[0];
  ASSERT_TRUE(waitUntil([&] { return provider->runningId == task->id; }));

  // This id belongs to no task, so the request must leave the running one alone.
  awaitTask(provider->cancelRunningProcess(QStringLiteral("an-older-row")));
  // A task the worker cancels is marked before the cancel is answered.
  test_support::settle();
  EXPECT_EQ(task->status, OutputStatus::running);

  awaitTask(provider->cancelRunningProcess(task->id));
  const auto cancelledMessages = [&] {
    int count = 0;
    // The comparison adds 1 when true and 0 when false.
    for (const TaskStatusMessage& message : streamed) count += message.status == OutputStatus::cancelled;
    return count;
  };
  ASSERT_TRUE(waitUntil([&] { return !workerRunning(); }));
  // The cancel command's message and the queue loop's.
  EXPECT_TRUE(waitUntil([&] { return task->status == OutputStatus::cancelled && cancelledMessages() == 2; }));
  // Two cancelled messages arrive for one task, yet the counter drops only once, from 1 to 0.
  EXPECT_EQ(provider->queuedCount, 0);
  EXPECT_EQ(cancelledMessages(), 2);
}

// The row is cancelled as soon as the cancel command answers, while the program may still write:
// the journal keeps the task's note of its output (which a crash then would leave to the next
// start) until the queue loop reports the program gone.
TEST_F(QueueTest, ACancelShownAtOnceKeepsTheNoteOfTheOutputUntilTheProgramIsGone) {
  makeProvider();
  ASSERT_TRUE(queueVideos({video("noted.mp4")}));
  const auto task = provider->outputs.values()[0];
  ASSERT_TRUE(waitUntil([&] { return provider->runningId == task->id; }));
  const QString note = QDir(TaskProviderBase::outputJournal().folder()).filePath(task->id + ".record");
  // The note must exist before the cancel; otherwise its absence afterwards would say nothing
  // about when it was dropped.
  ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(note); }));

  QList<bool> notedAtCancel;  // per cancelled message: whether the note was still there
  QObject::connect(provider.get(), &TaskProviderBase::statusStream, &listener, [&](const TaskStatusMessage& m) {
    if (m.id == task->id && m.status == OutputStatus::cancelled) notedAtCancel << QFileInfo::exists(note);
  });
  awaitTask(provider->cancelRunningProcess(task->id));
  // Messages arrive in order, so index 0 belongs to the cancel command and index 1 to the queue
  // loop.
  ASSERT_TRUE(waitUntil([&] { return notedAtCancel.size() == 2; }));
  EXPECT_TRUE(notedAtCancel[0]) << "dropped on the cancel command's message";
  EXPECT_FALSE(notedAtCancel[1]) << "kept after the loop's message";
  EXPECT_EQ(task->status, OutputStatus::cancelled);
}

TEST_F(QueueTest, TheFolderSwitchesFollowTheSettings) {
  struct Case {
    const char* name;
    // An empty optional means the setting is not stored at all, which is a different case from
    // storing false.
    std::optional<bool> isDefault;
    std::optional<QString> outputDir;
    QString single;
    QString merger;
  };
  const std::vector<Case> cases = {
      {"default folder chosen and set", true, QString("/out"), "Default", "Default"},
      {"default chosen but no folder", true, std::nullopt, "Same as input", "Same as first input"},
      {"folder set but not chosen", false, QString("/out"), "Same as input", "Same as first input"},
      {"nothing stored", std::nullopt, std::nullopt, "Same as input", "Same as first input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous row stored, so a row with empty optionals really starts with
    // nothing.
    removeSetting("isoutputDirIsDefault");
    removeSetting("outputDir");
    if (c.isDefault) putSetting("isoutputDirIsDefault", *c.isDefault);
    if (c.outputDir) putSetting("outputDir", *c.outputDir);
    // Created after the settings are in place, so the starting paths reflect this row.
    makeProvider();
    EXPECT_EQ(provider->tvOutputPath, c.single);
    EXPECT_EQ(provider->tmOutputPath, c.merger);
    // The same in each row and after both switches: the folder picked by hand is kept apart from
    // the choice between default and input folder.
    EXPECT_EQ(provider->chosenOutputPath, "/chosen/folder");

    provider->makeOutputPathSameAsInput();
    EXPECT_EQ(provider->tvOutputPath, "Same as input");
    EXPECT_EQ(provider->tmOutputPath, "Same as first input");
    EXPECT_EQ(provider->chosenOutputPath, "/chosen/folder");
    provider->makeOutptutPathsDefault();
    // Going back to the defaults follows the settings again. In the second row, with no folder
    // stored, the result is still "Same as input".
    EXPECT_EQ(provider->tvOutputPath, c.single);
  }
}

TEST_F(QueueTest, AToolPathThatNoLongerWorksFailsTheTaskAndReportsIt) {
  // Nothing creates this path, so starting the tool fails.
  putSetting("useLocalFfmpeg", scratch() + "/removed/ffmpeg");
  makeProvider();
  ASSERT_TRUE(queueVideos({video("a.mp4")}));
  const auto task = provider->outputs.values()[0];
  ASSERT_TRUE(waitUntil([&] { return task->status == OutputStatus::failed; }));
  EXPECT_EQ(provider->queuedCount, 0);
  EXPECT_FALSE(provider->runningId.has_value());
  // A failed task keeps its entry; only the counter and the running id are reset.
  EXPECT_TRUE(provider->outputs.contains(task->id));

  // Adding files needs the probe: the add ends with the failure toast.
  feedback->clear();
  // The file has to exist, so that the failure comes from the broken tool path and not from a
  // missing input.
  writeFile(scratch() + "/clip.mp4", "x");
  awaitTask(provider->addInputVideos({scratch() + "/clip.mp4"}, nullptr));
  EXPECT_EQ(feedback->toasts(), QStringList({"Something went wrong"}));
  EXPECT_FALSE(reports->reports.empty());
}

TEST_F(QueueTest, DisposeEndsTheRunningProcessAndFreesTheNamesOfUnfinishedTasks) {
  makeProvider();
  ASSERT_TRUE(queueVideos({video("a.mp4"), video("b.mp4")}));
  // Copied as plain strings up front, so the checks after dispose do not depend on the records.
  const QStringList names = {*provider->outputs.values()[0]->outputPath, *provider->outputs.values()[1]->outputPath};
  // The running id can be set before the fake tool has written its process id, so both are needed
  // before the id is read.
  ASSERT_TRUE(waitUntil([&] { return provider->runningId.has_value() && !fakePids().isEmpty(); }));
  const qint64 pid = fakePids().last();
  const int messagesBefore = static_cast<int>(streamed.size());

  provider->dispose();
  // The running process is gone, or killed and only waiting for the kernel to let it go.
  EXPECT_FALSE(fake_tools::processRunsOwnCode(pid));
  // The worker's thread has ended with dispose: what it sent before is delivered now, and it
  // starts nothing more.
  test_support::settle();
  // Nothing further may arrive after dispose, not even a cancelled message for the task that was
  // cut off.
  EXPECT_EQ(streamed.size(), messagesBefore);
  EXPECT_EQ(fakePids().size(), 1);  // the queued task never started
  for (const QString& name : names) {
    // Turns "a_(1).mp4" back into "a.mp4" and asks for an output name again. Getting the same
    // "a_(1).mp4" shows that dispose released it, both for the task that was running and for the
    // one still queued.
    const QString again = awaitTask(getOutputPath(QFileInfo(name).path() + "/" +
                                                      QFileInfo(name).fileName().replace("_(1)", ""),
                                                  "Same as input"));
    EXPECT_EQ(again, name);
    releaseOutputPath(again);
  }
}

}  // namespace
