// Adding ten 4K clips to a video tool page: the time until the last thumbnail is made and the
// peak memory of the thumbnail commands, against the same commands run directly, with the frame
// picked before scaling (as thumbnails were made before) and with the page's own arguments
// (scaled first). Run by hand:
//   build-bench/bin/bench_thumbnail_4k [clips] [rounds] [--with-old-filter]
// The filter as it was (picked before scaling, over 10 GB for ten clips) runs only when asked.
//
// The clips last 4.4 s at 25 frames a second: more than the 100 frames the thumbnail filter
// holds. The direct commands run as many at once as the page runs for such pictures, so each
// way weighs the same on the machine. Memory is the largest sum of the resident sizes of this
// program's children at one time (sampled every 20 ms) and the largest single child.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <sys/resource.h>

#include "app_components.h"
#include "providers/task_base.h"
#include "providers/task_provider.h"
#include "support/bench_helpers.h"
#include "worker/run_task.h"

namespace {

using bench::finish;
using bench::median;
using bench::run;
using bench::spin;
using bench::useRealTools;
using bench::waitUntil;

// The resident memory of this program's children now, in MiB.
double childrenResidentMib() {
  const QByteArray self = QByteArray::number(static_cast<qint64>(getpid()));
  const long pageKib = sysconf(_SC_PAGESIZE) / 1024;
  double kib = 0;
  QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
  while (processes.hasNext()) {
    const QString dir = processes.next();
    QFile stat(dir + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // "pid (name) state ppid ...": the name may hold spaces, so read after its closing bracket.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2 || fields[1] != self) continue;
    QFile statm(dir + QStringLiteral("/statm"));
    if (!statm.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    if (pages.size() > 1) kib += pages[1].toDouble() * static_cast<double>(pageKib);
  }
  return kib / 1024.0;
}

// The largest resident size any finished child had, in MiB.
double largestChildMib() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Measure {
  double ms = 0;
  double peakMib = 0;
};

// Runs `work` while sampling the children's memory.
Measure measured(const std::function<void()>& work) {
  Measure m;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] { m.peakMib = std::max(m.peakMib, childrenResidentMib()); });
  sampler.start(20);
  QElapsedTimer timer;
  timer.start();
  work();
  m.ms = static_cast<double>(timer.elapsed());
  return m;
}

QStringList thumbnailCommand(const QString& input, const QString& output, bool pickFirst) {
  QStringList args{QStringLiteral("-y"), QStringLiteral("-y")};
  args << RunTask::thumbnailArguments(input, output, std::chrono::seconds(1), 40, 200);
  // The filter as it was: the frame picked among 100 full-size frames, then scaled to 200 wide.
  if (pickFirst) args[args.indexOf(QStringLiteral("-vf")) + 1] = QStringLiteral("thumbnail,scale=200.0:-1");
  return args;
}

// The thumbnail commands of `paths`, `atOnce` at a time, each started when one ends.
void runDirectly(const QStringList& paths, const QString& pictureDir, bool pickFirst, int atOnce) {
  qsizetype next = 0;
  int running = 0;
  std::vector<std::unique_ptr<QProcess>> processes;
  auto startNext = [&](auto& self) -> void {
    while (running < atOnce && next < paths.size()) {
      const QString picture = QDir(pictureDir).filePath(QStringLiteral("direct_%1.jpg").arg(next));
      auto process = std::make_unique<QProcess>();
      QObject::connect(process.get(), &QProcess::finished, [&, raw = process.get()](int code) {
        if (code != 0) std::fprintf(stderr, "thumbnail failed: %s\n", raw->readAllStandardError().constData());
        --running;
        self(self);
      });
      process->start(QStringLiteral("ffmpeg"), thumbnailCommand(paths[next], picture, pickFirst));
      processes.push_back(std::move(process));
      ++running;
      ++next;
    }
  };
  startNext(startNext);
  waitUntil([&] { return running == 0 && next == paths.size(); });
}

Measure addThroughPage(TaskProvider& provider, const QStringList& paths) {
  provider.inputVideos.erase(QStringLiteral("videoConverter"));
  return measured([&] {
    finish(provider.addInputVideos(paths, nullptr));
    const InputVideoList& list = provider.inputVideos[QStringLiteral("videoConverter")];
    if (list.size() != paths.size())
      std::fprintf(stderr, "the page listed %lld files\n", static_cast<long long>(list.size()));
    waitUntil([&] {
      return std::all_of(list.begin(), list.end(), [](const auto& input) { return input->thumbnailPath.has_value(); });
    });
    for (const auto& input : list) {
      if (!QFile::exists(*input->thumbnailPath)) std::fprintf(stderr, "no thumbnail for %s\n", qPrintable(input->path));
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QTemporaryDir home;
  bench::offscreenHomeIn(home.path());
  QApplication app(argc, argv);
  installAppComponents();
  const int clips = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const bool withOldFilter = argc > 3 && QByteArray(argv[3]) == "--with-old-filter";
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (!home.isValid() || ffmpeg.isEmpty()) {
    std::fprintf(stderr, "needs ffmpeg on PATH and a temporary folder\n");
    return 1;
  }
  useRealTools(ffmpeg);

  const QString dir = home.path() + QStringLiteral("/clips");
  const QString pictureDir = home.path() + QStringLiteral("/pictures");
  QDir().mkpath(dir);
  QDir().mkpath(pictureDir);
  std::printf("making a 4K clip...\n");
  const QString first = QDir(dir).filePath(QStringLiteral("clip0.mp4"));
  if (!run(QStringLiteral("ffmpeg"),
           {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=3840x2160:rate=25:duration=4.4", "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p", first})) {
    std::fprintf(stderr, "could not make the clip\n");
    return 1;
  }
  // The same clip under other names: the page takes each as a file of its own.
  QStringList paths{first};
  for (int i = 1; i < clips; ++i) {
    const QString path = QDir(dir).filePath(QStringLiteral("clip%1.mp4").arg(i));
    QFile::copy(first, path);
    paths << path;
  }

  TaskProvider provider;
  provider.openScreen(QStringLiteral("videoConverter"));
  spin(500);  // the worker's start
  int atOnce = InputFiles::parallelLimit();

  std::vector<double> pageMs, pageMib, scaledMs, scaledMib, pickedMs, pickedMib;
  for (int round = 0; round < rounds; ++round) {
    // A thumbnail of the same file is reused: each round starts without them, as a first add does.
    const QDir thumbnails(TaskProviderBase::thumbnailsDir());
    for (const QString& name : thumbnails.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
      QFile::remove(thumbnails.filePath(name));
    }
    const Measure page = addThroughPage(provider, paths);
    // The direct commands run as many at once as the page ran for these pictures.
    const auto& listed = provider.inputVideos[QStringLiteral("videoConverter")];
    if (!listed.isEmpty() && !listed.first()->mediaInformation.videoStreams.empty()) {
      atOnce = InputFiles::thumbnailsAtOnce(listed.first()->mediaInformation.videoStreams.begin()->second);
    }
    const Measure scaled = measured([&] { runDirectly(paths, pictureDir, false, atOnce); });
    const Measure picked = withOldFilter ? measured([&] { runDirectly(paths, pictureDir, true, atOnce); }) : Measure{};
    pageMs.push_back(page.ms);
    pageMib.push_back(page.peakMib);
    scaledMs.push_back(scaled.ms);
    scaledMib.push_back(scaled.peakMib);
    pickedMs.push_back(picked.ms);
    pickedMib.push_back(picked.peakMib);
    std::printf(
        "round %d: page add %.0f ms (children at most %.0f MiB), direct scaled first %.0f ms (%.0f MiB), "
        "direct picked first %.0f ms (%.0f MiB)\n",
        round + 1, page.ms, page.peakMib, scaled.ms, scaled.peakMib, picked.ms, picked.peakMib);
  }
  std::printf("%d 4K clips, %d commands at once (%d cores), median of %d rounds:\n", clips, atOnce,
              InputFiles::parallelLimit(), rounds);
  std::printf("  page add through the last thumbnail:       %7.0f ms  children at most %6.0f MiB\n", median(pageMs),
              median(pageMib));
  std::printf("  direct, scaled before the pick (now):      %7.0f ms  children at most %6.0f MiB\n", median(scaledMs),
              median(scaledMib));
  std::printf("  direct, picked before scaling (as before): %7.0f ms  children at most %6.0f MiB\n", median(pickedMs),
              median(pickedMib));
  std::printf("  largest single child: %.0f MiB\n", largestChildMib());
  provider.dispose();
  return 0;
}
