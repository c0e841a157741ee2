/*
 * Ties a tool to its catalogue entry and turns its planned tasks into one batch, committed after
 * the last of them has been added.
 */
#include "providers/tool_tasks.h"

#include <QPointer>

#include "providers/tools/queue_batch.h"

ToolTasks::ToolTasks(TaskProviderBase& provider, TaskFrom from)
    : _provider(provider), _from(from), _info(ToolCatalogue::find(from)) {
  if (!_info) throw std::invalid_argument("No tool for this origin");
}

ToolTasks::~ToolTasks() = default;

bool ToolTasks::acceptsInput(const MediaInformation&) const { return true; }

QString ToolTasks::refusedInputsText(int) const { return {}; }

QCoro::Task<void> ToolTasks::queuePlanned(QList<PlannedTask> plans) {
  // The state holder can go away while an output name is awaited. The check after the wait throws
  // before `plan.add` uses the batch, which then stays uncommitted.
  const QPointer<TaskProviderBase> self(&_provider);
  QueueBatch batch(_provider, _from);
  for (const PlannedTask& plan : plans) {
    QCoro::Task<QString> pathTask = batch.outputPath(plan.inputPath, plan.folder, plan.naming);
    const QString out = co_await std::move(pathTask);
    if (!self || self->isDisposed()) throw std::runtime_error("The state holder was disposed while a batch was queued");
    plan.add(batch, out);
  }
  QCoro::Task<void> commitTask = batch.commit();
  co_await std::move(commitTask);
}
