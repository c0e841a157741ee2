#pragma once

#include <QByteArray>

// Stands between a program's output and the terminal emulator (libvterm 0.1.4, which crashes or
// hangs on some ordinary input) and passes on only what that emulator handles safely:
// - a control sequence (CSI) holds at most kMaxParameters parameters, each at most
//   kMaxParameterValue: a longer colour sequence (SGR) goes on as several that each fit, any
//   other longer or overlong one is dropped, larger values are cut down;
// - a repeat (REP, "CSI b") never reaches it: it goes on as copies of the last character
//   passed (with its marks), as many as asked but no more than the line holds, stopping at the
//   line's end as the emulator's repeat does; nothing when no character came yet (the emulator
//   loops for ever on a repeat of a zero-wide character and writes past the line with a wide one);
// - text is valid UTF-8 without C1 controls (the emulator gives those a negative width), and
//   without the eight marks it joins to a character yet counts two columns wide (U+302A-302F,
//   U+3099-309A), which grow a cell past the line: the kana sound marks go on as their spacing
//   forms, the tone marks are left out;
// - no double-width or double-height lines, and a right margin within the line (the emulator
//   writes past the line's end with them).
// It follows the emulator's own parser, byte by byte and state by state (escape, control
// sequence, string, escape inside a string), so it finds sequences where the emulator does,
// however the output is split into chunks. Plain data, one per emulator.
class TerminalInputGuard {
 public:
  static constexpr int kMaxParameters = 16;
  static constexpr int kMaxParameterValue = 9999;
  // A control sequence longer than this is dropped whole.
  static constexpr int kMaxSequenceBytes = 512;

  // What may go to the emulator from the next chunk of output. The unfinished end of a control
  // sequence or of a character is held back until its rest arrives.
  QByteArray filter(const QByteArray& chunk);
  // Bytes that end whatever the emulator is in the middle of, so that a sequence of our own can
  // follow; what was held back is dropped. Empty when nothing is under way.
  QByteArray interrupt();
  // The terminal's width, which a right margin may not pass.
  void setColumns(int columns);

 private:
  // The emulator parser's states: a DCS or OSC is a string until BEL or ESC \; an ESC inside one
  // either ends it (with \) or starts what it starts elsewhere.
  enum class Parse { normal, escape, csi, string, escapeInString };

  void _byte(unsigned char c, QByteArray& out);
  void _escaped(unsigned char c, QByteArray& out);
  void _text(unsigned char c, QByteArray& out);
  void _finishCharacter(QByteArray& out);
  void _dropCharacter(QByteArray& out);
  void _csiByte(unsigned char c, QByteArray& out);
  void _endCsi(unsigned char final, QByteArray& out);
  // A character went on as text; `joins` when it joins the one before in its cell.
  void _printed(const QByteArray& character, bool joins);
  // The text a repeat with this count stands for.
  QByteArray _repeated(const QByteArray& countDigits) const;

  Parse _parse = Parse::normal;
  // The intermediate bytes that followed the ESC being read.
  QByteArray _escapeIntermediates;
  // The control sequence's bytes after its introducer, while it is read.
  QByteArray _csi;
  bool _csiOverlong = false;
  bool _csiInIntermediates = false;
  // The UTF-8 character being read, its length and its code point so far.
  QByteArray _character;
  int _characterLength = 0;
  char32_t _codePoint = 0;
  // The last character printed, with the marks that joined it, as the emulator repeats it; and
  // whether the emulator writes past the line's end (DECAWM), as the program last set it.
  QByteArray _lastGlyph;
  int _lastGlyphPoints = 0;
  bool _autowrap = true;
  int _columns = 80;
};
