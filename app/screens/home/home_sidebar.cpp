/*
 * Shows the entries for the provider's current section and marks the selected one. rebuild()
 * compares the section's kind with that of the group on display, replaces the group if they
 * differ, and then sets the highlights again from the provider's state. Clicks don't change the
 * sidebar directly: they go through HomeNavigation to the provider, and the result becomes visible
 * at the next rebuild().
 */
#include "screens/home/home_sidebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "providers/task_base.h"
#include "screens/home/home_navigation.h"
#include "screens/home/output_sidebar_item.h"
#include "widgets/my_back_button.h"
#include "widgets/sidebar_item.h"
#include "widgets/text_label.h"

namespace {

// Dynamic properties that tie an item to its section or tool id. An item carries one of the two,
// and updateHighlights() tells the kinds apart by whether the section property is set.
constexpr const char* kSectionProperty = "tervikSection";
constexpr const char* kToolProperty = "tervikTool";

// Returned without a parent; the layout it is added to gives it one.
QWidget* logoRow() {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 0, 0, 0);
  layout->setSpacing(8);
  auto* logo = new QLabel;
  logo->setObjectName(QStringLiteral("sidebarLogo"));
  logo->setFixedSize(30, 30);
  logo->setScaledContents(true);
  logo->setPixmap(QPixmap(QStringLiteral(":/assets/images/logo.png")));
  layout->addWidget(logo);
  layout->addWidget(new TextLabel(QStringLiteral("Tervik"), TextStyle{16, 600, 0, std::nullopt},
                                  [](const Fh& set) { return set.text; }));
  layout->addStretch(1);
  return row;
}

// Upper case, size 10: the secondary text colour in the dark set, the text colour in the light.
TextLabel* groupHeading(const QString& text) {
  auto* heading = new TextLabel(text.toUpper(), TextStyle{10, 500, 0, std::nullopt},
                                [](const Fh& set) { return set.isDark() ? set.secondaryText : set.text; });
  heading->setInset(QMargins(10, 0, 0, 4));
  return heading;
}

}  // namespace

HomeSidebar::HomeSidebar(TaskProviderBase* provider, QWidget* parent) : QWidget(parent), _provider(provider) {
  setObjectName(QStringLiteral("homeSidebar"));
  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(8, 6, 8, 12);
  _layout->setSpacing(0);
  // The stretch pushes the outputs entry to the bottom. rebuild() inserts the group at index 0,
  // above this stretch.
  _layout->addStretch(1);
  _outputs = new OutputSidebarItem(HomeNavigation::kOutputsLabel, false,
                                   [this] {
                                     if (_provider) HomeNavigation::tapOutputs(*_provider);
                                   },
                                   this);
  _layout->addWidget(_outputs);
  rebuild();
}

// Does nothing once the provider is gone, so the last state stays on display. Highlights are
// refreshed on each run, because the selected tool can change while the group stays the same.
void HomeSidebar::rebuild() {
  if (!_provider) return;
  const QString& shown = _provider->shownScreen;
  // All top-level sections share one kind, so moving between them keeps the existing group and its
  // items. Each tool section is a kind of its own.
  const QString kind = HomeNavigation::isTopLevelSection(shown) ? QStringLiteral("topLevel") : shown;
  if (kind != _groupKind || !_group) {
    if (_group) {
      // Hidden at once so that it leaves the layout, but deleted later: rebuild() may be running
      // inside a click handler of an item in this very group.
      _group->hide();
      _group->deleteLater();
    }
    _groupKind = kind;
    _group = kind == QLatin1String("topLevel") ? buildTopLevelGroup() : buildToolGroup(shown);
    _layout->insertWidget(0, _group);
    _group->show();
  }
  updateHighlights();
  // The outputs entry is outside the group, so updateHighlights() does not reach it.
  _outputs->setSelected(_provider->selectedTool == QLatin1String("output"));
}

QWidget* HomeSidebar::buildTopLevelGroup() {
  auto* group = new QWidget(this);
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(logoRow());
  column->addSpacing(16);
  for (const HomeNavigation::TopLevelEntry& entry : HomeNavigation::topLevelEntries()) {
    // Copied for the click handler, which outlives the loop variable.
    const QString section = entry.section;
    auto* item = new SidebarItem(entry.label, QString(), false, entry.icon, [this, section] {
      if (_provider) HomeNavigation::tapTopLevel(*_provider, section);
    });
    item->setProperty(kSectionProperty, section);
    column->addWidget(item);
  }
  return group;
}

QWidget* HomeSidebar::buildToolGroup(const QString& section) {
  auto* group = new QWidget(this);
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* backRow = new QWidget;
  auto* backLayout = new QHBoxLayout(backRow);
  backLayout->setContentsMargins(8, 0, 0, 0);
  backLayout->addWidget(new MyBackButton(std::nullopt, [this] {
    if (_provider) HomeNavigation::tapBack(*_provider);
  }));
  backLayout->addStretch(1);
  column->addWidget(backRow);
  column->addSpacing(16);
  bool first = true;
  for (const HomeNavigation::ToolGroup& toolGroup : HomeNavigation::toolGroupsFor(section)) {
    // Extra space goes between tool groups only; the first heading follows the back link's spacing
    // directly.
    if (!first) column->addSpacing(8);
    first = false;
    column->addWidget(groupHeading(toolGroup.heading));
    for (const HomeNavigation::ToolEntry& entry : toolGroup.entries) {
      const QString tool = entry.toolId;
      auto* item = new SidebarItem(entry.label, QString(), false, entry.icon,
                                   [this, tool] {
                                     if (_provider) HomeNavigation::tapTool(*_provider, tool);
                                   },
                                   entry.iconSize);
      item->setProperty(kToolProperty, tool);
      column->addWidget(item);
    }
  }
  return group;
}

// A top-level item is matched back to its entry by section id, and HomeNavigation decides from the
// shown section and the selected tool together. A tool item is simply compared with the selected
// tool.
void HomeSidebar::updateHighlights() {
  if (!_provider || !_group) return;
  for (SidebarItem* item : entries()) {
    const QVariant section = item->property(kSectionProperty);
    // Reading a property that was never set gives an invalid QVariant, which marks this as a tool
    // item.
    if (section.isValid()) {
      for (const HomeNavigation::TopLevelEntry& entry : HomeNavigation::topLevelEntries()) {
        if (entry.section == section.toString()) {
          item->setSelected(
              HomeNavigation::isTopLevelHighlighted(entry, _provider->shownScreen, _provider->selectedTool));
        }
      }
    } else {
      item->setSelected(item->property(kToolProperty).toString() == _provider->selectedTool);
    }
  }
}

// Searches the current group only, so items of an old group still waiting for deletion are left
// out. Empty before the first group is built.
QList<SidebarItem*> HomeSidebar::entries() const {
  if (!_group) return {};
  return _group->findChildren<SidebarItem*>();
}

// Returns the first item with this exact title, or null. The outputs entry can't be found here, as
// it does not belong to the group.
SidebarItem* HomeSidebar::entry(const QString& label) const {
  for (SidebarItem* item : entries()) {
    if (item->title() == label) return item;
  }
  return nullptr;
}
