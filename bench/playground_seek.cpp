// The playground preview's seek latency on a 1080p clip: from the seek request to the editor's
// state until the new picture is on screen (the preview's picture view has swapped a frame after
// the player reported the seek done), and until the player reported it done. Prints the median
// and the 95th percentile of each. The picture needs a GL context: run under X, by hand:
//   xvfb-run -a build/bin/bench_playground_seek [--shots DIR]
// Without X only the player's seek time is measured (no picture is drawn).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLWidget>
#include <QTemporaryDir>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/editor_video_player.h"
#include "support/bench_helpers.h"
#include "support/editor_services.h"
#include "utils/error_catcher/error_catcher.h"

namespace {

using namespace bench;

constexpr int kSeeks = 60;
constexpr int kClipSeconds = 30;

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::min<double>(values.size() - 1, p * (values.size() - 1) + 0.5));
  return values[at];
}

// Seeks the preview of `clip` to random places and prints the figures.
bool measure(const QString& clip, const char* label, bool onX, const QString& shots) {
  VideoEditorProvider editor(std::nullopt, editorServices(onX));

  auto* preview = new PlaygroundUi::EditorVideoPlayer(editor);
  ThemeProvider window(Fh::darkSet(), preview);
  window.resize(700, 400);
  window.show();
  finish(editor.addFile(clip));
  if (editor.clipsManager.isEmpty()) {
    std::fprintf(stderr, "the clip did not open\n");
    return false;
  }
  auto* view = qobject_cast<QOpenGLWidget*>(preview->currentView());
  std::vector<double> swaps;
  QElapsedTimer clock;
  clock.start();
  if (view) QObject::connect(view, &QOpenGLWidget::frameSwapped, [&] { swaps.push_back(clock.nsecsElapsed() / 1e6); });
  const bool drawn = onX && view && waitUntil([&] { return !swaps.empty(); }, 10000);
  spin(500);

  std::mt19937 random(24);
  std::uniform_int_distribution<int> at(200, kClipSeconds * 1000 - 200);
  std::vector<double> toDone;
  std::vector<double> toShown;
  std::vector<double> swapCounts;
  std::vector<double> firstSwap;
  int missed = 0;
  for (int i = 0; i < kSeeks; ++i) {
    const std::chrono::milliseconds target(at(random));
    swaps.clear();
    const double start = clock.nsecsElapsed() / 1e6;
    bool done = false;
    double doneAt = 0;
    auto seeking = [&]() -> QCoro::Task<void> {
      QCoro::Task<void> task = editor.seek(target);
      co_await std::move(task);
      doneAt = clock.nsecsElapsed() / 1e6;
      done = true;
    };
    runUnawaited(seeking());
    waitUntil([&] { return done; }, 10000);
    toDone.push_back(doneAt - start);
    if (drawn) {
      // A paused player draws when its picture changes; the last frame swapped for this seek
      // holds the sought picture (it often comes before the player's report of the seek reaches
      // the UI thread). Nothing else in the window redraws meanwhile.
      const bool swapped = waitUntil([&] { return !swaps.empty() && clock.nsecsElapsed() / 1e6 > doneAt + 150; }, 2000);
      if (swapped) {
        toShown.push_back(swaps.back() - start);
        firstSwap.push_back(swaps.front() - start);
        swapCounts.push_back(static_cast<double>(swaps.size()));
      } else {
        ++missed;
      }
    }
    spin(30);
  }

  std::printf("%s: %d exact seeks to random places, %s\n", label, kSeeks,
              drawn ? "picture drawn (GL under X)" : "no picture (no X): player only");
  std::printf("seek request -> player done:  median %.1f ms, p95 %.1f ms\n", percentile(toDone, 0.5),
              percentile(toDone, 0.95));
  if (!toShown.empty()) {
    std::printf(
        "seek request -> new frame shown: median %.1f ms, p95 %.1f ms (%d of %d seeks, %d without a new frame)\n",
        percentile(toShown, 0.5), percentile(toShown, 0.95), static_cast<int>(toShown.size()), kSeeks, missed);
    std::printf("frames swapped per seek: median %.0f, max %.0f; first swap: median %.1f ms, p95 %.1f ms\n",
                percentile(swapCounts, 0.5), percentile(swapCounts, 1.0), percentile(firstSwap, 0.5),
                percentile(firstSwap, 0.95));
  }
  if (!shots.isEmpty()) {
    QDir().mkpath(shots);
    editor.addCropToAsset();
    spin(300);
    window.grab().save(QDir(shots).filePath("preview_1080p_cropped_paused.png"));
    editor.removeCropToAsset();
  }
  editor.dispose();
  return true;
}

QString makeClip(const QString& dir, const QString& name, const QStringList& keyframes) {
  const QString path = QDir(dir).filePath(name);
  QStringList args = {"-hide_banner", "-loglevel",
                      "error",        "-y",
                      "-f",           "lavfi",
                      "-i",           QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(kClipSeconds),
                      "-c:v",         "libx264",
                      "-preset",      "veryfast",
                      "-pix_fmt",     "yuv420p"};
  args << keyframes << path;
  return run("ffmpeg", args) ? path : QString();
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  offscreenHomeIn(home.path(), true);
  QApplication app(argc, argv);
  const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
  QString shots;
  for (int i = 1; i + 1 < argc; ++i) {
    if (QString(argv[i]) == "--shots") shots = argv[i + 1];
  }

  // 1080p clips with the encoder's default keyframe spacing (250 frames: an exact seek decodes
  // from up to eight seconds before its target, as in a camera's file) and with one a second.
  const QString camera = makeClip(home.path(), "gop250.mp4", {});
  const QString dense = makeClip(home.path(), "gop30.mp4", {"-g", "30"});
  if (camera.isEmpty() || dense.isEmpty()) {
    std::fprintf(stderr, "ffmpeg could not make the clips\n");
    return 1;
  }
  if (!measure(camera, "1080p H.264, 30 s, keyframe every 250 frames", onX, shots)) return 1;
  if (!measure(dense, "1080p H.264, 30 s, keyframe every 30 frames", onX, QString())) return 1;
  return 0;
}
