#include "widgets/terminal/terminal_input_guard.h"

#include <algorithm>
#include <utility>

#include <QChar>
#include <QList>
#include <QString>

namespace {

constexpr char kGuardCancel = 0x18;
const QByteArray kGuardReplacement = QByteArrayLiteral("\xEF\xBF\xBD");
// Sets a private mode that does not exist: no effect but the emulator's check of the cursor.
const QByteArray kGuardCursorInside = QByteArrayLiteral("\x1b[?0h");

bool isGuardIntermediate(unsigned char c) { return c >= 0x20 && c <= 0x2F; }
bool isGuardFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool isGuardLeader(unsigned char c) { return c >= 0x3C && c <= 0x3F; }
bool isGuardParameterByte(unsigned char c) { return (c >= '0' && c <= '9') || c == ';' || c == ':'; }

// Writing past the line's end on and off (DECAWM), to write a repeat's copies within the line.
const QByteArray kGuardWrapOff = QByteArrayLiteral("\x1b[?7l");
const QByteArray kGuardWrapOn = QByteArrayLiteral("\x1b[?7h");
// The most characters the emulator keeps in one cell: a base and its marks.
constexpr int kGuardGlyphPoints = 6;

// Joins the character before it in one cell (a mark, a format character, a Hangul vowel or
// final). Only which characters a repeat copies depends on it, never what is safe.
bool guardJoinsGlyph(char32_t c) {
  if (c >= 0x1160 && c <= 0x11FF) return true;
  switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
      return true;
    default:
      return false;
  }
}

QByteArray utf8OfGuardSpacingMark(char32_t c) { return QString::fromUcs4(&c, 1).toUtf8(); }

struct GuardParameter {
  QByteArray digits;
  char separator = 0;  // the ';' or ':' after it, none for the last
};

QList<GuardParameter> guardParameters(const QByteArray& text) {
  QList<GuardParameter> parameters{GuardParameter{}};
  for (const char c : text) {
    if (c == ';' || c == ':') {
      parameters.last().separator = c;
      parameters.append(GuardParameter{});
    } else {
      parameters.last().digits.append(c);
    }
  }
  return parameters;
}

// A value the emulator can count with: without leading zeros, no larger than the limit.
QByteArray guardBoundedValue(const QByteArray& digits) {
  qsizetype first = 0;
  while (first < digits.size() - 1 && digits[first] == '0') ++first;
  const QByteArray value = digits.mid(first);
  if (value.size() > 4 || value.toInt() > TerminalInputGuard::kMaxParameterValue) {
    return QByteArray::number(TerminalInputGuard::kMaxParameterValue);
  }
  return value;
}

QByteArray guardJoinedParameters(const QList<GuardParameter>& parameters, qsizetype from, qsizetype to) {
  QByteArray text;
  for (qsizetype i = from; i < to; ++i) {
    if (!parameters[i].digits.isEmpty()) text += guardBoundedValue(parameters[i].digits);
    if (i + 1 < to) text += parameters[i].separator ? parameters[i].separator : ';';
  }
  return text;
}

// A colour sequence too long for the emulator as several that each fit, cut only between its
// attributes: a group of sub-parameters ("38:2::0:0:0") and the old colour form ("38;2;0;0;0")
// stay together; a single attribute too long for any sequence is left out.
QList<QByteArray> guardSplitAttributes(const QList<GuardParameter>& parameters) {
  // Attributes as [from, to) ranges of parameters.
  QList<std::pair<qsizetype, qsizetype>> attributes;
  for (qsizetype i = 0; i < parameters.size();) {
    qsizetype end = i + 1;
    while (end <= parameters.size() - 1 && parameters[end - 1].separator == ':') ++end;
    const QByteArray& value = parameters[i].digits;
    if (end == i + 1 && (value == "38" || value == "48" || value == "58") && end < parameters.size()) {
      const QByteArray& kind = parameters[end].digits;
      if (kind == "5") end = std::min(parameters.size(), end + 2);
      if (kind == "2") end = std::min(parameters.size(), end + 4);
    }
    attributes.append({i, end});
    i = end;
  }
  QList<QByteArray> sequences;
  qsizetype start = -1;
  qsizetype count = 0;
  qsizetype last = -1;
  auto close = [&] {
    if (start >= 0) sequences.append(guardJoinedParameters(parameters, start, last));
    start = -1;
    count = 0;
  };
  for (const auto& [from, to] : attributes) {
    const qsizetype size = to - from;
    if (size > TerminalInputGuard::kMaxParameters) continue;
    // Only neighbours share a sequence: a left-out attribute in between splits it.
    if (count + size > TerminalInputGuard::kMaxParameters || (start >= 0 && from != last)) close();
    if (start < 0) start = from;
    count += size;
    last = to;
  }
  close();
  return sequences;
}

}  // namespace

QByteArray TerminalInputGuard::filter(const QByteArray& chunk) {
  QByteArray out;
  out.reserve(chunk.size() + 16);
  for (const char c : chunk) _byte(static_cast<unsigned char>(c), out);
  return out;
}

void TerminalInputGuard::setColumns(int columns) { _columns = std::max(1, columns); }

QByteArray TerminalInputGuard::interrupt() {
  const bool underWay = _parse != Parse::normal;
  _character.clear();
  _characterLength = 0;
  _csi.clear();
  _escapeIntermediates.clear();
  _parse = Parse::normal;
  return underWay ? QByteArray(1, kGuardCancel) : QByteArray();
}

void TerminalInputGuard::_byte(unsigned char c, QByteArray& out) {
  // NUL and DEL: the emulator skips them wherever they come.
  if (c == 0x00 || c == 0x7F) return;
  if (c == 0x18 || c == 0x1A || c == 0x1B) {
    // CAN and SUB end any sequence or string; ESC starts an escape (and ends a control
    // sequence). A character cut by them is dropped: the emulator then never holds half of one.
    _character.clear();
    _characterLength = 0;
    _csi.clear();
    _escapeIntermediates.clear();
    if (c != 0x1B) {
      _parse = Parse::normal;
    } else {
      _parse = _parse == Parse::string ? Parse::escapeInString : Parse::escape;
    }
    out += static_cast<char>(c);
    return;
  }
  if (c == 0x07 && _parse == Parse::string) {
    // BEL ends a string, though not right after an ESC in it.
    _parse = Parse::normal;
    out += static_cast<char>(c);
    return;
  }
  if (c < 0x20) {
    // A control character acts at once, even inside a sequence, and the sequence goes on.
    _character.clear();
    _characterLength = 0;
    out += static_cast<char>(c);
    return;
  }
  switch (_parse) {
    case Parse::escapeInString:
      if (c == '\\') {
        // The string terminator.
        _parse = Parse::normal;
        out += static_cast<char>(c);
        return;
      }
      // Anything else leaves the string: the escape reads on as one outside it.
      _parse = Parse::escape;
      _escaped(c, out);
      return;
    case Parse::escape:
      _escaped(c, out);
      return;
    case Parse::csi:
      _csiByte(c, out);
      return;
    case Parse::string:
      out += static_cast<char>(c);
      return;
    case Parse::normal:
      _text(c, out);
      return;
  }
}

void TerminalInputGuard::_escaped(unsigned char c, QByteArray& out) {
  // The emulator starts a string or a control sequence on these whatever intermediate bytes
  // came before them.
  if (c == 'P' || c == ']') {
    _parse = Parse::string;
    out += static_cast<char>(c);
    return;
  }
  if (c == '[') {
    _parse = Parse::csi;
    _csi.clear();
    _csiOverlong = false;
    _csiInIntermediates = false;
    out += static_cast<char>(c);
    return;
  }
  if (isGuardIntermediate(c)) {
    if (_escapeIntermediates.size() < kMaxSequenceBytes) _escapeIntermediates += static_cast<char>(c);
    out += static_cast<char>(c);
    return;
  }
  // Double-height and double-width lines: the emulator draws them past the line's end in a
  // narrow terminal. A CAN in place of the final byte makes it forget the escape.
  if (_escapeIntermediates == "#" && (c == '3' || c == '4' || c == '6')) {
    _parse = Parse::normal;
    out += kGuardCancel;
    return;
  }
  out += static_cast<char>(c);
  // Any other byte up to 0x7E ends the escape: ESC and a letter of 0x40 to 0x5F with nothing
  // between is the 8-bit control 0x40 higher (ESC X, ESC ^ and ESC _ too: no strings here).
  // A byte above it is skipped and the escape goes on.
  if (c > 0x7E) return;
  _parse = Parse::normal;
  if (!_escapeIntermediates.isEmpty()) return;
  // A full reset writes past the line's end again (the emulator keeps the last character).
  if (c == 'c') _autowrap = true;
  // A cursor saved before the terminal got smaller comes back outside it, and the emulator
  // writes there. A control sequence that changes nothing makes it bring the cursor inside.
  if (c == '8') out += kGuardCursorInside;
}

void TerminalInputGuard::_text(unsigned char c, QByteArray& out) {
  if (_characterLength > 0) {
    if (c >= 0x80 && c < 0xC0) {
      _character += static_cast<char>(c);
      _codePoint = (_codePoint << 6) | (c & 0x3F);
      if (_character.size() == _characterLength) _finishCharacter(out);
      return;
    }
    // Cut short: the emulator shows a replacement for it and reads this byte afresh.
    _dropCharacter(out);
  }
  if (c < 0x80) {
    out += static_cast<char>(c);
    _printed(QByteArray(1, static_cast<char>(c)), false);
    return;
  }
  if (c < 0xC0 || c >= 0xFE) {
    out += kGuardReplacement;
    _printed(kGuardReplacement, false);
    return;
  }
  _characterLength = c >= 0xFC ? 6 : c >= 0xF8 ? 5 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  _codePoint = c & (0x7F >> _characterLength);
  _character = QByteArray(1, static_cast<char>(c));
}

void TerminalInputGuard::_finishCharacter(QByteArray& out) {
  const char32_t c = _codePoint;
  const int length = _characterLength;
  const bool overlong = (length == 2 && c < 0x80) || (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
  if (length > 4 || overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) {
    out += kGuardReplacement;
    _printed(kGuardReplacement, false);
  } else if (c >= 0x80 && c <= 0x9F) {
    // A C1 control written as text: left out.
  } else if (c >= 0x302A && c <= 0x302F) {
    // Tone marks the emulator joins to the character before yet counts two columns wide, so
    // the cell grows past the line. They have no form of their own that stands apart: left out.
  } else if (c == 0x3099 || c == 0x309A) {
    // The kana sound marks, joined and counted wide like the tone marks above: they go on as
    // their spacing forms (U+309B, U+309C), each in a cell of its own.
    const QByteArray spacing = utf8OfGuardSpacingMark(c + 2);
    out += spacing;
    _printed(spacing, false);
  } else {
    out += _character;
    _printed(_character, guardJoinsGlyph(c));
  }
  _character.clear();
  _characterLength = 0;
}

void TerminalInputGuard::_dropCharacter(QByteArray& out) {
  _character.clear();
  _characterLength = 0;
  out += kGuardReplacement;
  _printed(kGuardReplacement, false);
}

void TerminalInputGuard::_printed(const QByteArray& character, bool joins) {
  if (joins && !_lastGlyph.isEmpty()) {
    if (_lastGlyphPoints >= kGuardGlyphPoints) return;
    _lastGlyph += character;
    ++_lastGlyphPoints;
    return;
  }
  _lastGlyph = character;
  _lastGlyphPoints = 1;
}

QByteArray TerminalInputGuard::_repeated(const QByteArray& countDigits) const {
  if (_lastGlyph.isEmpty()) return {};
  // As the emulator counts: none or 0 is once. More than the line holds would only be cut off.
  const int asked = countDigits.isEmpty() ? 1 : guardBoundedValue(countDigits).toInt();
  const int copies = std::clamp(asked, 1, _columns);
  // The copies stop at the line's end, as the emulator's own repeat does: all but the last are
  // written without wrapping, so the surplus lands on the last column; the last then leaves the
  // cursor where text leaves it.
  if (copies == 1 || !_autowrap) return _lastGlyph.repeated(copies);
  return kGuardWrapOff + _lastGlyph.repeated(copies - 1) + kGuardWrapOn + _lastGlyph;
}

void TerminalInputGuard::_csiByte(unsigned char c, QByteArray& out) {
  const bool leaderOnly =
      std::all_of(_csi.cbegin(), _csi.cend(), [](char b) { return isGuardLeader(static_cast<unsigned char>(b)); });
  bool keeps = false;
  if (isGuardFinal(c)) {
    _endCsi(c, out);
    return;
  }
  if (isGuardIntermediate(c)) {
    _csiInIntermediates = true;
    keeps = true;
  } else if (!_csiInIntermediates && ((isGuardLeader(c) && leaderOnly && !_csiOverlong) || isGuardParameterByte(c))) {
    keeps = true;
  }
  if (!keeps) {
    // Not a control sequence after all: the emulator drops it with this byte.
    out += kGuardCancel;
    _csi.clear();
    _parse = Parse::normal;
    return;
  }
  if (_csi.size() >= kMaxSequenceBytes) {
    _csiOverlong = true;
    return;
  }
  _csi += static_cast<char>(c);
}

void TerminalInputGuard::_endCsi(unsigned char final, QByteArray& out) {
  const QByteArray body = _csi;
  const bool overlong = _csiOverlong;
  _csi.clear();
  _parse = Parse::normal;
  if (overlong) {
    out += kGuardCancel;
    return;
  }
  qsizetype at = 0;
  while (at < body.size() && isGuardLeader(static_cast<unsigned char>(body[at]))) ++at;
  const QByteArray leader = body.left(at);
  qsizetype end = at;
  while (end < body.size() && isGuardParameterByte(static_cast<unsigned char>(body[end]))) ++end;
  QList<GuardParameter> parameters = guardParameters(body.mid(at, end - at));
  const QByteArray intermediates = body.mid(end);
  const bool plain = leader.isEmpty() && intermediates.isEmpty();

  // Left and right margins: the emulator does not keep the right one within the line.
  if (plain && final == 's' && parameters.size() >= 2 && !parameters[1].digits.isEmpty() &&
      guardBoundedValue(parameters[1].digits).toInt() > _columns) {
    parameters[1].digits = QByteArray::number(_columns);
  }
  // A repeat goes on as the text it stands for: the emulator's own repeat loops for ever after a
  // character it draws zero wide and writes past the line after a wide one, and which those are
  // is its own table's business. The introducer went on already; a CAN makes the emulator forget it.
  if (plain && final == 'b') {
    out += kGuardCancel;
    out += _repeated(parameters[0].digits);
    return;
  }
  if (parameters.size() <= kMaxParameters) {
    // The emulator reads only the first mode of a private mode set or reset.
    if (leader == "?" && intermediates.isEmpty() && (final == 'h' || final == 'l') && !parameters[0].digits.isEmpty() &&
        guardBoundedValue(parameters[0].digits) == "7") {
      _autowrap = final == 'h';
    }
    out += leader + guardJoinedParameters(parameters, 0, parameters.size()) + intermediates + static_cast<char>(final);
    return;
  }
  out += kGuardCancel;
  if (plain && final == 'm') {
    for (const QByteArray& attributes : guardSplitAttributes(parameters)) out += "\x1b[" + attributes + 'm';
  }
}
