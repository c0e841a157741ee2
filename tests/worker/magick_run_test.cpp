#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <sys/types.h>

#include "support/journal_entries.h"
#include "support/media_fixtures.h"
#include "support/scoped_environment.h"
#include "utils/task_helper/process_stamp.h"
#include "utils/task_helper/task_helper.h"
#include "worker/output_journal.h"
#include "worker/run_task.h"
#include "worker_test_support.h"

using namespace std::chrono_literals;

namespace {

// The system's temporary folder's ImageMagick files: where a run without a folder of its own
// leaves its caches.
QSet<QString> systemMagickFiles() {
  const QStringList names = QDir(QDir::tempPath()).entryList({"magick-*"}, QDir::Files | QDir::Hidden);
  return {names.begin(), names.end()};
}

// Every file below `root`, the run folders' contents included.
QStringList filesBelow(const QString& root) {
  QStringList files;
  const QDir dir(root);
  for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (entry.isDir()) {
      files << filesBelow(entry.filePath());
    } else {
      files << entry.filePath();
    }
  }
  return files;
}

// A child of this process running `name`, and its state letter ("R", "S", "T", "Z"; empty once
// it is gone); pid 0 while there is none.
qint64 magickChildNamed(const QByteArray& name) {
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const std::optional<ProcessStamp::Stat> process = ProcessStamp::stat(entry.toLongLong());
    if (process && process->name == name && process->parent == ::getpid()) return entry.toLongLong();
  }
  return 0;
}

QByteArray magickStateOf(qint64 pid) {
  const std::optional<ProcessStamp::Stat> process = ProcessStamp::stat(pid);
  return process ? QByteArray(1, process->state) : QByteArray();
}

// The worker on the test thread with the real ImageMagick.
class MagickRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    reports = worker_test::collectReports();
    runTask = worker_test::startedRunTask(dir.path(), path("support"), "ffmpeg", "/usr/bin/convert", log, false);
    scratchRoot = *TaskHelper::instance().magickTempDir;
  }
  void TearDown() override {
    if (runTask) runTask->shutdown();
  }

  void start(const QList<RunTaskModel>& tasks) {
    QCoro::waitFor(runTask->addTasks(tasks));
    QCoro::waitFor(runTask->runAsync());
  }
  // A task whose picture is made at once and whose candidate run is ffmpeg at the pace of a
  // clock: a run that is surely the candidate's while it goes on.
  void startWithASlowCandidate(const QString& id, const QString& out, const QString& candidate) {
    RunTaskModel task = worker_test::magickTask(id, {"convert", "-size", "32x32", "xc:red", out}, out);
    task.commands << RunTaskArgs({"ffmpeg", "-v", "error", "-re", "-f", "lavfi", "-i",
                                  "testsrc=size=32x32:duration=60", "-update", "1", "-y", candidate},
                                 std::chrono::milliseconds(0), candidate);
    start({task});
  }
  bool waitIdle(std::chrono::milliseconds timeout = 120s) {
    return worker_test::waitUntil([this] { return !QCoro::waitFor(runTask->isRunning()); }, timeout);
  }
  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  worker_test::ChannelLog log;
  std::unique_ptr<RunTask> runTask;
  std::shared_ptr<worker_test::ReportCollector> reports;
  QString scratchRoot;
};

QStringList resizeCommand(const QString& input, const QString& width, const QString& output) {
  return {"convert", "-monitor", input + "[0--1]", "-delete", "1--1", "-auto-orient", "-resize", width + "x", output};
}

}  // namespace

// ImageMagick refuses a size past its limits but still writes the picture unresized: the failed
// task leaves nothing that could pass for its output, and no temporary folder.
TEST_F(MagickRunTest, ARunThatFailsLeavesNoOutput) {
  const QString input = fixtures::stillImage(dir.path(), "in.jpg", QSize(615, 432));
  ASSERT_FALSE(input.isEmpty());
  const QString out = path("in_(1).jpg");
  start({worker_test::magickTask("wide", resizeCommand(input, "65535", out), out)});
  ASSERT_TRUE(waitIdle());
  const auto terminal = log.terminalOf("wide");
  ASSERT_EQ(terminal.size(), 1);
  EXPECT_EQ(terminal[0].status, OutputStatus::failed);
  EXPECT_TRUE(terminal[0].reason.value_or(QString()).contains("exceeds limit")) << terminal[0].reason->toStdString();
  EXPECT_FALSE(QFile::exists(out)) << "an unresized copy stayed beside the input";
  EXPECT_TRUE(QFile::exists(input));
  EXPECT_EQ(filesBelow(scratchRoot), QStringList());
  EXPECT_EQ(QDir(scratchRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

// A large resize keeps its pixel cache (hundreds of megabytes) in a temporary folder of its own;
// a quit kills the program at once, so it cannot clean up: the worker removes the folder, and
// nothing lands in the system's temporary folder.
TEST_F(MagickRunTest, QuittingDuringALargeResizeLeavesNoTemporaryFiles) {
  const QString input = fixtures::stillImage(dir.path(), "large.png", QSize(4000, 2810));
  ASSERT_FALSE(input.isEmpty());
  // The system's temporary folder is this test's own: other programs' ImageMagick runs would
  // otherwise put their files there while this one runs.
  const QString systemTemporary = path("system-temporary");
  ASSERT_TRUE(QDir().mkpath(systemTemporary));
  const test_support::ScopedEnvironment temporary("TMPDIR", QFile::encodeName(systemTemporary));
  const QSet<QString> before = systemMagickFiles();
  const QString out = path("large_(1).png");
  start({worker_test::magickTask("large", resizeCommand(input, "9000", out), out)});
  // Under way with its cache on disk.
  ASSERT_TRUE(worker_test::waitUntil(
      [&] {
        for (const QString& file : filesBelow(scratchRoot)) {
          if (QFileInfo(file).fileName().startsWith("magick-")) return true;
        }
        return false;
      },
      120s));
  qint64 held = 0;
  for (const QString& file : filesBelow(scratchRoot)) held += QFileInfo(file).size();
  std::printf("[ measure  ] temporary files of the run before the quit: %lld bytes\n", held);
  runTask->shutdown();
  EXPECT_EQ(filesBelow(scratchRoot), QStringList());
  EXPECT_EQ(QDir(scratchRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
  QSet<QString> after = systemMagickFiles();
  EXPECT_TRUE(after.subtract(before).isEmpty()) << "new magick-* files in " << QDir::tempPath().toStdString();
  EXPECT_FALSE(QFile::exists(out));
}

// Whatever way a run ends, its folder goes with it; one the process no longer running left is
// swept when the program starts, and a live process's folder stays.
TEST_F(MagickRunTest, RunFoldersGoWithTheirRunAndLeftoversAreSweptAtStart) {
  const QString input = fixtures::stillImage(dir.path(), "in.png", QSize(64, 48));
  ASSERT_FALSE(input.isEmpty());
  start({worker_test::magickTask("ok", resizeCommand(input, "80", path("ok.png")), path("ok.png"))});
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(log.terminalOf("ok").size(), 1);
  EXPECT_EQ(log.terminalOf("ok")[0].status, OutputStatus::success);
  EXPECT_EQ(QDir(scratchRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

  // Left by an ended process (a pid that no longer runs, or one given again since) and by this one.
  const QString ownRun = TaskHelperBase::magickTempPrefix() + "live";
  const QStringList stale{"999999999-1-gone", TaskHelperBase::magickTempPrefix().section('-', 0, 0) + "-1-reused",
                          "not-a-run"};
  const QStringList left = stale + QStringList{ownRun};
  for (const QString& name : left) {
    ASSERT_TRUE(QDir().mkpath(QDir(scratchRoot).filePath(name)));
    QFile cache(QDir(scratchRoot).filePath(name + "/magick-cache"));
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.write("pixels");
  }
  QCoro::waitFor(TaskHelper::instance().initialize(path("support"), "ffmpeg", "/usr/bin/convert", dir.path()));
  EXPECT_EQ(QDir(scratchRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({ownRun}));
}

// A cancel once a large resize is under way (its cache of hundreds of megabytes on disk): the row
// is cancelled and the next task starts within the grace, whatever the kernel needs to free it.
TEST_F(MagickRunTest, ACancelDuringALargeResizeLetsTheNextTaskStartWithinTheGrace) {
  const QString input = fixtures::stillImage(dir.path(), "large.png", QSize(4000, 2810));
  const QString small = fixtures::stillImage(dir.path(), "small.png", QSize(40, 30));
  ASSERT_FALSE(input.isEmpty() || small.isEmpty());
  const QString out = path("large_(1).png");
  start({worker_test::magickTask("large", resizeCommand(input, "9000", out), out),
         worker_test::magickTask("next", resizeCommand(small, "80", path("next.png")), path("next.png"))});
  // Past the reading: the resize works on its cache.
  ASSERT_TRUE(worker_test::waitUntil(
      [&] { return !log.samples.isEmpty() && log.samples.last().percentage > 100.0 / 3.0; }, 300s));
  QElapsedTimer took;
  took.start();
  QCoro::Task<void> cancelling = runTask->cancelProcess("large");
  ASSERT_TRUE(worker_test::waitUntil([&] { return log.runningOrder().contains("next"); }, 120s));
  std::printf("[ measure  ] cancel of a large resize to the next task running: %lld ms\n", took.elapsed());
  ASSERT_TRUE(waitIdle());
  ASSERT_TRUE(worker_test::waitUntil([&] { return cancelling.isReady(); }));
  const auto cancels = log.terminalOf("large");
  ASSERT_FALSE(cancels.isEmpty());
  EXPECT_EQ(cancels[0].status, OutputStatus::cancelled);
  EXPECT_FALSE(QFile::exists(out));
  ASSERT_EQ(log.terminalOf("next").size(), 1);
  EXPECT_EQ(log.terminalOf("next")[0].status, OutputStatus::success);
  EXPECT_EQ(filesBelow(scratchRoot), QStringList());
}

// A cancel shows at once, though the program takes long to end: here a real resize that cannot
// act on the request (stopped, as a program the kernel holds cannot) until it is killed after
// the grace. The row is cancelled while the program still exists; the loop's own message, the
// deletion of the output and the next task wait for its end.
TEST_F(MagickRunTest, ACancelShowsAtOnceWhileTheProgramIsStillEnding) {
  const QString input = fixtures::stillImage(dir.path(), "held.png", QSize(2000, 1400));
  const QString small = fixtures::stillImage(dir.path(), "small.png", QSize(40, 30));
  ASSERT_FALSE(input.isEmpty() || small.isEmpty());
  const QString out = path("held_(1).png");
  const QString nextOut = path("next.png");
  start({worker_test::magickTask("held", resizeCommand(input, "6000", out), out),
         worker_test::magickTask("next", resizeCommand(small, "80", nextOut), nextOut)});
  ASSERT_TRUE(worker_test::waitUntil([&] { return !log.samples.isEmpty(); }, 120s));
  const qint64 pid = magickChildNamed("convert");
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(static_cast<pid_t>(-pid), SIGSTOP), 0);
  ASSERT_TRUE(worker_test::waitUntil([&] { return magickStateOf(pid) == "T"; }));

  // What each cancelled message of the task found: the program's state and whether the next
  // task had started.
  QList<QByteArray> statesAtCancel;
  QList<bool> nextRunningAtCancel;
  QObject::connect(log.statusPort.get(), &StatusReceivePort::received, &log, [&](const TaskStatusMessage& m) {
    if (m.id != QStringLiteral("held") || m.status != OutputStatus::cancelled) return;
    statesAtCancel << magickStateOf(pid);
    nextRunningAtCancel << log.runningOrder().contains(QStringLiteral("next"));
  });
  QCoro::Task<void> cancelling = runTask->cancelProcess("held");
  ASSERT_TRUE(worker_test::waitUntil([&] { return !statesAtCancel.isEmpty(); }, 120s));
  EXPECT_EQ(statesAtCancel.first(), "T") << "the cancel was shown only once the program had ended";
  EXPECT_FALSE(nextRunningAtCancel.first());

  ASSERT_TRUE(waitIdle());
  ASSERT_TRUE(worker_test::waitUntil([&] { return cancelling.isReady(); }));
  const auto cancels = log.terminalOf("held");
  ASSERT_EQ(cancels.size(), 2);
  EXPECT_FALSE(cancels[0].contains("time")) << "the cancel command's message comes first";
  EXPECT_TRUE(cancels[1].contains("time"));
  ASSERT_EQ(statesAtCancel.size(), 2);
  EXPECT_NE(statesAtCancel[1], "T") << "the loop's message waits for the program's end";
  EXPECT_FALSE(nextRunningAtCancel[1]) << "the next task waits for the loop's message";
  EXPECT_FALSE(QFile::exists(out));
  ASSERT_EQ(log.terminalOf("next").size(), 1);
  EXPECT_EQ(log.terminalOf("next")[0].status, OutputStatus::success);
  EXPECT_EQ(filesBelow(scratchRoot), QStringList());
}

// ImageMagick reports each step of a run from 0 to 100 % when -monitor comes first: the
// reading, the resize and the writing. The run's progress rises through them to 100 and never
// goes back; the row leaves "Waiting..." with the reading.
TEST_F(MagickRunTest, ProgressRisesThroughEveryStepOfTheRun) {
  const QString input = fixtures::stillImage(dir.path(), "in.png", QSize(400, 300));
  ASSERT_FALSE(input.isEmpty());
  const QString out = path("out.png");
  // Large enough that the resize outlasts the gap between two samples.
  start({worker_test::magickTask("img", resizeCommand(input, "1800", out), out)});
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(log.terminalOf("img").size(), 1);
  EXPECT_EQ(log.terminalOf("img")[0].status, OutputStatus::success);
  ASSERT_GE(log.samples.size(), 3);
  const double share = 100.0 / 3.0;  // reading, resize, writing
  EXPECT_LT(log.samples.first().percentage, share) << "the first sample comes while reading";
  EXPECT_EQ(log.samples.last().percentage, 100.0);
  bool resizing = false;
  for (qsizetype i = 0; i < log.samples.size(); ++i) {
    if (log.samples[i].percentage > share && log.samples[i].percentage < 2 * share) resizing = true;
    if (i > 0) {
      EXPECT_GT(log.samples[i].percentage, log.samples[i - 1].percentage) << i;
    }
  }
  EXPECT_TRUE(resizing) << "no progress during the resize";
}

// A task's runs after the first each write a candidate for the output beside it: the smaller
// picture is kept at the output, a candidate that could not be made is dropped, and no candidate
// is left behind either way.
TEST_F(MagickRunTest, ACandidateIsKeptOnlyWhenSmallerAndNeverLeftBehind) {
  struct Case {
    QString id;
    QStringList first;  // writes the output
    QStringList second;  // writes the candidate
  };
  const auto plasma = [](const QString& out) {
    return QStringList{"convert", "-seed", "3", "-size", "96x96", "plasma:fractal", out};
  };
  const auto flat = [](const QString& out) { return QStringList{"convert", "-size", "96x96", "xc:red", out}; };
  const auto broken = [this](const QString& out) { return QStringList{"convert", path("missing.png"), out}; };
  const QList<Case> cases{
      {"smaller", plasma(path("smaller.png")), flat(path(".smaller-candidate.png"))},
      {"larger", flat(path("larger.png")), plasma(path(".larger-candidate.png"))},
      {"broken", flat(path("broken.png")), broken(path(".broken-candidate.png"))},
  };
  QList<RunTaskModel> tasks;
  for (const Case& c : cases) {
    RunTaskModel task = worker_test::magickTask(c.id, c.first, c.first.last());
    task.commands << RunTaskArgs(c.second, std::chrono::milliseconds(0), c.second.last());
    tasks << task;
  }
  start(tasks);
  ASSERT_TRUE(waitIdle());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id.toStdString());
    const auto terminal = log.terminalOf(c.id);
    ASSERT_EQ(terminal.size(), 1);
    EXPECT_EQ(terminal[0].status, OutputStatus::success) << terminal[0].reason.value_or("").toStdString();
    const QString out = c.first.last();
    ASSERT_TRUE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(c.second.last())) << "the candidate stays beside the output";
    // The flat red picture is the smaller one, or the only one made.
    EXPECT_EQ(QImage(out).pixelColor(5, 5), QColor(Qt::red));
  }
}

// A cancel while the candidate is being made leaves neither picture.
TEST_F(MagickRunTest, ACancelDuringTheCandidateRunLeavesNeitherPicture) {
  const QString out = path("out.png");
  const QString candidate = path(".out-candidate.png");
  startWithASlowCandidate("cancelled", out, candidate);
  ASSERT_TRUE(worker_test::waitUntil([&] { return QFile::exists(candidate) && magickChildNamed("ffmpeg") != 0; }));
  QCoro::waitFor(runTask->cancelProcess(QString("cancelled")));
  ASSERT_TRUE(waitIdle());
  const auto terminal = log.terminalOf("cancelled");
  ASSERT_FALSE(terminal.isEmpty());
  EXPECT_EQ(terminal.last().status, OutputStatus::cancelled);
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_FALSE(QFile::exists(candidate));
}

// A crash while the candidate is being made: the journal, as the next start then finds it, notes
// the unfinished output and its candidate, so that neither is left beside the input.
TEST_F(MagickRunTest, ACrashDuringTheCandidateRunLeavesTheNextStartANoteOfTheCandidate) {
  const QString out = path("out.png");
  const QString candidate = path(".out-candidate.png");
  startWithASlowCandidate("crashed", out, candidate);
  ASSERT_TRUE(worker_test::waitUntil([&] { return QFile::exists(candidate) && magickChildNamed("ffmpeg") != 0; }));
  // What a crash now would leave: the journal as the next start finds it.
  const OutputJournal journal(path("support/Tervik"));
  const OutputJournal left(path("next-start"));
  ASSERT_TRUE(QDir().mkpath(left.folder()));
  for (const QString& name : QDir(journal.folder()).entryList(QDir::Files)) {
    ASSERT_TRUE(QFile::copy(QDir(journal.folder()).filePath(name), QDir(left.folder()).filePath(name)));
  }
  journal_entries::endWriters(left.folder());
  const QList<OutputJournal::Leftover> leftovers = left.leftovers();
  QCoro::waitFor(runTask->cancelProcess(QString("crashed")));
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(leftovers.size(), 1);
  ASSERT_TRUE(leftovers[0].run.has_value());
  EXPECT_EQ(leftovers[0].run->outputPath, out);
  EXPECT_FALSE(leftovers[0].run->finished) << "the output is taken for a half-written one";
  EXPECT_EQ(leftovers[0].run->candidatePaths, QStringList{candidate});
}
