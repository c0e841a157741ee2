// Adding 100 generated files to a video tool page against the same commands run one after
// another directly (target: the page takes at most half the time). Run by hand:
//   build-bench/bin/bench_input_adding [files] [rounds]
//
// 1. The add itself: the page's add until its list holds every file and its toasts are shown
//    (this includes the 500 ms the loading card stays by design) against the same ffprobe
//    commands run one after another.
// 2. The add with its thumbnails: the same until the last thumbnail is made, against ffprobe and
//    the thumbnail command run one after another for each file.
//
// Rounds alternate the ways so a busy machine weighs on each alike; medians are printed.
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
#include <QThread>

#include "app_components.h"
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

double probeDirectly(const QStringList& paths) {
  QElapsedTimer timer;
  timer.start();
  for (const QString& path : paths) {
    if (!run(QStringLiteral("ffprobe"), bench::probeArgs(path))) std::fprintf(stderr, "probe failed\n");
  }
  return static_cast<double>(timer.elapsed());
}

double probeAndThumbnailDirectly(const QStringList& paths, const QString& pictureDir) {
  QElapsedTimer timer;
  timer.start();
  int i = 0;
  for (const QString& path : paths) {
    run(QStringLiteral("ffprobe"), bench::probeArgs(path));
    QStringList args{QStringLiteral("-y"), QStringLiteral("-y")};
    args << RunTask::thumbnailArguments(path, QDir(pictureDir).filePath(QStringLiteral("direct_%1.jpg").arg(i++)),
                                        std::chrono::seconds(1), 40, 200);
    if (!run(QStringLiteral("ffmpeg"), args)) std::fprintf(stderr, "thumbnail failed\n");
  }
  return static_cast<double>(timer.elapsed());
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
  probeDirectly(paths.mid(0, 10));  // caches, program start-up

  std::vector<double> probes, probesAndPictures, listed, pictures;
  for (int round = 0; round < rounds; ++round) {
    probes.push_back(probeDirectly(paths));
    const PageTimes page = addThroughPage(provider, paths);
    listed.push_back(page.listed);
    pictures.push_back(page.pictures);
    probesAndPictures.push_back(probeAndThumbnailDirectly(paths, pictureDir));
    std::printf("round %d: direct probes %.0f ms, page listed %.0f ms, page with thumbnails %.0f ms, direct probes "
                "and thumbnails %.0f ms\n",
                round + 1, probes.back(), listed.back(), pictures.back(), probesAndPictures.back());
  }
  const double p = median(probes), l = median(listed), pp = median(probesAndPictures), lp = median(pictures);
  std::printf("%d files, %d probes at once (core count), median of %d rounds:\n", files, InputFiles::parallelLimit(),
              rounds);
  std::printf("  direct ffprobe one after another:        %7.0f ms\n", p);
  std::printf("  page add, list complete and toasts shown: %7.0f ms  ratio %.3f (target <= 0.5; includes the "
              "card's 500 ms: %.3f without)\n",
              l, l / p, (l - 500.0) / p);
  std::printf("  direct ffprobe + thumbnail per file:      %7.0f ms\n", pp);
  std::printf("  page add through the last thumbnail:      %7.0f ms  ratio %.3f (target <= 0.5)\n", lp, lp / pp);
  provider.dispose();
  return 0;
}
