// What the video converter's road adds to ffmpeg and ffprobe themselves. Run by hand:
//   build-bench/bin/bench_video_converter_queue [rounds, default 5]
//
// 1. Queueing: 20 one-second clips through the converter's queueing operation (addToQueue with
//    the converter's defaults: MP4, H.264, beside the input) against the same 20 ffmpeg commands
//    run one after another with the worker's own leading arguments. The queue's time is taken
//    to the last success status and again to the last history row stored (after each success
//    the state holder probes the output, makes its thumbnail and stores the row).
// Adding files to a page has its own program: bench_input_adding.
//
// Rounds alternate the two ways so a busy machine weighs on each alike; each round's ratios are
// printed as it ends, then the medians.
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
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "app_components.h"
#include "models/input_video.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "support/bench_helpers.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/task_helper_base.h"
#include "worker/run_task.h"

namespace {

using namespace bench;

constexpr int kClips = 20;

std::shared_ptr<InputVideo> probed(const QString& path) {
  QByteArray json;
  run("ffprobe", probeArgs(path), &json);
  return std::make_shared<InputVideo>(MediaInformation::fromJson(Json::parse(json.toStdString())), path);
}

qint64 median(std::vector<qint64> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void removeOutputs(const QString& dir) {
  for (const QString& name : QDir(dir).entryList({"*_(*).mp4", "*_(*).mp4.jpg"}, QDir::Files)) {
    QFile::remove(QDir(dir).filePath(name));
  }
}

enum class After { nothing, probe, probeAndThumbnail };

// The converter's own argument lists, run one after another as the worker runs them; then, as
// asked, each output is probed (the worker does so before it reports a success) and gets its
// thumbnail (the state holder's part after a success).
qint64 convertDirectly(const InputVideoList& inputs, const QString& outDir, After after = After::nothing) {
  QElapsedTimer timer;
  timer.start();
  for (const auto& input : inputs) {
    const QString out = QDir(outDir).filePath(QFileInfo(input->path).completeBaseName() + "_(1).mp4");
    const QStringList args = VideoConverterTasks::_getConvertCommand(*input, out, "copy", "H264");
    if (!run("ffmpeg", TaskHelperBase::ffmpegTaskArguments(args))) std::fprintf(stderr, "direct run failed\n");
    if (after == After::nothing) continue;
    run("ffprobe", probeArgs(out));
    if (after == After::probe) continue;
    QStringList thumbnail{"-y", "-y"};
    thumbnail << RunTask::thumbnailArguments(out, out + ".jpg", std::chrono::seconds(1), 40, 200);
    run("ffmpeg", thumbnail);
  }
  const qint64 elapsed = timer.elapsed();
  removeOutputs(outDir);
  return elapsed;
}

struct QueueTimes {
  qint64 lastSuccess = 0;
  qint64 lastStored = 0;
};

QueueTimes convertThroughQueue(TaskProvider& provider, const InputVideoList& inputs, const QString& inDir) {
  int successes = 0;
  QObject context;
  QObject::connect(&provider, &TaskProviderBase::statusStream, &context, [&](const TaskStatusMessage& message) {
    if (message.status == OutputStatus::success) ++successes;
    if (message.status == OutputStatus::failed) std::fprintf(stderr, "queued task failed\n");
  });
  QueueTimes times;
  QElapsedTimer timer;
  timer.start();
  provider.addToQueue(inputs, nullptr, TaskFrom::videoConverter);
  waitUntil([&] { return successes == kClips; });
  times.lastSuccess = timer.elapsed();
  waitUntil([&] { return provider.outputs.isEmpty() && provider.queuedCount == 0; });
  times.lastStored = timer.elapsed();
  removeOutputs(inDir);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round's line as it comes, also into a file
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  QTemporaryDir home;
  bench::offscreenHomeIn(home.path());
  QApplication app(argc, argv);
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
  const QString directDir = home.path() + "/direct";
  QDir().mkpath(inDir);
  QDir().mkpath(directDir);
  InputVideoList inputs;
  for (int i = 0; i < kClips; ++i) {
    const QString path = QDir(inDir).filePath(QString("clip%1.mp4").arg(i));
    run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi",
                   "-i", "sine=frequency=440:duration=1", "-shortest", "-pix_fmt", "yuv420p", path});
    inputs << probed(path);
  }
  TaskProvider provider;
  provider.openScreen("videoConverter");
  spin(500);  // the worker's start
  convertDirectly(inputs, directDir);  // caches, encoder start-up

  std::vector<qint64> direct, directProbed, directRoad, queued, stored;
  for (int round = 0; round < rounds; ++round) {
    direct.push_back(convertDirectly(inputs, directDir));
    directProbed.push_back(convertDirectly(inputs, directDir, After::probe));
    directRoad.push_back(convertDirectly(inputs, directDir, After::probeAndThumbnail));
    const QueueTimes times = convertThroughQueue(provider, inputs, inDir);
    queued.push_back(times.lastSuccess);
    stored.push_back(times.lastStored);
    const auto ratio = [](qint64 a, qint64 b) {
      return static_cast<double>(a) / static_cast<double>(std::max<qint64>(1, b));
    };
    std::printf(
        "round %d: direct %lld ms, with probe %lld ms, with probe and thumbnail %lld ms; queue to last success "
        "%lld ms (ratio %.3f to direct, %.3f to direct with probe), to last history row %lld ms (ratio %.3f to "
        "direct with probe and thumbnail)\n",
        round + 1, direct.back(), directProbed.back(), directRoad.back(), times.lastSuccess,
        ratio(times.lastSuccess, direct.back()), ratio(times.lastSuccess, directProbed.back()), times.lastStored,
        ratio(times.lastStored, directRoad.back()));
  }
  std::printf("medians of %d rounds:\n", rounds);
  const double d = static_cast<double>(median(direct));
  std::printf("converter, %d clips: direct %lld ms, queue to last success %lld ms (ratio %.3f), "
              "to last history row %lld ms (ratio %.3f)\n",
              kClips, median(direct), median(queued), median(queued) / d, median(stored), median(stored) / d);
  const double p = static_cast<double>(median(directProbed));
  std::printf("  direct with the worker's output probe: %lld ms; queue to last success against it: ratio %.3f\n",
              median(directProbed), median(queued) / p);
  const double r = static_cast<double>(median(directRoad));
  std::printf("  direct with the output probe and thumbnail of each success: %lld ms; queue to last history row "
              "against it: ratio %.3f\n",
              median(directRoad), median(stored) / r);
  provider.dispose();
  return 0;
}
