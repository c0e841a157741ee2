// Loaded into the real program by the on-screen quit test (LD_PRELOAD): once the home window
// shows, it does what TERVIK_DRIVE_STEPS lists, one step a line, as a user's clicks, keys and
// drops do, then presses the window's own close button. It says what it does on standard output,
// one line each ("drive: ..."), and ends the program with status 3 when a step cannot be done.
//
// Steps ("<verb> <argument>"):
//   tool ID           show the tool page ID as its sidebar entry does
//   click TEXT        click what reads TEXT on the topmost overlay (or the window)
//   clickClass NAME   click the first visible widget of class NAME there
//   clickAt X Y       click at X, Y of the window
//   drop PATH         drop the file PATH on what takes drops there
//   wait NAME         wait for a visible widget of class (or object name) NAME
//   gone NAME         wait until no such widget shows
//   key KEY           press Escape or Space
//   waitFile PATH     wait until the file PATH exists
//   windowButtons     check that the window's close and minimise buttons show on the screen, each
//                     where a press at it reaches the button itself
//   minimise          press the window's minimise button; wait until the window is minimised,
//                     then show it again
//   dragStrip X       drag the window by the top strip, from X of the window 14 down, by 30, 20

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "models/tool_catalogue.h"
#include "providers/task_base.h"
#include "support/screen_driver.h"
#include "support/wait.h"
#include "widgets/overlay_layer.h"

namespace {

constexpr int kDriveStepMs = 30000;

void driveSay(const QString& line) {
  std::printf("drive: %s\n", qPrintable(line));
  std::fflush(stdout);
}

QWidget* driveMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qstrcmp(widget->metaObject()->className(), "MainWindow") == 0) return widget;
  }
  return nullptr;
}

// What a user acts on now: the content of the topmost open overlay, or the App's root view.
QWidget* driveSurface(QWidget* window) {
  const QList<OverlayLayer*> layers = OverlayLayer::layersOf(window);
  for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
    if (!(*it)->isClosed() && (*it)->content()) return (*it)->content();
  }
  QWidget* app = window->findChild<QWidget*>(QStringLiteral("tervikApp"));
  return app ? app : window;
}

// Whether `widget` is of class `name` (in whatever namespace), or has that object name.
bool driveIsNamed(const QWidget* widget, const QString& name) {
  const QString className = QString::fromLatin1(widget->metaObject()->className());
  return className == name || className.endsWith(QStringLiteral("::") + name) || widget->objectName() == name;
}

// Whether such a widget shows, though its own children may cover every pixel of it.
bool driveShows(QWidget* window, const QString& name) {
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->isVisible() && driveIsNamed(widget, name)) return true;
  }
  return false;
}

// One of the window's own buttons (by object name), in its title strip.
QWidget* driveWindowButton(QWidget* window, const QString& name) {
  QWidget* strip = window->findChild<QWidget*>(QStringLiteral("titleBar"), Qt::FindDirectChildrenOnly);
  return strip ? strip->findChild<QWidget*>(name) : nullptr;
}

// Whether a press at the middle of `button` reaches the button itself, not a page or an overlay
// drawn over it.
bool driveReachable(QWidget* window, QWidget* button) {
  return button && button->isVisible() && window->childAt(screen_driver::rectInWindow(button).center()) == button;
}

// Whether the screen shows `button` in its own colour (a little above its middle, clear of the
// symbol drawn while the pointer is over it).
bool driveShowsButton(QWidget* window, QWidget* button, QRgb colour) {
  const QPoint at = screen_driver::rectInWindow(button).center() - QPoint(0, 3);
  const QRgb shown = screen_driver::grabFromScreen(window).pixel(at);
  return std::abs(qRed(shown) - qRed(colour)) + std::abs(qGreen(shown) - qGreen(colour)) +
             std::abs(qBlue(shown) - qBlue(colour)) <
         60;
}

bool driveStep(QWidget* window, const QString& verb, const QString& argument) {
  using screen_driver::findVisibleByClass;
  if (verb == QLatin1String("click") || verb == QLatin1String("clickClass")) {
    QWidget* target = nullptr;
    const bool found = test_support::waitUntil(
        [&] {
          QWidget* surface = driveSurface(window);
          const QList<QWidget*> all = verb == QLatin1String("click") ? screen_driver::findVisibleText(surface, argument)
                                                                     : findVisibleByClass(surface, argument);
          target = nullptr;
          for (QWidget* widget : all) {
            if (verb == QLatin1String("click") || driveIsNamed(widget, argument)) {
              target = widget;
              break;
            }
          }
          return target != nullptr;
        },
        kDriveStepMs);
    if (!found) return false;
    screen_driver::click(target);
    return true;
  }
  if (verb == QLatin1String("clickAt")) {
    screen_driver::clickAt(window, QPoint(argument.section(QLatin1Char(' '), 0, 0).toInt(),
                                          argument.section(QLatin1Char(' '), 1, 1).toInt()));
    return true;
  }
  if (verb == QLatin1String("tool")) {
    TaskProviderBase* provider =
        TaskProviderBase::of(window->findChild<QWidget*>(QStringLiteral("taskProviderHolder")));
    if (!provider) return false;
    for (const ToolInfo& tool : ToolCatalogue::all()) {
      if (tool.screenId != argument) continue;
      provider->openScreen(argument);
      if (!tool.sidebar.empty()) provider->changeShowenScreen(tool.sidebar.front().section);
      return true;
    }
    return false;
  }
  if (verb == QLatin1String("drop")) {
    return test_support::waitUntil([&] { return screen_driver::dropFiles(driveSurface(window), {argument}); },
                                   kDriveStepMs);
  }
  if (verb == QLatin1String("wait")) {
    return test_support::waitUntil([&] { return driveShows(window, argument); }, kDriveStepMs);
  }
  if (verb == QLatin1String("gone")) {
    return test_support::waitUntil([&] { return !driveShows(window, argument); }, kDriveStepMs);
  }
  if (verb == QLatin1String("key") && (argument == QLatin1String("Escape") || argument == QLatin1String("Space"))) {
    screen_driver::pressKey(window, argument == QLatin1String("Escape") ? Qt::Key_Escape : Qt::Key_Space);
    return true;
  }
  if (verb == QLatin1String("windowButtons")) {
    QWidget* close = driveWindowButton(window, QStringLiteral("closeButton"));
    QWidget* minimise = driveWindowButton(window, QStringLiteral("minimiseButton"));
    return test_support::waitUntil(
        [&] {
          return driveReachable(window, close) && driveReachable(window, minimise) &&
                 driveShowsButton(window, close, qRgb(0xFF, 0x5F, 0x57)) &&
                 driveShowsButton(window, minimise, qRgb(0xFE, 0xBC, 0x2E));
        },
        kDriveStepMs);
  }
  if (verb == QLatin1String("minimise")) {
    QWidget* minimise = driveWindowButton(window, QStringLiteral("minimiseButton"));
    if (!driveReachable(window, minimise)) return false;
    screen_driver::click(minimise);
    if (!test_support::waitUntil([&] { return window->isMinimized(); }, kDriveStepMs)) return false;
    window->showNormal();
    return test_support::waitUntil([&] { return !window->isMinimized() && window->isVisible(); }, kDriveStepMs);
  }
  if (verb == QLatin1String("dragStrip")) {
    const QPoint from(argument.toInt(), 14);
    const QPoint by(30, 20);
    const QPoint start = window->pos();
    QWindow* native = window->windowHandle();
    QTest::mousePress(native, Qt::LeftButton, Qt::NoModifier, from);
    // The window moves under the pointer: the pointer keeps its place in the window as it goes.
    QTest::mouseMove(native, from + by);
    QTest::mouseRelease(native, Qt::LeftButton, Qt::NoModifier, from);
    return test_support::waitUntil([&] { return window->pos() == start + by; }, kDriveStepMs);
  }
  if (verb == QLatin1String("waitFile")) {
    return test_support::waitUntil([&] { return QFileInfo::exists(argument); }, kDriveStepMs);
  }
  return false;
}

void driveSteps() {
  QWidget* window = driveMainWindow();
  const QStringList steps = qEnvironmentVariable("TERVIK_DRIVE_STEPS").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  for (const QString& step : steps) {
    driveSay(QStringLiteral("step ") + step);
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString argument = step.section(QLatin1Char(' '), 1);
    if (!driveStep(window, verb, argument)) {
      driveSay(QStringLiteral("failed at ") + step);
      // What the step saw, to look at, where the tests keep their pictures.
      const QString gallery = qEnvironmentVariable("TERVIK_GALLERY_DIR");
      if (!gallery.isEmpty())
        screen_driver::grabFromScreen(window).save(
            gallery + QStringLiteral("/drive_failed_%1.png").arg(QCoreApplication::applicationPid()));
      QCoreApplication::exit(3);
      return;
    }
    screen_driver::waitForStillScreen(window);
  }
  QWidget* close = driveWindowButton(window, QStringLiteral("closeButton"));
  const bool reachable = test_support::waitUntil([&] { return driveReachable(window, close); }, kDriveStepMs);
  if (!reachable) {
    driveSay(QStringLiteral("failed: the window's close button cannot be pressed"));
    QCoreApplication::exit(3);
    return;
  }
  // On the steady clock, which the test reads too (one clock for every process of the machine).
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  driveSay(QStringLiteral("closing the window at %1")
               .arg(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
  screen_driver::click(close);
}

void driveOnceShown() {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(50);
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    QWidget* window = driveMainWindow();
    // The home window is there once the App's root view holds its first page.
    if (!window || !window->isVisible() || !window->findChild<QWidget*>(QStringLiteral("taskProviderHolder"))) return;
    poll->stop();
    poll->deleteLater();
    screen_driver::waitForStillScreen(window);
    driveSteps();
  });
  poll->start();
}

// Runs while the application object is being made: the programs the App starts do not load the
// hook, and the poll starts once the event loop does.
void driveStartUp() {
  qunsetenv("LD_PRELOAD");
  QTimer::singleShot(0, &driveOnceShown);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(driveStartUp)
