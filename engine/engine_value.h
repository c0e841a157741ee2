#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QString>

class EngineValue;

// A list value of the standard codec.
using EngineList = std::vector<EngineValue>;

// A map value of the standard codec. Keys may be any value, so this is a list of pairs that keeps
// the order in which the entries were written; lookups by text key are linear (maps are small).
class EngineMap {
 public:
  EngineMap() = default;
  EngineMap(std::initializer_list<std::pair<EngineValue, EngineValue>> entries);

  void insert(EngineValue key, EngineValue value);
  // The value stored under the text key, or nullptr.
  const EngineValue* find(const QString& key) const;
  std::size_t size() const { return _entries.size(); }
  bool empty() const { return _entries.empty(); }
  const std::vector<std::pair<EngineValue, EngineValue>>& entries() const { return _entries; }

  bool operator==(const EngineMap& other) const;

 private:
  std::vector<std::pair<EngineValue, EngineValue>> _entries;
};

// One value of the standard message codec. The alternatives map one to one onto the codec's
// tagged types: null, true/false, int32, int64, float64, UTF-8 string (held as QString), byte
// array (QByteArray), int32/int64/float64 arrays, list and map.
class EngineValue {
 public:
  enum class Type { null, boolean, int32, int64, float64, string, bytes, int32s, int64s, float64s, list, map };

  using Storage = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, QString, QByteArray,
                               std::vector<std::int32_t>, std::vector<std::int64_t>, std::vector<double>,
                               EngineList, EngineMap>;

  EngineValue() = default;
  EngineValue(std::nullptr_t) {}
  EngineValue(bool value) : _value(value) {}
  EngineValue(int value) : _value(std::int32_t(value)) {}
  EngineValue(long value) : _value(std::int64_t(value)) {}
  EngineValue(long long value) : _value(std::int64_t(value)) {}
  EngineValue(double value) : _value(value) {}
  EngineValue(const char* utf8) : _value(QString::fromUtf8(utf8)) {}
  EngineValue(QString value) : _value(std::move(value)) {}
  EngineValue(QByteArray bytes) : _value(std::move(bytes)) {}
  EngineValue(std::vector<std::int32_t> values) : _value(std::move(values)) {}
  EngineValue(std::vector<std::int64_t> values) : _value(std::move(values)) {}
  EngineValue(std::vector<double> values) : _value(std::move(values)) {}
  EngineValue(EngineList values) : _value(std::move(values)) {}
  EngineValue(EngineMap values) : _value(std::move(values)) {}

  Type type() const { return Type(_value.index()); }
  bool isNull() const { return std::holds_alternative<std::monostate>(_value); }

  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(_value);
  }
  // The held value if it is a T, else nullptr.
  template <typename T>
  const T* getIf() const {
    return std::get_if<T>(&_value);
  }

  // The text if this is a string.
  std::optional<QString> toString() const;
  // Shorthand for a map's entry under a text key; nullptr when this is not a map or has no such key.
  const EngineValue* find(const QString& key) const;

  const Storage& storage() const { return _value; }
  // A short readable form for logs.
  QString debugString() const;

  bool operator==(const EngineValue& other) const;

 private:
  Storage _value;
};
