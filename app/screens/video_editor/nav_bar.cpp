/*
 * Builds the editor's top bar and keeps its ratio menu and lock button in step with the editor
 * state. A tap on either goes to the provider and not straight to the widgets; the provider's
 * changed signal runs refresh, which compares the state with the ratio name and lock flag last
 * shown and updates just what differs. The ratio menu is replaced as a whole, inside a slot widget
 * that holds its place in the row.
 */
#include "screens/video_editor/nav_bar.h"

#include <optional>
#include <utility>

#include <QHBoxLayout>
#include <QPainter>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/export_button.h"
#include "utils/value_tables.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/my_back_button.h"
#include "widgets/popup_menus/video_ratio_pop_up.h"
#include "widgets/text_label.h"

namespace PlaygroundUi {

namespace {

// Balances the right-hand group so that the title stands near the middle.
constexpr int kTitleBalance = 180;

// The ratio's value as a real number; "Auto" and unknown names have none.
std::optional<double> ratioValue(const QString& name) {
  const RatioEntry* found = videoRatioValues().find(name);
  if (!found) return std::nullopt;
  bool ok = false;
  const double value = found->value.toDouble(&ok);
  // Text that is no number and values of zero or below both give no ratio, so chooseRatio passes
  // neither on to the editor.
  if (!ok || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

NavBar::NavBar(VideoEditorProvider& editor, std::function<void()> onExport, std::function<void()> onClose,
               QWidget* parent)
    : QWidget(parent), _editor(editor) {
  setObjectName(QStringLiteral("editorNavBar"));
  setAttribute(Qt::WA_NoSystemBackground);
  setFixedHeight(kHeight);
  _close = new MyBackButton(QStringLiteral("Close"), std::move(onClose), this);
  _close->setObjectName(QStringLiteral("editorClose"));
  auto* title = new TextLabel(
      QStringLiteral("Videos Playground"), TextStyle{18, 400, -0.6, std::nullopt},
      [](const Fh& set) { return set.text; }, this);
  title->setObjectName(QStringLiteral("editorTitle"));
  auto* ratioLabel = new TextLabel(
      QStringLiteral("Aspect Ratio"), TextStyle{14, 400, 0, std::nullopt}, [](const Fh& set) { return set.text; },
      this);
  // The slot stays in the row for the bar's whole life, so a new menu lands between the label and
  // the lock without touching the outer layout.
  _ratioSlot = new QWidget(this);
  auto* slotLayout = new QHBoxLayout(_ratioSlot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  _lock = new HoverIconButton(
      HoverIconButton::Options{
          .icon = StockIcon::lock,
          .onTap = [this] { _editor.toggleLockAspectRatio(); },
          .iconSize = 18,
          .height = 30,
          .width = 30,
          .iconColor = ThemedColor([](const Fh& set) { return set.text; }),
          .tooltip = lockTooltip(false),
      },
      this);
  _lock->setObjectName(QStringLiteral("ratioLock"));
  _export = new ExportButton(std::move(onExport), this);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(20, 0, 20, 10);
  row->setSpacing(10);
  row->addWidget(_close, 0, Qt::AlignBottom);
  row->addSpacing(kTitleBalance);
  row->addStretch(1);
  row->addWidget(title, 0, Qt::AlignBottom);
  row->addStretch(1);
  row->addWidget(ratioLabel, 0, Qt::AlignBottom);
  row->addWidget(_ratioSlot, 0, Qt::AlignBottom);
  row->addWidget(_lock, 0, Qt::AlignBottom);
  row->addWidget(_export, 0, Qt::AlignBottom);

  // Starts as the opposite of the state so that the first refresh sees a difference. With the lock
  // off, _shownLock begins as true, and refresh then stores false and sets the open icon and "Free
  // Aspect Ratio".
  _shownLock = !_editor.lockAspectRatio;
  refresh();
  connect(&_editor, &VideoEditorProvider::changed, this, &NavBar::refresh);
}

VideoRatioPopUp* NavBar::ratioMenu() const { return _ratio; }

QString NavBar::lockTooltip(bool locked) {
  return locked ? QStringLiteral("Lock Aspect Ratio") : QStringLiteral("Free Aspect Ratio");
}

void NavBar::chooseRatio(const QString& name) {
  const std::optional<double> value = ratioValue(name);
  if (!value) return;
  _editor.chooseRatio(name, *value);
}

void NavBar::refresh() {
  if (!_ratio || _shownRatio != _editor.aspectRatioName) _placeRatioMenu();
  if (_shownLock != _editor.lockAspectRatio) {
    _shownLock = _editor.lockAspectRatio;
    _lock->setIcon(_shownLock ? StockIcon::lock : StockIcon::lockOpen);
    _lock->setToolTip(lockTooltip(_shownLock));
  }
}

void NavBar::_placeRatioMenu() {
  // The menu shows its value as built: a new ratio makes a new menu.
  if (_ratio) {
    // The old menu may still be running the callback that led here, so it is hidden at once and
    // deleted when control is back in the event loop.
    _ratioSlot->layout()->removeWidget(_ratio);
    _ratio->hide();
    _ratio->deleteLater();
  }
  _shownRatio = _editor.aspectRatioName;
  // A choice that arrives after the bar is gone finds a null pointer and is dropped.
  QPointer<NavBar> self(this);
  _ratio = new VideoRatioPopUp(
      _shownRatio,
      [self](const QString& name) {
        if (self) self->chooseRatio(name);
      },
      false, true, _ratioSlot);
  _ratio->setObjectName(QStringLiteral("ratioMenu"));
  _ratioSlot->layout()->addWidget(_ratio);
}

void NavBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ThemeProvider::of(this).background);
}

}  // namespace PlaygroundUi
