/*
 * Draws the "more" button of an output row and runs the actions of its menu. A click goes to the
 * MyPopupMenuButton that fills the widget, which asks buildItems for the entries; these call the
 * static openFile, revealInFileManager and showInfo, or the delete callback. Opening and revealing
 * go through one pair of openers shared by the whole program, which setOpeners can replace, and
 * their result is awaited to report a failure.
 */
#include "widgets/output_widgets/output_file_popup.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "providers/theme_provider.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/os_open.h"
#include "widgets/dialog_box.h"
#include "widgets/get_output_info.h"
#include "widgets/icon_view.h"
#include "widgets/icons.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/squircle_border.h"
#include "widgets/text_label.h"
#include "widgets/toast.h"

namespace {

constexpr double kItemHeight = 30;
constexpr double kItemIconSize = 18;
constexpr double kButtonRadius = 10;

OutputFilePopup::Openers desktopOpeners() {
  return {[](const QString& path) { return openFileByOS(path); },
          [](const QString& path) { return showFileinExplorer(path); }};
}

// Waits for the desktop's answer and tells the user when it could not do it; the window may
// have gone in the meantime.
QCoro::Task<void> runFileAction(QPointer<QWidget> context, QCoro::Task<OsOpenResult> action, QString failedText) {
  const OsOpenResult result = co_await std::move(action);
  // Success needs no message, and without a window there is nowhere to show one.
  if (result == OsOpenResult::done || !context) co_return;
  showErrorMessage(context, result == OsOpenResult::notFound ? QStringLiteral("File not found!") : failedText);
}

OutputFilePopup::Openers& openers() {
  // Made on first use and returned by reference, so what setOpeners assigns is seen by later calls
  // from any popup.
  static OutputFilePopup::Openers current = desktopOpeners();
  return current;
}

// The label is given twice: drawn by the TextLabel in the face, and passed to the MyPopupMenuItem
// itself. The face has no parent here; it is handed to the item as its child.
MyPopupMenuItem* menuItem(const QString& label, double labelSize, Icon icon, std::function<void()> onTap) {
  auto* face = new QWidget;
  auto* row = new QHBoxLayout(face);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  row->addWidget(new IconView(icon, kItemIconSize, [](const Fh& set) { return set.secondaryText; }));
  row->addWidget(new TextLabel(label, TextStyle{labelSize, 400, 0, std::nullopt},
                               [](const Fh& set) { return set.text; }));
  row->addStretch(1);
  return new MyPopupMenuItem(label, std::move(onTap), true, kItemHeight, face);
}

}  // namespace

OutputFilePopup::OutputFilePopup(OutputFile outputFile, std::function<void()> onDelete, QWidget* parent)
    : QWidget(parent), _outputFile(std::move(outputFile)), _onDelete(std::move(onDelete)) {
  setAttribute(Qt::WA_NoSystemBackground);
  setCursor(Qt::PointingHandCursor);
  auto* face = new QWidget;
  face->setFixedSize(sizeHint());
  MyPopupMenuButton::Options options;
  options.child = face;
  options.tooltip = QStringLiteral("More");
  // The entries are built when the menu asks for them, not here, so they carry the record as it is
  // at that moment.
  options.itemBuilder = [this] { return buildItems(); };
  // The theme's menu shape (squircle 12, 2-wide border line); no item preselected.
  options.shape = nullptr;
  _button = new MyPopupMenuButton(std::move(options), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_button);
  setFixedSize(sizeHint());
}

void OutputFilePopup::setOpeners(Openers value) {
  // Both functions must be set; if either is empty the desktop pair is restored, so passing an
  // empty Openers resets the replacement.
  openers() = (value.open && value.reveal) ? std::move(value) : desktopOpeners();
}

QString OutputFilePopup::openFailedText() { return QStringLiteral("No application could open this file"); }

QString OutputFilePopup::revealFailedText() { return QStringLiteral("No file manager could show this file"); }

void OutputFilePopup::revealInFileManager(QWidget* context, const OutputFile& file) {
  // A record without an output path has nothing to show, and the call ends without a message.
  if (!file.outputPath) return;
  // The opener is called at once, while `file` is still valid; only the resulting task moves into
  // the coroutine.
  QCoro::Task<OsOpenResult> action = openers().reveal(*file.outputPath);
  runUnawaited(runFileAction(context, std::move(action), revealFailedText()));
}

void OutputFilePopup::openFile(QWidget* context, const OutputFile& file) {
  if (!file.outputPath) return;
  QCoro::Task<OsOpenResult> action = openers().open(*file.outputPath);
  runUnawaited(runFileAction(context, std::move(action), openFailedText()));
}

void OutputFilePopup::showInfo(QWidget* context, const OutputFile& file) {
  // The menu entries pass a QPointer that may have become null; leaving here also avoids creating
  // a panel that nobody would own.
  if (!context) return;
  // The lambda captures nothing and takes its values as parameters: these are copied into the
  // coroutine's frame, while captures would die with the temporary lambda at the first suspension.
  runUnawaited([](QWidget* view, QWidget* panel) -> QCoro::Task<void> {
    QCoro::Task<std::optional<bool>> shown = showDialogBox(view, panel);
    co_await shown;
  }(context, new GetOutputInfo(file)));
}

QList<MyPopupMenuEntry*> OutputFilePopup::buildItems() {
  // The entries run after the menu has closed; the row may be gone by then.
  const OutputFile file = _outputFile;
  const std::function<void()> onDelete = _onDelete;
  // The window, not this popup, serves as the context for messages and dialogs, since it can
  // outlive the row.
  QPointer<QWidget> window(this->window());
  return {
      menuItem(QStringLiteral("Show in File Manager"), 14, Icon::code(983749),
               [file, window] { revealInFileManager(window, file); }),
      menuItem(QStringLiteral("Open file"), 14, Icon::code(59792), [file, window] { openFile(window, file); }),
      menuItem(QStringLiteral("Show info"), 13, Icon::code(59190), [file, window] { showInfo(window, file); }),
      menuItem(QStringLiteral("Remove from history"), 13, Icon::code(61093), [onDelete] {
        // The callback may be empty, and calling an empty std::function throws.
        if (onDelete) onDelete();
      }),
  };
}

void OutputFilePopup::openMenu() { _button->showButtonMenu(); }

// The icon plus the inset on both sides; the constructor fixes the widget and the button's face to
// this size, and paintEvent takes the same inset off again to place the icon.
QSize OutputFilePopup::sizeHint() const { return QSize(kIconSize + 2 * kInset, kIconSize + 2 * kInset); }

void OutputFilePopup::enterEvent(QEnterEvent*) {
  // Only the flag changes here; update() schedules the repaint that reads it.
  _isHovered = true;
  update();
}

void OutputFilePopup::leaveEvent(QEvent*) {
  _isHovered = false;
  update();
}

void OutputFilePopup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const Fh& set = ThemeProvider::of(this);
  const QRectF box(rect());
  const SquircleBorder shape(BorderSide{set.border, 1, BorderSide::Style::solid, BorderSide::strokeAlignInside},
                             BorderRadius::circular(kButtonRadius));
  // The fill is painted only under the pointer, and before the border and the icon, which would
  // otherwise be covered.
  if (_isHovered) p.fillPath(shape.getOuterPath(box), set.surface);
  shape.paint(p, box);
  // The icon is at half strength at rest and takes the full text colour on hover.
  const QColor icon = _isHovered ? set.text : withOpacity(set.text, 0.5);
  IconFont::paint(p, box.adjusted(kInset, kInset, -kInset, -kInset), StockIcon::moreHoriz, kIconSize, icon);
}
