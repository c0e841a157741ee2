/*
 * Builds the home shell, a sidebar beside one page, and keeps both in step with the navigation
 * state. A state change leads to rebuild(), which refreshes the sidebar but replaces the page only
 * when its key differs. At the start two coroutines run on their own: one checks for updates and
 * then the stored library paths, the other feeds files opened or dropped on the app into a queue
 * that presents them. Either may outlast the shell, so they hold it by a guarded pointer.
 */
#include "screens/home/home_screen.h"

#include <QTimer>
#include <QVBoxLayout>

#include "models/analytics.h"
#include "providers/feedback.h"
#include "providers/task_base.h"
#include "screens/about_page/about_page_x.h"
#include "screens/all_tools_page/all_tools_page.h"
#include "screens/home/home_screen_page.h"
#include "screens/home/home_sidebar.h"
#include "screens/home/library_check.h"
#include "screens/home/opened_file_presenter.h"
#include "screens/home/path_alert.h"
#include "screens/home/section_pages.h"
#include "utils/app_updater.h"
#include "utils/error_catcher/error_catcher.h"
#include "widgets/dialog_box.h"
#include "widgets/my_scaffold.h"

namespace {

using HomeNavigation::HomePage;

// Which page instance is due: the same key keeps the page (and its scroll position and state).
QString pageKeyOf(const TaskProviderBase& provider) {
  // Each tool has its own key, such as "tool:videoCompressor", while the other pages use their
  // enum number, such as "3" for home. The section is not part of a tool's key, so the same tool
  // reached from another section keeps its page.
  const HomePage kind = HomeNavigation::pageFor(provider.shownScreen, provider.selectedTool);
  if (kind == HomePage::tool) return QStringLiteral("tool:") + provider.selectedTool;
  return QString::number(static_cast<int>(kind));
}

}  // namespace

// The state holder is looked up from the parent; without one the shell still stands, but rebuild()
// does nothing and no page is made.
HomeScreen::HomeScreen(QWidget* parent) : QWidget(parent), _provider(TaskProviderBase::of(parent)) {
  setObjectName(QStringLiteral("homeScreen"));
  _sidebar = new HomeSidebar(_provider, this);
  _scaffold = new MyScaffold(_sidebar, nullptr, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_scaffold);

  if (_provider) {
    _provider->connectKeyedView(this, QStringLiteral("homeScreen"), [this] { rebuild(); });
  }
  // Must exist before _fileDropListener() starts below, as that adds to it.
  _openedFiles = new OpenedFileQueue([this](const QString& path) { return _showdialog(path); },
                                     [this](const QString& message) {
                                       if (_provider) _provider->feedback().showErrorMessage(this, message);
                                     },
                                     this);
  // Makes the first page now instead of waiting for a change of state.
  rebuild();

  // The start: neither is waited for; each gets under way before the first frame.
  runUnawaited(checkLibraryIsWorking());
  runUnawaited(_fileDropListener());
  // Runs at a later turn of the event loop, once the constructor is done, and is dropped if the
  // shell is destroyed before then.
  QTimer::singleShot(0, this, [] {
    Analytics::sendInstallationReport();
    runUnawaited(Analytics::sendData());
  });
}

HomeScreen::~HomeScreen() = default;

QWidget* HomeScreen::page() const { return _scaffold->page(); }

QWidget* HomeScreen::createPage(const TaskProviderBase& provider, QWidget* parent) {
  switch (HomeNavigation::pageFor(provider.shownScreen, provider.selectedTool)) {
    case HomePage::outputs:
      return provider.getCurrentScreen(QStringLiteral("output"), parent);
    case HomePage::settings:
      return SectionPages::createSettingsPage(parent);
    case HomePage::allTools:
      return new AllToolsPage(parent);
    case HomePage::home:
      return new HomeScreenPage(parent);
    case HomePage::about:
      return new AboutPageX(parent);
    case HomePage::tool:
      // Leaves the switch for the return below, which asks the state holder for the selected
      // tool's page.
      break;
  }
  return provider.getCurrentScreen(provider.selectedTool, parent);
}

void HomeScreen::rebuild() {
  if (!_provider || _provider->isDisposed()) return;
  _sidebar->rebuild();
  const QString key = pageKeyOf(*_provider);
  // The same key leaves the page alone, unless the scaffold has none yet.
  if (key == _pageKey && _scaffold->page()) return;
  _pageKey = key;
  _pageKind = HomeNavigation::pageFor(_provider->shownScreen, _provider->selectedTool);
  // The page is made inside the scaffold, so it finds the state holder and the colour set.
  QWidget* page = createPage(*_provider, _scaffold->pageBox());
  // The old page is hidden only after the new one is made, and before it is put in place.
  if (QWidget* old = _scaffold->page()) old->hide();
  _scaffold->setPage(page);
}

// The path check waits for the update check to end, so the two do not run side by side. The shell
// may be destroyed during a wait, hence the look at self after each one that is followed by more
// work; no message means no alert.
QCoro::Task<void> HomeScreen::checkLibraryIsWorking() {
  QPointer<HomeScreen> self(this);
  QCoro::Task<void> updateCheck = AppUpdater::checkForUpdates(true);
  co_await updateCheck;
  if (!self) co_return;
  QCoro::Task<std::optional<QString>> check = LibraryCheck::storedPathsProblem(LibraryCheck::testers());
  const std::optional<QString> message = co_await check;
  if (!self || !message) co_return;
  QCoro::Task<std::optional<bool>> alert = showDialogBoxL(self, new PathAlert(*message));
  co_await alert;
}

// Asks for the file the app was opened with first and registers for drops afterwards, so that file
// enters the queue ahead of any dropped through this callback.
QCoro::Task<void> HomeScreen::_fileDropListener() {
  QPointer<HomeScreen> self(this);
  QCoro::Task<std::optional<QString>> question = _ostrel.getOpenedFile();
  const std::optional<QString> opened = co_await question;
  if (!self) co_return;
  // "no file" is a reply in words, not a path, and must not reach the queue.
  if (opened && *opened != QLatin1String("no file")) _openedFiles->add(*opened);
  // Only this home shell answers: once it is gone, the callback does nothing.
  _ostrel.setOnFileDroppedCallback([self](const QString& path) {
    if (self) self->_openedFiles->add(path);
  });
}

QObject* HomeScreen::_showdialog(const QString& filepath) { return OpenedFilePresenter::present(this, filepath); }
