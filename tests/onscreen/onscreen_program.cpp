/*
 * Starts the real program in a window on an X display and lets tests act on it like a user and
 * judge the picture on the screen. SetUp stores finished settings, runs the engine in a MainWindow
 * and waits until the home page is shown, active and still; the helpers then drive that one
 * window, polling for what they need, and TearDown takes it apart. PageProbe works without the
 * fixture: it paints a pattern computed from window coordinates, and shownPixels recomputes that
 * pattern over a grabbed picture to count what is uncovered. Leftover child processes are found
 * through /proc, so that part needs Linux.
 */
#include "onscreen/onscreen_program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTest>
#include <sys/types.h>
#include <sys/wait.h>

#include "engine/engine_application.h"
#include "engine/engine_view_controller.h"
#include "host/main_window.h"
#include "models/tool_catalogue.h"
#include "providers/task_provider.h"
#include "screens/home/library_check.h"
#include "screens/home/opened_file_presenter.h"
#include "support/await_task.h"
#include "support/screen_driver.h"
#include "support/wait.h"
#include "tervik_app.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/orphan_guard.h"
#include "widgets/overlay_layer.h"

namespace onscreen_test {

using test_support::awaitTask;
using test_support::waitUntil;

PageProbe::PageProbe(QWidget* page) : QWidget(page) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Stays hidden until cover() gives it a place, even if the page is shown in between.
  hide();
}

void PageProbe::cover(const QRect& windowRect) {
  // The rectangle comes in window coordinates but a child's geometry is relative to its parent,
  // hence the mapping; clipping to the page means the patch can end up smaller than asked for.
  setGeometry(QRect(parentWidget()->mapFrom(window(), windowRect.topLeft()), windowRect.size())
                  .intersected(parentWidget()->rect()));
  show();
  // raise() reorders siblings only, so the patch tops the page's widgets yet stays beneath
  // overlays that are children of the window.
  raise();
}

QRect PageProbe::visibleArea() const {
  // Without the window's rounded corners and its title strip, where the window's own buttons lie.
  const QRect inWindow(mapTo(window(), QPoint(0, 0)), size());
  // For a window of 800x600 this leaves x from 12 and y from 30, 776 wide and 558 high.
  QRect area = inWindow.intersected(window()->rect().adjusted(12, 30, -12, -12));
  return area;
}

namespace {

const QRgb kProbeMagenta = qRgb(255, 0, 255);
const QRgb kProbeGreen = qRgb(0, 255, 0);

// The checkerboard's colour at a window pixel.
QRgb probeColourAt(int x, int y) { return (x + y) % 2 == 0 ? kProbeMagenta : kProbeGreen; }

// Allows each channel to be off by up to 40: (230, 20, 240) still passes for magenta. The two
// probe colours differ by 255 in each channel, so no pixel can pass for both.
bool probeMatches(QRgb pixel, QRgb expected) {
  return std::abs(qRed(pixel) - qRed(expected)) <= 40 && std::abs(qGreen(pixel) - qGreen(expected)) <= 40 &&
         std::abs(qBlue(pixel) - qBlue(expected)) <= 40;
}

}  // namespace

void PageProbe::paintEvent(QPaintEvent*) {
  QImage board(size(), QImage::Format_RGB32);
  // The pattern is anchored to the window, not to the patch, because shownPixels knows only window
  // positions. With the patch at (101, 50), its first pixel has the odd sum 151 and is green.
  const QPoint origin = mapTo(window(), QPoint(0, 0));
  for (int y = 0; y < board.height(); ++y) {
    for (int x = 0; x < board.width(); ++x) board.setPixel(x, y, probeColourAt(origin.x() + x, origin.y() + y));
  }
  QPainter(this).drawImage(0, 0, board);
}

// A pixel counts only if its right neighbour matches too, so a flat magenta or green surface
// scores nothing. The last column has no neighbour inside the area and is left out: 10x4 uncovered
// pixels give 36, the same sum allPixels makes. Parts of the area beyond the picture are not
// counted here, while allPixels does count them.
int PageProbe::shownPixels(const QImage& screen, const QRect& area) {
  const QRect inside = area.intersected(screen.rect());
  int shown = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x < inside.right(); ++x) {
      if (probeMatches(screen.pixel(x, y), probeColourAt(x, y)) &&
          probeMatches(screen.pixel(x + 1, y), probeColourAt(x + 1, y))) {
        ++shown;
      }
    }
  }
  return shown;
}

// The base handler is not called, as it would ignore the event and pass the press on to the page.
void PageProbe::mousePressEvent(QMouseEvent*) { ++_presses; }

namespace {

QCoro::Task<bool> onscreenToolPasses(QString) { co_return true; }

// Tooltips are windows of their own that come and go with the pointer's rest; they would read
// as something left on the window.
class OnscreenTooltipBlocker : public QObject {
 protected:
  // Returning true ends the event's delivery, so the tooltip is not shown.
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

// A process of this machine: its parent and whether it has ended (a zombie waits only to be
// collected).
struct LeftProcessState {
  // These defaults stand when the process vanishes before its status is read: it then has no
  // matching parent and counts as ended.
  qint64 parent = -1;
  bool ended = true;
};

LeftProcessState leftProcessState(const QString& pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  LeftProcessState state;
  if (!status.open(QIODevice::ReadOnly)) return state;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("PPid:")) state.parent = line.mid(5).trimmed().toLongLong();
    // The line reads like "State: Z (zombie)", so the first letter after the label decides.
    if (line.startsWith("State:")) state.ended = line.mid(6).trimmed().startsWith('Z');
  }
  return state;
}

QString leftCommandLine(const QString& pid) {
  QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().replace('\0', ' ')).trimmed() : QString();
}

}  // namespace

// Looks only at the parent pid, so a child this process started itself counts as well as one it
// inherited.
QStringList takeLeftPrograms() {
  QStringList left;
  const qint64 self = QCoreApplication::applicationPid();
  // This process's own orphan guard runs on; the ended program's guard ends its groups and then
  // itself, a moment after the program.
  const auto comeHere = [self] {
    QStringList pids;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
      const LeftProcessState state = leftProcessState(pid);
      if (state.parent == self && pid.toLongLong() != OrphanGuard::watcherPid()) pids << pid;
    }
    return pids;
  };
  // The list is made anew on each poll, since an ending program can hand over further children.
  // Running out of time is no failure here; the loop below deals with what still runs.
  test_support::waitUntil(
      [&] {
        for (const QString& pid : comeHere()) {
          if (!leftProcessState(pid).ended) return false;
        }
        return true;
      },
      std::chrono::seconds(10));
  for (const QString& pid : comeHere()) {
    const LeftProcessState state = leftProcessState(pid);
    if (!state.ended) {
      // The command line has to be read before the kill, because a zombie's is empty. The kill in
      // turn precedes waitpid, which blocks until the process has ended.
      left << pid + QStringLiteral(": ") + leftCommandLine(pid);
      ::kill(pid.toInt(), SIGKILL);
    }
    ::waitpid(pid.toInt(), nullptr, 0);
  }
  return left;
}

// Both useLocal keys take a path, not a flag. Each write is awaited before the next step, so none
// is pending when the cache is reset at the end.
void storeFinishedSetup(const QString& ffmpeg, const QString& magick) {
  Cache::resetForTesting();
  awaitTask(Cache::init());
  awaitTask(Cache::settingsBox().put(QStringLiteral("didSetup"), true));
  awaitTask(Cache::settingsBox().put(QStringLiteral("useLocalFfmpeg"), ffmpeg));
  awaitTask(Cache::settingsBox().put(QStringLiteral("useLocalMagick"), magick));
  awaitTask(Cache::settingsBox().put(QStringLiteral("sendErrorReport"), false));
  Cache::resetForTesting();
}

// The settings and testers must be in place before the engine runs. GoogleTest calls TearDown even
// after a skip or a fatal failure here, so _window may still be null there.
void OnscreenProgram::SetUp() {
  if (!screen_driver::onXServer()) GTEST_SKIP() << "needs an X display (xvfb-run with QT_QPA_PLATFORM=xcb)";
  _media = QDir::home().filePath(QStringLiteral("media"));
  QDir().mkpath(_media);

  // With the real programs.
  storeFinishedSetup();
  LibraryCheck::setTestersForTesting(LibraryCheck::Testers{&onscreenToolPasses, &onscreenToolPasses});
  // Static, so the filter outlives the single test; installing the same object again moves it
  // instead of adding a second one.
  static OnscreenTooltipBlocker tooltips;
  qApp->installEventFilter(&tooltips);

  _window = std::make_unique<MainWindow>();
  _window->setUp();
  QString error;
  ASSERT_TRUE(_window->engineViewController()->run(&error)) << error.toStdString();
  ASSERT_TRUE(waitUntil(
      [&] {
        // Looked up on each poll, as the app widget may not exist yet when the wait begins.
        _app = _window->findChild<TervikApp*>();
        return _window->isVisible() && _app && _app->isShowingHome();
      }))
      << "the home window shows";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(_window.get()));
  // Keys reach the focus widget only in the active window, as they do for a user.
  _window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(_window.get())) << "the window becomes active";
  waitForStillScreen();
}

void OnscreenProgram::TearDown() {
  if (_window) {
    for (OverlayLayer* layer : OverlayLayer::layersOf(_window.get())) layer->close();
  }
  _window.reset();
  test_support::spin(20);
  // Objects handed to deleteLater() are destroyed now, before the hook, testers and cache they
  // might still use are reset.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EngineApplication::setNotifyHook(nullptr);
  LibraryCheck::setTestersForTesting(std::nullopt);
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

QWidget* OnscreenProgram::window() const { return _window.get(); }

TervikApp* OnscreenProgram::app() const { return _app; }

// Null once the app is gone, because _app is a QPointer. openTool uses the result unchecked and so
// needs a running app.
TaskProvider* OnscreenProgram::provider() const { return _app ? _app->taskProvider() : nullptr; }

QString OnscreenProgram::mediaFolder() const { return _media; }

void OnscreenProgram::openTool(const QString& toolId) {
  // As a card of "All tools" does: the tool in the first section that lists it.
  for (const ToolInfo& tool : ToolCatalogue::all()) {
    if (tool.screenId != toolId) continue;
    provider()->openScreen(toolId);
    // A tool without sidebar entries is opened with the section left as it was.
    if (!tool.sidebar.empty()) provider()->changeShowenScreen(tool.sidebar.front().section);
  }
  waitForStillScreen();
}

void OnscreenProgram::openWithProgram(const QString& path) { OpenedFilePresenter::present(_app, path); }

QWidget* OnscreenProgram::topOverlayContent() const {
  const QList<OverlayLayer*> layers = OverlayLayer::layersOf(_window.get());
  // Walks from the end of the list, which is taken as the top, and passes over layers that are
  // closed but still listed.
  for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
    if (!(*it)->isClosed()) return (*it)->content();
  }
  return nullptr;
}

QWidget* OnscreenProgram::openNewPlayground(const QString& file) {
  openTool(QStringLiteral("videoEditor"));
  QWidget* card = nullptr;
  const bool offered = waitUntil([&] {
    card = _window->findChild<QWidget*>(QStringLiteral("createPlaygroundCard"));
    return card && card->isVisible();
  });
  // EXPECT with an explicit return, since ASSERT can only be used in functions returning void.
  EXPECT_TRUE(offered) << "the playgrounds page offers a new playground";
  if (!offered) return nullptr;
  screen_driver::click(card);
  QWidget* page = nullptr;
  // The drop is tried again on each poll until a page accepts it, because the editor may not be
  // the topmost layer yet.
  const bool dropped = waitUntil([&] {
    page = topOverlayContent();
    return page && screen_driver::dropFiles(page, {file});
  });
  EXPECT_TRUE(dropped) << "the editor opens and takes dropped files";
  if (!dropped) return nullptr;
  // The clip's box shows on the timeline once the file is in.
  const bool added = waitUntil([&] { return !screen_driver::findVisibleByClass(page, "ClipWidget").isEmpty(); });
  EXPECT_TRUE(added) << "the dropped file becomes a clip";
  waitForStillScreen();
  return added ? page : nullptr;
}

QImage OnscreenProgram::screen() const { return screen_driver::grabFromScreen(_window.get()); }

void OnscreenProgram::keepScreen(const QString& name) const {
  // Unset and empty mean the same: no picture is taken.
  const QString dir = qEnvironmentVariable("TERVIK_GALLERY_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  screen().save(QDir(dir).filePath(name + ".png"));
}

void OnscreenProgram::waitForStillScreen(int timeoutMs) const {
  screen_driver::waitForStillScreen(_window.get(), timeoutMs);
}

bool OnscreenProgram::clickText(const QString& text, int timeoutMs) {
  QWidget* target = nullptr;
  const bool shown = waitUntil(
      [&] {
        // What lies under an open overlay cannot be clicked: look on the topmost one.
        QWidget* top = topOverlayContent();
        const QList<QWidget*> found = screen_driver::findVisibleText(top ? top : _window.get(), text);
        target = found.isEmpty() ? nullptr : found.first();
        if (target == nullptr) return false;
        // Shown is not uncovered: a page's loading cover lies over its header until it has
        // loaded, and takes a click meant for what it covers.
        const QWidget* under = target->window()->childAt(screen_driver::rectInWindow(target).center());
        // childAt finds the deepest widget at the target's centre. A descendant is fine, and so is
        // an ancestor, which is found when the target lets mouse events through, like a label on a
        // button. A cover beside the target is neither, so the wait goes on.
        return under != nullptr && (under == target || target->isAncestorOf(under) || under->isAncestorOf(target));
      },
      timeoutMs);
  EXPECT_TRUE(shown) << "nothing reads \"" << text.toStdString() << "\"";
  if (!shown) return false;
  screen_driver::click(target);
  return true;
}

}  // namespace onscreen_test
