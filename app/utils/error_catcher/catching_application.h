#pragma once

#include <functional>

class QEvent;
class QObject;

// The event delivery that hands uncaught exceptions of event handlers to the thread's
// ErrorCatcher instead of ending the program. The host's application object runs every
// delivery through it once the App installs it (EngineApplication::setNotifyHook), so this
// layer needs no application class of its own.
class CatchingApplication {
 public:
  CatchingApplication() = delete;

  // Runs `deliver` (the normal delivery of `event` to `receiver`) and reports what it throws:
  // errors while drawing or laying out views as "ui", all others as "other". Answers the
  // delivery's result, or false when it threw.
  static bool notifyGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);
};
