// The playground timeline's frame times with a 50-clip project at the closest zoom (100 points a
// second). Run by hand: build/bin/bench_playground_timeline
//
// Each sample is one input event handed to the section and the repaint it causes, served to the
// end on the UI thread (offscreen): a 100-point sideways scroll by the wheel, and one step of a
// trim handle drag (end handle and start handle, one point a step, back and forth). Medians and
// 95th percentiles are printed; one frame at 60 Hz is 16.7 ms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include "app_components.h"
#include "providers/clip_player.h"
#include "providers/feedback.h"
#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/all_clip_widgets.h"
#include "screens/video_editor/clip_widget.h"
#include "screens/video_editor/current_clip_bar.h"
#include "screens/video_editor/playground_timeline.h"
#include "support/bench_helpers.h"

namespace {

using namespace bench;

constexpr int kSamples = 400;
constexpr int kClips = 50;
constexpr int kClipMs = 4000;

// A player that answers at once: the figures are the timeline's own work.
class InstantPlayer : public ClipPlayer {
 public:
  QCoro::Task<void> open(QString) override { co_return; }
  void play() override {}
  void pause() override {}
  // No picture moves: a playing editor's playhead runs on its clock.
  bool isPlaying() const override { return false; }
  Duration position() const override { return Duration(0); }
  QCoro::Task<void> seekTo(Duration) override { co_return; }
  void setSpeed(double speed) override { _speed = speed; }
  double speed() const override { return _speed; }
  void setAudioTrack(int) override {}
  QCoro::Task<std::optional<Duration>> stepForward() override { co_return std::nullopt; }
  QCoro::Task<std::optional<Duration>> stepBackward() override { co_return std::nullopt; }
  QSizeF videoSize() const override { return QSizeF(1920, 1080); }
  QWidget* createView(QWidget*) override { return nullptr; }

 private:
  double _speed = 1;
};

VideoEditorOptions fiftyClips() {
  VideoEditorOptions::Infos infos;
  std::vector<ClipModel> clips;
  for (int f = 0; f < 5; ++f) {
    const QString path = QStringLiteral("/media/files/source_%1.mp4").arg(f);
    MediaInformation info;
    VideoStream video;
    video.codec_name = "h264";
    video.width = 1920;
    video.height = 1080;
    info.videoStreams[0] = video;
    info.fileFormatInfo.filename = path;
    info.fileFormatInfo.duration = "600.000";
    infos[path] = info;
  }
  for (int i = 0; i < kClips; ++i) {
    const QString path = QStringLiteral("/media/files/source_%1.mp4").arg(i % 5);
    clips.emplace_back(std::chrono::milliseconds(i * 5000), std::chrono::milliseconds(i * 5000 + kClipMs),
                       QStringLiteral("clip %1").arg(i), QSizeF(1920, 1080), std::chrono::seconds(600), path);
  }
  return VideoEditorOptions(QStringLiteral("7d1c0f0e-0000-4000-8000-000000000051"), clips, 1, "1:1",
                            std::chrono::milliseconds(kClips * kClipMs), "fifty", "Same as first input", infos, "blur");
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::ceil(p * double(values.size()))) - 1;
  return values[std::min(at, values.size() - 1)];
}

void report(const char* what, const std::vector<double>& samples) {
  std::printf("%-34s median %6.3f ms   p95 %6.3f ms   max %6.3f ms   (%zu samples)\n", what, median(samples),
              percentile(samples, 0.95), *std::max_element(samples.begin(), samples.end()), samples.size());
}

// One input event and everything it causes, painting included.
template <class Send>
double frame(Send send) {
  QElapsedTimer timer;
  timer.start();
  send();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  return double(timer.nsecsElapsed()) / 1e6;
}

// The drag must really trim: the widest change of the clip's range is returned in `moved`.
std::vector<double> handleSteps(VideoEditorProvider& editor, PlaygroundUi::ClipWidget* box, bool startHandle,
                                std::int64_t* moved) {
  const int index = box->state().index;
  const auto rangeMs = [&] {
    const ClipModel& clip = editor.clipsManager.at(index);
    return std::chrono::duration_cast<std::chrono::milliseconds>(clip.end - clip.begin).count();
  };
  const std::int64_t before = rangeMs();
  *moved = 0;
  const QPointF at = (startHandle ? box->startHandleRect() : box->endHandleRect()).center();
  const QPointF global = box->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(box, &press);
  QCoreApplication::processEvents();
  std::vector<double> samples;
  double x = global.x();
  for (int i = 0; i < kSamples; ++i) {
    // Out and back in 20-point sweeps, one point a step.
    x += (i / 20) % 2 == 0 ? 1 : -1;
    const QPointF pointer(x, global.y());
    samples.push_back(frame([&] {
      QMouseEvent move(QEvent::MouseMove, box->mapFromGlobal(pointer), pointer, Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(box, &move);
    }));
    *moved = std::max<std::int64_t>(*moved, std::abs(rangeMs() - before));
  }
  QMouseEvent release(QEvent::MouseButtonRelease, box->mapFromGlobal(QPointF(x, global.y())), QPointF(x, global.y()),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(box, &release);
  QCoreApplication::processEvents();
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  bench::offscreenHomeIn(home.path());
  QApplication app(argc, argv);
  installAppComponents();

  VideoEditorServices services;
  services.makePlayer = [] { return std::make_unique<InstantPlayer>(); };
  services.probe = [](QString) -> QCoro::Task<std::optional<MediaInformation>> { co_return std::nullopt; };
  services.feedback = std::make_shared<RecordingFeedback>();
  services.loadSettle = std::chrono::milliseconds(0);
  VideoEditorProvider editor(fiftyClips(), services);
  if (!waitUntil([&] { return !editor.isLoading; }, 10000)) {
    std::fprintf(stderr, "the project did not load\n");
    return 1;
  }
  editor.pixelsPerSecond = 100;
  editor.addMarker(std::chrono::milliseconds(25 * kClipMs + 1500));
  editor.addMarker(std::chrono::milliseconds(26 * kClipMs + 2000));

  auto* timeline = new PlaygroundUi::Timeline(editor);
  ThemeProvider holder(Fh::darkSet(), timeline);
  holder.resize(1000, PlaygroundUi::Timeline::kTrackHeight + PlaygroundUi::CurrentClipBar::kHeight);
  holder.show();
  spin(200);
  editor.notify({QStringLiteral("veTimeline"), QStringLiteral("veAllClips")});
  spin(50);
  std::printf("%d clips, zoom %.0f points a second, content %d points wide, view %d points\n",
              editor.clipsManager.size(), editor.pixelsPerSecond, timeline->content()->width(),
              timeline->scrollArea()->viewport()->width());

  // Sideways scroll: a wheel step of 100 points each time, reversing at the ends.
  QScrollBar* bar = timeline->scrollArea()->horizontalScrollBar();
  std::vector<double> scrolls;
  int direction = 1;
  for (int i = 0; i < kSamples; ++i) {
    if (bar->value() + 100 * direction > bar->maximum() || bar->value() + 100 * direction < 0) direction = -direction;
    scrolls.push_back(frame([&] {
      const QPointF at(200, 80);
      QWheelEvent wheel(at, timeline->content()->mapToGlobal(at), QPoint(), QPoint(0, -200 * direction), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(timeline->content(), &wheel);
    }));
  }
  report("100-point scroll", scrolls);

  // Handle drags on clip 25, brought into view and made current.
  const int index = 25;
  bar->setValue(index * kClipMs / 10 - 300);
  QCoro::Task<void> seeking = editor.seek(std::chrono::milliseconds(index * kClipMs + 500));
  finish(std::move(seeking));
  spin(50);
  PlaygroundUi::ClipWidget* box = timeline->clipRow()->boxes().at(index);
  if (!box->showsHandles()) {
    std::fprintf(stderr, "clip %d shows no handles\n", index);
    return 1;
  }
  std::int64_t moved = 0;
  report("end handle drag step", handleSteps(editor, box, false, &moved));
  std::printf("  (the clip's length changed by up to %lld ms)\n", static_cast<long long>(moved));
  spin(50);
  report("start handle drag step", handleSteps(editor, timeline->clipRow()->boxes().at(index), true, &moved));
  std::printf("  (the clip's length changed by up to %lld ms)\n", static_cast<long long>(moved));
  return 0;
}
