// Adding 100 generated files to a video tool page against the same commands run directly, as
// many at once as the page runs them (target: the page takes at most half the time of the probes
// one after another, the figure this started from, and little more than the direct commands at
// its own parallelism). Run by hand:
//   build-bench/bin/bench_input_adding [files] [rounds]
//
// 1. The add itself: the page's add until its list holds every file and its toasts are shown
//    (this includes the 500 ms the loading card stays by design) against the same ffprobe
//    commands, one after another and as many at once as the page probes.
// 2. The add with its thumbnails: the same until the last thumbnail is made, against the probes
//    and then the thumbnail commands, each as many at once as the page runs them.
//
// Each round starts with an empty thumbnails folder, as a first add does (the page keeps a
// file's picture by path, size and time and would reuse the last round's). Rounds alternate the
// ways so a busy machine weighs on each alike; each round's ratios are printed, then medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app_components.h"
#include "providers/input_files.h"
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

// The probes of `paths`, `atOnce` at a time; the first alone, as the page learns the pictures'
// size from it, unless they all run one after another anyway.
double probeDirectly(const QStringList& paths, int atOnce) {
  std::vector<bench::Command> probes;
  for (const QString& path : paths) probes.push_back({QStringLiteral("ffprobe"), bench::probeArgs(path)});
  QElapsedTimer timer;
  timer.start();
  const bool firstRan = bench::runAtOnce({probes.front()}, 1);
  if (!firstRan || !bench::runAtOnce({probes.begin() + 1, probes.end()}, atOnce))
    std::fprintf(stderr, "probe failed\n");
  return static_cast<double>(timer.elapsed());
}

double probeAndThumbnailDirectly(const QStringList& paths, const QString& pictureDir, int probesAtOnce,
                                 int thumbnailsAtOnce) {
  std::vector<bench::Command> thumbnails;
  int i = 0;
  for (const QString& path : paths) {
    QStringList args{QStringLiteral("-y"), QStringLiteral("-y")};
    args << RunTask::thumbnailArguments(path, QDir(pictureDir).filePath(QStringLiteral("direct_%1.jpg").arg(i++)),
                                        std::chrono::seconds(1), 40, 200);
    thumbnails.push_back({QStringLiteral("ffmpeg"), args});
  }
  QElapsedTimer timer;
  timer.start();
  probeDirectly(paths, probesAtOnce);
  if (!bench::runAtOnce(thumbnails, thumbnailsAtOnce)) std::fprintf(stderr, "thumbnail failed\n");
  return static_cast<double>(timer.elapsed());
}

// Empties the page's thumbnails folder and the direct side's pictures.
void freshPictures(const QString& pictureDir) {
  for (const QString& dir : {TaskProviderBase::thumbnailsDir(), pictureDir}) {
    const QDir pictures(dir);
    for (const QString& name : pictures.entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
      QFile::remove(pictures.filePath(name));
    }
  }
}

struct PageTimes {
  double listed = 0;
  double pictures = 0;
};

PageTimes addThroughPage(TaskProvider& provider, const QStringList& paths) {
  provider.inputVideos.erase(QStringLiteral("videoConverter"));
  QElapsedTimer timer;
  timer.start();
  finish(provider.addInputVideos(paths, nullptr));
  PageTimes times;
  times.listed = static_cast<double>(timer.elapsed());
  const InputVideoList& list = provider.inputVideos[QStringLiteral("videoConverter")];
  if (list.size() != paths.size()) std::fprintf(stderr, "the page listed %lld files\n", static_cast<long long>(list.size()));
  waitUntil([&] {
    return std::all_of(list.begin(), list.end(), [](const auto& input) { return input->thumbnailPath.has_value(); });
  });
  times.pictures = static_cast<double>(timer.elapsed());
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each round's line as it comes, also into a file
  QTemporaryDir home;
  bench::offscreenHomeIn(home.path());
  QApplication app(argc, argv);
  installAppComponents();
  const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (!home.isValid() || ffmpeg.isEmpty()) {
    std::fprintf(stderr, "needs ffmpeg on PATH and a temporary folder\n");
    return 1;
  }
  useRealTools(ffmpeg);

  // One-second clips as a user adds them: ten different ones, each under ten names.
  const QString dir = home.path() + QStringLiteral("/many");
  const QString pictureDir = home.path() + QStringLiteral("/pictures");
  QDir().mkpath(dir);
  QDir().mkpath(pictureDir);
  QStringList paths;
  for (int i = 0; i < files; ++i) {
    const QString path = QDir(dir).filePath(QStringLiteral("file%1.mp4").arg(i));
    if (i < 10) {
      run(QStringLiteral("ffmpeg"),
          {"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("testsrc=size=%1x240:rate=25:duration=1").arg(320 + 16 * i),
           "-f", "lavfi", "-i", QStringLiteral("sine=frequency=%1:duration=1").arg(220 + 40 * i), "-shortest", "-pix_fmt",
           "yuv420p", path});
    } else {
      QFile::copy(paths[i % 10], path);
    }
    paths << path;
  }

  TaskProvider provider;
  provider.openScreen(QStringLiteral("videoConverter"));
  spin(500);  // the worker's start
  const int probesAtOnce = InputFiles::parallelLimit();
  probeDirectly(paths.mid(0, 10), probesAtOnce);  // caches, program start-up

  std::vector<double> oneByOne, probes, probesAndPictures, listed, pictures;
  for (int round = 0; round < rounds; ++round) {
    freshPictures(pictureDir);
    oneByOne.push_back(probeDirectly(paths, 1));
    probes.push_back(probeDirectly(paths, probesAtOnce));
    const PageTimes page = addThroughPage(provider, paths);
    listed.push_back(page.listed);
    pictures.push_back(page.pictures);
    // As many thumbnails at once as the page ran for these pictures.
    const InputVideoList& added = provider.inputVideos[QStringLiteral("videoConverter")];
    int thumbnailsAtOnce = probesAtOnce;
    for (const auto& input : added) {
      for (const auto& [key, stream] : input->mediaInformation.videoStreams) {
        thumbnailsAtOnce = std::min(thumbnailsAtOnce, InputFiles::thumbnailsAtOnce(stream));
      }
    }
    freshPictures(pictureDir);
    probesAndPictures.push_back(probeAndThumbnailDirectly(paths, pictureDir, probesAtOnce, thumbnailsAtOnce));
    std::printf(
        "round %d: probes one by one %.0f ms, %d at once %.0f ms; page listed %.0f ms (ratio %.3f to one by one, "
        "%.3f to at once); probes and %d thumbnails at once %.0f ms, page with thumbnails %.0f ms (ratio "
        "%.3f)\n",
        round + 1, oneByOne.back(), probesAtOnce, probes.back(), listed.back(), listed.back() / oneByOne.back(),
        listed.back() / probes.back(), thumbnailsAtOnce, probesAndPictures.back(), pictures.back(),
        pictures.back() / probesAndPictures.back());
  }
  const double o = median(oneByOne), p = median(probes), l = median(listed), pp = median(probesAndPictures),
               lp = median(pictures);
  std::printf("%d files, %d probes at once (core count), median of %d rounds:\n", files, probesAtOnce, rounds);
  std::printf("  direct ffprobe one after another:          %7.0f ms\n", o);
  std::printf("  direct ffprobe, as many at once as the page: %7.0f ms\n", p);
  std::printf(
      "  page add, list complete and toasts shown:  %7.0f ms  ratio %.3f to one by one (target <= 0.5), %.3f "
      "to at once (%.3f without the card's 500 ms)\n",
      l, l / o, l / p, (l - 500.0) / p);
  std::printf("  direct probes and thumbnails, at once:     %7.0f ms\n", pp);
  std::printf("  page add through the last thumbnail:       %7.0f ms  ratio %.3f\n", lp, lp / pp);
  provider.dispose();
  return 0;
}
