/*
 * Drives a RunTask queue loop on the test thread and checks its status messages, progress samples,
 * error reports and the files it leaves. The fixture keeps everything in one temporary folder:
 * init() builds the loop over real or scripted tools, start() queues tasks and sets it going, and
 * waitIdle() serves events until it stops. What the loop says collects in `log` and `reports`, so
 * assertions on the end of a task belong after waitIdle(). Scripted tools obey "fake:" words in a
 * task's arguments, which makes exit codes, output and timing exact. Table tests without a loop
 * cover failure texts and duration margins.
 */
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <sys/mount.h>

#include "support/app_folder.h"
#include "support/fake_tools.h"
#include "support/camera_media.h"
#include "support/media_fixtures.h"
#include "support/private_mounts.h"
#include "worker/output_check.h"
#include "worker/run_task.h"
#include "worker/task_failure_reason.h"
#include "worker_test_support.h"

using namespace std::chrono_literals;
using fake_tools::FakeTool;
using fake_tools::writeFakeTool;
using worker_test::ChannelLog;
using worker_test::collectReports;
using worker_test::ffmpegTask;
using worker_test::magickTask;
using worker_test::patternArgs;
using worker_test::waitUntil;

namespace {

// Creates the file or cuts an existing one to the new bytes, so "" makes an empty file and the
// default makes one of a single byte. The ASSERT returns from this helper alone: the calling test
// goes on after a failed open, though it is marked as failed.
void touch(const QString& path, const QByteArray& bytes = "x") {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The queue loop on the test thread, with its channels and the thread's reports collected.
class RunTaskTest : public ::testing::Test {
 protected:
  // The report collector is installed before a test can call init(), so reports from the very
  // first task are caught. A test that needs a fresh count replaces `reports` with a new
  // collector.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    reports = collectReports();
  }

  // runTask is still null when a test fails before init() or never calls it. The working directory
  // belongs to the whole process, so it is put back here: a later test would otherwise start
  // inside a temporary folder that has been deleted.
  void TearDown() override {
    if (runTask) runTask->shutdown();
    QDir::setCurrent(cwd);
  }

  // May be called again for another tool, but the new loop is built before the assignment destroys
  // the old one. Callers therefore call shutdown() on the old loop first, so that two working
  // loops never share the folder and the log.
  void init(const QString& ffmpeg = "ffmpeg", const QString& magick = "/usr/bin/convert") {
    runTask = worker_test::startedRunTask(dir.path(), dir.filePath("support"), ffmpeg, magick, log, true);
  }

  // A fake ffmpeg with the real ffprobe beside it.
  FakeTool initWithFakeFfmpeg(int defaultExit = 0) {
    FakeTool fake = writeFakeTool(dir.path(), "ffmpeg", defaultExit);
    // The output probe is looked for beside ffmpeg. Without this link no output could be probed,
    // and success messages would carry no outputInfo.
    QFile::link("/usr/bin/ffprobe", dir.filePath("ffprobe"));
    init(fake.path);
    return fake;
  }

  // runAsync() answers while the tasks are still running, so a return from here says nothing about
  // their end. Tests use that gap to cancel or add tasks, then call waitIdle().
  void start(const QList<RunTaskModel>& tasks) {
    QCoro::waitFor(runTask->addTasks(tasks));
    QCoro::waitFor(runTask->runAsync());
  }

  bool running() { return QCoro::waitFor(runTask->isRunning()); }
  // Returns false when the time runs out instead of failing by itself, so callers wrap it in
  // ASSERT_TRUE. Each poll also serves the event loop, which is what lets the queue loop on this
  // same thread make progress.
  bool waitIdle(std::chrono::milliseconds timeout = 30s) {
    return waitUntil([this] { return !running(); }, timeout);
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  // Read when the fixture is constructed, before a test body can change the directory.
  const QString cwd = QDir::currentPath();
  QTemporaryDir dir;
  ChannelLog log;
  // Declared after `dir` and `log`, so it is destroyed before them: the loop goes first, then the
  // log it was given, then the folder it works in. Keep that order when adding members.
  std::unique_ptr<RunTask> runTask;
  std::shared_ptr<worker_test::ReportCollector> reports;
};

// The pause of a tenth of a second keeps a task running long enough for a test to act on the queue
// behind it; the file written at the end shows that this very command ran.
QStringList quick(const QString& output) { return {"fake:sleep", "0.1", "fake:write", output}; }

}  // namespace

TEST_F(RunTaskTest, TasksRunInTheOrderAddedAndOneAddedMidRunComesLast) {
  initWithFakeFfmpeg();
  start({ffmpegTask("a", {quick(path("a.mp4"))}, path("a.mp4")), ffmpegTask("b", {quick(path("b.mp4"))}, path("b.mp4")),
         ffmpegTask("c", {quick(path("c.mp4"))}, path("c.mp4"))});
  // Proves that the loop is still at work when "d" is added, so the order checked below covers an
  // addition in the middle of a run and not a second start.
  EXPECT_TRUE(running());
  QCoro::waitFor(runTask->addTasks({ffmpegTask("d", {quick(path("d.mp4"))}, path("d.mp4"))}));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(log.runningOrder(), QStringList({"a", "b", "c", "d"}));
  for (const char* id : {"a", "b", "c", "d"}) {
    // One terminal message per task, and the ASSERT also guards the index [0] on the next line,
    // which would be out of range for a task that never ended.
    ASSERT_EQ(log.terminalOf(id).size(), 1) << id;
    EXPECT_EQ(log.terminalOf(id)[0].status, OutputStatus::success);
  }
  EXPECT_TRUE(runTask->queuedIds().isEmpty());
}

TEST_F(RunTaskTest, AddingAnIdAgainKeepsItsPlaceWithTheNewModel) {
  initWithFakeFfmpeg();
  QCoro::waitFor(runTask->addTasks({ffmpegTask("a", {quick(path("a"))}, path("a")),
                                     ffmpegTask("b", {quick(path("b"))}, path("b"))}));
  // Replaces the waiting model of "a" before the loop starts. The queue stays a, b and does not
  // become b, a; later the file a2 shows that the new commands ran, and the missing file a shows
  // that the old ones did not.
  QCoro::waitFor(runTask->addTasks({ffmpegTask("a", {quick(path("a2"))}, path("a2"))}));
  EXPECT_EQ(runTask->queuedIds(), QStringList({"a", "b"}));
  QCoro::waitFor(runTask->runAsync());
  ASSERT_TRUE(waitIdle());
  EXPECT_TRUE(QFile::exists(path("a2")));
  EXPECT_FALSE(QFile::exists(path("a")));
}

TEST_F(RunTaskTest, SuccessMessageOfAnFfmpegTaskCarriesItsKeysAndTheProbedOutput) {
  init();
  const QString out = path("out.mp4");
  // The expected 400 ms equals the 0.4 s asked of the pattern, so the check of the output's length
  // passes and the task can end as a success.
  start({ffmpegTask("t", {patternArgs(out, 0.4)}, out, {400ms})});
  ASSERT_TRUE(waitIdle());
  const auto messages = log.messagesOf("t");
  ASSERT_EQ(messages.size(), 2);
  // The "running" message goes out before anything is known of the output, so it holds the two
  // keys alone. The key lists are compared whole, so an extra or missing key fails the test as
  // well as a wrong value.
  EXPECT_EQ(messages[0].keys(), QStringList({"id", "status"}));
  const TaskStatusMessage& done = messages[1];
  EXPECT_EQ(done.keys(), QStringList({"id", "status", "outputPath", "outputInfo", "time"}));
  EXPECT_EQ(done.status, OutputStatus::success);
  EXPECT_EQ(done.outputPath, out);
  ASSERT_TRUE(done.outputInfo.has_value());
  EXPECT_TRUE(done.outputInfo->hasVideo());
  EXPECT_GT(done.timeOrZero(), 0);
  ASSERT_FALSE(log.samples.isEmpty());
  EXPECT_EQ(reports->reports.size(), 0u);
}

TEST_F(RunTaskTest, FirstOfTwoCommandsFailingReportsOnceDeletesTheOutputAndSkipsTheSecond) {
  const FakeTool fake = initWithFakeFfmpeg();
  const QString out = path("two.mp4");
  const QStringList first = {"fake:write", out, "fake:err", "it broke", "fake:out", "progress=end", "fake:exit", "1"};
  start({ffmpegTask("two", {first, {"fake:write", path("second-ran")}}, out),
         ffmpegTask("next", {quick(path("next.mp4"))}, path("next.mp4"))});
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(reports->reports.size(), 1u);
  const Report& report = reports->reports[0];
  EXPECT_EQ(report.type, "ffmpeg");
  // The report holds the whole command line and the error output, joined by a space and a line
  // break; standard output goes to stackTrace. The user's message gets the error text alone, as
  // the reason checked below.
  EXPECT_EQ(report.error, "command: " + first.join(' ') + " \nit broke");
  EXPECT_EQ(report.stackTrace, "progress=end");
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_FALSE(QFile::exists(path("second-ran")));
  const auto terminal = log.terminalOf("two");
  ASSERT_EQ(terminal.size(), 1);
  EXPECT_EQ(terminal[0].status, OutputStatus::failed);
  EXPECT_EQ(terminal[0].keys(), QStringList({"id", "time", "status", "reason"}));
  EXPECT_EQ(terminal[0].reason, "it broke");  // the tool's own last words
  EXPECT_EQ(log.terminalOf("next")[0].status, OutputStatus::success);
  // One run for the failed first command and one for "next". A third would mean that the second
  // command of "two" was started after the failure.
  EXPECT_EQ(fake.runs().size(), 2);
}

TEST_F(RunTaskTest, DeleteOriginalDeletesTheInputsBeforeTheSuccessMessage) {
  init();
  const QString in1 = path("in1.txt"), in2 = path("in2.txt"), out = path("out.mp4");
  touch(in1);
  touch(in2);
  bool inputsGoneAtSuccess = false;
  QObject::connect(log.statusPort.get(), &StatusReceivePort::received, &log, [&](const TaskStatusMessage& m) {
    // Looked at inside the handler because the order is the point: after waitIdle() both files
    // would be gone whether they were deleted before or after the message.
    if (m.status == OutputStatus::success) inputsGoneAtSuccess = !QFile::exists(in1) && !QFile::exists(in2);
  });
  start({ffmpegTask("t", {patternArgs(out, 0.2)}, out, {200ms}, {in1, in2}, true)});
  ASSERT_TRUE(waitIdle());
  EXPECT_TRUE(inputsGoneAtSuccess);
  EXPECT_TRUE(QFile::exists(out));
}

TEST_F(RunTaskTest, DeleteOriginalStopsAtAMissingInputAndStillSucceeds) {
  init();
  const QString in1 = path("in1.txt"), in3 = path("in3.txt"), out = path("out.mp4");
  touch(in1);
  touch(in3);
  // The inputs are deleted in list order: in1 goes, missing.txt cannot be deleted and ends the
  // deletion, so in3 stays. The conversion itself was good, so the task is still a success.
  start({ffmpegTask("t", {patternArgs(out, 0.2)}, out, {200ms}, {in1, path("missing.txt"), in3}, true)});
  ASSERT_TRUE(waitIdle());
  EXPECT_FALSE(QFile::exists(in1));
  EXPECT_TRUE(QFile::exists(in3));
  EXPECT_EQ(log.terminalOf("t")[0].status, OutputStatus::success);
}

TEST_F(RunTaskTest, CancelOfARunningFfmpegTaskSendsTwoCancelsDeletesTheOutputAndGoesOn) {
  init();
  const QString out = path("long.mp4");
  start({ffmpegTask("long", {patternArgs(out, 30, true)}, out, {30s}),
         ffmpegTask("next", {patternArgs(path("next.mp4"), 0.2)}, path("next.mp4"), {200ms})});
  // Cancel once ffmpeg is surely writing.
  ASSERT_TRUE(waitUntil([&] { return !log.samples.isEmpty() && QFile::exists(out); }));
  // Without an id the cancel applies to whatever task is running, here "long"; "next" stays in the
  // queue and must still run.
  QCoro::waitFor(runTask->cancelProcess());
  ASSERT_TRUE(waitIdle());
  const auto cancels = log.terminalOf("long");
  ASSERT_EQ(cancels.size(), 2);
  EXPECT_EQ(cancels[0].status, OutputStatus::cancelled);
  EXPECT_EQ(cancels[1].status, OutputStatus::cancelled);
  EXPECT_EQ(cancels[0].keys(), QStringList({"id", "status"}));  // the cancel command's own, at once
  EXPECT_EQ(cancels[1].keys(), QStringList({"id", "time", "status"}));  // the loop's, once ffmpeg is gone
  // The wait above saw this file on the disk, so its absence now proves a deletion and not merely
  // that ffmpeg had written nothing yet.
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_EQ(log.terminalOf("next")[0].status, OutputStatus::success);
  EXPECT_EQ(reports->reports.size(), 0u);
}

// With no task ever queued, the cancel must still answer, or waitFor would not return. It sends no
// "cancelled" message, since there is no id to send it for.
TEST_F(RunTaskTest, CancelWithoutARunningTaskChangesNothing) {
  init();
  QCoro::waitFor(runTask->cancelProcess());
  EXPECT_TRUE(log.messages.isEmpty());
  EXPECT_FALSE(running());
}

TEST_F(RunTaskTest, CancelWithAnIdCancelsOnlyThatRunningTask) {
  const FakeTool fake = initWithFakeFfmpeg();
  start({ffmpegTask("a", {{"fake:sleep", "10"}}, path("a.mp4"))});
  ASSERT_TRUE(waitUntil([&] { return runTask->currentId() == QString("a"); }));
  // Both calls name an id that matches nothing, one among the running tasks and one among the
  // waiting ones. Neither may fall back on the running task, so "a" has no terminal message until
  // its own id is given.
  QCoro::waitFor(runTask->cancelProcess(QString("not-running")));
  QCoro::waitFor(runTask->cancelTaskFromQueue("not-queued"));
  EXPECT_TRUE(log.terminalOf("a").isEmpty());
  EXPECT_TRUE(running());
  QCoro::waitFor(runTask->cancelProcess(QString("a")));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(log.terminalOf("a").size(), 2);
}

TEST_F(RunTaskTest, ACancelWhileTheFirstProcessIsStartingStillCancelsTheTask) {
  const FakeTool fake = initWithFakeFfmpeg();
  start({ffmpegTask("a", {{"fake:sleep", "30"}}, path("a.mp4"))});
  // No wait for the process: the cancel answers the "running" message at once.
  QCoro::waitFor(runTask->cancelProcess(QString("a")));
  ASSERT_TRUE(waitIdle());
  // How many cancelled messages come depends on how far the start had got, so the test asks for at
  // least one and for no other ending. The non-empty check matters: the loop below would pass on
  // an empty list.
  ASSERT_FALSE(log.terminalOf("a").isEmpty());
  for (const TaskStatusMessage& m : log.terminalOf("a")) EXPECT_EQ(m.status, OutputStatus::cancelled);
}

TEST_F(RunTaskTest, CancelTaskFromQueueDropsAWaitingTask) {
  const FakeTool fake = initWithFakeFfmpeg();
  start({ffmpegTask("a", {{"fake:sleep", "0.3"}}, path("a.mp4")), ffmpegTask("b", {quick(path("b"))}, path("b"))});
  // "a" sleeps for 0.3 s, so "b" is still waiting when it is dropped. A task removed this way
  // leaves no trace in the messages, not even a "cancelled", unlike a running task that is
  // cancelled.
  QCoro::waitFor(runTask->cancelTaskFromQueue("b"));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(log.runningOrder(), QStringList({"a"}));
  EXPECT_TRUE(log.messagesOf("b").isEmpty());
}

TEST_F(RunTaskTest, MagickExitingWithOneReportsDeletesTheOutputAndFails) {
  // The third argument makes the fake exit with 1 once its words are done, so the output file is
  // really written before the run fails and the deletion checked below has something to delete.
  const FakeTool magick = writeFakeTool(dir.path(), "magick", 1);
  init("ffmpeg", magick.path);
  const QString out = path("o.png");
  const QStringList args = {"fake:write", out, "fake:err", "no decode delegate", "fake:out", "so"};
  start({magickTask("img", args, out)});
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(reports->reports.size(), 1u);
  EXPECT_EQ(reports->reports[0].type, "magick");
  // Unlike the ffmpeg report, this one has no "command: " in front, and an empty line separates
  // the arguments from the error output.
  EXPECT_EQ(reports->reports[0].error, args.join(' ') + "\n\nno decode delegate");
  EXPECT_EQ(reports->reports[0].stackTrace, "so");
  EXPECT_FALSE(QFile::exists(out)) << "what a failed run wrote is not its output";
  const auto terminal = log.terminalOf("img");
  ASSERT_EQ(terminal.size(), 1);
  EXPECT_EQ(terminal[0].status, OutputStatus::failed);
  EXPECT_TRUE(terminal[0].contains("time"));
  EXPECT_EQ(terminal[0].reason, "no decode delegate");
}

TEST_F(RunTaskTest, MagickSuccessCarriesTheOutputImageFacts) {
  init();
  const QString input = fixtures::stillImage(dir.path(), "in.jpg", QSize(400, 300));
  ASSERT_FALSE(input.isEmpty());
  const QString out = path("out.png");
  start({magickTask("img", {"convert", input, "-monitor", out}, out)});
  ASSERT_TRUE(waitIdle());
  const auto terminal = log.terminalOf("img");
  ASSERT_EQ(terminal.size(), 1);
  const TaskStatusMessage& m = terminal[0];
  EXPECT_EQ(m.status, OutputStatus::success);
  // The keys come in another order than in an ffmpeg success, with time before status, and the
  // facts stand under outputImageInfo. keys() is compared as an ordered list, so moving an
  // insertion in the worker shows up here.
  EXPECT_EQ(m.keys(), QStringList({"id", "time", "status", "outputPath", "outputImageInfo"}));
  ASSERT_TRUE(m.outputImageInfo.has_value());
  EXPECT_EQ(m.outputImageInfo->size, QFileInfo(out).size());
  EXPECT_EQ(m.outputImageInfo->width, 400);
  EXPECT_EQ(m.outputImageInfo->height, 300);
  EXPECT_EQ(m.outputImageInfo->extensionName, "png");
  EXPECT_EQ(QImage(out).size(), QSize(400, 300));
  EXPECT_FALSE(log.samples.isEmpty());  // -monitor percentages from standard error
}

// A one-picture JPEG, PNG or BMP output is measured from its header in the worker; identify
// (another ImageMagick start, nearly as costly as a small conversion) runs only for the rest.
TEST_F(RunTaskTest, APictureIsMeasuredFromItsHeaderAndOnlyOtherFormatsByIdentify) {
  // A folder of its own, so that the identify next to convert is the counting fake. The worker
  // takes identify from beside the program it was given; the fake notes each run and then hands
  // over to the real tool, so the sizes stay true.
  const QString tools = path("magick");
  ASSERT_TRUE(QDir().mkpath(tools));
  ASSERT_TRUE(QFile::link("/usr/bin/convert", tools + "/convert"));
  const FakeTool identify = writeFakeTool(tools, "identify", 0, R"(exec /usr/bin/identify "$@")");
  init("ffmpeg", tools + "/convert");
  const QString input = fixtures::stillImage(dir.path(), "in.png", QSize(400, 300));
  ASSERT_FALSE(input.isEmpty());
  struct Case {
    QString output;
    bool byIdentify;
  };
  const std::vector<Case> cases{
      {"out.jpg", false}, {"out.png", false}, {"out.bmp", false}, {"out.gif", true}, {"out.tif", true}};
  QList<RunTaskModel> tasks;
  for (const Case& c : cases)
    tasks << magickTask(c.output, {"convert", input, "-monitor", path(c.output)}, path(c.output));
  start(tasks);
  ASSERT_TRUE(waitIdle());
  QStringList identified;
  // The file is the last argument and carries a frame range, as in "out.gif[0--1]", ImageMagick's
  // way of naming the first to the last picture. fileName() keeps that suffix, so the comparison
  // below adds it too.
  for (const QStringList& run : identify.runs()) identified << QFileInfo(run.last()).fileName();
  for (const Case& c : cases) {
    const auto terminal = log.terminalOf(c.output);
    ASSERT_EQ(terminal.size(), 1) << c.output.toStdString();
    EXPECT_EQ(terminal[0].status, OutputStatus::success) << c.output.toStdString();
    ASSERT_TRUE(terminal[0].outputImageInfo.has_value()) << c.output.toStdString();
    EXPECT_EQ(QSize(terminal[0].outputImageInfo->width, terminal[0].outputImageInfo->height), QSize(400, 300))
        << c.output.toStdString();
    EXPECT_EQ(identified.contains(c.output + "[0--1]"), c.byIdentify) << c.output.toStdString();
  }
}

// Whether the process `pid` has ended (a zombie, or reaped already).
static bool runTaskProcessEnded(const QString& pid) {
  // A process that was reaped has no /proc entry left, so a failed open counts as ended. One that
  // has exited but was not yet waited for still has its entry and is told by its state.
  QFile stat("/proc/" + pid + "/stat");
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  // The state letter follows the program name, which stands in parentheses and may itself hold
  // spaces or parentheses; hence the last ")" is searched. In "812 (sh) Z 1" it is at index 7, and
  // 7 + 2 skips it and the space to reach the "Z".
  return line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

// The queue is empty and the loop waits for two pictures still being measured; both measurements
// end in one pass of the event loop, so both finishings are told before the loop wakes. The loop
// ends once and nothing wakes it again (a second wake-up resumed a wait that had ended: SIGSEGV).
TEST_F(RunTaskTest, TwoMeasurementsEndingTogetherEndTheLoopOnce) {
  const QString tools = path("magick");
  ASSERT_TRUE(QDir().mkpath(tools));
  ASSERT_TRUE(QFile::link("/usr/bin/convert", tools + "/convert"));
  // identify says where it runs, then holds until the gate opens and answers at once.
  writeFakeTool(tools, "identify", 0,
                QString("echo $$ >> '%1'; while [ ! -e '%2' ]; do sleep 0.01; done; echo '40 30 TopLeft'; exit 0")
                    .arg(path("measuring"), path("gate")));
  init("ffmpeg", tools + "/convert");
  const QString input = fixtures::stillImage(dir.path(), "in.png", QSize(40, 30));
  ASSERT_FALSE(input.isEmpty());
  // GIF and TIFF, because these are measured by identify; a PNG or JPEG would be read from its
  // header and never reach the gated fake.
  const QStringList outputs{"one.gif", "two.tif"};
  QList<RunTaskModel> tasks;
  for (const QString& output : outputs)
    tasks << magickTask(output, {"convert", input, "-monitor", path(output)}, path(output));
  start(tasks);
  QStringList pids;
  // Each fake identify adds its process id as one line before it waits, so two lines mean that
  // both measurements are under way together. waitUntil has to serve events here, since the loop
  // must still run both conversions.
  ASSERT_TRUE(waitUntil([&] {
    QFile measuring(path("measuring"));
    if (!measuring.open(QIODevice::ReadOnly)) return false;
    pids = QString::fromUtf8(measuring.readAll()).split('\n', Qt::SkipEmptyParts);
    return pids.size() == 2;
  }));
  // Both measurements end while this thread serves no event, so their ends come in one pass.
  touch(path("gate"));
  // A plain sleep is used because waitUntil would serve events and let the loop hear of the first
  // end before the second. With 30000 polls of at least a millisecond the wait gives up after some
  // 30 s, and the ASSERT below then fails the test.
  for (int polls = 0; polls < 30000 && !(runTaskProcessEnded(pids[0]) && runTaskProcessEnded(pids[1])); ++polls) {
    ::usleep(1000);
  }
  ASSERT_TRUE(runTaskProcessEnded(pids[0]) && runTaskProcessEnded(pids[1]));
  ASSERT_TRUE(waitIdle());
  for (const QString& output : outputs) {
    const auto terminal = log.terminalOf(output);
    ASSERT_EQ(terminal.size(), 1) << output.toStdString();
    EXPECT_EQ(terminal[0].status, OutputStatus::success) << output.toStdString();
  }
  // The loop still takes a new task.
  start({magickTask("three.png", {"convert", input, path("three.png")}, path("three.png"))});
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(log.terminalOf("three.png").size(), 1);
}

TEST_F(RunTaskTest, MagickThatCannotStartOrWritesNothingFailsWithoutReport) {
  const FakeTool silent = writeFakeTool(dir.path(), "magick");  // exits 0 and writes nothing
  for (const QString& program : {path("nowhere/convert"), silent.path}) {
    // The collected messages are cleared for each program because both rounds use the id "img";
    // otherwise the second round would find two terminal messages.
    log.messages.clear();
    if (runTask) runTask->shutdown();
    init("ffmpeg", program);
    start({magickTask("img", {"convert", "a.png", path("o.png")}, path("o.png"))});
    ASSERT_TRUE(waitIdle());
    const auto terminal = log.terminalOf("img");
    ASSERT_EQ(terminal.size(), 1) << program.toStdString();
    EXPECT_EQ(terminal[0].status, OutputStatus::failed);
  }
  // Counted over both rounds. This differs from ffmpeg, where a program that cannot start gives
  // one report for each task.
  EXPECT_EQ(reports->reports.size(), 0u);
}

TEST_F(RunTaskTest, ProgressIsWeightedOverTheTasksCommands) {
  initWithFakeFfmpeg();
  const QStringList first = {"fake:out", "out_time=00:00:15.000000\\n", "fake:sleep", "0.2",
                             "fake:out", "out_time=00:00:30.000000\\n"};
  const QStringList second = {"fake:out", "out_time=00:00:00.000000\\n", "fake:sleep", "0.2",
                              "fake:out", "out_time=00:00:05.000000\\n"};
  start({ffmpegTask("w", {first, second}, path("w.mp4"), {30s, 10s})});
  ASSERT_TRUE(waitIdle());
  std::vector<double> percentages;
  for (const Statistics& s : log.samples) percentages.push_back(s.percentage);
  // The commands expect 30 s and 10 s, 40 s in all. The first gives 15/40 = 37.5 and 30/40 = 75;
  // the second counts on from the 30 s already done, giving 30/40 = 75 and 35/40 = 87.5. Progress
  // therefore never falls back when the next command starts at zero.
  EXPECT_EQ(percentages, std::vector<double>({37.5, 75.0, 75.0, 87.5}));
}

// EXPECT_EQ compares the doubles exactly, so the rounded result has to be the very number the
// literal gives. 1 of 800 is 0.125 percent and goes up to 0.13; with nothing expected the division
// is avoided and the answer is 0, whatever was done.
TEST_F(RunTaskTest, OverallPercentageHasTwoDecimalsAndZeroForNothingExpected) {
  EXPECT_EQ(RunTask::overallPercentage(1, 3), 33.33);
  EXPECT_EQ(RunTask::overallPercentage(2, 3), 66.67);
  EXPECT_EQ(RunTask::overallPercentage(1, 800), 0.13);  // exactly halfway goes up
  EXPECT_EQ(RunTask::overallPercentage(35000, 40000), 87.5);
  EXPECT_EQ(RunTask::overallPercentage(5000, 0), 0.0);
  EXPECT_EQ(RunTask::overallPercentage(0, 0), 0.0);
}

// The same zero case through the whole path: ffmpeg reports 5 s of a task that expects 0 ms. The
// sample is still sent, once, with 0 in place of the infinity a plain division would give.
TEST_F(RunTaskTest, ATaskExpectingNoDurationSendsZeroNotNaN) {
  initWithFakeFfmpeg();
  start({ffmpegTask("z", {{"fake:out", "out_time=00:00:05.000000\\n"}}, path("z.mp4"), {0ms})});
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(log.samples.size(), 1);
  EXPECT_EQ(log.samples[0].percentage, 0.0);
}

TEST_F(RunTaskTest, ThumbnailAndCoverArgumentListsAreExact) {
  const FakeTool fake = initWithFakeFfmpeg();
  // The fake exits 0 without writing a picture, which is enough here: only the recorded arguments
  // count. The space in the name shows that a path stays one argument and is not split.
  QCoro::waitFor(runTask->generateThumbnail(path("in put.mp4"), path("thumb.jpg"), 1s, 40, 200));
  QCoro::waitFor(runTask->generateAlbumCover(path("song.mp3"), path("cover.jpg")));
  ASSERT_EQ(fake.runs().size(), 2);
  EXPECT_EQ(fake.runs()[0], QStringList({"-y", "-y", "-ss", "0.001", "-threads", "1", "-i", path("in put.mp4"), "-frames:v", "1", "-vf",
                                         "scale=w='max(2,2*trunc(min(200,200*dar)/2))':h='max(2,2*trunc(min(200,200/dar)/"
                                         "2))',setsar=1,thumbnail",
                                         "-q:v", "19", path("thumb.jpg")}));
  EXPECT_EQ(fake.runs()[1],
            QStringList({"-y", "-y", "-i", path("song.mp3"), "-an", "-vcodec", "copy", path("cover.jpg")}));
}

TEST_F(RunTaskTest, ThumbnailArgumentsFollowTimeQualityAndWidth) {
  // An absent width means a square of 80. Quality runs against ffmpeg's -q:v, where a lower number
  // is better: 1 gives 31, 40 gives 19 and 99 gives 1.
  struct Case {
    std::optional<std::chrono::microseconds> time;
    int quality;
    std::optional<int> width;
    QString seek, side, q;
  };
  // The width is the side of the square the picture is fitted in, before the frame is picked.
  const std::vector<Case> cases = {
      {1s, 40, 200, "0.001", "200", "19"},    {std::nullopt, 40, std::nullopt, "0.002", "80", "19"},
      {1500ms, 1, 201, "0.001", "201", "31"}, {10s, 99, 100, "0.01", "100", "1"},
      {0s, 0, 100, "0.0", "100", "1"},        {1s, 100, 100, "0.001", "100", "1"},
  };
  for (const auto& c : cases) {
    const QStringList args = RunTask::thumbnailArguments("/i.mp4", "/o.jpg", c.time, c.quality, c.width);
    const QString filter =
        QString("scale=w='max(2,2*trunc(min(%1,%1*dar)/2))':h='max(2,2*trunc(min(%1,%1/dar)/2))',setsar=1,thumbnail")
            .arg(c.side);
    // Each value is read as the argument right after its option. If the option were missing,
    // indexOf would give -1 and the first argument would be compared, which fails the check
    // instead of reading outside the list.
    EXPECT_EQ(args[args.indexOf("-ss") + 1], c.seek) << c.quality;
    EXPECT_EQ(args[args.indexOf("-vf") + 1], filter) << c.quality;
    EXPECT_EQ(args[args.indexOf("-q:v") + 1], c.q) << c.quality;
  }
}

TEST_F(RunTaskTest, RealThumbnailIs200WideAndAnUnreadableInputWritesNothingWithOneReport) {
  init();
  const QString video = fixtures::videoOnly(dir.path(), "-odd 'name' ü.mp4", 2.0, QSize(640, 360));
  ASSERT_FALSE(video.isEmpty());
  // Makes both names relative, so that the arguments themselves begin with "-" and would be taken
  // for options if passed on as they are. TearDown restores the directory.
  QDir::setCurrent(dir.path());
  QCoro::waitFor(runTask->generateThumbnail("-odd 'name' ü.mp4", "-thumb.jpg", 1s, 40, 200));
  EXPECT_EQ(QImage(path("-thumb.jpg")).width(), 200);
  EXPECT_EQ(reports->reports.size(), 0u);

  touch(path("empty.mp4"), "");
  QCoro::waitFor(runTask->generateThumbnail(path("empty.mp4"), path("none.jpg"), 1s, 40, 200));
  EXPECT_FALSE(QFile::exists(path("none.jpg")));
  // The count was still 0 after the first thumbnail, so this one report belongs to the empty file.
  EXPECT_EQ(reports->count("ffmpeg"), 1);
}

// A picture of any shape fits in the 200 square with even sides of at least 2; before, a tall
// video was scaled to 200 wide and ffmpeg could not write a picture that high.
TEST_F(RunTaskTest, RealThumbnailsOfAnyShapeFitTheSquare) {
  init();
  // Sides follow the scale filter. For 640x360 the width is min(200, 355) = 200 and the height 200
  // / 1.78 = 112.5, cut down to the even 112. For 4x2048 the width comes to 0.39, cut to 0 and
  // raised to the smallest side, 2.
  const struct {
    QSize video;
    QSize thumbnail;
  } cases[] = {
      {QSize(4, 2048), QSize(2, 200)},
      {QSize(2048, 4), QSize(200, 2)},
      {QSize(640, 360), QSize(200, 112)},
      {QSize(360, 640), QSize(112, 200)},
  };
  for (const auto& c : cases) {
    const QString name = QString("%1x%2").arg(c.video.width()).arg(c.video.height());
    const QString video = fixtures::videoOnly(dir.path(), name + ".mp4", 0.4, c.video);
    ASSERT_FALSE(video.isEmpty()) << name.toStdString();
    QCoro::waitFor(runTask->generateThumbnail(video, path(name + ".jpg"), 1s, 40, 200));
    EXPECT_EQ(QImage(path(name + ".jpg")).size(), c.thumbnail) << name.toStdString();
  }
  EXPECT_EQ(reports->reports.size(), 0u);
}

// A DVD or camcorder file stores its pixels narrower or wider than it is shown: the thumbnail
// has the shown shape in square pixels, and a disc that shows round is round in it.
TEST_F(RunTaskTest, RealThumbnailsOfAnamorphicVideoHaveTheShownShape) {
  init();
  // The shown shape is the stored shape times the pixel shape: 720/480 x 32/27 = 1.78, hence
  // 200x112, and 720/576 x 16/15 = 1.33, hence 200x150. Scaling by the stored sides alone would
  // give 200x132 and 200x160.
  const struct {
    QSize stored;
    const char* sar;
    QSize thumbnail;
  } cases[] = {
      {QSize(720, 480), "32:27", QSize(200, 112)},
      {QSize(720, 576), "16:15", QSize(200, 150)},
      {QSize(352, 240), "40:33", QSize(200, 112)},
  };
  for (const auto& c : cases) {
    const QString name = QString("dvd%1x%2").arg(c.stored.width()).arg(c.stored.height());
    const QString video = fixtures::anamorphicDisc(dir.path(), name + ".mp4", c.stored, c.sar, 0.4);
    ASSERT_FALSE(video.isEmpty()) << name.toStdString();
    QCoro::waitFor(runTask->generateThumbnail(video, path(name + ".jpg"), 1s, 40, 200));
    const QImage thumbnail(path(name + ".jpg"));
    EXPECT_EQ(thumbnail.size(), c.thumbnail) << name.toStdString();
    const QRect disc = fixtures::brightArea(thumbnail.convertToFormat(QImage::Format_Grayscale8));
    // The size alone could be right with the picture wrongly stretched inside it. The lit area of
    // a round disc is as wide as it is high, with three pixels of room for blurred edges.
    EXPECT_NEAR(disc.width(), disc.height(), 3) << name.toStdString();
  }
  EXPECT_EQ(reports->reports.size(), 0u);
}

TEST_F(RunTaskTest, AlbumCoverAnswersWhetherThePictureWasWritten) {
  init();
  const QString withCover = fixtures::mp3WithCover(dir.path(), "song.mp3", 1.0);
  const QString without = fixtures::audioOnly(dir.path(), "tone.mp3", 1.0);
  EXPECT_TRUE(QCoro::waitFor(runTask->generateAlbumCover(withCover, path("c1.jpg"))));
  EXPECT_FALSE(QImage(path("c1.jpg")).isNull());
  EXPECT_FALSE(QCoro::waitFor(runTask->generateAlbumCover(without, path("c2.jpg"))));
  runTask->shutdown();
  // A cover that cannot be taken is an answer and not an error: a file without a picture and an
  // ffmpeg that does not start both give false, and neither leaves a report.
  init(path("nowhere/ffmpeg"));
  EXPECT_FALSE(QCoro::waitFor(runTask->generateAlbumCover(withCover, path("c3.jpg"))));
  EXPECT_EQ(reports->reports.size(), 0u);
}

// --- Faults of the queue loop that lost data or reported a failure as success ---

TEST_F(RunTaskTest, DeleteOriginalKeepsTheInputsWhenTheOutputIsUnusable) {
  initWithFakeFfmpeg();
  struct Case {
    QString id;
    QStringList args;  // exit 0 either way
    OutputStatus status;
  };
  const QString in = path("in.txt");
  const std::vector<Case> cases = {
      // written, but not media: probes to nothing
      {"garbage", {"fake:write", path("garbage.mp4")}, OutputStatus::success},
      // no output at all: nothing to keep
      {"nothing", {}, OutputStatus::failed},
  };
  for (const auto& c : cases) {
    // Written anew for each case, so a deletion in one round cannot make the next one pass or
    // fail.
    touch(in);
    const QString out = path(c.id + ".mp4");
    start({ffmpegTask(c.id, {c.args}, out, {1s}, {in}, true)});
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(QFile::exists(in)) << c.id.toStdString();
    const auto terminal = log.terminalOf(c.id);
    ASSERT_EQ(terminal.size(), 1);
    EXPECT_EQ(terminal[0].status, c.status);
    // The failed message has no output facts to look at. For the garbage file the key outputInfo
    // is there but without a value: the run succeeded, the probe found no media, and for that
    // reason the input is kept.
    if (c.status != OutputStatus::success) continue;
    EXPECT_TRUE(terminal[0].contains("outputInfo"));
    EXPECT_FALSE(terminal[0].outputInfo.has_value());
  }
}

// A truncated file still claims its whole length in its header: it converts "successfully" into a
// much shorter output, which must not cost the user the original.
TEST_F(RunTaskTest, DeleteOriginalKeepsAnInputWhoseOutputIsShorterThanExpectedAndTheTaskFails) {
  init();
  const QString whole = path("whole.mkv");
  // Six seconds at 25 frames a second with a key frame every 25, one each second, so a file cut
  // off early still holds pictures that can be decoded. The conversion then ends normally with a
  // short output, which is the case under test.
  ASSERT_TRUE(fixtures::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                           "testsrc=size=160x120:rate=25:duration=6", "-c:v", "libx264", "-preset",
                                           "ultrafast", "-g", "25", whole}));
  QByteArray bytes;
  {
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    bytes = file.readAll();
  }
  const struct {
    const char* id;
    double share;  // of the file's bytes kept
    bool deleted;
    OutputStatus status;
  } cases[] = {{"truncated", 0.3, false, OutputStatus::failed}, {"whole", 1.0, true, OutputStatus::success}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const QString input = path(QStringLiteral("%1.mkv").arg(c.id));
    // The id "whole" yields the same path as the source file, which is used as it stands. For
    // "truncated" the first 30 percent of the bytes go into a file of their own.
    if (input != whole) touch(input, bytes.left(static_cast<qsizetype>(bytes.size() * c.share)));
    const auto claimed = QCoro::waitFor(runTask->getMediaInformation(input));
    ASSERT_TRUE(claimed.has_value());
    // Holds for both files, cut or not: the header still says 6 s. The expected length handed to
    // the task comes from this claim, just as it would for a real input.
    EXPECT_EQ(claimed->duration(), std::chrono::microseconds(6s));  // what the header says
    const QString out = path(QStringLiteral("%1_out.mp4").arg(c.id));
    const auto expected = std::chrono::duration_cast<std::chrono::milliseconds>(claimed->duration());
    start({ffmpegTask(c.id, {{"-i", input, "-c:v", "libx264", "-preset", "ultrafast", out}}, out, {expected},
                      {input}, true)});
    ASSERT_TRUE(waitIdle());
    const auto terminal = log.terminalOf(c.id);
    ASSERT_EQ(terminal.size(), 1);
    EXPECT_EQ(terminal[0].status, c.status);  // a much shorter output is a failure the user hears of
    EXPECT_EQ(terminal[0].outputInfo.has_value(), c.status == OutputStatus::success);
    EXPECT_EQ(QFile::exists(input), !c.deleted);
    // A short output is kept although the task failed, whereas the output of a run that exited
    // with an error is deleted. The user is left with both files.
    EXPECT_TRUE(QFile::exists(out));
  }
}

TEST_F(RunTaskTest, AnOutputMatchesItsExpectedDurationWithinHalfASecondOrOnePercent) {
  using std::chrono::microseconds;
  const struct {
    microseconds actual, expected;
    bool matches;
  } cases[] = {
      {microseconds(10s), microseconds(10s), true},      {microseconds(9600ms), microseconds(10s), true},
      {microseconds(10400ms), microseconds(10s), true},  {microseconds(9400ms), microseconds(10s), false},
      {microseconds(2800ms), microseconds(10s), false},  {microseconds(3590s), microseconds(3600s), true},
      {microseconds(3500s), microseconds(3600s), false}, {microseconds(0), microseconds(10s), false},
      {microseconds(10s), microseconds(0), false},       {microseconds(0), microseconds(0), false},
  };
  // The margin is the larger of half a second and one percent of the expected length. 9600 ms of
  // 10 s is 400 ms off and matches, 9400 ms is 600 ms off and does not; 3590 s of an hour is
  // within 36 s, 3500 s is not. A zero on either side never matches, not even two zeros.
  for (const auto& c : cases) {
    EXPECT_EQ(OutputCheck::durationMatches(c.actual, c.expected), c.matches)
        << c.actual.count() << " of " << c.expected.count();
  }
}

// The probe of a finished output runs beside the next task's process, and still every message
// (progress too) goes out in the order of one task after another: the next task's "running" and
// its samples only after the finished one's success.
TEST_F(RunTaskTest, TheOutputProbeRunsBesideTheNextTaskAndMessagesKeepTheirOrder) {
  const FakeTool fake = writeFakeTool(dir.path(), "ffmpeg");
  const QString started = path("b-started"), gateLog = path("gate.log");
  // ffprobe waits (at most 10 s) until the next task's process has started, then probes.
  QFile probe(path("ffprobe"));
  ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
  probe.write(QStringLiteral("#!/bin/sh\ni=0\n"
                             "while [ ! -e '%1' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
                             "if [ -e '%1' ]; then echo beside >> '%2'; else echo after >> '%2'; fi\n"
                             "exec /usr/bin/ffprobe \"$@\"\n")
                  .arg(started, gateLog)
                  .toUtf8());
  // Closed before the loop can run it, so the buffered script is on the disk; Linux also refuses
  // to execute a file that is open for writing.
  probe.close();
  QFile::setPermissions(path("ffprobe"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  init(fake.path);

  // One list for both channels, because the order between status messages and samples is what
  // counts; two separate logs could not show it.
  QStringList order;
  QObject::connect(log.statusPort.get(), &StatusReceivePort::received, &log, [&](const TaskStatusMessage& m) {
    order << m.id + ":" + (m.status == OutputStatus::running ? "running" : m.status == OutputStatus::success ? "success" : "other");
  });
  QObject::connect(log.progressPort.get(), &ProgressReceivePort::received, &log,
                   [&](const Statistics&) { order << "sample"; });
  // The first word creates the file that a's probe waits for, and the sample follows at once. It
  // may thus arrive while "a" is still being probed, and must be held back until a's success and
  // b's "running" are out.
  const QStringList b = {"fake:write", started, "fake:out", "out_time=00:00:00.500000\\n", "fake:sleep", "0.3",
                         "fake:write", path("b.mp4")};
  start({ffmpegTask("a", {{"fake:write", path("a.mp4")}}, path("a.mp4")), ffmpegTask("b", {b}, path("b.mp4")),
         ffmpegTask("c", {{"fake:write", path("c.mp4")}}, path("c.mp4"))});
  ASSERT_TRUE(waitIdle(60s));
  // Checks the order in which the receiver hears things, not the order in which they happened: the
  // process of "b" was already running when "a:success" was sent.
  EXPECT_EQ(order, QStringList({"a:running", "a:success", "b:running", "sample", "b:success", "c:running", "c:success"}));
  QFile gate(gateLog);
  ASSERT_TRUE(gate.open(QIODevice::ReadOnly));
  // The probes of "b" and "c" find the file there already. The first line is the telling one: had
  // the loop waited for the probe before starting "b", it would have given up after 200 turns of
  // 0.05 s and written "after".
  EXPECT_EQ(gate.readAll(), "beside\nbeside\nbeside\n");  // a's probe saw b start
}

TEST_F(RunTaskTest, AFinishedOutputIsKeptWhenTheProbeCannotStart) {
  const FakeTool fake = writeFakeTool(dir.path(), "ffmpeg");  // no ffprobe beside it
  init(fake.path);
  const QString out = path("done.mp4");
  start({ffmpegTask("t", {{"fake:write", out}}, out)});
  ASSERT_TRUE(waitIdle());
  // ffmpeg exited 0, so the output counts as good without a probe. The message then lacks the
  // facts about it, and the file must not be removed merely because nothing could be learnt of it.
  EXPECT_TRUE(QFile::exists(out));
  const auto terminal = log.terminalOf("t");
  ASSERT_EQ(terminal.size(), 1);
  EXPECT_EQ(terminal[0].status, OutputStatus::success);
  EXPECT_FALSE(terminal[0].outputInfo.has_value());
}

TEST_F(RunTaskTest, AnOutputWrittenAfterTheCancelIsStillDeleted) {
  initWithFakeFfmpeg();
  const QString out = path("late.mp4");
  // ffmpeg writes its file only as it ends on the terminate signal, after the cancel answered.
  start({ffmpegTask("late", {{"fake:termwrite", out, "fake:sleep", "10"}}, out)});
  // Waits for the task to be current and not for the file, which does not exist yet. Deleting the
  // output at the moment of the cancel would find nothing; the deletion has to follow the end of
  // the process.
  ASSERT_TRUE(waitUntil([&] { return runTask->currentId().has_value(); }));
  QCoro::waitFor(runTask->cancelProcess());
  ASSERT_TRUE(waitIdle());
  EXPECT_FALSE(QFile::exists(out));
  EXPECT_EQ(log.terminalOf("late").size(), 2);
}

TEST_F(RunTaskTest, ASecondRunAsyncWhileTheLoopRunsStartsNoSecondLoop) {
  const FakeTool fake = initWithFakeFfmpeg();
  QCoro::waitFor(runTask->addTasks({ffmpegTask("a", {quick(path("a"))}, path("a")),
                                     ffmpegTask("b", {quick(path("b"))}, path("b")),
                                     ffmpegTask("c", {quick(path("c"))}, path("c"))}));
  QCoro::waitFor(runTask->runAsync());
  // The second call must answer too, without starting anything. With a second loop the tasks could
  // run side by side or twice; the three recorded runs and the order a, b, c rule that out.
  QCoro::waitFor(runTask->runAsync());
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(fake.runs().size(), 3);
  EXPECT_EQ(log.runningOrder(), QStringList({"a", "b", "c"}));
}

TEST_F(RunTaskTest, RunAsyncOnAnEmptyQueueAnswersAndTheLoopIsNotRunning) {
  init();
  // waitFor returning is itself part of the test: with nothing to run, no task will ever end and
  // wake a caller that waits for one.
  QCoro::waitFor(runTask->runAsync());
  EXPECT_FALSE(running());
  EXPECT_TRUE(log.messages.isEmpty());
}

// --- Bad input: each ends as a failed task or no information, and the queue goes on ---

TEST_F(RunTaskTest, AnFfmpegThatCannotStartFailsEachTaskWithOneReport) {
  // A valid script without the execute bit: the file exists but cannot be started, which is
  // another way to fail than the missing program in the same list.
  touch(path("not-executable"), "#!/bin/sh\n");
  for (const QString& program : {path("nowhere/ffmpeg"), path("not-executable")}) {
    // A new collector starts from zero, so the two reports counted below belong to this program
    // alone. The messages are cleared for the same reason, as both rounds use the ids t1 and t2.
    reports = collectReports();
    log.messages.clear();
    if (runTask) runTask->shutdown();
    init(program);
    touch(path("out1.mp4"));  // a stale file at the output path is deleted as a partial output
    start({ffmpegTask("t1", {{"x"}}, path("out1.mp4")), ffmpegTask("t2", {{"x"}}, path("out2.mp4"))});
    ASSERT_TRUE(waitIdle());
    for (const char* id : {"t1", "t2"}) {
      const auto terminal = log.terminalOf(id);
      ASSERT_EQ(terminal.size(), 1) << program.toStdString();
      EXPECT_EQ(terminal[0].status, OutputStatus::failed);
    }
    EXPECT_EQ(reports->count("ffmpeg"), 2) << program.toStdString();
    EXPECT_FALSE(QFile::exists(path("out1.mp4")));
  }
}

TEST_F(RunTaskTest, UnreadableInputsAndUnwritableOutputsFailWithOneReportEach) {
  init();
  touch(path("zero.mp4"), "");
  touch(path("text.mp4"), "not a video");
  touch(path("a-file"), "x");
  struct Case {
    QString id;
    QString input;
    QString output;
  };
  // Three inputs that cannot be read and one good clip whose output lies beneath a regular file,
  // so that opening the output fails instead. The tasks run as one queue, so every failure but the
  // last is also followed by another task.
  const std::vector<Case> cases = {
      {"zero", path("zero.mp4"), path("o1.mp4")},
      {"text", path("text.mp4"), path("o2.mp4")},
      {"missing", path("missing.mp4"), path("o3.mp4")},
      {"folder-is-a-file", fixtures::videoOnly(dir.path(), "ok.mp4", 0.5), path("a-file/o4.mp4")},
  };
  QList<RunTaskModel> tasks;
  for (const auto& c : cases) tasks << ffmpegTask(c.id, {{"-i", c.input, c.output}}, c.output);
  start(tasks);
  ASSERT_TRUE(waitIdle());
  for (const auto& c : cases) {
    const auto terminal = log.terminalOf(c.id);
    ASSERT_EQ(terminal.size(), 1) << c.id.toStdString();
    EXPECT_EQ(terminal[0].status, OutputStatus::failed) << c.id.toStdString();
    EXPECT_FALSE(QFile::exists(c.output)) << c.id.toStdString();
    // Why, in ffmpeg's own last words: no banner, no stream listing, no "Conversion failed!".
    const QString reason = terminal[0].reason.value_or(QString());
    EXPECT_FALSE(reason.isEmpty()) << c.id.toStdString();
    EXPECT_FALSE(reason.contains("ffmpeg version") || reason.contains("Conversion failed!") ||
                 reason.contains("configuration:"))
        << reason.toStdString();
  }
  // One for each case, four in all: a failed task neither stays silent nor reports twice.
  EXPECT_EQ(reports->count("ffmpeg"), static_cast<int>(cases.size()));
  EXPECT_TRUE(QFile::exists(path("zero.mp4")));  // inputs are never touched by a failure
}

// Root writes through any permission bits, so for root (as in CI) the folder is a read-only
// mount instead: the test runs again in a mount namespace of its own (unshare), where it mounts
// a read-only tmpfs on the folder. Nothing outside that process sees the mount.
TEST_F(RunTaskTest, AnOutputFolderWithoutWritePermissionFailsTheTask) {
  const QString locked = path("locked");
  ASSERT_TRUE(QDir().mkpath(locked));
  if (geteuid() == 0) {
    // For root the first pass ends here: it starts this same test again in a process with its own
    // mounts and returns. That second run finds inPrivateMounts() true and goes on to the mount
    // below.
    if (!test_support::inPrivateMounts()) {
      test_support::runCurrentTestInPrivateMounts();
      return;
    }
    ASSERT_EQ(mount("tmpfs", QFile::encodeName(locked).constData(), "tmpfs", MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  } else {
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  }
  // Makes sure that the folder really refuses a write before the task is judged. Otherwise a lock
  // that did not take hold would look like a fault of the queue loop.
  QFile probe(locked + "/can-write");
  ASSERT_FALSE(probe.open(QIODevice::WriteOnly)) << "the folder is writable";

  init();
  const QString out = locked + "/o.mp4";
  start({ffmpegTask("t", {patternArgs(out, 0.2)}, out, {200ms}),
         ffmpegTask("n", {patternArgs(path("n.mp4"), 0.2)}, path("n.mp4"), {200ms})});
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(log.terminalOf("t")[0].status, OutputStatus::failed);
  EXPECT_EQ(log.terminalOf("n")[0].status, OutputStatus::success);
  EXPECT_EQ(reports->count("ffmpeg"), 1);
  // The folder is opened up again so that the temporary directory can be removed: a mount point
  // cannot be deleted, and a folder keeps its entries while it lacks write permission.
  if (geteuid() == 0) {
    umount(QFile::encodeName(locked).constData());
  } else {
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

TEST_F(RunTaskTest, PathsWithSpacesQuotesNonAsciiAndLeadingDashesWork) {
  init();
  const QString input = fixtures::videoOnly(dir.path(), "-in 'quoted' \"dq\" ü 名.mp4", 0.5);
  ASSERT_FALSE(input.isEmpty());
  const QString out = path("-out 'quoted' ü 名.mp4");
  start({ffmpegTask("t", {{"-i", input, "-c", "copy", out}}, out, {500ms}, {input}, true)});
  ASSERT_TRUE(waitIdle());
  const auto terminal = log.terminalOf("t");
  ASSERT_EQ(terminal.size(), 1);
  EXPECT_EQ(terminal[0].status, OutputStatus::success);
  ASSERT_TRUE(terminal[0].outputInfo.has_value());
  EXPECT_TRUE(terminal[0].outputInfo->hasVideo());
  // The deletion of the original gets the same odd name as ffmpeg did, so this shows that the path
  // survives there as well, not only on the command line.
  EXPECT_FALSE(QFile::exists(input));
  const auto info = QCoro::waitFor(runTask->getMediaInformation(out));
  ASSERT_TRUE(info.has_value());
  // The name comes back through ffprobe's answer and must equal the path given, letter by letter,
  // including the quotes and the characters outside ASCII.
  EXPECT_EQ(info->fileFormatInfo.filename, out);
}

// --- Why a task failed, and outputs that came out short ---

TEST(TaskFailureReasonText, KeepsTheLastMeaningfulLinesOfTheErrorOutput) {
  struct Case {
    const char* name;
    QString errorOutput;
    QString reason;
  };
  // Put in front of several cases because ffmpeg prints it before anything else; a reason taken
  // from the first lines would be nothing but this.
  const QString banner =
      "ffmpeg version 5.1.6 Copyright (c) 2000-2024\n  built with gcc 12\n  configuration: --prefix=/usr\n"
      "  libavutil      57. 28.100 / 57. 28.100\n";
  const std::vector<Case> cases = {
      {"missing input", banner + "/m/in.mp4: No such file or directory\n", "/m/in.mp4: No such file or directory"},
      {"encoder refuses",
       banner + "Input #0, wav, from 's.wav':\n  Duration: 00:00:01.00\nStream mapping:\n"
                "  Stream #0:0 -> #0:0 (pcm_s16le -> opus)\nPress [q] to stop, [?] for help\n"
                "[libopus @ 0x56172be5ab80] The bit rate 9999000 bps is unsupported.\n"
                "Error initializing output stream 0:0 -- Error while opening encoder\n"
                "Conversion failed!\n",
       "[libopus] The bit rate 9999000 bps is unsupported.\nError initializing output stream 0:0 -- Error while "
       "opening "
       "encoder"},
      {"statistics lines",
       "Unknown encoder 'libfoo'\nframe=   12 fps=0.0 q=0.0 size=0kB time=00:00:00.40 bitrate=0kbits/s\r",
       "Unknown encoder 'libfoo'"},
      {"monitor lines", "load image[a.png]: 9 of 10, 100% complete\rconvert: no decode delegate `x.png'.\r\n",
       "convert: no decode delegate `x.png'."},
      {"nothing said", banner + "Conversion failed!\n", "ffmpeg ended with exit code 1."},
      {"encoders closed after the cause",
       banner + "[flv @ 0x55a139b87ec0] at most one audio stream is supported in flv\n"
                "Could not write header for output file #0 (incorrect codec parameters ?): Invalid argument\n"
                "Error initializing output stream 0:0 -- \n"
                "[libmp3lame @ 0x55a139bb7900] 4 frames left in the queue on closing\n"
                "[aac @ 0x55a139bb7a00] Qavg: 65536.000\n"
                "Conversion failed!\n",
       "[flv] at most one audio stream is supported in flv\nCould not write header for output file #0 (incorrect "
       "codec parameters ?): Invalid argument"},
  };
  for (const Case& c : cases) {
    // Version, stream listing, statistics and "Conversion failed!" are dropped, and "[libopus @
    // 0x...]" is cut to "[libopus]". "Error initializing output stream" stays when a cause follows
    // its dashes and goes when nothing does. If no line is left, the text names the tool and its
    // exit code.
    EXPECT_EQ(TaskFailureReason::fromErrorOutput(c.errorOutput, "ffmpeg", 1), c.reason) << c.name;
  }
}

TEST(TaskFailureReasonText, AMissingInputIsNamedBeforeTheToolsWords) {
  QTemporaryDir dir;
  const QString here = dir.filePath("here.wav");
  touch(here);
  // Only the file name is shown, not its folder, and a "%" in it passes through unchanged. The
  // missing input wins over the tool's words; with all inputs present those words are used,
  // without the line break at the end.
  EXPECT_EQ(TaskFailureReason::ofToolRun({here, dir.filePath("gone 50%.wav")}, "whatever\n", "ffmpeg", 1),
            "The input “gone 50%.wav” no longer exists.");
  EXPECT_EQ(TaskFailureReason::ofToolRun({here}, "whatever\n", "ffmpeg", 1), "whatever");
}

TEST(RunTaskDuration, AShortOutputIsOneBelowTheExpectedLengthByMoreThanTheMargin) {
  struct Case {
    std::chrono::milliseconds actual;
    std::chrono::milliseconds expected;
    bool isShort;
  };
  const std::vector<Case> cases = {
      {130ms, 1570ms, true},   {400ms, 2000ms, true},  {1100ms, 1570ms, false},  // within half a second
      {98s, 100s, true},       {99500ms, 100s, false},  // 1 % of a long one
      {5000ms, 2000ms, false}, {0ms, 2000ms, true},    {400ms, 0ms, false},  // nothing expected
  };
  for (const Case& c : cases) {
    // Same margin as for a match, but one-sided: 1100 ms of 1570 is 470 ms below and passes, 130
    // ms is 1440 below and is short, and 98 s of 100 misses by more than the one second allowed. A
    // longer output is never short, and neither is one for which no length was expected.
    EXPECT_EQ(OutputCheck::isShortOutput(c.actual, c.expected), c.isShort)
        << c.actual.count() << " of " << c.expected.count();
  }
}

// ffmpeg meets decode errors in a cut-off file and still exits 0; the header claimed more.
TEST_F(RunTaskTest, AnOutputMuchShorterThanExpectedFailsAndKeepsBothFiles) {
  init();
  struct Case {
    const char* id;
    const char* name;
    double seconds;
    double keep;
    const char* output;
  };
  const std::vector<Case> cases = {{"flac", "cut.flac", 1.57, 0.3, "cut.mp3"},
                                   {"mp4", "cut.mp4", 2.0, 0.25, "cut_out.mp4"}};
  QList<RunTaskModel> tasks;
  for (const Case& c : cases) {
    const QString input = fixtures::truncatedMedia(dir.path(), c.name, c.seconds, c.keep);
    ASSERT_FALSE(input.isEmpty()) << c.id;
    // The expected length is that of the media before it was cut, as its header would claim, so it
    // is far above what can be decoded from the share that was kept.
    const auto claimed = std::chrono::milliseconds(static_cast<int>(c.seconds * 1000));
    tasks << ffmpegTask(c.id, {{"-i", input, path(c.output)}}, path(c.output), {claimed}, {input}, true);
  }
  start(tasks);
  ASSERT_TRUE(waitIdle(120s));
  for (const Case& c : cases) {
    const auto terminal = log.terminalOf(c.id);
    ASSERT_EQ(terminal.size(), 1) << c.id;
    EXPECT_EQ(terminal[0].status, OutputStatus::failed) << c.id;
    // The start of the sentence tells this failure from one explained by ffmpeg's error output;
    // the rest depends on the measured length and is left open.
    EXPECT_TRUE(terminal[0].reason.value_or(QString()).startsWith("The output is ")) << c.id;
    EXPECT_TRUE(QFile::exists(path(c.output))) << c.id << ": the short output stays";
    EXPECT_TRUE(QFile::exists(path(c.name))) << c.id << ": the original stays";
  }
}

// A raw AAC stream has no length of its own: ffprobe estimates it from the bit rate of its loud
// start, far short of the quiet rest. What ffmpeg reported writing judges it instead: the whole
// output succeeds, and its original goes as any whole output's does.
TEST_F(RunTaskTest, ARawStreamWhoseLengthIsOnlyEstimatedIsJudgedByWhatFfmpegWrote) {
  init();
  const QString input = fixtures::loudThenQuiet(dir.path(), "talk.wav", 0.5, 3.0);
  ASSERT_FALSE(input.isEmpty());
  // 0.5 s loud and 3 s quiet make the 3500 ms expected. The margin is half a second, so a length
  // below 3 s would be judged short: ffprobe's estimate would fail a whole output and keep its
  // original.
  start({ffmpegTask("aac", {{"-i", input, path("talk.aac")}}, path("talk.aac"), {3500ms}, {input}, true)});
  ASSERT_TRUE(waitIdle(120s));
  const auto terminal = log.terminalOf("aac");
  ASSERT_EQ(terminal.size(), 1);
  EXPECT_EQ(terminal[0].status, OutputStatus::success) << terminal[0].reason.value_or(QString()).toStdString();
  ASSERT_TRUE(terminal[0].outputInfo.has_value());
  // ffprobe guesses under 2.5 s from the loud start's bit rate; the recorded length is measured.
  EXPECT_NEAR(std::chrono::duration<double>(terminal[0].outputInfo->duration()).count(), 3.5, 0.1);
  EXPECT_FALSE(QFile::exists(input));
}

// A run's monitor lines come in bursts (a small picture's steps within a millisecond, a large
// one's a line per row): the UI thread hears of them at most every 50 ms, and the newest line
// before a quiet step still reaches it while the program works on.
TEST_F(RunTaskTest, MagickSamplesComeSpacedAndTheNewestBeforeAQuietStepGoesOut) {
  // Rows 0 to 200 give 201 lines with whole percentages from 0 to 100, since row / 2 drops the
  // remainder. They end in a carriage return without a line feed, so the reader has to split on
  // that as well.
  QString lines;
  for (int row = 0; row <= 200; ++row) {
    lines += QStringLiteral("load image[in.png]: %1 of 200, %2% complete\r").arg(row).arg(row / 2);
  }
  ASSERT_TRUE(test_support::writeFile(path("lines"), lines.toUtf8()));
  // The burst, then a quiet step until the test opens the gate; then the output is written.
  const FakeTool fake = writeFakeTool(
      dir.path(), "convert", 0,
      QStringLiteral("cat '%1' >&2; while [ ! -e '%2' ]; do sleep 0.02; done").arg(path("lines"), path("gate")));
  init("ffmpeg", fake.path);
  QElapsedTimer took;
  took.start();
  start({magickTask("img", {"convert", "-monitor", "in.png", "fake:write", path("out.jpg")}, path("out.jpg"))});
  // Reading is the first of two steps: its last line is half the run.
  ASSERT_TRUE(waitUntil([&] { return !log.samples.isEmpty() && log.samples.last().percentage == 50.0; }));
  const qint64 elapsed = took.elapsed();
  // One sample for each 50 ms, plus room for the first, sent at once, and for the newest, sent
  // when the burst is over. After 120 ms that allows 4 samples, against the 201 lines that were
  // written.
  EXPECT_LE(log.samples.size(), elapsed / 50 + 2) << "in " << elapsed << " ms";
  EXPECT_EQ(log.samples.first().percentage, 0.0);
  test_support::writeFile(path("gate"));
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(log.terminalOf("img").size(), 1);
  EXPECT_EQ(log.terminalOf("img")[0].status, OutputStatus::success);
}

// ImageMagick names the file on every -monitor line: a "%" in the name is not progress.
TEST_F(RunTaskTest, MagickProgressComesFromTheMonitorFieldNotTheFileName) {
  init();
  const QString input = fixtures::stillImage(dir.path(), "in_4100%.png", QSize(400, 300));
  ASSERT_FALSE(input.isEmpty());
  const QString out = path("out_75%.jpg");
  start({magickTask("img", {"convert", input, "-monitor", "-resize", "50%", out}, out)});
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(log.terminalOf("img").size(), 1);
  EXPECT_EQ(log.terminalOf("img")[0].status, OutputStatus::success);
  ASSERT_FALSE(log.samples.isEmpty());
  // Read from the file name, the progress would be 4100 and fall outside this range. The 75% in
  // the output name and the 50% of the resize are further numbers that are no progress.
  for (const Statistics& sample : log.samples) {
    EXPECT_GE(sample.percentage, 0.0);
    EXPECT_LE(sample.percentage, 100.0);
  }
}

// ffmpeg exits 0 when it encoded nothing at all ("Output file is empty"): a GIF of no bytes, or
// an MP4 that holds no stream, is no output and never a success.
TEST_F(RunTaskTest, AnOutputWithNothingEncodedFailsAndGoes) {
  init();
  const QString clip = path("one frame.mp4");
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                    "testsrc=size=64x48:rate=25", "-frames:v", "1", clip}));
  // The clip has a single frame, number 0, and the filter passes only frames numbered above 5, so
  // nothing reaches the encoder. The backslash keeps the comma from ending the filter.
  const QStringList none = {"-i", clip, "-vf", "select=gt(n\\,5)"};
  start({ffmpegTask("gif", {none + QStringList{path("none.gif")}}, path("none.gif"), {40ms}),
         ffmpegTask("mp4", {none + QStringList{"-c:v", "libx264", path("none.mp4")}}, path("none.mp4"), {40ms})});
  ASSERT_TRUE(waitIdle());
  for (const QString& id : QStringList{"gif", "mp4"}) {
    SCOPED_TRACE(id.toStdString());
    const auto terminal = log.terminalOf(id);
    ASSERT_EQ(terminal.size(), 1);
    EXPECT_EQ(terminal[0].status, OutputStatus::failed);
    // An expected 40 ms lies within the half-second margin, so a check of the length alone would
    // let an empty output pass. Emptiness is judged by itself and has its own reason, and unlike a
    // short output the file is removed.
    EXPECT_EQ(terminal[0].reason, OutputCheck::emptyOutputReason());
    EXPECT_FALSE(QFile::exists(path("none." + id)));
  }
}
