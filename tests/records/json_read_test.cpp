#include "utils/json_read.h"

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "records/probe_json.h"

using namespace json_read;

TEST(JsonRead, RequiredGettersNameTheKeyOnMissingNullOrWrongType) {
  const Json map = Json::parse(R"({"text": "a", "whole": 3, "real": 2.5, "flag": true, "nothing": null,
                                   "list": [], "map": {}, "big": 3000000000})");
  EXPECT_EQ(requireString(map, "text"), "a");
  EXPECT_EQ(requireInt(map, "whole"), 3);
  EXPECT_EQ(requireReal(map, "real"), 2.5);
  EXPECT_TRUE(requireBool(map, "flag"));
  EXPECT_TRUE(requireArray(map, "list").is_array());
  EXPECT_TRUE(requireObject(map, "map").is_object());

  const struct {
    const char* name;
    std::function<void()> read;
    const char* message;
  } cases[] = {
      {"missing", [&] { requireString(map, "absent"); }, R"(JSON key "absent": missing (expected text))"},
      {"null", [&] { requireString(map, "nothing"); }, R"(JSON key "nothing": expected text, got null)"},
      {"whole for text", [&] { requireString(map, "whole"); }, R"(JSON key "whole": expected text, got a whole number)"},
      {"real for whole", [&] { requireInt(map, "real"); }, R"(JSON key "real": expected a whole number, got a real number)"},
      {"whole for real", [&] { requireReal(map, "whole"); }, R"(JSON key "whole": expected a real number, got a whole number)"},
      {"text for bool", [&] { requireBool(map, "text"); }, R"(JSON key "text": expected a yes/no value, got text)"},
      {"int out of range", [&] { requireInt32(map, "big"); }, R"(JSON key "big": whole number out of range: 3000000000)"},
      {"not a map", [&] { requireString(Json::array(), "x"); }, R"(JSON key "x": expected text inside a map, got a list)"},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << c.name;
    } catch (const JsonReadError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.name;
    }
  }
}

TEST(JsonRead, WholeNumbersPassAsRealsOnlyWhenAsked) {
  const Json map = Json::parse(R"({"w": 100, "r": 100.0})");
  EXPECT_THROW(requireReal(map, "w"), JsonReadError);
  EXPECT_EQ(requireReal(map, "w", WholeNumbers::accepted), 100.0);
  EXPECT_EQ(optionalReal(map, "w", WholeNumbers::accepted), 100.0);
  EXPECT_EQ(requireReal(map, "r"), 100.0);
}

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

TEST(JsonRead, NestedReadsPrefixThePathOfTheFailingKey) {
  try {
    nested("outer", [] { return nested("list[2]", [] { return requireInt(Json::object(), "inner"); }); });
    ADD_FAILURE();
  } catch (const JsonReadError& e) {
    EXPECT_EQ(e.path(), "outer.list[2].inner");
  }
  try {
    nested("streams[0]", [] {
      requireObjectValue(Json(3), "stream");
      return 0;
    });
    ADD_FAILURE();
  } catch (const JsonReadError& e) {
    EXPECT_EQ(e.path(), "streams[0]");
    EXPECT_STREQ(e.what(), R"(JSON key "streams[0]": expected stream as a map, got a whole number)");
  }
}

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
  EXPECT_EQ(orNull(std::optional<double>(200.0)).dump(), "200.0");
  EXPECT_EQ(orNull(std::optional<int>(200)).dump(), "200");
  EXPECT_EQ(millis(std::chrono::microseconds(1999)).dump(), "1");
  EXPECT_EQ(millis(std::chrono::microseconds(-1999)).dump(), "-1");
  EXPECT_TRUE(millisOrNull(std::nullopt).is_null());
  EXPECT_EQ(text(QStringLiteral("é")).get<std::string>(), "\xc3\xa9");
}
