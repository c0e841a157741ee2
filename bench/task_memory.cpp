// What each task leaves in memory. Runs tasks of the image converter on tiny pictures through the
// real state holder and its worker, in batches, up to 200, and prints the heap in use (mallinfo2:
// the main arena, which the UI and database threads use here) and the resident size after 20, 100
// and 200 tasks, then again once the history is cleared. Each figure is taken after the allocator
// has given back what it can (malloc_trim), so what grows is held, not cached.
// Run by hand: build/bin/bench_task_memory [tasks]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <malloc.h>

#include "app_components.h"
#include "host/allocator_policy.h"
#include "models/app_database.h"
#include "models/input_image.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "support/bench_helpers.h"
#include "utils/cache/cache.h"

namespace {

using namespace bench;

constexpr int kBatch = 20;

double residentMb() {
  QFile status(QStringLiteral("/proc/self/statm"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = status.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / 1e6 : 0;
}

void printHeap(const char* when, int tasks) {
  spin(200);  // deferred deletes and queued calls
  malloc_trim(0);
  const struct mallinfo2 heap = mallinfo2();
  std::printf("%-24s %4d tasks: heap in use %8.1f KB, resident %7.1f MB\n", when, tasks,
              static_cast<double>(heap.uordblks + heap.hblkhd) / 1024.0, residentMb());
}

InputImageList tinyInputs(const QString& dir, int first) {
  InputImageList inputs;
  for (int i = first; i < first + kBatch; ++i) {
    const QString path = QDir(dir).filePath(QStringLiteral("p%1.png").arg(i, 3, 10, QChar('0')));
    run(QStringLiteral("/usr/bin/convert"), {QStringLiteral("-size"), QStringLiteral("8x8"), QStringLiteral("xc:red"), path});
    inputs << std::make_shared<InputImage>(path, QFileInfo(path).size(), 8, 8, QStringLiteral("png"));
  }
  return inputs;
}

void runBatch(TaskProvider& provider, const QString& dir, int first) {
  int ended = 0;
  QObject context;
  QObject::connect(&provider, &TaskProviderBase::statusStream, &context, [&](const TaskStatusMessage& message) {
    if (message.status == OutputStatus::success || message.status == OutputStatus::failed) ++ended;
    if (message.status == OutputStatus::failed) std::fprintf(stderr, "task %s failed\n", qPrintable(message.id));
  });
  provider.addToQueue(tinyInputs(dir, first), nullptr, TaskFrom::imageConverter);
  waitUntil([&] { return ended == kBatch; });
  waitUntil([&] { return provider.outputs.isEmpty() && provider.queuedCount == 0; });
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes, also into a file
  boundAllocatorRetention();  // as the program's main sets it
  QTemporaryDir home;
  bench::offscreenHomeIn(home.path());
  QApplication app(argc, argv);
  installAppComponents();
  useRealTools(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
  const QString dir = home.path() + "/pictures";
  QDir().mkpath(dir);

  auto provider = std::make_unique<TaskProvider>(std::make_shared<RecordingFeedback>());
  provider->openScreen(QStringLiteral("imageConverter"));
  provider->tool<ImageConverterTasks>()->defaults.formatConvertTo = QStringLiteral("jpg");
  // The first batch warms every cache up (the database, the tool's limits, the worker's thread).
  runBatch(*provider, dir, 0);
  printHeap("after", kBatch);
  // Fewer tasks with a first argument (a multiple of 20): two runs under heaptrack, ended at once
  // by TASK_MEMORY_HOLD_EXIT, show by their difference what the tasks in between left.
  const int total = argc > 1 ? std::max(kBatch, std::atoi(argv[1])) : 200;
  for (int done = kBatch; done < total;) {
    runBatch(*provider, dir, done);
    done += kBatch;
    if (done == 100 || done == total) printHeap("after", done);
  }
  finish(Cache::database().deleteExcept(QStringList{}, TaskFrom::all));
  printHeap("history cleared, after", total);
  if (qEnvironmentVariableIsSet("TASK_MEMORY_HOLD_EXIT")) std::_Exit(0);
  provider.reset();
  return 0;
}
