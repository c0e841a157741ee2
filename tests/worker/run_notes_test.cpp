// The worker's note of each run (OutputJournal): written before a task's program starts, marked
// finished once every program exited 0, dropped when the task ends without an output. A quit
// keeps a whole output and its finished note for the next start. And a program never outlives
// the thread that started it.

#include <chrono>
#include <memory>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/app_folder.h"
#include "support/fake_tools.h"
#include "support/journal_entries.h"
#include "utils/task_helper/task_helper_session.h"
#include "worker/output_journal.h"
#include "worker/run_task.h"
#include "worker_test_support.h"

using namespace std::chrono_literals;

namespace {

// The queue loop on the test thread. Its ffmpeg and magick are one fake tool that counts the runs
// which found a run note already written.
class RunNotesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    reports = worker_test::collectReports();
  }

  void TearDown() override {
    if (runTask) runTask->shutdown();
  }

  // `preamble` (sh) runs in the fake before its words; ffprobe is `ffprobe`.
  void init(const QString& preamble = QString(), const QString& ffprobe = QStringLiteral("/usr/bin/ffprobe")) {
    // Only the task's own runs (a picture's size is read by another run of the same program).
    const QString counting = QStringLiteral(
                                 "case \" $* \" in *' fake:write '*) if ls '%1'/*.run >/dev/null 2>&1; then "
                                 "printf x >> '%2'; fi ;; esac; %3")
                                 .arg(journal().folder(), path("noted"), preamble);
    tool = fake_tools::writeFakeTool(dir.path(), "ffmpeg", 0, counting);
    QFile::link(ffprobe, path("ffprobe"));
    runTask = worker_test::startedRunTask(dir.path(), path("support"), tool.path, tool.path, log, true);
  }

  void start(const RunTaskModel& task) {
    QCoro::waitFor(runTask->addTasks({task}));
    QCoro::waitFor(runTask->runAsync());
  }
  bool waitIdle() {
    return worker_test::waitUntil([this] { return !QCoro::waitFor(runTask->isRunning()); }, 30s);
  }

  OutputJournal journal() const { return OutputJournal(path("support/Tervik")); }
  // The run notes as the next start finds them once this program has ended.
  QMap<QString, OutputJournal::Run> notesLeft() const {
    journal_entries::endWriters(journal().folder());
    QMap<QString, OutputJournal::Run> notes;
    for (const OutputJournal::Leftover& leftover : journal().leftovers()) {
      if (leftover.run) notes.insert(leftover.id, *leftover.run);
    }
    return notes;
  }
  // How many program runs found their note written when they started.
  qint64 runsThatFoundANote() const { return QFileInfo(path("noted")).size(); }

  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  worker_test::ChannelLog log;
  fake_tools::FakeTool tool;
  std::unique_ptr<RunTask> runTask;
  std::shared_ptr<worker_test::ReportCollector> reports;
};

}  // namespace

// A note is made whole in one write and later rewritten where it stands; one that outgrows its
// room is still replaced whole, and an empty one (a start that ended before its write) is no
// entry and goes.
TEST(OutputJournalNotes, ANoteReadsAsItsLastWholeFormWhateverItsLength) {
  QTemporaryDir dir;
  const OutputJournal journal(dir.path());
  OutputJournal::Run started;
  started.outputPath = dir.filePath("out.png");
  OutputJournal::Run finished = started;
  finished.finished = true;
  finished.isImage = true;
  finished.expectedMs = 123456789012345;
  finished.timeMs = 987654321098765;
  finished.writtenMs = 123456789012345;
  finished.candidatePaths = {dir.filePath(".out-1.png"), dir.filePath(".out-2.png")};
  OutputJournal::Run moved = finished;
  moved.outputPath = dir.filePath(QString(600, 'x') + ".png");
  EXPECT_EQ(journal.writeRun("grows", started), 0);
  EXPECT_EQ(journal.writeRun("grows", finished), 0);
  EXPECT_EQ(journal.writeRun("outgrows", finished), 0);
  EXPECT_EQ(journal.writeRun("outgrows", moved), 0);
  journal_entries::endWriters(journal.folder());
  ASSERT_TRUE(test_support::writeFile(QDir(journal.folder()).filePath("cut.run")));

  QMap<QString, OutputJournal::Run> runs;
  for (const OutputJournal::Leftover& leftover : journal.leftovers()) {
    if (leftover.run) runs.insert(leftover.id, *leftover.run);
  }
  EXPECT_EQ(runs.keys(), QStringList({"grows", "outgrows"}));
  EXPECT_TRUE(runs.value("grows") == finished);
  EXPECT_TRUE(runs.value("outgrows") == moved);
  EXPECT_EQ(QDir(journal.folder()).entryList(QDir::Files), QStringList({"grows.run", "outgrows.run"}));
}

TEST_F(RunNotesTest, ARunIsNotedBeforeItsProgramStartsAndStaysNotedOnlyWithAWholeOutput) {
  const struct {
    const char* name;
    bool isImage;
    QStringList ending;  // fake words after the output is written
    bool cancelled;
    bool noteStays;
  } cases[] = {
      {"ffmpeg task that succeeds", false, {}, false, true},
      {"ffmpeg task that fails", false, {"fake:exit", "1"}, false, false},
      {"ffmpeg task that is cancelled", false, {"fake:sleep", "30"}, true, false},
      {"magick task that succeeds", true, {}, false, true},
      {"magick task that fails", true, {"fake:exit", "1"}, false, false},
  };
  init();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QStringLiteral("task%1").arg(n++);
    const QString output = path(id + (c.isImage ? ".png" : ".mp4"));
    const QStringList args = QStringList{"fake:write", output} + c.ending;
    const qint64 notedBefore = runsThatFoundANote();
    start(c.isImage ? worker_test::magickTask(id, args, output) : worker_test::ffmpegTask(id, {args}, output));
    if (c.cancelled) {
      ASSERT_TRUE(worker_test::waitUntil([&] { return QFile::exists(output); }));
      QCoro::waitFor(runTask->cancelProcess(id));
    }
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(runsThatFoundANote(), notedBefore + 1) << "the note is there when the program starts";
    EXPECT_EQ(QFile::exists(output), c.noteStays);
  }

  const QMap<QString, OutputJournal::Run> notes = notesLeft();
  EXPECT_EQ(notes.keys(), QStringList({"task0", "task3"}));
  const OutputJournal::Run ffmpegRun = notes.value("task0");
  EXPECT_EQ(ffmpegRun.outputPath, path("task0.mp4"));
  EXPECT_TRUE(ffmpegRun.finished);
  EXPECT_FALSE(ffmpegRun.isImage);
  EXPECT_FALSE(ffmpegRun.existedBefore);
  EXPECT_EQ(ffmpegRun.expectedMs, 1000);
  const OutputJournal::Run magickRun = notes.value("task3");
  EXPECT_EQ(magickRun.outputPath, path("task3.png"));
  EXPECT_TRUE(magickRun.finished);
  EXPECT_TRUE(magickRun.isImage);
  EXPECT_FALSE(magickRun.existedBefore);
}

// The program has written its whole output and exited 0; the quit comes while the output is
// probed (the probe waits until then). The output and its finished note stay for the next start.
TEST_F(RunNotesTest, AQuitWhileTheOutputIsProbedKeepsItAndItsFinishedNote) {
  const fake_tools::FakeTool probe =
      fake_tools::writeFakeTool(dir.path(), "held-probe", 0, QStringLiteral(": > '%1'; exec sleep 600").arg(path("probing")));
  init(QString(), probe.path);
  const QString output = path("whole.mp4");
  start(worker_test::ffmpegTask("whole", {{"fake:write", output}}, output, {2500ms}));
  ASSERT_TRUE(worker_test::waitUntil([&] { return QFile::exists(path("probing")); }));
  runTask->shutdown();
  EXPECT_TRUE(QFile::exists(output));
  const QMap<QString, OutputJournal::Run> notes = notesLeft();
  ASSERT_TRUE(notes.contains("whole"));
  EXPECT_TRUE(notes.value("whole").finished);
  EXPECT_EQ(notes.value("whole").expectedMs, 2500);
}

// The quit comes just as the program has exited 0, before the worker has read its exit: the
// whole output is kept, not deleted as a stopped run's would be.
TEST_F(RunNotesTest, AQuitAsTheProgramEndsItsWorkKeepsTheOutput) {
  const QString gate = path("gate");
  init(QStringLiteral("printf '%s' $$ > '%1.part' && mv '%1.part' '%1'; while [ ! -e '%2' ]; do sleep 0.02; done")
           .arg(path("pid"), gate));
  const QString output = path("ended.mp4");
  start(worker_test::ffmpegTask("ended", {{"fake:write", output}}, output));
  ASSERT_TRUE(worker_test::waitUntil([&] { return QFile::exists(path("pid")) && runTask->currentId(); }));
  QFile pidFile(path("pid"));
  ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
  const qint64 pid = pidFile.readAll().toLongLong();
  ASSERT_TRUE(QFile(gate).open(QIODevice::WriteOnly));
  // No event is served meanwhile: the worker has not read the exit when the quit comes.
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (fake_tools::processRuns(pid) && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(2ms);
  ASSERT_FALSE(fake_tools::processRuns(pid));
  runTask->shutdown();
  EXPECT_TRUE(QFile::exists(output));
  EXPECT_TRUE(notesLeft().value("ended").finished);
}

// A program is killed when the thread that started it ends, whatever became of its session.
TEST(ProgramLifeTest, AProgramEndsWithTheThreadThatStartedIt) {
  QTemporaryDir dir;
  const QString pidPath = dir.filePath("pid");
  const fake_tools::FakeTool sleeper = fake_tools::writeFakeTool(
      dir.path(), "sleeper", 0, QStringLiteral("printf '%s' $$ > '%1.part' && mv '%1.part' '%1'; exec sleep 600").arg(pidPath));
  std::unique_ptr<QThread> thread(QThread::create([&] {
    TaskHelperSessionPtr session = TaskHelperSession::create(sleeper.path, {}, nullptr, nullptr);
    QCoro::waitFor(session->start());
    while (!QFile::exists(pidPath)) QThread::msleep(5);
    // Left without a stop, as a thread that ends in the middle of its work leaves it.
    static_cast<void>(session.release());
  }));
  thread->start();
  ASSERT_TRUE(thread->wait(30000));
  ASSERT_TRUE(worker_test::waitUntil([&] { return QFile::exists(pidPath); }));
  QFile pidFile(pidPath);
  ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
  const qint64 pid = pidFile.readAll().toLongLong();
  EXPECT_TRUE(worker_test::waitUntil([&] { return !fake_tools::processRuns(pid); }, 30s))
      << "the program outlived the thread that started it";
}
