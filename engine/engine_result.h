#pragma once

#include <memory>

#include <QString>

#include "engine/engine_binary_messenger.h"
#include "engine/engine_method_response.h"

class EngineStandardMethodCodec;

// The answer to one incoming method call. Copies share one answer: the first of success, error
// or notImplemented is sent, later ones are ignored with a warning. A call whose every copy is
// dropped unanswered gets an error reply, so that the caller never waits forever.
class EngineResult {
 public:
  EngineResult(const EngineStandardMethodCodec* codec, EngineBinaryReply reply, QString channel, QString method);

  void success(const EngineValue& value = {}) const;
  void error(const QString& code, const QString& message = {}, const EngineValue& details = {}) const;
  void notImplemented() const;
  void operator()(EngineMethodNotImplemented) const { notImplemented(); }

  bool isAnswered() const;

 private:
  struct State;
  std::shared_ptr<State> _state;
};
