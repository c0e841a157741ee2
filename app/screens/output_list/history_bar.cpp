/*
 * Lays out the row above the history: heading, filter, delete and select-all buttons. Taps and
 * filter choices go straight to the controller, which holds the filter and the selection; the bar
 * keeps no copy of them. refresh() carries the state back by reading the controller and updating
 * the widgets. The constructor connects to no signal of the controller, so refresh() has to be
 * called after a change there.
 */
#include "screens/output_list/history_bar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "providers/theme_provider.h"
#include "screens/output_list/output_list_controller.h"
#include "widgets/hover_icon_button.h"
#include "widgets/icons.h"
#include "widgets/popup_menus/task_from_popup.h"
#include "widgets/small_heading.h"
#include "widgets/text_label.h"

namespace {

constexpr QRgb kRed = 0xFFF44336;
constexpr double kButtonIcon = 18;
constexpr double kButtonSide = 30;

// Gives both buttons the same square size and leaves colours and onTap to the caller.
HoverIconButton::Options historyBarButton(Icon icon, QString tooltip) {
  HoverIconButton::Options options;
  options.icon = icon;
  options.iconSize = kButtonIcon;
  options.inset = QMargins(0, 0, 0, 0);
  options.height = kButtonSide;
  options.width = kButtonSide;
  options.tooltip = std::move(tooltip);
  return options;
}

}  // namespace

// The controller is read right here and again in the callbacks, so it must not be null and must
// outlive the bar's use.
HistoryBar::HistoryBar(OutputListController* controller, QWidget* parent)
    : QWidget(parent), _controller(controller) {
  setFixedHeight(kHeight);
  setAttribute(Qt::WA_NoSystemBackground);
  _heading = new SmallHeading(QString(), QMargins(), 17);
  _heading->setObjectName(QStringLiteral("historyHeading"));
  auto* filterLabel = new TextLabel(QStringLiteral("Filter:"), TextStyle{13, 400, 0, std::nullopt},
                                    [](const Fh& set) { return set.secondaryText; });
  _filter = new TaskFromPopup(controller->filter(), [this](TaskFrom value) { _controller->changeFilter(value); });

  HoverIconButton::Options remove = historyBarButton(Icon::code(61093), QStringLiteral("Delete Selected"));
  remove.onTap = [this] { _controller->deleteSelectedRows(); };
  remove.backgroundColor = ThemedColor([](const Fh& set) { return set.background; });
  remove.hoverColor = ThemedColor(QColor::fromRgba(kRed));
  remove.iconColor = ThemedColor([](const Fh& set) { return set.text; });
  remove.hoverIconColor = ThemedColor(QColor(Qt::white));
  _delete = new HoverIconButton(std::move(remove));
  _delete->setObjectName(QStringLiteral("deleteSelectedButton"));

  HoverIconButton::Options all = historyBarButton(Icon::code(984249), QStringLiteral("Select All"));
  // The state is read at the tap, not when the button is built, so each tap asks for the opposite
  // of what holds then.
  all.onTap = [this] { _controller->toggleSelectAll(!_controller->selectAll()); };
  all.hoverColor = ThemedColor(QColor::fromRgba(kAccentColor));
  all.hoverIconColor = ThemedColor(QColor(Qt::white));
  _selectAll = new HoverIconButton(std::move(all));
  _selectAll->setObjectName(QStringLiteral("selectAllButton"));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(30, 0, 30, 0);
  row->setSpacing(8);
  row->addWidget(_heading, 0, Qt::AlignVCenter);
  row->addStretch(1);
  row->addWidget(filterLabel, 0, Qt::AlignVCenter);
  row->addWidget(_filter, 0, Qt::AlignVCenter);
  row->addSpacing(4);
  row->addWidget(_delete, 0, Qt::AlignVCenter);
  row->addWidget(_selectAll, 0, Qt::AlignVCenter);
  // Fills in the heading, created empty, and the select-all button's resting colours, which its
  // options above leave out.
  refresh();
}

void HistoryBar::refresh() {
  _heading->setLabel(_controller->historyHeading());
  _filter->setValue(_controller->filter());
  // With nothing selected the button is hidden, and the layout gives its space back to the
  // stretch.
  _delete->setVisible(!_controller->selectedIds().isEmpty());
  // Both branches set icon, background and icon colour, because the button keeps whatever the last
  // refresh gave it.
  if (_controller->selectAll()) {
    _selectAll->setIcon(Icon::code(984248));
    _selectAll->setBackgroundColor(ThemedColor(QColor::fromRgba(kAccentColor)));
    _selectAll->setIconColor(ThemedColor(QColor(Qt::white)));
  } else {
    _selectAll->setIcon(Icon::code(984249));
    _selectAll->setBackgroundColor(ThemedColor([](const Fh& set) { return set.background; }));
    _selectAll->setIconColor(ThemedColor([](const Fh& set) { return set.text; }));
  }
}

void HistoryBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ThemeProvider::of(this).background);
}
