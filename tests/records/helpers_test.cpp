/*
 * Checks small helpers for durations, byte counts, geometry, colours, identifiers and fixed gaps
 * against literal expected values. Where a test loops over a table, the input is streamed into the
 * failure text so that the failing row can be told. Apart from the duration builder used by the
 * formatting tests, the tests share nothing and need no order.
 */
#include "utils/helpers.h"

#include <chrono>
#include <stdexcept>

#include <memory>

#include <QWidget>

#include <gtest/gtest.h>

#include "records/probe_json.h"
#include "widgets/size_box.h"

using namespace std::chrono;
using DurationExtension::fmt;

namespace {

// The cast cuts toward zero, so a product just below a whole microsecond loses one. The tests
// using this look at whole seconds only, where that does not show.
microseconds hms(int h, int m, double s) {
  return hours(h) + minutes(m) + microseconds(static_cast<long long>(s * 1e6));
}

}  // namespace

// Hours are not wrapped into days, so 125 hours stay 125. The 59:59.999 row guards the boundary:
// rounding up would give 01:00:00.
TEST(DurationFormat, ClockFormShowsHoursOnlyFromOneHourOnAndTruncates) {
  const struct {
    microseconds duration;
    const char* text;
  } cases[] = {
      {microseconds(0), "00:00"},
      {hms(0, 59, 59), "59:59"},
      {hms(1, 0, 0), "01:00:00"},
      {hms(1, 2, 3), "01:02:03"},
      {hms(0, 4, 5), "04:05"},
      {hms(125, 0, 0), "125:00:00"},
      {milliseconds(65900), "01:05"},  // 65.9 s: seconds are cut, never rounded
      {hms(0, 59, 59.999), "59:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmt(c.duration), c.text) << c.duration.count();
}

// This is a remainder, not a total: 2 min 5.9 s is 125.9 s, 120 of them belong to the minutes, and
// the 0.9 is cut.
TEST(DurationFormat, SecondsIsTheSecondWithinTheMinute) {
  EXPECT_EQ(DurationExtension::seconds(hms(0, 2, 5.9)), 5);
  EXPECT_EQ(DurationExtension::seconds(hms(3, 0, 59)), 59);
  EXPECT_EQ(DurationExtension::seconds(microseconds(0)), 0);
}

// Parts count from the right, so "90" is seconds alone and may exceed 59. Unreadable parts count 0
// instead of failing, so "a:b:c" and a real zero give the same result.
TEST(ParseDuration, ReadsHoursMinutesAndFractionalSeconds) {
  const struct {
    const char* text;
    microseconds expected;
  } cases[] = {
      {"90", seconds(90)},
      {"1:30", seconds(90)},
      {"01:00:00.5", hours(1) + milliseconds(500)},
      {"a:b:c", microseconds(0)},
      {"", microseconds(0)},
      {"9:1:2:3", hours(1) + minutes(2) + seconds(3)},  // parts before the last three are ignored
      {"1.5:30", seconds(30)},                           // minutes that are not whole count 0
      {"0.0000005", microseconds(1)},                    // a tie goes away from zero
      {"0.0000004", microseconds(0)},
      {"-0.0000005", microseconds(-1)},
      {"12.3456785", microseconds(12345679)},
  };
  for (const auto& c : cases) {
    const auto parsed = parseDuration(QString::fromLatin1(c.text));
    // Must be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->count(), c.expected.count()) << c.text;
  }
}

// 1e300 is a finite double, but as microseconds it is far beyond a 64-bit count, so it must give
// nothing rather than be converted.
TEST(ParseDuration, NonFiniteSecondsGiveNull) {
  EXPECT_FALSE(parseDuration("inf").has_value());
  EXPECT_FALSE(parseDuration("1:nan").has_value());
  EXPECT_FALSE(parseDuration("1e300").has_value());
}

TEST(SpeedyDuration, DividesWholeMillisecondsAndRoundsHalvesAwayFromZero) {
  EXPECT_EQ(calculateSpeedyDuration(seconds(10), 2), seconds(5));
  EXPECT_EQ(calculateSpeedyDuration(seconds(10), 0.25), seconds(40));
  EXPECT_EQ(calculateSpeedyDuration(seconds(10), 3), milliseconds(3333));
  EXPECT_EQ(calculateSpeedyDuration(milliseconds(5), 2), milliseconds(3));  // 2.5 goes up
  // Shows the order of steps: 1.999 ms is cut to 1 before the division, while rounding at the end
  // alone would give 2.
  EXPECT_EQ(calculateSpeedyDuration(microseconds(1999), 1), milliseconds(1));  // whole ms first
}

TEST(SpeedyDuration, FactorOfZeroOrBelowThrowsWithTheMessage) {
  for (double factor : {0.0, -1.0}) {
    try {
      calculateSpeedyDuration(seconds(1), factor);
      // Reached only if the call returned. An exception of another type passes the catch below and
      // fails the test through gtest.
      ADD_FAILURE() << "no throw for " << factor;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "Speed factor must be greater than 0");
    }
  }
}

// Old colons are dropped and new ones placed by digit count, so "1:2" becomes "12". Digits past
// the sixth stay in the last group.
TEST(DurationInputFormatter, PlacesColonsAfterSecondAndFourthDigit) {
  const struct {
    const char* typed;
    const char* shown;
  } cases[] = {
      {"123456", "12:34:56"}, {"1:2", "12"},         {"1234567", "12:34:567"},
      {"12:34", "12:34"},     {"ab1c2:3", "12:3"},   {"", ""},
      {"1", "1"},             {"::", ""},
  };
  DurationInputFormatter formatter;
  for (const auto& c : cases) {
    // The old text and the incoming cursor 0 have no bearing on the result: the text comes from
    // the new value and the cursor lands at its end.
    const auto out = formatter.formatEditUpdate({"old", 1}, {QString::fromLatin1(c.typed), 0});
    EXPECT_EQ(out.text, c.shown) << c.typed;
    EXPECT_EQ(out.cursor, out.text.size()) << c.typed;
  }
}

// The unit is chosen before rounding: 1048575 bytes are just under 1 MB, so they stay in KB and
// show as 1024.00.
TEST(FormatBytes, TwoDecimalsWithTheLargestFittingUnit) {
  const struct {
    long long bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},
      {-5, "0 B"},
      {1, "1.00 B"},
      {512, "512.00 B"},
      {1023, "1023.00 B"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {1048575, "1024.00 KB"},
      {1048576, "1.00 MB"},
      {1152, "1.13 KB"},  // exactly 1.125: halfway goes up (printf would give 1.12)
      {1044, "1.02 KB"},  // 1.01953125
      {1073741824, "1.00 GB"},
      {1099511627776LL, "1.00 TB"},
      {1125899906842624LL, "1024.00 TB"},  // 1024^5 and more stay in TB
  };
  for (const auto& c : cases) EXPECT_EQ(formatBytes(c.bytes), c.text) << c.bytes;
}

// The smaller scale factor wins: 1280/1920 is about 0.67 and 1280/1080 about 1.19, so the height
// becomes 1080 * 1280/1920 = 720.
TEST(Geometry, ResizeWithRatioFitsInsideTheBox) {
  EXPECT_EQ(resizeWithRatio(QSizeF(1920, 1080), QSizeF(1280, 1280)), QSizeF(1280, 720));
  EXPECT_EQ(resizeWithRatio(QSizeF(100, 50), QSizeF(400, 400)), QSizeF(400, 200));  // may grow
}

// The ratio is width over height. For 2, a height of 1080 would need a width of 2160, so the width
// stays and the height drops to 1920/2 = 960.
TEST(Geometry, AdjustAspectRatioKeepsTheLimitingSide) {
  EXPECT_EQ(adjustAspectRatio(QSizeF(1920, 1080), 1), QSizeF(1080, 1080));
  EXPECT_EQ(adjustAspectRatio(QSizeF(1920, 1080), 2), QSizeF(1920, 960));
}

// Each axis has its own factor, so proportions may change: 200 * 500/1000 = 100, but 100 * 100/500
// = 20.
TEST(Geometry, RelativeSmallSizeScalesPerAxis) {
  EXPECT_EQ(getRelativeSmallSize(QSizeF(1000, 500), QSizeF(500, 100), QSizeF(200, 100)), QSizeF(100, 20));
}

TEST(Geometry, InnerRectOffsetCentres) {
  EXPECT_EQ(getInnerRectOffset(QSizeF(100, 100), QSizeF(40, 20)), QPointF(30, 40));
}

// With eight digits the alpha comes first, so "#80ff0000" is half-transparent red; shorter forms
// get alpha FF.
TEST(Colours, FromHexAcceptsThreeSixOrEightDigits) {
  const struct {
    const char* text;
    bool valid;
    QRgb argb;
  } cases[] = {
      {"fff", true, 0xFFFFFFFF},       {"#FFF", true, 0xFFFFFFFF},     {"#12345", false, 0},
      {"#00000000", true, 0x00000000}, {"#80ff0000", true, 0x80FF0000}, {"007AFF", true, 0xFF007AFF},
      {"#abc", true, 0xFFAABBCC},      {"##fff", false, 0},            {"#ggg", false, 0},
      {"", false, 0},
      {"#FFFFFF\n", false, 0},
  };
  for (const auto& c : cases) {
    const auto colour = colorFromHex(QString::fromLatin1(c.text));
    // Stops the test on a mismatch, so the dereference below never meets an empty optional.
    ASSERT_EQ(colour.has_value(), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(colour->rgba(), c.argb) << c.text;
    }
  }
}

TEST(Colours, ToHexIsUpperCaseWithoutAlpha) {
  EXPECT_EQ(colorToHex(QColor::fromRgba(0xFF0000FF)), "#0000FF");
  // The alpha 80 is lost here, so a colour does not survive a round trip through both functions.
  EXPECT_EQ(colorToHex(*colorFromHex("#80FF0000")), "#FF0000");
  EXPECT_EQ(colorToHex(QColor::fromRgba(0xFF0a0b0c)), "#0A0B0C");
}

// Stricter than colorFromHex, which takes "#FFF", "#80FF0000" and "00FF00"; here they are refused.
TEST(Colours, PaddingTextsAreBlurOrSixDigitHex) {
  for (const char* text : {"blur", "#00ff00", "#A0B1C2"}) {
    EXPECT_TRUE(isPaddingColorText(QString::fromLatin1(text))) << text;
  }
  // Anything else could change the filter graph it is spliced into.
  for (const char* text : {"", "Blur", "#FFF", "#80FF0000", "00FF00", "#00FF00;[0:v]null",
                           "red", "#00FF00\n", "blur:1"}) {
    EXPECT_FALSE(isPaddingColorText(QString::fromLatin1(text))) << text;
  }
}

TEST(Identifiers, AreVersionFourUuidTexts) {
  const QString a = createUuidV4();
  const QString b = createUuidV4();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.size(), 36);
  // Index 14 opens the third group (8 + 1 + 4 + 1 characters precede it), where a UUID holds its
  // version digit.
  EXPECT_EQ(a.at(14), QLatin1Char('4'));
  EXPECT_FALSE(a.startsWith(QLatin1Char('{')));
}

// Equal minimum and maximum keep a layout from stretching or squeezing the gap. Creating a QWidget
// needs an existing QApplication.
TEST(SizeBox, GivesFixedGaps) {
  std::unique_ptr<QWidget> w(SizeBox::w(12));
  std::unique_ptr<QWidget> h(SizeBox::h(7));
  EXPECT_EQ(w->minimumWidth(), 12);
  EXPECT_EQ(w->maximumWidth(), 12);
  EXPECT_EQ(h->minimumHeight(), 7);
  EXPECT_EQ(h->maximumHeight(), 7);
}
