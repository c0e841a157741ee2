// The longest stall of the UI thread's event loop while the user watches the outputs page and a
// queue of 20 one-second clips runs through the converter (worker, status and progress handling,
// thumbnails, history rows, page reloads). Target: under 50 ms. Run by hand:
//   build-bench/bin/bench_ui_stall
// The probe (support/event_loop_latency_probe.h) serves any other case the same way: start it,
// run the work on the UI thread's event loop, stop it, print its summary.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "app_components.h"
#include "models/input_video.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/output_list/output_list_page.h"
#include "support/event_loop_latency_probe.h"
#include "support/timed_application.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/error_catcher/error_catcher.h"

namespace {

using namespace std::chrono_literals;

constexpr int kClips = 20;
constexpr int kRounds = 3;

void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 600000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeoutMs) return false;
    spin(2);
  }
  return true;
}

void finish(QCoro::Task<void> task) {
  bool done = false;
  auto runner = [](QCoro::Task<void> inner, bool* flag) -> QCoro::Task<void> {
    co_await std::move(inner);
    *flag = true;
  };
  runUnawaited(runner(std::move(task), &done));
  waitUntil([&] { return done; });
}

bool run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
  QProcess process;
  process.start(program, args);
  const bool ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (out) *out = process.readAllStandardOutput();
  return ok;
}

std::shared_ptr<InputVideo> probed(const QString& path) {
  QByteArray json;
  run("ffprobe", {"-v", "quiet", "-print_format", "json", "-show_format", "-show_streams", "-show_chapters", path},
      &json);
  return std::make_shared<InputVideo>(MediaInformation::fromJson(Json::parse(json.toStdString())), path);
}

void removeOutputs(const QString& dir) {
  for (const QString& name : QDir(dir).entryList({"*_(*).mp4"}, QDir::Files)) QFile::remove(QDir(dir).filePath(name));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("HOME", home.path().toUtf8());
  qputenv("XDG_DATA_HOME", (home.path() + "/share").toUtf8());
  TimedApplication app(argc, argv);
  const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
  if (!home.isValid() || ffmpeg.isEmpty()) {
    std::fprintf(stderr, "needs ffmpeg on PATH and a temporary folder\n");
    return 1;
  }
  installAppComponents();
  finish(Cache::init());
  finish(Cache::settingsBox().put("useLocalFfmpeg", ffmpeg));
  finish(Cache::settingsBox().put("useLocalMagick", "/usr/bin/convert"));
  finish(Cache::settingsBox().put("sendData", false));

  const QString inDir = home.path() + "/clips";
  QDir().mkpath(inDir);
  InputVideoList inputs;
  for (int i = 0; i < kClips; ++i) {
    const QString path = QDir(inDir).filePath(QString("clip%1.mp4").arg(i));
    run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi",
                   "-i", "sine=frequency=440:duration=1", "-shortest", "-pix_fmt", "yuv420p", path});
    inputs << probed(path);
  }

  // The outputs page on screen, as a user who watches the queue sees it.
  auto* window = new QWidget;
  TaskProvider provider;
  provider.openScreen("output");
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  ThemeProvider holder(Fh::darkSet(), window);
  TaskProviderBase::provide(window, &provider);
  auto* page = new OutputListPage(&provider, Cache::database(), &Cache::refreshNotifier(), 0ms, window);
  layout->addWidget(page);
  holder.resize(610, 620);
  holder.show();
  spin(500);  // the worker's start, the first history load

  std::vector<double> longest;
  for (int round = 0; round < kRounds; ++round) {
    int stored = 0;
    QObject context;
    EventLoopLatencyProbe probe;
    // What the UI thread was told, and when: the events just before the longest stall name it.
    std::vector<std::pair<double, QString>> timeline;
    QObject::connect(&Cache::refreshNotifier(), &RefreshNotifier::valueChanged, &context, [&] {
      ++stored;
      timeline.emplace_back(probe.elapsedMs(), QStringLiteral("history row stored"));
    });
    QObject::connect(&provider, &TaskProviderBase::statusStream, &context, [&](const TaskStatusMessage& m) {
      timeline.emplace_back(probe.elapsedMs(), QStringLiteral("status %1").arg(outputStatusText(m.status)));
    });
    QElapsedTimer timer;
    timer.start();
    probe.start();
    app.startRecording();
    provider.addToQueue(inputs, nullptr, TaskFrom::videoConverter);
    waitUntil([&] { return stored == kClips && provider.outputs.isEmpty(); });
    spin(300);  // the last reload of the page
    probe.stop();
    app.stopRecording();
    std::printf("round %d: 20-task queue with the outputs page shown, %lld ms: %s\n", round + 1,
                static_cast<long long>(timer.elapsed()), qPrintable(probe.summary()));
    const double end = probe.longestStallEndMs();
    QStringList before;
    for (const auto& [at, what] : timeline) {
      if (at <= end && at >= end - probe.longestStallMs() - 50.0) before << QStringLiteral("%1 at %2 ms").arg(what).arg(at, 0, 'f', 0);
    }
    std::printf("  longest stall ended at %.0f ms; just before it: %s\n", end,
                before.isEmpty() ? "no status or history event" : qPrintable(before.join(QStringLiteral(", "))));
    // The probe's clock started a moment before the application's: compare with a margin.
    const QStringList slow = app.slowEventsBefore(end + 5.0, probe.longestStallMs() + 10.0);
    std::printf("  slow deliveries in it: %s\n", slow.isEmpty() ? "none" : qPrintable(slow.join(QStringLiteral("; "))));
    longest.push_back(probe.longestStallMs());
    removeOutputs(inDir);
  }
  std::sort(longest.begin(), longest.end());
  std::printf("UI thread, longest stall while 20 tasks run: median of %d rounds %.1f ms (worst %.1f ms; target < 50)\n",
              kRounds, longest[longest.size() / 2], longest.back());
  provider.dispose();
  delete window;
  return 0;
}
