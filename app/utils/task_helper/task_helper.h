#pragma once

#include <memory>

#include "utils/task_helper/task_helper_base.h"

class SetupShell;

// The process runner of the calling thread: the UI thread and the task worker each have their
// own, made on first use and never shared. The first-start setup operations of the app shell
// are members of this class.
class TaskHelper : public TaskHelperBase {
 public:
  static TaskHelper& instance();

  TaskHelper(const TaskHelper&) = delete;
  TaskHelper& operator=(const TaskHelper&) = delete;
  ~TaskHelper() override;

  // The automatic setup's shell (UI thread only), made on first use.
  SetupShell& setupShell();

 private:
  TaskHelper() = default;

  std::unique_ptr<SetupShell> _setupShell;
};
