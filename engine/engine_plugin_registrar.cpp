/*
 * Routes a channel's calls to a plug-in kept alive by the registrar, while the function handed to
 * the messenger holds just a weak reference.
 */
#include "engine/engine_plugin_registrar.h"

#include "engine/engine_method_channel.h"
#include "engine/engine_plugin.h"

EnginePlugin::~EnginePlugin() = default;

EnginePluginRegistrar::EnginePluginRegistrar(QString key, EngineBinaryMessenger* messenger, QWidget* view)
    : _key(std::move(key)), _messenger(messenger), _view(view) {}

EnginePluginRegistrar::~EnginePluginRegistrar() = default;

void EnginePluginRegistrar::addMethodCallDelegate(std::shared_ptr<EnginePlugin> delegate,
                                                  const EngineMethodChannel& channel) {
  // Taken before the move below empties `delegate`. A strong capture would let the messenger's
  // handler prolong the plug-in's life beyond the registrar's hold.
  std::weak_ptr<EnginePlugin> weak = delegate;
  _delegates[channel.name()] = std::move(delegate);
  channel.setMethodCallHandler([weak](const EngineMethodCall& call, EngineResult result) {
    if (std::shared_ptr<EnginePlugin> plugin = weak.lock()) {
      plugin->handle(call, result);
    } else {
      result.notImplemented();
    }
  });
}
