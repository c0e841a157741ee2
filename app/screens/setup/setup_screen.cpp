/*
 * Chooses the setup screen: a registered factory makes it if there is one, otherwise ManualSetup
 * is created.
 */
#include "screens/setup/setup_screen.h"

#include "screens/setup/manual_setup.h"

namespace {

// A function-local static is built on first use, so registering works even during static
// initialization.
SetupScreens::Factory& registeredScreens() {
  static SetupScreens::Factory factory;
  return factory;
}

}  // namespace

void SetupScreens::registerSetupScreen(Factory factory) { registeredScreens() = std::move(factory); }

void SetupScreens::resetForTesting() { registeredScreens() = nullptr; }

QWidget* SetupScreens::create(std::function<void()> onSetupDone, QWidget* parent) {
  if (registeredScreens()) return registeredScreens()(std::move(onSetupDone), parent);
  return new ManualSetup(std::move(onSetupDone), nullptr, parent);
}
