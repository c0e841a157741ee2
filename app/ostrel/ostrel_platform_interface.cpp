/*
 * Holds the process's one OstrelPlatform, made on first use, and admits a replacement only if it
 * carries the token that the base constructor copies into it.
 */
#include "ostrel/ostrel_platform_interface.h"

#include <stdexcept>

#include "ostrel/ostrel_method_channel.h"

namespace {

std::unique_ptr<OstrelPlatform>& installed() {
  static std::unique_ptr<OstrelPlatform> platform;
  return platform;
}

// Only the address counts as the token, not the value.
const int tokenObject = 0;

}  // namespace

const void* const OstrelPlatform::_token = &tokenObject;

OstrelPlatform::OstrelPlatform() : _registeredToken(_token) {}

OstrelPlatform::~OstrelPlatform() = default;

OstrelPlatform* OstrelPlatform::instance() {
  if (!installed()) {
    installed() = std::make_unique<MethodChannelOstrel>();
  }
  return installed().get();
}

void OstrelPlatform::setInstance(std::unique_ptr<OstrelPlatform> platform) {
  // The check comes before the assignment, so a refused platform leaves the installed one in
  // place.
  if (!platform || platform->_registeredToken != _token) {
    throw std::invalid_argument("OstrelPlatform: the implementation is not registered");
  }
  // This destroys the previous implementation; pointers obtained earlier from instance() end with
  // it.
  installed() = std::move(platform);
}
