#include "tervik_app.h"

#include <chrono>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "engine/engine_application.h"
#include "models/analytics.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/home/home_screen.h"
#include "screens/setup/setup_screen.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/catching_application.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/error_catcher/http_handler.h"
#include "utils/task_helper/task_helper.h"
#include "utils/task_helper/task_helper_session.h"
#include "utils/temp_folders.h"
#include "utils/window.h"
#include "utils/window_manager.h"

namespace {

// How long a quit waits for the killed programs of the UI thread to be reaped.
constexpr std::chrono::milliseconds kQuitWait{5000};

// The holder of the home window's state: it makes the one TaskProvider with every tool's
// defaults and hands it to the views inside; when it goes, the state holder is disposed (its
// worker ends the running process and stops).
class TaskProviderHolder : public QWidget {
 public:
  explicit TaskProviderHolder(QWidget* parent = nullptr)
      : QWidget(parent), _provider(std::make_unique<TaskProvider>()) {
    setObjectName(QStringLiteral("taskProviderHolder"));
    TaskProviderBase::provide(this, _provider.get());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new HomeScreen(this));
    // Pictures of earlier runs that nothing names any more go at start.
    runUnawaited(_provider->pruneThumbnails());
  }

  ~TaskProviderHolder() override {
    // The views go first: they still read the state holder while they are taken down.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    _provider->dispose();
  }

  TaskProvider* provider() const { return _provider.get(); }
  void dispose() { _provider->dispose(); }

 private:
  std::unique_ptr<TaskProvider> _provider;
};

bool didSetup() {
  const QVariant value = Cache::settingsBox().get(QStringLiteral("didSetup"));
  return !value.isNull() && value.toBool();
}

std::function<void(const QString&)>& startFailureHandler() {
  static std::function<void(const QString&)> handler;
  return handler;
}

// One clear message over the window, then the end of the program.
void showStartFailure(const QString& message, QWidget* window) {
  qCritical().noquote() << "Tervik cannot start:" << message;
  QMessageBox::critical(window, QStringLiteral("Tervik"), QStringLiteral("Tervik cannot start.\n\n") + message);
  // Queued: the start may run before the event loop does.
  QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

QCoro::Task<void> showAndFocus() {
  QCoro::Task<void> shown = WindowManager::show();
  co_await shown;
  QCoro::Task<void> focused = WindowManager::focus();
  co_await focused;
}

QCoro::Task<void> applyWindowOptions() {
  QCoro::Task<void> titleBar = WindowManager::setTitleBarHidden(true);
  co_await titleBar;
  QCoro::Task<void> normal = WindowManager::setFullScreen(false);
  co_await normal;
  QCoro::Task<void> size = WindowManager::setSize(kNormalWindowSize);
  co_await size;
  QCoro::Task<void> centred = WindowManager::center();
  co_await centred;
  QCoro::Task<void> minimum = WindowManager::setMinimumSize(kNormalWindowSize);
  co_await minimum;
  QCoro::Task<void> maximum = WindowManager::setMaximumSize(kNormalWindowSize);
  co_await maximum;
  QCoro::Task<void> transparent = WindowManager::setBackgroundTransparent();
  co_await transparent;
  // The ready callback: not waited for.
  runUnawaited(showAndFocus());
}

}  // namespace

// ---- TervikApp ----

TervikApp::TervikApp(QWidget* parent)
    : QWidget(parent), _appThemeProvider(new AppThemeProvider(this)), _themeProvider(nullptr) {
  setObjectName(QStringLiteral("tervikApp"));
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _themeProvider = new ThemeProvider(_appThemeProvider->colorSet(), nullptr, this);
  layout->addWidget(_themeProvider);

  connect(_appThemeProvider, &AppThemeProvider::changed, this, [this] {
    const Fh& set = _appThemeProvider->colorSet();
    _themeProvider->rebuild(set);
    runUnawaited(setWindowEffects(set.window));
    rebuild();
  });
  rebuild();

  // After the first frame.
  QTimer::singleShot(0, this, [] { Analytics::sendInstallationReport(); });
}

TervikApp::~TervikApp() = default;

QWidget* TervikApp::currentView() const { return _themeProvider->child(); }

TaskProvider* TervikApp::taskProvider() const {
  auto* holder = dynamic_cast<TaskProviderHolder*>(_home.data());
  return holder ? holder->provider() : nullptr;
}

void TervikApp::rebuild() {
  if (didSetup()) {
    if (!_home) showHome();
  } else if (!_setup) {
    showSetup();
  }
}

void TervikApp::showHome() {
  if (_setup) _setup->hide();
  _setup = nullptr;
  auto* holder = new TaskProviderHolder(_themeProvider);
  _home = holder;
  _themeProvider->setChild(holder);
}

void TervikApp::showSetup() {
  if (auto* holder = dynamic_cast<TaskProviderHolder*>(_home.data())) {
    // Leaving the home window stops its work at once; the views go with the next turn.
    holder->hide();
    holder->dispose();
  }
  _home = nullptr;
  QPointer<TervikApp> self(this);
  _setup = SetupScreens::create(
      [self] {
        if (self) runUnawaited(self->_completeSetup());
      },
      _themeProvider);
  _themeProvider->setChild(_setup);
}

QCoro::Task<void> TervikApp::_completeSetup() {
  QPointer<TervikApp> self(this);
  QCoro::Task<void> stored = Cache::settingsBox().put(QStringLiteral("didSetup"), QVariant(true));
  co_await stored;
  if (self) self->rebuild();
}

TervikApp* TervikApp::of(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* app = qobject_cast<TervikApp*>(const_cast<QWidget*>(w))) return app;
  }
  // Overlays sit on the window beside the root view.
  if (context && context->window()) return context->window()->findChild<TervikApp*>();
  return nullptr;
}

QCoro::Task<void> TervikApp::setupAgain(QWidget* context) {
  QPointer<TervikApp> app = of(context);
  BoxStorageImplementation& settings = Cache::settingsBox();
  QCoro::Task<void> setupFlag = settings.remove(QStringLiteral("didSetup"));
  co_await setupFlag;
  QCoro::Task<void> ffmpeg = settings.remove(QStringLiteral("useLocalFfmpeg"));
  co_await ffmpeg;
  QCoro::Task<void> magick = settings.remove(QStringLiteral("useLocalMagick"));
  co_await magick;
  if (app) app->appThemeProvider()->notifyListeners();
}

// ---- Start-up ----

void setStartFailureHandler(std::function<void(const QString& message)> handler) {
  startFailureHandler() = std::move(handler);
}

QCoro::Task<void> tervikMain(QWidget* rootView) {
  QPointer<QWidget> root(rootView);
  static std::once_flag endsWithTheWindow;
  std::call_once(endsWithTheWindow, [] {
    // What this thread started (probes, thumbnails, previews) ends with the window; the task
    // worker's programs end as its state holder goes.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] {
      TaskHelperSession::endAllOfThisThread(kQuitWait);
      // The work that waited on them may not get to removing its folders before the end.
      TempFolders::removeOwn();
    });
  });
  // Folders that an earlier run which was killed could not remove.
  TempFolders::sweep();
  std::optional<QString> failure;
  try {
    QCoro::Task<void> window = applyWindowOptions();
    co_await window;

    QCoro::Task<void> cache = Cache::init();
    co_await cache;

    const QString tempDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString supportDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const BoxStorageImplementation& settings = Cache::settingsBox();
    const QVariant ffmpeg = settings.get(QStringLiteral("useLocalFfmpeg"));
    if (!ffmpeg.isNull()) {
      // Otherwise the setup points the tool runner at the programs.
      QCoro::Task<void> runner = TaskHelper::instance().initialize(
          supportDir, ffmpeg.toString(), settings.get(QStringLiteral("useLocalMagick")).toString(), tempDir);
      co_await runner;
    }

    QCoro::Task<void> effects = setWindowEffects();
    co_await effects;
  } catch (...) {
    failure = exceptionText(std::current_exception());
  }
  if (failure) {
    if (startFailureHandler()) {
      startFailureHandler()(*failure);
      co_return;
    }
    // The window's show and focus are still on their way; once they have arrived (the window
    // service answers in order) the message stands above the window.
    try {
      QCoro::Task<void> settled = showAndFocus();
      co_await settled;
    } catch (...) {
    }
    showStartFailure(*failure, root ? root->window() : nullptr);
    co_return;
  }

  const QVariant sendErrorReport = Cache::settingsBox().get(QStringLiteral("sendErrorReport"));
  const bool reporting = sendErrorReport.isNull() || sendErrorReport.toBool();
  auto handler = std::make_shared<HttpHandler>(new QNetworkAccessManager(qApp));
  ErrorCatcher::instance().startApp(reporting, handler, [root] {
    // From here on, exceptions that escape an event handler are reported, not fatal.
    EngineApplication::setNotifyHook(&CatchingApplication::notifyGuarded);
    if (!root) return;
    auto* app = new TervikApp(root);
    auto* layout = root->layout() ? root->layout() : new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(app);
    app->show();
  });
}
