// Output that the terminal emulator underneath (libvterm 0.1.4) crashes or hangs on: the guard in
// front of it, sequence by sequence, split anywhere, and a long run of random output and resizes
// down to the smallest size, with a scroll region and the alternate screen. A hang or a crash
// fails the run.

#include <ostream>
#include <random>
#include <utility>

#include <cstdlib>

#include <pthread.h>
#include <sys/resource.h>
#include <vterm.h>

#include <QStringList>

#include <gtest/gtest.h>

#include "support/watchdog.h"
#include "widgets/terminal/terminal_input_guard.h"
#include "widgets/terminal/terminal_model.h"

namespace {

using namespace std::chrono_literals;

const QByteArray kWide = QStringLiteral("日").toUtf8();

// What the guard passes on when `bytes` arrive one byte at a time.
QByteArray guardedByteByByte(const QByteArray& bytes) {
  TerminalInputGuard guard;
  QByteArray out;
  for (const char c : bytes) out += guard.filter(QByteArray(1, c));
  return out;
}

// The emulator set up as the model sets it up, fed `bytes` with no guard in front.
void feedUnguardedEmulator(const QByteArray& bytes, int rows = 5, int columns = 20) {
  // This runs in a child expected to crash: no core file of it. One that hangs instead is ended
  // by a limit on its processor time (the emulator needs next to none), however busy the machine.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const rlimit littleTime{2, 3};
  setrlimit(RLIMIT_CPU, &littleTime);
  VTerm* vterm = vterm_new(rows, columns);
  vterm_set_utf8(vterm, 1);
  VTermScreen* screen = vterm_obtain_screen(vterm);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vterm, bytes.constData(), static_cast<size_t>(bytes.size()));
  vterm_screen_flush_damage(screen);
  vterm_free(vterm);
}

// Twenty parameters: four past what the emulator has room for.
const QByteArray kTwentyParameters = "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20m";
// A C1 control written as text, which the emulator gives no width.
const QByteArray kC1AsText = "\xc2\x85";

// A true-colour prompt as bash start files print it: 22 parameters in one sequence.
const QByteArray kLongPromptColours = "\x1b[0;1;3;4;38:2::255:128:0;48:2::0:0:64;22;1m";
// The same attributes, a few at a time.
const QByteArray kShortPromptColours = "\x1b[0;1;3;4m\x1b[38:2::255:128:0m\x1b[48:2::0:0:64m\x1b[22;1m";

struct GuardCase {
  const char* name;
  QByteArray output;
  int rows = 5;
  int columns = 20;
};

std::string guardCaseName(const ::testing::TestParamInfo<GuardCase>& info) { return info.param.name; }

class TerminalGuardCaseTest : public ::testing::TestWithParam<GuardCase> {};

// Each of these crashed or hung the emulator; behind the guard the terminal lives on and
// still shows what follows.
TEST_P(TerminalGuardCaseTest, TheTerminalSurvivesAndShowsWhatFollows) {
  const test_support::Watchdog watchdog(20s, GetParam().name);
  TerminalModel model(GetParam().rows, 40);
  model.resize(GetParam().rows, GetParam().columns);
  model.write(GetParam().output);
  model.write(
      QByteArray("\x1b"
                 "cok"));
  EXPECT_EQ(model.lineText(model.scrollbackLines()), "ok") << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, TerminalGuardCaseTest,
    ::testing::Values(
        GuardCase{"ThirtyThreeParameters",
                  "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;"
                  "26;27;28;29;30;31;32;33m"},
        GuardCase{"TrueColourPrompt", kLongPromptColours + "tester@debian:~$ \x1b[0m"},
        GuardCase{"TwentySubParameters", "\x1b[1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17:18:19:20m"},
        GuardCase{"ManyParametersOfAnotherCommand", "\x1b[?1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19h"},
        GuardCase{"RepeatBeforeAnyCharacter", "\x1b[5b"},
        GuardCase{"RepeatAfterAZeroWidthCharacter", QStringLiteral("\u200b").toUtf8() + "\x1b[3b"},
        GuardCase{"RepeatAfterACombiningMarkAlone", QStringLiteral("\u0301").toUtf8() + "\x1b[3b"},
        GuardCase{"RepeatOfAWideCharacterAtTheLastColumn", kWide + "\x1b[20G\x1b[b"},
        GuardCase{"WideCharacterInOneColumn", kWide + kWide, 3, 1},
        GuardCase{"C1ControlsWrittenAsText",
                  "\xc2\x85\xc2\x8d\xc2\x9b"
                  "5b\x1b[b"},
        GuardCase{"HugeParameterValues", "a\x1b[99999999999999999999999b\x1b[99999999999C\x1b[99999999999@x"},
        GuardCase{"OverlongSequence", "\x1b[" + QByteArray(5000, '1') + "m"},
        GuardCase{"InvalidUtf8",
                  "\xff\xfe\xc0\x80\xed\xa0\x80\xf8\x88\x80\x80\x80\xe6\x97"
                  "x\x1b[b"},
        GuardCase{"ScrollRegionOnTheAlternateScreen", "\x1b[?1049h\x1b[2;4r\x1b[4;1H" + kWide + "\n\n\n\x1b[L\x1b[M"},
        // Where the emulator's parser and a simpler one part ways; each of these hangs it.
        GuardCase{"RepeatAfterAnEscapeWithIntermediates", "\x1b([5b"},
        GuardCase{"RepeatAfterAnEscapeInsideAString", "\x1b]0;title\x1b[5b"},
        GuardCase{"C1TextAfterEscX", "a\x1bX" + kC1AsText + "\x1b\\\x1b[3b"},
        GuardCase{"C1TextAfterEscCaret", "a\x1b^" + kC1AsText + "\x1b\\\x1b[3b"},
        GuardCase{"C1TextAfterADcsEndedByBel", "a\x1bP\x07" + kC1AsText + "\x1b[3b"},
        GuardCase{"C1TextAfterADcsEndedByEscBackslash", "a\x1bP\x1b\\" + kC1AsText + "\x1b[3b"}),
    guardCaseName);

// Each of these crashes the emulator on its own: too many parameters reached it through a place
// where its parser starts a control sequence.
const GuardCase kUnguardedCrashes[] = {
    {"ParametersAfterAnEscapeWithIntermediates", "\x1b([" + kTwentyParameters},
    {"ParametersAfterTwoIntermediates", "\x1b #[" + kTwentyParameters},
    {"ParametersAfterAnEscapeInsideAnOsc", "\x1b]0;title\x1b[" + kTwentyParameters},
    {"ParametersAfterAnEscapeInsideADcs", "\x1bP1$r\x1b[" + kTwentyParameters},
    {"ParametersAfterEscX", "\x1bX\x1b[" + kTwentyParameters},
    {"ParametersAfterEscCaret", "\x1b^\x1b[" + kTwentyParameters},
    {"ParametersAfterEscUnderscore", "\x1b_\x1b[" + kTwentyParameters},
    {"ParametersAfterADcsEndedByEscBackslash", "\x1bP\x1b\\\x1b[" + kTwentyParameters},
    {"ParametersAfterADcsEndedByBel", "\x1bP\x07\x1b[" + kTwentyParameters},
};

INSTANTIATE_TEST_SUITE_P(CrashingUnguarded, TerminalGuardCaseTest, ::testing::ValuesIn(kUnguardedCrashes),
                         guardCaseName);

QByteArray utf8Of(char32_t c) { return QString::fromUcs4(&c, 1).toUtf8(); }

// A repeat of a character the emulator draws zero wide (it loops for ever), or two wide at the
// line's end (it writes past the line), where Qt's and the emulator's widths part ways: the
// ends of each range where the two differ.
const GuardCase kUnguardedRepeats[] = {
    {"RepeatAfterU06DE", utf8Of(0x06DE) + "\x1b[3b"},
    {"RepeatAtTheLineEndAfterU25FD", utf8Of(0x25FD) + "\x1b[20G\x1b[b"},
    {"RepeatAtTheLineEndAfterU25FE", utf8Of(0x25FE) + "\x1b[20G\x1b[b"},
    {"RepeatAtTheLineEndAfterUA960", utf8Of(0xA960) + "\x1b[20G\x1b[b"},
    {"RepeatAtTheLineEndAfterUA97C", utf8Of(0xA97C) + "\x1b[20G\x1b[b"},
    {"RepeatAtTheLineEndAfterU16FE0", utf8Of(0x16FE0) + "\x1b[20G\x1b[b"},
    {"RepeatAtTheLineEndAfterU17000", utf8Of(0x17000) + "\x1b[20G\x1b[b"},
    {"RepeatAtTheLineEndAfterU187EC", utf8Of(0x187EC) + "\x1b[20G\x1b[b"},
    {"RepeatAtTheLineEndAfterU18800", utf8Of(0x18800) + "\x1b[20G\x1b[b"},
    {"RepeatAtTheLineEndAfterU18AF2", utf8Of(0x18AF2) + "\x1b[20G\x1b[b"},
    {"RepeatAtTheLineEndAfterU1B000", utf8Of(0x1B000) + "\x1b[20G\x1b[b"},
    {"RepeatAtTheLineEndAfterU1B001", utf8Of(0x1B001) + "\x1b[20G\x1b[b"},
};

INSTANTIATE_TEST_SUITE_P(RepeatsUnguarded, TerminalGuardCaseTest, ::testing::ValuesIn(kUnguardedRepeats),
                         guardCaseName);

// Marks the emulator joins to the character before yet counts two columns wide: the cell grows
// past the line. These eight are all there are.
const GuardCase kUnguardedWideMarks[] = {
    {"FortyToneMarksAfterALetter", "a" + utf8Of(0x302A).repeated(40), 5, 80},
    {"KanaWithItsSoundMarkInThreeColumns", utf8Of(0x304B) + utf8Of(0x3099), 5, 3},
    {"LetterAndU302AInTwoColumns", "a" + utf8Of(0x302A), 5, 2},
    {"LetterAndU302BInTwoColumns", "a" + utf8Of(0x302B), 5, 2},
    {"LetterAndU302CInTwoColumns", "a" + utf8Of(0x302C), 5, 2},
    {"LetterAndU302DInTwoColumns", "a" + utf8Of(0x302D), 5, 2},
    {"LetterAndU302EInTwoColumns", "a" + utf8Of(0x302E), 5, 2},
    {"LetterAndU302FInTwoColumns", "a" + utf8Of(0x302F), 5, 2},
    {"LetterAndU3099InTwoColumns", "a" + utf8Of(0x3099), 5, 2},
    {"LetterAndU309AInTwoColumns", "a" + utf8Of(0x309A), 5, 2},
};

INSTANTIATE_TEST_SUITE_P(WideMarksUnguarded, TerminalGuardCaseTest, ::testing::ValuesIn(kUnguardedWideMarks),
                         guardCaseName);

class TerminalUnguardedTest : public ::testing::TestWithParam<GuardCase> {};

// What makes the cases above worth guarding: the emulator alone dies of them (in a child).
TEST_P(TerminalUnguardedTest, TheEmulatorAloneCrashes) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_DEATH(feedUnguardedEmulator(GetParam().output, GetParam().rows, GetParam().columns), "")
      << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(CrashingUnguarded, TerminalUnguardedTest, ::testing::ValuesIn(kUnguardedCrashes),
                         guardCaseName);
INSTANTIATE_TEST_SUITE_P(RepeatsUnguarded, TerminalUnguardedTest, ::testing::ValuesIn(kUnguardedRepeats),
                         guardCaseName);
INSTANTIATE_TEST_SUITE_P(WideMarksUnguarded, TerminalUnguardedTest, ::testing::ValuesIn(kUnguardedWideMarks),
                         guardCaseName);

TEST(TerminalGuardTest, TheKanaSoundMarksStandInCellsOfTheirOwn) {
  TerminalModel model(3, 10);
  model.write(utf8Of(0x304B) + utf8Of(0x3099) + utf8Of(0x304B) + utf8Of(0x309A) + "a" + utf8Of(0x302A) + "b");
  EXPECT_EQ(model.lineText(0), QString::fromUcs4(U"\u304B\u309B\u304B\u309Cab"));
}

// Runs `work` on a thread with a one-megabyte stack: the emulator decodes a whole write onto the
// stack, so a write too large for it overflows there, whatever the main thread's limit is.
void onSmallStack(void (*work)(const QByteArray&), const QByteArray& bytes) {
  struct Job {
    void (*work)(const QByteArray&);
    const QByteArray* bytes;
  } job{work, &bytes};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 1 << 20);
  pthread_t thread;
  pthread_create(
      &thread, &attributes,
      [](void* data) -> void* {
        auto* j = static_cast<Job*>(data);
        j->work(*j->bytes);
        return nullptr;
      },
      &job);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// Output full of repeats of a character with marks: the copies are hundreds of times the input.
QByteArray manyRepeats() {
  QByteArray output = "e" + utf8Of(0x0301).repeated(5);
  while (output.size() < 16 * 1024) output += "\x1b[80b";
  return output;
}

void feedExpandedRepeatsUnguarded(const QByteArray& output) {
  TerminalInputGuard guard;
  guard.setColumns(80);
  feedUnguardedEmulator(guard.filter(output), 5, 80);
}

void feedRepeatsToTheModel(const QByteArray& output) {
  TerminalModel model(5, 80);
  model.write(output);
  model.write(
      QByteArray("\x1b"
                 "cok"));
  if (model.lineText(model.scrollbackLines()) != "ok") std::abort();
}

TEST(TerminalGuardTest, RepeatsExpandedInOneWriteOverflowTheEmulatorsStack) {
  GTEST_FLAG_SET(death_test_style, "fast");
  const QByteArray output = manyRepeats();
  TerminalInputGuard guard;
  guard.setColumns(80);
  ASSERT_GT(guard.filter(output).size(), 2'000'000);
  EXPECT_DEATH(onSmallStack(feedExpandedRepeatsUnguarded, output), "");
}

TEST(TerminalGuardTest, RepeatsReachTheEmulatorInPiecesItsStackHolds) {
  const test_support::Watchdog watchdog(60s, "the expanded repeats");
  onSmallStack(feedRepeatsToTheModel, manyRepeats());
}

// Every code point whose width Qt and the emulator disagree on, repeated at the line's end: no
// repeat reaches the emulator, whatever the character.
TEST(TerminalGuardTest, NoRepeatReachesTheEmulatorAfterAnyCharacterOfAnotherWidth) {
  const test_support::Watchdog watchdog(60s, "the repeats of every character");
  const std::pair<char32_t, char32_t> ranges[] = {{0x06DE, 0x06DE},   {0x25FD, 0x25FE},   {0xA960, 0xA97C},
                                                  {0x16FE0, 0x16FE0}, {0x17000, 0x187EC}, {0x18800, 0x18AF2},
                                                  {0x1B000, 0x1B001}};
  TerminalModel model(5, 20);
  TerminalInputGuard guard;
  int count = 0;
  for (const auto& [first, last] : ranges) {
    for (char32_t c = first; c <= last; ++c, ++count) {
      const QByteArray output = "\r" + utf8Of(c) + "\x1b[20G\x1b[3b";
      const QByteArray passed = guard.filter(output);
      ASSERT_FALSE(passed.contains("3b")) << std::hex << static_cast<unsigned>(c);
      model.write(output);
    }
  }
  EXPECT_EQ(count, 6915);
  model.write(
      QByteArray("\x1b"
                 "cok"));
  EXPECT_EQ(model.lineText(model.scrollbackLines()), "ok");
}

struct ScreenShown {
  QStringList lines;
  TerminalPoint cursor;
  bool operator==(const ScreenShown&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ScreenShown& s) {
  return os << s.lines.join('|').toStdString() << " @" << s.cursor.line << "," << s.cursor.column;
}

// What the emulator alone shows after `bytes` (each line's blanks at its end dropped).
ScreenShown unguardedScreen(const QByteArray& bytes, int rows, int columns) {
  VTerm* vterm = vterm_new(rows, columns);
  vterm_set_utf8(vterm, 1);
  VTermScreen* screen = vterm_obtain_screen(vterm);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vterm, bytes.constData(), static_cast<size_t>(bytes.size()));
  ScreenShown shown;
  for (int row = 0; row < rows; ++row) {
    QString line;
    for (int column = 0; column < columns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      if (!cell.chars[0]) line += ' ';
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) {
        const char32_t c = cell.chars[i];
        line += QString::fromUcs4(&c, 1);
      }
    }
    while (line.endsWith(' ')) line.chop(1);
    shown.lines << line;
  }
  VTermPos cursor{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm), &cursor);
  shown.cursor = TerminalPoint{cursor.row, cursor.col};
  vterm_free(vterm);
  return shown;
}

ScreenShown guardedScreen(const QByteArray& bytes, int rows, int columns) {
  TerminalModel model(rows, columns);
  model.write(bytes);
  ScreenShown shown;
  for (int row = 0; row < rows; ++row) shown.lines << model.lineText(model.scrollbackLines() + row);
  const TerminalPoint cursor = model.cursor();
  shown.cursor = TerminalPoint{cursor.line - model.scrollbackLines(), cursor.column};
  return shown;
}

// The guard's copies show what the emulator's own repeat shows where that repeat is safe (one
// column wide characters): which character with which marks, how many, where it stops, and where
// the cursor and the text after it go.
TEST(TerminalGuardTest, ARepeatShowsWhatTheEmulatorsOwnRepeatShows) {
  const QByteArray outputs[] = {
      "ab\x1b[3b",
      "a\x1b[b",
      "a\x1b[0b",
      "a\x1b[2;7b",
      "\x1b[15Ga\x1b[9999b",
      "\x1b[15Ga\x1b[9999bX",
      "\x1b[?7l\x1b[15Ga\x1b[30bX",
      "\x1b[?25;7l\x1b[15Ga\x1b[30bX",
      "a\r\n\x1b[4b",
      "a\x1b[3;5H\x1b[4b",
      "a\x1b[31m\x1b[2b",
      "e\xcc\x81\x1b[2b",
      "e\xcc\x81\r\n\x1b[3b",
      "\x1b(0q\x1b[5b",
      "ab\x1b"
      "c\x1b[3b",
  };
  for (const QByteArray& output : outputs) {
    EXPECT_EQ(guardedScreen(output, 3, 20), unguardedScreen(output, 3, 20)) << output.toStdString();
  }
}

TEST(TerminalGuardTest, ALongColourSequenceIsSplitAndColoursAsItsParts) {
  TerminalModel split(3, 30);
  split.write(kLongPromptColours + "P");
  TerminalModel parts(3, 30);
  parts.write(kShortPromptColours + "P");
  const TerminalCell cell = split.cell(0, 0);
  const TerminalCell expected = parts.cell(0, 0);
  EXPECT_EQ(cell.text, "P");
  EXPECT_TRUE(cell.bold);
  EXPECT_TRUE(cell.italic);
  EXPECT_TRUE(cell.underline);
  EXPECT_FALSE(cell.defaultForeground);
  EXPECT_EQ(cell.foreground, expected.foreground);
  EXPECT_EQ(cell.background, expected.background);
}

TEST(TerminalGuardTest, ARepeatWritesCopiesOfTheLastCharacterWithinTheLine) {
  TerminalModel narrow(3, 30);
  narrow.write(QByteArray("ab\x1b[3bc"));
  EXPECT_EQ(narrow.lineText(0), "abbbbc");
  // A wide one too: as text, which the emulator wraps as it should.
  TerminalModel wide(3, 8);
  wide.write(kWide + "\x1b[3b.");
  const QString wides = QString::fromUtf8(kWide).repeated(4);
  EXPECT_EQ(wide.lineText(0), wides);
  EXPECT_EQ(wide.lineText(1), ".");
  // The copies stop at the line's end; what follows starts the next line.
  TerminalModel end(3, 10);
  end.write(QByteArray("\x1b[8Ga\x1b[9999bX"));
  EXPECT_EQ(end.lineText(0), "       aaa");
  EXPECT_EQ(end.lineText(1), "X");
}

TEST(TerminalGuardTest, WhatPassesDoesNotDependOnWhereTheOutputIsSplit) {
  const QList<QByteArray> outputs = {
      kLongPromptColours + "x",
      "a\x1b[3b\x1b[5b",
      "\x1b]0;title with \x1b[b inside\x07\x1b[b",
      "\x1bP1$r\x1b\\\x1b[b",
      "\x1b[2;4r\x1b[?1049h" + kWide + "\x1b[b\x1b[9999999999H",
      "\xc2\x85 \xe6\x97\xa5\x07\xa5",
      "\x1b\x07[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m",
      "\x1b( #[" + kTwentyParameters + "\x1b]t\x1b\x07\x1b[b\x1bP1\x1b\\\x1bX\xc2\x85\x1b[b",
      "a\x1bP\x07" + kC1AsText + "\x1b[3b\x1b_\x1b[b",
  };
  for (const QByteArray& output : outputs) {
    TerminalInputGuard whole;
    EXPECT_EQ(guardedByteByByte(output), whole.filter(output)) << output.toStdString();
  }
}

TEST(TerminalGuardTest, PlainOutputPassesUnchanged) {
  const QByteArray output = "\x1b[1;31mred\x1b[0m \x1b]0;title\x07" + kWide + "\r\n\x1b[2;5r\x1b[?1049h\x1b[3;4H\x1b[K";
  TerminalInputGuard guard;
  EXPECT_EQ(guard.filter(output), output);
}

// The output of a busy program, cut into chunks at random places: sequences the emulator mishandles
// among ordinary ones, and resizes (down to what the view allows) in between.
TEST(TerminalGuardTest, RandomOutputAndResizesNeverCrashOrHang) {
  const test_support::Watchdog watchdog(60s, "the random terminal run");
  const QList<QByteArray> pieces = {
      "a",
      "Z",
      " ",
      kWide,
      QStringLiteral("😀").toUtf8(),
      QStringLiteral("e\u0301").toUtf8(),
      QStringLiteral("\u200b").toUtf8(),
      "\r",
      "\n",
      "\t",
      "\b",
      "\x07",
      "\x1b[H",
      "\x1b[2J",
      "\x1b[K",
      "\x1b[1K",
      "\x1b[?1049h",
      "\x1b[?1049l",
      "\x1b[?47h",
      "\x1b[2;4r",
      "\x1b[3;9r",
      "\x1b[r",
      "\x1b[5G",
      "\x1b[3;2H",
      "\x1b[99;99H",
      "\x1b[L",
      "\x1b[3M",
      "\x1b[2@",
      "\x1b[2P",
      "\x1b[S",
      "\x1b[2T",
      "\x1b"
      "D",
      "\x1b"
      "M",
      "\x1b"
      "E",
      "\x1b[?7l",
      "\x1b[?7h",
      "\x1b[4h",
      "\x1b[4l",
      "\x1b#8",
      "\x1b#6",
      "\x1b#3",
      "\x1b[?69h",
      "\x1b[?69l",
      "\x1b[2;5s",
      "\x1b[3X",
      "\x1b[1;31m",
      "\x1b[99C",
      "\x1b[99B",
      "\x1b"
      "7",
      "\x1b"
      "8",
      "\x1b[b",
      "\x1b[3b",
      "\x1b[?6h",
      "\x1b[?6l",
      "\x1b[g",
      "\x1b[3g",
      "\x1b"
      "H",
      "\x1b[2I",
      "\x1b[2Z",
      "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;"
      "13;14;15;16;17;18;19;20m",
      kLongPromptColours,
      "\xc2\x85",
      "\x1b[99999999999X",
      "\x1b]0;t\x07",
      "\x1b]2;t\x1b\\",
      "\x1bP$q m\x1b\\",
      "\x1b[!p",
      "\x1b"
      "c",
      "\x1b(0lqk\x1b(B",
      "\x1b[6n",
      "\x1b[c",
  };
  std::mt19937 random(20240611);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  TerminalModel model(8, 30);
  QByteArray pending;
  for (int step = 0; step < 6000; ++step) {
    const int choice = below(20);
    if (choice == 0) {
      // Down to a single cell, as far as the view goes; the model keeps what it must.
      model.resize(1 + below(below(3) == 0 ? 3 : 30), 1 + below(below(3) == 0 ? 3 : 90));
    } else if (choice == 1) {
      // A few random bytes.
      for (int i = below(8); i > 0; --i) pending += static_cast<char>(below(256));
    } else {
      pending += pieces[below(static_cast<int>(pieces.size()))];
    }
    // Handed on at a random split point, so sequences and characters arrive in parts.
    const int cut = below(static_cast<int>(pending.size()) + 1);
    model.write(pending.left(cut));
    pending.remove(0, cut);
    if (step % 50 == 0) {
      // Every line and cell is still readable.
      (void)model.plainText();
      for (int line = 0; line < model.lineCount(); ++line) model.cell(line, model.columns() - 1);
    }
  }
  model.write(pending +
              "\x1b"
              "cdone");
  EXPECT_EQ(model.lineText(model.scrollbackLines()), "done");
  EXPECT_GE(model.columns(), TerminalModel::kMinColumns);
}

TEST(TerminalGuardTest, KeptLinesComeBackWithoutAHalfWideCharacter) {
  TerminalModel model(2, 6);
  // Lines with a wide character in their last two columns scroll off the screen.
  for (int i = 0; i < 4; ++i) model.write("abcd" + kWide + "\r\n");
  ASSERT_GT(model.scrollbackLines(), 0);
  // Narrower and taller: kept lines come back cut at the fifth column.
  model.resize(6, 5);
  // Those that came back, and the one that stayed, end within the line.
  for (int line = 0; line < model.lineCount(); ++line)
    EXPECT_LE(model.cell(line, model.columns() - 1).width, 1) << line;
  // Editing at the end of each of them stays within the line.
  for (int row = 1; row <= model.rows(); ++row) {
    model.write("\x1b[" + QByteArray::number(row) + ";5H\x1b[@\x1b[P\x1b[X\x1b" "D\x1b" "M\x1b[K" + kWide + "x");
  }
  model.write(QByteArray("\x1b[6;1Hend"));
  EXPECT_TRUE(model.lineText(model.scrollbackLines() + 5).startsWith("end"));
}

}  // namespace
