/*
 * Keeps one set-up-again handler for the whole program; a request for it completes only when the
 * handler's task has.
 */
#include "screens/app_shell.h"

#include <utility>

namespace {

AppShell::SetupAgainHandler& setupAgainHandler() {
  static AppShell::SetupAgainHandler handler;
  return handler;
}

}  // namespace

void AppShell::setSetupAgainHandler(SetupAgainHandler handler) { setupAgainHandler() = std::move(handler); }

QCoro::Task<void> AppShell::setupAgain(QWidget* context) {
  // Calling an empty std::function would throw.
  if (!setupAgainHandler()) co_return;
  QCoro::Task<void> handled = setupAgainHandler()(context);
  co_await handled;
}
