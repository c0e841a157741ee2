// What the program costs while nobody touches it: the real window (host, engine and App, with the
// real ffmpeg and convert) left alone on one page after another, and the CPU time used meanwhile
// by the program (every thread of it) and by the X server that shows it (what it draws costs the
// server too), each and together, as a share of one core. The pages: home (animation in view,
// then minimised), all tools, settings, outputs, a tool with inputs, the three viewers paused, and
// a playground paused.
// It starts its own virtual X server (Xvfb) and window manager (openbox, so that a minimised
// window is minimised), and needs both installed:
//   apt-get install xvfb openbox
//   build-bench/bin/bench_idle_cpu [seconds per page, default 60]
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>

#include "app_components.h"
#include "engine/engine_application.h"
#include "engine/engine_view_controller.h"
#include "host/main_window.h"
#include "providers/task_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/home/demo_animation.h"
#include "screens/video_editor/video_editor.h"
#include "screens/viewers/audio_player_controller.h"
#include "screens/viewers/audio_player_screen.h"
#include "screens/viewers/image_view_screen.h"
#include "screens/viewers/video_player_controller.h"
#include "screens/viewers/video_player_screen.h"
#include "support/bench_helpers.h"
#include "tervik_app.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "widgets/editor_registry.h"
#include "widgets/input_tool_page.h"

namespace {

using namespace bench;

pid_t idleXServer = 0;
pid_t idleWindowManager = 0;

// The CPU time of this program, every thread of it (also those that have ended).
double cpuSecondsOfThisProgram() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU time of the threads of process `pid`, from the scheduler's nanoseconds: the user and
// system times of /proc/<pid>/stat are counted in clock ticks, too coarse for a tenth of a
// percent over a minute.
double cpuSecondsOf(pid_t pid) {
  double nanoseconds = 0;
  QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
  while (tasks.hasNext()) {
    std::ifstream file((tasks.next() + QStringLiteral("/schedstat")).toStdString());
    double running = 0;
    if (file >> running) nanoseconds += running;
  }
  return nanoseconds / 1e9;
}

pid_t startProgram(const std::vector<std::string>& args, int keepFd = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Ends with the benchmark, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (keepFd < 0) dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// A virtual X server of this benchmark's own and a window manager on it; DISPLAY points at it.
bool startXServer() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  idleXServer = startProgram(
      {"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", "1280x900x24", "-nolisten", "tcp"},
      pipeFds[1]);
  close(pipeFds[1]);
  std::string number;
  char c = 0;
  while (read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipeFds[0]);
  if (number.empty()) return false;
  qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(number));
  qputenv("QT_QPA_PLATFORM", "xcb");
  idleWindowManager = startProgram({"openbox", "--sm-disable"});
  return idleWindowManager > 0;
}

void stopProgram(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Leaves the program alone for `seconds` after a settling second and prints what it and the X
// server used.
void measure(const char* what, int seconds) {
  spin(1000);
  QElapsedTimer wall;
  wall.start();
  const double programBefore = cpuSecondsOfThisProgram();
  const double serverBefore = cpuSecondsOf(idleXServer);
  spin(seconds * 1000);
  const double elapsed = static_cast<double>(wall.elapsed()) / 1000.0;
  const double program = (cpuSecondsOfThisProgram() - programBefore) / elapsed * 100.0;
  const double server = (cpuSecondsOf(idleXServer) - serverBefore) / elapsed * 100.0;
  std::printf("%-40s program %6.3f %%  X server %6.3f %%  together %6.3f %% of one core\n", what, program, server,
              program + server);
  std::fflush(stdout);
}

void showCardOfHomePage(QWidget* window) {
  DemoAnimation* animation = window->findChild<DemoAnimation*>();
  QScrollArea* scroll = nullptr;
  for (QWidget* up = animation; up && !scroll; up = up->parentWidget()) scroll = qobject_cast<QScrollArea*>(up);
  if (!animation || !scroll) return;
  scroll->ensureWidgetVisible(animation);
}

// Waits until a closed viewer has gone from the screen.
void closed(QWidget* viewer) {
  const QPointer<QWidget> shown(viewer);
  waitUntil([&] { return !shown || !shown->isVisible(); }, 60000);
  spin(500);
}

void pressEscape(QWidget* on) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(on, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(on, &release);
}

void clickCentre(QWidget* on) {
  const QPointF at = QRectF(on->rect()).center();
  const QPointF global = on->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(on, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(on, &release);
}

// Opens a viewer with `open`, waits until its screen is `ready`, leaves it with `leave` (a pause),
// measures, and closes it with Escape as a user would.
template <typename Screen>
void measureViewer(QWidget* window, const char* what, int seconds, bool opened, const std::function<bool(Screen*)>& ready,
                   const std::function<void(Screen*)>& leave) {
  Screen* viewer = nullptr;
  if (!opened || !waitUntil([&] { return (viewer = window->findChild<Screen*>()) && viewer->isVisible() && ready(viewer); },
                            60000)) {
    std::fprintf(stderr, "%s: did not open\n", what);
    return;
  }
  leave(viewer);
  measure(what, seconds);
  pressEscape(viewer);
  closed(viewer);
}

// The viewers as a user leaves them: the video and the song paused, the picture shown.
void measureViewers(QWidget* window, QWidget* context, const QString& clip, const QString& picture,
                    const QString& song, int seconds) {
  const EditorRegistry& registry = EditorRegistry::instance();
  measureViewer<VideoPlayerScreen>(
      window, "video viewer, paused", seconds, registry.openVideoPlayer(context, clip),
      [](VideoPlayerScreen* v) { return v->controller()->isPlaying(); },
      [](VideoPlayerScreen* v) {
        v->controller()->playOrPause();
        waitUntil([&] { return !v->controller()->isPlaying(); }, 60000);
      });
  measureViewer<ImageViewScreen>(
      window, "image viewer", seconds, registry.openImageViewer(context, picture), [](ImageViewScreen*) { return true; },
      [](ImageViewScreen*) { spin(1000); });
  measureViewer<AudioPlayerScreen>(
      window, "audio viewer, paused", seconds,
      registry.openAudioPlayer(context, song, std::nullopt, QFileInfo(song).fileName()),
      [](AudioPlayerScreen* v) { return v->controller()->isPlaying(); },
      [](AudioPlayerScreen* v) {
        v->controller()->togglePlay();
        waitUntil([&] { return !v->controller()->isPlaying(); }, 60000);
      });
}

int measurePages(int argc, char** argv, int seconds) {
  QTemporaryDir home;
  offscreenHomeIn(home.path(), true);
  EngineApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tervik"));
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return 2;
  installAppComponents();
  useRealTools(QStringLiteral("/usr/bin/ffmpeg"));
  finish(Cache::settingsBox().put(QStringLiteral("didSetup"), true));
  finish(Cache::settingsBox().put(QStringLiteral("sendErrorReport"), false));

  const QString media = QDir(home.path()).filePath(QStringLiteral("media"));
  QDir().mkpath(media);
  QStringList clips;
  for (int i = 0; i < 3; ++i) {
    clips << QDir(media).filePath(QStringLiteral("clip%1.mp4").arg(i));
    run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=2",
                                   "-pix_fmt", "yuv420p", clips.back()});
  }

  MainWindow window;
  window.setUp();
  QString error;
  if (!window.engineViewController()->run(&error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  TervikApp* app = nullptr;
  waitUntil([&] {
    app = window.findChild<TervikApp*>();
    return window.isVisible() && app && app->isShowingHome();
  });
  TaskProvider* provider = app->taskProvider();

  showCardOfHomePage(&window);
  // Where a user away from the machine left the pointer is anyone's guess: here off the window,
  // whose cards answer a pointer over them.
  QCursor::setPos(window.screen()->geometry().bottomRight());
  measure("home page, the animation in view", seconds);
  window.showMinimized();
  // The window manager answers the request: only then is the window off the screen.
  if (!waitUntil([&] { return window.isMinimized(); }, 10000)) std::fprintf(stderr, "the window was not minimised\n");
  measure("home page, window minimised", seconds);
  window.showNormal();
  spin(500);

  provider->changeShowenScreen(QStringLiteral("allToolsScreen"));
  measure("all tools", seconds);
  provider->changeShowenScreen(QStringLiteral("settingsScreen"));
  measure("settings", seconds);
  provider->changeShowenScreen(QStringLiteral("homeScreen"));
  provider->openScreen(QStringLiteral("output"));
  measure("outputs, no task", seconds);

  provider->openScreen(QStringLiteral("videoConverter"));
  provider->changeShowenScreen(QStringLiteral("videoToolsScreen"));
  waitUntil([&] { return window.findChild<InputToolPage*>() != nullptr; }, 10000);
  if (InputToolPage* page = window.findChild<InputToolPage*>()) page->dropFiles(clips);
  waitUntil([&] {
    const InputVideoList& list = provider->inputVideos[QStringLiteral("videoConverter")];
    return list.size() == clips.size() &&
           std::all_of(list.begin(), list.end(), [](const auto& input) { return input->thumbnailPath.has_value(); });
  });
  measure("video converter, three inputs", seconds);

  const QString picture = QDir(media).filePath(QStringLiteral("picture.png"));
  run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080", "-frames:v", "1", picture});
  const QString song = QDir(media).filePath(QStringLiteral("song.mp3"));
  run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=60", song});
  measureViewers(&window, app, clips[0], picture, song, seconds);

  // A playground with one clip, paused where it opened.
  provider->openScreen(QStringLiteral("videoEditor"));
  provider->changeShowenScreen(QStringLiteral("videoToolsScreen"));
  QWidget* card = nullptr;
  waitUntil([&] {
    card = window.findChild<QWidget*>(QStringLiteral("createPlaygroundCard"));
    return card && card->isVisible();
  }, 60000);
  if (card) {
    clickCentre(card);
    PlaygroundUi::VideoEditor* editor = nullptr;
    waitUntil([&] {
      editor = window.findChild<PlaygroundUi::VideoEditor*>();
      return editor && editor->isVisible();
    }, 60000);
    if (editor) {
      editor->addDroppedFiles({clips[0]});
      waitUntil([&] { return editor->editor().clipsManager.clips().size() == 1 && editor->editor().videoController(); },
                60000);
      spin(2000);
      measure("playground, one clip, paused", seconds);
    }
  }
  window.close();
  spin(200);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  if (!startXServer()) {
    std::fprintf(stderr, "needs Xvfb and openbox (apt-get install xvfb openbox)\n");
    stopProgram(idleXServer);
    return 2;
  }
  const int code = measurePages(argc, argv, seconds);
  stopProgram(idleWindowManager);
  stopProgram(idleXServer);
  return code;
}
