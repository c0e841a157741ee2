/*
 * Frames method calls and their replies as sequences of message-codec values. Each encoder appends
 * its parts to one buffer, and each decoder reads them back in the same order with one offset
 * running through the whole message, which keeps padding in step on both sides. Decoders collect
 * the reader's reason in a local string and pass it on with the name of the part that failed. They
 * also refuse bytes after the last expected part, so a message is accepted whole or not at all.
 */
#include "engine/engine_standard_method_codec.h"

#include "engine/engine_standard_message_codec.h"

namespace {

// Lets callers pass nullptr when they don't want the reason.
void setError(QString* error, const QString& why) {
  if (error) {
    *error = why;
  }
}

}  // namespace

// The codec has no fields and only const methods, so one instance serves all callers. It is
// created on first use and lives until the program ends.
const EngineStandardMethodCodec& EngineStandardMethodCodec::instance() {
  static const EngineStandardMethodCodec codec;
  return codec;
}

// Both values share a buffer, so the length of the name affects the padding in the arguments. With
// the name "ab" (4 bytes), a float64 argument has its tag at 4, three zeros, and its payload at 8.
QByteArray EngineStandardMethodCodec::encodeMethodCall(const EngineMethodCall& call) const {
  QByteArray buffer;
  EngineStandardMessageCodec::writeValue(buffer, call.method());
  EngineStandardMessageCodec::writeValue(buffer, call.arguments());
  return buffer;
}

std::optional<EngineMethodCall> EngineStandardMethodCodec::decodeMethodCall(const QByteArray& message,
                                                                            QString* error) const {
  qsizetype offset = 0;
  QString why;
  std::optional<EngineValue> method = EngineStandardMessageCodec::readValue(message, offset, &why);
  if (!method) {
    setError(error, "method name: " + why);
    return std::nullopt;
  }
  if (!method->is<QString>()) {
    setError(error, "method name is not a string");
    return std::nullopt;
  }
  // Continues at the offset the name left behind; the two reads cannot be swapped.
  std::optional<EngineValue> arguments = EngineStandardMessageCodec::readValue(message, offset, &why);
  if (!arguments) {
    setError(error, "arguments: " + why);
    return std::nullopt;
  }
  if (offset != message.size()) {
    setError(error, QString("%1 bytes after the arguments").arg(message.size() - offset));
    return std::nullopt;
  }
  return EngineMethodCall(*method->toString(), std::move(*arguments));
}

// The kind byte is in the buffer before the value is written and so counts towards alignment: a
// float64 result has its tag at 1, six zeros, and its payload at 8. Even a null result gives two
// bytes, so a success is never mistaken for the empty "not implemented" reply.
QByteArray EngineStandardMethodCodec::encodeSuccessEnvelope(const EngineValue& result) const {
  QByteArray buffer(1, '\0');
  EngineStandardMessageCodec::writeValue(buffer, result);
  return buffer;
}

QByteArray EngineStandardMethodCodec::encodeErrorEnvelope(const QString& code, const QString& message,
                                                          const EngineValue& details) const {
  QByteArray buffer(1, '\1');
  EngineStandardMessageCodec::writeValue(buffer, code);
  // A null QString is sent as a null value, while an empty but non-null one is sent as a string.
  // decodeEnvelope turns the null value back into a null QString.
  EngineStandardMessageCodec::writeValue(buffer, message.isNull() ? EngineValue() : EngineValue(message));
  EngineStandardMessageCodec::writeValue(buffer, details);
  return buffer;
}

std::optional<EngineMethodResponse> EngineStandardMethodCodec::decodeEnvelope(const QByteArray& reply,
                                                                              QString* error) const {
  if (reply.isEmpty()) {
    return EngineMethodResponse::notImplemented();
  }
  // Starts past the kind byte but keeps it in the buffer, since the sender counted it when
  // padding.
  qsizetype offset = 1;
  QString why;
  const char kind = reply.at(0);
  if (kind == 0) {
    std::optional<EngineValue> result = EngineStandardMessageCodec::readValue(reply, offset, &why);
    if (!result) {
      setError(error, "result: " + why);
      return std::nullopt;
    }
    if (offset != reply.size()) {
      setError(error, "bytes after the result");
      return std::nullopt;
    }
    return EngineMethodResponse::success(std::move(*result));
  }
  if (kind != 1) {
    setError(error, QString("unknown envelope kind %1").arg(int(kind)));
    return std::nullopt;
  }
  std::optional<EngineValue> code = EngineStandardMessageCodec::readValue(reply, offset, &why);
  std::optional<EngineValue> message;
  std::optional<EngineValue> details;
  if (code) {
    message = EngineStandardMessageCodec::readValue(reply, offset, &why);
  }
  if (message) {
    details = EngineStandardMessageCodec::readValue(reply, offset, &why);
  }
  // Each read runs only if the one before it succeeded, so missing details cover a failure in any
  // of the three parts, and `why` holds the reason of the one that failed.
  if (!details) {
    setError(error, "error envelope: " + why);
    return std::nullopt;
  }
  // Some senders add a stack trace (a string or null) after the details.
  if (offset < reply.size()) {
    // The trace is checked for its type and for being the last part, then dropped.
    std::optional<EngineValue> trace = EngineStandardMessageCodec::readValue(reply, offset, &why);
    if (!trace || !(trace->isNull() || trace->is<QString>()) || offset != reply.size()) {
      setError(error, "bytes after the error details");
      return std::nullopt;
    }
  }
  if (!code->is<QString>() || !(message->isNull() || message->is<QString>())) {
    setError(error, "error code or message is not a string");
    return std::nullopt;
  }
  // The type check above makes the dereference of the code valid; a null message becomes a null
  // QString.
  return EngineMethodResponse::failure(
      EngineError{*code->toString(), message->toString().value_or(QString()), std::move(*details)});
}
