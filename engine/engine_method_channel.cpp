/*
 * Turns method calls into encoded messages on a named channel and back. An outgoing call is
 * encoded and sent, and its reply is decoded before the caller's function sees it. An incoming
 * message is decoded into a call and passed on with an EngineResult that carries the answer back.
 * Bytes that fail to decode become an error response in either direction.
 */
#include "engine/engine_method_channel.h"

#include <QDebug>

#include "engine/engine_standard_method_codec.h"

EngineMethodChannel::EngineMethodChannel(QString name, EngineBinaryMessenger* messenger)
    : EngineMethodChannel(std::move(name), messenger, &EngineStandardMethodCodec::instance()) {}

EngineMethodChannel::EngineMethodChannel(QString name, EngineBinaryMessenger* messenger,
                                         const EngineStandardMethodCodec* codec)
    : _name(std::move(name)), _messenger(messenger), _codec(codec) {}

void EngineMethodChannel::invokeMethod(const QString& method, const EngineValue& arguments) const {
  // No reply function is passed, so an error or a missing handler on the other side goes unnoticed
  // here.
  _messenger->send(_name, _codec->encodeMethodCall(EngineMethodCall(method, arguments)));
}

void EngineMethodChannel::invokeMethod(const QString& method, const EngineValue& arguments,
                                       EngineResponseHandler onResponse) const {
  // The lambda captures copies instead of `this`, because the channel may be gone when the reply
  // arrives. The codec is captured as a bare pointer and must outlive the call.
  const EngineStandardMethodCodec* codec = _codec;
  const QString channel = _name;
  _messenger->send(_name, _codec->encodeMethodCall(EngineMethodCall(method, arguments)),
                   [codec, channel, method, onResponse](const QByteArray& reply) {
                     QString why;
                     std::optional<EngineMethodResponse> response = codec->decodeEnvelope(reply, &why);
                     if (!response) {
                       qWarning().noquote()
                           << QString("engine: malformed reply to \"%1\" on channel \"%2\": %3").arg(method, channel, why);
                       // From here on `response` holds a value on both paths, which the
                       // dereference below relies on.
                       response = EngineMethodResponse::failure(EngineError{"malformed-reply", why, {}});
                     }
                     if (onResponse) {
                       onResponse(*response);
                     }
                   });
}

void EngineMethodChannel::setMethodCallHandler(EngineMethodCallHandler handler) const {
  // An empty handler has to be caught here: wrapped in the lambda below it would look like a real
  // one, and the channel would not be cleared.
  if (!handler) {
    _messenger->setMessageHandler(_name, {});
    return;
  }
  const EngineStandardMethodCodec* codec = _codec;
  const QString channel = _name;
  _messenger->setMessageHandler(
      _name, [codec, channel, handler](const QByteArray& message, EngineBinaryReply reply) {
        QString why;
        std::optional<EngineMethodCall> call = codec->decodeMethodCall(message, &why);
        if (!call) {
          qWarning().noquote() << QString("engine: malformed call on channel \"%1\": %2").arg(channel, why);
          reply(codec->encodeErrorEnvelope("malformed-call", why, {}));
          return;
        }
        // The result holds the reply function, so the handler may keep it and answer after
        // returning.
        handler(*call, EngineResult(codec, reply, channel, call->method()));
      });
}
