// How far the playground's playhead is from the player's picture while a clip plays: the player's
// time minus the playhead, sampled every 5 ms over 8 s of play (positive: the playhead is
// behind the picture), and the gap left once paused. Run once with the UI thread free and once
// with it held for 30 ms of every 50 (as long paints or layouts hold it), which makes the clock's
// ticks late or skipped. Run by hand:
//   build-bench/bin/bench_playground_playhead            (no picture drawn)
//   xvfb-run -a build/bin/bench_playground_playhead (the preview draws through GL as well)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/editor_video_player.h"
#include "support/bench_helpers.h"
#include "support/editor_services.h"
#include "widgets/player/video_clip_player.h"
#include "widgets/player/video_player.h"

namespace {

using namespace bench;

constexpr int kClipSeconds = 12;
constexpr int kPlayMs = 8000;
constexpr int kSampleMs = 5;

double playheadPercentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::min<double>(values.size() - 1, p * (values.size() - 1) + 0.5));
  return values[at];
}

double ms(std::chrono::microseconds d) { return static_cast<double>(d.count()) / 1000.0; }

// Plays `clip` from its start for kPlayMs and prints the gap figures.
bool measure(const QString& clip, bool onX, int holdMs) {
  VideoEditorProvider editor(std::nullopt, editorServices(onX));

  auto* preview = new PlaygroundUi::EditorVideoPlayer(editor);
  ThemeProvider window(Fh::darkSet(), preview);
  window.resize(900, 420);
  window.show();
  finish(editor.addFile(clip));
  auto* player = dynamic_cast<VideoClipPlayer*>(editor.videoController());
  if (!player) {
    std::fprintf(stderr, "the clip did not open\n");
    return false;
  }
  spin(500);

  // Holds the UI thread for holdMs of every 50 ms.
  QTimer holder;
  holder.setTimerType(Qt::PreciseTimer);
  QObject::connect(&holder, &QTimer::timeout, [holdMs] {
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < holdMs) {
    }
  });
  std::vector<double> gaps;
  QTimer sampler;
  sampler.setTimerType(Qt::PreciseTimer);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (editor.isPlaying) gaps.push_back(ms(player->player().position()) - ms(editor.currentPosition));
  });

  QElapsedTimer clock;
  clock.start();
  editor.play();
  sampler.start(kSampleMs);
  if (holdMs > 0) holder.start(50);
  waitUntil([&] { return clock.elapsed() >= kPlayMs; }, kPlayMs + 5000);
  holder.stop();
  sampler.stop();
  const double lastGap = ms(player->player().position()) - ms(editor.currentPosition);
  editor.stop();
  spin(500);
  const double pausedGap = ms(player->player().position()) - ms(editor.currentPosition);

  std::vector<double> sizes;
  for (double gap : gaps) sizes.push_back(std::abs(gap));
  std::printf("%s, UI thread %s:\n", onX ? "picture drawn (GL under X)" : "no picture (no X)",
              holdMs > 0 ? "held 30 ms of every 50" : "free");
  std::printf("  player time - playhead while playing: median %.1f ms, p95 %.1f ms, max %.1f ms (%zu samples)\n",
              playheadPercentile(sizes, 0.5), playheadPercentile(sizes, 0.95), playheadPercentile(sizes, 1.0),
              sizes.size());
  std::printf("  after %d s of play: %.1f ms; paused: %.1f ms (picture at %.3f s)\n", kPlayMs / 1000, lastGap,
              pausedGap, ms(player->player().position()) / 1000.0);
  editor.dispose();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  offscreenHomeIn(home.path(), true);
  QApplication app(argc, argv);
  const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");

  // An H.264/AAC MP4 as a camera or phone gives it, 720p at 30 frames a second.
  const QString clip = QDir(home.path()).filePath("clip.mp4");
  const bool made = run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                   QStringLiteral("testsrc2=size=1280x720:rate=30:duration=%1").arg(kClipSeconds), "-f",
                                   "lavfi", "-i", QStringLiteral("sine=frequency=440:duration=%1").arg(kClipSeconds),
                                   "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac",
                                   "-shortest", clip});
  if (!made) {
    std::fprintf(stderr, "ffmpeg could not make the clip\n");
    return 1;
  }
  if (!measure(clip, onX, 0)) return 1;
  if (!measure(clip, onX, 30)) return 1;
  return 0;
}
