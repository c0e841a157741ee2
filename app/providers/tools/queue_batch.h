#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "models/output_file.h"
#include "models/task_enums.h"
#include "providers/task_base.h"
#include "utils/output_path.h"
#include "utils/task_helper/media_information.h"
#include "worker/run_task_args.h"
#include "worker/run_task_model.h"

// One call of a tool's queueing operation. Every task of the call is built first and nothing
// of it is visible until commit: only once the worker has taken the whole batch (command 1) do
// the records enter `outputs`, the "delete original" inputs leave their page and queuedCount
// grows. A batch that fails or is dropped before that leaves no record behind and gives back
// every output name it was handed.
//
//   QueueBatch batch(*this, TaskFrom::videoCompressor);
//   for (const auto& input : inputs) {
//     const QString out = co_await batch.outputPath(input->path, folder, {.selectedFormat = format});
//     OutputFile record(TaskFrom::videoCompressor, input->mediaInformation, input->path, OutputStatus::inQueue);
//     record.outputPath = out;
//     ...
//     batch.add(std::move(record), {RunTaskArgs(args, duration, out)}, {input->path}, deleteOriginal, {input->id});
//   }
//   co_await batch.commit();
class QueueBatch {
 public:
  QueueBatch(TaskProviderBase& provider, TaskFrom from);
  ~QueueBatch();
  QueueBatch(const QueueBatch&) = delete;
  QueueBatch& operator=(const QueueBatch&) = delete;

  // getOutputPath, remembering the name so that a batch that is never committed frees it. A
  // video tool that keeps the input's container writes MP4 instead where that container takes
  // only its devices' own codecs (DV, DVD, MXF, Ogg, ...) or the name tells none.
  QCoro::Task<QString> outputPath(QString inputPath, QString folder, OutputPathOptions options = {});

  // One task: its record (its id becomes the task's id, its status inQueue), its commands, its
  // input paths, whether they are deleted after success, and the ids of the input records that
  // leave the tool page's list when the batch is committed.
  void add(OutputFile record, QList<RunTaskArgs> commands, QStringList inputPaths, bool deleteOriginal,
           QStringList inputIds = {});

  // The last added task fails when its output holds no video stream.
  void requireVideoOutput();
  // The last added task's output, when no smaller than its input, becomes a copy of the input.
  void keepSmallerInput();

  int size() const { return static_cast<int>(_models.size()); }
  const QList<RunTaskModel>& models() const { return _models; }
  const QList<std::shared_ptr<OutputFile>>& records() const { return _records; }

  // The records into the output journal, command 1 with the whole batch; then the records, the
  // removals and queuedCount; the tool page's rebuild key; command 8 and, unless the worker runs,
  // command 9.
  QCoro::Task<void> commit();

  // The expected length of one run: the trim end (else the probed duration) less the trim
  // start (else zero).
  static std::chrono::microseconds expectedDuration(const MediaInformation& info,
                                                    std::optional<std::chrono::microseconds> start,
                                                    std::optional<std::chrono::microseconds> end);

 private:
  QPointer<TaskProviderBase> _provider;
  TaskFrom _from;
  QStringList _handedOut;
  QList<std::shared_ptr<OutputFile>> _records;
  QList<RunTaskModel> _models;
  QStringList _removedInputIds;
  bool _committed = false;
  // The records are in the output journal (see TaskProviderBase::outputJournal).
  bool _noted = false;
};
