/*
 * Registers the window plug-in on the bus's native side before binding the App side to `window`;
 * destruction undoes the binding.
 */
#include "engine/engine_test_host.h"

#include "engine/engine_binding.h"
#include "engine/window_manager_plugin.h"

EngineTestHost::EngineTestHost(QWidget* window) : _window(window) {
  WindowManagerPlugin::registerWith(registrarForPlugin("WindowManagerPlugin"));
  EngineBinding::bind(_bus.appMessenger(), window);
}

EngineTestHost::~EngineTestHost() {
  EngineBinding::unbind(_bus.appMessenger());
}
