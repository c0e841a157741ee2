// What the image converter's road adds to ImageMagick itself. Run by hand:
//   build-bench/bin/bench_image_converter_queue
//
// 1. Converting: 100 small PNG pictures through the image converter's queue (addToQueue with
//    its defaults changed to JPG, beside the input) against the same `convert` commands run one
//    after another. The queue's time runs to the last history row stored.
// 2. Adding 100 pictures to the converter's page (identify reads each size) against the same
//    identify commands run directly. The page's add keeps its loading card 500 ms by design.
//
// Rounds alternate the two ways so a busy machine weighs on each alike; medians are printed, the
// converter's beside the program's own CPU per picture. Each conversion round also prints its CPU
// per picture, of this process and of the tools it ran: where no core is free, work that runs
// beside the next task is paid for in full.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <type_traits>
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
#include <sys/resource.h>

#include "app_components.h"
#include "models/input_image.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "support/bench_helpers.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/image_size_reader.h"
#include "utils/task_helper/task_helper.h"

namespace {

using namespace bench;

constexpr int kPictures = 100;
constexpr int kRounds = 3;

// CPU time (user + system) in ms of this process's threads and of its reaped children: on a
// busy machine a way costs what it burns, not only what it waits.
struct CpuUse {
  double selfMs = 0;
  double childrenMs = 0;
};

double cpuMsOf(int who) {
  rusage use{};
  getrusage(who, &use);
  const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1000.0 + double(t.tv_usec) / 1000.0; };
  return ms(use.ru_utime) + ms(use.ru_stime);
}

CpuUse cpuNow() { return {cpuMsOf(RUSAGE_SELF), cpuMsOf(RUSAGE_CHILDREN)}; }

// One way's figures of a round: wall time, and CPU per picture of this process and of its tools.
struct Measured {
  qint64 ms = 0;
  double appCpuMs = 0;
  double toolsCpuMs = 0;
};

Measured measuredSince(const char* what, qint64 ms, const CpuUse& start) {
  const CpuUse now = cpuNow();
  const Measured m{ms, (now.selfMs - start.selfMs) / kPictures, (now.childrenMs - start.childrenMs) / kPictures};
  std::printf("  %s CPU per picture: app %.1f ms, tools %.1f ms\n", what, m.appCpuMs, m.toolsCpuMs);
  return m;
}

template <class T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void removeOutputs(const QString& dir) {
  for (const QString& name : QDir(dir).entryList({"*.jpg"}, QDir::Files)) QFile::remove(QDir(dir).filePath(name));
}

InputImageList inputsFor(const QStringList& paths) {
  InputImageList inputs;
  for (const QString& path : paths) inputs << std::make_shared<InputImage>(path, QFileInfo(path).size(), 320, 240, "png");
  return inputs;
}

Measured convertDirectly(const InputImageList& inputs, const QString& dir) {
  const CpuUse cpu = cpuNow();
  QElapsedTimer timer;
  timer.start();
  for (const auto& input : inputs) {
    const QString out = QDir(dir).filePath(QFileInfo(input->path).completeBaseName() + "_(1).jpg");
    QStringList args = ImageConverterTasks::_getConvertArgs(*input, out);
    args.removeFirst();  // the word "convert" is the program here
    if (!run("/usr/bin/convert", args)) std::fprintf(stderr, "direct run failed\n");
  }
  const Measured m = measuredSince("direct", timer.elapsed(), cpu);
  removeOutputs(dir);
  return m;
}

Measured convertThroughQueue(TaskProvider& provider, const InputImageList& inputs, const QString& dir) {
  int ended = 0;
  qint64 firstRunning = -1;
  qint64 lastSuccess = -1;
  const CpuUse cpu = cpuNow();
  QElapsedTimer timer;
  QObject context;
  // Woken by the last task's end rather than polling, whose own wake-ups would count as the
  // program's CPU.
  QEventLoop allEnded;
  QObject::connect(&provider, &TaskProviderBase::statusStream, &context, [&](const TaskStatusMessage& message) {
    if (message.status == OutputStatus::running && firstRunning < 0) firstRunning = timer.elapsed();
    if (message.status == OutputStatus::failed) std::fprintf(stderr, "queued task failed\n");
    if (message.status != OutputStatus::success && message.status != OutputStatus::failed) return;
    if (++ended == kPictures) {
      lastSuccess = timer.elapsed();
      allEnded.quit();
    }
  });
  timer.start();
  provider.addToQueue(inputs, nullptr, TaskFrom::imageConverter);
  if (ended < kPictures) allEnded.exec();
  waitUntil([&] { return provider.outputs.isEmpty() && provider.queuedCount == 0; });
  const qint64 elapsed = timer.elapsed();
  // Where the time goes: queueing until the first task runs, the worker's runs, the history tail.
  std::printf("  queue: first task running at %lld ms, last success at %lld ms, last row stored at %lld ms\n",
              static_cast<long long>(firstRunning), static_cast<long long>(lastSuccess),
              static_cast<long long>(elapsed));
  const Measured m = measuredSince("queue", elapsed, cpu);
  removeOutputs(dir);
  return m;
}

qint64 sizesDirectly(const QStringList& paths) {
  QElapsedTimer timer;
  timer.start();
  for (const QString& path : paths) run("/usr/bin/identify", ImageSizeReader::identifyArguments(path));
  return timer.elapsed();
}

qint64 addThroughPage(TaskProvider& provider, const QStringList& paths) {
  provider.inputImages.erase("imageConverter");
  QElapsedTimer timer;
  timer.start();
  finish(provider.addInputImages(paths, nullptr));
  if (provider.inputImages["imageConverter"].size() != kPictures) std::fprintf(stderr, "not every picture was added\n");
  return timer.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  bench::offscreenHomeIn(home.path());
  QApplication app(argc, argv);
  installAppComponents();
  const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
  finish(Cache::init());
  finish(Cache::settingsBox().put("useLocalFfmpeg", ffmpeg));
  finish(Cache::settingsBox().put("useLocalMagick", "/usr/bin/convert"));
  finish(Cache::settingsBox().put("sendData", false));
  finish(TaskHelper::instance().initialize(home.path() + "/share", ffmpeg, "/usr/bin/convert", QDir::tempPath()));

  const QString dir = home.path() + "/pictures";
  QDir().mkpath(dir);
  QStringList paths;
  for (int i = 0; i < kPictures; ++i) {
    const QString path = QDir(dir).filePath(QString("picture_%1.png").arg(i, 3, 10, QChar('0')));
    run("/usr/bin/convert", {"-size", "320x240", QString("plasma:fractal"), "-seed", QString::number(i), path});
    paths << path;
  }
  auto provider = std::make_unique<TaskProvider>(std::make_shared<RecordingFeedback>());
  provider->openScreen("imageConverter");
  provider->tool<ImageConverterTasks>()->defaults.formatConvertTo = "jpg";
  const InputImageList inputs = inputsFor(paths);

  std::vector<Measured> direct, queued;
  std::vector<qint64> identified, added;
  for (int round = 0; round < kRounds; ++round) {
    direct.push_back(convertDirectly(inputs, dir));
    queued.push_back(convertThroughQueue(*provider, inputs, dir));
    identified.push_back(sizesDirectly(paths));
    added.push_back(addThroughPage(*provider, paths));
    std::printf("round %d: convert direct %lld ms, queue %lld ms; identify direct %lld ms, page add %lld ms\n", round + 1,
                static_cast<long long>(direct.back().ms), static_cast<long long>(queued.back().ms),
                static_cast<long long>(identified.back()), static_cast<long long>(added.back()));
  }
  const auto medianOf = [](const std::vector<Measured>& rounds, auto field) {
    std::vector<std::remove_cvref_t<decltype(rounds.front().*field)>> values;
    for (const Measured& m : rounds) values.push_back(m.*field);
    return median(values);
  };
  const qint64 queueMs = medianOf(queued, &Measured::ms);
  const qint64 directMs = medianOf(direct, &Measured::ms);
  std::printf("%d pictures, medians of %d rounds:\n", kPictures, kRounds);
  // The program's own CPU per picture beside the ratio: less sensitive to a busy machine than
  // the wall time, so a regression of the program's work shows in one run.
  std::printf("  converter queue %lld ms vs convert directly %lld ms: ratio %.3f; app CPU per picture %.2f ms "
              "(direct %.2f ms)\n",
              static_cast<long long>(queueMs), static_cast<long long>(directMs), double(queueMs) / double(directMs),
              medianOf(queued, &Measured::appCpuMs), medianOf(direct, &Measured::appCpuMs));
  std::printf("  page add %lld ms vs identify directly %lld ms: ratio %.3f (the add's card stays 500 ms)\n",
              static_cast<long long>(median(added)), static_cast<long long>(median(identified)),
              double(median(added)) / double(median(identified)));
  provider.reset();
  return 0;
}
