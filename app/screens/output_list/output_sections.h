#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class TaskProviderBase;
class OutputListTile;

// The block of this run's tasks above the history: "Currently Running", "In Queue" and "Run
// Again?" with "Clear All". It rebuilds when it is made and whenever the state holder notifies
// with the key "outputList" pending, never on a progress sample (the running row's own view
// follows those). A rebuild keeps the waiting and ended rows whose records did not change.
class OutputSections : public QWidget {
  Q_OBJECT

 public:
  explicit OutputSections(TaskProviderBase* provider, QWidget* parent = nullptr);

  void rebuild();
  int rebuildCount() const { return _rebuilds; }
  // The rows shown now, top to bottom.
  QList<OutputListTile*> rows() const;
  // What the "Clear All" link runs.
  void clearAll();

 private:
  QPointer<TaskProviderBase> _provider;
  QVBoxLayout* _layout;
  QWidget* _content = nullptr;
  int _rebuilds = 0;
};
