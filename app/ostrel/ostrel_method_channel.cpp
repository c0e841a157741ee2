/*
 * Carries the opened-file traffic over the channel in both directions. Outgoing, openedWithFile
 * sends a question and turns the reply into a path, nullopt or an exception. Incoming calls reach
 * _methodCallHandler, which checks them, runs the stored callback and answers the result exactly
 * once on every path.
 */
#include "ostrel/ostrel_method_channel.h"

#include <exception>

#include "engine/engine_binding.h"
#include "engine/engine_exceptions.h"
#include "engine/engine_method_awaiter.h"

MethodChannelOstrel::MethodChannelOstrel() : _channel("ostrel", EngineBinding::defaultBinaryMessenger()) {
  // The handler captures this, so the object must stay at its address for as long as the channel
  // can call in.
  _channel.setMethodCallHandler(
      [this](const EngineMethodCall& call, EngineResult result) { _methodCallHandler(call, result); });
}

QCoro::Task<std::optional<QString>> MethodChannelOstrel::openedWithFile() {
  const EngineMethodResponse response = co_await EngineMethodAwaiter(_channel, "openedWithFile");
  if (response.isNotImplemented()) {
    throw EngineMissingPluginException(_channel.name(), "openedWithFile");
  }
  if (response.isError()) {
    throw EnginePlatformException(response.error().code, response.error().message, response.error().details);
  }
  // Null is a valid answer and must be sorted out before the text conversion, which would
  // otherwise report it as a bad reply.
  if (response.value().isNull()) {
    co_return std::nullopt;
  }
  // A reply that is no text, such as a number, throws instead of passing for "no file".
  std::optional<QString> path = response.value().toString();
  if (!path) {
    throw EnginePlatformException("bad-reply", "\"openedWithFile\" answered " + response.value().debugString());
  }
  co_return path;
}

// Setting an empty callback is allowed; later calls are then answered with "no-listener".
void MethodChannelOstrel::setOnFileDroppedCallback(OstrelFileDroppedCallback callback) {
  _onFileDropped = std::move(callback);
}

void MethodChannelOstrel::_methodCallHandler(const EngineMethodCall& call, const EngineResult& result) {
  if (call.method() != "onFileDropped") {
    result.error("unimplemented", QString("ostrel: \"%1\" is not implemented by the application").arg(call.method()));
    return;
  }
  if (!_onFileDropped) {
    // Not taken: the plug-in keeps the path and hands it over again when asked for the files.
    result.error("no-listener", "ostrel: no one listens for opened files yet");
    return;
  }
  // A missing key and a value that is no text both end as an empty path and share one error.
  const EngineValue* filepath = call.arguments().find("filepath");
  const std::optional<QString> path = filepath ? filepath->toString() : std::nullopt;
  if (!path) {
    result.error("bad-arguments", "ostrel: \"onFileDropped\" needs a text under \"filepath\", got " +
                                      call.arguments().debugString());
    return;
  }
  // The native side ignores the answer, but a failing callback still answers with an error.
  try {
    // The callback runs before the answer is sent, so success means it has returned. Both catches
    // keep an exception from escaping into the channel's code.
    _onFileDropped(*path);
  } catch (const std::exception& e) {
    result.error("callback-failed", QString::fromUtf8(e.what()));
    return;
  } catch (...) {
    result.error("callback-failed", "the file-opened callback failed");
    return;
  }
  result.success();
}
