#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "engine/engine_method_channel.h"
#include "engine/engine_plugin.h"

class EnginePluginRegistrar;

// Remembers the path of the last file opened with the program and hands every such path to the
// App over the channel "ostrel". A path the App did not take (it was not listening yet: several
// files at launch) is kept, and handed over in order when the App asks "openedWithFile".
class OstrelPlugin : public EnginePlugin {
 public:
  static constexpr const char* channelName = "ostrel";

  // The shared instance; null until the first registerWith.
  static OstrelPlugin* instance();
  // Makes a new shared instance on the channel "ostrel" of the registrar's messenger.
  static void registerWith(EnginePluginRegistrar* registrar);

  OstrelPlugin() = default;

  // "openedWithFile" answers the first path the App has not taken and sends it the others that
  // follow as "onFileDropped"; with none pending it answers the last path, or "no file". Every
  // other method is not implemented.
  void handle(const EngineMethodCall& call, EngineResult result) override;
  // Stores the path and sends "onFileDropped" {"filepath": path}; the path stays pending until
  // the App answers that call with success.
  void handleFileOpen(const QString& pathname);

 private:
  std::optional<EngineMethodChannel> _channel;
  std::optional<QString> _initialFilepath;
  // Paths sent but not taken, oldest first; shared with the answers still under way.
  std::shared_ptr<QStringList> _pending = std::make_shared<QStringList>();

  void _send(const QString& pathname);
};
