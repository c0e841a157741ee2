/*
 * Drives a number field, a time field and the origin popup with synthetic key, mouse and focus
 * events, and checks both the text shown and what the owner is told. Callbacks append to vectors,
 * so a repeated or extra report fails a test just as a wrong value does. The controls do not wait
 * for an owner to show an edit, but the owner's value has the last word: the tests play that part
 * by calling setValue, or by leaving it out to refuse an entry.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "outputs/outputs_test_support.h"
#include "providers/theme_provider.h"
#include "widgets/accent_line_edit.h"
#include "widgets/duration_text_field.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/numeric_text_field.h"
#include "widgets/popup_menus/task_from_popup.h"
#include "widgets/text_label.h"

namespace {

using outputs_test::waitUntil;

// Sent straight to the editor, so the window need not be shown or active. sendEvent returns after
// the event is handled and does not take ownership, so the event can live on the stack and
// expectations can follow at once.
void focusOut(QWidget* editor) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(editor, &out);
}

void focusIn(QWidget* editor) {
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(editor, &in);
}

void mouse(QWidget* target, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
  // A move is not caused by a button, so Qt expects NoButton here and the held ones in `buttons`.
  // For a release, `buttons` holds what is still down afterwards, hence the NoButton passed by the
  // caller.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// ---- NumericTextField ----

TEST(NumericTextField, ShowsTheWholeNumberPartOfItsValue) {
  // The fraction is cut off, not rounded: 30.7 shows 30, and -0.4 shows 0 without a minus sign.
  const std::pair<double, const char*> cases[] = {{30, "30"}, {30.7, "30"}, {1920, "1920"}, {0, "0"}, {-0.4, "0"}};
  for (const auto& [value, text] : cases) {
    NumericTextField field(value, {}, "80");
    EXPECT_EQ(field.text(), text) << value;
  }
  NumericTextField field(30, {}, "80");
  EXPECT_EQ(field.hint(), "80");
}

TEST(NumericTextField, TypingKeepsOnlyDigitsAndDotsAndReportsTheNearestWholeNumberAsTyped) {
  struct Case {
    double value;
    const char* typed;
    const char* shown;  // before the field is left
    std::vector<int> reported;
    const char* left;  // after Enter
  };
  // First case by key: 301, then 3012, then "3012." which is still 3012 and so not reported again,
  // then 3012.5, which rounds to 3013. In the last case the x is refused between 07 and 071, and
  // Enter drops the leading zero.
  const Case cases[] = {
      {30, "12.5", "3012.5", {301, 3012, 3013}, "3013"},  // appended at the cursor; a half rounds up
      {30, "5", "305", {305}, "305"},
      {30, "a", "30", {}, "30"},  // any other character is refused, the rest stays
      {0, "7x1", "071", {7, 71}, "71"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<int> reports;
    NumericTextField field(
        c.value, [&](int v) { reports.push_back(v); }, "0");
    // Typing inserts at the cursor, so it is put behind the last digit to make the keys append.
    field.editor()->setCursorPosition(static_cast<int>(field.text().size()));
    QTest::keyClicks(field.editor(), c.typed);
    EXPECT_EQ(field.text(), c.shown);
    EXPECT_EQ(reports, c.reported);
    QTest::keyClick(field.editor(), Qt::Key_Return);
    EXPECT_EQ(reports, c.reported) << "leaving on the number reported reports nothing more";
    EXPECT_EQ(field.text(), c.left);
  }
}

TEST(NumericTextField, TypingIntoASelectionReplacesIt) {
  std::vector<int> reports;
  NumericTextField field(
      30, [&](int v) { reports.push_back(v); }, "0");
  field.editor()->selectAll();
  QTest::keyClicks(field.editor(), "12.5");
  EXPECT_EQ(field.text(), "12.5");
  // The keypad's Enter; the test above uses Return, and both must commit. The 30 is gone with the
  // first key, so the reports start at 1.
  QTest::keyClick(field.editor(), Qt::Key_Enter);
  EXPECT_EQ(reports, (std::vector<int>{1, 12, 13}));
  EXPECT_EQ(field.text(), "13");
}

TEST(NumericTextField, APasteWithOtherCharactersIsRefused) {
  NumericTextField field(30, {}, "0");
  field.editor()->selectAll();
  // insert() replaces the selection as a paste does. The text is refused as a whole, not filtered
  // down to 12, and the selected 30 survives.
  field.editor()->insert("12 px");
  EXPECT_EQ(field.text(), "30");
  field.editor()->selectAll();
  field.editor()->insert("640");
  EXPECT_EQ(field.text(), "640");
}

TEST(NumericTextField, LeavingAnEmptyFieldShowsZeroAndReportsZero) {
  std::vector<int> reports;
  NumericTextField field(
      30, [&](int v) { reports.push_back(v); }, "0");
  field.editor()->clear();
  focusOut(field.editor());
  EXPECT_EQ(field.text(), "0");
  // Clearing and leaving together give one report.
  EXPECT_EQ(reports, std::vector<int>{0});
  field.editor()->setText("25");
  focusOut(field.editor());
  EXPECT_EQ(reports, (std::vector<int>{0, 25}));
}

TEST(NumericTextField, DraggingSidewaysAddsOneUnitPerPixel) {
  struct Case {
    const char* name;
    double start;
    std::vector<double> moves;
    std::vector<const char*> shown;
    std::vector<int> reported;
  };
  // A result below 1 falls to zero and shows as "0.0": 5 - 4.5 = 0.5 gives 0. The fraction is lost
  // there, so 0.5, 0.5 and 0.9 dragged from 0 never add up to 1. From 10 it is kept: 10.5 still
  // shows 10 without a report, and the second half makes 11.
  const Case cases[] = {
      {"left from 5 by more than 4", 5, {-4.5}, {"0.0"}, {0}},
      // A number is reported once, when it changes.
      {"right from 0 below a pixel each", 0, {0.5, 0.5, 0.9}, {"0.0", "0.0", "0.0"}, {}},
      {"right from 10 by halves", 10, {0.5, 0.5}, {"10", "11"}, {11}},
      {"no upper bound", 4000, {2500}, {"6500"}, {6500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> reports;
    NumericTextField field(
        c.start, [&](int v) { reports.push_back(v); }, "0");
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
      field.dragBy(c.moves[i]);
      EXPECT_EQ(field.text(), c.shown[i]);
    }
    EXPECT_EQ(reports, c.reported);
  }
}

TEST(NumericTextField, AMouseDragOnTheFieldChangesTheNumberWithoutSelectingText) {
  std::vector<int> reports;
  NumericTextField field(
      10, [&](int v) { reports.push_back(v); }, "0");
  field.resize(80, 30);
  QWidget* editor = field.editor();
  // Each move counts from the previous position: 20 to 24 adds 4 and gives 14, then 24 to 30 adds
  // 6 and gives 20. Counting from the press would end at 24. The pixel of vertical movement has no
  // effect, and the release reports nothing.
  mouse(editor, QEvent::MouseButtonPress, QPointF(20, 10), Qt::LeftButton);
  mouse(editor, QEvent::MouseMove, QPointF(24, 10), Qt::LeftButton);
  mouse(editor, QEvent::MouseMove, QPointF(30, 11), Qt::LeftButton);
  mouse(editor, QEvent::MouseButtonRelease, QPointF(30, 11), Qt::NoButton);
  EXPECT_EQ(reports, (std::vector<int>{14, 20}));
  EXPECT_EQ(field.text(), "20");
  EXPECT_FALSE(field.editor()->hasSelectedText());
}

TEST(NumericTextField, TheOwnersRebuildReplacesTheValueOnlyWhenItDiffers) {
  NumericTextField field(10, {}, "0");
  field.dragBy(0.5);
  // Compared with the value the owner gave last, not with the current 10.5. If the field were set
  // back to 10 here, the next half would show 10 instead of 11.
  field.setValue(10);  // the same as before: the drag fraction stays
  EXPECT_DOUBLE_EQ(field.value(), 10.5);
  field.dragBy(0.5);
  EXPECT_EQ(field.text(), "11");
  field.setValue(20);
  EXPECT_DOUBLE_EQ(field.value(), 20);
  EXPECT_EQ(field.text(), "20");
  field.setValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(field.value()));
  field.setValue(std::numeric_limits<double>::quiet_NaN());  // NaN never equals the former value
  EXPECT_TRUE(std::isnan(field.value()));
  // An ordinary number still replaces NaN, so the field can recover from it.
  field.setValue(5);
  EXPECT_EQ(field.text(), "5");
}

// ---- DurationTextField ----

struct Owner {
  // The owner's own time. The callbacks do not change it, which is how a refusal is played.
  QString kept;
  std::vector<QString> commits;
  // Focus changes in order: true on entering, false on leaving.
  std::vector<bool> focus;
};

TEST(DurationTextField, TypingIsShapedIntoATimeOfAtMostEightCharacters) {
  struct Case {
    const char* start;
    const char* typed;
    const char* shown;
  };
  // Only the digits count, and a colon is put after each full pair: 1a2:3 leaves 123, shown as
  // 12:3. Colons typed alone leave no digits, so the field stays empty.
  const Case cases[] = {
      {"", "0130", "01:30"},
      {"", "123456", "12:34:56"},
      {"12:34:56", "7", "12:34:56"},  // a ninth character changes nothing
      {"", "1a2:3", "12:3"},
      {"", "::", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    DurationTextField field(c.start, {});
    field.editor()->setCursorPosition(static_cast<int>(field.text().size()));
    QTest::keyClicks(field.editor(), c.typed);
    EXPECT_EQ(field.text(), c.shown);
    // The cursor has to move past each inserted colon, or the next digit would land before the
    // end.
    EXPECT_EQ(field.editor()->cursorPosition(), field.text().size());
  }
}

TEST(DurationTextField, ALongerPasteIsCutToItsFirstEightCharacters) {
  struct Case {
    const char* start;
    bool selectAll;
    const char* pasted;
    const char* shown;
  };
  // Colons are set before the cut, so eight characters hold six digits and the rest is dropped.
  // Unlike the number field, a paste without digits is not refused: it replaces the selection with
  // nothing.
  const Case cases[] = {
      {"", false, "1234567890", "12:34:56"},
      {"12:34:56", true, "987654321", "98:76:54"},  // replaces a selection: cut, not refused
      {"01:30", true, "ab", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    DurationTextField field(c.start, {});
    if (c.selectAll) field.editor()->selectAll();
    else field.editor()->setCursorPosition(static_cast<int>(field.text().size()));
    field.editor()->insert(c.pasted);
    EXPECT_EQ(field.text(), c.shown);
  }
}

TEST(DurationTextField, TheFormattingRulesInOrder) {
  using V = DurationInputFormatter::EditValue;
  struct Case {
    V before;
    // True when nothing was selected before the edit; false lets the new text replace the old one.
    bool collapsed;
    V after;
    V expected;
  };
  // The cursor is kept by the number of digits before it, not by character index: in 003:4 at 3
  // there are three digits before it, which is position 4 in 00:34. With complete pairs, a digit
  // typed inside overwrites the one after it, so 912:34:56 becomes 92:34:56. With an odd count, as
  // in 00:4, the digit is inserted.
  const Case cases[] = {
      {{"0", 1}, true, {"01", 2}, {"01", 2}},
      {{"01", 2}, true, {"013", 3}, {"01:3", 4}},
      {{"12:34:56", 8}, true, {"12:34:567", 9}, {"12:34:56", 8}},
      {{"12:34:56", 0}, false, {"999999999", 9}, {"99:99:99", 8}},
      {{"00:04", 4}, true, {"00:4", 3}, {"00:4", 2}},        // a deletion keeps the cursor there
      {{"00:4", 2}, true, {"003:4", 3}, {"00:34", 4}},       // and a digit typed there lands there
      {{"00:04", 3}, true, {"00:304", 4}, {"00:34", 4}},     // inside complete pairs: takes the place
      {{"12:34:56", 0}, true, {"912:34:56", 1}, {"92:34:56", 1}},
      {{"00:4", 3}, true, {"00:34", 4}, {"00:34", 4}},       // an odd count: inserts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DurationTextField::formatEdit(c.before, c.collapsed, c.after), c.expected) << c.after.text.toStdString();
  }
}

TEST(DurationTextField, EnterCommitsAndTheOwnersValueReturnsAfterAShortDelay) {
  Owner owner{"00:10", {}, {}};
  // Only records the commit and never calls setValue, so to the field this owner refuses the
  // entry.
  DurationTextField field(owner.kept, [&](const QString& t) { owner.commits.push_back(t); });
  field.editor()->selectAll();
  QTest::keyClicks(field.editor(), "9999");
  EXPECT_EQ(field.text(), "99:99");
  QTest::keyClick(field.editor(), Qt::Key_Return);
  EXPECT_EQ(owner.commits, std::vector<QString>{"99:99"});
  EXPECT_EQ(field.text(), "99:99");  // for now
  // The owner refuses and keeps its time: the field shows it again.
  EXPECT_TRUE(waitUntil([&] { return field.text() == "00:10"; }));

  // An accepted entry: the owner rebuilds with it, and it stays.
  field.editor()->selectAll();
  QTest::keyClicks(field.editor(), "0005");
  QTest::keyClick(field.editor(), Qt::Key_Return);
  // The owner's answer comes before the restore delay has run out; without it the field would go
  // back to 00:10 as it did above.
  field.setValue("00:05");
  outputs_test::spin(DurationTextField::kRestoreDelayMs + 50);  // past a restore that must not come
  EXPECT_EQ(field.text(), "00:05");
}

TEST(DurationTextField, LeavingABlankFieldCommitsTheOwnersValueAndReportsFocus) {
  Owner owner{"01:02:03", {}, {}};
  DurationTextField field(
      owner.kept, [&](const QString& t) { owner.commits.push_back(t); }, [&](bool f) { owner.focus.push_back(f); });
  focusIn(field.editor());
  // An empty text is never handed to the owner: on leaving, the field falls back to the last value
  // the owner gave and commits that.
  field.editor()->clear();
  focusOut(field.editor());
  EXPECT_EQ(owner.commits, std::vector<QString>{"01:02:03"});
  EXPECT_EQ(field.text(), "01:02:03");
  EXPECT_EQ(owner.focus, (std::vector<bool>{true, false}));
}

TEST(DurationTextField, TheOwnersNewValueIsShownAtOnce) {
  DurationTextField field("00:10", {});
  // No restore delay applies here, unlike after a commit.
  field.setValue("00:20");
  EXPECT_EQ(field.text(), "00:20");
  EXPECT_EQ(field.editor()->placeholderText(), "00");
}

// ---- TaskFromPopup ----

TEST(TaskFromPopup, LabelsSplitTheNameIntoCapitalisedWords) {
  // Follows the order of allTaskFroms(), so a new or moved origin has to be entered here at the
  // same place. GIF stays in capitals, while other words get only a capital first letter.
  const QStringList expected = {"All",
                                "Video Converter",
                                "Video Compressor",
                                "Video Change Speed",
                                "Audio Extractor",
                                "GIF Maker",
                                "Video Merger",
                                "Video Resizer",
                                "Video Flip Rotate",
                                "Videos Playground",
                                "Audio Converter",
                                "Audio Merger",
                                "Audio Waveform Video",
                                "Audio Metadata",
                                "Image Resizer",
                                "Image Compressor",
                                "Image Converter",
                                "Image Crop Flip Rotate",
                                "GIF Compressor"};
  QStringList labels;
  for (TaskFrom from : allTaskFroms()) labels << TaskFromPopup::labelOf(from);
  EXPECT_EQ(labels, expected);
}

TEST(TaskFromPopup, ShowsItsValueAndOffersEveryOriginWithTheCurrentOneMarked) {
  auto* page = new QWidget;
  page->resize(810, 620);
  std::vector<TaskFrom> chosen;
  auto* popup = new TaskFromPopup(TaskFrom::gifMaker, [&](TaskFrom f) { chosen.push_back(f); }, page);
  popup->move(300, 200);
  ThemeProvider provider(Fh::lightSet(), page);
  provider.resize(810, 620);
  provider.show();
  // The menu's items are looked up in this window, so it has to be on screen before the menu is
  // opened.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&provider));
  EXPECT_EQ(popup->faceText(), "GIF Maker");

  popup->openMenu();
  QList<MyPopupMenuItem*> items;
  // Searches the whole window until there is one item for each of the 19 origins. `items` is
  // filled inside the condition, so it holds the full list once the wait succeeds.
  ASSERT_TRUE(waitUntil([&] {
    items = provider.window()->findChildren<MyPopupMenuItem*>();
    return items.size() == 19;
  }));
  // The cast is unchecked and relies on each item's child being a TextLabel; change it together
  // with the content of the menu items.
  auto labelOf = [](MyPopupMenuItem* item) { return static_cast<TextLabel*>(item->child())->label(); };
  EXPECT_EQ(labelOf(items.first()), "All");
  EXPECT_EQ(labelOf(items.last()), "GIF Compressor");
  // Counted, so that a menu with no marked item, or with two, fails as well.
  int marked = 0;
  for (MyPopupMenuItem* item : items) {
    EXPECT_EQ(item->height(), 24);
    EXPECT_TRUE(item->isEnabled());
    if (item->isHighlighted()) {
      ++marked;
      EXPECT_EQ(labelOf(item), "GIF Maker");
    }
  }
  EXPECT_EQ(marked, 1);
  // The index is the place in the label list above, starting from 0 for All.
  items[6]->handleTap();  // Video Merger
  ASSERT_TRUE(waitUntil([&] { return !chosen.empty(); }));
  // Comparing the whole vector also shows that one tap reports one choice.
  EXPECT_EQ(chosen, std::vector<TaskFrom>{TaskFrom::videoMerger});
  EXPECT_EQ(popup->faceText(), "GIF Maker");  // until the owner hands the new value back
  popup->setValue(TaskFrom::videoMerger);
  EXPECT_EQ(popup->faceText(), "Video Merger");
}

}  // namespace
