#pragma once

#include <map>
#include <memory>

#include <QObject>
#include <QPointer>

#include "engine/engine_binary_messenger.h"

class EngineChannelBus;

// One side of the bus. A message sent here is handed to the peer side's handler for the channel
// as a queued event; the reply comes back the same way. Without a handler the reply is empty.
class EngineMessengerEndpoint : public QObject, public EngineBinaryMessenger {
  Q_OBJECT

 public:
  explicit EngineMessengerEndpoint(QObject* parent = nullptr);

  void connectTo(EngineMessengerEndpoint* peer);

  void send(const QString& channel, const QByteArray& message, EngineBinaryReply reply = {}) override;
  void setMessageHandler(const QString& channel, EngineBinaryMessageHandler handler) override;

 private:
  void deliver(const QString& channel, const QByteArray& message, QPointer<EngineMessengerEndpoint> sender,
               EngineBinaryReply reply);

  QPointer<EngineMessengerEndpoint> _peer;
  std::map<QString, EngineBinaryMessageHandler> _handlers;
};

// The two sides of one engine: the native side (the host's plug-ins) and the application side
// (the App library). Each side encodes what it sends and decodes what it receives.
class EngineChannelBus : public QObject {
  Q_OBJECT

 public:
  explicit EngineChannelBus(QObject* parent = nullptr);

  EngineMessengerEndpoint* nativeMessenger() { return _native; }
  EngineMessengerEndpoint* appMessenger() { return _app; }

 private:
  EngineMessengerEndpoint* _native;
  EngineMessengerEndpoint* _app;
};
