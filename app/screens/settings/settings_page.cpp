/*
 * Lays out the settings as a scrolling column of tiles and joins their controls to
 * SettingsController. A control's callback typically starts one of the page's coroutines
 * unawaited; that awaits the controller, and the ones that change a setting then call refresh(),
 * which reads the store again and sets the controls from it. Update checks answer on another path,
 * through AppUpdater signals connected in listenToUpdateChecks(). Since the page can be destroyed
 * while a task waits, coroutines that use it afterwards hold it in a QPointer and test that first.
 */
#include "screens/settings/settings_page.h"

#include <optional>

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/app_shell.h"
#include "screens/home/shell_button.h"
#include "screens/settings/settings_message.h"
#include "screens/settings/settings_tile.h"
#include "screens/settings/theme_switch.h"
#include "screens/settings/update_notice.h"
#include "utils/app_updater.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/output_path.h"
#include "widgets/folder_picker.h"
#include "widgets/heading.h"
#include "widgets/hover_icon_button.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/text_label.h"
#include "widgets/toggle_switch.h"

namespace {

// The titles are also the keys by which tile() and button() find a row, so no two may be the same.
const QString kThemeTitle = QStringLiteral("App Theme");
const QString kUpdatesTitle = QStringLiteral("Check for Updates");
const QString kOutputDirTitle = QStringLiteral("Default Output Directory");
const QString kSuffixTitle = QStringLiteral("Output Filename Suffix");
const QString kHistoryTitle = QStringLiteral("Clear Output History");
const QString kCacheTitle = QStringLiteral("Clear Cache");
const QString kReconfigureTitle = QStringLiteral("Reconfigure Tervik");
const QString kAnalyticsTitle = QStringLiteral("Anonymous Analytics");
const QString kErrorsTitle = QStringLiteral("Error Reporting");

// The three plain switches are drawn at 80 % of the usual 51 points.
constexpr double kSwitchWidth = 51 * 0.8;

// A one-line rule in the border colour.
class Divider : public QWidget {
 public:
  explicit Divider(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The colour is looked up at each paint, so the rule takes on a new colour set at its next
    // repaint.
    p.fillRect(rect(), ThemeProvider::of(this).border);
  }
};

// The root view keeps the colour-set holder as a plain object beside its views.
AppThemeProvider* appThemeProviderOf(const QWidget* context) {
  // Climbs from `context` through its parents and looks at each one's direct children only, so the
  // nearest holder wins and no deeper subtree is searched. A null context skips the loop and gives
  // null.
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (auto* provider = w->findChild<AppThemeProvider*>(QString(), Qt::FindDirectChildrenOnly)) return provider;
  }
  return nullptr;
}

ShellButton::Look filledLook(double radius) {
  ShellButton::Look look = ShellButton::accentLook();
  look.radius = radius;
  return look;
}

ShellButton::Look chipLook() {
  ShellButton::Look look;
  look.fill = [](const Fh& set) { return set.surface; };
  look.text = [](const Fh& set) { return set.text; };
  look.outline = [](const Fh& set) { return set.border; };
  look.radius = 6;
  look.textStyle = TextStyle{14, 400, 0, std::nullopt};
  look.padding = QMargins(12, 6, 12, 6);
  return look;
}

SettingsController::Effects effectsFor(SettingsPage* page) {
  // This runs in the constructor's initializer list, after the QWidget base is built but before
  // the page's own body. So the page is only stored here; the effects look up their providers when
  // they run, when the page has its place among the views or may already be gone.
  QPointer<SettingsPage> view(page);
  SettingsController::Effects effects;
  effects.toggleTheme = [view] {
    if (AppThemeProvider* provider = appThemeProviderOf(view)) provider->toggleTheme();
  };
  effects.makeOutputPathsDefault = [view] {
    // TaskProvider::of() is asked only while the page lives; without a page or a provider the
    // effect does nothing.
    if (TaskProvider* provider = view ? TaskProvider::of(view) : nullptr) provider->makeOutptutPathsDefault();
  };
  effects.makeOutputPathSameAsInput = [view] {
    if (TaskProvider* provider = view ? TaskProvider::of(view) : nullptr) provider->makeOutputPathSameAsInput();
  };
  // Needs no page: the outcome comes back through the signals that listenToUpdateChecks()
  // connects.
  effects.checkForUpdates = [] { return AppUpdater::checkForUpdates(false); };
  // The captured `view` stays in the closure while this coroutine is suspended, so whoever calls
  // it must keep the std::function until the task ends, as SettingsController::reconfigure() does
  // with its copy.
  effects.setupAgain = [view]() -> QCoro::Task<void> {
    if (!view) co_return;
    QCoro::Task<void> setup = AppShell::setupAgain(view);
    co_await std::move(setup);
  };
  return effects;
}

}  // namespace

const QString SettingsPage::kCheckForUpdatesDescription = QStringLiteral(
    "Click to check for updates.\n\nNOTE: A newer version is shown with a link to its download page; "
    "nothing is downloaded or installed for you.");
const QString SettingsPage::kNoUpdateFeedDescription = QStringLiteral("This build does not check for updates.");

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent), _controller(effectsFor(this)) {
  setObjectName(QStringLiteral("settingsPage"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  // The column takes the viewport's width (setWidgetResizable), down to its minimum; what is wider
  // is cut off, as there is no sideways scroll bar.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroll);

  _column = new QWidget;
  _column->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(_column);
  column->setContentsMargins(20, 8, 20, 20);
  column->setSpacing(0);
  column->addSpacing(20);
  column->addWidget(new Heading(QStringLiteral("Settings"), QMargins(10, 0, 10, 0), 28));
  column->addSpacing(16);
  column->addWidget(new Divider);

  // One reading of the store gives the controls their first values, so the switches start in their
  // stored position.
  const SettingsValues values = SettingsController::values();
  // The callbacks below capture this guarded pointer instead of `this` and do nothing once the
  // page is gone.
  QPointer<SettingsPage> self(this);

  _themeSwitch = new ThemeSwitch(values.darkTheme, [self](bool dark) {
    if (self) runUnawaited(self->changeTheme(dark));
  });
  addTile(kThemeTitle, QStringLiteral("Change the app theme between light and dark mode."), Icon::code(58300),
          _themeSwitch);

  auto* check = new ShellButton(
      QStringLiteral("Check"),
      [self] {
        if (self) runUnawaited(self->checkForUpdates());
      },
      filledLook(10));
  // A build without a feed address has nothing to ask: say so instead of "latest version".
  const bool checksUpdates = AppUpdater::hasFeed();
  check->setEnabled(checksUpdates);
  addTile(kUpdatesTitle, checksUpdates ? kCheckForUpdatesDescription : kNoUpdateFeedDescription, StockIcon::download,
          check);

  _outputDirChip = new ShellButton(
      QStringLiteral("Not Chosen"),
      [self] {
        if (self) self->pickOutputDir();
      },
      chipLook());
  _outputDirChip->setObjectName(QStringLiteral("outputDirChip"));
  // makeOutputDirExtra() is evaluated before addTile() runs; it also sets _outputDirText and
  // _outputDirIsDefault, which refresh() uses without a null check.
  _outputDirTile = addTile(kOutputDirTitle, QStringLiteral("Set the default output directory for all files."),
                           Icon::code(62488), _outputDirChip, makeOutputDirExtra());

  _suffixChip = new ShellButton(values.fileNameSuffix, {}, chipLook());
  _suffixChip->setObjectName(QStringLiteral("suffixChip"));
  // The face only shows the value; the menu button around it takes the clicks.
  _suffixChip->setAttribute(Qt::WA_TransparentForMouseEvents);
  _suffixMenu = new MyPopupMenuButton(MyPopupMenuButton::Options{
      .itemBuilder =
          [] {
            // Each call makes new entries with new faces. The suffix is both the entry's value and
            // its text, so the choice handed to onSelected is one that setFileNameSuffix()
            // accepts.
            QList<MyPopupMenuEntry*> entries;
            for (const QString& suffix : SettingsController::fileNameSuffixes()) {
              auto* face =
                  new TextLabel(suffix, TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; });
              entries << new MyPopupMenuItem(suffix, {}, true, 26, face);
            }
            return entries;
          },
      .initialValue = QVariant(),
      .onSelected =
          [self](const QVariant& choice) {
            if (self) runUnawaited(self->chooseFileNameSuffix(choice.toString()));
          },
      .tooltip = QString(),
      .child = _suffixChip,
  });
  _suffixMenu->setObjectName(QStringLiteral("suffixMenu"));
  // The examples come from the naming code itself, so they show what an output is really called.
  const QDateTime exampleTime(QDate(2024, 10, 13), QTime(12, 5, 30, 123));
  addTile(kSuffixTitle,
          QStringLiteral("Set the output filename suffix.\n\nExample: output") + outputCounterSuffix(1) +
              QStringLiteral(".mp4 (incremental counter)\nExample: output") + outputStampSuffix(exampleTime) +
              QStringLiteral(".mp4 (timestamp)"),
          Icon::code(58583), _suffixMenu);

  auto* clearHistoryButton = new ShellButton(
      QStringLiteral("Clear"),
      [self] {
        if (self) runUnawaited(self->clearHistory());
      },
      filledLook(10));
  addTile(kHistoryTitle, QStringLiteral("Clear all output history.\n\nNOTE: This action cannot be undone."),
          Icon::code(62590), clearHistoryButton);

  auto* clearCacheButton = new ShellButton(
      QStringLiteral("Clear"),
      [self] {
        if (self) runUnawaited(self->clearCache());
      },
      filledLook(10));
  addTile(kCacheTitle, QStringLiteral("Clear cached thumbnails, audio files, and logs."), Icon::code(62284),
          clearCacheButton);

  auto* reconfigureButton = new ShellButton(
      QStringLiteral("Reconfigure"),
      [self] {
        if (self) runUnawaited(self->reconfigure());
      },
      filledLook(8));
  addTile(kReconfigureTitle, QStringLiteral("Locate or install FFmpeg and ImageMagick libraries on your device."),
          StockIcon::refresh, reconfigureButton);

  _sendData = new ToggleSwitch(
      values.sendData,
      [self](bool on) {
        if (self) runUnawaited(self->changeSendData(on));
      },
      kSwitchWidth);
  _sendData->setObjectName(QStringLiteral("sendDataSwitch"));
  addTile(kAnalyticsTitle, QStringLiteral("Help improve the app by sending anonymous usage data."), Icon::code(58451),
          _sendData);

  _sendErrorReport = new ToggleSwitch(
      values.sendErrorReport,
      [self](bool on) {
        if (self) runUnawaited(self->changeSendErrorReport(on));
      },
      kSwitchWidth);
  _sendErrorReport->setObjectName(QStringLiteral("sendErrorReportSwitch"));
  addTile(kErrorsTitle, QStringLiteral("Help improve stability by sending error reports to developers."),
          Icon::code(58451), _sendErrorReport);

  column->addStretch(1);
  // Qt asks for the layout to be set before a widget is given to the scroll area, so this follows
  // the tiles.
  scroll->setWidget(_column);
  listenToUpdateChecks();
  refresh();
}

SettingsTile* SettingsPage::addTile(const QString& title, const QString& description, Icon icon, QWidget* control,
                                    QWidget* extra) {
  // Tiles appear in the order of the addTile() calls, as each is appended to the column.
  auto* tile = new SettingsTile(title, description, icon, control, extra);
  _tiles << tile;
  // A control of another type is left out of _buttons, but its tile is still listed.
  if (auto* button = qobject_cast<ShellButton*>(control)) _buttons << button;
  _column->layout()->addWidget(tile);
  return tile;
}

QWidget* SettingsPage::makeOutputDirExtra() {
  auto* extra = new QWidget;
  extra->setObjectName(QStringLiteral("outputDirExtra"));
  auto* column = new QVBoxLayout(extra);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);

  auto* pathRow = new QHBoxLayout;
  pathRow->setContentsMargins(0, 0, 0, 0);
  pathRow->setSpacing(8);
  _outputDirText =
      new TextLabel(QString(), TextStyle{14, 400, -0.2, std::nullopt}, [](const Fh& set) { return set.secondaryText; });
  _outputDirText->setObjectName(QStringLiteral("outputDirText"));
  // Ignored makes the label give up its own width wish, so a long path doesn't widen the page;
  // refresh() puts the full path in the tooltip.
  _outputDirText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  pathRow->addWidget(_outputDirText, 1);
  QPointer<SettingsPage> self(this);
  HoverIconButton::Options clear;
  clear.icon = StockIcon::close;
  clear.iconSize = 20;
  clear.height = 24;
  clear.width = 24;
  clear.inset = QMargins(2, 2, 2, 2);
  clear.onTap = [self] {
    if (self) runUnawaited(self->clearOutputDir());
  };
  auto* clearButton = new HoverIconButton(clear);
  clearButton->setObjectName(QStringLiteral("clearOutputDir"));
  _clearOutputDir = clearButton;
  pathRow->addWidget(clearButton);
  column->addLayout(pathRow);

  auto* defaultRow = new QHBoxLayout;
  defaultRow->setContentsMargins(0, 0, 0, 0);
  defaultRow->addWidget(new TextLabel(QStringLiteral("Use as default for all output files"),
                                      TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; }),
                        1);
  // Made with the stored value, so the first draw does not slide.
  _outputDirIsDefault = new ToggleSwitch(
      SettingsController::values().outputDirIsDefault,
      [self](bool on) {
        if (self) runUnawaited(self->changeOutputDirIsDefault(on));
      },
      kSwitchWidth);
  _outputDirIsDefault->setObjectName(QStringLiteral("outputDirIsDefaultSwitch"));
  defaultRow->addWidget(_outputDirIsDefault);
  column->addLayout(defaultRow);
  return extra;
}

void SettingsPage::listenToUpdateChecks() {
  // Only the checks asked for here answer on screen; the quiet start-up check stays quiet.
  AppUpdater& updater = AppUpdater::instance();
  // With `this` as the context object Qt drops the connection when the page is destroyed, so the
  // lambdas may use the plain pointer even though the page doesn't own the updater.
  connect(&updater, &AppUpdater::updateFound, this, [this](const AppUpdate& update, bool inBackground) {
    if (!inBackground) runUnawaited(showUpdateNotice(update, this));
  });
  connect(&updater, &AppUpdater::noUpdateFound, this, [this](bool inBackground) {
    if (!inBackground) runUnawaited(showSettingsMessage(QStringLiteral("You have the latest version!"), this));
  });
  connect(&updater, &AppUpdater::noUpdateFeed, this, [this](bool inBackground) {
    if (!inBackground) runUnawaited(showSettingsMessage(kNoUpdateFeedDescription, this));
  });
  connect(&updater, &AppUpdater::checkFailed, this, [this](const QString&, bool inBackground) {
    if (!inBackground) {
      runUnawaited(showSettingsMessage(QStringLiteral("Could not check for updates!"), this, StockIcon::error));
    }
  });
}

void SettingsPage::refresh() {
  // The controls are set from this one reading rather than from what a handler just asked for, so
  // the page shows what was really stored.
  const SettingsValues values = SettingsController::values();
  _themeSwitch->setValue(values.darkTheme);
  // The path, its clear button and the default switch are shown just while a folder is stored;
  // clearing it hides them and turns the chip back to "Not Chosen".
  _outputDirChip->setLabel(values.outputDir ? QStringLiteral("Change") : QStringLiteral("Not Chosen"));
  _outputDirTile->setExtraShown(values.outputDir.has_value());
  _outputDirText->setLabel(QStringLiteral("Output Directory: ") + values.outputDir.value_or(QString()));
  _outputDirText->setToolTip(values.outputDir.value_or(QString()));
  _outputDirIsDefault->setValue(values.outputDirIsDefault);
  _suffixChip->setLabel(values.fileNameSuffix);
  // The chip's text has changed, for example from "Timestamp" to "Incremental counter", and the
  // menu button around it must be measured again.
  _suffixMenu->updateGeometry();
  _sendData->setValue(values.sendData);
  _sendErrorReport->setValue(values.sendErrorReport);
  update();
}

SettingsTile* SettingsPage::tile(const QString& title) const {
  for (SettingsTile* t : _tiles) {
    if (t->title() == title) return t;
  }
  return nullptr;
}

ShellButton* SettingsPage::button(const QString& rowTitle) const {
  SettingsTile* t = tile(rowTitle);
  // Null both for an unknown title and for a row whose control is not a ShellButton.
  return t ? qobject_cast<ShellButton*>(t->control()) : nullptr;
}

void SettingsPage::pickOutputDir() {
  QPointer<SettingsPage> self(this);
  // The call returns with the answer, and the page may be destroyed while the picker is open; that
  // is why self is tested before chooseOutputDir() is called.
  const std::optional<QString> folder = pickFolder(window());
  // A cancelled picker changes nothing.
  if (!self || !folder) return;
  runUnawaited(chooseOutputDir(*folder));
}

// ---- What the controls do ----

QCoro::Task<void> SettingsPage::changeTheme(bool dark) {
  // The pattern of the handlers below: `self` is taken before the first suspension, because
  // afterwards `this` may point to a destroyed page. The controller's task doesn't depend on the
  // page either, as it works from its own copies. If the write throws, refresh() isn't reached.
  QPointer<SettingsPage> self(this);
  QCoro::Task<void> change = _controller.setDarkTheme(dark);
  co_await std::move(change);
  if (self) self->refresh();
}

QCoro::Task<void> SettingsPage::chooseOutputDir(QString folder) {
  QPointer<SettingsPage> self(this);
  QCoro::Task<void> change = _controller.setOutputDir(std::move(folder));
  co_await std::move(change);
  if (self) self->refresh();
}

QCoro::Task<void> SettingsPage::clearOutputDir() {
  QPointer<SettingsPage> self(this);
  // Removes the folder and the switch's value together, so refresh() finds both at their defaults.
  QCoro::Task<void> change = _controller.clearOutputDir();
  co_await std::move(change);
  if (self) self->refresh();
}

QCoro::Task<void> SettingsPage::changeOutputDirIsDefault(bool on) {
  QPointer<SettingsPage> self(this);
  QCoro::Task<void> change = _controller.setOutputDirIsDefault(on);
  co_await std::move(change);
  if (self) self->refresh();
}

QCoro::Task<void> SettingsPage::chooseFileNameSuffix(QString suffix) {
  QPointer<SettingsPage> self(this);
  // A suffix outside fileNameSuffixes() makes this task throw at the co_await, before the store
  // changes.
  QCoro::Task<void> change = _controller.setFileNameSuffix(std::move(suffix));
  co_await std::move(change);
  if (self) self->refresh();
}

QCoro::Task<void> SettingsPage::changeSendData(bool on) {
  QPointer<SettingsPage> self(this);
  // No effect follows this write; only the stored value changes.
  QCoro::Task<void> change = _controller.setSendData(on);
  co_await std::move(change);
  if (self) self->refresh();
}

QCoro::Task<void> SettingsPage::changeSendErrorReport(bool on) {
  QPointer<SettingsPage> self(this);
  QCoro::Task<void> change = _controller.setSendErrorReport(on);
  co_await std::move(change);
  if (self) self->refresh();
}

QCoro::Task<void> SettingsPage::clearHistory() {
  QPointer<SettingsPage> self(this);
  QCoro::Task<void> deletion = SettingsController::clearHistory();
  co_await std::move(deletion);
  // The history is cleared by now; without the page there is just no place to show the message.
  if (!self) co_return;
  self->refresh();
  QCoro::Task<void> message = showSettingsMessage(QStringLiteral("Output history cleared!"), self);
  co_await std::move(message);
}

QCoro::Task<void> SettingsPage::clearCache() {
  QPointer<SettingsPage> self(this);
  // While the tool runner has no thumbnails folder, an empty optional goes in and comes back as a
  // refusal, so the else branch below runs.
  QCoro::Task<CacheClearResult> clearing = SettingsController::clearCache(SettingsController::thumbnailsFolder());
  const CacheClearResult result = co_await std::move(clearing);
  if (!self) co_return;
  if (result.cleared) {
    self->refresh();
    QCoro::Task<void> message = showSettingsMessage(QStringLiteral("Cache cleared successfully!"), self);
    co_await std::move(message);
  } else {
    // The card stays general; the controller's clearCache() has already reported the exact reason
    // to ErrorCatcher.
    QCoro::Task<void> message =
        showSettingsMessage(QStringLiteral("Cache could not be cleared!"), self, StockIcon::error);
    co_await std::move(message);
  }
}

QCoro::Task<void> SettingsPage::checkForUpdates() {
  // Nothing here touches the page after the wait, so no guarded pointer is needed; the signals
  // connected in listenToUpdateChecks() show the answer.
  QCoro::Task<void> check = _controller.checkForUpdates();
  co_await std::move(check);
}

QCoro::Task<void> SettingsPage::reconfigure() {
  QPointer<SettingsPage> self(this);
  QCoro::Task<void> setup = _controller.reconfigure();
  co_await std::move(setup);
  // The setup has usually replaced the home window, and this page with it.
  if (self) self->refresh();
}
