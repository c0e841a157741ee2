/*
 * Implements lookup, comparison and log output for codec values. Lists and maps hold further
 * values, so comparing and printing recurse through the whole tree, while lookup by text key looks
 * at one level only.
 */
#include "engine/engine_value.h"

#include <QStringList>

EngineMap::EngineMap(std::initializer_list<std::pair<EngineValue, EngineValue>> entries) : _entries(entries) {}

// Appends without looking for the key. A duplicate is kept, but find() goes on returning the
// earlier entry.
void EngineMap::insert(EngineValue key, EngineValue value) {
  _entries.emplace_back(std::move(key), std::move(value));
}

// Keys that are not strings are skipped. The pointer refers into the entry vector, so a later
// insert may invalidate it.
const EngineValue* EngineMap::find(const QString& key) const {
  for (const auto& [k, v] : _entries) {
    const QString* text = k.getIf<QString>();
    if (text && *text == key) {
      return &v;
    }
  }
  return nullptr;
}

// Order counts: {a: 1, b: 2} differs from {b: 2, a: 1}.
bool EngineMap::operator==(const EngineMap& other) const {
  return _entries == other._entries;
}

std::optional<QString> EngineValue::toString() const {
  if (const QString* text = getIf<QString>()) {
    return *text;
  }
  return std::nullopt;
}

const EngineValue* EngineValue::find(const QString& key) const {
  const EngineMap* map = getIf<EngineMap>();
  return map ? map->find(key) : nullptr;
}

// The held types must match too: an int32 1 is not equal to an int64 1.
bool EngineValue::operator==(const EngineValue& other) const {
  return _value == other._value;
}

namespace {

template <typename T>
QString joinNumbers(const std::vector<T>& values) {
  QStringList parts;
  for (const T& v : values) {
    parts << QString::number(v);
  }
  return "[" + parts.join(", ") + "]";
}

}  // namespace

// Lossy, so not for storage or comparison: byte arrays show only their length, quotes inside
// strings are not escaped, and doubles keep six significant digits (1234567.0 prints as
// 1.23457e+06).
QString EngineValue::debugString() const {
  switch (type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return *getIf<bool>() ? "true" : "false";
    case Type::int32:
      return QString::number(*getIf<std::int32_t>());
    case Type::int64:
      return QString::number(*getIf<std::int64_t>());
    case Type::float64:
      return QString::number(*getIf<double>());
    case Type::string:
      return "\"" + *getIf<QString>() + "\"";
    case Type::bytes:
      return "bytes(" + QString::number(getIf<QByteArray>()->size()) + ")";
    case Type::int32s:
      return joinNumbers(*getIf<std::vector<std::int32_t>>());
    case Type::int64s:
      return joinNumbers(*getIf<std::vector<std::int64_t>>());
    case Type::float64s:
      return joinNumbers(*getIf<std::vector<double>>());
    case Type::list: {
      QStringList parts;
      for (const EngineValue& v : *getIf<EngineList>()) {
        parts << v.debugString();
      }
      return "[" + parts.join(", ") + "]";
    }
    case Type::map: {
      QStringList parts;
      for (const auto& [k, v] : getIf<EngineMap>()->entries()) {
        parts << k.debugString() + ": " + v.debugString();
      }
      return "{" + parts.join(", ") + "}";
    }
  }
  return {};
}
