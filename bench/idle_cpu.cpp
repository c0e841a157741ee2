// What the program costs while nobody touches it: the real window (host, engine and App, with the
// real ffmpeg and convert) left alone on one page after another, and the CPU time the program
// used meanwhile (every thread of it), as seconds per minute and as a share of one core. The pages:
// home (animation in view, then minimised), all tools, settings, outputs, a tool with inputs, the
// three viewers paused, and a playground paused.
// Run by hand on an X display (the animation is drawn as a user sees it):
//   xvfb-run -a build-bench/bin/bench_idle_cpu [seconds per page, default 30]
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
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

double cpuSecondsOfThisProgram() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Leaves the program alone for `seconds` after a settling second and prints what it used.
void measure(const char* what, int seconds) {
  spin(1000);
  QElapsedTimer wall;
  wall.start();
  const double before = cpuSecondsOfThisProgram();
  spin(seconds * 1000);
  const double used = cpuSecondsOfThisProgram() - before;
  const double share = used / (static_cast<double>(wall.elapsed()) / 1000.0);
  std::printf("%-44s %7.3f CPU-s per minute  %6.3f %% of one core\n", what, share * 60.0, share * 100.0);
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

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  QTemporaryDir home;
  offscreenHomeIn(home.path(), true);
  EngineApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tervik"));
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "needs an X display (xvfb-run -a %s)\n", argv[0]);
    return 2;
  }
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
  measure("home page, the animation in view", seconds);
  window.showMinimized();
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
