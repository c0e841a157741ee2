/*
 * Gathers the tasks of one queueing call and hands them over in a single step. Names are reserved
 * first, then each task is added as a record and a model, and commit journals the records, passes
 * the models to the worker and updates the provider's lists. _committed and _noted tell the
 * destructor how far this got, so that leaving early takes back the reserved names and the
 * journalled records.
 */
#include "providers/tools/queue_batch.h"

#include <stdexcept>
#include <utility>

#include "models/tool_catalogue.h"
#include "worker/output_journal.h"
#include "worker/run_task_worker.h"

namespace {

// Works on a map from page id to a list of shared inputs; a page without an entry is left alone,
// so a caller may try maps that never held the ids.
template <class Map>
void removeInputs(Map& map, const QString& page, const QStringList& ids) {
  const auto found = map.find(page);
  if (found == map.end()) return;
  found->second.removeIf([&ids](const auto& input) { return ids.contains(input->id); });
}

std::runtime_error disposedWhileQueueing() {
  return std::runtime_error("The state holder was disposed while a batch was queued");
}

}  // namespace

QueueBatch::QueueBatch(TaskProviderBase& provider, TaskFrom from) : _provider(&provider), _from(from) {}

// Rolls back by destruction, so any exception before _committed is set needs no handling of its
// own. The journal is touched only once _noted says that the records were written.
QueueBatch::~QueueBatch() {
  if (_committed) return;
  for (const QString& path : _handedOut) releaseOutputPath(path);
  if (_noted) {
    const OutputJournal journal = TaskProviderBase::outputJournal();
    for (const auto& record : _records) journal.drop(record->id);
  }
}

QCoro::Task<QString> QueueBatch::outputPath(QString inputPath, QString folder, OutputPathOptions options) {
  const ToolInfo* tool = ToolCatalogue::find(_from);
  // An unset format and "copy" both mean the input's own container; a format chosen by name passes
  // through unchanged, whatever the input's extension is.
  const bool keepsContainer = !options.selectedFormat || *options.selectedFormat == QLatin1String("copy");
  if (tool && tool->inputKind == InputKind::video && keepsContainer &&
      !ToolCatalogue::isWritableVideoExtension(ToolCatalogue::extensionOf(inputPath))) {
    options.selectedFormat = QStringLiteral("mp4");
  }
  const QString path = co_await getOutputPath(std::move(inputPath), std::move(folder), std::move(options));
  _handedOut << path;
  co_return path;
}

// The record is moved last: its id, output path and fromImage() are read for the model first.
// Without a path in the record, the first command's output path stands in, and with no commands
// either it is empty.
void QueueBatch::add(OutputFile record, QList<RunTaskArgs> commands, QStringList inputPaths, bool deleteOriginal,
                     QStringList inputIds) {
  if (_committed) throw std::logic_error("A committed batch takes no more tasks");
  record.status = OutputStatus::inQueue;
  const QString output = record.outputPath.value_or(commands.isEmpty() ? QString() : commands.first().outputPath);
  _models.append(
      RunTaskModel(record.id, std::move(commands), output, std::move(inputPaths), record.fromImage(), deleteOriginal));
  _records.append(std::make_shared<OutputFile>(std::move(record)));
  if (deleteOriginal) _removedInputIds += inputIds;
}

// Sets a flag on the newest model, so it must follow the add() of its task and precede the next
// one.
void QueueBatch::requireVideoOutput() {
  if (_committed || _models.isEmpty()) throw std::logic_error("No task of this batch to require a picture of");
  _models.last().needsVideo = true;
}

void QueueBatch::keepSmallerInput() {
  if (_committed || _models.isEmpty()) throw std::logic_error("No task of this batch to keep an input of");
  _models.last().keepSmallerInput = true;
}

QCoro::Task<void> QueueBatch::commit() {
  if (_committed) throw std::logic_error("The batch was committed already");
  // A QPointer turns null when the provider is destroyed, which can happen during each co_await
  // below; hence the check after every one of them.
  const QPointer<TaskProviderBase> provider = _provider;
  if (!provider || provider->isDisposed()) throw disposedWhileQueueing();

  // Before the worker can start a task: whatever becomes of the run, its record is there.
  const OutputJournal journal = TaskProviderBase::outputJournal();
  // add() appends to both lists together, so index i names the same task in each. A failed write
  // does not stop the batch: its reason travels with the model in unnoted.
  for (qsizetype i = 0; i < _records.size(); ++i) {
    const int error = journal.writeRecord(_records[i]->id, _records[i]->toJson());
    if (error != 0) _models[i].unnoted = journal.unwrittenReason(error);
  }
  _noted = true;
  co_await provider->worker().addTasks(_models);
  if (!provider || provider->isDisposed()) throw disposedWhileQueueing();

  // From here on the tasks are the worker's: their names are freed when they end.
  _committed = true;
  for (const auto& record : _records) provider->outputs.insert(record);
  const QString page = ToolCatalogue::screenIdOf(_from);
  if (!_removedInputIds.isEmpty()) {
    // The batch does not know which kind of input its ids belong to, so all three lists are
    // searched.
    removeInputs(provider->inputVideos, page, _removedInputIds);
    removeInputs(provider->inputAudios, page, _removedInputIds);
    removeInputs(provider->inputImages, page, _removedInputIds);
  }
  provider->queuedCount += static_cast<int>(_models.size());
  provider->notify({ToolCatalogue::rebuildKeyOf(_from)});

  const bool running = co_await provider->worker().isRunning();
  // The batch is committed by now, so a vanished provider ends the call quietly instead of
  // throwing.
  if (!provider || provider->isDisposed()) co_return;
  if (!running) co_await provider->worker().runAsync();
}

// A start of 10 s and an end of 30 s give 20 s; with only the start set, a 60 s file gives 50 s.
std::chrono::microseconds QueueBatch::expectedDuration(const MediaInformation& info,
                                                       std::optional<std::chrono::microseconds> start,
                                                       std::optional<std::chrono::microseconds> end) {
  return end.value_or(info.duration()) - start.value_or(std::chrono::microseconds(0));
}
