// Why a task failed, told from what the real programs say when the system fails them: a full
// output disk, an input cut short while it is read. The system's error comes first, and an
// encoder's closing figures are never the reason.

#include <chrono>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/media_fixtures.h"
#include "support/private_mounts.h"
#include "support/small_disk.h"
#include "worker/run_task.h"
#include "worker/task_failure_reason.h"
#include "worker_test_support.h"

using namespace std::chrono_literals;

namespace {

// The queue loop on the test thread with the real ffmpeg and ImageMagick.
class FailureReasonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    reports = worker_test::collectReports();
    runTask = worker_test::startedRunTask(dir.path(), path("support"), "ffmpeg", "/usr/bin/convert", log, false);
  }
  void TearDown() override {
    if (runTask) runTask->shutdown();
  }

  // The reason of the one task `id` ran as, once it has failed.
  QString failedReason(const QString& id) {
    EXPECT_TRUE(worker_test::waitUntil([&] { return !log.terminalOf(id).isEmpty(); }, 120s));
    const auto terminal = log.terminalOf(id);
    if (terminal.size() != 1) return QStringLiteral("(%1 end messages)").arg(terminal.size());
    EXPECT_EQ(terminal[0].status, OutputStatus::failed);
    return terminal[0].reason.value_or(QString());
  }

  void start(const RunTaskModel& task) {
    QCoro::waitFor(runTask->addTasks({task}));
    QCoro::waitFor(runTask->runAsync());
  }
  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  worker_test::ChannelLog log;
  std::unique_ptr<RunTask> runTask;
  std::shared_ptr<worker_test::ReportCollector> reports;
};

}  // namespace

// x264 with B-frames closes with a page of figures after ffmpeg's "No space left on device".
TEST_F(FailureReasonTest, AFullOutputDiskIsTheReasonNotTheEncodersFigures) {
  const QString disk = path("disk");
  ASSERT_TRUE(QDir().mkpath(disk));
  test_support::SmallDisk small(disk, 1024 * 1024);
  ASSERT_TRUE(small.active()) << small.error().toStdString();
  {
    // Filled but for a little room: the output runs out of it soon after it starts.
    QFile filler(disk + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    ASSERT_EQ(filler.write(QByteArray(1024 * 1024 - 160 * 1024, 'f')), 1024 * 1024 - 160 * 1024);
  }
  const QString out = disk + "/x2_(1).mp4";
  start(worker_test::ffmpegTask("full",
                                {{"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=4", "-c:v", "libx264",
                                  "-preset", "veryfast", "-bf", "3", "-pix_fmt", "yuv420p", out}},
                                out, {4000ms}));
  const QString reason = failedReason("full");
  EXPECT_TRUE(reason.startsWith("No space left on device\n")) << reason.toStdString();
  for (const char* figure : {"kb/s", "ref B", "frame I:", "mb P", "Avg QP"}) {
    EXPECT_FALSE(reason.contains(figure)) << reason.toStdString();
  }
  EXPECT_FALSE(QFile::exists(out));
}

// ImageMagick says only that it could not write its file ("unable to write file … @
// error/constitute.c/WriteImage"): the full disk it left is the reason.
TEST_F(FailureReasonTest, AFullDiskUnderImageMagicksOutputIsTheReason) {
  const QString input = path("in.png");
  ASSERT_TRUE(fixtures::runTool("/usr/bin/convert", {"-size", "800x600", "xc:gray", "+noise", "Random", input}));
  const QString disk = path("disk");
  ASSERT_TRUE(QDir().mkpath(disk));
  test_support::SmallDisk small(disk, 1024 * 1024);
  ASSERT_TRUE(small.active()) << small.error().toStdString();
  ASSERT_TRUE(test_support::fillDisk(disk + "/filler"));
  const QString out = disk + "/i_(1).bmp";
  start(worker_test::magickTask("full", {"convert", input, out}, out, {input}));
  const QString reason = failedReason("full");
  EXPECT_TRUE(reason.startsWith("No space left on device\n")) << reason.toStdString();
  EXPECT_FALSE(QFile::exists(out));
}

// A program killed by SIGXFSZ past the file-size limit it runs under says nothing of it; the
// signal is the reason. The real ffmpeg runs under a real limit (prlimit).
TEST_F(FailureReasonTest, AFileSizeLimitThatKillsTheProgramIsTheReason) {
  runTask->shutdown();
  const QString limited = path("limited-ffmpeg");
  {
    QFile script(limited);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec /usr/bin/prlimit --fsize=65536 ffmpeg \"$@\"\n");
  }
  ASSERT_TRUE(QFile::setPermissions(limited, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  runTask = worker_test::startedRunTask(dir.path(), path("support"), limited, "/usr/bin/convert", log, false);
  const QString out = path("x_(1).mp4");
  start(worker_test::ffmpegTask("limited",
                                {{"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30:duration=4", "-c:v", "libx264",
                                  "-preset", "veryfast", "-pix_fmt", "yuv420p", out}},
                                out, {4000ms}));
  const QString reason = failedReason("limited");
  EXPECT_TRUE(reason.startsWith("File too large")) << reason.toStdString();
  EXPECT_FALSE(QFile::exists(out));
}

// ImageMagick reading a picture that is cut short under it fails in many ways (no images
// defined, or it aborts with nothing said): the cut is the reason.
TEST_F(FailureReasonTest, APictureCutShortWhileItIsReadIsTheReason) {
  const QString input = path("big.png");
  ASSERT_TRUE(fixtures::runTool("/usr/bin/convert", {"-size", "4000x3000", "xc:gray", "+noise", "Random", input}));
  const qint64 size = QFile(input).size();
  const QString out = path("big_(1).png");
  start(worker_test::magickTask("cut", {"convert", "-monitor", input, "-resize", "50%", out}, out, {input}));
  // Cut once the program reports that it reads the picture.
  ASSERT_TRUE(worker_test::waitUntil([&] { return !log.samples.isEmpty() || !log.terminalOf("cut").isEmpty(); }, 120s));
  ASSERT_TRUE(log.terminalOf("cut").isEmpty()) << "ended before it was cut";
  ASSERT_TRUE(QFile::resize(input, size / 8));
  EXPECT_EQ(failedReason("cut").toStdString(), "The input “big.png” changed while it was read.");
  EXPECT_FALSE(QFile::exists(out));
}

TEST(TaskFailureReasonInputs, AnInputThatChangedSinceTheRunBeganIsNamed) {
  QTemporaryDir dir;
  const QString a = dir.filePath("a.wav");
  const QString b = dir.filePath("b.wav");
  for (const QString& file : {a, b}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("12345678");
  }
  const auto before = TaskFailureReason::stampInputs({a, b});
  EXPECT_EQ(TaskFailureReason::ofToolRun({a, b}, "it broke\n", "ffmpeg", 1, before).toStdString(), "it broke");
  ASSERT_TRUE(QFile::resize(b, 3));
  EXPECT_EQ(TaskFailureReason::ofToolRun({a, b}, "it broke\n", "ffmpeg", 1, before).toStdString(),
            "The input “b.wav” changed while it was read.");
  // Without a stamp from the start, nothing can be told.
  EXPECT_EQ(TaskFailureReason::ofToolRun({a, b}, "it broke\n", "ffmpeg", 1).toStdString(), "it broke");
}
