#pragma once

#include <coroutine>
#include <optional>

#include "engine/engine_method_channel.h"

// Lets a coroutine wait for the answer to a call: `co_await EngineMethodAwaiter(channel, "m", args)`
// gives the EngineMethodResponse. The answer always comes as a later event (never inline), so the
// coroutine is suspended before it is resumed.
class EngineMethodAwaiter {
 public:
  EngineMethodAwaiter(EngineMethodChannel channel, QString method, EngineValue arguments = {})
      : _channel(std::move(channel)), _method(std::move(method)), _arguments(std::move(arguments)) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) {
    _channel.invokeMethod(_method, _arguments, [this, waiting](const EngineMethodResponse& response) {
      _response = response;
      waiting.resume();
    });
  }
  EngineMethodResponse await_resume() { return std::move(*_response); }

 private:
  EngineMethodChannel _channel;
  QString _method;
  EngineValue _arguments;
  std::optional<EngineMethodResponse> _response;
};
