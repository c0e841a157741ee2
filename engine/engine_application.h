#pragma once

#include <functional>

#include <QApplication>

class QEvent;
class QObject;

// The host's application object. The App may install a hook around every event delivery (its
// error catcher turns exceptions that escape an event handler into reports); without a hook,
// delivery is QApplication's own.
class EngineApplication : public QApplication {
  Q_OBJECT

 public:
  // Runs `deliver` (the normal delivery of `event` to `receiver`) and answers its result.
  using NotifyHook = bool (*)(QObject* receiver, QEvent* event, const std::function<bool()>& deliver);

  EngineApplication(int& argc, char** argv);
  ~EngineApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Takes effect for every later delivery, on every thread; null removes the hook.
  static void setNotifyHook(NotifyHook hook);
  static NotifyHook notifyHook();
};
