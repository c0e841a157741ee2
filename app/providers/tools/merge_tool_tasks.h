#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "providers/queue_refused.h"
#include "providers/tool_tasks.h"

// A tool that makes one task of all its inputs (the audio and the video merger). Its options
// are read once, from the first input's record field by field over the tool-wide `defaults`
// (a merge rebuilt from the history carries its old choices there); the output goes beside
// the first input by default.
template <class Input, class Options>
class MergeToolTasks : public OptionsToolTasks<Input, Options> {
 public:
  using InputList = typename OptionsToolTasks<Input, Options>::InputList;
  using OptionsToolTasks<Input, Options>::OptionsToolTasks;

  // One task for all `inputs`, in their order; nothing for an empty list. A single file is no
  // merge: it is refused with a message rather than copied under a merged name.
  QCoro::Task<void> queueInputs(InputList inputs) override {
    if (inputs.isEmpty()) co_return;
    // Planning first, so that a file the merge cannot take is named whatever the count.
    QList<PlannedTask> plans{planMerge(inputs)};
    if (inputs.size() < 2) throw QueueRefused(QStringLiteral("Add at least two files to merge."));
    QCoro::Task<void> queued = this->queuePlanned(std::move(plans));
    co_await std::move(queued);
  }

  QString inputFolderValue() const override { return QStringLiteral("Same as first input"); }

  // The one task of a merge of `inputs` (at least one; queueing refuses fewer than two).
  virtual PlannedTask planMerge(const InputList& inputs) const = 0;

 protected:
  PlannedTask plan(const std::shared_ptr<Input>& input) const override { return planMerge({input}); }

  // `first`'s record's value of each of `fields` where set, else the tool-wide one; the other
  // fields stay empty.
  template <class... Fields>
  Options resolveFields(const Options& first, Fields... fields) const {
    Options resolved;
    ((resolved.*fields = (first.*fields).has_value() ? first.*fields : this->defaults.*fields), ...);
    return resolved;
  }
};
