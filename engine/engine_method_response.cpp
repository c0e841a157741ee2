/*
 * Builds the three kinds of response, leaving the fields a kind does not use at their defaults.
 */
#include "engine/engine_method_response.h"

EngineMethodResponse EngineMethodResponse::success(EngineValue value) {
  EngineMethodResponse response;
  response._kind = Kind::success;
  response._value = std::move(value);
  return response;
}

EngineMethodResponse EngineMethodResponse::failure(EngineError error) {
  EngineMethodResponse response;
  response._kind = Kind::error;
  response._error = std::move(error);
  return response;
}

EngineMethodResponse EngineMethodResponse::notImplemented() {
  // The default kind is already notImplemented.
  return EngineMethodResponse();
}
