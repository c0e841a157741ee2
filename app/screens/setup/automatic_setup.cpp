/*
 * Shows the guided installation of the libraries and mirrors the state kept by an
 * AutomaticSetupController. build() creates the start, installing and error views once, with the
 * log toggle and the terminal below them; each `changed` signal then runs rebuild(), which adjusts
 * visibility, texts and the arrow. In the other direction, the start, cancel, go-back and log
 * controls call the controller. Its signals also open and close the password dialog. The manual
 * setup is a second page in the same stack, and finishing either way calls `_onSetupDone`.
 */
#include "screens/setup/automatic_setup.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "build_config.h"
#include "engine/engine_effect_view.h"
#include "providers/theme_provider.h"
#include "screens/home/hover_area.h"
#include "screens/home/shell_button.h"
#include "screens/home/url_launcher.h"
#include "screens/setup/get_sudo_pass_dialog.h"
#include "screens/setup/indeterminate_progress_bar.h"
#include "screens/setup/manual_setup.h"
#include "screens/setup/setup_screen.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/setup_shell.h"
#include "utils/task_helper/task_helper.h"
#include "widgets/accent_line_edit.h"
#include "widgets/dialog_box.h"
#include "widgets/icon_view.h"
#include "widgets/icons.h"
#include "widgets/terminal/terminal_view.h"
#include "widgets/text_label.h"

namespace {

constexpr QRgb kErrorRed = 0xFFF44336;
const QString kInstallingTitle = QStringLiteral("Installing with the system's package manager...");
constexpr int kLogHeight = 200;

TextLabel* title(const QString& text) {
  auto* label = new TextLabel(text, TextStyle{24, 700, 0, {}}, [](const Fh& set) { return set.text; });
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// Wrapped, centred text of at most `width`.
TextLabel* paragraph(const QString& text, double size, int weight, int width) {
  auto* label = new TextLabel(text, TextStyle{size, weight, 0, {}}, [](const Fh& set) { return set.text; });
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  // Wrapping and width are set before the height, because heightForWidth() measures the lines as
  // they wrap at this width. The height is not worked out again, so a longer text set later would
  // not fit.
  label->setFixedWidth(width);
  // Its wrapped height, fixed: the centring layouts around it do not ask for it.
  label->setFixedHeight(label->heightForWidth(width));
  return label;
}

// Makes an empty vertical container without margins or spacing; the views add their own gaps.
// layoutOf() relies on the layout being a QVBoxLayout.
QWidget* column(QWidget* parent = nullptr) {
  auto* view = new QWidget(parent);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  return view;
}

// The cast is unchecked, so this is valid only for a view whose layout is a QVBoxLayout, as
// column() makes it.
QVBoxLayout* layoutOf(QWidget* view) { return static_cast<QVBoxLayout*>(view->layout()); }

// The log view's box: black with rounded corners in both colour sets.
class LogBox : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(box, QColor(Qt::black));
  }
};

// "Show logs" / "Hide logs" with its arrow; a click flips the log view.
class LogsToggle : public HoverArea {
 public:
  using HoverArea::HoverArea;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Fh& set = ThemeProvider::of(this);
    QPainterPath box;
    // Pulled in by half a point so that the outline is not cut off at the edges: at a height of 34
    // it runs from 0.5 to 33.5, and the pen covers 0 to 34.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    if (isHovered()) p.fillPath(box, set.surface);
    p.setPen(QPen(set.border, 1));
    p.drawPath(box);
  }
};

}  // namespace

// Supplies TaskHelper's shell and the default waits; the constructor below does the work for both.
AutomaticSetup::AutomaticSetup(std::function<void()> onSetupDone, QWidget* parent)
    : AutomaticSetup(std::move(onSetupDone), TaskHelper::instance().setupShell(), AutomaticSetupController::Waits{},
                     parent) {}

AutomaticSetup::AutomaticSetup(std::function<void()> onSetupDone, SetupShell& shell,
                               AutomaticSetupController::Waits waits, QWidget* parent)
    : QWidget(parent), _onSetupDone(std::move(onSetupDone)), _controller(new AutomaticSetupController(shell, waits, this)) {
  setObjectName(QStringLiteral("automaticSetup"));
  // Read once here and used by paintEvent() for each repaint.
  _composited = EngineEffectView::compositorActive();
  // The views must exist before rebuild() can run, since it uses their pointers unchecked.
  build();
  connect(_controller, &AutomaticSetupController::changed, this, &AutomaticSetup::rebuild);
  connect(_controller, &AutomaticSetupController::passwordDialogRequested, this, &AutomaticSetup::showPasswordDialog);
  connect(_controller, &AutomaticSetupController::passwordDialogClosed, this, &AutomaticSetup::closePasswordDialog);
  connect(_controller, &AutomaticSetupController::setupDone, this, [this] {
    if (!_onSetupDone) return;
    // Called through a local copy, so the function object stays alive even if the callback
    // destroys this widget and its members.
    const std::function<void()> onSetupDone = _onSetupDone;
    onSetupDone();
  });
  // build() leaves the visibility of the views alone, so this first pass picks the one that fits
  // the controller's state.
  rebuild();
}

AutomaticSetup::~AutomaticSetup() {
  // An open password dialog is closed first, while the controller that its callbacks use still
  // exists.
  _passwordFrame.close();
  _controller->dispose();
}

// The website macro has to expand to a string literal, because the compiler joins it with the path
// at build time.
QString AutomaticSetup::supportUrl() { return QStringLiteral(TERVIK_WEBSITE_URL "/support"); }

void AutomaticSetup::build() {
  _pages = new QStackedLayout(this);
  _pages->setStackingMode(QStackedLayout::StackOne);
  _main = new QWidget;
  auto* layout = new QVBoxLayout(_main);
  layout->setContentsMargins(30, 30, 30, 30);
  layout->setSpacing(0);
  // This stretch and the one after the log box share the spare height and so keep the content
  // centred.
  layout->addStretch(1);
  _startView = buildStartView();
  _installingView = buildInstallingView();
  _errorView = buildErrorView();
  // All three views sit in one column. A hidden widget takes no room in a layout, so the visible
  // one moves into the same place.
  layout->addWidget(_startView, 0, Qt::AlignHCenter);
  layout->addWidget(_installingView, 0, Qt::AlignHCenter);
  layout->addWidget(_errorView, 0, Qt::AlignHCenter);
  layout->addSpacing(24);

  _logsToggle = new LogsToggle([this] { _controller->toggleLogs(); });
  _logsToggle->setObjectName(QStringLiteral("logsToggle"));
  _logsToggle->setFixedHeight(34);
  auto* toggleRow = new QHBoxLayout(_logsToggle);
  toggleRow->setContentsMargins(14, 0, 10, 0);
  _logsToggleLabel = new TextLabel(QStringLiteral("Show logs"), TextStyle{13, 500, 0, {}},
                                   [](const Fh& set) { return set.text; });
  toggleRow->addWidget(_logsToggleLabel);
  toggleRow->addStretch(1);
  _logsToggleIcon = new IconView(StockIcon::expandMore, 20, [](const Fh& set) { return set.text; });
  toggleRow->addWidget(_logsToggleIcon);
  layout->addWidget(_logsToggle, 0, Qt::AlignHCenter);
  layout->addSpacing(8);

  _logBox = new LogBox;
  _logBox->setObjectName(QStringLiteral("logBox"));
  _logBox->setFixedHeight(kLogHeight);
  auto* logLayout = new QVBoxLayout(_logBox);
  logLayout->setContentsMargins(10, 8, 10, 8);
  // Built once on the controller's terminal; toggling the logs only shows or hides the box around
  // it.
  _logView = new TerminalView(_controller->terminal());
  logLayout->addWidget(_logView);
  layout->addWidget(_logBox, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  _pages->addWidget(_main);
}

QWidget* AutomaticSetup::buildStartView() {
  QWidget* view = column();
  view->setObjectName(QStringLiteral("startView"));
  QVBoxLayout* layout = layoutOf(view);
  layout->addWidget(title(QStringLiteral("Download required libraries (~600MB)")), 0, Qt::AlignHCenter);
  layout->addSpacing(14);
  layout->addWidget(paragraph(QStringLiteral("Tervik requires FFmpeg & ImageMagick libraries to work with the video & "
                                             "image processing. This setup will require approximately 600MB of disk "
                                             "storage and may take 5-10 minutes, depending on your internet speed."),
                              14, 300, 550),
                    0, Qt::AlignHCenter);
  layout->addSpacing(28);
  // start() returns a task that is not awaited here. The view learns of progress through
  // `changed`, not through the task's end.
  _startButton = new ShellButton(QStringLiteral("Start Setup"), [this] { runUnawaited(_controller->start()); },
                                 ShellButton::accentLook());
  layout->addWidget(_startButton, 0, Qt::AlignHCenter);
  layout->addSpacing(16);
  ShellButton::Look link;
  link.fill = QColor(Qt::transparent);
  link.text = QColor::fromRgba(kAccentColor);
  link.padding = QMargins(2, 2, 2, 2);
  link.textStyle = TextStyle{13, 400, 0, {}};
  _manualLink = new ShellButton(QStringLiteral("Or add FFmpeg & ImageMagick paths manually >"),
                                [this] { openManualSetup(); }, link);
  layout->addWidget(_manualLink, 0, Qt::AlignHCenter);
  return view;
}

QWidget* AutomaticSetup::buildInstallingView() {
  QWidget* view = column();
  view->setObjectName(QStringLiteral("installingView"));
  QVBoxLayout* layout = layoutOf(view);
  // What runs is the system's package manager: it may download, or find everything in place.
  layout->addWidget(title(kInstallingTitle), 0, Qt::AlignHCenter);
  layout->addSpacing(12);
  // Starts with the init text; rebuild() replaces it with the text of the current phase.
  _phaseLabel = new TextLabel(AutomaticSetupController::phaseText(InstallPhase::init), TextStyle{14, 400, 0, {}},
                              [](const Fh& set) { return set.text; });
  _phaseLabel->setAlignment(Qt::AlignCenter);
  layout->addWidget(_phaseLabel, 0, Qt::AlignHCenter);
  layout->addSpacing(20);
  _progressBar = new IndeterminateProgressBar(QColor::fromRgba(kAccentColor));
  _progressBar->setFixedWidth(600);
  layout->addWidget(_progressBar, 0, Qt::AlignHCenter);
  layout->addSpacing(10);
  auto* estimate = new TextLabel(QStringLiteral("Estimated time: 5-10 minutes (depending on your internet speed)"),
                                 TextStyle{12, 400, 0, {}}, [](const Fh& set) { return set.text; });
  estimate->setAlignment(Qt::AlignCenter);
  layout->addWidget(estimate, 0, Qt::AlignHCenter);
  layout->addSpacing(24);
  _cancelButton = new ShellButton(QStringLiteral("Cancel"), [this] { _controller->cancel(); }, ShellButton::outlinedLook());
  layout->addWidget(_cancelButton, 0, Qt::AlignHCenter);
  return view;
}

QWidget* AutomaticSetup::buildErrorView() {
  QWidget* view = column();
  view->setObjectName(QStringLiteral("errorView"));
  QVBoxLayout* layout = layoutOf(view);
  layout->addWidget(new IconView(StockIcon::error, 64, [](const Fh&) { return QColor::fromRgba(kErrorRed); }), 0,
                    Qt::AlignHCenter);
  layout->addSpacing(12);
  auto* heading = paragraph(QStringLiteral("Error occurred during installation, please try again!"), 24, 700, 400);
  layout->addWidget(heading, 0, Qt::AlignHCenter);
  layout->addSpacing(12);
  layout->addWidget(paragraph(QStringLiteral("Please check the logs for more details. If the issue persists, please "
                                             "contact us on our support page."),
                              14, 300, 500),
                    0, Qt::AlignHCenter);
  layout->addSpacing(24);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(12);
  _goBackButton = new ShellButton(
      QStringLiteral("< Go back, try again"), [this] { _controller->goBack(); }, ShellButton::outlinedLook());
  _supportButton = new ShellButton(QStringLiteral("Visit support page"), [] { UrlLauncher::open(QUrl(supportUrl())); },
                                   ShellButton::accentLook());
  buttons->addStretch(1);
  buttons->addWidget(_goBackButton);
  buttons->addWidget(_supportButton);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  return view;
}

void AutomaticSetup::rebuild() {
  const AutomaticSetupController& state = *_controller;
  // Exactly one of the three views is visible. Not started shows the start view, whatever the
  // error flag says; started without an error shows the installing view; started with an error
  // shows the error view.
  _startView->setVisible(!state.isStarted());
  _installingView->setVisible(state.isStarted() && !state.hasError());
  _errorView->setVisible(state.isStarted() && state.hasError());
  _phaseLabel->setLabel(AutomaticSetupController::phaseText(state.phase()));
  _logsToggle->setVisible(state.isStarted());
  _logsToggleLabel->setLabel(state.showLogs() ? QStringLiteral("Hide logs") : QStringLiteral("Show logs"));
  _logsToggleIcon->setIcon(state.showLogs() ? StockIcon::expandLess : StockIcon::expandMore);
  // Both conditions are needed: on the start view the box stays hidden even if the controller
  // still says that logs are shown.
  const bool logs = state.isStarted() && state.showLogs();
  _logBox->setVisible(logs);
  // The log view takes the keyboard when it opens.
  if (logs && !_logsWereShown) _logView->setFocus(Qt::OtherFocusReason);
  // Remembered so that only the change from hidden to shown moves the focus. Without it, each
  // rebuild with open logs, such as one for a new phase, would pull the keyboard back to the log
  // view.
  _logsWereShown = logs;
}

void AutomaticSetup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Eighty percent of the width in whole numbers. Multiplying first loses less: 999 gives 7992 /
  // 10 = 799, while dividing first would give 99 * 8 = 792.
  const int wide = width() * 8 / 10;
  _logsToggle->setFixedWidth(wide);
  _logBox->setFixedWidth(wide);
}

void AutomaticSetup::openManualSetup() {
  // While the manual page is open, another request does nothing, so there is at most one such
  // page.
  if (_manualSetup) return;
  // The page's callbacks hold a guarded pointer, which turns null if this widget is destroyed
  // before they run.
  QPointer<AutomaticSetup> self(this);
  _manualSetup = new ManualSetup(
      [self] {
        if (!self) return;
        // The page is closed before the owner is told, because the callback may destroy this
        // widget; nothing of `self` is used after it.
        self->closeManualSetup();
        if (self->_onSetupDone) {
          const std::function<void()> onSetupDone = self->_onSetupDone;
          onSetupDone();
        }
      },
      [self] {
        if (self) self->closeManualSetup();
      });
  _pages->addWidget(_manualSetup);
  _pages->setCurrentWidget(_manualSetup);
}

void AutomaticSetup::closeManualSetup() {
  if (!_manualSetup) return;
  _pages->setCurrentWidget(_main);
  // removeWidget() only takes the page out of the layout. It remains a child of this widget, so it
  // must also be hidden and deleted.
  _pages->removeWidget(_manualSetup);
  _manualSetup->hide();
  // Deletion is deferred because this method runs from the page's own callbacks, and the page must
  // not vanish while its code is still on the call stack.
  _manualSetup->deleteLater();
  // Cleared so that openManualSetup() can build a fresh page next time.
  _manualSetup = nullptr;
}

void AutomaticSetup::showPasswordDialog() {
  // A repeated request replaces the open dialog instead of stacking a second one, and the new
  // dialog gets the controller's current message.
  closePasswordDialog();
  QPointer<AutomaticSetupController> controller = _controller;
  auto* dialog = new GetSudoPassDialog(
      [controller](QString& text) {
        if (controller) {
          controller->submitPassword(text);
        } else {
          // With the controller gone, nothing takes the password, so the text handed in is
          // overwritten with zeros here.
          text.fill(QChar(0));
        }
      },
      [controller] {
        if (controller) controller->cancelPasswordDialog();
      });
  dialog->setMessage(_controller->passwordMessage());
  _passwordDialog = dialog;
  OverlayLayer* layer = openDialogFrame(this, dialog, false);
  // The layer can be null, and then no focus is set. Otherwise the password field becomes the
  // layer's focus target and also takes the keyboard at once.
  if (layer) {
    layer->setFocusTarget(dialog->field());
    dialog->field()->setFocus(Qt::OtherFocusReason);
  }
  _passwordFrame = OverlayHandle(layer);
}

void AutomaticSetup::closePasswordDialog() {
  // showPasswordDialog() calls this even when no dialog is open, so close() must accept an empty
  // handle.
  _passwordFrame.close();
  // An empty handle takes the old one's place, so a later close or the destructor does not act on
  // the closed layer again.
  _passwordFrame = OverlayHandle();
  _passwordDialog = nullptr;
}

void AutomaticSetup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Source mode replaces the pixels, alpha included, instead of mixing the colour with what is
  // already there. The translucency therefore reaches the compositor unchanged, and repeated
  // paints do not make it denser.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  // The window colour at 80 % where a compositor blends it; opaque where none would.
  p.fillRect(rect(), EngineEffectView::effectColor(ThemeProvider::of(this).window, _composited));
}

// Registers a factory and not an instance, so the widget and its controller are created only when
// a setup screen is asked for. The stated return type makes the lambda yield a QWidget pointer
// instead of the concrete type.
void registerAutomaticSetup() {
  SetupScreens::registerSetupScreen([](std::function<void()> onSetupDone, QWidget* parent) -> QWidget* {
    return new AutomaticSetup(std::move(onSetupDone), parent);
  });
}
