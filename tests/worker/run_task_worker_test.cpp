/*
 * Drives a RunTaskWorker against real media tools or a scripted ffmpeg and checks what comes back
 * by two routes: the awaited answers to its calls, and the progress and status messages collected
 * in a ChannelLog. Tests that run tasks call init, addTasks and runAsync in that order, then poll
 * with waitUntil, because runAsync answers before the tasks are done. Inputs, scripted tools and
 * outputs share one temporary directory per test, so a file's presence or absence is part of the
 * evidence.
 */
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "support/fake_tools.h"
#include "support/http_server.h"
#include "support/media_fixtures.h"
#include "utils/error_catcher/web_service.h"
#include "utils/task_helper/task_helper_base.h"
#include "worker/run_task_worker.h"
#include "worker_test_support.h"

using namespace std::chrono_literals;
using fake_tools::FakeTool;
using fake_tools::writeFakeTool;
using worker_test::ChannelLog;
using worker_test::ffmpegTask;
using worker_test::patternArgs;
using worker_test::waitUntil;

namespace {

class RunTaskWorkerTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running; the tests build their file names from
  // this directory.
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // Tests pass a scripted tool's path to replace ffmpeg. A second call on the same worker is
  // allowed: the reporting-off test uses one to switch reporting on.
  void init(const QString& ffmpeg = "ffmpeg", Json deviceFacts = Json::object(), Json appFacts = Json::object(),
            bool sendErrorReport = true) {
    QCoro::waitFor(worker->init(dir.path(), dir.filePath("support"), ffmpeg, "/usr/bin/convert",
                                log.progressPort->sendPort(), log.statusPort->sendPort(), std::move(deviceFacts),
                                std::move(appFacts), sendErrorReport));
  }

  // This is a request to the worker, so asking also starts a worker that has not been started yet.
  bool running() { return QCoro::waitFor(worker->isRunning()); }
  // Running out of time shows only in the return value, so callers have to assert it.
  bool waitIdle(std::chrono::milliseconds timeout = 30s) {
    return waitUntil([this] { return !running(); }, timeout);
  }
  QString path(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  ChannelLog log;
  // Declared last and so destroyed first: the worker ends while the log's ports and the directory
  // still exist.
  std::unique_ptr<RunTaskWorker> worker = std::make_unique<RunTaskWorker>();
};

}  // namespace

TEST_F(RunTaskWorkerTest, TheFirstRequestStartsTheWorker) {
  // isStarted only looks, whereas running() is itself the first request, so the order of these
  // three lines is the test.
  EXPECT_FALSE(worker->isStarted());
  EXPECT_FALSE(running());
  EXPECT_TRUE(worker->isStarted());
}

TEST_F(RunTaskWorkerTest, MediaInformationRoundTripsThroughTheProxy) {
  init();
  const QString video = fixtures::videoWithTone(dir.path(), "clip.mp4", 1.0);
  ASSERT_FALSE(video.isEmpty());
  const auto viaWorker = QCoro::waitFor(worker->getMediaInformation(video));
  // The same probe made directly, without the worker, is the reference; comparing the JSON covers
  // whatever toJson writes.
  TaskHelperBase local;
  QCoro::waitFor(local.initialize(dir.path(), "ffmpeg", "convert", dir.path()));
  const auto direct = QCoro::waitFor(local.runProbe(video));
  ASSERT_TRUE(viaWorker.has_value());
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(viaWorker->toJson(), direct->toJson());
}

TEST_F(RunTaskWorkerTest, MediaInformationOfAnUnreadableFileIsNull) {
  init();
  // The file exists but holds no bytes, so the expected answer is an empty optional and not an
  // exception.
  QFile empty(path("empty.mp4"));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  EXPECT_FALSE(QCoro::waitFor(worker->getMediaInformation(path("empty.mp4"))).has_value());
}

TEST_F(RunTaskWorkerTest, AWorkerFailureReachesTheCallerAndTheWorkerGoesOn) {
  // The folder "nowhere" is never created, so the tool cannot be started at all.
  init(path("nowhere/ffmpeg"));
  EXPECT_THROW(worker_test::await(worker->getMediaInformation(path("x.mp4"))), std::runtime_error);
  // A second failing call, followed by an answered running(), shows that the first exception did
  // not end the worker.
  EXPECT_THROW(worker_test::await(worker->generateThumbnail(path("x.mp4"), path("t.jpg"))), std::runtime_error);
  EXPECT_FALSE(running());
}

TEST_F(RunTaskWorkerTest, AlbumCoverAnswersFalseWithoutAPictureAndTrueWithOne) {
  init();
  const QString withCover = fixtures::mp3WithCover(dir.path(), "song.mp3", 1.0);
  const QString without = fixtures::audioOnly(dir.path(), "tone.mp3", 1.0);
  EXPECT_FALSE(QCoro::waitFor(worker->generateAlbumCover(without, path("c0.jpg"))));
  EXPECT_TRUE(QCoro::waitFor(worker->generateAlbumCover(withCover, path("c1.jpg"))));
  // QImage is null for a missing or undecodable file, so this backs the answer true with a real
  // picture.
  EXPECT_FALSE(QImage(path("c1.jpg")).isNull());
}

TEST_F(RunTaskWorkerTest, ThumbnailRequestsAlwaysCarryWidth200Quality40AndOneSecond) {
  const auto request = RunTaskWorker::thumbnailRequest("in.mp4", "out.jpg");
  EXPECT_EQ(request.command, RunTaskCommand::generateThumbnail);
  EXPECT_EQ(request.input, "in.mp4");
  EXPECT_EQ(request.output, "out.jpg");
  EXPECT_EQ(request.width, 200);
  EXPECT_EQ(request.quality, 40);
  EXPECT_EQ(request.time, std::chrono::microseconds(1s));

  init();
  const QString video = fixtures::videoOnly(dir.path(), "v.mp4", 2.0, QSize(640, 480));
  QCoro::waitFor(worker->generateThumbnail(video, path("thumb.jpg")));
  // The height follows from the aspect ratio: 480 * 200 / 640 = 150.
  EXPECT_EQ(QImage(path("thumb.jpg")).size(), QSize(200, 150));
}

TEST_F(RunTaskWorkerTest, RunAsyncOnAnEmptyQueueIsAnsweredAndNothingRuns) {
  init();
  // Getting past this line is half the check: a worker that left an empty run unanswered would
  // block here.
  QCoro::waitFor(worker->runAsync());
  EXPECT_FALSE(running());
}

TEST_F(RunTaskWorkerTest, IsRunningRightAfterRunAsyncWithTasksIsTrue) {
  const FakeTool fake = writeFakeTool(dir.path(), "ffmpeg");
  init(fake.path);
  // The 0.3 second sleep keeps the task alive while running() makes its trip to the worker.
  QCoro::waitFor(worker->addTasks({ffmpegTask("t", {{"fake:sleep", "0.3"}}, path("t.mp4"))}));
  QCoro::waitFor(worker->runAsync());
  EXPECT_TRUE(running());
  ASSERT_TRUE(waitIdle());
}

TEST_F(RunTaskWorkerTest, ChannelsDeliverCopiesOnTheListenersThread) {
  init();
  // Starts as null, so the comparison below also fails if no status message was delivered.
  QThread* listener = nullptr;
  QObject::connect(log.statusPort.get(), &StatusReceivePort::received, &log,
                   [&](const TaskStatusMessage&) { listener = QThread::currentThread(); });
  const QString out = path("o.mp4");
  // The 1000ms equals the pattern's 1.0 second, which is why the last sample can be expected above
  // 90 percent.
  QCoro::waitFor(worker->addTasks({ffmpegTask("t", {patternArgs(out, 1.0)}, out, {1000ms})}));
  QCoro::waitFor(worker->runAsync());
  ASSERT_TRUE(waitUntil([&] { return log.terminalOf("t").size() == 1; }));
  EXPECT_EQ(listener, QThread::currentThread());
  EXPECT_EQ(log.terminalOf("t")[0].status, OutputStatus::success);
  ASSERT_FALSE(log.samples.isEmpty());
  EXPECT_GT(log.samples.last().percentage, 90.0);
}

TEST_F(RunTaskWorkerTest, RequestsAreServedWhileATaskRuns) {
  const QString video = fixtures::videoOnly(dir.path(), "v.mp4", 1.0);
  init();
  const QString out = path("long.mp4");
  QCoro::waitFor(worker->addTasks({ffmpegTask("long", {patternArgs(out, 30, true)}, out, {30s})}));
  QCoro::waitFor(worker->runAsync());
  // The first sample proves that the task is under way before the other requests are timed.
  ASSERT_TRUE(waitUntil([&] { return !log.samples.isEmpty(); }));
  QElapsedTimer answered;
  answered.start();
  EXPECT_TRUE(running());
  EXPECT_TRUE(QCoro::waitFor(worker->getMediaInformation(video)).has_value());
  QCoro::waitFor(worker->generateThumbnail(video, path("t.jpg")));
  EXPECT_TRUE(QFile::exists(path("t.jpg")));
  EXPECT_LT(answered.elapsed(), 10000);
  EXPECT_TRUE(log.terminalOf("long").isEmpty());  // the task is still running
  QCoro::waitFor(worker->cancelProcess(QString("long")));
  ASSERT_TRUE(waitIdle());
  // A cancelled task ends with two terminal messages, against one for a task that succeeds.
  EXPECT_TRUE(waitUntil([&] { return log.terminalOf("long").size() == 2; }));
  EXPECT_FALSE(QFile::exists(out));
}

TEST_F(RunTaskWorkerTest, WorkerReportsArePostedWithTheFactsItWasGiven) {
  test_support::HttpServer server;
  ASSERT_TRUE(server.start());
  // The setting belongs to the class, not to this test's worker, so it is replaced again at the
  // end.
  WebService::setBaseUrlForTesting(server.baseUrl());
  const FakeTool fake = writeFakeTool(dir.path(), "ffmpeg", 1);
  Json device = {{"computerName", "box"}, {"majorVersion", 14}};
  Json app = {{"version", "1.0.0"}, {"appName", "Tervik"}};
  init(fake.path, device, app, true);
  QCoro::waitFor(worker->addTasks({ffmpegTask("t", {{"fake:err", "bad"}}, path("t.mp4"))}));
  QCoro::waitFor(worker->runAsync());
  // Polls the server itself, since neither runAsync's answer nor an idle worker says that a post
  // has arrived.
  ASSERT_TRUE(waitUntil([&] { return !server.requestsTo("/api/reports/submit").isEmpty(); }));
  const auto body = Json::parse(server.requestsTo("/api/reports/submit")[0].body.toStdString());
  EXPECT_EQ(body["type"], "ffmpeg");
  EXPECT_EQ(body["deviceInfo"]["computerName"], "box");
  // The number 14 went in and the text "14" comes out: the report carries this fact as a string.
  EXPECT_EQ(body["deviceInfo"]["majorVersion"], "14");
  EXPECT_EQ(body["appInfo"]["appName"], "Tervik");
  // Each argument in the command line is followed by a space, including the last, and the tool's
  // error text starts on the next line.
  EXPECT_NE(body["report"].get<std::string>().find("command: fake:err bad \nbad"), std::string::npos);
  ASSERT_TRUE(waitIdle());
  WebService::setBaseUrlForTesting(QString());
}

TEST_F(RunTaskWorkerTest, WorkerReportsAreNotPostedWhenReportingIsOff) {
  test_support::HttpServer server;
  ASSERT_TRUE(server.start());
  WebService::setBaseUrlForTesting(server.baseUrl());
  const FakeTool fake = writeFakeTool(dir.path(), "ffmpeg", 1);
  init(fake.path, Json::object(), Json::object(), false);
  QCoro::waitFor(worker->addTasks({ffmpegTask("t", {{"fake:err", "bad"}}, path("t.mp4"))}));
  QCoro::waitFor(worker->runAsync());
  // The first failure must be over before the second init, or it could run under the new reporting
  // setting.
  ASSERT_TRUE(waitIdle());
  // A marker through the same reporting: with reporting on, the next failure is posted by the
  // same client after anything the first one posted, and reaches the server after it.
  init(fake.path, Json::object(), Json::object(), true);
  QCoro::waitFor(worker->addTasks({ffmpegTask("m", {{"fake:err", "marker"}}, path("m.mp4"))}));
  QCoro::waitFor(worker->runAsync());
  const auto reported = [&](const char* text) {
    int count = 0;
    for (const test_support::HttpRequest& request : server.requestsTo("/api/reports/submit")) {
      count += request.body.contains(text) ? 1 : 0;
    }
    return count;
  };
  ASSERT_TRUE(waitUntil([&] { return reported("marker") > 0; }));
  // Meaningful only after the marker has arrived; straight after the first run, a post still on
  // its way would be missed.
  EXPECT_EQ(reported("bad"), 0);
  ASSERT_TRUE(waitIdle());
  WebService::setBaseUrlForTesting(QString());
}

TEST_F(RunTaskWorkerTest, EndingTheProxyKillsTheRunningProcess) {
  // The shell writes its own process id before it sleeps, which lets the test look at the process
  // from outside.
  const FakeTool fake = writeFakeTool(dir.path(), "ffmpeg", 0, QString("echo $$ > '%1'").arg(path("pid")));
  init(fake.path);
  QCoro::waitFor(worker->addTasks({ffmpegTask("t", {{"fake:sleep", "30"}}, path("t.mp4"))}));
  QCoro::waitFor(worker->runAsync());
  // Waits for content, not existence, because the redirection creates the file empty before echo
  // fills it.
  ASSERT_TRUE(waitUntil([&] { return QFileInfo(path("pid")).size() > 0; }));
  QFile pidFile(path("pid"));
  ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
  const pid_t pid = pidFile.readAll().trimmed().toInt();
  // toInt gives 0 for text that is not a number, and 0 is no process to ask about.
  ASSERT_GT(pid, 0);
  QElapsedTimer took;
  took.start();
  worker.reset();
  // Well under the tool's 30 second sleep, so the destructor cannot simply have waited for it to
  // finish.
  EXPECT_LT(took.elapsed(), 6000);
  EXPECT_FALSE(fake_tools::processRunsOwnCode(pid));  // gone, or only waiting for the kernel to let it go
}

TEST_F(RunTaskWorkerTest, StressOfFiftyShortTasksWithRandomCancels) {
  const FakeTool fake = writeFakeTool(dir.path(), "ffmpeg");
  QFile::link("/usr/bin/ffprobe", path("ffprobe"));
  init(fake.path);
  // The fixed seed repeats the sequence of random numbers, but which task a cancel hits still
  // depends on timing.
  std::mt19937 random(20240607);
  // Even fifty sleeps of 150 ms add up to 7.5 seconds, far below the 30 second limit used below.
  std::uniform_int_distribution<int> sleepMs(20, 150);
  QList<RunTaskModel> tasks;
  QStringList ids;
  for (int i = 0; i < 50; ++i) {
    const QString id = QString("task%1").arg(i);
    const QString out = path(id + ".mp4");
    // Writes its output at once, so a cancel always has a partial file to remove.
    tasks << ffmpegTask(id, {{"fake:write", out, "fake:sleep", QString::number(sleepMs(random) / 1000.0)}}, out);
    ids << id;
  }
  QCoro::waitFor(worker->addTasks(tasks));
  QCoro::waitFor(worker->runAsync());
  // Ids whose removal was requested before any message from them was seen. Such a task may still
  // have run, so membership permits a missing start but does not prove one.
  QSet<QString> dropped;
  std::uniform_int_distribution<int> action(0, 9);
  std::uniform_int_distribution<int> pick(0, 49);
  QElapsedTimer took;
  took.start();
  while (running() && took.elapsed() < 30000) {
    QTest::qWait(std::uniform_int_distribution<int>(5, 60)(random));
    // Of the ten values, 0 to 2 cancel without an id, 3 cancels a random id, 4 removes a random id
    // from the queue, and 5 to 9 do nothing.
    const int a = action(random);
    if (a < 3) {
      QCoro::waitFor(worker->cancelProcess());
    } else if (a < 4) {
      QCoro::waitFor(worker->cancelProcess(ids[pick(random)]));  // mostly not the running one
    } else if (a < 5) {
      const QString id = ids[pick(random)];
      if (log.messagesOf(id).isEmpty()) dropped << id;  // not started yet as far as we know
      QCoro::waitFor(worker->cancelTaskFromQueue(id));
    }
  }
  ASSERT_TRUE(waitIdle(5s));
  EXPECT_LT(took.elapsed(), 30000);
  // The status channel keeps no order with the answers: wait for the loop's last messages.
  auto loopEnded = [&](const QString& id) {
    for (const auto& m : log.terminalOf(id)) {
      if (m.contains("time")) return true;
    }
    return log.messagesOf(id).isEmpty();
  };
  EXPECT_TRUE(waitUntil([&] { return std::all_of(ids.begin(), ids.end(), loopEnded); }));
  int cancelled = 0;
  for (const QString& id : ids) {
    const auto terminal = log.terminalOf(id);
    const bool started = !log.messagesOf(id).isEmpty();
    if (!started) {
      EXPECT_TRUE(dropped.contains(id)) << id.toStdString();
      EXPECT_FALSE(QFile::exists(path(id + ".mp4"))) << id.toStdString();
      continue;
    }
    int fromLoop = 0;
    for (const auto& m : terminal) fromLoop += m.contains("time") ? 1 : 0;
    // Collected only for the failure text, to show the order in which the messages came.
    QStringList seen;
    for (const auto& m : log.messagesOf(id)) seen << outputStatusName(m.status) + (m.contains("time") ? "+time" : "");
    EXPECT_EQ(fromLoop, 1) << id.toStdString() << " " << seen.join(',').toStdString();  // one from the loop
    // The count above has already failed in this case; skipping keeps terminal[0] from reading an
    // empty list.
    if (terminal.isEmpty()) continue;
    // A cancel that races with a normal end must not leave one task both cancelled and successful.
    for (const auto& m : terminal) EXPECT_EQ(m.status, terminal[0].status) << id.toStdString();
    if (terminal[0].status == OutputStatus::cancelled) {
      ++cancelled;
      EXPECT_EQ(terminal.size(), 2) << id.toStdString();
      EXPECT_FALSE(QFile::exists(path(id + ".mp4"))) << id.toStdString();
    } else {
      EXPECT_EQ(terminal[0].status, OutputStatus::success) << id.toStdString();
      EXPECT_TRUE(QFile::exists(path(id + ".mp4"))) << id.toStdString();
    }
  }
  // Without at least one real cancel the run would pass and prove nothing about cancelling.
  EXPECT_GT(cancelled, 0);
  EXPECT_FALSE(running());
}
