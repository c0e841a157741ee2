#pragma once

#include <map>
#include <memory>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "engine/engine_binary_messenger.h"

class EngineMethodChannel;
class EnginePlugin;

// What one plug-in gets at registration: the native side's messenger and the root view (whose
// window the plug-in may serve). It keeps the plug-ins added as method-call delegates alive.
class EnginePluginRegistrar {
 public:
  EnginePluginRegistrar(QString key, EngineBinaryMessenger* messenger, QWidget* view);
  ~EnginePluginRegistrar();

  const QString& key() const { return _key; }
  EngineBinaryMessenger* messenger() const { return _messenger; }
  QWidget* view() const { return _view; }

  // Routes calls on `channel` to `delegate->handle`. The registrar keeps the delegate until another
  // one is added for the same channel.
  void addMethodCallDelegate(std::shared_ptr<EnginePlugin> delegate, const EngineMethodChannel& channel);

 private:
  QString _key;
  EngineBinaryMessenger* _messenger;
  QPointer<QWidget> _view;
  std::map<QString, std::shared_ptr<EnginePlugin>> _delegates;
};
