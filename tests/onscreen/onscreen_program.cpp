#include "onscreen/onscreen_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include "engine/engine_application.h"
#include "engine/engine_view_controller.h"
#include "host/main_window.h"
#include "providers/task_provider.h"
#include "screens/home/home_navigation.h"
#include "screens/home/library_check.h"
#include "screens/home/opened_file_presenter.h"
#include "support/await_task.h"
#include "support/screen_driver.h"
#include "support/wait.h"
#include "tervik_app.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/overlay_layer.h"

namespace onscreen_test {

using test_support::awaitTask;
using test_support::waitUntil;

PageProbe::PageProbe(QWidget* page) : QWidget(page) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  hide();
}

void PageProbe::cover(const QRect& windowRect) {
  setGeometry(QRect(parentWidget()->mapFrom(window(), windowRect.topLeft()), windowRect.size()));
  show();
  raise();
}

void PageProbe::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kProbeColour); }

void PageProbe::mousePressEvent(QMouseEvent*) { ++_presses; }

namespace {

QCoro::Task<bool> onscreenToolPasses(QString) { co_return true; }

}  // namespace

void OnscreenProgram::SetUp() {
  if (!screen_driver::onXServer()) GTEST_SKIP() << "needs an X display (xvfb-run with QT_QPA_PLATFORM=xcb)";
  _media = QDir::home().filePath(QStringLiteral("media"));
  QDir().mkpath(_media);

  // What a finished first start leaves in the settings, with the real programs.
  Cache::resetForTesting();
  awaitTask(Cache::init());
  awaitTask(Cache::settingsBox().put(QStringLiteral("didSetup"), true));
  awaitTask(Cache::settingsBox().put(QStringLiteral("useLocalFfmpeg"), QStringLiteral("/usr/bin/ffmpeg")));
  awaitTask(Cache::settingsBox().put(QStringLiteral("useLocalMagick"), QStringLiteral("/usr/bin/convert")));
  awaitTask(Cache::settingsBox().put(QStringLiteral("sendErrorReport"), false));
  Cache::resetForTesting();
  LibraryCheck::setTestersForTesting(LibraryCheck::Testers{&onscreenToolPasses, &onscreenToolPasses});

  _window = std::make_unique<MainWindow>();
  _window->setUp();
  QString error;
  ASSERT_TRUE(_window->engineViewController()->run(&error)) << error.toStdString();
  ASSERT_TRUE(waitUntil([&] {
    _app = _window->findChild<TervikApp*>();
    return _window->isVisible() && _app && _app->isShowingHome();
  }, 30000)) << "the home window shows";
  ASSERT_TRUE(QTest::qWaitForWindowExposed(_window.get()));
  _window->activateWindow();
  waitUntil([&] { return QGuiApplication::focusWindow() == _window->windowHandle(); }, 3000);
  waitForStillScreen();
}

void OnscreenProgram::TearDown() {
  if (_window) {
    for (OverlayLayer* layer : OverlayLayer::layersOf(_window.get())) layer->close();
  }
  _window.reset();
  test_support::spin(20);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EngineApplication::setNotifyHook(nullptr);
  LibraryCheck::setTestersForTesting(std::nullopt);
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

QWidget* OnscreenProgram::window() const { return _window.get(); }

TaskProvider* OnscreenProgram::provider() const { return _app ? _app->taskProvider() : nullptr; }

QString OnscreenProgram::mediaFolder() const { return _media; }

void OnscreenProgram::openTool(const QString& toolId) {
  HomeNavigation::tapTool(*provider(), toolId);
  waitForStillScreen();
}

void OnscreenProgram::openWithProgram(const QString& path) { OpenedFilePresenter::present(_app, path); }

QImage OnscreenProgram::screen() const { return screen_driver::grabFromScreen(_window.get()); }

bool OnscreenProgram::waitForChange(const QImage& before, QRect area, int timeoutMs) const {
  if (area.isNull()) area = before.rect();
  const bool changed =
      waitUntil([&] { return screen_driver::changedShare(before, screen(), area) > 0.0; }, timeoutMs);
  waitForStillScreen();
  return changed;
}

void OnscreenProgram::waitForStillScreen(int timeoutMs) const {
  QImage last = screen();
  int still = 0;
  waitUntil([&] {
    test_support::spin(60);
    const QImage now = screen();
    still = now == last ? still + 1 : 0;
    last = now;
    return still >= 3;
  }, timeoutMs);
}

bool OnscreenProgram::clickText(const QString& text, int timeoutMs) {
  QWidget* target = nullptr;
  const bool shown = waitUntil([&] {
    const QList<QWidget*> found = screen_driver::findVisibleText(_window.get(), text);
    target = found.isEmpty() ? nullptr : found.first();
    return target != nullptr;
  }, timeoutMs);
  EXPECT_TRUE(shown) << "nothing reads \"" << text.toStdString() << "\"";
  if (!shown) return false;
  screen_driver::click(target);
  return true;
}

}  // namespace onscreen_test
