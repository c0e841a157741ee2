/*
 * Finds or creates registrars by a linear scan of a vector, whose order is that of first request.
 */
#include "engine/engine_plugin_registry.h"

EnginePluginRegistry::~EnginePluginRegistry() = default;

EnginePluginRegistrar* EnginePluginRegistry::registrarForPlugin(const QString& pluginKey) {
  for (const auto& registrar : _registrars) {
    if (registrar->key() == pluginKey) {
      return registrar.get();
    }
  }
  // The messenger and view are fetched once per registrar, at creation. Holding registrars by
  // unique_ptr keeps earlier returned pointers valid when the vector grows.
  _registrars.push_back(std::make_unique<EnginePluginRegistrar>(pluginKey, pluginMessenger(), pluginView()));
  return _registrars.back().get();
}

QStringList EnginePluginRegistry::pluginKeys() const {
  QStringList keys;
  for (const auto& registrar : _registrars) {
    keys << registrar->key();
  }
  return keys;
}

bool EnginePluginRegistry::hasPlugin(const QString& pluginKey) const {
  return pluginKeys().contains(pluginKey);
}
