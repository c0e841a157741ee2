#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "engine/engine_value.h"

// The binary "standard message codec": one type byte per value, then its payload in little-endian
// order. Sizes use the compact prefix (one byte below 254, 254 + uint16, 255 + uint32); float64
// payloads and typed arrays are aligned to their element size, counted from the start of the
// message.
class EngineStandardMessageCodec {
 public:
  enum Tag : quint8 {
    tagNull = 0,
    tagTrue = 1,
    tagFalse = 2,
    tagInt32 = 3,
    tagInt64 = 4,
    tagFloat64 = 6,
    tagString = 7,
    tagBytes = 8,
    tagInt32s = 9,
    tagInt64s = 10,
    tagFloat64s = 11,
    tagList = 12,
    tagMap = 13,
  };

  // Appends one value to a message being written.
  static void writeValue(QByteArray& buffer, const EngineValue& value);
  static void writeSize(QByteArray& buffer, quint32 size);

  // Reads one value at `offset` and moves `offset` past it. On malformed input returns nullopt
  // and sets `error` (offset is then unspecified).
  static std::optional<EngineValue> readValue(const QByteArray& buffer, qsizetype& offset, QString* error);

  // A whole message holding exactly one value.
  static QByteArray encodeMessage(const EngineValue& value);
  static std::optional<EngineValue> decodeMessage(const QByteArray& message, QString* error = nullptr);
};
