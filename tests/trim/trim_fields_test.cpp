// The trim editors' time fields, typed into as a person types, with real key and mouse events
// sent to whatever holds the focus: a click from one field into the other, Tab and Shift+Tab keep
// what is typed next; Escape drops the typing and a second Escape closes the editor; a time typed
// and not entered counts when Done is clicked; a visit that types nothing moves no time; and the
// fields, the length and the rows write a range alike.

#include <chrono>
#include <optional>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "providers/tools/video/video_tool_frame.h"
#include "support/wait.h"
#include "trim/trim_test_support.h"
#include "widgets/accent_line_edit.h"
#include "widgets/duration_text_field.h"
#include "widgets/overlay_layer.h"
#include "widgets/trim/trim_editor_parts.h"
#include "widgets/trim_text.h"

namespace {

using namespace std::chrono_literals;
using test_support::waitUntil;
using Duration = std::chrono::microseconds;

// A trim editor page of either kind (the parameter: video) in an active window, in a full-window
// layer as the tools show it, over a file of `length`.
class TrimFieldsTest : public ::testing::TestWithParam<bool> {
 protected:
  void open(Duration length, Duration start = 0s, std::optional<Duration> end = std::nullopt) {
    auto onTrimmed = [this](std::optional<TrimRange::Range> range) {
      report = range;
      reported = true;
    };
    auto restoreSize = [this]() -> QCoro::Task<void> {
      restored = true;
      co_return;
    };
    page = trim_test::makeEditor(GetParam(), length, length, onTrimmed, restoreSize, start, end);
    host.resize(900, 680);
    host.show();
    auto* layer = new OverlayLayer(&host, OverlayLayer::Barrier::blocking, page);
    layer->setContentPlacer([](QSize size) { return QRect(QPoint(0, 0), size); });
    layer->open();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    ASSERT_TRUE(waitUntil([&] { return page && page->isVisible() && trim_test::ready(page); }));
    ASSERT_TRUE(waitUntil([&] { return page->focusHolder()->hasFocus(); }));
  }

  TrimProviderBase* provider() const { return trim_test::providerOf(page); }
  DurationTextField* startField() const { return page->bottomBar()->startField(); }
  DurationTextField* endField() const { return page->bottomBar()->endField(); }

  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
  // Keys as a keyboard sends them: to whatever has the focus.
  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, key, modifiers);
  }
  static void type(const QString& text) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClicks(focused, text);
  }
  // Into the field's own line: its whole text replaced by what is typed.
  void clickAndType(DurationTextField* field, const QString& digits) {
    click(field->editor());
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(field->editor()));
    press(Qt::Key_A, Qt::ControlModifier);
    type(digits);
  }

  ThemeProvider host{Fh::darkSet()};
  QPointer<TrimEditorPage> page;
  std::optional<TrimRange::Range> report;
  bool reported = false;
  bool restored = false;
};

// Before, the click took the focus away from both fields and the digits typed next were lost.
TEST_P(TrimFieldsTest, AClickFromOneFieldIntoTheOtherKeepsWhatIsTypedNext) {
  open(20s);
  clickAndType(startField(), "0004");
  clickAndType(endField(), "0009");
  EXPECT_EQ(endField()->text(), "00:09");
  press(Qt::Key_Return);
  EXPECT_EQ(provider()->range(), (TrimRange::Range{4s, 9s}));
  click(startField()->editor());
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(startField()->editor()));
  type("3");
  EXPECT_TRUE(startField()->text().contains('3'));
}

// Before, Tab sent the focus to the page's key holder and what was typed after it was lost.
TEST_P(TrimFieldsTest, TabAndShiftTabGoFromOneFieldToTheOther) {
  open(20s);
  clickAndType(startField(), "0002");
  press(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(endField()->editor()));
  type("0011");
  press(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(startField()->editor()));
  EXPECT_EQ(provider()->range(), (TrimRange::Range{2s, 11s}));
  type("0001");
  press(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(endField()->editor()));
  EXPECT_EQ(provider()->range(), (TrimRange::Range{1s, 11s}));
}

// Before, Escape did nothing in a field and nothing on the page.
TEST_P(TrimFieldsTest, EscapeDropsTheTypingAndASecondEscapeClosesTheEditor) {
  open(20s);
  clickAndType(endField(), "0007");
  press(Qt::Key_Escape);
  EXPECT_EQ(endField()->text(), "00:20");
  EXPECT_TRUE(page->focusHolder()->hasFocus());
  EXPECT_EQ(provider()->range(), (TrimRange::Range{0s, 20s}));
  EXPECT_FALSE(restored);
  press(Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return restored && !page; }));
  EXPECT_FALSE(reported);
}

// Before, Done read the range before the typed time was handed over: the trim kept the old one.
TEST_P(TrimFieldsTest, ATimeTypedAndNotEnteredCountsWhenDoneIsClicked) {
  open(20s);
  clickAndType(endField(), "0015");
  auto* done = page->findChild<QWidget*>("trimDone");
  ASSERT_NE(done, nullptr);
  click(done);
  ASSERT_TRUE(reported);
  EXPECT_EQ(report, (TrimRange::Range{0s, 15s}));
}

// The fields show their times to the nearest second; before, leaving a field that was only
// visited handed that rounded text back, and the start moved to it.
TEST_P(TrimFieldsTest, AVisitThatTypesNothingMovesNoTime) {
  open(10s, 1400ms, 2560ms);
  EXPECT_EQ(startField()->text(), "00:01");
  EXPECT_EQ(endField()->text(), "00:03");
  click(startField()->editor());
  press(Qt::Key_Tab);
  click(startField()->editor());
  press(Qt::Key_Return);
  press(Qt::Key_Escape);
  EXPECT_EQ(provider()->range(), (TrimRange::Range{1400ms, 2560ms}));
}

// Before, every key sent the cursor to the end: deleting the 0 of 00:04 and typing 3 gave 00:43,
// and a digit typed after a click inside the time gave 00:30:4. The file's own length typed as
// the end was refused.
TEST_P(TrimFieldsTest, DigitsLandWhereTheCursorIsAndTheLengthIsAValidEnd) {
  open(20s, 0s, 4s);
  QLineEdit* end = endField()->editor();
  click(end);
  ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(end));
  end->setCursorPosition(4);  // 00:0|4
  press(Qt::Key_Backspace);
  type("3");
  EXPECT_EQ(end->text(), "00:34");
  end->setCursorPosition(3);  // 00:|34
  type("1");
  EXPECT_EQ(end->text(), "00:14");
  EXPECT_EQ(end->cursorPosition(), 4);
  type("2");
  EXPECT_EQ(end->text(), "00:12");
  press(Qt::Key_Return);
  EXPECT_EQ(provider()->range(), (TrimRange::Range{0s, 12s}));
  click(end);
  press(Qt::Key_A, Qt::ControlModifier);
  type("0020");
  press(Qt::Key_Return);
  EXPECT_EQ(provider()->range(), (TrimRange::Range{0s, 20s}));
}

INSTANTIATE_TEST_SUITE_P(Editors, TrimFieldsTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Video" : "Audio"; });

// The footer's start, length and end and the rows' range and length come from one rule, so they
// always agree: before, a part of 0 to 2.56 s read 00:00 | 00:03 | 00:02 in the footer and
// 00:00 - 00:02 → 00:03 in its row.
TEST(TrimTimesAgree, TheFooterAndTheRowsWriteARangeAlike) {
  const struct {
    Duration start;
    Duration end;
    const char* startText;
    const char* lengthText;
    const char* endText;
  } cases[] = {
      {0ms, 2560ms, "00:00", "00:03", "00:03"},   {1500ms, 7490ms, "00:02", "00:05", "00:07"},
      {2013ms, 17004ms, "00:02", "00:15", "00:17"}, {499ms, 1499ms, "00:00", "00:01", "00:01"},
      {59500ms, 3599600ms, "01:00", "59:00", "01:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startText + std::string(" - ") + c.endText);
    TrimEditorPage* page = trim_test::makeEditor(true, 3600s, 3600s, {}, &trim_test::keepSize, c.start, c.end);
    ThemeProvider host(Fh::lightSet(), page);
    host.resize(900, 680);
    host.show();
    ASSERT_TRUE(waitUntil([&] { return trim_test::ready(page); }));
    TrimParts::BottomBar* footer = page->bottomBar();
    EXPECT_EQ(footer->startField()->text(), c.startText);
    EXPECT_EQ(footer->lengthText().trimmed(), c.lengthText);
    EXPECT_EQ(footer->endField()->text(), c.endText);
    EXPECT_EQ(TrimText::rangeText(c.start, c.end), QString(c.startText) + " - " + c.endText);
    EXPECT_EQ(TrimText::lengthText(c.start, c.end), c.lengthText);
    EXPECT_EQ(VideoToolFrame::trimRangeText(c.start, c.end), QString("  ") + c.startText + " - " + c.endText);
  }
}

}  // namespace
