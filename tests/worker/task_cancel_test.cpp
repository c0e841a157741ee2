#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/fake_tools.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/process_stamp.h"
#include "utils/task_helper/task_helper_session.h"
#include "worker/run_task.h"
#include "worker_test_support.h"

using namespace std::chrono_literals;

namespace {

// Generous for a loaded machine; a program that is never killed misses it all the same.
constexpr std::chrono::milliseconds kCancelBound = TaskHelperSession::kStopGrace + 10s;

// The pids written by a stand-in or a wrapper, one or more per line; none while the file is missing.
std::vector<qint64> cancelPidsIn(const QString& path) {
  std::vector<qint64> pids;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return pids;
  for (const QByteArray& word : file.readAll().simplified().split(' ')) {
    if (word.toLongLong() > 0) pids.push_back(word.toLongLong());
  }
  return pids;
}

// Gone as the worker counts it: ended, or on its way out after the kill, running none of its own
// code however long the kernel takes to free what it held (a many-threaded encoder under load).
bool cancelAllGone(const std::vector<qint64>& pids) {
  for (const qint64 pid : pids) {
    const std::optional<ProcessStamp::Stat> process = ProcessStamp::stat(pid);
    if (fake_tools::processRuns(pid) && process && !process->exiting()) return false;
  }
  return true;
}

// A worker on the test thread whose tool programs the test gives; records what the queue loop's
// cancelled message of each task found: its program (with what it started) gone or not, its output
// gone or not.
class TaskCancelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    reports = worker_test::collectReports();
    QObject::connect(log.statusPort.get(), &StatusReceivePort::received, &log, [this](const TaskStatusMessage& m) {
      if (m.status != OutputStatus::cancelled || !m.contains("time") || loopCancel.contains(m.id)) return;
      loopCancel.insert(m.id, cancelAllGone(cancelPidsIn(pidsPath)) && !QFile::exists(watchedOutput));
    });
  }

  void TearDown() override {
    if (runTask) runTask->shutdown();
  }

  // `program` is both the ffmpeg and the magick of the worker; ffprobe is the real one.
  void init(const QString& program, const QString& magick) {
    QFile::link("/usr/bin/ffprobe", path("ffprobe"));
    runTask = worker_test::startedRunTask(dir.path(), path("support"), program, magick, log, true);
  }

  // A stand-in that runs the real `program` in its own place, writing its pid first.
  QString wrapperOf(const QString& name, const QString& program) {
    const QString preamble = QStringLiteral("printf '%s ' $$ >> '%1'; exec '%2' \"$@\"").arg(pidsPath, program);
    return fake_tools::writeFakeTool(dir.path(), name, 0, preamble).path;
  }

  void start(const QList<RunTaskModel>& tasks) {
    QCoro::waitFor(runTask->addTasks(tasks));
    QCoro::waitFor(runTask->runAsync());
  }

  bool running() { return QCoro::waitFor(runTask->isRunning()); }
  bool waitIdle(std::chrono::milliseconds timeout = 60s) {
    return worker_test::waitUntil([this] { return !running(); }, timeout);
  }

  // Milliseconds from the start of `cancel` until the task's programs are gone (those in the
  // pids file before it, or after it for a program that was only starting); -1 when that did
  // not happen within the bound.
  qint64 cancelAndTimeUntilGone(const std::function<void()>& cancel) {
    std::vector<qint64> pids = cancelPidsIn(pidsPath);
    QElapsedTimer took;
    took.start();
    cancel();
    if (pids.empty()) pids = cancelPidsIn(pidsPath);
    if (!worker_test::waitUntil([&] { return cancelAllGone(pids); }, kCancelBound)) return -1;
    return took.elapsed();
  }

  void expectCancelledAfterTheProgramWasGone(const QString& id, const QString& next, const QString& nextOutput) {
    const auto cancels = log.terminalOf(id);
    ASSERT_EQ(cancels.size(), 2) << id.toStdString();
    for (const TaskStatusMessage& m : cancels) EXPECT_EQ(m.status, OutputStatus::cancelled) << id.toStdString();
    EXPECT_FALSE(cancels[0].contains("time")) << "the cancel command's message comes first, at once";
    EXPECT_TRUE(cancels[1].contains("time"));
    EXPECT_TRUE(loopCancel.value(id, false)) << id.toStdString() << ": the loop ended the task while its program ran";
    EXPECT_FALSE(QFile::exists(watchedOutput)) << id.toStdString();
    const auto nextTerminal = log.terminalOf(next);
    ASSERT_EQ(nextTerminal.size(), 1) << next.toStdString();
    EXPECT_EQ(nextTerminal[0].status, OutputStatus::success) << next.toStdString();
    EXPECT_TRUE(QFile::exists(nextOutput)) << next.toStdString();
  }

  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  worker_test::ChannelLog log;
  std::unique_ptr<RunTask> runTask;
  std::shared_ptr<worker_test::ReportCollector> reports;
  QString pidsPath = dir.filePath("pids");
  QString watchedOutput;
  QHash<QString, bool> loopCancel;
};

RunTaskModel cancelTaskOf(bool isImage, const QString& id, const QStringList& args, const QString& output) {
  return isImage ? worker_test::magickTask(id, args, output) : worker_test::ffmpegTask(id, {args}, output);
}

}  // namespace

// A program that ignores the request to stop, and a child it started that ignores it too, are
// killed after the grace; only then does the loop end the task (its output deleted, its own cancelled
// message sent) and run the next one. The row is cancelled at once.
TEST_F(TaskCancelTest, AProgramThatIgnoresTheStopIsKilledWithItsChildAndTheNextTaskRuns) {
  enum class Via { runningRow, queuedRowAsItStarts, runningRowAsItStarts };
  const struct {
    const char* name;
    bool isImage;
    Via via;
  } cases[] = {
      {"ffmpeg task, running row", false, Via::runningRow},
      {"magick task, running row", true, Via::runningRow},
      {"ffmpeg task, queued row as the worker takes it", false, Via::queuedRowAsItStarts},
      {"magick task, running row before its program runs", true, Via::runningRowAsItStarts},
  };
  const fake_tools::FakeTool tool = fake_tools::writeFakeTool(dir.path(), "ffmpeg");
  init(tool.path, tool.path);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QStringLiteral("stuck%1").arg(n), next = QStringLiteral("next%1").arg(n);
    ++n;
    QFile::remove(pidsPath);
    watchedOutput = path(id + ".out");
    const QString nextOutput = path(next + ".out");
    start({cancelTaskOf(c.isImage, id, {"fake:write", watchedOutput, "fake:stubborn", pidsPath}, watchedOutput),
           cancelTaskOf(c.isImage, next, {"fake:write", nextOutput}, nextOutput)});
    if (c.via == Via::runningRow) {
      ASSERT_TRUE(worker_test::waitUntil([&] { return cancelPidsIn(pidsPath).size() == 2; }));
    }
    const qint64 took = cancelAndTimeUntilGone([&] {
      if (c.via == Via::queuedRowAsItStarts) {
        QCoro::waitFor(runTask->cancelTaskFromQueue(id));
      } else {
        QCoro::waitFor(runTask->cancelProcess(id));
      }
    });
    EXPECT_GE(took, 0) << "the program or its child still runs";
    if (c.via == Via::runningRow) std::printf("[ measure  ] %s: cancel to gone %lld ms\n", c.name, took);
    ASSERT_TRUE(waitIdle());
    expectCancelledAfterTheProgramWasGone(id, next, nextOutput);
  }
  EXPECT_EQ(reports->reports.size(), 0u);
}

// Quitting ends a running program that ignores the stop, and what it started, at once.
TEST_F(TaskCancelTest, QuitEndsAProgramThatIgnoresTheStopWithItsChild) {
  for (const bool isImage : {false, true}) {
    SCOPED_TRACE(isImage ? "magick task" : "ffmpeg task");
    QFile::remove(pidsPath);
    const fake_tools::FakeTool tool = fake_tools::writeFakeTool(dir.path(), "ffmpeg");
    init(tool.path, tool.path);
    watchedOutput = path("quit.out");
    start({cancelTaskOf(isImage, "quit", {"fake:write", watchedOutput, "fake:stubborn", pidsPath}, watchedOutput)});
    ASSERT_TRUE(worker_test::waitUntil([&] { return cancelPidsIn(pidsPath).size() == 2; }));
    const qint64 took = cancelAndTimeUntilGone([&] { runTask->shutdown(); });
    EXPECT_GE(took, 0) << "the program or its child outlived the quit";
    EXPECT_FALSE(QFile::exists(watchedOutput));
    runTask.reset();
  }
}

// Real slow work: an AV1 encode at the encoder's default speed (which flushes for a long time
// when asked to stop) and a resize of a large picture. Cancelled once under way, each program is
// gone within the grace, leaves no output, and the next task succeeds.
TEST_F(TaskCancelTest, ARealSlowRunIsGoneWithinTheGraceAndTheNextTaskSucceeds) {
  const QString ffmpeg = wrapperOf("ffmpeg", "/usr/bin/ffmpeg");
  const QString convert = wrapperOf("convert", "/usr/bin/convert");
  init(ffmpeg, convert);
  const QString clip = fixtures::mpeg2ProgramStream(dir.path(), "clip.mpg", 4.0, QSize(320, 180));
  const QString picture = fixtures::stillImage(dir.path(), "large.png", QSize(4000, 2810));
  const QString small = fixtures::stillImage(dir.path(), "small.png", QSize(40, 30));
  ASSERT_FALSE(clip.isEmpty() || picture.isEmpty() || small.isEmpty());
  const struct {
    const char* name;
    RunTaskModel slow;
    RunTaskModel next;
    QString output;
    QString nextOutput;
  } cases[] = {
      {"AV1 encode", worker_test::ffmpegTask("av1", {{"-i", clip, "-c:v", "libaom-av1", path("av1.mkv")}},
                                             path("av1.mkv"), {4000ms}),
       worker_test::ffmpegTask("after-av1", {worker_test::patternArgs(path("after.mp4"), 0.2)}, path("after.mp4"),
                               {200ms}),
       path("av1.mkv"), path("after.mp4")},
      {"large resize",
       worker_test::magickTask("resize", {"convert", picture, "-monitor", "-resize", "9000", path("resized.png")},
                               path("resized.png")),
       worker_test::magickTask("after-resize", {"convert", small, "-monitor", path("after.jpg")}, path("after.jpg")),
       path("resized.png"), path("after.jpg")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(pidsPath);
    log.samples.clear();
    watchedOutput = c.output;
    start({c.slow, c.next});
    // Really under way: the program reports progress.
    ASSERT_TRUE(worker_test::waitUntil([&] { return !log.samples.isEmpty(); }, 120s));
    ASSERT_EQ(cancelPidsIn(pidsPath).size(), 1u);
    const qint64 took = cancelAndTimeUntilGone([&] { QCoro::waitFor(runTask->cancelProcess(c.slow.id)); });
    EXPECT_GE(took, 0) << "the program still runs";
    std::printf("[ measure  ] %s: cancel to gone %lld ms\n", c.name, took);
    ASSERT_TRUE(waitIdle(120s));
    expectCancelledAfterTheProgramWasGone(c.slow.id, c.next.id, c.nextOutput);
  }
  EXPECT_EQ(reports->reports.size(), 0u);
}

// A killed program the kernel takes long to let go of (a large picture's cache file to free) no
// longer holds the queue: after the kill the row is cancelled and the next task runs while the old
// process is still unreaped; it is reaped in the background once the kernel lets it go.
TEST_F(TaskCancelTest, AKilledProgramTheKernelStillHoldsDoesNotHoldTheQueue) {
  fake_tools::KernelHold hold;
  ASSERT_TRUE(hold.available()) << hold.error().toStdString();
  const fake_tools::FakeTool tool = fake_tools::writeFakeTool(dir.path(), "convert");
  init(tool.path, tool.path);
  for (const bool isImage : {true, false}) {
    SCOPED_TRACE(isImage ? "magick task" : "ffmpeg task");
    const QString id = isImage ? "held-magick" : "held-ffmpeg", next = id + "-next";
    QFile::remove(pidsPath);
    watchedOutput = path(id + ".out");
    const QString nextOutput = path(next + ".out");
    start({cancelTaskOf(isImage, id, {"fake:write", watchedOutput, "fake:stubborn", pidsPath}, watchedOutput),
           cancelTaskOf(isImage, next, {"fake:write", nextOutput}, nextOutput)});
    ASSERT_TRUE(worker_test::waitUntil([&] { return cancelPidsIn(pidsPath).size() == 2; }));
    const std::vector<qint64> pids = cancelPidsIn(pidsPath);
    ASSERT_TRUE(hold.freeze({pids.begin(), pids.end()}));

    QCoro::Task<void> cancelling = runTask->cancelProcess(id);
    ASSERT_TRUE(worker_test::waitUntil([&] { return log.terminalOf(next).size() == 1; }, kCancelBound))
        << "the next task waited for the old program to be reaped";
    EXPECT_TRUE(fake_tools::processRuns(pids[0])) << "still held by the kernel: the gate is shut";
    const auto cancels = log.terminalOf(id);
    ASSERT_FALSE(cancels.isEmpty());
    for (const TaskStatusMessage& m : cancels) EXPECT_EQ(m.status, OutputStatus::cancelled);
    EXPECT_FALSE(QFile::exists(watchedOutput));
    EXPECT_EQ(log.terminalOf(next)[0].status, OutputStatus::success);
    EXPECT_TRUE(QFile::exists(nextOutput));

    hold.thaw();
    // Reaped, not left a zombie: its entry in /proc goes.
    EXPECT_TRUE(worker_test::waitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pids[0])); }));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(worker_test::waitUntil([&] { return cancelling.isReady(); }));
    EXPECT_EQ(log.terminalOf(id).size(), 2);
  }
  EXPECT_EQ(reports->reports.size(), 0u);
}
