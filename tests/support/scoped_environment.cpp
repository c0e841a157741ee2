/*
 * Swaps an environment variable and restores it on destruction.
 */
#include "support/scoped_environment.h"

#include <QtGlobal>

namespace test_support {

ScopedEnvironment::ScopedEnvironment(const char* name, const std::optional<QByteArray>& value) : _name(name) {
  // Left without a value when the variable was unset, which differs from set but empty.
  if (qEnvironmentVariableIsSet(name)) _previous = qgetenv(name);
  if (value) {
    qputenv(name, *value);
  } else {
    qunsetenv(name);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (_previous) {
    qputenv(_name, *_previous);
  } else {
    qunsetenv(_name);
  }
}

}  // namespace test_support
