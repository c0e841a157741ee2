// Measures the audio trim editor's waveform: extracting it for a 10-minute audio file through
// the cache loader against the bare ffmpeg command it wraps (target: ratio close to 1), opening it
// again from the cache, and the painter's frame time while scrolling the whole 10-minute
// waveform at the closest zoom (target: under one 60 Hz frame, 16.7 ms).
// Run by hand: build/bin/bench_trim_waveform
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "models/kd_tree.h"
#include "models/waveform_cache.h"
#include "utils/task_helper/run_stop.h"
#include "utils/task_helper/task_helper.h"
#include "widgets/trim/waveform_painter.h"

namespace {

using namespace std::chrono_literals;



// CPU time of this thread in milliseconds: on a loaded machine the wall time mostly measures
// waiting for a core, this measures the painting itself.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Runs `task` on the event loop to its end.
template <class T>
T await(QCoro::Task<T> task) {
  std::optional<T> result;
  bool done = false;
  auto runner = [&]() -> QCoro::Task<void> {
    result.emplace(co_await std::move(task));
    done = true;
  };
  QCoro::Task<void> running = runner();
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return std::move(*result);
}

QCoro::Task<bool> initialize(QString support) {
  QCoro::Task<void> init = TaskHelper::instance().initialize(support, "ffmpeg", "convert", QDir::tempPath());
  co_await std::move(init);
  co_return true;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  const QString audio = dir.filePath("ten_minutes.mp3");
  if (QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                   "sine=frequency=440:sample_rate=44100:duration=600,volume='0.2+0.8*abs(sin(t/3))':eval=frame",
                                   "-b:a", "128k", audio}) != 0) {
    std::fprintf(stderr, "could not make the audio file\n");
    return 1;
  }
  TaskHelper& helper = TaskHelper::instance();
  await(initialize(dir.filePath("support")));

  // TERVIK_BENCH_ROUNDS overrides the number of extraction rounds (default 5).
  const int kRounds = qEnvironmentVariableIntValue("TERVIK_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("TERVIK_BENCH_ROUNDS") : 5;
  std::vector<double> loader, bare, cached;
  std::size_t sampleCount = 0;
  std::vector<WaveformData> samples;
  for (int round = 0; round < kRounds; ++round) {
    QDir(*helper.thumbnailsDir).removeRecursively();
    QDir().mkpath(*helper.thumbnailsDir);
    QElapsedTimer timer;
    timer.start();
    samples = await(WaveformCache::load(audio, 600s, std::make_shared<RunStop>()));
    loader.push_back(timer.nsecsElapsed() / 1e6);
    sampleCount = samples.size();

    timer.restart();
    samples = await(WaveformCache::load(audio, 600s, std::make_shared<RunStop>()));
    cached.push_back(timer.nsecsElapsed() / 1e6);

    QProcess process;
    QStringList args{"-y", "-y"};
    args += WaveformCache::extractionArguments(audio, 600s);
    timer.restart();
    process.start("ffmpeg", args);
    process.waitForFinished(-1);
    process.readAllStandardOutput();
    process.readAllStandardError();
    bare.push_back(timer.nsecsElapsed() / 1e6);
  }
  std::printf("waveform of a 10-minute mp3 (%zu samples), median of %d rounds:\n", sampleCount, kRounds);
  std::printf("  loader (run + parse + cache write): %8.1f ms\n", median(loader));
  std::printf("  bare ffmpeg command:                %8.1f ms\n", median(bare));
  std::printf("  ratio loader / bare:                %8.3f\n", median(loader) / median(bare));
  std::printf("  second open from the cache:         %8.1f ms\n", median(cached));

  // Scrolling at the closest zoom: 100 px per second, a 900-wide view, 10 px per frame.
  auto store = std::make_shared<const WaveformStore>(samples);
  QImage canvas(900, 200, QImage::Format_ARGB32_Premultiplied);
  std::vector<double> frames, cpu;
  const double content = 600 * 100.0;
  for (double offset = 0; offset + 900 <= content; offset += 10) {
    WaveformPainter::Inputs inputs;
    inputs.store = store;
    inputs.idleColor = QColor(255, 255, 255, 51);
    inputs.upcomingColor = QColor(255, 255, 255, 77);
    inputs.playedColor = QColor(0, 122, 255, 128);
    inputs.pixelsPerSecond = 100;
    inputs.offset = offset;
    inputs.viewWidth = 900;
    inputs.position = 300s;
    inputs.start = 60s;
    inputs.end = 540s;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = threadCpuMs();
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    WaveformPainter(std::move(inputs)).paint(painter, QSizeF(900, 200));
    painter.end();
    frames.push_back(timer.nsecsElapsed() / 1e6);
    cpu.push_back(threadCpuMs() - cpuStart);
  }
  std::sort(frames.begin(), frames.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("painter, %zu frames scrolling at 100 px/s (900x200):\n", frames.size());
  std::printf("  wall time: median %.3f ms, p99 %.3f ms, max %.3f ms (one frame: 16.7 ms)\n", frames[frames.size() / 2],
              frames[frames.size() * 99 / 100], frames.back());
  std::printf("  CPU time: median %.3f ms, p99 %.3f ms, max %.3f ms\n", cpu[cpu.size() / 2],
              cpu[cpu.size() * 99 / 100], cpu.back());
  return 0;
}
