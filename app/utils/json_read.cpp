/*
 * Reads typed values out of JSON maps and turns values back into JSON. The require functions
 * refuse a missing or null entry through present(), then check the type; the optional ones use
 * optionalValue() to turn both cases into an empty result, while a wrong type still fails. Errors
 * carry the key path apart from the problem, so that under() can put a parent key in front and
 * rebuild the message. Limited integer readers share one range check.
 */
#include "utils/json_read.h"

#include <limits>
#include <utility>

namespace json_read {

namespace {

// is_number_integer() is true for unsigned numbers as well. Kinds not tested here, such as binary,
// fall through to the library's own name.
std::string typeName(const Json& value) {
  if (value.is_number_float()) return "a real number";
  if (value.is_number_integer()) return "a whole number";
  if (value.is_string()) return "text";
  if (value.is_boolean()) return "a yes/no value";
  if (value.is_object()) return "a map";
  if (value.is_array()) return "a list";
  if (value.is_null()) return "null";
  return value.type_name();
}

[[noreturn]] void wrongType(std::string_view key, std::string_view expected, const Json& got) {
  throw JsonReadError(std::string(key), "expected " + std::string(expected) + ", got " + typeName(got));
}

// The value under `key`; missing or null fails, naming what was expected.
const Json& present(const Json& map, std::string_view key, std::string_view expected) {
  // find() on something other than a map finds nothing, so without this check a list would be
  // reported as a missing key.
  if (!map.is_object()) {
    throw JsonReadError(std::string(key), "expected " + std::string(expected) + " inside a map, got " +
                                              typeName(map));
  }
  const auto it = map.find(key);
  if (it == map.end()) {
    throw JsonReadError(std::string(key), "missing (expected " + std::string(expected) + ")");
  }
  if (it->is_null()) wrongType(key, expected, *it);
  // The reference points into `map` and is valid only while that value lives unchanged;
  // requireObject() and requireArray() pass it on to their callers.
  return *it;
}

[[noreturn]] void outOfRange(std::string_view key, const std::string& value) {
  throw JsonReadError(std::string(key), "whole number out of range: " + value);
}

// Reads a whole number; one above the signed 64-bit range fails rather than wrapping around.
std::int64_t wholeValue(std::string_view key, const Json& v) {
  // Decided by the stored type, not the value: 3.0 is a real number and fails here.
  if (!v.is_number_integer()) wrongType(key, "a whole number", v);
  // The parser stores non-negative whole numbers as unsigned. 9223372036854775808 is one above the
  // signed maximum and would come out negative from the conversion below.
  if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
    outOfRange(key, std::to_string(v.get<std::uint64_t>()));
  }
  return v.get<std::int64_t>();
}

// Both bounds are inclusive.
std::int64_t within(std::string_view key, std::int64_t value, std::int64_t least, std::int64_t most) {
  if (value < least || value > most) outOfRange(key, std::to_string(value));
  return value;
}

bool acceptsReal(const Json& v, WholeNumbers whole) {
  return v.is_number_float() || (whole == WholeNumbers::accepted && v.is_number_integer());
}

}  // namespace

Json parseDocument(std::string_view text) {
  // The parser itself keeps its own stack; refusing deep nesting here protects what reads,
  // copies and writes the value afterwards, which recurses per level.
  const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
    // The outermost list or map starts at depth 0, so exactly kDeepestNesting levels pass and the
    // next one throws. Only start events are tested, since plain values open no level.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kDeepestNesting) {
      // Uses the parser's own exception type, so a caller handles malformed text and too deep
      // nesting with the same catch.
      throw Json::parse_error::create(
          101, 0, "lists and maps nested deeper than " + std::to_string(kDeepestNesting) + " levels", nullptr);
    }
    // true keeps the element; false would drop it from the result without an error.
    return true;
  };
  return Json::parse(text.begin(), text.end(), limitDepth);
}

// The base class is built first and copies from both strings, so moving them into the members
// afterwards is in order.
JsonReadError::JsonReadError(std::string path, std::string problem)
    : std::runtime_error(path.empty() ? "JSON: " + problem : "JSON key \"" + path + "\": " + problem),
      _path(std::move(path)), _problem(std::move(problem)) {}

JsonReadError JsonReadError::under(std::string_view parent) const {
  std::string joined(parent);
  if (!_path.empty()) {
    // A list index attaches without a dot: "[2]" under "items" gives "items[2]", while "size"
    // under "clip" gives "clip.size". An empty path leaves just the parent.
    if (_path.front() != '[') joined += '.';
    joined += _path;
  }
  return JsonReadError(joined, _problem);
}

void requireObjectValue(const Json& value, std::string_view what) {
  // The path stays empty: the enclosing reader puts the key in front (see nested()).
  if (!value.is_object()) {
    throw JsonReadError("", "expected " + std::string(what) + " as a map, got " + typeName(value));
  }
}

QString requireString(const Json& map, std::string_view key) {
  const Json& v = present(map, key, "text");
  if (!v.is_string()) wrongType(key, "text", v);
  return QString::fromStdString(v.get<std::string>());
}

std::int64_t requireInt(const Json& map, std::string_view key) {
  return wholeValue(key, present(map, key, "a whole number"));
}

int requireInt32(const Json& map, std::string_view key) {
  // The range check comes before the cast, so a number too large for int fails instead of being
  // cut down.
  return static_cast<int>(requireIntWithin(map, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::int64_t requireIntWithin(const Json& map, std::string_view key, std::int64_t least, std::int64_t most) {
  return within(key, requireInt(map, key), least, most);
}

double requireReal(const Json& map, std::string_view key, WholeNumbers whole) {
  const Json& v = present(map, key, "a real number");
  // Unless `whole` is `accepted`, a number stored as whole, such as 5, is refused even though it
  // would convert to 5.0.
  if (!acceptsReal(v, whole)) wrongType(key, "a real number", v);
  return v.get<double>();
}

double requireNonNegativeReal(const Json& map, std::string_view key, WholeNumbers whole) {
  const double v = requireReal(map, key, whole);
  // The negated test also refuses NaN, for which every comparison is false.
  if (!(v >= 0)) throw JsonReadError(std::string(key), "expected a size of at least 0, got " + std::to_string(v));
  return v;
}

bool requireBool(const Json& map, std::string_view key) {
  const Json& v = present(map, key, "a yes/no value");
  if (!v.is_boolean()) wrongType(key, "a yes/no value", v);
  return v.get<bool>();
}

const Json& requireObject(const Json& map, std::string_view key) {
  const Json& v = present(map, key, "a map");
  if (!v.is_object()) wrongType(key, "a map", v);
  return v;
}

const Json& requireArray(const Json& map, std::string_view key) {
  const Json& v = present(map, key, "a list");
  if (!v.is_array()) wrongType(key, "a list", v);
  return v;
}

std::chrono::microseconds requireMillis(const Json& map, std::string_view key) {
  // The limits are checked on the milliseconds, before the return conversion multiplies by 1000:
  // 1500 becomes 1500000 microseconds. Negative lengths fail.
  return std::chrono::milliseconds(requireIntWithin(map, key, 0, kLongestMillis));
}

QDateTime requireDateTime(const Json& map, std::string_view key) {
  const QString textValue = requireString(map, key);
  // Text with "Z" or an offset names a fixed instant; text without one is read as local time.
  // Either way the result is given in local time.
  const QDateTime parsed = QDateTime::fromString(textValue, Qt::ISODateWithMs);
  if (!parsed.isValid()) {
    throw JsonReadError(std::string(key), "not ISO-8601 date text: \"" + textValue.toStdString() + "\"");
  }
  return parsed.toLocalTime();
}

// Gives a pointer into `map`, or null for a missing key and for a stored null alike. A `map` that
// is no map still throws, as that is a wrong shape and not an absent value.
const Json* optionalValue(const Json& map, std::string_view key) {
  if (!map.is_object()) {
    throw JsonReadError(std::string(key), "expected a value inside a map, got " + typeName(map));
  }
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<QString> optionalString(const Json& map, std::string_view key) {
  const Json* v = optionalValue(map, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) wrongType(key, "text", *v);
  return QString::fromStdString(v->get<std::string>());
}

std::optional<std::int64_t> optionalInt(const Json& map, std::string_view key) {
  const Json* v = optionalValue(map, key);
  if (!v) return std::nullopt;
  return wholeValue(key, *v);
}

std::optional<int> optionalInt32(const Json& map, std::string_view key) {
  // Absence is settled first, so the require reader below can fail only on type or range, with the
  // same messages as for a required key.
  if (!optionalValue(map, key)) return std::nullopt;
  return requireInt32(map, key);
}

std::optional<std::int64_t> optionalIntWithin(const Json& map, std::string_view key, std::int64_t least,
                                              std::int64_t most) {
  if (!optionalValue(map, key)) return std::nullopt;
  return requireIntWithin(map, key, least, most);
}

std::optional<int> optionalInt32Within(const Json& map, std::string_view key, int least, int most) {
  if (!optionalValue(map, key)) return std::nullopt;
  return static_cast<int>(requireIntWithin(map, key, least, most));
}

std::optional<std::int64_t> optionalTicks(const Json& map, std::string_view key) {
  // The bounds are symmetric, so negative ticks are accepted.
  return optionalIntWithin(map, key, -kLargestTicks, kLargestTicks);
}

std::optional<double> optionalReal(const Json& map, std::string_view key, WholeNumbers whole) {
  const Json* v = optionalValue(map, key);
  if (!v) return std::nullopt;
  if (!acceptsReal(*v, whole)) wrongType(key, "a real number", *v);
  return v->get<double>();
}

std::optional<bool> optionalBool(const Json& map, std::string_view key) {
  const Json* v = optionalValue(map, key);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) wrongType(key, "a yes/no value", *v);
  return v->get<bool>();
}

std::optional<std::chrono::microseconds> optionalMillis(const Json& map, std::string_view key) {
  // An absent value passes through as empty; a present one must lie within the same limits as in
  // requireMillis().
  const auto ms = optionalIntWithin(map, key, 0, kLongestMillis);
  if (!ms) return std::nullopt;
  return std::chrono::milliseconds(*ms);
}

Json text(const QString& value) { return Json(value.toStdString()); }

// Empty is written as an explicit null, which the optional readers turn back into an empty result.
// The same holds for the overloads below.
Json orNull(const std::optional<QString>& value) { return value ? text(*value) : Json(nullptr); }

Json orNull(const std::optional<std::int64_t>& value) { return value ? Json(*value) : Json(nullptr); }

Json orNull(const std::optional<int>& value) { return value ? Json(*value) : Json(nullptr); }

Json orNull(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }

Json orNull(const std::optional<bool>& value) { return value ? Json(*value) : Json(nullptr); }

// 1999 microseconds give 1 and -1999 give -1, so anything finer than a millisecond is lost on a
// round trip.
Json millis(std::chrono::microseconds value) {
  // duration_cast truncates toward zero, as the stored form asks.
  return Json(static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(value).count()));
}

Json millisOrNull(const std::optional<std::chrono::microseconds>& value) {
  return value ? millis(*value) : Json(nullptr);
}

// Converting to UTC first makes the text end in "Z": noon at +02:00 is written as 10:00:00.000Z.
// requireDateTime() reads that back as the same instant, to the millisecond.
QString isoUtc(const QDateTime& value) { return value.toUTC().toString(Qt::ISODateWithMs); }

}  // namespace json_read
