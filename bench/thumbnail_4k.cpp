// Adding ten 4K clips to a video tool page: the time until the last thumbnail is made and the
// peak memory of the commands it runs, against the same commands run directly, as many at once
// as the page runs them: the probes, then the thumbnails. Run by hand:
//   build-bench/bin/bench_thumbnail_4k [clips] [rounds]
//
// The clips last 4.4 s at 25 frames a second: more than the 100 frames the thumbnail filter
// holds. Memory is the largest sum of the resident sizes of this program's children at one time
// (sampled every 20 ms), for the probes and for the thumbnails, and the largest peak of any one
// child (its own high-water mark, read from /proc while it runs). Each round starts without
// thumbnails, as a first add does; rounds alternate which way goes first, and each round's
// ratios are printed, then medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "app_components.h"
#include "providers/input_files.h"
#include "providers/task_base.h"
#include "providers/task_provider.h"
#include "support/bench_helpers.h"
#include "utils/task_helper/media_information.h"
#include "worker/run_task.h"

namespace {

using bench::finish;
using bench::median;
using bench::run;
using bench::spin;
using bench::useRealTools;
using bench::waitUntil;

struct Measure {
  double ms = 0;
  double probesMib = 0;  // the children together while the probes ran
  double thumbnailsMib = 0;  // the same while the thumbnails ran
  double largestChildMib = 0;  // one child's own peak
  double peakMib() const { return std::max(probesMib, thumbnailsMib); }
};

// Samples this program's children every 20 ms into `into` until destroyed: their sum, into the
// figure of the phase under way, and each one's own peak.
class ChildrenSampler {
 public:
  explicit ChildrenSampler(Measure* into) : _into(into) {
    QObject::connect(&_timer, &QTimer::timeout, [this] { sample(); });
    _timer.start(20);
  }
  void thumbnailsBegin() {
    sample();
    _thumbnails = true;
  }

 private:
  void sample() {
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
      if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> pages = statm.readAll().split(' ');
        if (pages.size() > 1) kib += pages[1].toDouble() * static_cast<double>(pageKib);
      }
      QFile status(dir + QStringLiteral("/status"));
      if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& entry : status.readAll().split('\n')) {
          if (!entry.startsWith("VmHWM:")) continue;
          const double own = entry.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
          _into->largestChildMib = std::max(_into->largestChildMib, own);
        }
      }
    }
    double& phase = _thumbnails ? _into->thumbnailsMib : _into->probesMib;
    phase = std::max(phase, kib / 1024.0);
  }

  Measure* _into;
  QTimer _timer;
  bool _thumbnails = false;
};

QStringList thumbnailCommand(const QString& input, const QString& output) {
  QStringList args{QStringLiteral("-y"), QStringLiteral("-y")};
  args << RunTask::thumbnailArguments(input, output, std::chrono::seconds(1), 40, 200);
  return args;
}

// The probes of `paths` (the first alone, then as many at once as the page runs them), then
// their thumbnails, as many at once as the page runs them.
Measure runDirectly(const QStringList& paths, const QString& pictureDir, int probesAtOnce, int thumbnailsAtOnce) {
  std::vector<bench::Command> probes;
  std::vector<bench::Command> thumbnails;
  for (qsizetype i = 0; i < paths.size(); ++i) {
    probes.push_back({QStringLiteral("ffprobe"), bench::probeArgs(paths[i])});
    thumbnails.push_back(
        {QStringLiteral("ffmpeg"),
         thumbnailCommand(paths[i], QDir(pictureDir).filePath(QStringLiteral("direct_%1.jpg").arg(i)))});
  }
  Measure m;
  QElapsedTimer timer;
  timer.start();
  {
    ChildrenSampler sampler(&m);
    const bool firstRan = bench::runAtOnce({probes.front()}, 1);
    if (!firstRan || !bench::runAtOnce({probes.begin() + 1, probes.end()}, probesAtOnce)) {
      std::fprintf(stderr, "a probe failed\n");
    }
    sampler.thumbnailsBegin();
    if (!bench::runAtOnce(thumbnails, thumbnailsAtOnce)) std::fprintf(stderr, "a thumbnail failed\n");
  }
  m.ms = static_cast<double>(timer.elapsed());
  return m;
}

Measure addThroughPage(TaskProvider& provider, const QStringList& paths) {
  provider.inputVideos.erase(QStringLiteral("videoConverter"));
  Measure m;
  QElapsedTimer timer;
  timer.start();
  {
    ChildrenSampler sampler(&m);
    finish(provider.addInputVideos(paths, nullptr));
    sampler.thumbnailsBegin();
    const InputVideoList& list = provider.inputVideos[QStringLiteral("videoConverter")];
    if (list.size() != paths.size())
      std::fprintf(stderr, "the page listed %lld files\n", static_cast<long long>(list.size()));
    waitUntil([&] {
      return std::all_of(list.begin(), list.end(), [](const auto& input) { return input->thumbnailPath.has_value(); });
    });
    for (const auto& input : list) {
      if (!QFile::exists(*input->thumbnailPath)) std::fprintf(stderr, "no thumbnail for %s\n", qPrintable(input->path));
    }
  }
  m.ms = static_cast<double>(timer.elapsed());
  return m;
}

void removePictures(const QString& pictureDir) {
  for (const QString& dir : {TaskProviderBase::thumbnailsDir(), pictureDir}) {
    const QDir pictures(dir);
    for (const QString& name : pictures.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
      QFile::remove(pictures.filePath(name));
    }
  }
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
  {
    // The page's parallelism for these pictures, from one probe: as many probes after the first
    // and as many thumbnails at once.
    QByteArray json;
    run(QStringLiteral("ffprobe"), bench::probeArgs(first), &json);
    const MediaInformation info = MediaInformation::fromJson(Json::parse(json.toStdString()));
    for (const auto& [key, stream] : info.videoStreams) atOnce = std::min(atOnce, InputFiles::thumbnailsAtOnce(stream));
  }
  const int probesAtOnce = atOnce;

  std::vector<Measure> pages, directs;
  auto mib = [](const std::vector<Measure>& all, double (*of)(const Measure&)) {
    std::vector<double> values;
    for (const Measure& m : all) values.push_back(of(m));
    return median(values);
  };
  for (int round = 0; round < rounds; ++round) {
    // Each round first one way, then the other, the order changing from round to round.
    Measure page, direct;
    for (int way = 0; way < 2; ++way) {
      removePictures(pictureDir);
      if ((way == 0) == (round % 2 == 0)) {
        page = addThroughPage(provider, paths);
      } else {
        direct = runDirectly(paths, pictureDir, probesAtOnce, atOnce);
      }
    }
    pages.push_back(page);
    directs.push_back(direct);
    std::printf(
        "round %d: page %.0f ms, children at most %.0f MiB (probes %.0f, thumbnails %.0f), largest child %.0f "
        "MiB; direct %.0f ms, at most %.0f MiB (probes %.0f, thumbnails %.0f), largest child %.0f MiB; ratios "
        "page/direct: time %.3f, memory %.3f\n",
        round + 1, page.ms, page.peakMib(), page.probesMib, page.thumbnailsMib, page.largestChildMib, direct.ms,
        direct.peakMib(), direct.probesMib, direct.thumbnailsMib, direct.largestChildMib, page.ms / direct.ms,
        page.peakMib() / direct.peakMib());
  }
  std::printf(
      "%d 4K clips, the first probe alone, then %d probes and %d thumbnails at once (%d cores), median of %d "
      "rounds:\n",
      clips, probesAtOnce, atOnce, InputFiles::parallelLimit(), rounds);
  std::printf("  page add through the last thumbnail: %7.0f ms  children at most %6.0f MiB  largest child %6.0f MiB\n",
              mib(pages, [](const Measure& m) { return m.ms; }),
              mib(pages, [](const Measure& m) { return m.peakMib(); }),
              mib(pages, [](const Measure& m) { return m.largestChildMib; }));
  std::printf("  direct, same commands at once:       %7.0f ms  children at most %6.0f MiB  largest child %6.0f MiB\n",
              mib(directs, [](const Measure& m) { return m.ms; }),
              mib(directs, [](const Measure& m) { return m.peakMib(); }),
              mib(directs, [](const Measure& m) { return m.largestChildMib; }));
  provider.dispose();
  return 0;
}
