// Measures what the task worker adds to running ffmpeg: the same 20 short encodes (1 s of test
// pattern to H.264) once through RunTaskWorker and once as plain QProcess runs in sequence.
// Prints both wall times and their ratio. Run by hand: build-bench/bin/bench_worker_overhead
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include "arun_tasks/run_task_worker.h"
#include "arun_tasks/worker_ports.h"
#include "utils/task_helper/task_helper_base.h"

namespace {

constexpr int kTasks = 20;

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

QCoro::Task<qint64> throughWorker(QString dir, QString ffmpeg, QString tag) {
  RunTaskWorker worker;
  auto status = StatusReceivePort::create();
  auto progress = ProgressReceivePort::create();
  int finished = 0;
  QObject context;
  QObject::connect(status.get(), &StatusReceivePort::received, &context, [&](const TaskStatusMessage& m) {
    if (m.status == OutputStatus::success || m.status == OutputStatus::failed) ++finished;
    if (m.status == OutputStatus::failed) std::fprintf(stderr, "worker task %s failed\n", qPrintable(m.id));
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
  while (finished < kTasks) {
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(2);
    co_await qCoro(&tick, &QTimer::timeout);
  }
  co_return timer.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (!dir.isValid() || ffmpeg.isEmpty()) {
    std::fprintf(stderr, "needs ffmpeg on PATH and a temporary folder\n");
    return 1;
  }
  direct(dir.path(), ffmpeg, QStringLiteral("warmup"), false);  // caches, encoder start-up

  const qint64 plain = direct(dir.path(), ffmpeg, QStringLiteral("direct"), false);
  const qint64 plainProbed = direct(dir.path(), ffmpeg, QStringLiteral("probed"), true);
  const qint64 worker = QCoro::waitFor(throughWorker(dir.path(), ffmpeg, QStringLiteral("worker")));

  std::printf("%d tasks: 1 s test pattern to H.264 (320x240, 25 fps)\n", kTasks);
  std::printf("direct QProcess runs:            %6lld ms\n", static_cast<long long>(plain));
  std::printf("direct runs + output probe:      %6lld ms\n", static_cast<long long>(plainProbed));
  std::printf("through the worker (incl. probe): %5lld ms\n", static_cast<long long>(worker));
  std::printf("worker / direct:                 %6.3f\n", static_cast<double>(worker) / static_cast<double>(plain));
  std::printf("worker / direct + probe:         %6.3f\n",
              static_cast<double>(worker) / static_cast<double>(plainProbed));
  return 0;
}
