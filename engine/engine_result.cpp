/*
 * Carries the answer to one method call from its handler back to the caller. Copies of a result
 * share one State, so the first answer through any copy counts and later ones are logged and
 * dropped. If the last copy goes away unanswered, the State's destructor sends an error reply
 * itself.
 */
#include "engine/engine_result.h"

#include <QDebug>

#include "engine/engine_standard_method_codec.h"

struct EngineResult::State {
  State(const EngineStandardMethodCodec* codec, EngineBinaryReply reply, QString channel, QString method)
      : codec(codec), reply(std::move(reply)), channel(std::move(channel)), method(std::move(method)) {}
  // A copied State would have its own flag and destructor, and so could reply a second time.
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  const EngineStandardMethodCodec* codec;
  EngineBinaryReply reply;
  QString channel;
  QString method;
  bool answered = false;

  bool take() {
    if (answered) {
      qWarning().noquote() << QString("engine: \"%1\" on channel \"%2\" was answered more than once").arg(method, channel);
      return false;
    }
    // Set before the reply runs, so an answer made from inside the reply is refused as a repeat.
    // The flag is a plain bool, with no protection against answers from several threads.
    answered = true;
    return true;
  }

  ~State() {
    // Without a reply function there is nobody to tell, so the drop passes silently.
    if (!answered && reply) {
      qWarning().noquote() << QString("engine: \"%1\" on channel \"%2\" was never answered").arg(method, channel);
      reply(codec->encodeErrorEnvelope("unanswered", "the handler dropped the call without answering", {}));
    }
  }
};

EngineResult::EngineResult(const EngineStandardMethodCodec* codec, EngineBinaryReply reply, QString channel,
                           QString method)
    : _state(std::make_shared<State>(codec, std::move(reply), std::move(channel), std::move(method))) {}

void EngineResult::success(const EngineValue& value) const {
  // take() runs first, so a repeated answer is logged even when there is no reply function.
  if (_state->take() && _state->reply) {
    _state->reply(_state->codec->encodeSuccessEnvelope(value));
  }
}

void EngineResult::error(const QString& code, const QString& message, const EngineValue& details) const {
  if (_state->take() && _state->reply) {
    _state->reply(_state->codec->encodeErrorEnvelope(code, message, details));
  }
}

void EngineResult::notImplemented() const {
  if (_state->take() && _state->reply) {
    _state->reply(QByteArray());
  }
}

bool EngineResult::isAnswered() const {
  return _state->answered;
}
