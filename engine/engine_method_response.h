#pragma once

#include <QString>

#include "engine/engine_value.h"

// The marker a handler answers with when it does not implement a method; on the wire it is the
// empty reply.
struct EngineMethodNotImplemented {
  bool operator==(const EngineMethodNotImplemented&) const = default;
};

// An error reply: a code, an optional message and optional details.
struct EngineError {
  QString code;
  QString message;
  EngineValue details;

  bool operator==(const EngineError&) const = default;
};

// What the caller of a method receives: a success value, an error, or "not implemented".
class EngineMethodResponse {
 public:
  enum class Kind { success, error, notImplemented };

  static EngineMethodResponse success(EngineValue value);
  static EngineMethodResponse failure(EngineError error);
  static EngineMethodResponse notImplemented();

  Kind kind() const { return _kind; }
  bool isSuccess() const { return _kind == Kind::success; }
  bool isError() const { return _kind == Kind::error; }
  bool isNotImplemented() const { return _kind == Kind::notImplemented; }
  const EngineValue& value() const { return _value; }
  const EngineError& error() const { return _error; }

  bool operator==(const EngineMethodResponse&) const = default;

 private:
  Kind _kind = Kind::notImplemented;
  EngineValue _value;
  EngineError _error;
};
