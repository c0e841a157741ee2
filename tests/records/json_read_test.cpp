/*
 * Checks reading typed values out of parsed JSON, writing values back, and parsing whole documents
 * under a nesting limit. Failures are part of the contract: the getters throw JsonReadError, whose
 * text names the path of the key, while a document that cannot be parsed throws the JSON library's
 * own parse_error. Tables of failing reads go through one shared helper that compares the full
 * message, so a change of wording in the reader shows up here.
 */
#include "utils/json_read.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "records/probe_json.h"

using namespace json_read;

namespace {

// A read that must fail, and the message it must fail with.
struct JsonReadFailure {
  const char* name;
  // The lambdas capture the test's local map by reference, so they must run before that test
  // returns.
  std::function<void()> read;
  const char* message;
};

// A read that returns normally is recorded and the loop goes on, but an exception other than
// JsonReadError leaves the helper and skips the remaining cases.
void expectJsonReadFailures(const std::vector<JsonReadFailure>& cases) {
  for (const JsonReadFailure& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << c.name;
    } catch (const JsonReadError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

}  // namespace

// Kinds are not converted into each other: 3 is no real and 2.5 no whole number. A missing key and
// a null value both fail, but with different messages.
TEST(JsonRead, RequiredGettersNameTheKeyOnMissingNullOrWrongType) {
  const Json map = Json::parse(R"({"text": "a", "whole": 3, "real": 2.5, "flag": true, "nothing": null,
                                   "list": [], "map": {}, "big": 3000000000})");
  EXPECT_EQ(requireString(map, "text"), "a");
  EXPECT_EQ(requireInt(map, "whole"), 3);
  EXPECT_EQ(requireReal(map, "real"), 2.5);
  EXPECT_TRUE(requireBool(map, "flag"));
  EXPECT_TRUE(requireArray(map, "list").is_array());
  EXPECT_TRUE(requireObject(map, "map").is_object());

  // The value 3000000000 is a valid 64-bit number and fails only in the 32-bit getter, whose
  // largest value is 2147483647.
  expectJsonReadFailures({
      {"missing", [&] { requireString(map, "absent"); }, R"(JSON key "absent": missing (expected text))"},
      {"null", [&] { requireString(map, "nothing"); }, R"(JSON key "nothing": expected text, got null)"},
      {"whole for text", [&] { requireString(map, "whole"); }, R"(JSON key "whole": expected text, got a whole number)"},
      {"real for whole", [&] { requireInt(map, "real"); }, R"(JSON key "real": expected a whole number, got a real number)"},
      {"whole for real", [&] { requireReal(map, "whole"); }, R"(JSON key "whole": expected a real number, got a whole number)"},
      {"text for bool", [&] { requireBool(map, "text"); }, R"(JSON key "text": expected a yes/no value, got text)"},
      {"int out of range", [&] { requireInt32(map, "big"); }, R"(JSON key "big": whole number out of range: 3000000000)"},
      {"not a map", [&] { requireString(Json::array(), "x"); }, R"(JSON key "x": expected text inside a map, got a list)"},
  });
}

// The parser keeps 100 as an integer and 100.0 as a floating-point value, so equal amounts differ
// in kind and the first needs the explicit permission.
TEST(JsonRead, WholeNumbersPassAsRealsOnlyWhenAsked) {
  const Json map = Json::parse(R"({"w": 100, "r": 100.0})");
  EXPECT_THROW(requireReal(map, "w"), JsonReadError);
  EXPECT_EQ(requireReal(map, "w", WholeNumbers::accepted), 100.0);
  EXPECT_EQ(optionalReal(map, "w", WholeNumbers::accepted), 100.0);
  EXPECT_EQ(requireReal(map, "r"), 100.0);
}

// Only absence and null count as "nothing". A present value of the wrong kind still throws, so bad
// data is not mistaken for a field left out.
TEST(JsonRead, OptionalGettersGiveNothingForMissingOrNullButFailOnWrongType) {
  const Json map = Json::parse(R"({"n": null, "t": "x", "i": 7})");
  EXPECT_FALSE(optionalString(map, "absent").has_value());
  EXPECT_FALSE(optionalString(map, "n").has_value());
  EXPECT_EQ(optionalString(map, "t"), QStringLiteral("x"));
  EXPECT_EQ(optionalInt32(map, "i"), 7);
  EXPECT_EQ(optionalMillis(map, "i"), std::chrono::milliseconds(7));
  EXPECT_THROW(optionalInt(map, "t"), JsonReadError);
  EXPECT_THROW(optionalBool(map, "i"), JsonReadError);
}

// Each nested call puts its own name in front as the exception passes through it: "inner" becomes
// "list[2].inner", then "outer.list[2].inner".
TEST(JsonRead, NestedReadsPrefixThePathOfTheFailingKey) {
  try {
    nested("outer", [] { return nested("list[2]", [] { return requireInt(Json::object(), "inner"); }); });
    ADD_FAILURE();
  } catch (const JsonReadError& e) {
    EXPECT_EQ(e.path(), "outer.list[2].inner");
  }
  try {
    nested("streams[0]", [] {
      // This check gets a bare value and knows no key, so the path is the surrounding name alone,
      // with no trailing dot.
      requireObjectValue(Json(3), "stream");
      return 0;
    });
    ADD_FAILURE();
  } catch (const JsonReadError& e) {
    EXPECT_EQ(e.path(), "streams[0]");
    EXPECT_STREQ(e.what(), R"(JSON key "streams[0]": expected stream as a map, got a whole number)");
  }
}

// All three texts mean one instant: 01:30 at +02:00 is 23:30 UTC the day before. QDateTime
// compares instants, so the test holds in any time zone, and an ignored offset would show.
TEST(JsonRead, DatesReadInLocalTimeAndWriteInUtc) {
  const Json map = Json::parse(R"({"a": "2024-01-31T23:30:00.000Z", "b": "2024-02-01T01:30:00+02:00",
                                   "c": "2024-01-31T23:30:00Z", "bad": "yesterday"})");
  const QDateTime a = requireDateTime(map, "a");
  EXPECT_EQ(a.timeSpec(), Qt::LocalTime);
  EXPECT_EQ(a, requireDateTime(map, "b"));
  EXPECT_EQ(a, requireDateTime(map, "c"));
  EXPECT_EQ(isoUtc(a), "2024-01-31T23:30:00.000Z");
  EXPECT_THROW(requireDateTime(map, "bad"), JsonReadError);
}

TEST(JsonWrite, AbsentValuesAreNullAndDurationsWholeMilliseconds) {
  EXPECT_TRUE(orNull(std::optional<QString>()).is_null());
  // The ".0" must survive writing, since a plain 200 would be read back as a whole number and
  // refused by requireReal by default.
  EXPECT_EQ(orNull(std::optional<double>(200.0)).dump(), "200.0");
  EXPECT_EQ(orNull(std::optional<int>(200)).dump(), "200");
  EXPECT_EQ(millis(std::chrono::microseconds(1999)).dump(), "1");
  // Durations are cut toward zero; rounding down would give -2.
  EXPECT_EQ(millis(std::chrono::microseconds(-1999)).dump(), "-1");
  EXPECT_TRUE(millisOrNull(std::nullopt).is_null());
  // The text is stored as UTF-8, where this one character takes two bytes.
  EXPECT_EQ(text(QStringLiteral("é")).get<std::string>(), "\xc3\xa9");
}

// The first two values are 2^64 - 1 and 2^63, both above the largest signed 64-bit number.
// 9300000000000000 ms fits, but times 1000 it is about 9.3e18 microseconds, past the limit of
// about 9.22e18.
TEST(JsonRead, NumbersOutsideTheirRangeAreRefusedNotWrappedOrOverflowed) {
  const Json map = Json::parse(R"({"huge": 18446744073709551615, "above": 9223372036854775808,
                                   "overflowingMs": 9300000000000000, "thirtyDays": 2592000000,
                                   "thirtyDaysAndOne": 2592000001, "negative": -5, "ticks": 8589934592,
                                   "tooManyTicks": 9300000000000000, "tooFewTicks": -9300000000000000,
                                   "zeroSize": 0, "negativeSize": -1.5})");
  // The limit itself is accepted: 30 * 86400 * 1000 = 2592000000, and one more is refused below.
  EXPECT_EQ(requireMillis(map, "thirtyDays"), std::chrono::milliseconds(kLongestMillis));
  // Ticks are not held to the thirty-day limit: 8589934592 is 2^33, above both that limit and the
  // 32-bit range.
  EXPECT_EQ(optionalTicks(map, "ticks"), 8589934592);
  // Zero is the smallest size allowed. It is written without a fraction, so it needs the
  // permission for whole numbers, unlike -1.5, which fails for its sign.
  EXPECT_EQ(requireNonNegativeReal(map, "zeroSize", WholeNumbers::accepted), 0.0);

  expectJsonReadFailures({
      {"above the signed range (read back as -1)", [&] { requireInt(map, "huge"); },
       R"(JSON key "huge": whole number out of range: 18446744073709551615)"},
      {"one above the signed range", [&] { optionalInt(map, "above"); },
       R"(JSON key "above": whole number out of range: 9223372036854775808)"},
      {"milliseconds that overflow microseconds", [&] { requireMillis(map, "overflowingMs"); },
       R"(JSON key "overflowingMs": whole number out of range: 9300000000000000)"},
      {"a time past thirty days", [&] { optionalMillis(map, "thirtyDaysAndOne"); },
       R"(JSON key "thirtyDaysAndOne": whole number out of range: 2592000001)"},
      {"a negative time", [&] { requireMillis(map, "negative"); },
       R"(JSON key "negative": whole number out of range: -5)"},
      {"too many ticks", [&] { optionalTicks(map, "tooManyTicks"); },
       R"(JSON key "tooManyTicks": whole number out of range: 9300000000000000)"},
      {"too few ticks", [&] { optionalTicks(map, "tooFewTicks"); },
       R"(JSON key "tooFewTicks": whole number out of range: -9300000000000000)"},
      {"a negative size", [&] { requireNonNegativeReal(map, "negativeSize"); },
       R"(JSON key "negativeSize": expected a size of at least 0, got -1.500000)"},
  });
}

namespace {

// `depth` lists (or maps under the key "a") inside each other around a 1.
std::string jsonReadNested(int depth, bool maps) {
  // Built with loops rather than recursion, so 60,000 levels cost only memory. A depth of 2 with
  // maps gives {"a":{"a":1}}.
  std::string text;
  for (int i = 0; i < depth; ++i) text += maps ? R"({"a":)" : "[";
  text += "1";
  text += std::string(static_cast<std::size_t>(depth), maps ? '}' : ']');
  return text;
}

}  // namespace

// The limit is inclusive: kDeepestNesting levels parse and one more is refused, for lists and maps
// alike. The 60,000-level rows matter because handling each level by recursion could exhaust the
// stack, so the refusal must come before that.
TEST(JsonParse, DocumentsNestedDeeperThanTheLimitAreRefusedNotACrash) {
  // The texts can be compared directly because dump() without an indent writes no spaces, just
  // like the builder.
  EXPECT_EQ(parseDocument(jsonReadNested(kDeepestNesting, false)).dump(), jsonReadNested(kDeepestNesting, false));
  EXPECT_TRUE(parseDocument(jsonReadNested(kDeepestNesting, true)).is_object());
  const struct {
    const char* name;
    std::string text;
    const char* problem;
  } cases[] = {
      {"one list too deep", jsonReadNested(kDeepestNesting + 1, false), "nested deeper than 64 levels"},
      {"one map too deep", jsonReadNested(kDeepestNesting + 1, true), "nested deeper than 64 levels"},
      {"60,000 lists", jsonReadNested(60000, false), "nested deeper than 64 levels"},
      {"60,000 maps", jsonReadNested(60000, true), "nested deeper than 64 levels"},
      {"cut short", R"({"a": [1, 2)", "parse error"},
  };
  for (const auto& c : cases) {
    try {
      parseDocument(c.text);
      ADD_FAILURE() << c.name;
    } catch (const Json::parse_error& e) {
      // Searches for a part of the message, because the library adds details such as an error id
      // and a position around it.
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << c.name << ": " << e.what();
    }
  }
}
