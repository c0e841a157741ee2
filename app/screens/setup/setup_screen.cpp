#include "screens/setup/setup_screen.h"

#include "screens/setup/manual_setup.h"

namespace {

SetupScreens::Factory& registered() {
  static SetupScreens::Factory factory;
  return factory;
}

}  // namespace

void SetupScreens::registerSetupScreen(Factory factory) { registered() = std::move(factory); }

void SetupScreens::resetForTesting() { registered() = nullptr; }

QWidget* SetupScreens::create(std::function<void()> onSetupDone, QWidget* parent) {
  if (registered()) return registered()(std::move(onSetupDone), parent);
  return new ManualSetup(std::move(onSetupDone), nullptr, parent);
}
