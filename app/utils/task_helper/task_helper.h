#pragma once

#include "utils/task_helper/task_helper_base.h"

// The process runner of the calling thread: the UI thread and the task worker each have their
// own, made on first use and never shared. The first-start setup operations of the app shell
// join this class as mixins when they are built.
class TaskHelper : public TaskHelperBase {
 public:
  static TaskHelper& instance();

  TaskHelper(const TaskHelper&) = delete;
  TaskHelper& operator=(const TaskHelper&) = delete;

 private:
  TaskHelper() = default;
};
