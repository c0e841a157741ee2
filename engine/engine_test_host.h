#pragma once

#include <QPointer>
#include <QWidget>

#include "engine/engine_channel_bus.h"
#include "engine/engine_plugin_registry.h"

// Stands in for the host in tests of App code: an engine whose App side becomes the App's default
// messenger, with the window-management plug-in serving `window` (any top-level QWidget). Further
// plug-ins can be registered through the registry. Destroying it unbinds the App again.
class EngineTestHost : public EnginePluginRegistry {
 public:
  explicit EngineTestHost(QWidget* window);
  ~EngineTestHost() override;

  EngineTestHost(const EngineTestHost&) = delete;
  EngineTestHost& operator=(const EngineTestHost&) = delete;

  EngineBinaryMessenger* nativeMessenger() { return _bus.nativeMessenger(); }
  EngineBinaryMessenger* appMessenger() { return _bus.appMessenger(); }

 protected:
  EngineBinaryMessenger* pluginMessenger() override { return _bus.nativeMessenger(); }
  QWidget* pluginView() override { return _window; }

 private:
  EngineChannelBus _bus;
  QPointer<QWidget> _window;
};
