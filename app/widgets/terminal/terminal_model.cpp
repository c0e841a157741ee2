/*
 * Keeps the contents of a terminal by feeding a program's output to libvterm and answering
 * questions about the cells, text and cursor that result. write() passes bytes through the input
 * guard into the emulator, whose callbacks fill the scrollback and set flags in Impl; once the
 * emulator has returned, write() turns those flags into signals. Keys and pastes go the other way,
 * through the emulator's keyboard calls and out as input(). Lines are counted from the oldest one
 * kept, first the scrollback and then the screen, and cell(), text() and cursor() share that
 * count. The guard and the emulator must agree on the width, so the constructor and resize() set
 * both.
 */
#include "widgets/terminal/terminal_model.h"

#include <algorithm>
#include <deque>
#include <vector>
#include <vterm.h>

#include "widgets/terminal/terminal_input_guard.h"

// The emulator's side of the model. Its static callbacks get this object as `user`, so it has to
// stay at one address for as long as the emulator may call them.
struct TerminalModel::Impl {
  TerminalModel* owner = nullptr;
  VTerm* vterm = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  // Oldest line first. Each line keeps the width it had when it left the screen, so a reader must
  // check a column against the line's own size and not against the model's.
  std::deque<std::vector<VTermScreenCell>> scrollback;
  // A running total that is not reset; write() reports the difference it made.
  int dropped = 0;
  bool changed = false;
  TerminalInputGuard guard;

  // The default flags make cell() answer with the model's own default colours and not with the
  // ones stored here.
  VTermScreenCell blank() const {
    VTermScreenCell cell{};
    cell.width = 1;
    vterm_state_get_default_colors(state, &cell.fg, &cell.bg);
    cell.fg.type |= VTERM_COLOR_DEFAULT_FG;
    cell.bg.type |= VTERM_COLOR_DEFAULT_BG;
    return cell;
  }

  // This callback and the next two only mark the change: one write can call them many times and
  // still ends in a single changed().
  static int damage(VTermRect, void* user) {
    static_cast<Impl*>(user)->changed = true;
    return 1;
  }
  static int moveRect(VTermRect, VTermRect, void* user) {
    static_cast<Impl*>(user)->changed = true;
    return 1;
  }
  static int moveCursor(VTermPos, VTermPos, int, void* user) {
    static_cast<Impl*>(user)->changed = true;
    return 1;
  }
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* impl = static_cast<Impl*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      impl->owner->_cursorVisible = value->boolean;
      impl->changed = true;
    }
    return 1;
  }
  static int pushLine(int columns, const VTermScreenCell* cells, void* user) {
    auto* impl = static_cast<Impl*>(user);
    impl->scrollback.emplace_back(cells, cells + columns);
    if (static_cast<int>(impl->scrollback.size()) > kScrollbackLimit) {
      impl->scrollback.pop_front();
      ++impl->dropped;
    }
    impl->changed = true;
    return 1;
  }
  // Gives back the newest line when the screen takes lines from the scrollback; 0 says there was
  // none. The line is fitted to the present width: one kept at 80 columns gets 20 blank cells on a
  // screen of 100 and loses its last 20 on one of 60.
  static int popLine(int columns, VTermScreenCell* cells, void* user) {
    auto* impl = static_cast<Impl*>(user);
    if (impl->scrollback.empty()) return 0;
    const std::vector<VTermScreenCell> line = std::move(impl->scrollback.back());
    impl->scrollback.pop_back();
    const VTermScreenCell empty = impl->blank();
    for (int column = 0; column < columns; ++column) {
      cells[column] = column < static_cast<int>(line.size()) ? line[static_cast<size_t>(column)] : empty;
    }
    // A wide character whose right half no longer fits would be drawn past the line's end.
    if (columns > 0 && cells[columns - 1].width > 1) cells[columns - 1] = empty;
    impl->changed = true;
    return 1;
  }
  static void output(const char* bytes, size_t length, void* user) {
    auto* impl = static_cast<Impl*>(user);
    // Runs inside the emulator's call, for replies to the program's queries as well as for keys,
    // so a directly connected slot runs before that call returns. The bytes are copied because the
    // buffer is the emulator's.
    emit impl->owner->input(QByteArray(bytes, static_cast<qsizetype>(length)));
  }
};

namespace {

VTermColor rgb(const QColor& color) {
  VTermColor c;
  vterm_color_rgb(&c, static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                  static_cast<uint8_t>(color.blue()));
  return c;
}

VTermModifier modifiersOf(Qt::KeyboardModifiers modifiers) {
  int m = VTERM_MOD_NONE;
  if (modifiers & Qt::ShiftModifier) m |= VTERM_MOD_SHIFT;
  if (modifiers & Qt::AltModifier) m |= VTERM_MOD_ALT;
  if (modifiers & Qt::ControlModifier) m |= VTERM_MOD_CTRL;
  return static_cast<VTermModifier>(m);
}

// VTERM_KEY_NONE means that the key has to go as text. Backtab becomes a plain Tab here, and
// sendKey() adds the Shift that tells them apart.
VTermKey specialKey(int key) {
  switch (key) {
    case Qt::Key_Return:
      return VTERM_KEY_ENTER;
    case Qt::Key_Enter:
      return VTERM_KEY_KP_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VTERM_KEY_TAB;
    case Qt::Key_Backspace:
      return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape:
      return VTERM_KEY_ESCAPE;
    case Qt::Key_Up:
      return VTERM_KEY_UP;
    case Qt::Key_Down:
      return VTERM_KEY_DOWN;
    case Qt::Key_Left:
      return VTERM_KEY_LEFT;
    case Qt::Key_Right:
      return VTERM_KEY_RIGHT;
    case Qt::Key_Insert:
      return VTERM_KEY_INS;
    case Qt::Key_Delete:
      return VTERM_KEY_DEL;
    case Qt::Key_Home:
      return VTERM_KEY_HOME;
    case Qt::Key_End:
      return VTERM_KEY_END;
    case Qt::Key_PageUp:
      return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
      return VTERM_KEY_PAGEDOWN;
    default:
      break;
  }
  // The emulator counts function keys from their number: F5 is 4 past Key_F1, plus 1 gives 5.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return static_cast<VTermKey>(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
  return VTERM_KEY_NONE;
}

}  // namespace

TerminalModel::TerminalModel(int rows, int columns, QObject* parent)
    : QObject(parent),
      _d(std::make_unique<Impl>()),
      _rows(std::max(1, rows)),
      _columns(std::max(kMinColumns, columns)) {
  // Set before the callbacks are registered, since the reset below already reports the cursor's
  // visibility through it.
  _d->owner = this;
  _d->guard.setColumns(_columns);
  _d->vterm = vterm_new(_rows, _columns);
  vterm_set_utf8(_d->vterm, 1);
  _d->state = vterm_obtain_state(_d->vterm);
  _d->screen = vterm_obtain_screen(_d->vterm);
  // Static because the emulator keeps the pointer and does not copy the table.
  static const VTermScreenCallbacks callbacks = {
      &Impl::damage,   &Impl::moveRect, &Impl::moveCursor, &Impl::setTermProp, nullptr /* bell */,
      nullptr /* resize */, &Impl::pushLine, &Impl::popLine,
  };
  vterm_screen_set_callbacks(_d->screen, &callbacks, _d.get());
  vterm_output_set_callback(_d->vterm, &Impl::output, _d.get());
  // Damage is held back and merged until a flush, so whoever writes to the emulator must flush
  // before reading `changed`.
  vterm_screen_set_damage_merge(_d->screen, VTERM_DAMAGE_SCROLL);
  vterm_screen_enable_altscreen(_d->screen, 1);
  vterm_screen_reset(_d->screen, 1);
  const VTermColor foreground = rgb(_defaultForeground);
  const VTermColor background = rgb(_defaultBackground);
  vterm_state_set_default_colors(_d->state, &foreground, &background);
  vterm_state_set_bold_highbright(_d->state, 1);
}

TerminalModel::~TerminalModel() {
  // No more input signals while the emulator goes.
  vterm_output_set_callback(_d->vterm, nullptr, nullptr);
  // Frees the state and the screen too: both belong to the VTerm.
  vterm_free(_d->vterm);
}

void TerminalModel::write(const QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  // Only what the emulator handles safely reaches it; a character or sequence that a chunk
  // ends in the middle of waits for its rest there.
  const QByteArray data = _d->guard.filter(bytes);
  if (data.isEmpty()) return;
  const int droppedBefore = _d->dropped;
  // The emulator decodes each write onto its stack (about four bytes a byte), and a repeat
  // expands to many times its input: the text goes on in bounded pieces, cut between characters.
  for (qsizetype at = 0; at < data.size();) {
    // If the cut falls on the last byte of a three-byte character, `end` goes back two bytes and
    // the next piece starts with the whole character. A piece keeps at least one byte, so the loop
    // moves on.
    qsizetype end = std::min(data.size(), at + kMaxEmulatorWrite);
    while (end < data.size() && end > at + 1 && (static_cast<unsigned char>(data[end]) & 0xC0) == 0x80) --end;
    vterm_input_write(_d->vterm, data.constData() + at, static_cast<size_t>(end - at));
    at = end;
  }
  vterm_screen_flush_damage(_d->screen);
  // Sent before changed(), so that a listener holding line numbers can lower them by this count
  // before it reads the lines again.
  if (_d->dropped != droppedBefore) emit linesDropped(_d->dropped - droppedBefore);
  if (_d->changed) {
    // Cleared before the signal, so that a slot which writes again starts from a clear flag and
    // its own change is not lost.
    _d->changed = false;
    emit changed();
  }
}

void TerminalModel::write(const QString& text) { write(text.toUtf8()); }

void TerminalModel::resize(int rows, int columns) {
  rows = std::max(1, rows);
  columns = std::max(kMinColumns, columns);
  // Compared after the limits are applied: a size below the minimum does nothing when the model is
  // already at it, and a sequence under way is not cut off.
  if (rows == _rows && columns == _columns) return;
  _rows = rows;
  _columns = columns;
  vterm_set_size(_d->vterm, rows, columns);
  _d->guard.setColumns(columns);
  // The emulator keeps scrolling margins that may now lie outside the screen, and writes
  // outside it through them: they go back to the whole screen (as other terminals do on a
  // resize), the cursor stays where it is.
  VTermPos cursor{};
  vterm_state_get_cursorpos(_d->state, &cursor);
  // Lines pushed off the top by a shrink take the cursor above the screen with them (a negative
  // row, which the sequence below could not carry): it goes to the nearest place on the screen.
  cursor.row = std::clamp(cursor.row, 0, rows - 1);
  cursor.col = std::clamp(cursor.col, 0, columns - 1);
  // A sequence cut in half by the last chunk would swallow the reset, so it is cancelled first.
  // These bytes do not pass the guard; interrupt() has put its parser back to normal, where the
  // emulator also stands after these complete sequences.
  QByteArray reset = _d->guard.interrupt();
  reset += QByteArrayLiteral("\x1b[r\x1b[s");
  // The sequence counts from 1, the emulator's position from 0: row 4, column 9 goes as "5;10".
  reset += "\x1b[" + QByteArray::number(cursor.row + 1) + ';' + QByteArray::number(cursor.col + 1) + 'H';
  vterm_input_write(_d->vterm, reset.constData(), static_cast<size_t>(reset.size()));
  vterm_screen_flush_damage(_d->screen);
  // changed() follows in any case, so the flag is used up here.
  _d->changed = false;
  emit resized(rows, columns);
  emit changed();
}

int TerminalModel::scrollbackLines() const { return static_cast<int>(_d->scrollback.size()); }

TerminalCell TerminalModel::cell(int line, int column) const {
  VTermScreenCell raw = _d->blank();
  const int kept = scrollbackLines();
  if (line >= 0 && line < kept) {
    const std::vector<VTermScreenCell>& row = _d->scrollback[static_cast<size_t>(line)];
    if (column >= 0 && column < static_cast<int>(row.size())) raw = row[static_cast<size_t>(column)];
  } else if (line >= kept && line < kept + _rows && column >= 0 && column < _columns) {
    vterm_screen_get_cell(_d->screen, VTermPos{line - kept, column}, &raw);
  }

  TerminalCell cell;
  // The right half of a wide character is marked with an impossible code point.
  const bool continuation = raw.chars[0] == static_cast<uint32_t>(-1);
  for (int i = 0; !continuation && i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i]; ++i) {
    const char32_t c = raw.chars[i];
    cell.text += QString::fromUcs4(&c, 1);
  }
  // A wide character cut by a resize at the last column is drawn in the one it has left.
  cell.width = std::clamp(static_cast<int>(raw.width), 1, std::max(1, _columns - column));
  cell.bold = raw.attrs.bold;
  cell.italic = raw.attrs.italic;
  cell.underline = raw.attrs.underline != VTERM_UNDERLINE_OFF;
  cell.strike = raw.attrs.strike;
  cell.reverse = raw.attrs.reverse;
  // Read before the conversion below, which clears the default flags.
  cell.defaultForeground = VTERM_COLOR_IS_DEFAULT_FG(&raw.fg);
  cell.defaultBackground = VTERM_COLOR_IS_DEFAULT_BG(&raw.bg);
  // A colour may be a palette index; only after this do its red, green and blue hold values.
  vterm_screen_convert_color_to_rgb(_d->screen, &raw.fg);
  vterm_screen_convert_color_to_rgb(_d->screen, &raw.bg);
  cell.foreground = cell.defaultForeground ? _defaultForeground : QColor(raw.fg.rgb.red, raw.fg.rgb.green, raw.fg.rgb.blue);
  cell.background = cell.defaultBackground ? _defaultBackground : QColor(raw.bg.rgb.red, raw.bg.rgb.green, raw.bg.rgb.blue);
  return cell;
}

QString TerminalModel::lineText(int line) const { return text({line, 0}, {line, _columns - 1}); }

// Both ends belong to the range and may come in either order. The first and last line are cut at
// their columns, those between are taken whole. Spaces at the end of each line are dropped,
// printed ones too, since a blank cell reads the same.
QString TerminalModel::text(TerminalPoint from, TerminalPoint to) const {
  if (to < from) std::swap(from, to);
  QStringList lines;
  for (int line = std::max(0, from.line); line <= std::min(to.line, lineCount() - 1); ++line) {
    const int first = line == from.line ? std::max(0, from.column) : 0;
    const int last = line == to.line ? std::min(to.column, _columns - 1) : _columns - 1;
    QString row;
    for (int column = first; column <= last; ++column) {
      const TerminalCell c = cell(line, column);
      if (c.text.isEmpty()) {
        // The right half of a wide character has no text of its own.
        if (column > 0 && cell(line, column - 1).width > 1) continue;
        row += QLatin1Char(' ');
      } else {
        row += c.text;
      }
    }
    while (row.endsWith(QLatin1Char(' '))) row.chop(1);
    lines << row;
  }
  return lines.join(QLatin1Char('\n'));
}

// Empty lines at the end are left out, those between others stay.
QString TerminalModel::plainText() const {
  QStringList lines;
  for (int line = 0; line < lineCount(); ++line) lines << lineText(line);
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines.join(QLatin1Char('\n'));
}

TerminalPoint TerminalModel::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(_d->state, &pos);
  return {scrollbackLines() + pos.row, pos.col};
}

// Tries three ways in turn: keys with a code of their own, Ctrl with a letter, then the text the
// key produced. A key with neither code nor text sends nothing.
void TerminalModel::sendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  const VTermModifier mods = modifiersOf(modifiers);
  const VTermKey special = specialKey(key);
  if (special != VTERM_KEY_NONE) {
    const int withShift = key == Qt::Key_Backtab ? (mods | VTERM_MOD_SHIFT) : mods;
    vterm_keyboard_key(_d->vterm, special, static_cast<VTermModifier>(withShift));
    return;
  }
  if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z) {
    // Built from the key and not from `text`, which may already hold the control character: Ctrl+C
    // goes as 'c' with the modifier, and the emulator encodes it.
    vterm_keyboard_unichar(_d->vterm, static_cast<uint32_t>('a' + (key - Qt::Key_A)), mods);
    return;
  }
  if (text.isEmpty()) return;
  for (const char32_t c : text.toUcs4()) {
    if (c < 0x20 || c == 0x7F) {
      // A control character the keyboard layout made already.
      const char byte = static_cast<char>(c);
      emit input(QByteArray(&byte, 1));
      continue;
    }
    // Ctrl is taken out so that the character goes as it was typed; Shift and Alt stay.
    vterm_keyboard_unichar(_d->vterm, static_cast<uint32_t>(c),
                           static_cast<VTermModifier>(mods & ~VTERM_MOD_CTRL));
  }
}

void TerminalModel::paste(const QString& text) {
  if (text.isEmpty()) return;
  QString lines = text;
  // Line ends become the carriage return that Enter sends. The pair goes first: otherwise "\r\n"
  // would turn into "\r\r", two line ends for one.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  lines.replace(QLatin1Char('\n'), QLatin1Char('\r'));
  // When the program has turned on bracketed paste, this and the end call send their markers
  // through Impl::output, so the text arrives between them as an input() of its own.
  vterm_keyboard_start_paste(_d->vterm);
  emit input(lines.toUtf8());
  vterm_keyboard_end_paste(_d->vterm);
}
