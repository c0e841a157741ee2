#pragma once

#include <optional>

#include <QByteArray>

namespace test_support {

// Sets (or, with no value, removes) an environment variable of this process while the object
// lives, then puts back what was there.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<QByteArray>& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* _name;
  std::optional<QByteArray> _previous;
};

}  // namespace test_support
