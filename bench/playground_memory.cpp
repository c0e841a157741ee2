// What opening and closing the playground leaves in memory: a stored two-clip project is opened
// in the editor page with the program's own players, shown until both players have opened and
// drawn a while, then closed, again and again. Prints the resident memory (VmRSS) and the thread
// count of this process before the first open and after the 1st, 10th, 20th, 30th... close.
// With --viewer the video player screen is opened and closed on one clip instead. The allocator
// is bounded as the program's main bounds it; --glibc-defaults leaves it as it comes. Run by
// hand; under X the pictures are drawn through OpenGL, as in the program:
//   scripts/on-virtual-x.sh build-bench/bin/bench_playground_memory [opens] [--viewer] [--glibc-defaults]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app_components.h"
#include "host/allocator_policy.h"
#include "models/video_editor_options.h"
#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/viewers/video_player_controller.h"
#include "screens/viewers/video_player_screen.h"
#include "support/bench_helpers.h"
#include "support/editor_services.h"
#include "utils/json_read.h"
#include "widgets/playground_editor_opener.h"
#include "widgets/player/mpv_core.h"

namespace {

using namespace bench;

constexpr int kClipSeconds = 20;
// Threads of the process while the last page was open.
long gThreadsOpen = 0;

// One field of /proc/self/status ("VmRSS", "Threads"), as its number (kB for sizes).
long statusField(const char* name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  const QByteArray key = QByteArray(name) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLong();
  }
  return -1;
}

void printFigures(const char* when, int opens) {
  std::printf("%-22s %3d opens: %7.1f MB resident, %3ld threads (%ld while open)\n", when, opens,
              statusField("VmRSS") / 1024.0, statusField("Threads"), gThreadsOpen);
}

QString makeClip(const QString& dir, const QString& name, const char* pattern) {
  const QString path = QDir(dir).filePath(name);
  const bool made =
      run(QStringLiteral("ffmpeg"),
          {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
           QStringLiteral("%1=size=1920x1080:rate=30:duration=%2").arg(pattern).arg(kClipSeconds), "-f", "lavfi", "-i",
           QStringLiteral("sine=frequency=440:duration=%1").arg(kClipSeconds), "-c:v", "libx264", "-preset",
           "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
  return made ? path : QString();
}

// The project as the playgrounds page hands it over: read back from its stored JSON text.
VideoEditorOptions twoClipProject(const QStringList& files) {
  const WholeClips whole = wholeClips(files, QSizeF(1920, 1080));
  const VideoEditorOptions stored(QStringLiteral("7d1c0f0e-0000-4000-8000-00000000a002"), whole.clips, 16.0 / 9.0,
                                  "16:9", totalLength(whole.clips), "two clips", "Same as first input", whole.infos,
                                  "blur");
  return VideoEditorOptions::fromJson(Json::parse(stored.toJson().dump()));
}

// Every core the last page made has ended; its threads have wound down.
bool allPlayersGone() {
  const bool gone = waitUntil([] { return MpvCore::liveCount() == 0; }, 20000);
  spin(300);
  return gone;
}

bool openPlayground(const VideoEditorOptions& project) {
  auto editor = std::make_unique<VideoEditorProvider>(project, VideoEditorServices::standard(nullptr));
  VideoEditorProvider* state = editor.get();
  QWidget* page = PlaygroundEditorOpener::create(std::move(editor), {}, {});
  auto window = std::make_unique<ThemeProvider>(Fh::darkSet(), page);
  window->resize(1000, 700);
  window->show();
  const bool loaded = waitUntil([&] { return !state->isLoading && state->playerCount() == 2; }, 30000);
  spin(400);  // the first pictures drawn
  gThreadsOpen = statusField("Threads");
  window.reset();  // the page goes and disposes its state
  return loaded && allPlayersGone();
}

bool openViewer(const QString& clip) {
  auto* screen = new VideoPlayerScreen(clip);
  auto window = std::make_unique<ThemeProvider>(Fh::darkSet(), screen);
  window->resize(1000, 700);
  window->show();
  const bool playing = waitUntil([&] { return screen->controller()->isPlaying(); }, 30000);
  spin(400);
  gThreadsOpen = statusField("Threads");
  window.reset();
  return playing && allPlayersGone();
}

}  // namespace

int main(int argc, char** argv) {
  bool viewer = false;
  bool glibcDefaults = false;
  int opens = 30;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--viewer") {
      viewer = true;
    } else if (arg == "--glibc-defaults") {
      glibcDefaults = true;
    } else {
      opens = std::max(1, std::atoi(argv[i]));
    }
  }
  if (!glibcDefaults) boundAllocatorRetention();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QTemporaryDir home;
  offscreenHomeIn(home.path(), true);
  QApplication app(argc, argv);
  installAppComponents();
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  if (!home.isValid() || ffmpeg.isEmpty()) {
    std::fprintf(stderr, "needs ffmpeg on PATH and a temporary folder\n");
    return 1;
  }
  useRealTools(ffmpeg);
  const QString dir = home.path() + QStringLiteral("/clips");
  QDir().mkpath(dir);
  const QStringList files{makeClip(dir, QStringLiteral("first.mp4"), "testsrc2"),
                          makeClip(dir, QStringLiteral("second.mp4"), "smptehdbars")};
  if (files.contains(QString())) {
    std::fprintf(stderr, "could not make the clips\n");
    return 1;
  }
  const VideoEditorOptions project = twoClipProject(files);
  std::printf("%s, %s, 1080p clips of %d s, %s\n", viewer ? "video player screen, one clip" : "playground, two clips",
              qPrintable(QGuiApplication::platformName()), kClipSeconds,
              glibcDefaults ? "allocator as glibc sets it" : "allocator bounded as in the program");
  spin(200);
  printFigures("before the first open", 0);
  for (int i = 1; i <= opens; ++i) {
    const bool ok = viewer ? openViewer(files.first()) : openPlayground(project);
    if (!ok) std::fprintf(stderr, "open %d: the players did not open or did not end\n", i);
    if (i == 1 || i % 10 == 0 || i == opens) printFigures("after close", i);
  }
  return 0;
}
