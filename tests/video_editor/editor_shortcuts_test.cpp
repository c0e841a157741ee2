/*
 * Checks the editor's small rules on plain values: which action a key press gives, how typed hex
 * text becomes a colour, and where the colour panel and the export dialog's press area lie. The
 * functions are static and called directly, without building an editor or a window. Most tests run
 * through a table and print the row's name or input on a mismatch, so a failure points to one
 * case.
 */
#include <optional>

#include <gtest/gtest.h>

#include "screens/video_editor/confirm_dialog.h"
#include "screens/video_editor/editor_shortcuts.h"
#include "widgets/my_color_picker.h"

namespace {

using PlaygroundUi::ConfirmDialog;
using PlaygroundUi::EditorAction;
using PlaygroundUi::EditorShortcuts;

// One key press and its outcome. An empty action means that the press triggers nothing; autoRepeat
// marks the presses sent while a key is held down.
struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  bool autoRepeat;
  std::optional<EditorAction> action;
};

// While held, frame steps, clip steps and the marker key go on acting, but Space, Ctrl+B and
// Backspace act on the first press only. Modifiers have to match, so Alt+Right gives nothing,
// except that the keypad flag is ignored for arrows.
TEST(EditorShortcuts, TheTableWithCtrlForCommandAndOnlyStepsRepeatingWhileHeld) {
  const KeyCase cases[] = {
      {"space plays or stops", Qt::Key_Space, Qt::NoModifier, false, EditorAction::togglePlay},
      {"held space does not toggle again", Qt::Key_Space, Qt::NoModifier, true, std::nullopt},
      {"ctrl+b cuts", Qt::Key_B, Qt::ControlModifier, false, EditorAction::cut},
      {"held ctrl+b cuts once", Qt::Key_B, Qt::ControlModifier, true, std::nullopt},
      {"b alone is nothing", Qt::Key_B, Qt::NoModifier, false, std::nullopt},
      {"left steps back", Qt::Key_Left, Qt::NoModifier, false, EditorAction::previousFrame},
      {"held left keeps stepping", Qt::Key_Left, Qt::NoModifier, true, EditorAction::previousFrame},
      {"right steps on", Qt::Key_Right, Qt::NoModifier, false, EditorAction::nextFrame},
      {"held right keeps stepping", Qt::Key_Right, Qt::NoModifier, true, EditorAction::nextFrame},
      {"keypad arrows are arrows", Qt::Key_Right, Qt::KeypadModifier, true, EditorAction::nextFrame},
      {"ctrl+left is the previous clip", Qt::Key_Left, Qt::ControlModifier, true, EditorAction::previousClip},
      {"ctrl+right is the next clip", Qt::Key_Right, Qt::ControlModifier, false, EditorAction::nextClip},
      {"m marks", Qt::Key_M, Qt::NoModifier, false, EditorAction::addMarker},
      {"held m marks again", Qt::Key_M, Qt::NoModifier, true, EditorAction::addMarker},
      {"shift+m is nothing", Qt::Key_M, Qt::ShiftModifier, false, std::nullopt},
      {"delete deletes", Qt::Key_Delete, Qt::NoModifier, false, EditorAction::deleteClip},
      {"backspace deletes", Qt::Key_Backspace, Qt::NoModifier, false, EditorAction::deleteClip},
      {"held backspace deletes once", Qt::Key_Backspace, Qt::NoModifier, true, std::nullopt},
      {"alt+right is nothing", Qt::Key_Right, Qt::AltModifier, false, std::nullopt},
      {"ctrl+space is nothing", Qt::Key_Space, Qt::ControlModifier, false, std::nullopt},
      {"other keys are nothing", Qt::Key_A, Qt::NoModifier, false, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(EditorShortcuts::actionFor(c.key, c.modifiers, c.autoRepeat), c.action) << c.name;
  }
}

// isShortcutKey takes no repeat flag, so it answers the same for a held key. For a held Backspace,
// actionFor gives no action while this still gives true.
TEST(EditorShortcuts, KeysOfTheTableAreKeptEvenWhenTheyDoNothing) {
  // A held Space does nothing, yet it must not reach anything else either.
  EXPECT_TRUE(EditorShortcuts::isShortcutKey(Qt::Key_Space, Qt::NoModifier));
  EXPECT_TRUE(EditorShortcuts::isShortcutKey(Qt::Key_Backspace, Qt::NoModifier));
  EXPECT_TRUE(EditorShortcuts::isShortcutKey(Qt::Key_Left, Qt::ControlModifier));
  // Without their exact modifiers these keys are not claimed and stay free for other widgets, just
  // like Tab.
  EXPECT_FALSE(EditorShortcuts::isShortcutKey(Qt::Key_B, Qt::NoModifier));
  EXPECT_FALSE(EditorShortcuts::isShortcutKey(Qt::Key_M, Qt::ShiftModifier));
  EXPECT_FALSE(EditorShortcuts::isShortcutKey(Qt::Key_Tab, Qt::NoModifier));
}

// Three digits are doubled, so f80 becomes FF8800; of eight digits the leading alpha pair is
// dropped, so 80ff8800 gives the same colour. Other lengths, words, empty text and a leading space
// all fall back to #007AFF, because the input is not trimmed.
TEST(PaddingColorText, CommittedHexTextBecomesRrggbbOrTheAccent) {
  const std::pair<const char*, const char*> cases[] = {
      {"f80", "#FF8800"}, {"#f80", "#FF8800"}, {"00ff7f", "#00FF7F"}, {"#12AbEf", "#12ABEF"}, {"80ff8800", "#FF8800"},
      {"zz", "#007AFF"},  {"", "#007AFF"},     {"#12345", "#007AFF"}, {"blur", "#007AFF"},    {" f80", "#007AFF"},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(MyColorPicker::valueFromText(text), value) << text;
}

// The panel starts 35 left of the swatch and 30 below its top. If less than the swatch's width +
// 10 remains to the window's right edge, it moves one more swatch width left: 930 - 35 - 64 = 831.
// At 926 exactly 74 remain, so it stays at 891.
TEST(PaddingColorOverlay, PlacedBesideTheSwatchAndKeptAboveTheBottom) {
  struct Case {
    const char* name;
    QSize window;
    QPoint swatch;
    int width;
    QPoint expected;
  };
  // Vertically the swatch's y is capped at the window height less 200 before the 30 is added: with
  // 730, a swatch at 600 counts as 530 and gives 560. In the last row both rules apply: 780 - 99 =
  // 681 and 420 + 30 = 450.
  const Case cases[] = {
      {"room on both sides", QSize(1000, 730), QPoint(500, 300), 64, QPoint(465, 330)},
      {"near the right edge moves one swatch left", QSize(1000, 730), QPoint(930, 300), 64, QPoint(831, 330)},
      {"exactly w + 10 from the edge stays", QSize(1000, 730), QPoint(926, 300), 64, QPoint(891, 330)},
      {"near the bottom is lifted to end 200 below at the bottom", QSize(1000, 730), QPoint(500, 600), 64,
       QPoint(465, 560)},
      {"exactly 200 above the bottom stays", QSize(1000, 730), QPoint(500, 530), 64, QPoint(465, 560)},
      {"both", QSize(810, 620), QPoint(780, 500), 64, QPoint(681, 450)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        MyColorPicker::panelPosition(c.swatch, QSize(c.width, 30), c.window, MyColorPicker::Placement::underSwatch),
        c.expected)
        << c.name;
}

// The area is a fixed 400 by 500 and only its origin follows the window: (1000 - 400) / 2 = 300
// and (730 - 500) / 2 = 115.
TEST(ExportDialogArea, TheOutsidePressAreaIsCentredOnTheRealWindow) {
  EXPECT_EQ(ConfirmDialog::pressArea(QSize(1000, 730)), QRect(300, 115, 400, 500));
  EXPECT_EQ(ConfirmDialog::pressArea(QSize(810, 620)), QRect(205, 60, 400, 500));
  EXPECT_EQ(ConfirmDialog::pressArea(QSize(1400, 900)), QRect(500, 200, 400, 500));
}

}  // namespace
