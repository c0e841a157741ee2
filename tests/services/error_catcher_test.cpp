/*
 * Feeds errors to the catcher through its UI, async, unawaited-task and event-handler entrances
 * and checks what comes out: console lines, reports kept by a recording handler, or the JSON
 * posted to a local HTTP server. The catcher, the service address and the Qt message handler
 * outlive a single test, so the fixture sets them up and puts them back around each one. Reports
 * may arrive only once the event loop has run, so tests wait for a condition before they read
 * results.
 */
#include <memory>
#include <stdexcept>
#include <vector>

#include <QEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include "services/services_test_util.h"
#include "support/counting_network.h"
#include "support/http_server.h"
#include "support/wait.h"
#include "utils/error_catcher/catching_application.h"
#include "utils/error_catcher/console_log_handler.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/error_catcher/http_handler.h"
#include "utils/error_catcher/web_service.h"

using services_test::awaitTask;
using services_test::RecordingHandler;
using services_test::waitUntil;

namespace {

// Collects what the console handler writes.
std::vector<QString>* consoleLines = nullptr;

// Qt takes a plain function pointer here, so the fixture's vector is reached through the global.
// Every Qt message lands in it, not just the catcher's: a stray warning during a test would break
// the exact comparisons of console lines.
void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (consoleLines) consoleLines->push_back(message);
}

class ErrorCatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ErrorCatcher::resetForTesting();
    ASSERT_TRUE(server.start());
    WebService::setBaseUrlForTesting(server.baseUrl());
    consoleLines = &console;
    previousHandler = qInstallMessageHandler(captureConsole);
  }
  void TearDown() override {
    // The old handler goes back before the pointer is cleared, and both happen before the vector
    // dies with the fixture, so no late message is written to a dead vector.
    qInstallMessageHandler(previousHandler);
    consoleLines = nullptr;
    WebService::setBaseUrlForTesting({});
    ErrorCatcher::resetForTesting();
  }

  // Two values are numbers on purpose: the posted body must carry them as strings, 14 as "14". The
  // memory size also exceeds 32 bits, so a narrowing conversion would show.
  static Json deviceFacts() { return Json::parse(R"({"hostName":"desk","majorVersion":14,"memorySize":8589934592})"); }
  // The keys are not in alphabetical order, and the exact-body test expects them in this order, so
  // Json has to keep the order of insertion.
  static Json appFacts() {
    return Json::parse(R"({"version":"1.0.0","appName":"Tervik","buildNumber":"7","packageName":"tervik"})");
  }

  // Leaves two handlers in the catcher, the one it begins with and the HttpHandler. The flag
  // decides whether reports are posted; the console gets them either way.
  void startCatcher(bool sendReport) {
    awaitTask(ErrorCatcher::instance().initCatcher(std::make_shared<HttpHandler>(&client), sendReport, deviceFacts(),
                                                   appFacts()));
  }

  // Declared before the client so that it is destroyed after it: the client never outlives the
  // server it talks to.
  test_support::HttpServer server;
  test_support::CountingNetworkAccess client;
  std::vector<QString> console;
  QtMessageHandler previousHandler = nullptr;
};

TEST_F(ErrorCatcherTest, AUiErrorIsWrittenToTheConsoleAndPostedAsExactJson) {
  startCatcher(true);
  ErrorCatcher::instance()._handleUiError("Boom", "#0 paint", "widgets library", "while painting");

  ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
  const test_support::HttpRequest request = server.requests().front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/api/reports/submit");
  EXPECT_EQ(request.headers.value("content-type"), "application/json");
  // The report is the error, a blank line, then the stack text. That text joins trace, library and
  // context with a space and a newline and ends with the error again, which is why "Boom" appears
  // twice.
  EXPECT_EQ(request.body.toStdString(),
            R"({"deviceInfo":{"hostName":"desk","majorVersion":"14","memorySize":"8589934592"},)"
            R"("appInfo":{"version":"1.0.0","appName":"Tervik","buildNumber":"7","packageName":"tervik"},)"
            R"("report":"Boom\n\n#0 paint \nwidgets library \nwhile painting \nBoom","type":"ui","platform":"linux"})");

  EXPECT_EQ(console, (std::vector<QString>{"Boom", ConsoleLogHandler::ruleLine,
                                           "#0 paint \nwidgets library \nwhile painting \nBoom"}));
  // A second post would be made by the time the first has ended and the loop has run what that
  // queued (a failure in reporting is reported in turn).
  ASSERT_TRUE(waitUntil([&] { return client.repliesEnded() == 1; }));
  test_support::settle();
  EXPECT_EQ(client.requestsMade(), 1);
  EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ErrorCatcherTest, MissingPartsOfAUiErrorAreWrittenAsNull) {
  auto recorder = std::make_shared<RecordingHandler>();
  ErrorCatcher::instance().addHandler(recorder);
  // A null string keeps its place as the word "null", so the text still has four parts.
  ErrorCatcher::instance()._handleUiError("Boom", QString(), QString(), "ctx");
  ASSERT_TRUE(waitUntil([&] { return recorder->reports.size() == 1; }));
  EXPECT_EQ(recorder->reports[0].stackTrace, "null \nnull \nctx \nBoom");
  EXPECT_EQ(recorder->reports[0].type, "ui");
}

TEST_F(ErrorCatcherTest, WithTheFlagOffNothingIsPostedButTheConsoleStillGetsTheReport) {
  startCatcher(false);
  ErrorCatcher::instance()._handleAsyncError("ffmpeg failed", "stderr text", "ffmpeg");
  // Waiting for at least three lines leaves a surplus line to the exact count below, after the
  // loop has settled.
  ASSERT_TRUE(waitUntil([&] { return console.size() >= 3u; }));
  // Every handler has had the report; a post is made as its handler takes it.
  test_support::settle();
  EXPECT_EQ(client.requestsMade(), 0);
  EXPECT_TRUE(server.requests().isEmpty());
  EXPECT_EQ(console.size(), 3u);
  EXPECT_EQ(console.front(), "ffmpeg failed");
}

TEST_F(ErrorCatcherTest, PostFailuresAreSwallowedAndTheHandlerStillAnswersTrue) {
  // The handler is called directly, without the catcher, so its own answer can be seen for a
  // server error, a refused connection and a missing client.
  HttpHandler handler(&client);
  const Report report{"other", deviceFacts(), appFacts(), "e", "s"};

  server.setStatus("/api/reports/submit", 500);
  EXPECT_TRUE(awaitTask(handler.handle(report)));
  EXPECT_EQ(server.requests().size(), 1);

  QTcpServer closed;  // a port that nobody listens on any more
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  // Read before the close, since a server that no longer listens reports port 0.
  const quint16 port = closed.serverPort();
  closed.close();
  WebService::setBaseUrlForTesting(QString("http://127.0.0.1:%1").arg(port));
  EXPECT_TRUE(awaitTask(handler.handle(report)));

  HttpHandler withoutClient(nullptr);
  EXPECT_TRUE(awaitTask(withoutClient.handle(report)));
}

TEST_F(ErrorCatcherTest, AHungPostEndsAtTheTimeLimitAndIsSwallowed) {
  // The limit of 300 ms lies far below the 4000 ms allowed further down, while the default of
  // 30000 would overshoot it. Setting 0 at the end brings that default back for later tests.
  WebService::setTimeoutForTesting(300);
  server.setHang("/api/reports/submit", true);
  HttpHandler handler(&client);
  QElapsedTimer timer;
  timer.start();
  EXPECT_TRUE(awaitTask(handler.handle(Report{"other", deviceFacts(), appFacts(), "e", "s"}), 5000));
  EXPECT_LT(timer.elapsed(), 4000);
  EXPECT_EQ(server.requests().size(), 1);
  WebService::setTimeoutForTesting(0);
  EXPECT_EQ(WebService::timeoutMs(), 30000);
}

TEST_F(ErrorCatcherTest, AnEmptyServiceAddressSendsNothing) {
  WebService::setBaseUrlForTesting({});
  // An address built into the program remains when the override is taken away, and the handler
  // would then post to it, so the test stops here.
  if (!WebService::baseUrl().isEmpty()) GTEST_SKIP() << "built with a web-service address";
  HttpHandler handler(&client);
  EXPECT_TRUE(awaitTask(handler.handle(Report{"other", deviceFacts(), appFacts(), "e", "s"})));
  EXPECT_FALSE(WebService::endpoint("/api/reports/submit").has_value());
}

TEST_F(ErrorCatcherTest, AnUnawaitedFailureIsReportedAsOtherAndTheProgramGoesOn) {
  auto recorder = std::make_shared<RecordingHandler>();
  ErrorCatcher::instance().addHandler(recorder);
  // The timer suspends the task, so the exception is thrown from the event loop after runUnawaited
  // has returned. The lambda must capture nothing: its temporary object is gone by the time the
  // coroutine resumes.
  runUnawaited([]() -> QCoro::Task<void> {
    QTimer timer;
    timer.start(10);
    co_await timer;
    throw std::runtime_error("save failed");
  }());
  ASSERT_TRUE(waitUntil([&] { return recorder->reports.size() == 1; }));
  EXPECT_EQ(recorder->reports[0].type, "other");
  EXPECT_EQ(recorder->reports[0].error, "save failed");
  // The name of the exception's type stands where a trace would be.
  EXPECT_EQ(recorder->reports[0].stackTrace, "std::runtime_error");
}

TEST_F(ErrorCatcherTest, ExceptionsOfEventHandlersReachTheCatcher) {
  auto recorder = std::make_shared<RecordingHandler>();
  ErrorCatcher::instance().addHandler(recorder);
  QWidget widget;
  QEvent paint(QEvent::Paint);
  QEvent timer(QEvent::Timer);
  // Stands in for the delivery of the event, so neither event is really sent. The event's type
  // alone decides the report's type: Paint gives "ui", Timer gives "other".
  const auto throwing = []() -> bool { throw std::logic_error("bad state"); };

  EXPECT_FALSE(CatchingApplication::notifyGuarded(&widget, &paint, throwing));
  EXPECT_FALSE(CatchingApplication::notifyGuarded(&widget, &timer, throwing));
  // Without an exception the callable's own result is passed through.
  EXPECT_TRUE(CatchingApplication::notifyGuarded(&widget, &timer, [] { return true; }));

  ASSERT_TRUE(waitUntil([&] { return recorder->reports.size() == 2; }));
  EXPECT_EQ(recorder->reports[0].type, "ui");
  EXPECT_EQ(recorder->reports[0].error, "bad state");
  EXPECT_EQ(recorder->reports[0].stackTrace, "std::logic_error \nwidgets library \nwhile handling Paint for QWidget \nbad state");
  EXPECT_EQ(recorder->reports[1].type, "other");
}

TEST_F(ErrorCatcherTest, StartAppInstallsTheHandlerAndRunsTheRootView) {
  bool ran = false;
  auto recorder = std::make_shared<RecordingHandler>();
  ErrorCatcher::instance().startApp(false, recorder, [&] { ran = true; });
  EXPECT_TRUE(ran);
  // The root view has already run when startApp returns, but the handler may be added later. The
  // facts are read right after this wait, so they must be in place by the time the second handler
  // is.
  ASSERT_TRUE(waitUntil([] { return ErrorCatcher::instance().handlers().size() == 2; }));
  EXPECT_FALSE(ErrorCatcher::instance().sendReport());
  EXPECT_FALSE(ErrorCatcher::instance().deviceParameters().empty());
  const Json& app = ErrorCatcher::instance().applicationParameters();
  std::vector<std::string> keys;
  for (const auto& [key, value] : app.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "appName", "buildNumber", "packageName"}));
  EXPECT_EQ(app["appName"], "Tervik");
}

TEST_F(ErrorCatcherTest, DeviceFactsComeFromTheSystemWithoutHardwareIdentifiers) {
  ErrorCatcher::instance().loadDeviceInfo();
  const Json& facts = ErrorCatcher::instance().deviceParameters();
  for (const char* key : {"hostName", "arch", "kernelVersion", "osRelease", "activeCPUs", "memorySize"}) {
    EXPECT_TRUE(facts.contains(key)) << key;
  }
  EXPECT_FALSE(facts.contains("systemGUID"));
  // Counts stay integers in the catcher; they become strings only in the posted body.
  EXPECT_TRUE(facts["activeCPUs"].is_number_integer());
  EXPECT_TRUE(facts["memorySize"].is_number_integer());
}

TEST_F(ErrorCatcherTest, EachThreadHasItsOwnCatcherAndTheWorkerPostsTheSameFacts) {
  startCatcher(true);
  ErrorCatcher* mainCatcher = &ErrorCatcher::instance();
  ErrorCatcher* workerCatcher = nullptr;
  size_t workerHandlersAtStart = 0;
  const QString base = server.baseUrl();

  QThread worker;
  worker.start();
  QObject context;
  context.moveToThread(&worker);
  // The facts are copied on the main thread, because instance() inside the lambda gives the
  // worker's catcher. The captures by reference hold because the blocking call keeps this frame
  // waiting until the lambda returns.
  QMetaObject::invokeMethod(&context, [&, dp = mainCatcher->deviceParameters(), ap = mainCatcher->applicationParameters()] {
    workerCatcher = &ErrorCatcher::instance();
    workerHandlersAtStart = workerCatcher->handlers().size();
    // A network manager must be used in the thread it lives in, so the worker makes its own
    // instead of sharing the fixture's client.
    auto* workerClient = new QNetworkAccessManager(&context);
    awaitTask(workerCatcher->initCatcher(std::make_shared<HttpHandler>(workerClient), true, dp, ap));
    workerCatcher->_handleAsyncError("worker failed", "out", "magick");
  }, Qt::BlockingQueuedConnection);

  EXPECT_NE(workerCatcher, mainCatcher);
  EXPECT_EQ(workerHandlersAtStart, 1u);
  ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
  const Json posted = Json::parse(server.requests().front().body.toStdString());
  EXPECT_EQ(posted["type"], "magick");
  EXPECT_EQ(posted["deviceInfo"]["majorVersion"], "14");
  EXPECT_EQ(posted["appInfo"]["buildNumber"], "7");
  // Still the two from startCatcher: the worker's handler went to the worker's catcher alone.
  EXPECT_EQ(mainCatcher->handlers().size(), 2u);

  // Runs on the worker because a reset from here would reach the main thread's catcher. It comes
  // before the context dies, since the worker's handler points to a client the context owns.
  QMetaObject::invokeMethod(&context, [&] { ErrorCatcher::resetForTesting(); }, Qt::BlockingQueuedConnection);
  // An object can be moved only from the thread it lives in, so the worker hands the context back
  // while its loop still runs. The context and its child client are then destroyed on the main
  // thread.
  QMetaObject::invokeMethod(&context, [&] { context.moveToThread(QCoreApplication::instance()->thread()); },
                            Qt::BlockingQueuedConnection);
  worker.quit();
  // Destroying a QThread that is still running aborts the program.
  worker.wait();
}

TEST_F(ErrorCatcherTest, AHandlerAddedTwiceIsCalledTwice) {
  auto recorder = std::make_shared<RecordingHandler>();
  ErrorCatcher::instance().addHandler(recorder);
  ErrorCatcher::instance().addHandler(recorder);
  // Leaving out the third argument gives the type "other". Handlers are not checked for
  // duplicates, so one error yields two reports.
  ErrorCatcher::instance()._handleAsyncError("e", "s");
  ASSERT_TRUE(waitUntil([&] { return recorder->reports.size() == 2; }));
  EXPECT_EQ(recorder->reports[0].type, "other");
}

}  // namespace
