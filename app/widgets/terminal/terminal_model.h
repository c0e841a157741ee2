#pragma once

#include <memory>

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPoint>
#include <QString>

// One character cell as it is shown.
struct TerminalCell {
  QString text;  // empty for a blank cell and for the right half of a wide character
  int width = 1;
  QColor foreground;
  QColor background;
  bool defaultForeground = true;
  bool defaultBackground = true;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool reverse = false;
};

// A position in the terminal's lines: line 0 is the oldest kept line of the scrollback, the
// screen's rows follow it.
struct TerminalPoint {
  int line = 0;
  int column = 0;
  bool operator==(const TerminalPoint&) const = default;
  bool operator<(const TerminalPoint& other) const {
    return line < other.line || (line == other.line && column < other.column);
  }
};

// A terminal emulator without a view: program output goes in as bytes, the screen and the
// lines scrolled off it come out as cells, and keys and pasted text come out as the bytes a
// program on the other side reads.
class TerminalModel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kScrollbackLimit = 2000;
  // The emulator cannot place a wide character in fewer columns.
  static constexpr int kMinColumns = 2;
  // The most bytes handed to the emulator in one call.
  static constexpr qsizetype kMaxEmulatorWrite = 4096;

  explicit TerminalModel(int rows = 25, int columns = 80, QObject* parent = nullptr);
  ~TerminalModel() override;

  int rows() const { return _rows; }
  int columns() const { return _columns; }

  // Program output, split anywhere. What the emulator would mishandle is left out (see
  // TerminalInputGuard).
  void write(const QByteArray& bytes);
  void write(const QString& text);
  void resize(int rows, int columns);

  int scrollbackLines() const;
  int lineCount() const { return scrollbackLines() + _rows; }
  TerminalCell cell(int line, int column) const;
  // One line's text, blanks at its end dropped.
  QString lineText(int line) const;
  // The text from `from` to `to` (both included, in either order), one line per row.
  QString text(TerminalPoint from, TerminalPoint to) const;
  // Every line, blanks at the ends dropped and empty lines at the end left out.
  QString plainText() const;
  // The cursor as a TerminalPoint.
  TerminalPoint cursor() const;
  bool cursorVisible() const { return _cursorVisible; }

  QColor defaultForeground() const { return _defaultForeground; }
  QColor defaultBackground() const { return _defaultBackground; }

  // A key typed by the user: a Qt key code, its modifiers and the text it makes.
  void sendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
  // Pasted text, marked as a paste where the program asked for that.
  void paste(const QString& text);

 signals:
  // Bytes for the program: typed keys, pasted text, answers to the program's questions.
  void input(const QByteArray& bytes);
  // What is shown changed.
  void changed();
  void resized(int rows, int columns);
  // The oldest lines of the scrollback were dropped; positions move up by `count`.
  void linesDropped(int count);

 private:
  struct Impl;
  friend struct Impl;
  std::unique_ptr<Impl> _d;
  int _rows;
  int _columns;
  QColor _defaultForeground{0xE6, 0xE6, 0xE6};
  QColor _defaultBackground{0, 0, 0};
  bool _cursorVisible = true;
};
