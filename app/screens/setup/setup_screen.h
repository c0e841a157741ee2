#pragma once

#include <functional>

class QWidget;

// The first-start setup screen that the root view shows until "didSetup" is true. The automatic
// setup registers its screen here when it is built; until then the manual setup is the setup
// screen itself (without a back link, since there is nothing behind it).
class SetupScreens {
 public:
  // Makes the screen; it calls `onSetupDone` once the tool paths are stored and the tool runner
  // is pointed at them.
  using Factory = std::function<QWidget*(std::function<void()> onSetupDone, QWidget* parent)>;

  SetupScreens() = delete;

  static void registerSetupScreen(Factory factory);
  // Back to the built-in screen (tests).
  static void resetForTesting();
  static QWidget* create(std::function<void()> onSetupDone, QWidget* parent = nullptr);
};
