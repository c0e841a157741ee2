#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class OutputSidebarItem;
class SidebarItem;
class TaskProviderBase;
class QVBoxLayout;

// The home window's sidebar: the group of the shown section at the top (the logo and the four
// top-level entries, or a tool section's back link, headings and tool entries) and the outputs
// entry at the bottom. The group is made anew when the section's group changes; otherwise only
// the highlights move. The outputs entry lives as long as the sidebar.
class HomeSidebar : public QWidget {
  Q_OBJECT

 public:
  // `parent` must lie inside the state holder's scope.
  explicit HomeSidebar(TaskProviderBase* provider, QWidget* parent);

  // Re-reads the navigation state.
  void rebuild();

  // Entries of the current group, top to bottom (the back link excluded).
  QList<SidebarItem*> entries() const;
  SidebarItem* entry(const QString& label) const;
  OutputSidebarItem* outputsEntry() const { return _outputs; }
  QWidget* group() const { return _group; }
  // The group's kind: "topLevel", or the tool section's id.
  const QString& groupKind() const { return _groupKind; }

 private:
  QWidget* buildTopLevelGroup();
  QWidget* buildToolGroup(const QString& section);
  void updateHighlights();

  QPointer<TaskProviderBase> _provider;
  QVBoxLayout* _layout;
  QWidget* _group = nullptr;
  QString _groupKind;
  OutputSidebarItem* _outputs;
};
