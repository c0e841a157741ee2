/*
 * Converts EngineValue trees to tagged bytes and back. Writing is one recursive switch that
 * appends to a shared buffer. Reading goes through Reader, whose recursive value() takes a tag,
 * checks that the payload fits in what is left, and advances the caller's offset. Both directions
 * pad by position in the whole message, so a value must be read at the offset it was written at;
 * slicing it out of its message would shift the padding. readValue calls can be chained on one
 * offset, while decodeMessage also refuses leftover bytes.
 */
#include "engine/engine_standard_message_codec.h"

#include <cstring>
#include <limits>

#include <QtEndian>

namespace {

// Deeply nested input is refused rather than recursing without bound.
constexpr int maxDepth = 256;

// The argument's type decides how many bytes are written, so the casts at the call sites are part
// of the format: quint8(5) gives one byte, quint32(5) gives 05 00 00 00.
template <typename T>
void writeScalar(QByteArray& buffer, T value) {
  char bytes[sizeof(T)];
  qToLittleEndian(value, bytes);
  buffer.append(bytes, sizeof(T));
}

// Pads with zeros up to the next multiple of `alignment`, counted from the start of the buffer. A
// float64 in a new message has its tag at byte 0, seven zeros, then its payload at bytes 8 to 15.
void alignTo(QByteArray& buffer, int alignment) {
  const qsizetype mod = buffer.size() % alignment;
  if (mod != 0) {
    buffer.append(QByteArray(alignment - mod, '\0'));
  }
}

// The count goes before the padding, because its own length shifts the padding. Three int32 in a
// new message: tag at 0, count at 1, two zeros, elements at 4 to 15. Reader::array takes the same
// steps in the same order.
template <typename T>
void writeArray(QByteArray& buffer, const std::vector<T>& values) {
  EngineStandardMessageCodec::writeSize(buffer, quint32(values.size()));
  alignTo(buffer, sizeof(T));
  for (const T& v : values) {
    writeScalar(buffer, v);
  }
}

// Lives for one readValue call and holds only references to the caller's buffer and offset, so
// both must outlive it. The offset moves as parts are consumed and is not put back on failure.
class Reader {
 public:
  Reader(const QByteArray& buffer, qsizetype& offset, QString* error) : _buffer(buffer), _offset(offset), _error(error) {}

  // Keeps the first reason only: text already in the error string is not overwritten, so callers
  // need to pass an empty one. Returns false so that a failing check can return it directly.
  bool fail(const QString& why) {
    if (_error && _error->isEmpty()) {
      *_error = QString("%1 at byte %2").arg(why).arg(_offset);
    }
    return false;
  }

  // Compares with the bytes left instead of adding count to the offset, so a huge count from the
  // message cannot overflow the sum.
  bool has(qsizetype count) { return count >= 0 && _buffer.size() - _offset >= count; }

  template <typename T>
  bool scalar(T& out) {
    if (!has(sizeof(T))) {
      return fail("truncated value");
    }
    out = qFromLittleEndian<T>(_buffer.constData() + _offset);
    _offset += sizeof(T);
    return true;
  }

  // Mirror of writeSize. A first byte below 254 is the size itself; 254 and 255 announce a uint16
  // or a uint32. The bytes 254, 44, 1 read as 300.
  bool size(quint32& out) {
    quint8 first = 0;
    if (!scalar(first)) {
      return false;
    }
    if (first < 254) {
      out = first;
      return true;
    }
    if (first == 254) {
      quint16 s = 0;
      if (!scalar(s)) {
        return false;
      }
      out = s;
      return true;
    }
    return scalar(out);
  }

  // Skips padding without looking at its content; the bytes need not be zero.
  bool align(int alignment) {
    const qsizetype mod = _offset % alignment;
    if (mod != 0) {
      const qsizetype pad = alignment - mod;
      if (!has(pad)) {
        return fail("truncated padding");
      }
      _offset += pad;
    }
    return true;
  }

  bool bytes(quint32 count, QByteArray& out) {
    if (!has(count)) {
      return fail("truncated payload");
    }
    out = _buffer.mid(_offset, count);
    _offset += count;
    return true;
  }

  template <typename T>
  bool array(std::vector<T>& out) {
    quint32 count = 0;
    if (!size(count) || !align(sizeof(T))) {
      return false;
    }
    // The length is checked before the resize, so a forged count cannot make the vector larger
    // than the message can fill. It also means that the scalar reads in the loop cannot fail,
    // which is why their results are not looked at.
    if (!has(qsizetype(count) * qsizetype(sizeof(T)))) {
      return fail("truncated array");
    }
    out.resize(count);
    for (quint32 i = 0; i < count; ++i) {
      scalar(out[i]);
    }
    return true;
  }

  // Reads one value with everything nested in it. The top value has depth 0 and each list element,
  // map key or map entry is one deeper, so depth 256 is still read and 257 is refused. A failure
  // at any level gives up the whole tree; no partial list or map is returned.
  std::optional<EngineValue> value(int depth) {
    if (depth > maxDepth) {
      fail("nesting too deep");
      return std::nullopt;
    }
    quint8 tag = 0;
    if (!scalar(tag)) {
      return std::nullopt;
    }
    switch (tag) {
      case EngineStandardMessageCodec::tagNull:
        return EngineValue();
      case EngineStandardMessageCodec::tagTrue:
        return EngineValue(true);
      case EngineStandardMessageCodec::tagFalse:
        return EngineValue(false);
      case EngineStandardMessageCodec::tagInt32: {
        qint32 v = 0;
        return scalar(v) ? std::optional<EngineValue>(EngineValue(int(v))) : std::nullopt;
      }
      case EngineStandardMessageCodec::tagInt64: {
        qint64 v = 0;
        return scalar(v) ? std::optional<EngineValue>(EngineValue(std::int64_t(v))) : std::nullopt;
      }
      case EngineStandardMessageCodec::tagFloat64: {
        double v = 0;
        // The padding must be skipped before the number is read, and && keeps that order.
        return align(8) && scalar(v) ? std::optional<EngineValue>(EngineValue(v)) : std::nullopt;
      }
      case EngineStandardMessageCodec::tagString: {
        quint32 count = 0;
        QByteArray utf8;
        if (!size(count) || !bytes(count, utf8)) {
          return std::nullopt;
        }
        return EngineValue(QString::fromUtf8(utf8));
      }
      case EngineStandardMessageCodec::tagBytes: {
        quint32 count = 0;
        QByteArray data;
        if (!size(count) || !bytes(count, data)) {
          return std::nullopt;
        }
        return EngineValue(data);
      }
      case EngineStandardMessageCodec::tagInt32s: {
        std::vector<std::int32_t> v;
        return array(v) ? std::optional<EngineValue>(EngineValue(std::move(v))) : std::nullopt;
      }
      case EngineStandardMessageCodec::tagInt64s: {
        std::vector<std::int64_t> v;
        return array(v) ? std::optional<EngineValue>(EngineValue(std::move(v))) : std::nullopt;
      }
      case EngineStandardMessageCodec::tagFloat64s: {
        std::vector<double> v;
        return array(v) ? std::optional<EngineValue>(EngineValue(std::move(v))) : std::nullopt;
      }
      case EngineStandardMessageCodec::tagList: {
        quint32 count = 0;
        if (!size(count)) {
          return std::nullopt;
        }
        // Every element takes at least one byte, so a count beyond the rest is malformed.
        if (!has(count)) {
          fail("list longer than the message");
          return std::nullopt;
        }
        EngineList list;
        // Bounded by the check above: at most one slot is reserved for each byte left in the
        // message.
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
          std::optional<EngineValue> element = value(depth + 1);
          if (!element) {
            return std::nullopt;
          }
          list.push_back(std::move(*element));
        }
        return EngineValue(std::move(list));
      }
      case EngineStandardMessageCodec::tagMap: {
        quint32 count = 0;
        if (!size(count)) {
          return std::nullopt;
        }
        // An entry is a key and a value with at least a tag byte each, hence two bytes per entry.
        if (!has(qsizetype(count) * 2)) {
          fail("map longer than the message");
          return std::nullopt;
        }
        EngineMap map;
        for (quint32 i = 0; i < count; ++i) {
          std::optional<EngineValue> key = value(depth + 1);
          if (!key) {
            return std::nullopt;
          }
          std::optional<EngineValue> entry = value(depth + 1);
          if (!entry) {
            return std::nullopt;
          }
          // Entries are appended in message order and a repeated key is kept, so writing the map
          // again gives the same sequence.
          map.insert(std::move(*key), std::move(*entry));
        }
        return EngineValue(std::move(map));
      }
      default:
        fail(QString("unknown type %1").arg(tag));
        return std::nullopt;
    }
  }

 private:
  const QByteArray& _buffer;
  qsizetype& _offset;
  QString* _error;
};

}  // namespace

// Picks the shortest of the three forms: 253 takes one byte, 254 takes three (254, 254, 0) and
// 65536 takes five. 254 and 255 cannot stand for themselves in one byte, since they mark the
// longer forms.
void EngineStandardMessageCodec::writeSize(QByteArray& buffer, quint32 size) {
  if (size < 254) {
    writeScalar(buffer, quint8(size));
  } else if (size <= 0xffff) {
    writeScalar(buffer, quint8(254));
    writeScalar(buffer, quint16(size));
  } else {
    writeScalar(buffer, quint8(255));
    writeScalar(buffer, size);
  }
}

// Appends at the end of the buffer, whatever is already there, and pads relative to the buffer's
// start. The getIf results are dereferenced unchecked because type() has just named the
// alternative held.
void EngineStandardMessageCodec::writeValue(QByteArray& buffer, const EngineValue& value) {
  switch (value.type()) {
    case EngineValue::Type::null:
      writeScalar(buffer, quint8(tagNull));
      break;
    case EngineValue::Type::boolean:
      writeScalar(buffer, quint8(*value.getIf<bool>() ? tagTrue : tagFalse));
      break;
    case EngineValue::Type::int32:
      writeScalar(buffer, quint8(tagInt32));
      writeScalar(buffer, qint32(*value.getIf<std::int32_t>()));
      break;
    case EngineValue::Type::int64:
      // The held type decides, not the magnitude: a 5 stored as int64 takes nine bytes, as int32
      // five.
      writeScalar(buffer, quint8(tagInt64));
      writeScalar(buffer, qint64(*value.getIf<std::int64_t>()));
      break;
    case EngineValue::Type::float64:
      writeScalar(buffer, quint8(tagFloat64));
      alignTo(buffer, 8);
      writeScalar(buffer, *value.getIf<double>());
      break;
    case EngineValue::Type::string: {
      // The size counts UTF-8 bytes, not characters, so it has to be taken after the conversion:
      // "é" is written as 7, 2, C3, A9.
      const QByteArray utf8 = value.getIf<QString>()->toUtf8();
      writeScalar(buffer, quint8(tagString));
      writeSize(buffer, quint32(utf8.size()));
      buffer.append(utf8);
      break;
    }
    case EngineValue::Type::bytes: {
      const QByteArray& bytes = *value.getIf<QByteArray>();
      writeScalar(buffer, quint8(tagBytes));
      writeSize(buffer, quint32(bytes.size()));
      buffer.append(bytes);
      break;
    }
    case EngineValue::Type::int32s:
      writeScalar(buffer, quint8(tagInt32s));
      writeArray(buffer, *value.getIf<std::vector<std::int32_t>>());
      break;
    case EngineValue::Type::int64s:
      writeScalar(buffer, quint8(tagInt64s));
      writeArray(buffer, *value.getIf<std::vector<std::int64_t>>());
      break;
    case EngineValue::Type::float64s:
      writeScalar(buffer, quint8(tagFloat64s));
      writeArray(buffer, *value.getIf<std::vector<double>>());
      break;
    case EngineValue::Type::list: {
      const EngineList& list = *value.getIf<EngineList>();
      writeScalar(buffer, quint8(tagList));
      writeSize(buffer, quint32(list.size()));
      for (const EngineValue& element : list) {
        writeValue(buffer, element);
      }
      break;
    }
    case EngineValue::Type::map: {
      const EngineMap& map = *value.getIf<EngineMap>();
      writeScalar(buffer, quint8(tagMap));
      writeSize(buffer, quint32(map.size()));
      for (const auto& [k, v] : map.entries()) {
        writeValue(buffer, k);
        writeValue(buffer, v);
      }
      break;
    }
  }
}

std::optional<EngineValue> EngineStandardMessageCodec::readValue(const QByteArray& buffer, qsizetype& offset,
                                                                 QString* error) {
  return Reader(buffer, offset, error).value(0);
}

QByteArray EngineStandardMessageCodec::encodeMessage(const EngineValue& value) {
  QByteArray buffer;
  writeValue(buffer, value);
  return buffer;
}

std::optional<EngineValue> EngineStandardMessageCodec::decodeMessage(const QByteArray& message, QString* error) {
  qsizetype offset = 0;
  // A fresh string, because Reader keeps text it finds there. It also leaves the caller's `error`
  // untouched on success.
  QString why;
  std::optional<EngineValue> value = readValue(message, offset, &why);
  if (value && offset != message.size()) {
    why = QString("%1 bytes after the value").arg(message.size() - offset);
    value.reset();
  }
  if (!value && error) {
    *error = why;
  }
  return value;
}
