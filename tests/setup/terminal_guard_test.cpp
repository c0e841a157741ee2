// Output that the terminal emulator underneath (libvterm 0.1.4) crashes or hangs on: the guard in
// front of it, sequence by sequence, split anywhere, and a long run of random output and resizes
// down to the smallest size, with a scroll region and the alternate screen. A hang or a crash
// fails the run.

#include <random>

#include <sys/resource.h>
#include <vterm.h>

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
void feedUnguardedEmulator(const QByteArray& bytes) {
  // This runs in a child expected to crash: no core file of it.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  VTerm* vterm = vterm_new(5, 20);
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

class TerminalUnguardedTest : public ::testing::TestWithParam<GuardCase> {};

// What makes the cases above worth guarding: the emulator alone dies of them (in a child).
TEST_P(TerminalUnguardedTest, TheEmulatorAloneCrashes) {
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_DEATH(feedUnguardedEmulator(GetParam().output), "") << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(CrashingUnguarded, TerminalUnguardedTest, ::testing::ValuesIn(kUnguardedCrashes),
                         guardCaseName);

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

TEST(TerminalGuardTest, ARepeatAfterANarrowCharacterStillRepeats) {
  TerminalModel narrow(3, 30);
  narrow.write(QByteArray("ab\x1b[3bc"));
  EXPECT_EQ(narrow.lineText(0), "abbbbc");
  // Not after a wide one.
  TerminalModel wide(3, 30);
  wide.write(kWide + "\x1b[3b.");
  EXPECT_EQ(wide.lineText(0), QString::fromUtf8(kWide) + ".");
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
