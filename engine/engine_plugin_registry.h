#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "engine/engine_plugin_registrar.h"

// Hands out one registrar per plug-in key and remembers the order of registration.
class EnginePluginRegistry {
 public:
  virtual ~EnginePluginRegistry();

  // The registrar for `pluginKey`, created on first request; asking again gives the same one.
  EnginePluginRegistrar* registrarForPlugin(const QString& pluginKey);
  // Keys in the order they were first asked for.
  QStringList pluginKeys() const;
  bool hasPlugin(const QString& pluginKey) const;

 protected:
  // What the registrars are given; the subclass owns both.
  virtual EngineBinaryMessenger* pluginMessenger() = 0;
  virtual QWidget* pluginView() = 0;

 private:
  std::vector<std::unique_ptr<EnginePluginRegistrar>> _registrars;
};
