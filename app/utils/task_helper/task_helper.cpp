#include "utils/task_helper/task_helper.h"

#include <QCoreApplication>

#include "utils/task_helper/setup_shell.h"

TaskHelper& TaskHelper::instance() {
  thread_local TaskHelper helper;
  return helper;
}

TaskHelper::~TaskHelper() = default;

SetupShell& TaskHelper::setupShell() {
  if (!_setupShell) {
    _setupShell = std::make_unique<SetupShell>();
    // The shell goes while the application still runs its event machinery, not at thread exit.
    qAddPostRoutine([] { TaskHelper::instance()._setupShell.reset(); });
  }
  return *_setupShell;
}
