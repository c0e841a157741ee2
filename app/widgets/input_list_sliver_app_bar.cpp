/*
 * Keeps a fixed-height bar whose whole content is one row widget that is thrown away and built
 * anew whenever parameters arrive. The constructor and setParams both store the parameters and end
 * in rebuild, so the heading and buttons always match the last set given. The button callbacks
 * hold only a guarded pointer to the bar and read the page's callbacks from the current parameters
 * at the moment of the tap. Adding files runs the picker first and passes the paths on only when
 * the bar still exists afterwards.
 */
#include "widgets/input_list_sliver_app_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include "providers/theme_provider.h"
#include "widgets/file_picker.h"
#include "widgets/hover_icon_button.h"
#include "widgets/small_heading.h"

namespace {

constexpr int kEdgeSpace = 30;  // 30.1: the page's content inset

// Sets what the three buttons share; the hover colours are left to the caller, since they differ
// per button.
HoverIconButton::Options buttonOptions(Icon icon, QString tooltip, std::function<void()> onTap) {
  HoverIconButton::Options options;
  options.icon = icon;
  options.onTap = std::move(onTap);
  options.iconSize = 18;
  options.inset = QMargins(6, 6, 6, 6);
  options.height = 20;
  options.backgroundColor = ThemedColor([](const Fh& set) { return set.background; });
  options.iconColor = ThemedColor([](const Fh& set) { return withOpacity(set.text, 0.5); });
  options.tooltip = std::move(tooltip);
  return options;
}

}  // namespace

InputListSliverAppBar::InputListSliverAppBar(Params params, QWidget* parent)
    : QWidget(parent), _params(std::move(params)) {
  setFixedHeight(kToolbarHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

// The count matters only while selecting: (true, 3) gives "Selected input files (3)", while
// (false, 3) gives the plain heading.
QString InputListSliverAppBar::headingText(bool isSelecting, int selectedCount) {
  if (!isSelecting) return QStringLiteral("Input Files");
  return QStringLiteral("Selected input files (%1)").arg(selectedCount);
}

void InputListSliverAppBar::setParams(Params params) {
  _params = std::move(params);
  rebuild();
}

QSize InputListSliverAppBar::sizeHint() const { return QSize(QWidget::sizeHint().width(), kToolbarHeight); }

void InputListSliverAppBar::rebuild() {
  // The old row may hold the button whose tap led here: let it finish before it goes.
  if (_row) {
    // Deletion waits for the event loop, so the row is hidden now; a hidden widget takes no room
    // in the layout beside its successor.
    _row->hide();
    _row->deleteLater();
  }
  _row = new QWidget(this);
  layout()->addWidget(_row);
  auto* row = new QHBoxLayout(_row);
  row->setContentsMargins(kEdgeSpace, 0, kEdgeSpace, 0);
  row->setSpacing(0);

  _heading = new SmallHeading(headingText(_params.isSelecting, _params.selectedCount), QMargins(), 17);
  _heading->setObjectName(QStringLiteral("inputListHeading"));
  row->addWidget(_heading);
  row->addStretch(1);

  QPointer<InputListSliverAppBar> self(this);
  // Reset on each pass, or removeButton() would keep naming a button of the old row once the
  // selection is empty.
  _remove = nullptr;
  if (_params.isSelecting) {
    auto options = buttonOptions(Icon::code(61093), QStringLiteral("Remove selected"), [self] {
      if (self && self->_params.onRemoveSelected) {
        // Runs a copy, because the callback may lead to setParams, which replaces the stored
        // function while it is still running.
        const auto onRemoveSelected = self->_params.onRemoveSelected;
        onRemoveSelected();
      }
    });
    options.hoverColor = QColor::fromRgba(0xFFF44336);
    options.hoverIconColor = QColor(Qt::white);
    _remove = new HoverIconButton(options);
    row->addWidget(_remove);
  }
  row->addSpacing(5);
  auto toggle = buttonOptions(Icon::code(_params.allSelected ? 984248 : 984249),
                              _params.allSelected ? QStringLiteral("Deselect All") : QStringLiteral("Select All"),
                              [self] {
                                if (self && self->_params.onToggleSelectAll) {
                                  const auto onToggle = self->_params.onToggleSelectAll;
                                  onToggle();
                                }
                              });
  toggle.hoverColor = QColor::fromRgba(kAccentColor);
  toggle.hoverIconColor = QColor(Qt::white);
  _toggle = new HoverIconButton(toggle);
  row->addWidget(_toggle);
  row->addSpacing(5);
  auto add = buttonOptions(Icon::code(61703), QStringLiteral("Add files"), [self] {
    if (self) self->addFiles();
  });
  add.hoverColor = ThemedColor([](const Fh& set) { return set.surface; });
  add.hoverIconColor = ThemedColor([](const Fh& set) { return set.text; });
  _add = new HoverIconButton(add);
  row->addWidget(_add);
  _row->show();
}

void InputListSliverAppBar::addFiles() {
  QPointer<InputListSliverAppBar> self(this);
  const std::optional<QStringList> picked = pickFiles(this, _params.allowedExtensions);
  // The guard is tested first: the bar may be gone when the picker returns, and then _params must
  // not be read.
  if (!self || !picked || !_params.onAddFiles) return;
  const auto onAddFiles = _params.onAddFiles;
  onAddFiles(*picked);
}

void InputListSliverAppBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ThemeProvider::of(this).background);
}
