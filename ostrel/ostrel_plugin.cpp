#include "ostrel/ostrel_plugin.h"

#include "engine/engine_plugin_registrar.h"

namespace {

std::shared_ptr<OstrelPlugin>& sharedInstance() {
  static std::shared_ptr<OstrelPlugin> instance;
  return instance;
}

}  // namespace

OstrelPlugin* OstrelPlugin::instance() {
  return sharedInstance().get();
}

void OstrelPlugin::registerWith(EnginePluginRegistrar* registrar) {
  EngineMethodChannel channel(channelName, registrar->messenger());
  auto plugin = std::make_shared<OstrelPlugin>();
  sharedInstance() = plugin;
  plugin->_channel = channel;
  registrar->addMethodCallDelegate(plugin, channel);
}

void OstrelPlugin::handle(const EngineMethodCall& call, EngineResult result) {
  if (call.method() == "openedWithFile") {
    result.success(_initialFilepath.value_or("no file"));
  } else {
    result.notImplemented();
  }
}

void OstrelPlugin::handleFileOpen(const QString& pathname) {
  const EngineValue arguments = EngineMap{{"filepath", pathname}};
  _initialFilepath = pathname;
  if (_channel) {
    _channel->invokeMethod("onFileDropped", arguments);
  }
}
