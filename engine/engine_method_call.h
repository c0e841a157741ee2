#pragma once

#include <QString>

#include "engine/engine_value.h"

// One call on a method channel: the method's name and its arguments (null when there are none).
class EngineMethodCall {
 public:
  EngineMethodCall() = default;
  EngineMethodCall(QString method, EngineValue arguments = {}) : _method(std::move(method)), _arguments(std::move(arguments)) {}

  const QString& method() const { return _method; }
  const EngineValue& arguments() const { return _arguments; }

  bool operator==(const EngineMethodCall& other) const = default;

 private:
  QString _method;
  EngineValue _arguments;
};
