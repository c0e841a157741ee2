#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <variant>

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "models/task_enums.h"
#include "models/tool_catalogue.h"
#include "providers/options_model.h"
#include "providers/task_base.h"
#include "utils/output_path.h"

class MediaInformation;
class QueueBatch;

// One task a tool plans when it queues: where its output goes, then how the task is built once
// its output name is known. Planning is pure: it reads the input and the tool's options only.
struct PlannedTask {
  QString inputPath;
  QString folder;
  OutputPathOptions naming;
  // Adds the task (record, commands, inputs) to the batch for the reserved `outputPath`.
  std::function<void(QueueBatch& batch, const QString& outputPath)> add;
};

// A tool's task object: its tool-wide options and how it queues. The state holder keeps one per
// tool; a page reaches its tool through TaskProvider::tool<T>().
class ToolTasks {
 public:
  ToolTasks(TaskProviderBase& provider, TaskFrom from);
  virtual ~ToolTasks();
  ToolTasks(const ToolTasks&) = delete;
  ToolTasks& operator=(const ToolTasks&) = delete;

  TaskFrom from() const { return _from; }
  const ToolInfo& info() const { return *_info; }
  TaskProviderBase& provider() const { return _provider; }
  // Where every write of the tool's options (tool-wide or a file's own) is announced.
  OptionsModel& options() const { return _options; }

  // Queues one call's inputs. Nothing reaches the worker unless every task of the call could be
  // built. Fails for inputs of another kind.
  virtual QCoro::Task<void> addToQueue(QueueInputs inputs) = 0;

  // The tool-wide output folder, for the folder switches; null for a tool without one.
  virtual QString* outputFolder() { return nullptr; }
  // The folder value that means "beside the input" for this tool.
  virtual QString inputFolderValue() const { return QStringLiteral("Same as input"); }

  // Whether a probed input may join the tool's list; refused ones are counted and named by
  // refusedInputsText (the audio extractor refuses videos without audio).
  virtual bool acceptsInput(const MediaInformation& info) const;
  virtual QString refusedInputsText(int count) const;

 protected:
  // The shared queueing loop: an output name for each planned task (reserved through the batch),
  // the task built, then the whole batch committed.
  QCoro::Task<void> queuePlanned(QList<PlannedTask> plans);

 private:
  TaskProviderBase& _provider;
  TaskFrom _from;
  const ToolInfo* _info;
  mutable OptionsModel _options;
};

// A tool over one input kind: its page's selection and one planned task per input.
template <class Input>
class InputToolTasks : public ToolTasks {
 public:
  using InputList = QList<std::shared_ptr<Input>>;
  using ToolTasks::ToolTasks;

  // The page's selection, in the order of the picks.
  InputList selected;

  QCoro::Task<void> addToQueue(QueueInputs inputs) override {
    auto* list = std::get_if<InputList>(&inputs);
    if (!list) throw std::invalid_argument("The inputs are not of the kind this tool takes");
    return queueInputs(std::move(*list));
  }

  // One task per input, in the order given (a tool that makes one task of many overrides this).
  virtual QCoro::Task<void> queueInputs(InputList inputs) {
    QList<PlannedTask> plans;
    for (const auto& input : inputs) plans << plan(input);
    return queuePlanned(std::move(plans));
  }

 protected:
  virtual PlannedTask plan(const std::shared_ptr<Input>& input) const = 0;
};

using VideoToolTasks = InputToolTasks<InputVideo>;
using AudioToolTasks = InputToolTasks<InputAudio>;
using ImageToolTasks = InputToolTasks<InputImage>;

// A tool whose tool-wide options are one record of its options type, with every field set; a
// file's own record wins field by field.
template <class Input, class Options>
class OptionsToolTasks : public InputToolTasks<Input> {
 public:
  OptionsToolTasks(TaskProviderBase& provider, TaskFrom from, Options defaults)
      : InputToolTasks<Input>(provider, from), defaults(std::move(defaults)) {}

  Options defaults;

  QString* outputFolder() override { return defaults.outputPath ? &*defaults.outputPath : nullptr; }
};

template <class T>
T* TaskProviderBase::tool() const {
  ToolTasks* found = tool(T::kFrom);
  // A stand-in installed for T's origin is not a T.
  return found && typeid(*found) == typeid(T) ? static_cast<T*>(found) : nullptr;
}
