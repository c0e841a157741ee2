/*
 * Pins the binary message format from both sides: values are encoded and read back, compared with
 * fixed bytes, and malformed input must be refused with an error text. A value is a tag byte and,
 * where needed, a payload; sizes take one, three or five bytes, and numbers are little-endian.
 * Floats and the elements of number arrays are padded to a multiple of their size, counted from
 * the start of the message. The method codec builds on this: a call is a name and then its
 * arguments, and a reply is an envelope whose first byte tells success from error.
 */
#include <cmath>
#include <limits>

#include <QByteArray>

#include <gtest/gtest.h>

#include "engine/engine_standard_message_codec.h"
#include "engine/engine_standard_method_codec.h"

namespace {

// fromHex skips characters that are not hex digits, so the spaces in the byte strings only group
// them by field.
QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

struct NamedValue {
  const char* name;
  EngineValue value;
};

// The C++ type of each initializer picks the kind of value, so 0 is an int32 while std::int64_t(7)
// stays an int64. NaN is left out because it does not equal itself and would fail the comparison;
// it has its own test.
std::vector<NamedValue> everyKindOfValue() {
  return {
      {"null", EngineValue()},
      {"true", true},
      {"false", false},
      {"int32 zero", 0},
      {"int32 min", std::numeric_limits<std::int32_t>::min()},
      {"int32 max", std::numeric_limits<std::int32_t>::max()},
      {"int64 small", std::int64_t(7)},
      {"int64 min", std::numeric_limits<std::int64_t>::min()},
      {"int64 max", std::numeric_limits<std::int64_t>::max()},
      {"float64", 3.25},
      {"float64 negative zero", -0.0},
      {"float64 infinity", std::numeric_limits<double>::infinity()},
      {"float64 tiny", std::numeric_limits<double>::denorm_min()},
      {"empty string", QString("")},
      {"ascii string", "hello"},
      {"non-ASCII string", QString::fromUtf8("Ünïcödé 日本語 🎬")},
      {"path with spaces", QString::fromUtf8("/home/ana/My Videos/clip (1) – été.mp4")},
      {"empty bytes", QByteArray()},
      {"bytes", QByteArray("\x00\x01\xff", 3)},
      {"int32 array", std::vector<std::int32_t>{1, -2, 3}},
      {"empty int32 array", std::vector<std::int32_t>{}},
      {"int64 array", std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::max(), -1}},
      {"float64 array", std::vector<double>{0.5, -1.25, 1e300}},
      {"empty list", EngineList{}},
      {"empty map", EngineMap{}},
      {"list of every scalar", EngineList{EngineValue(), true, 1, std::int64_t(2), 3.5, "s"}},
      {"nested lists", EngineList{EngineList{EngineList{1}, EngineList{}}, EngineList{"x"}}},
      {"nested maps", EngineMap{{"outer", EngineMap{{"inner", EngineMap{{"leaf", 1.5}}}}}, {"n", EngineValue()}}},
      {"map with non-string keys", EngineMap{{1, "one"}, {EngineValue(), "null"}, {2.5, EngineList{true}}}},
      {"list of maps with arrays", EngineList{EngineMap{{"a", std::vector<double>{1.0}}}, EngineMap{{"b", QByteArray("z")}}}},
  };
}

}  // namespace

TEST(StandardMessageCodec, EveryKindOfValueSurvivesARoundTrip) {
  for (const NamedValue& c : everyKindOfValue()) {
    const QByteArray encoded = EngineStandardMessageCodec::encodeMessage(c.value);
    QString error;
    const std::optional<EngineValue> decoded = EngineStandardMessageCodec::decodeMessage(encoded, &error);
    // Ends the test before *decoded is read without a value.
    ASSERT_TRUE(decoded.has_value()) << c.name << ": " << error.toStdString();
    EXPECT_EQ(*decoded, c.value) << c.name;
    // Checks the kind as well as the value: an int64 7 must not come back as an int32 7.
    EXPECT_EQ(decoded->type(), c.value.type()) << c.name;
  }
}

TEST(StandardMessageCodec, NotANumberSurvivesARoundTrip) {
  const auto decoded = EngineStandardMessageCodec::decodeMessage(
      EngineStandardMessageCodec::encodeMessage(std::numeric_limits<double>::quiet_NaN()));
  // The type is settled first, because getIf's result is dereferenced on the next line.
  ASSERT_TRUE(decoded && decoded->is<double>());
  EXPECT_TRUE(std::isnan(*decoded->getIf<double>()));
}

TEST(StandardMessageCodec, LengthsAtEachPrefixBoundaryUseTheCompactForm) {
  struct Case {
    int length;
    QByteArray prefix;
  };
  // Up to 253 the size is a single byte. From 254 to 65535 it is fe and two bytes, so 254 gives fe
  // fe00; from 65536 it is ff and four bytes, so 0x10000 gives ff 00000100.
  const std::vector<Case> cases = {
      {0, hex("00")},         {1, hex("01")},         {253, hex("fd")},
      {254, hex("fe fe00")},  {255, hex("feff00")},   {0xffff, hex("feffff")},
      {0x10000, hex("ff00000100")},
  };
  for (const Case& c : cases) {
    // The letter "a" is one byte in UTF-8, so the character count equals the byte count in the
    // size.
    const QString text(c.length, QChar('a'));
    const QByteArray encoded = EngineStandardMessageCodec::encodeMessage(text);
    // Starts at offset 1 to skip the tag.
    EXPECT_EQ(encoded.mid(1, c.prefix.size()), c.prefix) << c.length;
    // For length 254 this is 1 + 3 + 254 = 258 bytes; a longer size form than needed would show up
    // here.
    EXPECT_EQ(encoded.size(), 1 + c.prefix.size() + c.length) << c.length;
    EXPECT_EQ(EngineStandardMessageCodec::decodeMessage(encoded), EngineValue(text)) << c.length;

    // The parentheses ask for c.length null elements; this shows that lists count elements with
    // the same size rule as strings.
    const EngineList list(c.length, EngineValue());
    const QByteArray encodedList = EngineStandardMessageCodec::encodeMessage(list);
    EXPECT_EQ(encodedList.mid(1, c.prefix.size()), c.prefix) << "list " << c.length;
    EXPECT_EQ(EngineStandardMessageCodec::decodeMessage(encodedList), EngineValue(list)) << "list " << c.length;
  }
}

TEST(StandardMessageCodec, NonAsciiStringLengthCountsUtf8Bytes) {
  // "é" is two bytes, "日" three.
  EXPECT_EQ(EngineStandardMessageCodec::encodeMessage(QString::fromUtf8("é日")), hex("07 05 c3a9 e697a5"));
}

TEST(StandardMessageCodec, FloatAfterAnOddOffsetIsAlignedToEightBytes) {
  // List tag, count, then a float's tag at offset 2: the payload starts at offset 8.
  const EngineValue value = EngineList{1.5};
  const QByteArray encoded = EngineStandardMessageCodec::encodeMessage(value);
  // The tags and count fill offsets 0 to 2, five zero bytes fill 3 to 7, and the float starts at
  // 8.
  EXPECT_EQ(encoded, hex("0c01 06 0000000000 000000000000f83f"));
  EXPECT_EQ(EngineStandardMessageCodec::decodeMessage(encoded), value);

  // Every offset from 0 to 8: what precedes the float changes, the float still reads back.
  for (int pad = 0; pad < 9; ++pad) {
    // The array behind the float is a second check on padding: its tag and count follow an aligned
    // float, so its elements need six bytes of padding for each pad.
    const EngineValue shifted = EngineList{QString(pad, 'x'), -2.75, std::vector<double>{1.0, 2.0}};
    const QByteArray bytes = EngineStandardMessageCodec::encodeMessage(shifted);
    // List tag, count, string tag and string size come first, then the text. With pad 3 the
    // float's tag is at 7 and its payload needs no padding; with pad 4 the tag is at 8 and seven
    // bytes are skipped.
    const qsizetype floatTag = 1 + 1 + 1 + 1 + pad;
    EXPECT_EQ(bytes.at(floatTag), char(6)) << pad;
    EXPECT_EQ(EngineStandardMessageCodec::decodeMessage(bytes), shifted) << pad;
  }
}

TEST(StandardMessageCodec, GoldenByteVectors) {
  struct Case {
    const char* name;
    EngineValue value;
    QByteArray bytes;
  };
  // Fixed bytes catch a change made alike in encoder and decoder, which a round trip would let
  // through. Padding differs by kind: int32 array elements start at a multiple of 4, int64 and
  // float64 ones at a multiple of 8, while a single int64 follows its tag directly.
  const std::vector<Case> cases = {
      {"null", EngineValue(), hex("00")},
      {"true", true, hex("01")},
      {"false", false, hex("02")},
      {"int32", 1, hex("03 01000000")},
      {"negative int32", -2, hex("03 feffffff")},
      {"int64", std::int64_t(0x100000000LL), hex("04 0000000001000000")},
      {"float64", 1.5, hex("06 00000000000000 000000000000f83f")},
      {"string", "hi", hex("07 02 6869")},
      {"bytes", QByteArray("\x01\x02", 2), hex("08 02 0102")},
      {"int32 array", std::vector<std::int32_t>{1, 2}, hex("09 02 0000 01000000 02000000")},
      {"int64 array", std::vector<std::int64_t>{1}, hex("0a 01 000000000000 0100000000000000")},
      {"float64 array", std::vector<double>{1.0}, hex("0b 01 000000000000 000000000000f03f")},
      {"list", EngineList{1, "a"}, hex("0c 02 03 01000000 07 01 61")},
      {"map", EngineMap{{"k", EngineValue()}}, hex("0d 01 07 01 6b 00")},
  };
  for (const Case& c : cases) {
    // Compares spaced hex text so that a failure prints readable bytes.
    EXPECT_EQ(EngineStandardMessageCodec::encodeMessage(c.value).toHex(' '), c.bytes.toHex(' ')) << c.name;
    // Decodes the written bytes, not the encoder's output, so each direction is tested by itself.
    EXPECT_EQ(EngineStandardMessageCodec::decodeMessage(c.bytes), c.value) << c.name;
  }
}

TEST(StandardMessageCodec, MalformedMessagesAreRefused) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  // Most cases end before the size or count they announce; the huge list asks for 4294967295
  // elements with no bytes behind them. Tag 05 is refused even though a payload follows it, and a
  // complete value with a byte after it is refused too, because a message holds exactly one value.
  const std::vector<Case> cases = {
      {"empty", QByteArray()},
      {"unknown tag", hex("63")},
      {"large-int tag", hex("05 01 31")},
      {"truncated int32", hex("03 0100")},
      {"truncated int64", hex("04 01000000")},
      {"float without padding", hex("06 000000f83f")},
      {"string longer than message", hex("07 05 6869")},
      {"truncated two-byte size", hex("07 fe 01")},
      {"list longer than message", hex("0c 03 00 00")},
      {"huge list count", hex("0c ff ffffffff")},
      {"map missing a value", hex("0d 01 07 01 6b")},
      {"int32 array truncated", hex("09 02 0000 01000000")},
      {"bytes after the value", hex("00 00")},
  };
  for (const Case& c : cases) {
    QString error;
    EXPECT_FALSE(EngineStandardMessageCodec::decodeMessage(c.bytes, &error).has_value()) << c.name;
    // A refusal has to give a reason, not just an empty result.
    EXPECT_FALSE(error.isEmpty()) << c.name;
  }
}

// Decoding nested lists by unlimited recursion would use up the stack, so depth must end in an
// ordinary error.
TEST(StandardMessageCodec, DeepNestingIsRefusedNotOverflowed) {
  QByteArray bytes;
  for (int i = 0; i < 100000; ++i) {
    // Each pair opens a list of one element, which is the next list.
    bytes.append(hex("0c01"));
  }
  // Completes the innermost list with a null, so the message is well formed and only its depth can
  // be at fault.
  bytes.append(hex("00"));
  QString error;
  EXPECT_FALSE(EngineStandardMessageCodec::decodeMessage(bytes, &error).has_value());
  EXPECT_TRUE(error.contains("nesting")) << error.toStdString();
}

TEST(StandardMethodCodec, CallIsTheNameThenTheArguments) {
  const auto& codec = EngineStandardMethodCodec::instance();
  // Name "m" ends at offset 3, the float's tag sits at 3 and its payload is aligned to 8.
  const QByteArray encoded = codec.encodeMethodCall(EngineMethodCall("m", 1.0));
  // Alignment counts from the start of the whole call, not of the arguments: four padding bytes
  // here, where the same float alone would need seven.
  EXPECT_EQ(encoded.toHex(' '), hex("07 01 6d 06 00000000 000000000000f03f").toHex(' '));
  EXPECT_EQ(codec.decodeMethodCall(encoded), EngineMethodCall("m", 1.0));
}

TEST(StandardMethodCodec, CallsSurviveARoundTrip) {
  const auto& codec = EngineStandardMethodCodec::instance();
  // Covers missing arguments, an empty name and an array behind a name. The last name takes five
  // bytes in UTF-8, so the array's count is at offset 8 and seven padding bytes bring its elements
  // to 16.
  const std::vector<EngineMethodCall> calls = {
      EngineMethodCall("openedWithFile"),
      EngineMethodCall("onFileDropped", EngineMap{{"filepath", QString::fromUtf8("/tmp/a b/é.mp4")}}),
      EngineMethodCall("", EngineList{}),
      EngineMethodCall(QString::fromUtf8("ünï"), std::vector<double>{1, 2}),
  };
  for (const EngineMethodCall& call : calls) {
    EXPECT_EQ(codec.decodeMethodCall(codec.encodeMethodCall(call)), call) << call.method().toStdString();
  }
}

TEST(StandardMethodCodec, MalformedCallsAreRefused) {
  const auto& codec = EngineStandardMethodCodec::instance();
  // In turn: no bytes, a number in place of the name, no arguments value, a byte after the
  // arguments, and a name of nine bytes with only two left.
  const std::vector<QByteArray> cases = {
      QByteArray(), hex("03 01000000 00"), hex("07 01 6d"), hex("07 01 6d 00 00"), hex("07 09 6d 00"),
  };
  for (const QByteArray& bytes : cases) {
    QString error;
    EXPECT_FALSE(codec.decodeMethodCall(bytes, &error).has_value()) << bytes.toHex().toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
}

TEST(StandardMethodCodec, EnvelopesCarrySuccessErrorOrNotImplemented) {
  const auto& codec = EngineStandardMethodCodec::instance();
  EXPECT_EQ(codec.encodeSuccessEnvelope("ok"), hex("00 07 02 6f6b"));
  // After 01 come code, message and details, each as a full value; empty details are still
  // written, as the null 00.
  EXPECT_EQ(codec.encodeErrorEnvelope("E", "msg", {}), hex("01 07 01 45 07 03 6d7367 00"));

  EXPECT_EQ(codec.decodeEnvelope(hex("00 07 02 6f6b")), EngineMethodResponse::success("ok"));
  EXPECT_EQ(codec.decodeEnvelope(codec.encodeErrorEnvelope("E", "msg", EngineList{1})),
            EngineMethodResponse::failure(EngineError{"E", "msg", EngineList{1}}));
  EXPECT_EQ(codec.decodeEnvelope(codec.encodeErrorEnvelope("E", QString(), {})),
            EngineMethodResponse::failure(EngineError{"E", QString(), {}}));
  // Some senders add a stack trace after the details.
  EXPECT_EQ(codec.decodeEnvelope(hex("01 07 01 45 00 00 07 01 74")),
            EngineMethodResponse::failure(EngineError{"E", QString(), {}}));
  // An empty reply has no envelope byte at all and is valid: it means that nobody handled the
  // call.
  EXPECT_EQ(codec.decodeEnvelope(QByteArray()), EngineMethodResponse::notImplemented());
}

TEST(StandardMethodCodec, MalformedEnvelopesAreRefused) {
  const auto& codec = EngineStandardMethodCodec::instance();
  // In turn: an unknown first byte, success without a value, success with a byte too many, an
  // error with only its code, a number as the code, and a number as the message.
  const std::vector<QByteArray> cases = {
      hex("02 00"), hex("00"), hex("00 00 00"), hex("01 07 01 45"), hex("01 03 01000000 00 00"), hex("01 07 01 45 03 01000000 00"),
  };
  for (const QByteArray& bytes : cases) {
    QString error;
    EXPECT_FALSE(codec.decodeEnvelope(bytes, &error).has_value()) << bytes.toHex().toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
}
