/*
 * Holds the frame and the control flow common to the trim pages, with all parts working on one
 * provider. A derived constructor places the parts through makeFailureLabel(), makeButtonBar() and
 * addTimeline(), then calls follow(), after which each change signal runs the derived rebuild().
 * That relies on showFailure() and refreshParts(), so the parts must exist by then. Keys go to the
 * provider through the focus holder. The chosen range leaves through done(), while close() reports
 * nothing.
 */
#include "screens/trim/trim_editor_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/window.h"
#include "widgets/dialog_box.h"
#include "widgets/hover_icon_button.h"
#include "widgets/timeline/zoom_slider.h"
#include "widgets/trim/trim_provider_base.h"

namespace {

HoverIconButton* barButton(Icon icon, const QString& tooltip, std::function<void()> onTap, QWidget* parent) {
  HoverIconButton::Options options;
  options.icon = icon;
  options.onTap = std::move(onTap);
  options.iconSize = 22;
  options.height = 32;
  options.width = 32;
  options.tooltip = tooltip;
  options.backgroundColor = ThemedColor(QColor(Qt::transparent));
  options.hoverColor = ThemedColor(QColor(Qt::transparent));
  auto* button = new HoverIconButton(std::move(options), parent);
  // A click must not take the keyboard focus from the focus holder, or the shortcuts would stop
  // reaching the provider.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

ThemedColor glyphColor(bool playing) {
  if (playing) return [](const Fh& set) { return set.secondaryText; };
  return [](const Fh& set) { return set.text; };
}

}  // namespace

TrimEditorPage::TrimEditorPage(const QString& title, TrimProviderBase* provider, OnTrimmed onTrimmed,
                               RestoreSize restoreSize, QWidget* parent)
    : QWidget(parent),
      _trim(provider),
      _onTrimmed(std::move(onTrimmed)),
      _restoreSize(restoreSize ? std::move(restoreSize) : RestoreSize(&toNormalSize)) {
  // Makes the page the owner, so the provider is deleted with the page's other children.
  _trim->setParent(this);
  _column = new QVBoxLayout(this);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  _focusHolder =
      new TrimParts::FocusHolder([this](int key, bool autoRepeat) { return _trim->handleKey(key, autoRepeat); }, this);
  // close() is a coroutine and a button callback cannot await it, so it is started and left to run
  // by itself.
  _header = new TrimParts::Header(
      title, [this] { runUnawaited(close()); }, [this] { done(); }, this);
  _column->addWidget(_header);
}

QLabel* TrimEditorPage::makeFailureLabel() {
  _failure = new QLabel(this);
  _failure->setObjectName(QStringLiteral("trimFailure"));
  _failure->setAlignment(Qt::AlignCenter);
  _failure->setWordWrap(true);
  return _failure;
}

QWidget* TrimEditorPage::makeButtonBar(QWidget* parent, BarButton back, BarButton forward) {
  auto* bar = new TrimParts::ColorBox([](const Fh& set) { return set.background; }, parent, 0.6, 0.6);
  bar->setObjectName(QStringLiteral("trimButtonBar"));
  bar->setFixedHeight(40);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 0, 20, 0);
  row->setSpacing(4);
  // Must stay a direct child of the bar: the audio page finds the bar through the readout's
  // parent.
  _readout = new TrimParts::TimeReadout(_trim, bar);
  row->addWidget(_readout);
  row->addStretch(1);
  _back = barButton(back.icon, back.tooltip, std::move(back.onTap), bar);
  _play = barButton(
      Icon::code(59791), QStringLiteral("Play/Pause (Space)"), [this] { _trim->togglePlay(); }, bar);
  _forward = barButton(forward.icon, forward.tooltip, std::move(forward.onTap), bar);
  row->addWidget(_back);
  row->addWidget(_play);
  row->addWidget(_forward);
  // This stretch and the one after the readout share the free space equally, which centres the
  // three buttons between the readout and the marker, not on the bar itself.
  row->addStretch(1);
  _marker = barButton(
      Icon::code(62975), QStringLiteral("Add Marker (M)"), [this] { _trim->addMarker(_trim->position()); }, bar);
  row->addWidget(_marker);
  _zoom = new ZoomSlider(_trim->timeline(), bar);
  _zoom->setFocusPolicy(Qt::NoFocus);
  row->addWidget(_zoom);
  return bar;
}

void TrimEditorPage::addTimeline(QVBoxLayout* layout, const TrimParts::Timeline::Style& style, QWidget* underLayer,
                                 QWidget* parent) {
  _timeline = new TrimParts::Timeline(_trim, style, underLayer, parent);
  layout->addWidget(_timeline);
  _bottomBar = new TrimParts::BottomBar(_trim, parent);
  layout->addWidget(_bottomBar);
}

void TrimEditorPage::follow() {
  connect(_trim, &TrimProviderBase::changed, this, &TrimEditorPage::rebuild);
  connect(_trim, &TrimProviderBase::focusRequested, this, &TrimEditorPage::takeFocus);
  // Shows the state the provider already has, without waiting for a signal. rebuild() is pure
  // virtual in this class, so follow() can be called from a derived constructor but not from this
  // one.
  rebuild();
}

QWidget* TrimEditorPage::focusHolder() const { return _focusHolder; }

QString TrimEditorPage::timeText() const { return _readout->text(); }

// Needs makeFailureLabel() to have been called, as the label is used unchecked. The colour is read
// from the theme on each call that finds a failure.
bool TrimEditorPage::showFailure() {
  const bool failed = _trim->failure().has_value();
  _failure->setVisible(failed);
  if (failed) {
    _failure->setText(*_trim->failure());
    _failure->setStyleSheet(
        QStringLiteral("color: %1; font-size: 16px;").arg(ThemeProvider::of(this).secondaryText.name()));
  }
  return failed;
}

void TrimEditorPage::refreshParts() {
  const bool playing = _trim->isPlaying();
  _play->setIcon(Icon::code(playing ? 59596 : 59791));
  for (HoverIconButton* button : {_back, _forward, _marker}) button->setIconColor(glyphColor(playing));
  // Set before the refreshes below, so that the zoom slider and the timeline are redrawn for the
  // present width.
  _trim->setViewWidth(window() ? window()->width() : width());
  _zoom->refresh();
  _readout->update();
  _timeline->refresh();
  _bottomBar->refresh();
}

// The page is the context of the delayed call, so Qt drops that call if the page is deleted before
// it runs.
void TrimEditorPage::showEvent(QShowEvent*) {
  takeFocus();
  // The layer that shows the page moves the focus once it is shown; the keys belong here.
  QTimer::singleShot(0, this, [this] { takeFocus(); });
}

void TrimEditorPage::resizeEvent(QResizeEvent*) {
  // A resize can arrive before addTimeline() has created the parts, and refreshParts() uses them
  // unchecked.
  if (_timeline && !_trim->failure()) refreshParts();
}

void TrimEditorPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), ThemeProvider::of(this).window); }

void TrimEditorPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Repeats from a held Escape are swallowed: they neither close the page nor go on to the
    // parent.
    if (!event->isAutoRepeat()) runUnawaited(close());
    return;
  }
  QWidget::keyPressEvent(event);
}

void TrimEditorPage::takeFocus() {
  if (!_focusHolder->hasFocus()) _focusHolder->setFocus(Qt::OtherFocusReason);
}

void TrimEditorPage::done() {
  if (!_onTrimmed) return;
  // A time typed and not yet entered is the one the user sees: it counts.
  if (_bottomBar) _bottomBar->commitTyped();
  // Read after the commit above, which may still change it. An empty value passed on means the
  // whole file, not a cancelled edit.
  const TrimRange::Range range = _trim->range();
  _onTrimmed(TrimRange::isWholeFile(range, _trim->fileDuration()) ? std::nullopt : std::optional(range));
}

QCoro::Task<void> TrimEditorPage::close() {
  // The flag is never reset, so Escape pressed after the Close button finishes here and the dialog
  // is closed once.
  if (_closing) co_return;
  _closing = true;
  _trim->stop();
  // The page goes first: the window's resize animates, and the editor squeezed into the
  // shrinking window is no sight to keep. The page is deleted later, so its size restorer is
  // taken along first.
  const RestoreSize restoreSize = _restoreSize;
  closeDialog(this);
  QCoro::Task<void> restore = restoreSize();
  // The page may be deleted while this waits, so no member may be used from here on; the restorer
  // is a local copy for that reason.
  co_await std::move(restore);
}
