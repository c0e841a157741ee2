/*
 * Runs a two-step page that collects two program paths, has them tested and stores them. The
 * fields for step, inputs, validity and probing are the one source of what is shown: handlers
 * change them and then call rebuild(), which carries them over to the widgets. Probing and testing
 * are coroutines, so the page can be closed while they wait; they hold a QPointer and look at it
 * before touching the page again. Both the automatic probe and the Done button end in onDone(),
 * which saves the paths, initializes the task helper with them and reports back after a delay.
 */
#include "screens/setup/manual_setup.h"

#include <chrono>

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include "build_config.h"
#include "engine/engine_effect_view.h"
#include "providers/task_base.h"
#include "providers/theme_provider.h"
#include "screens/home/shell_button.h"
#include "screens/home/themed_selectable_text.h"
#include "screens/home/url_launcher.h"
#include "screens/setup/enter_path_text_field.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/task_helper.h"
#include "utils/tool_path_test.h"
#include "widgets/activity_indicator.h"
#include "widgets/hover_icon_button.h"
#include "widgets/my_back_button.h"
#include "widgets/outlined_box.h"
#include "widgets/text_label.h"
#include "widgets/toast.h"

namespace {

const Icon kManualCopyIcon = Icon::material(0xE14D);  // content copy

TextLabel* manualTitle(const QString& text) {
  auto* label = new TextLabel(text, TextStyle{24, 700, 0, {}}, [](const Fh& set) { return set.text; });
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// 14, light, centred, at most 500 wide.
TextLabel* manualParagraph(const QString& text) {
  auto* label = new TextLabel(text, TextStyle{14, 300, 0, {}}, [](const Fh& set) { return set.text; });
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setFixedWidth(500);
  // Its wrapped height, fixed: the centring layouts around it do not ask for it.
  label->setFixedHeight(label->heightForWidth(500));
  return label;
}

// A rounded box with a selectable command and a button that copies it.
QWidget* commandBox(const QString& command) {
  auto* box = new OutlinedBox;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(12, 6, 6, 6);
  row->setSpacing(10);
  auto* text = new ThemedSelectableText(command, TextStyle{13, 400, 0, {}}, [](const Fh& set) { return set.text; });
  QFont mono(QStringLiteral("monospace"));
  // The hint makes Qt fall back to another fixed-width font when no family of that name is
  // installed.
  mono.setStyleHint(QFont::Monospace);
  mono.setPixelSize(13);
  text->setFont(mono);
  row->addWidget(text);
  HoverIconButton::Options copy;
  copy.icon = kManualCopyIcon;
  copy.iconSize = 15;
  copy.height = 26;
  copy.width = 26;
  // The command is captured by value, because the lambda outlives the reference passed to this
  // function.
  copy.onTap = [command] { QGuiApplication::clipboard()->setText(command); };
  row->addWidget(new HoverIconButton(copy));
  box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return box;
}

// A top row with the back link at its left.
QWidget* backRow(MyBackButton* back) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(back);
  layout->addStretch(1);
  return row;
}

}  // namespace

ManualSetup::ManualSetup(std::function<void()> onSetupDone, std::function<void()> onBack, QWidget* parent)
    : QWidget(parent), _onSetupDone(std::move(onSetupDone)), _onBack(std::move(onBack)) {
  setObjectName(QStringLiteral("manualSetup"));
  // Read once, here; paintEvent() uses this answer for the life of the page.
  _composited = EngineEffectView::compositorActive();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(30, 40, 30, 30);
  layout->setSpacing(0);
  // Both steps have to exist before rebuild() runs, since it sets widgets of each without null
  // checks, whichever step is showing.
  buildFirstStep();
  buildSecondStep();
  layout->addWidget(_firstStep);
  layout->addWidget(_secondStep);
  // _isProbing starts as true, so this first pass shows the activity indicator in place of the
  // instructions.
  rebuild();

  // After the first frame: probe the usual folders.
  QPointer<ManualSetup> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) runUnawaited(self->checkOnAssumedPaths());
  });
}

ManualSetup::~ManualSetup() = default;

// The macro has to expand to a string literal, as it is joined with the path at compile time.
QString ManualSetup::guideUrl() { return QStringLiteral(TERVIK_WEBSITE_URL "/docs/install"); }

void ManualSetup::buildFirstStep() {
  _firstStep = new QWidget(this);
  auto* column = new QVBoxLayout(_firstStep);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _firstStepBack = new MyBackButton(QStringLiteral("Back"), [this] {
    if (_onBack) {
      // Called through a local copy: the callback may destroy this page, and _onBack with it,
      // while it is still running.
      const std::function<void()> onBack = _onBack;
      onBack();
    }
  });
  column->addWidget(backRow(_firstStepBack));
  column->addStretch(1);

  // The indicator and the instructions share this place between the two stretches; rebuild() shows
  // one and hides the other.
  _probingIndicator = new ActivityIndicator(10, QColor(Qt::gray));
  column->addWidget(_probingIndicator, 0, Qt::AlignCenter);

  _instructions = new QWidget;
  auto* inner = new QVBoxLayout(_instructions);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  inner->addWidget(manualTitle(QStringLiteral("Manually install the required libraries")), 0, Qt::AlignHCenter);
  inner->addSpacing(14);
  inner->addWidget(manualParagraph(QStringLiteral(
                       "We use FFmpeg and ImageMagick libraries to support faster video encoding and image "
                       "manipulation. Both libraries are trusted and open-source from years of experience. Run the "
                       "following command in your terminal to install them and validate the installation in the "
                       "next step.")),
                   0, Qt::AlignHCenter);
  inner->addSpacing(20);
  inner->addWidget(commandBox(QString::fromLatin1(kInstallCommand)), 0, Qt::AlignHCenter);
  inner->addSpacing(16);

  auto* guideRow = new QWidget;
  auto* guideLayout = new QHBoxLayout(guideRow);
  guideLayout->setContentsMargins(0, 0, 0, 0);
  guideLayout->setSpacing(6);
  guideLayout->addWidget(new TextLabel(QStringLiteral("Having trouble? Check out this guide:"),
                                       TextStyle{13, 400, 0, {}}, [](const Fh& set) { return set.text; }));
  ShellButton::Look linkLook;
  linkLook.fill = QColor(Qt::transparent);
  linkLook.text = QColor::fromRgba(kAccentColor);
  linkLook.padding = QMargins(2, 2, 2, 2);
  linkLook.textStyle = TextStyle{13, 400, 0, {}};
  QString guideLabel = guideUrl();
  // Only the label loses its scheme; the click opens the full address from guideUrl().
  guideLabel.remove(QStringLiteral("https://"));
  guideLayout->addWidget(new ShellButton(guideLabel, [] { UrlLauncher::open(QUrl(guideUrl())); }, linkLook));
  inner->addWidget(guideRow, 0, Qt::AlignHCenter);
  inner->addSpacing(24);

  _finalStepButton = new ShellButton(QStringLiteral("Final Step >"), [this] {
    _step = 1;
    rebuild();
  });
  inner->addWidget(_finalStepButton, 0, Qt::AlignHCenter);
  column->addWidget(_instructions);
  column->addStretch(1);
}

void ManualSetup::buildSecondStep() {
  _secondStep = new QWidget(this);
  auto* column = new QVBoxLayout(_secondStep);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _secondStepBack = new MyBackButton(QStringLiteral("Back"), [this] {
    // Going back changes the step alone, so paths already entered or accepted are still there on
    // return.
    _step = 0;
    rebuild();
  });
  column->addWidget(backRow(_secondStepBack));
  column->addStretch(1);
  column->addWidget(manualTitle(QStringLiteral("Add Library Paths")), 0, Qt::AlignHCenter);
  column->addSpacing(14);
  column->addWidget(
      manualParagraph(QStringLiteral("Add the path to the libraries to the text field below and click the check "
                                     "button to test the installation.")),
      0, Qt::AlignHCenter);
  column->addSpacing(24);

  // The texts and callbacks are given once, here. rebuild() later takes the row's params, replaces
  // value and isValid in them and hands them back, so the rest stays as set now.
  EnterPathTextField::Params ffmpeg;
  ffmpeg.hint = QStringLiteral("Path to ffmpeg");
  ffmpeg.command = QStringLiteral("which ffmpeg");
  ffmpeg.example = QStringLiteral("/path/to/ffmpeg");
  ffmpeg.onChanged = [this](const QString& text) { onFfmpegPathChange(text); };
  ffmpeg.onCheck = [this] { runUnawaited(checkFfmpeg()); };
  // Gives up an accepted path: the flag and the input are reset together, and rebuild() then
  // empties the row and disables Done until a new path has passed its test.
  ffmpeg.onChange = [this] {
    _isFfmpegValid = false;
    _ffmpegInput.clear();
    rebuild();
  };
  _ffmpegRow = new EnterPathTextField(ffmpeg);
  column->addWidget(_ffmpegRow, 0, Qt::AlignHCenter);
  column->addSpacing(20);

  EnterPathTextField::Params magick;
  magick.hint = QStringLiteral("Path to magick");
  // The shell runs the second lookup only when the first one fails, for installations whose
  // program is named convert.
  magick.command = QStringLiteral("which magick || which convert");
  magick.example = QStringLiteral("/path/to/magick");
  magick.onChanged = [this](const QString& text) { onMagickPathChange(text); };
  magick.onCheck = [this] { runUnawaited(checkMagick()); };
  // Resets the ImageMagick half alone; an accepted FFmpeg path keeps its flag.
  magick.onChange = [this] {
    _isMagickValid = false;
    _magickInput.clear();
    rebuild();
  };
  _magickRow = new EnterPathTextField(magick);
  column->addWidget(_magickRow, 0, Qt::AlignHCenter);
  column->addSpacing(20);

  column->addWidget(manualParagraph(QStringLiteral("Note: DO NOT add single or double quotes (") + QLatin1Char('"') +
                                    QLatin1Char(' ') + QStringLiteral("') around the path.")),
                    0, Qt::AlignHCenter);
  column->addSpacing(24);
  // Here the user is waiting for an answer, so the success toast is asked for; the automatic
  // finish in checkOnAssumedPaths() passes false.
  _doneButton = new ShellButton(QStringLiteral("Done? Let's go!"), [this] { runUnawaited(onDone(true)); });
  column->addWidget(_doneButton, 0, Qt::AlignHCenter);
  column->addStretch(1);
}

// Brings the widgets in line with the fields. It reads state and changes none, so it may be called
// after any change, and a handler that skips it leaves the page showing the old state.
void ManualSetup::rebuild() {
  _firstStep->setVisible(_step == 0);
  _secondStep->setVisible(_step == 1);
  _firstStepBack->setVisible(static_cast<bool>(_onBack));
  _probingIndicator->setVisible(_isProbing);
  _instructions->setVisible(!_isProbing);

  EnterPathTextField::Params ffmpeg = _ffmpegRow->params();
  ffmpeg.value = _ffmpegInput;
  ffmpeg.isValid = _isFfmpegValid;
  _ffmpegRow->setParams(std::move(ffmpeg));
  EnterPathTextField::Params magick = _magickRow->params();
  magick.value = _magickInput;
  magick.isValid = _isMagickValid;
  _magickRow->setParams(std::move(magick));
  // One accepted path is not enough: onDone() stores both inputs as they are, without testing them
  // again.
  _doneButton->setEnabled(_isFfmpegValid && _isMagickValid);
}

void ManualSetup::onFfmpegPathChange(const QString& text) {
  // Trimmed so that blanks or a line break copied along from the terminal do not become part of
  // the path: " /usr/bin/ffmpeg " is kept and tested as "/usr/bin/ffmpeg".
  _ffmpegInput = text.trimmed();
  rebuild();
}

void ManualSetup::onMagickPathChange(const QString& text) {
  _magickInput = text.trimmed();
  rebuild();
}

// Probes for FFmpeg, then for ImageMagick, and applies the results once both are in. With one
// program found, its row is already accepted when the instructions appear, and the user has just
// the other path to give.
QCoro::Task<void> ManualSetup::checkOnAssumedPaths() {
  QPointer<ManualSetup> self(this);
  QCoro::Task<std::optional<QString>> ffmpegProbe = ToolPathTest::checkOnAssumedFFmpegPaths();
  const std::optional<QString> ffmpeg = co_await ffmpegProbe;
  // The QPointer turns null when the page is destroyed, so members may be used again only after
  // this check. A new co_await here needs the same check behind it.
  if (!self) co_return;
  QCoro::Task<std::optional<QString>> magickProbe = ToolPathTest::checkOnAssumedMagickPaths();
  const std::optional<QString> magick = co_await magickProbe;
  // A page closed meanwhile drops the result.
  if (!self) co_return;
  if (magick) {
    _isMagickValid = true;
    _magickInput = *magick;
    rebuild();
  }
  if (ffmpeg) {
    _isFfmpegValid = true;
    _ffmpegInput = *ffmpeg;
    rebuild();
  }
  // onDone() is started but not awaited, and its storing goes on during the pause. _isProbing
  // stays true for these 2 s, so the instructions do not flash up on a page that is about to
  // finish.
  if (_isFfmpegValid && _isMagickValid) {
    runUnawaited(onDone(false));
    QCoro::Task<void> pause = TaskProviderBase::pauseFor(std::chrono::milliseconds(2000));
    co_await pause;
    if (!self) co_return;
  }
  // Reached also when nothing was found; this is what finally reveals the instructions.
  _isProbing = false;
  rebuild();
}

QCoro::Task<void> ManualSetup::onDone(bool showMessage) {
  QPointer<ManualSetup> self(this);
  BoxStorageImplementation& settings = Cache::settingsBox();
  // Both paths are copied before the first wait, and no member is read until the page is checked
  // after initialize(). Edits made meanwhile do not mix into the stored pair, and a closed page
  // does not cut the storing short.
  const QString ffmpeg = _ffmpegInput;
  const QString magick = _magickInput;
  QCoro::Task<void> storeFfmpeg = settings.put(QStringLiteral("useLocalFfmpeg"), QVariant(ffmpeg));
  co_await storeFfmpeg;
  QCoro::Task<void> storeMagick = settings.put(QStringLiteral("useLocalMagick"), QVariant(magick));
  co_await storeMagick;
  const QString tempDir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
  const QString supportDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // Has to follow both finished puts, because the paths are read back from the settings box rather
  // than taken from the locals.
  QCoro::Task<void> initialized =
      TaskHelper::instance().initialize(supportDir, settings.get(QStringLiteral("useLocalFfmpeg")).toString(),
                                        settings.get(QStringLiteral("useLocalMagick")).toString(), tempDir);
  co_await initialized;
  // With the page gone, the paths are stored and the helper is initialized, but there is no toast
  // and onSetupDone is not called.
  if (!self) co_return;
  if (showMessage) {
    showErrorMessage(self, QStringLiteral("Good job, you are all set!"), QColor::fromRgba(Toast::kSuccessColor));
  }
  // The toast's own 2 s timer was set first, so it closes just before the page goes.
  QTimer::singleShot(2000, self, [self] {
    // The page is also the timer's context object, so destroying it within the 2 s cancels the
    // call. The callback is copied for the same reason as in the back link: it may delete the page
    // that owns it.
    if (!self || !self->_onSetupDone) return;
    const std::function<void()> onSetupDone = self->_onSetupDone;
    onSetupDone();
  });
}

// Has three outcomes: a passed test of the current path accepts it, a failed test shows the
// message, and a pass for a path edited since then does nothing. If /a/ffmpeg passes while the
// input has become /b/ffmpeg, the flag stays as it was and the new path needs its own check.
QCoro::Task<void> ManualSetup::checkFfmpeg() {
  QPointer<ManualSetup> self(this);
  const QString path = _ffmpegInput;
  QCoro::Task<bool> test = ToolPathTest::testManualFFmpegInstallation(path);
  const bool passed = co_await test;
  if (!self) co_return;
  // A path changed while it was tested is not the tested one.
  if (passed && _ffmpegInput == path) {
    _isFfmpegValid = true;
    rebuild();
  } else if (!passed) {
    showErrorMessage(self, QStringLiteral("FFmpeg was not found at the given path!"));
  }
}

// Works as checkFfmpeg() does, on its own input and flag, so the two tests may overlap without
// disturbing each other.
QCoro::Task<void> ManualSetup::checkMagick() {
  QPointer<ManualSetup> self(this);
  const QString path = _magickInput;
  QCoro::Task<bool> test = ToolPathTest::testManualMagickInstallation(path);
  const bool passed = co_await test;
  if (!self) co_return;
  if (passed && _magickInput == path) {
    _isMagickValid = true;
    rebuild();
  } else if (!passed) {
    showErrorMessage(self, QStringLiteral("ImageMagick was not found at the given path!"));
  }
}

void ManualSetup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Source mode writes the colour with its alpha over the old pixels instead of blending into
  // them, so repeated paints do not add up to a denser background.
  p.setCompositionMode(QPainter::CompositionMode_Source);
  // The window colour at 80 % where a compositor blends it; opaque where none would (there,
  // translucent pixels show darkened).
  p.fillRect(rect(), EngineEffectView::effectColor(ThemeProvider::of(this).window, _composited));
}
