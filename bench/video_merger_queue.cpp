// What the merger's road adds to the ffmpeg run itself, and what its blur fit costs. Run by hand:
//   build-bench/bin/bench_video_merger_queue
//
// 1. Three 10-second 720p clips (25, 30 and 24 fps; one without sound) merged through the
//    merger's queueing operation (the page's defaults: "copy" size, blur fit, MP4) against the
//    same ffmpeg command run directly with the worker's own leading arguments. The queue's time
//    is taken to the success status (the worker probes the output first).
// 2. The same merge run directly with the blur fit and with a padding colour.
//
// Rounds alternate the ways so a busy machine weighs on each alike; medians are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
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
#include "providers/task_provider.h"
#include "providers/tools/video/video_merger_tasks.h"
#include "support/bench_helpers.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/task_helper_base.h"

namespace {

using namespace bench;

constexpr int kRounds = 3;

std::shared_ptr<InputVideo> probed(const QString& path) {
  QByteArray json;
  run("ffprobe", {"-v", "quiet", "-print_format", "json", "-show_format", "-show_streams", "-show_chapters", path},
      &json);
  return std::make_shared<InputVideo>(MediaInformation::fromJson(Json::parse(json.toStdString())), path);
}

qint64 median(std::vector<qint64> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void removeMerged(const QString& dir) {
  for (const QString& name : QDir(dir).entryList({"merged_file*"}, QDir::Files))
    QFile::remove(QDir(dir).filePath(name));
}

qint64 mergeDirectly(const InputVideoList& inputs, const QString& outDir, const QString& fit) {
  const QString out = QDir(outDir).filePath("merged_file_direct.mp4");
  const QStringList args =
      VideoMergerTasks::_getFFmpegCommand(inputs, out, VideoMergerTasks::frameSizeOf(inputs, "copy"), fit, "Auto",
                                          VideoMergerTasks::expectedDuration(inputs));
  QElapsedTimer timer;
  timer.start();
  if (!run("ffmpeg", TaskHelperBase::ffmpegTaskArguments(args))) std::fprintf(stderr, "direct merge failed\n");
  const qint64 elapsed = timer.elapsed();
  removeMerged(outDir);
  return elapsed;
}

// The queue's time to the success status; `ffmpegMs` gets the run's own time as the worker took it.
qint64 mergeThroughQueue(TaskProvider& provider, const InputVideoList& inputs, const QString& inDir, qint64* ffmpegMs) {
  bool done = false;
  QObject context;
  QObject::connect(&provider, &TaskProviderBase::statusStream, &context, [&](const TaskStatusMessage& message) {
    if (message.status == OutputStatus::success) {
      *ffmpegMs = message.timeOrZero();
      done = true;
    }
    if (message.status == OutputStatus::failed) {
      std::fprintf(stderr, "queued merge failed\n");
      done = true;
    }
  });
  QElapsedTimer timer;
  timer.start();
  provider.addToQueue(inputs, nullptr, TaskFrom::videoMerger);
  waitUntil([&] { return done; });
  const qint64 elapsed = timer.elapsed();
  waitUntil([&] { return provider.outputs.isEmpty(); });
  removeMerged(inDir);
  return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  bench::offscreenHomeIn(home.path());
  QApplication app(argc, argv);
  installAppComponents();
  const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
  if (!home.isValid() || ffmpeg.isEmpty()) {
    std::fprintf(stderr, "needs ffmpeg on PATH and a temporary folder\n");
    return 1;
  }
  finish(Cache::init());
  finish(Cache::settingsBox().put("useLocalFfmpeg", ffmpeg));
  finish(Cache::settingsBox().put("useLocalMagick", "/usr/bin/convert"));
  finish(Cache::settingsBox().put("sendData", false));

  const QString inDir = home.path() + "/clips";
  const QString directDir = home.path() + "/direct";
  QDir().mkpath(inDir);
  QDir().mkpath(directDir);
  const struct {
    const char* name;
    const char* source;
    bool tone;
  } clips[] = {{"a.mp4", "testsrc=size=1280x720:rate=25:duration=10", true},
               {"b.mp4", "testsrc2=size=1280x720:rate=30:duration=10", false},
               {"c.mp4", "smptehdbars=size=1280x720:rate=24:duration=10", true}};
  InputVideoList inputs;
  for (const auto& c : clips) {
    const QString path = QDir(inDir).filePath(c.name);
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", c.source};
    if (c.tone)
      args << "-f"
           << "lavfi"
           << "-i"
           << "sine=frequency=440:duration=10"
           << "-shortest";
    args << "-pix_fmt"
         << "yuv420p" << path;
    run("ffmpeg", args);
    inputs << probed(path);
  }

  TaskProvider provider;
  provider.openScreen("videoMerger");
  spin(500);  // the worker's start
  mergeDirectly(inputs, directDir, "blur");  // caches, encoder start-up

  std::vector<qint64> direct, queued, worker, colour;
  for (int round = 0; round < kRounds; ++round) {
    direct.push_back(mergeDirectly(inputs, directDir, "blur"));
    qint64 ffmpegMs = 0;
    queued.push_back(mergeThroughQueue(provider, inputs, inDir, &ffmpegMs));
    worker.push_back(ffmpegMs);
    colour.push_back(mergeDirectly(inputs, directDir, "#000000"));
  }
  const double d = static_cast<double>(median(direct));
  std::printf("merger, three 10 s 720p clips: direct %lld ms, queue to success %lld ms (ratio %.3f)\n", median(direct),
              median(queued), median(queued) / d);
  std::printf("  fit: blur %lld ms, colour %lld ms (blur costs %.2fx the colour fit)\n", median(direct), median(colour),
              d / static_cast<double>(median(colour)));
  for (int round = 0; round < kRounds; ++round) {
    std::printf("  round %d: direct %lld, queue %lld (its ffmpeg run as the worker timed it %lld), colour %lld\n",
                round, direct[round], queued[round], worker[round], colour[round]);
  }
  provider.dispose();
  return 0;
}
