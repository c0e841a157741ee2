#pragma once

#include "engine/engine_method_channel.h"
#include "ostrel/ostrel_platform_interface.h"

// The implementation of the file-open plug-in's App side over the channel "ostrel": asks
// "openedWithFile" and answers the plug-in's "onFileDropped" calls.
class MethodChannelOstrel : public OstrelPlatform {
 public:
  MethodChannelOstrel();

  QCoro::Task<std::optional<QString>> openedWithFile() override;
  void setOnFileDroppedCallback(OstrelFileDroppedCallback callback) override;

 private:
  void _methodCallHandler(const EngineMethodCall& call, const EngineResult& result);

  EngineMethodChannel _channel;
  OstrelFileDroppedCallback _onFileDropped;
};
