/*
 * Turns two strings of navigation state, the shown section and the selected tool, into the page to
 * show, the highlighted entry and the sidebar's groups, and turns taps back into changes of that
 * state. The selected tool "output" outranks every section when the page is chosen. That is why
 * leaving the outputs page takes a change of tool as well as a change of section.
 */
#include "screens/home/home_navigation.h"

#include <algorithm>
#include <vector>

#include "models/tool_catalogue.h"
#include "providers/task_base.h"

namespace HomeNavigation {

namespace {

const QString kHomeScreen = QStringLiteral("homeScreen");
const QString kAllToolsScreen = QStringLiteral("allToolsScreen");
const QString kSettingsScreen = QStringLiteral("settingsScreen");
const QString kAboutScreen = QStringLiteral("aboutScreen");
const QString kOutput = QStringLiteral("output");
const QString kVideoCompressor = QStringLiteral("videoCompressor");


}  // namespace

// The order matters: "homeScreen" with "output" selected gives the outputs page, with
// "videoCompressor" it gives home. An unknown or empty section counts as a tool section.
HomePage pageFor(const QString& shownScreen, const QString& selectedTool) {
  if (selectedTool == kOutput) return HomePage::outputs;
  if (shownScreen == kSettingsScreen) return HomePage::settings;
  if (shownScreen == kAllToolsScreen) return HomePage::allTools;
  if (shownScreen == kHomeScreen) return HomePage::home;
  if (shownScreen == kAboutScreen) return HomePage::about;
  return HomePage::tool;
}

// Looks at the section only, so it stays true while the outputs page covers a top-level section.
bool isTopLevelSection(const QString& shownScreen) {
  return shownScreen == kHomeScreen || shownScreen == kAllToolsScreen || shownScreen == kSettingsScreen ||
         shownScreen == kAboutScreen;
}

const QList<TopLevelEntry>& topLevelEntries() {
  static const QList<TopLevelEntry> entries = {
      {QStringLiteral("Home"), kHomeScreen, Icon::material(0xE88A)},             // home
      {QStringLiteral("All tools"), kAllToolsScreen, Icon::material(0xE5C3)},    // apps
      {QStringLiteral("Settings"), kSettingsScreen, Icon::material(0xE8B8)},     // settings
      {QStringLiteral("About"), kAboutScreen, Icon::material(0xE88E)},           // info
  };
  return entries;
}

bool isTopLevelHighlighted(const TopLevelEntry& entry, const QString& shownScreen, const QString& selectedTool) {
  // While the outputs page shows, its own entry is the one highlighted, whatever section lies under it.
  if (selectedTool == kOutput) return false;
  return shownScreen == entry.section;
}

// Gathers every place the catalogue gives in this section, sorts them, then cuts the row into
// groups. A tool with two places in the section is listed twice.
QList<ToolGroup> toolGroupsFor(const QString& shownScreen) {
  struct Placed {
    const SidebarPlace* place;
    const ToolInfo* tool;
  };
  std::vector<Placed> placed;
  for (const ToolInfo& tool : ToolCatalogue::all()) {
    for (const SidebarPlace& place : tool.sidebar) {
      if (place.section == shownScreen) placed.push_back({&place, &tool});
    }
  }
  // Stable, so places with equal order keep the catalogue's order.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.place->order < b.place->order; });
  QList<ToolGroup> groups;
  for (const Placed& entry : placed) {
    // Compares with the last group only: headings in the order A, B, A make three groups, so a
    // group's places need neighbouring order values.
    if (groups.isEmpty() || groups.last().heading != entry.place->group) groups.append({entry.place->group, {}});
    groups.last().entries.append(
        {entry.place->label, entry.tool->screenId, iconOf(entry.place->icon), entry.place->icon.size});
  }
  return groups;
}

Icon outputsIcon() { return Icon::material(0xEBBE); }  // output

// Opening the compressor takes the selection off "output", which would otherwise keep the outputs
// page in front; in a top-level section pageFor() does not use the tool beyond that.
void tapTopLevel(TaskProviderBase& provider, const QString& section) {
  provider.openScreen(kVideoCompressor);
  provider.changeShowenScreen(section);
}

void tapTool(TaskProviderBase& provider, const QString& toolId) { provider.openScreen(toolId); }

void tapBack(TaskProviderBase& provider) {
  // A copy: changeShowenScreen overwrites previousScreen before it reads its argument.
  const QString previous = provider.previousScreen;
  provider.changeShowenScreen(previous);
  provider.openScreen(kVideoCompressor);
}

// Settings and About give way to home underneath; any other section stays as it is under the
// outputs page.
void tapOutputs(TaskProviderBase& provider) {
  if (provider.shownScreen == kSettingsScreen || provider.shownScreen == kAboutScreen) {
    provider.changeShowenScreen(kHomeScreen);
  }
  provider.openScreen(kOutput);
}

}  // namespace HomeNavigation
