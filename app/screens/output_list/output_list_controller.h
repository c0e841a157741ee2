#pragma once

#include <chrono>
#include <memory>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "models/output_file.h"
#include "models/task_enums.h"
#include "screens/output_list/ordered_id_set.h"

class AppDatabase;
class RefreshNotifier;
class TaskProviderBase;

// The state and the algorithms of the outputs page, without any widget: the paged history of
// stored outputs (ten a page), the tool filter, the multi-selection with select-all, deletion,
// and the sections of this run's tasks read from the state holder. The page shows what this
// holds and forwards the user's actions; `changed` asks it to redraw.
//
// Every history load carries the generation it started in. A refresh (filter change) starts a
// new generation: it runs even while another load is under way, and the results of older
// generations are dropped, so rows of two filters never mix.
class OutputListController : public QObject {
  Q_OBJECT

 public:
  static constexpr int kPageSize = 10;
  static constexpr std::chrono::milliseconds kPageDelay{500};

  // This run's tasks as the page's sections list them.
  struct Sections {
    std::shared_ptr<OutputFile> running;                  // the entry of runningId, if any
    QList<std::shared_ptr<OutputFile>> queued;            // queue order
    QList<std::shared_ptr<OutputFile>> runAgain;          // failed and cancelled, newest first
  };

  // Listens to `refreshNotifier` (when given) with fetchNewOne until destroyed. Starts nothing:
  // the page starts the first load.
  OutputListController(AppDatabase& database, RefreshNotifier* refreshNotifier,
                       std::chrono::milliseconds pageDelay = kPageDelay, QObject* parent = nullptr);

  // ---- State ----
  int page() const { return _page; }
  int offset() const { return _offset; }
  int totalCount() const { return _totalCount; }
  const QList<OutputFile>& history() const { return _history; }
  bool isLoading() const { return _isLoading; }
  const OrderedIdSet& selectedIds() const { return _selectedIds; }
  const OrderedIdSet& deselectedIds() const { return _deselectedIds; }
  TaskFrom filter() const { return _filter; }
  bool selectAll() const { return _selectAll; }
  int generation() const { return _generation; }

  // ---- What the page shows ----
  bool isSelected(const QString& id) const;
  // "Recent", or "Selected items (n)".
  QString historyHeading() const;
  bool showsEmptyCard() const { return _history.isEmpty(); }
  bool showsSpinner() const { return _isLoading && _history.size() != _totalCount; }

  // ---- Algorithms ----
  // The next page, or the first page again with `refresh`. Without `refresh` it does nothing
  // while a load is under way; with it, it supersedes any load under way.
  QCoro::Task<void> getHistory(bool refresh = false);
  // The ten newest stored outputs at the top of the list; only while the filter is `all`.
  QCoro::Task<void> fetchNewOne();
  // Tasks of this run that have finished but may not be stored yet (in finishing order): each
  // one not listed goes to the top at once, so its row takes over from the running one with no
  // gap; its stored row replaces it by id when the history is reloaded. Only while the filter is
  // `all`, as fetchNewOne.
  void showFinished(const QList<OutputFile>& finished);
  void changeFilter(TaskFrom value);
  void toggleSelectAll(bool value);
  void toggleRowSelection(const QString& id, bool wasSelected);
  // Both removals move the next page's offset back by the rows removed, and (but after a
  // select-all delete, which leaves nothing unlisted) load the rows that took their places.
  void deleteSelectedRows();
  // A history row's "Remove from history".
  void removeRow(const QString& id);
  // The scroll listener: at the very end, with no load under way, the next page loads.
  void onScrollPositionChanged(int position, int maximum);

  // ---- This run's tasks ----
  static Sections sectionsOf(const TaskProviderBase& provider);
  // The tasks that succeeded and are still in `outputs` (being stored), in queueing order.
  static QList<OutputFile> finishedOf(const TaskProviderBase& provider);
  // "Clear All": drops the failed and cancelled entries. The counters are reset only when
  // nothing is left: those tasks left queuedCount when they failed or were cancelled.
  static void clearAll(TaskProviderBase& provider);

 signals:
  // Something the page shows has changed.
  void changed();

 private:
  void beginLoad();
  void endLoad(int generation);
  // Clears "Select All" once no row is left and no load is under way.
  void settleSelectAll();
  bool isCurrent(int generation) const { return generation == _generation; }
  void appendRows(const QList<OutputFile>& rows);
  void rebuildIndex();
  // After `removed` listed rows left the list and the database: the next page's offset follows,
  // and with `fetchMore` the rows that moved up into the listed range are loaded.
  void afterRemoval(int removed, bool fetchMore);

  AppDatabase& _database;
  std::chrono::milliseconds _pageDelay;
  int _page = 0;
  int _offset = 0;
  int _totalCount = 0;
  QList<OutputFile> _history;
  QSet<QString> _historyIds;
  bool _isLoading = false;
  int _inFlight = 0;  // loads of the current generation under way
  int _generation = 0;
  OrderedIdSet _selectedIds;
  OrderedIdSet _deselectedIds;
  TaskFrom _filter = TaskFrom::all;
  bool _selectAll = false;
};
