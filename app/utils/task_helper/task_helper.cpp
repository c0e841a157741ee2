#include "utils/task_helper/task_helper.h"

TaskHelper& TaskHelper::instance() {
  thread_local TaskHelper helper;
  return helper;
}
