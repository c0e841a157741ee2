#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// The one JSON layer of the records. ordered_json keeps the key order the records write and
// keeps whole and real numbers apart (200.0 stays real), which QJsonObject would not.
using Json = nlohmann::ordered_json;

namespace json_read {

// A record could not be read: a required key is missing or a key holds a value of another type.
// `path` names the key, dotted through nested records ("inputInfo.streams[1].width").
class JsonReadError : public std::runtime_error {
 public:
  JsonReadError(std::string path, std::string problem);

  const std::string& path() const { return _path; }
  const std::string& problem() const { return _problem; }
  // The same error seen from the enclosing record: `parent` is put in front of the path.
  JsonReadError under(std::string_view parent) const;

 private:
  std::string _path;
  std::string _problem;
};

// The deepest nesting of lists and maps a stored document or probe report may have: deeper
// documents are damage, and the recursive readers and writers of a value would run out of stack.
inline constexpr int kDeepestNesting = 64;
// The longest time a record holds (30 days, in milliseconds); longer and negative times are damage.
inline constexpr std::int64_t kLongestMillis = 30LL * 24 * 60 * 60 * 1000;
// The largest stream tick count: the panels show ticks as milliseconds, which must still fit
// in microseconds.
inline constexpr std::int64_t kLargestTicks = std::numeric_limits<std::int64_t>::max() / 1000;

// Parses a stored document or a probe report. Malformed text, and nesting deeper than
// kDeepestNesting, fail with Json::parse_error (a Json::exception).
Json parseDocument(std::string_view text);

// Whether a real-number key also takes a whole number (older writers printed 100.0 as 100).
enum class WholeNumbers { rejected, accepted };

// Fails unless `value` is a JSON object; `what` names the record in the error.
void requireObjectValue(const Json& value, std::string_view what);

// Required keys: missing, null or another type fails with a JsonReadError naming the key.
QString requireString(const Json& map, std::string_view key);
std::int64_t requireInt(const Json& map, std::string_view key);
// A whole number that must also fit an int.
int requireInt32(const Json& map, std::string_view key);
// A whole number within least..most (both included); outside it fails as out of range.
std::int64_t requireIntWithin(const Json& map, std::string_view key, std::int64_t least, std::int64_t most);
double requireReal(const Json& map, std::string_view key, WholeNumbers whole = WholeNumbers::rejected);
// A real number of at least 0 (sizes and lengths).
double requireNonNegativeReal(const Json& map, std::string_view key, WholeNumbers whole = WholeNumbers::rejected);
bool requireBool(const Json& map, std::string_view key);
const Json& requireObject(const Json& map, std::string_view key);
const Json& requireArray(const Json& map, std::string_view key);
// Whole milliseconds, 0..kLongestMillis, as a duration.
std::chrono::microseconds requireMillis(const Json& map, std::string_view key);
// ISO-8601 text, returned in local time; text that is not ISO-8601 fails too.
QDateTime requireDateTime(const Json& map, std::string_view key);

// Optional keys: missing or null gives nothing; a present value of another type fails.
std::optional<QString> optionalString(const Json& map, std::string_view key);
std::optional<std::int64_t> optionalInt(const Json& map, std::string_view key);
std::optional<int> optionalInt32(const Json& map, std::string_view key);
std::optional<std::int64_t> optionalIntWithin(const Json& map, std::string_view key, std::int64_t least,
                                              std::int64_t most);
std::optional<int> optionalInt32Within(const Json& map, std::string_view key, int least, int most);
// A stream's tick count: within -kLargestTicks..kLargestTicks.
std::optional<std::int64_t> optionalTicks(const Json& map, std::string_view key);
std::optional<double> optionalReal(const Json& map, std::string_view key,
                                   WholeNumbers whole = WholeNumbers::rejected);
std::optional<bool> optionalBool(const Json& map, std::string_view key);
std::optional<std::chrono::microseconds> optionalMillis(const Json& map, std::string_view key);
// The value under `key`, or nullptr when it is missing or null (any type).
const Json* optionalValue(const Json& map, std::string_view key);

// Runs `read` and, when it fails, names the failing key as a child of `parent`.
template <class F>
auto nested(std::string_view parent, F&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const JsonReadError& e) {
    throw e.under(parent);
  }
}

// Writing: absent values become null, durations whole milliseconds (truncated).
Json text(const QString& value);
Json orNull(const std::optional<QString>& value);
Json orNull(const std::optional<std::int64_t>& value);
Json orNull(const std::optional<int>& value);
Json orNull(const std::optional<double>& value);
Json orNull(const std::optional<bool>& value);
Json millis(std::chrono::microseconds value);
Json millisOrNull(const std::optional<std::chrono::microseconds>& value);
// UTC, ISO-8601 with milliseconds and the zone letter Z: 2024-01-31T23:30:00.000Z.
QString isoUtc(const QDateTime& value);

}  // namespace json_read
