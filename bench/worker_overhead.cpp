// Measures what the task worker adds to running ffmpeg: the same 20 short encodes (1 s of test
// pattern to H.264) once through RunTaskWorker and once as plain QProcess runs in sequence.
// Prints both wall times and their ratio (target: within 1.15). The worker also probes each output
// after success (part of its job, run beside the next encode), so another figure adds that probe
// to the plain runs; a last one asks the worker for a thumbnail per success, as the state holder
// does. Run by hand: build-bench/bin/bench_worker_overhead [rounds]
//
// Each way also counts the CPU time its child processes used: on a machine whose cores are all
// busy the wall times follow the CPU, and the worker's extra CPU is that of the output probes
// (an ffmpeg tool start costs about as much as a short encode here).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <sys/resource.h>

#include "utils/task_helper/task_helper_base.h"
#include "worker/run_task_worker.h"
#include "worker/worker_ports.h"

namespace {

constexpr int kTasks = 20;
int kRounds = 7;  // the first argument changes it

// CPU time (user + system) of every child process this one has waited for, in milliseconds.
double childrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

QStringList encodeArgs(const QString& output) {
  return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("testsrc=size=320x240:rate=25:duration=1"), QStringLiteral("-c:v"),
          QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), output};
}

QStringList probeArgs(const QString& path) {
  return {QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-print_format"), QStringLiteral("json"),
          QStringLiteral("-show_format"), QStringLiteral("-show_streams"), QStringLiteral("-show_chapters"), path};
}

bool runToEnd(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Plain runs in sequence, with the worker's own argument list; with `probe`, each output is
// also probed as the worker does after a success.
qint64 direct(const QString& dir, const QString& ffmpeg, const QString& tag, bool probe) {
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kTasks; ++i) {
    const QString out = QDir(dir).filePath(QStringLiteral("%1_%2.mp4").arg(tag).arg(i));
    if (!runToEnd(ffmpeg, TaskHelperBase::ffmpegTaskArguments(encodeArgs(out)))) {
      std::fprintf(stderr, "direct run %d failed\n", i);
    }
    if (probe && !runToEnd(QStringLiteral("ffprobe"), probeArgs(out))) std::fprintf(stderr, "probe %d failed\n", i);
  }
  return timer.elapsed();
}

// Built outside the coroutine: GCC 12 mishandles braced lists inside coroutine frames.
QList<RunTaskModel> encodeTasks(const QString& dir, const QString& tag) {
  QList<RunTaskModel> models;
  for (int i = 0; i < kTasks; ++i) {
    const QString out = QDir(dir).filePath(QStringLiteral("%1_%2.mp4").arg(tag).arg(i));
    models << RunTaskModel(QStringLiteral("%1_%2").arg(tag).arg(i),
                           {RunTaskArgs(encodeArgs(out), std::chrono::seconds(1), out)}, out, {}, false, false);
  }
  return models;
}

QCoro::Task<void> thumbnail(RunTaskWorker* worker, QString output, int* done) {
  co_await worker->generateThumbnail(output, output + QStringLiteral(".jpg"));
  ++*done;
}

QCoro::Task<qint64> throughWorker(QString dir, QString ffmpeg, QString tag, bool thumbnails = false) {
  RunTaskWorker worker;
  auto status = StatusReceivePort::create();
  auto progress = ProgressReceivePort::create();
  int finished = 0;
  int pictures = 0;
  QObject context;
  QObject::connect(status.get(), &StatusReceivePort::received, &context, [&](const TaskStatusMessage& m) {
    if (m.status == OutputStatus::success || m.status == OutputStatus::failed) ++finished;
    if (m.status == OutputStatus::failed) std::fprintf(stderr, "worker task %s failed\n", qPrintable(m.id));
    if (thumbnails && m.status == OutputStatus::success && m.outputPath) {
      [[maybe_unused]] auto picture = thumbnail(&worker, *m.outputPath, &pictures);
    }
  });
  const QString magick = QStringLiteral("/usr/bin/convert");
  ProgressSendPort progressEnd = progress->sendPort();
  StatusSendPort statusEnd = status->sendPort();
  Json noFacts = Json::object();
  co_await worker.init(dir, dir, ffmpeg, magick, std::move(progressEnd), std::move(statusEnd), noFacts, noFacts,
                       false);
  const QList<RunTaskModel> models = encodeTasks(dir, tag);
  QElapsedTimer timer;
  timer.start();
  co_await worker.addTasks(models);
  co_await worker.runAsync();
  while (finished < kTasks || (thumbnails && pictures < kTasks)) {
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(2);
    co_await tick;
  }
  co_return timer.elapsed();
}

qint64 median(std::vector<qint64> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round's line as it comes, also into a file
  QCoreApplication app(argc, argv);
  if (argc > 1) kRounds = std::max(1, std::atoi(argv[1]));
  QTemporaryDir dir;
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (!dir.isValid() || ffmpeg.isEmpty()) {
    std::fprintf(stderr, "needs ffmpeg on PATH and a temporary folder\n");
    return 1;
  }
  direct(dir.path(), ffmpeg, QStringLiteral("warmup"), false);  // caches, encoder start-up

  // Rounds alternate the three ways, so a busy machine weighs on each alike; medians are shown.
  std::vector<qint64> plain, plainProbed, worker, workerPictures;
  std::vector<qint64> plainCpu, probedCpu, workerCpu;
  for (int round = 0; round < kRounds; ++round) {
    const QString tag = QStringLiteral("r%1").arg(round);
    double cpu = childrenCpuMs();
    plain.push_back(direct(dir.path(), ffmpeg, tag + QStringLiteral("direct"), false));
    plainCpu.push_back(static_cast<qint64>(childrenCpuMs() - cpu));
    cpu = childrenCpuMs();
    worker.push_back(QCoro::waitFor(throughWorker(dir.path(), ffmpeg, tag + QStringLiteral("worker"))));
    workerCpu.push_back(static_cast<qint64>(childrenCpuMs() - cpu));
    cpu = childrenCpuMs();
    plainProbed.push_back(direct(dir.path(), ffmpeg, tag + QStringLiteral("probed"), true));
    probedCpu.push_back(static_cast<qint64>(childrenCpuMs() - cpu));
    workerPictures.push_back(
        QCoro::waitFor(throughWorker(dir.path(), ffmpeg, tag + QStringLiteral("pictures"), true)));
    std::printf("round %d: direct %lld ms, worker %lld ms, direct + probe %lld ms, worker + thumbnails %lld ms\n",
                round + 1, static_cast<long long>(plain.back()), static_cast<long long>(worker.back()),
                static_cast<long long>(plainProbed.back()), static_cast<long long>(workerPictures.back()));
  }
  const qint64 p = median(plain), pp = median(plainProbed), w = median(worker), wp = median(workerPictures);
  const qint64 pc = median(plainCpu), ppc = median(probedCpu), wc = median(workerCpu);

  std::printf("%d tasks: 1 s test pattern to H.264 (320x240, 25 fps); median of %d rounds\n", kTasks, kRounds);
  std::printf("direct QProcess runs:             %6lld ms\n", static_cast<long long>(p));
  std::printf("direct runs + output probe:       %6lld ms\n", static_cast<long long>(pp));
  std::printf("through the worker (incl. probe): %6lld ms\n", static_cast<long long>(w));
  std::printf("worker / direct:                  %6.3f\n", static_cast<double>(w) / static_cast<double>(p));
  // Each round's two runs were taken close together: their ratio shakes off a load that drifts
  // between rounds better than the ratio of the medians.
  std::vector<double> paired;
  for (size_t i = 0; i < plain.size(); ++i) {
    paired.push_back(static_cast<double>(worker[i]) / static_cast<double>(plain[i]));
  }
  std::sort(paired.begin(), paired.end());
  const double pairedMedian = paired.size() % 2 ? paired[paired.size() / 2]
                                                : (paired[paired.size() / 2 - 1] + paired[paired.size() / 2]) / 2;
  std::printf("worker / direct, median of rounds: %6.3f\n", pairedMedian);
  std::printf("worker / direct + probe:          %6.3f\n", static_cast<double>(w) / static_cast<double>(pp));
  std::printf("worker + thumbnail per success:   %6lld ms (/ direct %.3f)\n", static_cast<long long>(wp),
              static_cast<double>(wp) / static_cast<double>(p));
  std::printf("child CPU: direct %lld ms, direct + probe %lld ms, worker %lld ms (worker / direct %.3f)\n",
              static_cast<long long>(pc), static_cast<long long>(ppc), static_cast<long long>(wc),
              static_cast<double>(wc) / static_cast<double>(pc));
  return 0;
}
