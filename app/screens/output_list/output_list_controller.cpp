/*
 * Loads, merges, selects and deletes the rows of the outputs page and announces changes through
 * changed(). Each load runs from beginLoad() to endLoad() as a coroutine and checks after every
 * wait that the controller still exists and the generation is still its own. Rows enter _history
 * from pages, from the newest stored rows and from tasks just finished, so _historyIds is kept in
 * step to stop duplicates. Under select-all, _deselectedIds holds the exceptions; otherwise
 * _selectedIds alone decides. Removals also move _offset, so paging goes on at the right row.
 */
#include "screens/output_list/output_list_controller.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QPointer>
#include <QStringList>

#include "models/app_database.h"
#include "providers/task_base.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/error_catcher/error_catcher.h"

namespace {

const QString kOutputList = QStringLiteral("outputList");

bool isRunAgain(OutputStatus status) {
  return status == OutputStatus::failed || status == OutputStatus::cancelled;
}

}  // namespace

OutputListController::OutputListController(AppDatabase& database, RefreshNotifier* refreshNotifier,
                                           std::chrono::milliseconds pageDelay, QObject* parent)
    : QObject(parent), _database(database), _pageDelay(pageDelay) {
  if (refreshNotifier) {
    connect(refreshNotifier, &RefreshNotifier::valueChanged, this, [this] { runUnawaited(fetchNewOne()); });
  }
}

// ---- What the page shows ----

bool OutputListController::isSelected(const QString& id) const {
  // Under select-all a row counts as ticked unless it was unticked, so rows not loaded yet are
  // covered too.
  if (_selectAll) return !_deselectedIds.contains(id);
  return _selectedIds.contains(id);
}

QString OutputListController::historyHeading() const {
  // Counts stored rows, not just loaded ones: 37 in total with 2 unticked gives "Selected items
  // (35)".
  if (_selectAll) return QStringLiteral("Selected items (%1)").arg(_totalCount - _deselectedIds.size());
  if (_selectedIds.isEmpty()) return QStringLiteral("Recent");
  return QStringLiteral("Selected items (%1)").arg(_selectedIds.size());
}

// ---- Loading ----

void OutputListController::beginLoad() {
  ++_inFlight;
  _isLoading = true;
  emit changed();
}

void OutputListController::endLoad(int generation) {
  // A superseded load no longer owns the flag: the newer generation's loads do.
  if (!isCurrent(generation)) return;
  // A page load and fetchNewOne() can overlap in one generation; the loading flag falls when the
  // last of them ends.
  if (_inFlight > 0) --_inFlight;
  if (_inFlight == 0) _isLoading = false;
  settleSelectAll();
  emit changed();
}

void OutputListController::settleSelectAll() {
  // Every row gone (and none on its way): nothing is selected, so neither is "Select All".
  if (!_selectAll || !_history.isEmpty() || _isLoading) return;
  _selectAll = false;
  _selectedIds.clear();
  _deselectedIds.clear();
}

void OutputListController::appendRows(const QList<OutputFile>& rows) {
  for (const OutputFile& row : rows) {
    // A page can overlap rows that showFinished() or fetchNewOne() already put in the list.
    if (_historyIds.contains(row.id)) continue;  // first occurrence wins
    _historyIds.insert(row.id);
    _history.append(row);
  }
}

void OutputListController::rebuildIndex() {
  _historyIds.clear();
  for (const OutputFile& row : _history) _historyIds.insert(row.id);
}

// Waits, then reads one page and the total count, and applies both together, so a load dropped
// halfway leaves the rows and the count as they were.
QCoro::Task<void> OutputListController::getHistory(bool refresh) {
  if (_isLoading && !refresh) co_return;
  if (refresh) {
    // Loads of the older generation will not lower the counter any more, so it starts again from
    // zero along with the paging.
    ++_generation;
    _inFlight = 0;
    _page = 0;
    _offset = 0;
  }
  const int generation = _generation;
  QPointer<OutputListController> self(this);
  beginLoad();
  try {
    QCoro::Task<void> pause = TaskProviderBase::pauseFor(_pageDelay);
    co_await pause;
    // `self` is tested first: if the controller was destroyed during the wait, isCurrent() would
    // read freed memory.
    if (!self || !isCurrent(generation)) co_return;
    const TaskFrom filter = _filter;
    QCoro::Task<QList<OutputFile>> rowsQuery = _database.getHistory(_offset, filter);
    const QList<OutputFile> rows = co_await rowsQuery;
    if (!self || !isCurrent(generation)) co_return;
    QCoro::Task<int> countQuery = _database.getTotalHistoryCount(filter);
    const int count = co_await countQuery;
    if (!self || !isCurrent(generation)) co_return;
    _totalCount = count;
    // The old rows stay on screen until the new ones are in.
    if (refresh) {
      _history.clear();
      _historyIds.clear();
    }
    if (!rows.isEmpty()) {
      appendRows(rows);
      if (_selectAll) {
        // Newly loaded rows join the ticked ids, because toggleRowSelection() ends select-all once
        // _selectedIds is empty.
        for (const OutputFile& row : rows) _selectedIds.insert(row.id);
      }
      // If _offset was 10 and two rows are removed during the query, it is 8 here and becomes 18,
      // not 20.
      ++_page;
      // A page on from where this one started: rows removed since have moved the rest up.
      _offset += kPageSize;
    }
  } catch (...) {
    if (!self) co_return;
    // A failed query ends the load (reported), so later loads can still run.
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  endLoad(generation);
}

// Stays in the current generation and leaves _page and _offset alone, so it can run beside a page
// load without disturbing the paging.
QCoro::Task<void> OutputListController::fetchNewOne() {
  if (_filter != TaskFrom::all) co_return;
  const int generation = _generation;
  QPointer<OutputListController> self(this);
  beginLoad();
  try {
    const TaskFrom filter = _filter;
    QCoro::Task<QList<OutputFile>> rowsQuery = _database.getHistory(0, filter);
    const QList<OutputFile> rows = co_await rowsQuery;
    if (!self || !isCurrent(generation)) co_return;
    QCoro::Task<int> countQuery = _database.getTotalHistoryCount(filter);
    const int count = co_await countQuery;
    if (!self || !isCurrent(generation)) co_return;
    _totalCount = count;
    if (!rows.isEmpty()) {
      // Fetched rows come first and replace listed ones with the same id: C, B, A with D, C
      // fetched becomes D, C, B, A.
      QList<OutputFile> merged = rows;
      QSet<QString> ids;
      for (const OutputFile& row : rows) ids.insert(row.id);
      for (const OutputFile& row : std::as_const(_history)) {
        if (!ids.contains(row.id)) merged.append(row);
      }
      _history = std::move(merged);
      rebuildIndex();
      if (_selectAll) {
        for (const OutputFile& row : rows) _selectedIds.insert(row.id);
      }
    }
  } catch (...) {
    if (!self) co_return;
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  endLoad(generation);
}

void OutputListController::showFinished(const QList<OutputFile>& finished) {
  if (_filter != TaskFrom::all) return;
  bool added = false;
  for (const OutputFile& file : finished) {
    if (_historyIds.contains(file.id)) continue;
    // Prepending one by one puts the last to finish on top: A then B gives B, A.
    _history.prepend(file);
    _historyIds.insert(file.id);
    // It is counted as the store will count it, so no load shows its spinner for it.
    ++_totalCount;
    if (_selectAll) _selectedIds.insert(file.id);
    added = true;
  }
  if (added) emit changed();
}

void OutputListController::onScrollPositionChanged(int position, int maximum) {
  if (position == maximum && !_isLoading) runUnawaited(getHistory());
}

// ---- Filter and selection ----

void OutputListController::changeFilter(TaskFrom value) {
  _filter = value;
  emit changed();
  _selectAll = false;
  _deselectedIds.clear();
  _selectedIds.clear();
  // The load announces the change again in beginLoad(), now with the selection cleared.
  runUnawaited(getHistory(true));
}

void OutputListController::toggleSelectAll(bool value) {
  _selectAll = value;
  _deselectedIds.clear();
  if (value) {
    for (const OutputFile& row : std::as_const(_history)) _selectedIds.insert(row.id);
  } else {
    _selectedIds.clear();
  }
  // With no rows and no load under way, ticking "Select All" is undone at once.
  settleSelectAll();
  emit changed();
}

void OutputListController::toggleRowSelection(const QString& id, bool wasSelected) {
  if (wasSelected) {
    _selectedIds.remove(id);
    // Under select-all, unticking has to be recorded as an exception, since isSelected() then
    // looks at _deselectedIds alone.
    if (_selectAll) _deselectedIds.insert(id);
  } else {
    _selectedIds.insert(id);
    _deselectedIds.remove(id);
  }
  emit changed();
  // Unticking the last ticked row also ends select-all, and the second signal shows that.
  if (_selectedIds.isEmpty()) {
    _selectAll = false;
    _selectedIds.clear();
    _deselectedIds.clear();
    emit changed();
  }
}

void OutputListController::deleteSelectedRows() {
  // The size before the removal; the difference afterwards is how far the paging moves back.
  const qsizetype listed = _history.size();
  // Remembered because the select-all branch clears the flag before the end of the method needs
  // it.
  const bool wholeFilter = _selectAll;
  if (!_selectAll) {
    QList<OutputFile> kept;
    for (const OutputFile& row : std::as_const(_history)) {
      if (!_selectedIds.contains(row.id)) kept.append(row);
    }
    _history = std::move(kept);
    rebuildIndex();
    if (!_selectedIds.isEmpty()) runUnawaited(_database.deleteIds(_selectedIds.values()));
    _selectedIds.clear();
  } else {
    QList<OutputFile> kept;
    for (const OutputFile& row : std::as_const(_history)) {
      if (_deselectedIds.contains(row.id)) kept.append(row);
    }
    _history = std::move(kept);
    rebuildIndex();
    // Every stored row of the filter goes, loaded or not, except the unticked ones.
    runUnawaited(_database.deleteExcept(_deselectedIds.values(), _filter));
    _selectedIds.clear();
    _deselectedIds.clear();
    _selectAll = false;
  }
  emit changed();
  // After a select-all delete only listed rows are left of the filter: nothing more to fetch.
  afterRemoval(static_cast<int>(listed - _history.size()), !wholeFilter);
}

void OutputListController::removeRow(const QString& id) {
  const qsizetype listed = _history.size();
  for (qsizetype i = 0; i < _history.size(); ++i) {
    if (_history.at(i).id == id) {
      _history.removeAt(i);
      break;
    }
  }
  _historyIds.remove(id);
  _selectedIds.remove(id);
  _deselectedIds.remove(id);
  // Runs even if the id is not listed; afterRemoval() then gets 0 and leaves the paging alone.
  runUnawaited(_database.deleteIds(QStringList{id}));
  afterRemoval(static_cast<int>(listed - _history.size()), true);
  // Comes after afterRemoval(): a load started there sets the loading flag, which keeps select-all
  // on while more rows are coming.
  settleSelectAll();
  emit changed();
}

// With 20 rows loaded and 3 of them removed, _offset goes from 20 to 17, where the row that used
// to be 21st now stands.
void OutputListController::afterRemoval(int removed, bool fetchMore) {
  if (removed <= 0) return;
  // The stored rows after the removed ones move up by as many places: the next page starts
  // that much earlier, or it would skip them.
  _offset = std::max(0, _offset - removed);
  // Those rows come in now: a list that got too short to scroll would never reach its end.
  if (fetchMore) runUnawaited(getHistory());
}

// ---- This run's tasks ----

OutputListController::Sections OutputListController::sectionsOf(const TaskProviderBase& provider) {
  Sections sections;
  if (provider.runningId) sections.running = provider.outputs.value(*provider.runningId);
  for (const std::shared_ptr<OutputFile>& record : provider.outputs) {
    if (record->status == OutputStatus::inQueue) sections.queued.append(record);
    // Prepending reverses the order of `outputs`, so the later entries come first.
    if (isRunAgain(record->status)) sections.runAgain.prepend(record);
  }
  return sections;
}

QList<OutputFile> OutputListController::finishedOf(const TaskProviderBase& provider) {
  QList<OutputFile> finished;
  for (const std::shared_ptr<OutputFile>& record : provider.outputs) {
    if (record->status == OutputStatus::success) finished.append(*record);
  }
  return finished;
}

void OutputListController::clearAll(TaskProviderBase& provider) {
  // keys() returns a separate list, so entries can be removed during the loop.
  for (const QString& id : provider.outputs.keys()) {
    const std::shared_ptr<OutputFile> record = provider.outputs.value(id);
    if (record && isRunAgain(record->status)) provider.outputs.remove(id);
  }
  if (provider.outputs.isEmpty()) {
    provider.queuedCount = 0;
    provider.doneCount = 0;
    provider.notify({});
  }
  provider.notify({kOutputList});
}
