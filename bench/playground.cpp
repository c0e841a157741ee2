// The playground's own costs beside ffmpeg's. Run by hand: build/bin/bench_playground
//
// 1. A project of 50 clips cut from 5 files: loading it into the editor's state (document read
//    from its JSON text, clips and index, one player per file with a player that opens at once),
//    the lookup of the clip at a time, saving it to the database, and building the export's
//    argument list.
// 2. The export of three 10-second clips queued through the state holder (worker, progress,
//    probe, history row) against the same ffmpeg command run directly with the worker's leading
//    arguments. Rounds alternate the two ways; medians are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "app_components.h"
#include "models/app_database.h"
#include "providers/feedback.h"
#include "providers/task_provider.h"
#include "providers/tools/video_editor_tasks.h"
#include "providers/video_editor_provider.h"
#include "support/bench_helpers.h"
#include "support/editor_services.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/task_helper_base.h"

namespace {

using namespace bench;

// An odd count, so the median is a value that was measured. With five rounds the direct run goes
// first in rounds 0, 2 and 4 and the queued one in rounds 1 and 3.
constexpr int kRounds = 5;

// Runs a task to its end from ordinary code and hands back its result. The wrapper coroutine
// stores the result in a local optional, so T needs no default constructor, and waitUntil watches
// for the optional being filled.
template <class T>
T finishWith(QCoro::Task<T> task) {
  std::optional<T> value;
  // Task and target go in as parameters rather than captures: a coroutine keeps its parameters in
  // its own frame, so they stay valid after it suspends.
  auto runner = [](QCoro::Task<T> inner, std::optional<T>* out) -> QCoro::Task<void> {
    out->emplace(co_await std::move(inner));
  };
  runUnawaited(runner(std::move(task), &value));
  waitUntil([&] { return value.has_value(); });
  return std::move(*value);
}

QString makeClip(const QString& dir, const QString& name, int seconds) {
  const QString path = QDir(dir).filePath(name);
  run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                 QStringLiteral("testsrc=size=640x360:rate=30:duration=%1").arg(seconds), "-f", "lavfi", "-i",
                 QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), "-c:v", "libx264", "-preset",
                 "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
  return path;
}

// Takes a copy, so sorting leaves the caller's measuring order alone. For an even count it gives
// the upper of the two middle values: 50 loads give index 25, 20 saves index 10. The list must not
// be empty.
qint64 median(std::vector<qint64> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A player that opens at once: the load figure is the state's own work.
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

// Builds the project in memory only. Its media information is filled in by hand under the same
// path strings that the clips use, so the two path patterns below must stay alike.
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
    video.avg_frame_rate = "30/1";
    info.videoStreams[0] = video;
    AudioStream audio;
    audio.codec_name = "aac";
    info.audioStreams[0] = audio;
    info.fileFormatInfo.filename = path;
    info.fileFormatInfo.duration = "600.000";
    infos[path] = info;
  }
  // The files are used in turn, ten clips each, so neighbouring clips come from different files:
  // clip 7 is cut from source_2.
  for (int i = 0; i < 50; ++i) {
    const QString path = QStringLiteral("/media/files/source_%1.mp4").arg(i % 5);
    // Spans grow by 13 ms from clip to clip, so no two are equally long: clip 0 runs from 0 to
    // 5000 ms, clip 49 from 343000 to 348637 ms, well inside the 600 s given for each file.
    ClipModel clip(std::chrono::milliseconds(i * 7000), std::chrono::milliseconds(i * 7000 + 5000 + i * 13),
                   QStringLiteral("clip %1").arg(i), QSizeF(1920, 1080), std::chrono::seconds(600), path);
    if (i % 3 == 0) {
      // A centred 9:16 cut of the full height: 1080 * 9 / 16 = 607.5 wide, and (1920 - 607.5) / 2
      // = 656.25 from the left. It applies to 17 of the 50 clips.
      clip.cropSize = QSizeF(607.5, 1080);
      clip.cropOffset = QPointF(656.25, 0);
    }
    clips.push_back(clip);
  }
  return VideoEditorOptions(QStringLiteral("7d1c0f0e-0000-4000-8000-000000000050"), clips, 0.5625, "9:16",
                            totalLength(clips), "fifty", "Same as first input", infos, "blur");
}

VideoEditorServices benchServices() {
  VideoEditorServices services;
  services.makePlayer = [] { return std::make_unique<InstantPlayer>(); };
  services.probe = [](QString) -> QCoro::Task<std::optional<MediaInformation>> { co_return std::nullopt; };
  // The return type is spelled out because a lambda would otherwise deduce a plain value and try
  // to copy the database instead of referring to it.
  services.database = []() -> AppDatabase& { return Cache::database(); };
  services.feedback = std::make_shared<RecordingFeedback>();
  // A zero settle time keeps a fixed wait out of the load figure.
  services.loadSettle = std::chrono::milliseconds(0);
  return services;
}

void projectFigures() {
  const VideoEditorOptions doc = fiftyClips();
  // Written once, outside the timed loop: the load figure includes parsing this text but not
  // producing it.
  const std::string text = doc.toJson().dump();
  std::printf("50-clip project: %zu bytes of JSON\n", text.size());

  std::vector<qint64> loads;
  // Declared outside the loop because the last editor loaded serves the lookup, save and export
  // command figures below.
  std::unique_ptr<VideoEditorProvider> editor;
  for (int i = 0; i < 50; ++i) {
    QElapsedTimer timer;
    timer.start();
    // The new editor is built before the assignment destroys the previous one, so from the second
    // pass on the timed span also holds that teardown.
    editor = std::make_unique<VideoEditorProvider>(VideoEditorOptions::fromJson(Json::parse(text)), benchServices());
    waitUntil([&] { return !editor->isLoading; });
    loads.push_back(timer.nsecsElapsed() / 1000);
  }
  std::printf("  load (JSON text to a ready editor, 5 players): median %lld us\n",
              static_cast<long long>(median(loads)));

  const ClipsManager& clips = editor->clipsManager;
  // A fixed seed repeats the same times on every run, which keeps the figures and the checksum
  // comparable between builds.
  std::mt19937 random(7);
  // The range reaches 100 ms past the end of the project, so a few lookups fall beyond the last
  // clip.
  std::uniform_int_distribution<std::int64_t> times(0, clips.totalMs() + 100);
  std::vector<std::int64_t> probes(1'000'000);
  // Drawn before the timer starts, so the cost of random numbers stays out of the lookup figure.
  for (auto& t : probes) t = times(random);
  QElapsedTimer timer;
  timer.start();
  long long sum = 0;
  // The indexes are summed and printed so that the optimizer cannot drop the lookups as unused.
  for (std::int64_t t : probes) sum += clips.getClipModelIndexAtSeekTime(t);
  const double lookupNs = static_cast<double>(timer.nsecsElapsed()) / probes.size();
  std::printf("  lookup by time: %.1f ns per lookup (1e6 lookups, checksum %lld)\n", lookupNs, sum);

  std::vector<qint64> saves;
  for (int i = 0; i < 20; ++i) {
    QElapsedTimer t;
    t.start();
    finish(editor->saveToTheDb());
    saves.push_back(t.nsecsElapsed() / 1000);
  }
  std::printf("  save (document to JSON, row replaced): median %lld us\n", static_cast<long long>(median(saves)));

  const VideoEditorOptions current = editor->options();
  QElapsedTimer build;
  build.start();
  int length = 0;
  for (int i = 0; i < 1000; ++i) length += VideoEditorTasks::_getFFmpegCommand(current, "/out/fifty.mp4").size();
  std::printf("  export command: %.1f us per build (%d arguments, graph %lld characters)\n",
              build.nsecsElapsed() / 1000.0 / 1000.0, length / 1000,
              static_cast<long long>(VideoEditorTasks::filterGraph(current).size()));
  // The reference named clips points into this editor and must not be used from here on.
  editor.reset();
}

void exportFigures(const QString& home) {
  const QString inDir = home + "/clips";
  QDir().mkpath(inDir);
  QStringList files;
  for (int i = 0; i < 3; ++i) files << makeClip(inDir, QStringLiteral("ten_%1.mp4").arg(i), 10);
  const WholeClips whole = wholeClips(files, QSizeF(640, 360));
  const VideoEditorOptions doc(QStringLiteral("7d1c0f0e-0000-4000-8000-000000000003"), whole.clips, 1.0, "1:1",
                               totalLength(whole.clips), "three", "Same as first input", whole.infos, "blur");

  TaskProvider provider(std::make_shared<RecordingFeedback>());
  auto* tasks = provider.tool<VideoEditorTasks>();
  std::vector<qint64> queued;
  std::vector<qint64> direct;
  std::vector<qint64> stored;
  const auto runDirect = [&] {
    // Removed again after the clock is read, so each round writes a fresh file and the deletion is
    // not timed.
    const QString out = home + "/direct.mp4";
    QElapsedTimer timer;
    timer.start();
    if (!run("ffmpeg", TaskHelperBase::ffmpegTaskArguments(VideoEditorTasks::_getFFmpegCommand(doc, out)))) {
      std::fprintf(stderr, "direct export failed\n");
    }
    direct.push_back(timer.elapsed());
    QFile::remove(out);
  };
  qint64 workerMs = 0;
  const auto runQueued = [&] {
    // The row count before queuing is the baseline: the history row of this export has arrived
    // once the count is one higher.
    const int before = finishWith(Cache::database().getTotalHistoryCount(TaskFrom::all));
    int successes = 0;
    // Receiver of the connection below. Its destruction at the end of the call disconnects the
    // handler, which refers to locals of this call and would otherwise pile up round after round.
    QObject context;
    QObject::connect(&provider, &TaskProviderBase::statusStream, &context, [&](const TaskStatusMessage& message) {
      if (message.status == OutputStatus::success) {
        ++successes;
        workerMs = message.timeOrZero();
      }
      if (message.status == OutputStatus::failed) std::fprintf(stderr, "queued export failed\n");
    });
    QElapsedTimer timer;
    timer.start();
    finish(tasks->vpAddToQueue(doc, nullptr));
    waitUntil([&] { return successes == 1; });
    queued.push_back(timer.elapsed());
    // The same timer runs on, so the stored figure includes the queued one and is never smaller.
    waitUntil([&] { return finishWith(Cache::database().getTotalHistoryCount(TaskFrom::all)) == before + 1; });
    stored.push_back(timer.elapsed());
    // The queued export lands beside its inputs under the project's name. The pattern matches
    // "three" files only, so the "ten_" inputs survive for the next round.
    for (const QString& name : QDir(inDir).entryList({"three*.mp4"}, QDir::Files)) QFile::remove(inDir + "/" + name);
  };
  // The order alternates so that a busy machine weighs on both ways alike.
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      runDirect();
      runQueued();
    } else {
      runQueued();
      runDirect();
    }
    // Both ways have added one value by now, whichever ran first, so back() is this round's figure
    // in each list.
    std::printf("  round %d: queued %lld ms (the worker's own time %lld ms), direct %lld ms\n", round,
                static_cast<long long>(queued.back()), static_cast<long long>(workerMs),
                static_cast<long long>(direct.back()));
    std::fflush(stdout);
  }
  const qint64 q = median(queued);
  const qint64 d = median(direct);
  std::printf("export of three 10 s clips (%d rounds, medians): queued %lld ms to its success, %lld ms to its history "
              "row; direct %lld ms; ratio %.3f\n",
              kRounds, static_cast<long long>(q), static_cast<long long>(median(stored)), static_cast<long long>(d),
              static_cast<double>(q) / d);
  provider.dispose();
}

}  // namespace

int main(int argc, char** argv) {
  // Declared before the application, so it is destroyed after it and the folder outlasts what runs
  // inside it.
  QTemporaryDir home;
  bench::offscreenHomeIn(home.path());
  QApplication app(argc, argv);
  installAppComponents();
  const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
  if (!home.isValid() || ffmpeg.isEmpty()) {
    std::fprintf(stderr, "needs ffmpeg on PATH and a temporary folder\n");
    return 1;
  }
  finish(Cache::init());
  finish(Cache::settingsBox().put("useLocalFfmpeg", ffmpeg));
  finish(Cache::settingsBox().put("useLocalMagick", "/usr/bin/convert"));
  finish(Cache::settingsBox().put("sendData", false));
  projectFigures();
  // The flag counts only as the first argument. ffmpeg is required even with it, since the check
  // above comes first.
  if (!(argc > 1 && QString(argv[1]) == "--no-export")) exportFigures(home.path());
  return 0;
}
