#pragma once

#include <functional>

#include <QString>

#include "engine/engine_binary_messenger.h"
#include "engine/engine_method_call.h"
#include "engine/engine_method_response.h"
#include "engine/engine_result.h"

class EngineStandardMethodCodec;

using EngineMethodCallHandler = std::function<void(const EngineMethodCall& call, EngineResult result)>;
using EngineResponseHandler = std::function<void(const EngineMethodResponse& response)>;

// A named channel of method calls over a binary messenger. It is a light value: the messenger
// keeps the handler, so a channel may be destroyed after setMethodCallHandler.
class EngineMethodChannel {
 public:
  EngineMethodChannel(QString name, EngineBinaryMessenger* messenger);
  EngineMethodChannel(QString name, EngineBinaryMessenger* messenger, const EngineStandardMethodCodec* codec);

  const QString& name() const { return _name; }
  EngineBinaryMessenger* messenger() const { return _messenger; }

  // Sends a call whose answer nobody waits for.
  void invokeMethod(const QString& method, const EngineValue& arguments = {}) const;
  // Sends a call; `onResponse` runs once, as a later event, with the decoded answer. A malformed
  // answer arrives as the error "malformed-reply" (and is logged).
  void invokeMethod(const QString& method, const EngineValue& arguments, EngineResponseHandler onResponse) const;

  // Handles calls from the other side; an empty handler removes it. A call that cannot be decoded
  // is answered with the error "malformed-call" and logged; the handler does not see it.
  void setMethodCallHandler(EngineMethodCallHandler handler) const;

 private:
  QString _name;
  EngineBinaryMessenger* _messenger;
  const EngineStandardMethodCodec* _codec;
};
