#include "engine/engine_channel_bus.h"

#include <QMetaObject>

EngineMessengerEndpoint::EngineMessengerEndpoint(QObject* parent) : QObject(parent) {}

void EngineMessengerEndpoint::connectTo(EngineMessengerEndpoint* peer) {
  _peer = peer;
}

void EngineMessengerEndpoint::send(const QString& channel, const QByteArray& message, EngineBinaryReply reply) {
  QPointer<EngineMessengerEndpoint> self(this);
  if (!_peer) {
    // Nobody on the other side: answer empty, still as a later event.
    if (reply) {
      QMetaObject::invokeMethod(this, [reply] { reply(QByteArray()); }, Qt::QueuedConnection);
    }
    return;
  }
  QPointer<EngineMessengerEndpoint> peer = _peer;
  QMetaObject::invokeMethod(
      peer, [peer, channel, message, self, reply] { peer->deliver(channel, message, self, reply); },
      Qt::QueuedConnection);
}

void EngineMessengerEndpoint::setMessageHandler(const QString& channel, EngineBinaryMessageHandler handler) {
  if (handler) {
    _handlers[channel] = std::move(handler);
  } else {
    _handlers.erase(channel);
  }
}

void EngineMessengerEndpoint::deliver(const QString& channel, const QByteArray& message,
                                      QPointer<EngineMessengerEndpoint> sender, EngineBinaryReply reply) {
  // The answer travels back as an event of the sender; it is sent at most once.
  auto answered = std::make_shared<bool>(false);
  EngineBinaryReply back = [sender, reply, answered](const QByteArray& bytes) {
    if (*answered) {
      return;
    }
    *answered = true;
    if (!reply || !sender) {
      return;
    }
    QMetaObject::invokeMethod(sender, [reply, bytes] { reply(bytes); }, Qt::QueuedConnection);
  };
  auto it = _handlers.find(channel);
  if (it == _handlers.end()) {
    back(QByteArray());
    return;
  }
  // A copy, so that a handler that replaces itself does not destroy the running function.
  EngineBinaryMessageHandler handler = it->second;
  handler(message, back);
}

EngineChannelBus::EngineChannelBus(QObject* parent)
    : QObject(parent), _native(new EngineMessengerEndpoint(this)), _app(new EngineMessengerEndpoint(this)) {
  _native->connectTo(_app);
  _app->connectTo(_native);
}
