#pragma once

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

// What a page asks of the root view, which lies above the screens: the root view installs its
// answers when the App is set up (installAppComponents). Without them a request does nothing.
class AppShell {
 public:
  using SetupAgainHandler = std::function<QCoro::Task<void>(QWidget* context)>;

  AppShell() = delete;

  static void setSetupAgainHandler(SetupAgainHandler handler);
  // Back to the first-start setup from `context`'s window (TervikApp::setupAgain).
  static QCoro::Task<void> setupAgain(QWidget* context);
};
