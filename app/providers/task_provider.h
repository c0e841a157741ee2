#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include <qcoro/qcorotask.h>

#include "models/output_file.h"
#include "models/task_enums.h"
#include "providers/input_files.h"
#include "providers/task_base.h"
#include "providers/tool_tasks.h"

class Feedback;
class QWidget;

// The one state holder every view reads: TaskProviderBase with the input lists, and the task
// object of every tool that is built (see installStandardTools).
class TaskProvider : public InputFiles {
 public:
  // Installs the standard tools, then runs makeOutptutPathsDefault.
  explicit TaskProvider(std::shared_ptr<Feedback> feedback = nullptr, QObject* parent = nullptr);

  // The state holder above `context`, or null.
  static TaskProvider* of(const QWidget* context);

  // Queues `inputs` with the operation of the tool `from` behind the busy card; returns at
  // once. Nothing happens for an empty list; `all` and `videosPlayground` queue nothing.
  void addToQueue(QueueInputs inputs, QWidget* context, TaskFrom from, std::function<void()> onDone = {});
  // Queues a stored task again under its own origin; the old record leaves `outputs` once the
  // new one is queued (an editor export keeps it). A record that cannot be rebuilt is reported
  // and shown as "Something went wrong"; nothing is queued then.
  void retryTask(const OutputFile& file, QWidget* context);
  // Drops a queued task from the worker's queue and marks its record cancelled.
  QCoro::Task<void> cancelTaskFromQueue(OutputFile file);

  // Installs the task object of every built tool (the one list of them).
  void installStandardTools();

  // The tools' output-folder fields between "Default" and their input-folder value.
  void makeOutptutPathsDefault();
  void makeOutputPathSameAsInput();

  // The inputs that queue a stored record again. Throws std::runtime_error when the record
  // lacks what its kind needs (image facts, a merger entry's path or information).
  static QueueInputs retryInputs(const OutputFile& file);

 private:
  QCoro::Task<void> _dispatch(TaskFrom from, QueueInputs inputs);
};
