/*
 * Passes opened file paths to the App and holds each one until it is acknowledged. A path is
 * queued before the call that carries it, and a success reply takes it off again. When the App
 * asks for its file, the queue is drained through the same sending step, so unanswered paths are
 * queued anew.
 */
#include "ostrel/ostrel_plugin.h"

#include <utility>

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
  if (call.method() != "openedWithFile") {
    result.notImplemented();
    return;
  }
  if (_pending->isEmpty()) {
    result.success(_initialFilepath.value_or("no file"));
    return;
  }
  // The App listens once it has this answer; the rest follow it, in order, as later files.
  const QString first = _pending->takeFirst();
  // Emptied before the loop because _send appends again: with a, b, c pending, a is the answer and
  // b, c are each queued once.
  const QStringList rest = std::exchange(*_pending, {});
  result.success(first);
  for (const QString& path : rest) {
    _send(path);
  }
}

void OstrelPlugin::handleFileOpen(const QString& pathname) {
  _initialFilepath = pathname;
  _send(pathname);
}

void OstrelPlugin::_send(const QString& pathname) {
  // Without a channel nothing is queued; handleFileOpen has still stored the path as the fallback
  // answer.
  if (!_channel) {
    return;
  }
  _pending->append(pathname);
  const EngineValue arguments = EngineMap{{"filepath", pathname}};
  _channel->invokeMethod("onFileDropped", arguments,
                         [pending = _pending, pathname](const EngineMethodResponse& response) {
                           // The callback holds the list, not the plugin, so a late reply stays
                           // valid after registerWith replaces the instance.
                           if (response.isSuccess()) {
                             pending->removeOne(pathname);
                           }
                         });
}
