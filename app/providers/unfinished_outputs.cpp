// TaskProviderBase: what ended runs left in the output journal, settled at start (a half-written
// output removed, a finished one checked and given its history row), and the rows of finished
// outputs that wait for room in the history.

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include "models/app_database.h"
#include "providers/task_base.h"
#include "utils/app_folders.h"
#include "utils/cache/cache.h"
#include "utils/cache/refresh_notifier.h"
#include "utils/error_catcher/error_catcher.h"
#include "utils/task_helper/image_size_reader.h"
#include "utils/task_helper/media_information.h"
#include "worker/output_check.h"
#include "worker/run_task_worker.h"

namespace {

// How soon a history row that could not be written is tried again, and how seldom at most.
constexpr std::chrono::milliseconds kFirstRowRetryGap{1000};
constexpr std::chrono::milliseconds kLastRowRetryGap{60000};

}  // namespace

OutputJournal TaskProviderBase::outputJournal() {
  // The folder that init hands the worker's runner, by the runner's own rule.
  return OutputJournal(AppFolders::appDir());
}

QCoro::Task<void> TaskProviderBase::_settleLeftovers() {
  QPointer<TaskProviderBase> self(this);
  const OutputJournal journal = outputJournal();
  QList<OutputJournal::Leftover> finished;
  // At once, before anything can be queued: a removed name may then be given to a new output.
  for (const OutputJournal::Leftover& leftover : journal.leftovers()) {
    const std::optional<OutputJournal::Run>& run = leftover.run;
    // A candidate is never the output, whether the run finished or not.
    if (run) {
      for (const QString& candidate : run->candidatePaths) QFile::remove(candidate);
    }
    if (run && run->finished && leftover.record) {
      finished << leftover;
      continue;
    }
    // Written by a run that never finished: half an output. A file that was there before the
    // run is not known to be ours.
    if (run && !run->finished && !run->existedBefore) QFile::remove(run->outputPath);
    journal.drop(leftover.id);
  }
  for (const OutputJournal::Leftover& leftover : finished) {
    bool settled = false;
    try {
      QCoro::Task<bool> settling = _settleFinished(*leftover.record, *leftover.run);
      settled = co_await std::move(settling);
    } catch (...) {
      if (!isAlive(self)) co_return;
      ErrorCatcher::instance().reportException(std::current_exception());
    }
    if (!isAlive(self)) co_return;
    // One whose row could not be written (or checked) is left to a later try or the next start.
    if (settled) journal.drop(leftover.id);
  }
}

QCoro::Task<bool> TaskProviderBase::_settleFinished(Json recordJson, OutputJournal::Run run) {
  QPointer<TaskProviderBase> self(this);
  std::shared_ptr<OutputFile> record;
  try {
    record = std::make_shared<OutputFile>(OutputFile::fromJson(recordJson));
  } catch (...) {
    // A record no start can read: nothing to settle, ever.
    ErrorCatcher::instance().reportException(std::current_exception());
    co_return true;
  }
  const QString path = run.outputPath;
  // Moved or deleted since, or stored before the end: nothing to add.
  if (!QFileInfo(path).isFile()) co_return true;
  QCoro::Task<bool> checking = Cache::database().hasFile(record->id);
  const bool stored = co_await std::move(checking);
  if (stored || !isAlive(self)) co_return stored;

  // The check of the output that the run did not get to, as the worker makes it.
  TaskStatusMessage message;
  if (run.isImage) {
    std::optional<QSize> size = ImageSizeReader::readHeader(path);
    if (!size) {
      try {
        QCoro::Task<std::optional<QSize>> reading = ImageSizeReader::read(path);
        size = co_await std::move(reading);
      } catch (...) {
        size.reset();  // width and height 0
      }
    }
    message = OutputCheck::magickOutcomeDeletingEmpty(record->id, run.timeMs, path, size);
  } else {
    std::optional<MediaInformation> info;
    try {
      QCoro::Task<std::optional<MediaInformation>> probing = worker().getMediaInformation(path);
      info = co_await std::move(probing);
    } catch (...) {
      info.reset();
    }
    if (!isAlive(self)) co_return false;
    message = OutputCheck::ffmpegOutcomeDeletingUnusable(record->id, path, run.needsVideo, run.expectedMs,
                                                         run.writtenMs, run.timeMs, info);
  }
  if (!isAlive(self)) co_return false;
  if (message.status != OutputStatus::success) co_return true;

  _takeSuccess(*record, message);
  QCoro::Task<std::optional<bool>> storing = _storeFinished(record);
  const std::optional<bool> added = co_await std::move(storing);
  if (added && *added && isAlive(self)) {
    RefreshNotifier& refresh = Cache::refreshNotifier();
    refresh.setValue(refresh.value() + 1);
  }
  co_return added.value_or(false);
}

void TaskProviderBase::_scheduleRowRetry() {
  if (!_rowRetry) {
    _rowRetry = new QTimer(this);
    _rowRetry->setSingleShot(true);
    connect(_rowRetry, &QTimer::timeout, this, [this] { runUnawaited(_retryUnsavedRows()); });
  }
  if (_rowRetry->isActive() || _retryingRows) return;
  _rowRetry->start(_rowRetryGap);
}

QCoro::Task<void> TaskProviderBase::_retryUnsavedRows() {
  QPointer<TaskProviderBase> self(this);
  _retryingRows = true;
  bool anyStored = false;
  for (const QString& id : _unsavedRows.keys()) {
    const std::shared_ptr<OutputFile> record = _unsavedRows.value(id);
    bool stored = true;
    try {
      co_await Cache::database().addFile(*record);
    } catch (...) {
      stored = false;  // reported at the first try
    }
    if (!isAlive(self)) co_return;
    if (!stored) continue;
    _unsavedRows.remove(id);
    outputJournal().drop(id);
    anyStored = true;
  }
  _retryingRows = false;
  if (anyStored) {
    RefreshNotifier& refresh = Cache::refreshNotifier();
    refresh.setValue(refresh.value() + 1);
  }
  if (_unsavedRows.isEmpty()) {
    _rowRetryGap = kFirstRowRetryGap;
    co_return;
  }
  // Less often the longer there is no room, up to once a minute.
  _rowRetryGap = std::min<std::chrono::milliseconds>(_rowRetryGap * 2, kLastRowRetryGap);
  _scheduleRowRetry();
}
