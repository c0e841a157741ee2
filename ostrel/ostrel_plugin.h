#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "engine/engine_method_channel.h"
#include "engine/engine_plugin.h"

class EnginePluginRegistrar;

// Remembers the path of the last file opened with the program and hands every such path to the
// App over the channel "ostrel".
class OstrelPlugin : public EnginePlugin {
 public:
  static constexpr const char* channelName = "ostrel";

  // The shared instance; null until the first registerWith.
  static OstrelPlugin* instance();
  // Makes a new shared instance on the channel "ostrel" of the registrar's messenger.
  static void registerWith(EnginePluginRegistrar* registrar);

  OstrelPlugin() = default;

  // "openedWithFile" answers the last path, or "no file"; every other method is not implemented.
  void handle(const EngineMethodCall& call, EngineResult result) override;
  // Stores the path and sends "onFileDropped" {"filepath": path}, without waiting for an answer.
  void handleFileOpen(const QString& pathname);

 private:
  std::optional<EngineMethodChannel> _channel;
  std::optional<QString> _initialFilepath;
};
