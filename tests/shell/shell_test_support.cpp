/*
 * Puts the process-wide services into a known state around each shell test and supplies the
 * helpers the tests share. SetUp opens a fresh settings store, then installs replacements for the
 * tool checks, the setup screen and the address opener; what these record lands in the fixture or
 * in one static list. Tests store their settings first and call showRootView afterwards. TearDown
 * goes the other way: the window and its views end before the services they use are reset.
 */
#include "shell/shell_test_support.h"

#include <chrono>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QTest>
#include <QVBoxLayout>

#include "engine/engine_application.h"
#include "models/analytics.h"
#include "providers/task_base.h"
#include "screens/home/library_check.h"
#include "screens/home/opened_file_presenter.h"
#include "screens/home/url_launcher.h"
#include "screens/setup/setup_screen.h"
#include "tervik_app.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/tool_path_test.h"
#include "widgets/overlay_layer.h"

namespace shell_test {

QCoro::Task<bool> RecordingHandler::handle(Report report) {
  reports.push_back(std::move(report));
  co_return true;
}

QCoro::Task<bool> answerLater(bool value) {
  QCoro::Task<void> pause = TaskProviderBase::pauseFor(std::chrono::milliseconds(1));
  co_await pause;
  co_return value;
}

void click(QWidget* widget) {
  // In a void helper a fatal assertion returns from the helper only, so the calling test records
  // the failure and runs on.
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void hover(QWidget* widget, bool inside) {
  if (inside) {
    // The event is delivered synchronously, so a caller can check the widget's look on the next
    // line; the real pointer does not move.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
  }
}

QList<std::function<void()>>& ShellTest::setupCallbacks() {
  // The list outlives each fixture, which is why SetUp empties it before it registers the screen.
  static QList<std::function<void()>> callbacks;
  return callbacks;
}

void ShellTest::SetUp() {
  Cache::resetForTesting();
  awaitTask(Cache::init());
  Analytics::resetForTesting();
  ErrorCatcher::resetForTesting();
  ErrorCatcher::instance().addHandler(reports);
  LibraryCheck::setTestersForTesting(LibraryCheck::Testers{[](QString) { return answerLater(true); },
                                                           [](QString) { return answerLater(true); }});
  ToolPathTest::setAssumedFoldersForTesting(QStringList{});
  setupCallbacks().clear();
  // The screen never calls its callback itself. A test ends the setup by calling the entry that
  // was added here.
  SetupScreens::registerSetupScreen([](std::function<void()> onSetupDone, QWidget* parent) {
    setupCallbacks() << std::move(onSetupDone);
    auto* screen = new QWidget(parent);
    screen->setObjectName(QStringLiteral("testSetupScreen"));
    return screen;
  });
  // The opener captures this fixture, so TearDown has to replace it before the fixture is
  // destroyed.
  UrlLauncher::setOpenerForTesting([this](const QUrl& url) { openedUrls << url; });
}

void ShellTest::TearDown() {
  // Overlays first, then the window; the views' deferred deletions run before the store goes.
  if (_window) {
    for (OverlayLayer* layer : OverlayLayer::layersOf(_window.get())) layer->close();
  }
  _window.reset();
  spin(20);
  // A null receiver covers all objects of this thread, so deletions requested with deleteLater are
  // carried out now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  setStartFailureHandler({});
  EngineApplication::setNotifyHook(nullptr);
  OpenedFilePresenter::registerPresenter({});
  UrlLauncher::setOpenerForTesting({});
  SetupScreens::resetForTesting();
  ToolPathTest::setAssumedFoldersForTesting(std::nullopt);
  ToolPathTest::setTimeoutForTesting(std::nullopt);
  LibraryCheck::setTestersForTesting(std::nullopt);
  ErrorCatcher::resetForTesting();
  Cache::resetForTesting();
}

void ShellTest::putSetting(const QString& key, const QVariant& value) {
  awaitTask(Cache::settingsBox().put(key, value));
}

void ShellTest::removeSetting(const QString& key) { awaitTask(Cache::settingsBox().remove(key)); }

QVariant ShellTest::setting(const QString& key) const { return Cache::settingsBox().get(key); }

void ShellTest::storeSetUpState() {
  const QString bin = folder(QStringLiteral("bin"));
  const fake_tools::FakeTool ffmpeg = fake_tools::writeFakeTool(bin, QStringLiteral("ffmpeg"));
  const fake_tools::FakeTool magick = fake_tools::writeFakeTool(bin, QStringLiteral("magick"));
  putSetting(QStringLiteral("useLocalFfmpeg"), ffmpeg.path);
  putSetting(QStringLiteral("useLocalMagick"), magick.path);
  putSetting(QStringLiteral("didSetup"), true);
}

QString ShellTest::folder(const QString& name) const {
  const QString path = QDir(appFolder.scratch()).filePath(name);
  // mkpath also succeeds for an existing folder, so asking twice for one name gives the same
  // folder.
  QDir().mkpath(path);
  return path;
}

TervikApp* ShellTest::showRootView() {
  _window = std::make_unique<QWidget>();
  _window->resize(810, 620);
  auto* layout = new QVBoxLayout(_window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  // The window owns the view: the returned pointer is valid until TearDown or another call
  // replaces the window.
  auto* app = new TervikApp(_window.get());
  layout->addWidget(app);
  _window->show();
  return app;
}

}  // namespace shell_test
