// The terminal emulator without a view: text and colours from program output, characters split
// between chunks, the lines kept above the screen, selections, and the bytes typed keys become.

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "widgets/terminal/terminal_model.h"

namespace {

// Collects what the model emits as input while the action runs. It sees only bytes emitted before
// the action returns, so the model has to answer within the call. The slot writes to a local by
// reference, so it is disconnected before that local goes out of scope.
QByteArray inputOf(TerminalModel& model, const std::function<void()>& action) {
  QByteArray bytes;
  auto connection = QObject::connect(&model, &TerminalModel::input, [&](const QByteArray& b) { bytes += b; });
  action();
  QObject::disconnect(connection);
  return bytes;
}

TEST(TerminalModelTest, ShowsTextAndColoursOfTheOutput) {
  TerminalModel model(5, 20);
  // Colour codes take up no cells: "plain " fills columns 0 to 5, so "red" starts at 6 and "bold"
  // at 10. The second line's four letters leave the cursor at column 4.
  model.write(QByteArray("plain \x1b[31mred\x1b[0m \x1b[1;44mbold\x1b[0m\r\nnext"));
  EXPECT_EQ(model.lineText(0), "plain red bold");
  EXPECT_EQ(model.lineText(1), "next");
  const TerminalCell plain = model.cell(0, 0);
  EXPECT_TRUE(plain.defaultForeground);
  EXPECT_TRUE(plain.defaultBackground);
  EXPECT_EQ(plain.foreground, model.defaultForeground());
  const TerminalCell red = model.cell(0, 6);
  EXPECT_EQ(red.text, "r");
  EXPECT_FALSE(red.defaultForeground);
  // Bounds instead of exact values, so the palette's shade of red can change without breaking the
  // test.
  EXPECT_GT(red.foreground.red(), 150);
  EXPECT_LT(red.foreground.green(), 100);
  const TerminalCell bold = model.cell(0, 10);
  EXPECT_TRUE(bold.bold);
  EXPECT_FALSE(bold.defaultBackground);
  EXPECT_GT(bold.background.blue(), bold.background.red());
  EXPECT_EQ(model.cursor().line, 1);
  EXPECT_EQ(model.cursor().column, 4);
}

TEST(TerminalModelTest, JoinsACharacterSplitBetweenChunks) {
  // The text is 13 bytes in UTF-8. A split of 2, for example, cuts the two-byte ö in half, so the
  // model must hold the first byte until the next write.
  const QByteArray text = QStringLiteral("Hömé 日本").toUtf8();
  // Every split point, also inside each multi-byte character.
  for (int split = 1; split < text.size(); ++split) {
    TerminalModel model(3, 20);
    model.write(text.left(split));
    model.write(text.mid(split));
    EXPECT_EQ(model.lineText(0), QStringLiteral("Hömé 日本")) << split;
  }
}

TEST(TerminalModelTest, AWideCharacterTakesTwoCells) {
  TerminalModel model(2, 10);
  model.write(QStringLiteral("a日b"));
  // The wide character covers columns 1 and 2, which puts "b" at column 3. Copied text must hold
  // it once, with nothing for its second cell.
  EXPECT_EQ(model.cell(0, 1).width, 2);
  EXPECT_EQ(model.cell(0, 3).text, "b");
  EXPECT_EQ(model.text({0, 0}, {0, 3}), QStringLiteral("a日b"));
}

TEST(TerminalModelTest, KeepsLinesThatScrollOffTheScreen) {
  TerminalModel model(3, 10);
  QSignalSpy changed(&model, &TerminalModel::changed);
  // Eight line ends make nine lines, the last one empty with the cursor on it. Three fit on the
  // screen, so six go to the scrollback. Line numbers count from the oldest kept line, and
  // plainText leaves out the empty last line.
  for (int i = 1; i <= 8; ++i) model.write(QByteArray("line ") + QByteArray::number(i) + "\r\n");
  EXPECT_EQ(model.scrollbackLines(), 6);
  EXPECT_EQ(model.lineCount(), 9);
  EXPECT_EQ(model.lineText(0), "line 1");
  EXPECT_EQ(model.lineText(7), "line 8");
  EXPECT_EQ(model.plainText(), "line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8");
  EXPECT_GE(changed.count(), 8);
}

TEST(TerminalModelTest, DropsTheOldestLinesBeyondTheLimit) {
  TerminalModel model(2, 10);
  QSignalSpy dropped(&model, &TerminalModel::linesDropped);
  QByteArray many;
  // The limit plus 10 line ends give the limit plus 11 lines. Two stay on the screen and the
  // scrollback holds the limit, so 9 are dropped, told in one signal for the single write.
  for (int i = 0; i < TerminalModel::kScrollbackLimit + 10; ++i) many += "x\r\n";
  model.write(many);
  EXPECT_EQ(model.scrollbackLines(), TerminalModel::kScrollbackLimit);
  ASSERT_EQ(dropped.count(), 1);
  EXPECT_EQ(dropped.at(0).at(0).toInt(), 9);
}

TEST(TerminalModelTest, SelectionTextSpansLinesInEitherOrder) {
  TerminalModel model(4, 12);
  model.write(QByteArray("first line\r\nsecond\r\nthird one"));
  // Both ends are inclusive: column 6 is the "l" of "line" and column 4 the "d" of "third".
  // Swapped ends give the same text.
  EXPECT_EQ(model.text({0, 6}, {2, 4}), "line\nsecond\nthird");
  EXPECT_EQ(model.text({2, 4}, {0, 6}), "line\nsecond\nthird");
  // The end column lies past the text, and the blank cells up to it are not copied.
  EXPECT_EQ(model.text({1, 0}, {1, 11}), "second");
}

TEST(TerminalModelTest, ResizeKeepsTheTextAndTellsTheNewSize) {
  TerminalModel model(5, 20);
  QSignalSpy resized(&model, &TerminalModel::resized);
  model.write(QByteArray("kept\r\n"));
  model.resize(10, 40);
  ASSERT_EQ(resized.count(), 1);
  EXPECT_EQ(resized.at(0).at(0).toInt(), 10);
  EXPECT_EQ(resized.at(0).at(1).toInt(), 40);
  EXPECT_EQ(model.rows(), 10);
  EXPECT_EQ(model.columns(), 40);
  EXPECT_EQ(model.lineText(0), "kept");
  // Asking for the size it already has must not signal again.
  model.resize(10, 40);
  EXPECT_EQ(resized.count(), 1);
}

// Text below the cursor keeps the emulator from dropping blank lines at the bottom, so a shrink
// pushes the cursor's own line off the top.
TEST(TerminalModelTest, AShrinkPastTheCursorLeavesItOnTheScreenAndNoStrayText) {
  const struct {
    int rows;
    int columns;
  } sizes[] = {{1, 10}, {5, 40}, {3, 2}};
  for (const auto& size : sizes) {
    TerminalModel model(25, 80);
    // Writes on row 20, then sends the cursor home, so the cursor sits at the top with text far
    // below it.
    model.write(QByteArray("\x1b[20;1Hbottom\x1b[H"));
    model.resize(size.rows, size.columns);
    // Cursor lines count the scrollback too, so a line on the screen lies between scrollbackLines
    // and lineCount.
    const TerminalPoint cursor = model.cursor();
    EXPECT_GE(cursor.line, model.scrollbackLines()) << size.rows;
    EXPECT_LT(cursor.line, model.lineCount()) << size.rows;
    // The words written hold no semicolon, so one in the text would be part of a control sequence
    // shown as characters.
    EXPECT_FALSE(model.plainText().contains(QLatin1Char(';'))) << model.plainText().toStdString();
    model.write(QByteArray("next"));
    // Only "ne" is compared because at two columns the rest of "next" wraps onto another line.
    EXPECT_TRUE(model.lineText(cursor.line).startsWith(QStringLiteral("ne"))) << size.rows;
  }
}

TEST(TerminalModelTest, TypedKeysBecomeTheBytesAProgramReads) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QByteArray bytes;
  };
  // The key's text is not always what is sent: Backspace arrives as \b but sends 0x7f, and Ctrl+D
  // has no text here, so its byte must come from the key and modifier.
  const QList<Case> cases = {
      {Qt::Key_A, Qt::NoModifier, "a", "a"},
      {Qt::Key_A, Qt::ShiftModifier, "A", "A"},
      {Qt::Key_O, Qt::NoModifier, QStringLiteral("ö"), QStringLiteral("ö").toUtf8()},
      {Qt::Key_Return, Qt::NoModifier, "\r", "\r"},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", "\x7f"},
      {Qt::Key_Tab, Qt::NoModifier, "\t", "\t"},
      {Qt::Key_C, Qt::ControlModifier, "\x03", "\x03"},
      {Qt::Key_D, Qt::ControlModifier, "", "\x04"},
      {Qt::Key_Up, Qt::NoModifier, "", "\x1b[A"},
      {Qt::Key_Left, Qt::NoModifier, "", "\x1b[D"},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", "\x1b"},
  };
  for (const Case& c : cases) {
    // A new model for each case keeps terminal modes from carrying over.
    TerminalModel model;
    EXPECT_EQ(inputOf(model, [&] { model.sendKey(c.key, c.modifiers, c.text); }), c.bytes)
        << c.text.toStdString() << " key " << c.key;
  }
}

TEST(TerminalModelTest, PasteIsMarkedWhereTheProgramAskedForIt) {
  TerminalModel model;
  // A pasted line feed becomes the carriage return that the Return key sends.
  EXPECT_EQ(inputOf(model, [&] { model.paste("one\ntwo"); }), "one\rtwo");
  // Programs that ask for bracketed pastes get the paste framed.
  model.write(QByteArray("\x1b[?2004h"));
  EXPECT_EQ(inputOf(model, [&] { model.paste("x"); }), "\x1b[200~x\x1b[201~");
}

TEST(TerminalModelTest, AnswersAProgramsQuestionAsInput) {
  TerminalModel model(5, 20);
  // Two letters leave the cursor at column index 2. The reply counts from 1, hence row 1, column
  // 3.
  model.write(QByteArray("ab"));
  // Where is the cursor?
  EXPECT_EQ(inputOf(model, [&] { model.write(QByteArray("\x1b[6n")); }), "\x1b[1;3R");
}

}  // namespace
