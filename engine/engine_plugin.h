#pragma once

#include "engine/engine_method_call.h"
#include "engine/engine_result.h"

class EnginePluginRegistrar;

// A native plug-in. Each plug-in class also has a static `registerWith(EnginePluginRegistrar*)`
// that creates its channels and adds itself as their method-call delegate.
class EnginePlugin {
 public:
  virtual ~EnginePlugin();

  virtual void handle(const EngineMethodCall& call, EngineResult result) = 0;
};
