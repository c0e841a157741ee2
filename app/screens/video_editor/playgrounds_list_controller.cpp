/*
 * Keeps the loaded part of the saved playgrounds, its selection and its deletions consistent with
 * the database. getHistory appends the page at offset, while fetchNewOne rereads the first page
 * and lets _merge put it in front. Without select-all, selectedIds is what counts; with it,
 * everything except deselectedIds is selected, including rows not loaded yet. Each database call
 * is a coroutine that may resume after the controller is gone, so a QPointer is checked before
 * members are touched again. Changes are announced through changed().
 */
#include "screens/video_editor/playgrounds_list_controller.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "models/app_database.h"
#include "providers/feedback.h"
#include "providers/task_base.h"
#include "utils/error_catcher/error_catcher.h"

namespace {

// Ids must stay unique because heading() and deleteSelectedRows() use the list sizes as counts.
void addOnce(QStringList& list, const QString& id) {
  if (!list.contains(id)) list.append(id);
}

}  // namespace

PlaygroundsListController::PlaygroundsListController(AppDatabase& database, std::shared_ptr<Feedback> feedback,
                                                     std::chrono::milliseconds pageDelay, QObject* parent)
    : QObject(parent), _database(database), _feedback(std::move(feedback)), _pageDelay(pageDelay) {}

QCoro::Task<void> PlaygroundsListController::getHistory() {
  if (isLoading) co_return;
  QPointer<PlaygroundsListController> self(this);
  isLoading = true;
  emit changed();
  try {
    if (_pageDelay.count() > 0) {
      QCoro::Task<void> pause = TaskProviderBase::pauseFor(_pageDelay);
      co_await std::move(pause);
      if (!self) co_return;
    }
    QCoro::Task<QList<VideoEditorOptions>> reading = _database.getPlaygrounds(offset);
    const QList<VideoEditorOptions> rows = co_await std::move(reading);
    if (!self) co_return;
    QCoro::Task<int> counting = _database.getTotalPlaygroundsCount();
    const int count = co_await std::move(counting);
    if (!self) co_return;
    // Nothing is stored until both reads have succeeded, so a failure in either leaves count and
    // rows untouched.
    totalCount = count;
    if (!rows.isEmpty()) {
      QSet<QString> known;
      for (const auto& doc : loadedPlaygrounds) known.insert(doc.id);
      for (const auto& doc : rows) {
        // Rows saved since the last page push older ones down, so a page can contain rows that are
        // already loaded; these are skipped.
        if (known.contains(doc.id)) continue;
        known.insert(doc.id);
        loadedPlaygrounds.append(doc);
        if (isAllSelected) addOnce(selectedIds, doc.id);
      }
      // Moves on only when rows arrived: after the first page, page is 1 and offset 10. An empty
      // page leaves both, so a later call asks at the same place.
      ++page;
      offset = page * 10;
    }
  } catch (...) {
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  if (!self) co_return;
  isLoading = false;
  emit changed();
}

QCoro::Task<void> PlaygroundsListController::fetchNewOne() {
  QPointer<PlaygroundsListController> self(this);
  isLoading = true;
  emit changed();
  try {
    // Always reads from 0 and leaves page and offset alone, so getHistory() continues where it
    // stopped.
    QCoro::Task<QList<VideoEditorOptions>> reading = _database.getPlaygrounds(0);
    const QList<VideoEditorOptions> rows = co_await std::move(reading);
    if (!self) co_return;
    QCoro::Task<int> counting = _database.getTotalPlaygroundsCount();
    const int count = co_await std::move(counting);
    if (!self) co_return;
    totalCount = count;
    _merge(rows);
  } catch (...) {
    ErrorCatcher::instance().reportException(std::current_exception());
  }
  if (!self) co_return;
  isLoading = false;
  emit changed();
}

// The newest rows go first and win over loaded copies with the same id: newest C, A merged with
// loaded A, B gives C, A, B with the fresh A.
void PlaygroundsListController::_merge(const QList<VideoEditorOptions>& newest) {
  if (newest.isEmpty()) return;
  QList<VideoEditorOptions> merged;
  QSet<QString> known;
  for (const auto& doc : newest) {
    if (known.contains(doc.id)) continue;
    known.insert(doc.id);
    merged.append(doc);
    if (isAllSelected) addOnce(selectedIds, doc.id);
  }
  for (const auto& doc : loadedPlaygrounds) {
    if (!known.contains(doc.id)) {
      known.insert(doc.id);
      merged.append(doc);
    }
  }
  loadedPlaygrounds = std::move(merged);
}

void PlaygroundsListController::onScrollPositionChanged(int value, int maximum) {
  // A maximum of 0 means there is nothing to scroll, so that does not ask for a page.
  if (value >= maximum && maximum > 0 && !isLoading) runUnawaited(getHistory());
}

bool PlaygroundsListController::isTicked(const QString& id) const {
  return isAllSelected ? !deselectedIds.contains(id) : selectedIds.contains(id);
}

void PlaygroundsListController::toggleRowSelection(const QString& id, bool ticked) {
  if (ticked) {
    selectedIds.removeAll(id);
    // Under select-all the unticked id has to be remembered, since deletion then spares only the
    // ids in deselectedIds.
    if (isAllSelected) addOnce(deselectedIds, id);
  } else {
    addOnce(selectedIds, id);
    deselectedIds.removeAll(id);
  }
  // Removing the last selected id also ends select-all and forgets the exceptions.
  if (selectedIds.isEmpty()) {
    isAllSelected = false;
    selectedIds.clear();
    deselectedIds.clear();
  }
  emit changed();
}

void PlaygroundsListController::toggleSelectAll(bool on) {
  isAllSelected = on;
  deselectedIds.clear();
  if (on) {
    for (const auto& doc : loadedPlaygrounds) addOnce(selectedIds, doc.id);
  } else {
    selectedIds.clear();
  }
  emit changed();
}

QString PlaygroundsListController::heading() const {
  if (isAllSelected) {
    // With 25 playgrounds and 2 unticked this shows 23, even if only 10 are loaded.
    return QStringLiteral("Selected items (%1)").arg(totalCount - static_cast<int>(deselectedIds.size()));
  }
  if (selectedIds.isEmpty()) return QStringLiteral("Recent playgrounds");
  return QStringLiteral("Selected items (%1)").arg(selectedIds.size());
}

void PlaygroundsListController::_failed(QWidget* context) {
  // Call this only from inside a catch block; elsewhere there is no current exception to report.
  ErrorCatcher::instance().reportException(std::current_exception());
  if (_feedback) _feedback->showErrorMessage(context, QStringLiteral("Something went wrong"));
}

QCoro::Task<void> PlaygroundsListController::deleteSelectedRows(QWidget* context) {
  QPointer<PlaygroundsListController> self(this);
  QPointer<QWidget> view(context);
  // Copied before the first wait, so ticks changed during the deletion do not alter which rows
  // leave the list.
  const bool all = isAllSelected;
  const QStringList kept = deselectedIds;
  const QStringList chosen = selectedIds;
  try {
    if (all) {
      QCoro::Task<void> removal = _database.deletePlaygroundsExcept(kept);
      co_await std::move(removal);
    } else {
      QCoro::Task<void> removal = _database.deletePlaygrounds(chosen);
      co_await std::move(removal);
    }
  } catch (...) {
    if (self) _failed(view);
    co_return;
  }
  if (!self) co_return;
  loadedPlaygrounds.removeIf([&](const VideoEditorOptions& doc) {
    return all ? !kept.contains(doc.id) : chosen.contains(doc.id);
  });
  // After a select-all deletion only the kept ids remain, so 2 unticked rows give a total of 2;
  // otherwise the chosen ones are subtracted, not below 0.
  totalCount = all ? static_cast<int>(kept.size()) : std::max(0, totalCount - static_cast<int>(chosen.size()));
  selectedIds.clear();
  deselectedIds.clear();
  isAllSelected = false;
  emit changed();
  // The count as the database has it now.
  QCoro::Task<void> refresh = fetchNewOne();
  co_await std::move(refresh);
}

// The id is taken by value because it is used after the wait, when the caller's string may be
// gone.
QCoro::Task<void> PlaygroundsListController::deleteRow(QString id, QWidget* context) {
  QPointer<PlaygroundsListController> self(this);
  QPointer<QWidget> view(context);
  try {
    // Unlike deleteSelectedRows(), this does not reread the database afterwards; the count is
    // adjusted by one here.
    QCoro::Task<void> removal = _database.deletePlaygrounds({id});
    co_await std::move(removal);
  } catch (...) {
    if (self) _failed(view);
    co_return;
  }
  if (!self) co_return;
  loadedPlaygrounds.removeIf([&id](const VideoEditorOptions& doc) { return doc.id == id; });
  selectedIds.removeAll(id);
  deselectedIds.removeAll(id);
  totalCount = std::max(0, totalCount - 1);
  if (selectedIds.isEmpty()) isAllSelected = false;
  emit changed();
}

std::optional<QString> PlaygroundsListController::missingFile(const VideoEditorOptions& document) {
  for (const ClipModel& clip : document.clips) {
    if (!QFileInfo::exists(clip.videoFilePath)) return clip.videoFilePath;
  }
  return std::nullopt;
}
