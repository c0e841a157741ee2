#pragma once

#include <functional>

#include <QApplication>

class QEvent;
class QObject;

// The application object whose event delivery hands uncaught exceptions of event handlers to the
// thread's ErrorCatcher instead of ending the program.
class CatchingApplication : public QApplication {
  Q_OBJECT

 public:
  CatchingApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Runs `deliver` (the normal delivery of `event` to `receiver`) and reports what it throws:
  // errors while drawing or laying out views as "ui", all others as "other". Answers the
  // delivery's result, or false when it threw. For application classes that cannot derive
  // from this one.
  static bool notifyGuarded(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);
};
