#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "engine/engine_method_call.h"
#include "engine/engine_method_response.h"

// The standard method codec over the standard message codec. A call is the method name (a string
// value) followed by the arguments value. A reply is an envelope: byte 0 then the result, or byte 1
// then code, message and details (and, from some senders, a stack trace). An empty reply means the
// receiver does not implement the method.
class EngineStandardMethodCodec {
 public:
  static const EngineStandardMethodCodec& instance();

  QByteArray encodeMethodCall(const EngineMethodCall& call) const;
  std::optional<EngineMethodCall> decodeMethodCall(const QByteArray& message, QString* error = nullptr) const;

  QByteArray encodeSuccessEnvelope(const EngineValue& result) const;
  QByteArray encodeErrorEnvelope(const QString& code, const QString& message, const EngineValue& details) const;
  // Success, error or (for an empty reply) not implemented; nullopt for a malformed envelope.
  std::optional<EngineMethodResponse> decodeEnvelope(const QByteArray& reply, QString* error = nullptr) const;
};
