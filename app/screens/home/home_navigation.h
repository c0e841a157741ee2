#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "widgets/icons.h"

class TaskProviderBase;

// What the home shell shows for the navigation state, and what each sidebar entry does. Plain
// rules over the state holder, so they are driven in tests without any view.
namespace HomeNavigation {

// The page area's choice, by the first matching rule.
enum class HomePage { outputs, settings, allTools, home, about, tool };

HomePage pageFor(const QString& shownScreen, const QString& selectedTool);

// "homeScreen", "allToolsScreen", "settingsScreen" and "aboutScreen" show the top-level group;
// every other section is a tool section.
bool isTopLevelSection(const QString& shownScreen);

// One entry of the top-level group.
struct TopLevelEntry {
  QString label;
  QString section;
  Icon icon;
};
const QList<TopLevelEntry>& topLevelEntries();
bool isTopLevelHighlighted(const TopLevelEntry& entry, const QString& shownScreen, const QString& selectedTool);

// One entry of a tool section's group.
struct ToolEntry {
  QString label;
  QString toolId;
  Icon icon;
  double iconSize = 20;
};
struct ToolGroup {
  QString heading;
  QList<ToolEntry> entries;
};
// The groups of a tool section, in order; none for any other section.
QList<ToolGroup> toolGroupsFor(const QString& shownScreen);

// The outputs icon and label.
Icon outputsIcon();
inline const QString kOutputsLabel = QStringLiteral("Outputs");

// The taps.
void tapTopLevel(TaskProviderBase& provider, const QString& section);
void tapTool(TaskProviderBase& provider, const QString& toolId);
void tapBack(TaskProviderBase& provider);
void tapOutputs(TaskProviderBase& provider);

}  // namespace HomeNavigation
