// The longest stall of the UI thread's event loop (target: under 50 ms) in two cases, run by hand:
//   build-bench/bin/bench_ui_stall [queue|add]   (both without an argument)
// queue: the user watches the outputs page while a queue of 20 one-second clips runs through the
//   converter (worker, status and progress handling, thumbnails, history rows, page reloads).
// add:   100 files are dropped on the video converter's page on screen (probes, the page's
//   rebuild with 100 tiles, thumbnails arriving one by one).
// type:  a four-digit width is typed, key by key, into the video resizer's page with 500 inputs
//   and one file's individual options open: the UI thread's time per key (run with `type`).
// The probe (support/event_loop_latency_probe.h) serves any other case the same way: start it,
// run the work on the UI thread's event loop, stop it, print its summary.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include "models/input_video.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "app_components.h"
#include "screens/output_list/output_list_page.h"
#include "support/bench_helpers.h"
#include "support/event_loop_latency_probe.h"
#include "support/timed_application.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/accent_line_edit.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tool_page.h"
#include "widgets/numeric_text_field.h"
#include "widgets/my_sliver_navigation_bar.h"

namespace {

using namespace std::chrono_literals;
using bench::finish;
using bench::run;
using bench::spin;
using bench::waitUntil;

constexpr int kClips = 20;
constexpr int kFiles = 100;
int kRounds = 3;  // the second argument changes it

std::shared_ptr<InputVideo> probed(const QString& path) {
  QByteArray json;
  run("ffprobe", bench::probeArgs(path), &json);
  return std::make_shared<InputVideo>(MediaInformation::fromJson(Json::parse(json.toStdString())), path);
}

void removeOutputs(const QString& dir) {
  for (const QString& name : QDir(dir).entryList({"*_(*).mp4"}, QDir::Files)) QFile::remove(QDir(dir).filePath(name));
}

// The slow deliveries inside the longest stall, as the timed application recorded them, and the
// slowest outermost deliveries of the whole round (the UI thread's own longest pieces of work).
void printSlowDeliveries(const TimedApplication& app, const EventLoopLatencyProbe& probe) {
  // The probe's clock started a moment before the application's: compare with a margin.
  const QStringList slow = app.slowEventsBefore(probe.longestStallEndMs() + 5.0, probe.longestStallMs() + 10.0);
  std::printf("  slow deliveries in it: %s\n", slow.isEmpty() ? "none" : qPrintable(slow.join(QStringLiteral("; "))));
  std::vector<TimedApplication::SlowEvent> outermost;
  for (const auto& e : app.slowEvents()) {
    if (e.depth == 0) outermost.push_back(e);
  }
  std::sort(outermost.begin(), outermost.end(), [](const auto& a, const auto& b) { return a.tookMs > b.tookMs; });
  QStringList top;
  for (size_t i = 0; i < std::min<size_t>(4, outermost.size()); ++i) {
    top << QStringLiteral("%1 (%2 ms at %3 ms)")
               .arg(outermost[i].what)
               .arg(outermost[i].tookMs, 0, 'f', 1)
               .arg(outermost[i].atMs, 0, 'f', 0);
  }
  std::printf("  slowest deliveries of the round: %s\n",
              top.isEmpty() ? "none over 16 ms" : qPrintable(top.join(QStringLiteral("; "))));
}

// Times every paint of the navigation bar and tells the paints that made its blurred backdrop
// from those that drew the kept one (each paint made it before the backdrop was kept).
class BarPaintTimer : public QObject {
 public:
  explicit BarPaintTimer(MySliverNavigationBar* bar) : _bar(bar) { bar->installEventFilter(this); }
  void reset() { _figures = Figures{}; }
  struct Figures {
    int paints = 0;
    int made = 0;
    double madeMs = 0;
    double keptMs = 0;
    double longestMadeMs = 0;
  };
  const Figures& figures() const { return _figures; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != _bar || event->type() != QEvent::Paint || _inside) return false;
    _inside = true;
    const int before = _bar->backdropRenderCount();
    QElapsedTimer timer;
    timer.start();
    static_cast<QObject*>(_bar)->event(event);  // the bar's own paint, timed
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    _inside = false;
    ++_figures.paints;
    if (_bar->backdropRenderCount() != before) {
      ++_figures.made;
      _figures.madeMs += ms;
      _figures.longestMadeMs = std::max(_figures.longestMadeMs, ms);
    } else {
      _figures.keptMs += ms;
    }
    return true;
  }

 private:
  MySliverNavigationBar* _bar;
  bool _inside = false;
  Figures _figures;
};

// The outputs page on screen while a queue of 20 clips runs; the median longest stall.
double queueCase(TimedApplication& app, const QString& inDir) {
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
  BarPaintTimer barPaints(page->navigationBar());

  std::vector<double> longest;
  std::vector<double> deliveries;
  std::vector<double> busy;  // the most CPU the UI thread used between two ticks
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
    barPaints.reset();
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
    printSlowDeliveries(app, probe);
    std::printf("  longest single event delivery: %.1f ms\n", app.longestDeliveryMs());
    const BarPaintTimer::Figures& bar = barPaints.figures();
    std::printf("  navigation bar: %d paints, %d made the backdrop (%.1f ms each on average, longest %.1f ms), "
                "%d drew the kept one (%.2f ms each)\n",
                bar.paints, bar.made, bar.made ? bar.madeMs / bar.made : 0.0, bar.longestMadeMs, bar.paints - bar.made,
                bar.paints > bar.made ? bar.keptMs / (bar.paints - bar.made) : 0.0);
    longest.push_back(probe.longestStallMs());
    deliveries.push_back(app.longestDeliveryMs());
    busy.push_back(probe.longestBusyMs());
    removeOutputs(inDir);
  }
  std::printf("queue: longest single event delivery, median of %d rounds: %.1f ms\n", kRounds,
              bench::median(deliveries));
  std::printf("queue: most UI-thread CPU between two ticks, median of %d rounds: %.1f ms\n", kRounds,
              bench::median(busy));
  provider.dispose();
  delete window;
  return bench::median(longest);
}

// 100 files dropped on the video converter's page on screen; the median longest stall from the
// drop to the last thumbnail.
double addCase(TimedApplication& app, const QString& dir) {
  const QString first = QDir(dir).filePath("file0.mp4");
  run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi",
                 "-i", "sine=frequency=440:duration=1", "-shortest", "-pix_fmt", "yuv420p", first});
  QStringList paths{first};
  for (int i = 1; i < kFiles; ++i) {
    paths << QDir(dir).filePath(QString("file%1.mp4").arg(i));
    QFile::copy(first, paths.back());
  }

  TaskProvider provider;
  provider.openScreen("videoConverter");
  auto* window = new QWidget;
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  ThemeProvider holder(Fh::darkSet(), window);
  TaskProviderBase::provide(window, &provider);
  auto* page = qobject_cast<InputToolPage*>(provider.getCurrentScreen("videoConverter", window));
  if (!page) {
    std::fprintf(stderr, "no video converter page\n");
    return -1;
  }
  layout->addWidget(page);
  holder.resize(1000, 700);
  holder.show();
  spin(500);  // the worker's start

  std::vector<double> longest;
  std::vector<double> deliveries;
  std::vector<double> busy;  // the most CPU the UI thread used between two ticks
  for (int round = 0; round < kRounds; ++round) {
    provider.removeInputVideo(provider.inputVideos["videoConverter"]);
    spin(300);
    EventLoopLatencyProbe probe;
    // When the list arrived and when the thumbnails did: the stall's place among them.
    double listedAt = -1;
    double lastPictureAt = -1;
    QElapsedTimer timer;
    timer.start();
    probe.start();
    app.startRecording();
    page->dropFiles(paths);
    waitUntil([&] {
      const InputVideoList& list = provider.inputVideos["videoConverter"];
      if (listedAt < 0 && list.size() == kFiles) listedAt = probe.elapsedMs();
      return list.size() == kFiles &&
             std::all_of(list.begin(), list.end(), [](const auto& input) { return input->thumbnailPath.has_value(); });
    });
    lastPictureAt = probe.elapsedMs();
    spin(300);  // the last tiles' pictures
    probe.stop();
    app.stopRecording();
    std::printf("round %d: 100 files dropped on the converter page, %lld ms: %s\n", round + 1,
                static_cast<long long>(timer.elapsed()), qPrintable(probe.summary()));
    std::printf("  list complete at %.0f ms, last thumbnail at %.0f ms, longest stall ended at %.0f ms\n", listedAt,
                lastPictureAt, probe.longestStallEndMs());
    printSlowDeliveries(app, probe);
    std::printf("  longest single event delivery: %.1f ms\n", app.longestDeliveryMs());
    longest.push_back(probe.longestStallMs());
    deliveries.push_back(app.longestDeliveryMs());
    busy.push_back(probe.longestBusyMs());
  }
  std::printf("add: longest single event delivery, median of %d rounds: %.1f ms\n", kRounds,
              bench::median(deliveries));
  std::printf("add: most UI-thread CPU between two ticks, median of %d rounds: %.1f ms\n", kRounds,
              bench::median(busy));
  provider.dispose();
  delete page;
  delete window;
  return bench::median(longest);
}

// Four digits typed into the resizer page's width field, 500 inputs listed and one file's panel
// open; the UI thread's time from each key press until its posted work (deferred deletes
// included) is done. Answers the median time per key in ms.
double typeCase(const QString& dir) {
  constexpr int kTypedInputs = 500;
  const QString file = QDir(dir).filePath("typed.mp4");
  run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-pix_fmt",
                 "yuv420p", file});
  const std::shared_ptr<InputVideo> probe = probed(file);
  TaskProvider provider;
  InputVideoList inputs;
  for (int i = 0; i < kTypedInputs; ++i) {
    inputs << std::make_shared<InputVideo>(probe->mediaInformation, file);
    inputs.back()->thumbnailPath = QString();
  }
  provider.inputVideos["videoResizer"] = inputs;
  provider.openScreen("videoResizer");
  auto* window = new QWidget;
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  ThemeProvider holder(Fh::darkSet(), window);
  TaskProviderBase::provide(window, &provider);
  auto* page = qobject_cast<InputToolPage*>(provider.getCurrentScreen("videoResizer", window));
  if (!page) {
    std::fprintf(stderr, "no video resizer page\n");
    return -1;
  }
  layout->addWidget(page);
  holder.resize(1000, 700);
  holder.show();
  spin(500);
  if (auto* tile = page->findChild<InputFileTile*>()) tile->setExpanded(true);
  spin(200);

  std::vector<double> perKey;
  for (int round = 0; round < kRounds * 5; ++round) {
    auto* field = page->findChild<NumericTextField*>(QStringLiteral("widthField"));
    if (!field) {
      std::fprintf(stderr, "no width field\n");
      return -1;
    }
    field->editor()->setFocus();
    field->editor()->selectAll();
    spin(50);
    for (const char digit : QByteArray("1280")) {
      // The field may have been made anew by the last key: type into the one shown now.
      field = page->findChild<NumericTextField*>(QStringLiteral("widthField"));
      QWidget* target = QApplication::focusWidget();
      if (!target) target = field->editor();
      QElapsedTimer timer;
      timer.start();
      QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (digit - '0'), Qt::NoModifier, QString(QChar(digit)));
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (digit - '0'), Qt::NoModifier, QString(QChar(digit)));
      QApplication::sendEvent(target, &release);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      perKey.push_back(timer.nsecsElapsed() / 1e6);
    }
    spin(20);
  }
  std::sort(perKey.begin(), perKey.end());
  std::printf("type: %zu keys into the width field, 500 inputs, one panel open: median %.2f ms per key, "
              "longest %.2f ms\n",
              perKey.size(), bench::median(perKey), perKey.back());
  provider.dispose();
  delete page;
  delete window;
  return bench::median(perKey);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round's line as it comes, also into a file
  QTemporaryDir home;
  bench::offscreenHomeIn(home.path());
  TimedApplication app(argc, argv);
  const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (argc > 2) kRounds = std::max(1, std::atoi(argv[2]));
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

  double queued = -1;
  double added = -1;
  if (which.isEmpty() || which == "queue") {
    const QString dir = home.path() + "/clips";
    QDir().mkpath(dir);
    queued = queueCase(app, dir);
  }
  if (which.isEmpty() || which == "add") {
    const QString dir = home.path() + "/many";
    QDir().mkpath(dir);
    added = addCase(app, dir);
  }
  if (which == "type") {
    const QString dir = home.path() + "/typed";
    QDir().mkpath(dir);
    typeCase(dir);
    return 0;
  }
  if (queued >= 0) {
    std::printf("UI thread, longest stall while 20 tasks run: median of %d rounds %.1f ms (target < 50)\n", kRounds,
                queued);
  }
  if (added >= 0) {
    std::printf("UI thread, longest stall while 100 files are added: median of %d rounds %.1f ms (target < 50)\n",
                kRounds, added);
  }
  return 0;
}
