/*
 * Exercises the small shared widgets (labels, buttons, text field, switch, folder chooser,
 * spinner) and the helpers that turn durations and trim ranges into text, checking colours, sizes,
 * wording and what reaches the callbacks. Most widgets are put into a themed window by the host
 * struct, and tests that depend on focus also show and activate that window first. Callbacks
 * append to vectors local to the test, so both the number and the order of commits can be
 * compared. The folder chooser tests share one stored setting, which their fixture removes after
 * each test.
 */
#include <memory>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "models/compressor_options.h"
#include "providers/theme_provider.h"
#include "support/wait.h"
#include "uikit/kit_test_support.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "widgets/accent_line_edit.h"
#include "widgets/activity_indicator.h"
#include "widgets/delete_original_file_switch.h"
#include "widgets/folder_picker.h"
#include "widgets/heading.h"
#include "widgets/hover_icon_button.h"
#include "widgets/my_back_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/my_text_field.h"
#include "widgets/pick_directory.h"
#include "widgets/small_heading.h"
#include "widgets/sub_title_text.h"
#include "widgets/subtitle_text.h"
#include "widgets/text_label.h"
#include "widgets/time_and_date.h"
#include "widgets/toggle_switch.h"
#include "widgets/trim_text.h"

using namespace std::chrono;

namespace {

// A shown window in the given set, holding the widget under test and a second field to move
// the focus to.
struct Host {
  explicit Host(const Fh& set = Fh::darkSet()) : page(new QWidget), layout(new QVBoxLayout(page)) {
    other = new QLineEdit(page);
    layout->addWidget(other);
    provider = std::make_unique<ThemeProvider>(set, page);
  }
  // Returns the same pointer with its concrete type, so a test can create, place and keep a widget
  // in one expression. The layout belongs to the page, so adding the widget makes it a child of
  // the page and the test must not delete it.
  template <typename W>
  W* add(W* widget) {
    layout->addWidget(widget);
    return widget;
  }
  // Focus only moves reliably in an active window, so call this before a test sets focus. The
  // EXPECT records a window that never became active but lets the test run on, so later focus
  // failures may stem from here.
  void show() {
    provider->resize(810, 620);
    provider->show();
    QApplication::setActiveWindow(provider.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(provider.get()));
  }
  // Must stay declared before the layout: members are initialised in declaration order, and the
  // layout is constructed on this page.
  QWidget* page;
  QVBoxLayout* layout;
  QLineEdit* other;
  std::unique_ptr<ThemeProvider> provider;
};

// Reads the entries in menu order and leaves their ownership with the caller, who still has to
// delete them.
std::vector<QString> labelsOf(const QList<MyPopupMenuEntry*>& entries) {
  std::vector<QString> labels;
  for (MyPopupMenuEntry* e : entries) labels.push_back(e->value().toString());
  return labels;
}

}  // namespace

TEST(TextLabels, StylesFollowTheirRoles) {
  Host host(Fh::lightSet());
  auto* heading = host.add(new Heading(QStringLiteral("Settings"), {}, 28));
  auto* small = host.add(new SmallHeading(QStringLiteral("Explore tools"), {}, 20));
  auto* option = host.add(new SubTitleText(QStringLiteral("Quality:")));
  // The 12 inside the given style wins over the 14 passed before it.
  auto* styled = host.add(new SubTitleText(QStringLiteral("Delete original files"), {}, 14, TextStyle{12, 400, 0, {}}));
  auto* facts = host.add(new SubtitleText(QStringLiteral("MP4")));
  EXPECT_EQ(heading->style().weight, 700);
  EXPECT_EQ(heading->style().letterSpacing, -1.0);
  EXPECT_EQ(heading->color().rgba(), 0xFF000000u);
  // Colours are compared as ARGB, so the first byte is the opacity: 0xCC is 204 of 255, or 80 %,
  // and 0xB3 is 179 of 255, about 70 %.
  EXPECT_EQ(small->color().rgba(), 0xCC000000u);
  EXPECT_EQ(small->style().letterSpacing, -0.2);
  EXPECT_EQ(option->style().weight, 500);
  EXPECT_EQ(option->color().rgba(), 0xB3000000u);
  EXPECT_EQ(styled->style().fontSize, 12);
  EXPECT_EQ(styled->color().rgba(), 0xB3000000u) << "a given style still takes the 70 % text colour";
  EXPECT_EQ(facts->style().fontSize, 12);
  EXPECT_EQ(facts->color().rgba(), 0xFF9F9F9Fu);
  EXPECT_EQ(heading->font().pixelSize(), 28);
}

TEST(TimeAndDate, AppendsNothingWhilePendingAndTheTimeWithItsUnitOtherwise) {
  QWidget context;
  // The pending flag decides alone: a duration of 3 s is given and still nothing is returned.
  EXPECT_TRUE(getTimeAndDate(seconds(3), &context, true).isEmpty());
  EXPECT_EQ(getTimeAndDate(std::nullopt, &context, false).size(), 1) << "only the flexible space";
  const QList<QWidget*> views = getTimeAndDate(milliseconds(450), &context, false);
  // An ASSERT, because the next lines index both views and would read past a shorter list.
  ASSERT_EQ(views.size(), 2);
  EXPECT_EQ(views[0]->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
  EXPECT_EQ(qobject_cast<TextLabel*>(views[1])->label(), QStringLiteral(" 450 ms"));
  // Below one second the text is in milliseconds, from one second on it is a clock. The clock
  // drops the fraction: 60500 ms reads 01:00, not 01:01. Hours appear once there are some, and the
  // leading space is part of the text.
  const struct {
    microseconds took;
    const char* text;
  } cases[] = {{milliseconds(999), " 999 ms"},        {seconds(1), " 00:01"},
               {milliseconds(60500), " 01:00"},       {milliseconds(75300), " 01:15"},
               {hours(1) + minutes(2) + seconds(5), " 01:02:05"}};
  for (const auto& c : cases) EXPECT_EQ(timeTookText(c.took), QString::fromLatin1(c.text)) << c.text;
}

TEST(TrimText, ShowsRangeArrowAndLengthOrNothing) {
  CompressorOptions options;
  TrimText empty(options);
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.size(), QSize(0, 0));
  // The length is the difference of the two ends: 80 s less 5 s is 75 s, shown as 01:15.
  options.start = seconds(5);
  options.end = seconds(80);
  TrimText trim(options);
  EXPECT_FALSE(trim.isEmpty());
  EXPECT_EQ(TrimText::rangeText(options.start, options.end), QStringLiteral("00:05 - 01:20"));
  EXPECT_EQ(TrimText::lengthText(options.start, options.end), QStringLiteral("01:15"));
}

// The kept length, as the trim editor's footer and the rows show it: to the nearest second, so
// a part set by the handles a few thousandths short of 15 s reads 00:15 beside 00:02 and 00:17.
TEST(TrimText, TheLengthIsTheNearestWholeSecond) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  // Unlike the time an operation took, this length is rounded, with a half going up. 17004 less
  // 2013 is 14991 ms, which cutting would show as 00:14. The last case is 3599.6 s: it has to be
  // rounded before it is split into hours, minutes and seconds to give 01:00:00.
  const struct {
    microseconds start;
    microseconds end;
    const char* length;
  } cases[] = {
      {milliseconds(2013), milliseconds(17004), "00:15"}, {milliseconds(2000), milliseconds(17000), "00:15"},
      {milliseconds(2900), milliseconds(17100), "00:14"}, {milliseconds(2100), milliseconds(20050), "00:18"},
      {milliseconds(0), milliseconds(499), "00:00"},      {milliseconds(0), milliseconds(500), "00:01"},
      {milliseconds(0), microseconds(3599600000), "01:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimText::lengthText(c.start, c.end), QString::fromLatin1(c.length))
        << c.start.count() << " to " << c.end.count();
  }
}

TEST(MyBackButton, ReadsHomeAndTakesTheAccentWhenHovered) {
  Host host(Fh::lightSet());
  int taps = 0;
  // Without a label of its own the button falls back to "Home"; the dark one below passes its own.
  auto* back = host.add(new MyBackButton(std::nullopt, [&taps]() { ++taps; }));
  host.show();
  EXPECT_EQ(back->label(), QStringLiteral("Home"));
  EXPECT_EQ(back->color().rgba(), 0x99000000u);
  kit_test::hover(back);
  EXPECT_EQ(back->color().rgba(), kAccentColor);
  kit_test::hover(back, false);
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(back->cursor().shape(), Qt::PointingHandCursor);

  // This host is never shown: the resting colour follows from the set alone.
  Host dark(Fh::darkSet());
  auto* darkBack = dark.add(new MyBackButton(QStringLiteral("Back"), {}));
  EXPECT_EQ(darkBack->color().rgba(), 0xFF909191u);
}

TEST(HoverIconButton, HoverColoursWithAndWithoutAHoverColour) {
  Host host;
  auto* plain = host.add(new HoverIconButton({.icon = Icon::code(61703), .iconSize = 18, .height = 20}));
  // Designated initialisers must follow the order in which the fields are declared, so a new field
  // cannot be added just anywhere in this list.
  auto* red = host.add(new HoverIconButton({.icon = Icon::code(61093), .iconSize = 18,
                                            .inset = QMargins(6, 6, 6, 6), .hoverColor = QColor(0xFFF44336u),
                                            .height = 20, .hoverIconColor = QColor(Qt::white)}));
  const Fh& set = Fh::darkSet();
  EXPECT_EQ(plain->currentFill(), set.surface);
  EXPECT_EQ(plain->currentOutline(), set.border);
  EXPECT_EQ(plain->currentIconColor(), set.text);
  // The inset is added on both sides of the icon width and of the height: 18 + 2 by 20 + 2 here,
  // and 18 + 12 by 20 + 12 for the red button with its inset of 6.
  EXPECT_EQ(plain->size(), QSize(20, 22)) << "as wide as the icon, inside an inset of 1";
  EXPECT_EQ(red->size(), QSize(30, 32));
  kit_test::hover(plain);
  kit_test::hover(red);
  // With no hover colour given, the fill takes the border colour, so fill and outline merge; a
  // given hover colour replaces both.
  EXPECT_EQ(plain->currentFill(), set.border);
  EXPECT_EQ(plain->currentOutline(), set.border);
  EXPECT_EQ(red->currentFill().rgba(), 0xFFF44336u);
  EXPECT_EQ(red->currentOutline().rgba(), 0xFFF44336u);
  EXPECT_EQ(red->currentIconColor(), QColor(Qt::white));
}

TEST(MyTextField, BlankTextFallsBackToTheLastValueWhenFocusLeaves) {
  Host host;
  std::vector<QString> commits;
  auto* field = host.add(new MyTextField(QStringLiteral("#FF0000"), [&commits](const QString& t) { commits.push_back(t); }));
  host.show();
  EXPECT_EQ(field->editor()->placeholderText(), QStringLiteral("#FF0000"));
  field->editor()->setFocus();
  ASSERT_TRUE(test_support::waitUntil([&] { return field->editor()->hasFocus(); }));
  field->editor()->selectAll();
  QTest::keyClick(field->editor(), Qt::Key_Backspace);
  // Spaces count as blank, so leaving the field must bring back the last value instead of
  // committing them.
  QTest::keyClicks(field->editor(), QStringLiteral("   "));
  EXPECT_TRUE(commits.empty()) << "typing commits nothing";
  host.other->setFocus();
  ASSERT_TRUE(test_support::waitUntil([&] { return !field->editor()->hasFocus(); }));
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_EQ(commits.back(), QStringLiteral("#FF0000"));
  EXPECT_EQ(field->text(), QStringLiteral("#FF0000"));
}

TEST(MyTextField, EnterCommitsWhateverIsTypedAndFocusLossCommitsAgain) {
  Host host;
  std::vector<QString> commits;
  auto* field = host.add(new MyTextField(QStringLiteral("#FF0000"), [&commits](const QString& t) { commits.push_back(t); }));
  host.show();
  field->editor()->setFocus();
  ASSERT_TRUE(test_support::waitUntil([&] { return field->editor()->hasFocus(); }));
  field->editor()->selectAll();
  QTest::keyClicks(field->editor(), QStringLiteral("#00FF00"));
  QTest::keyClick(field->editor(), Qt::Key_Return);
  ASSERT_EQ(commits, std::vector<QString>{QStringLiteral("#00FF00")});
  field->editor()->selectAll();
  // Enter has no fallback for blank text, in contrast to leaving the field, which restores the
  // last value.
  QTest::keyClick(field->editor(), Qt::Key_Backspace);
  QTest::keyClick(field->editor(), Qt::Key_Return);
  EXPECT_EQ(commits.back(), QString()) << "Enter commits an empty text too";
  QTest::keyClicks(field->editor(), QStringLiteral("#0000FF"));
  host.other->setFocus();
  // The third commit, after "#00FF00" and the empty text, comes from the focus leaving and not
  // from a key.
  ASSERT_TRUE(test_support::waitUntil([&] { return commits.size() == 3u; }));
  EXPECT_EQ(commits.back(), QStringLiteral("#0000FF"));
}

TEST(MyTextField, ANewValueFromTheParentReplacesTextAndHint) {
  std::vector<QString> commits;
  MyTextField field(QStringLiteral("a"), [&commits](const QString& t) { commits.push_back(t); });
  field.editor()->setText(QStringLiteral("edited"));
  // The new value is compared with the value given before, "a", and not with the text in the
  // editor. A parent that hands in the same value again therefore does not wipe out an edit in
  // progress.
  field.setValue(QStringLiteral("a"));
  EXPECT_EQ(field.text(), QStringLiteral("edited")) << "an equal value changes nothing";
  field.setValue(QStringLiteral("b"));
  EXPECT_EQ(field.text(), QStringLiteral("b"));
  EXPECT_EQ(field.hint(), QStringLiteral("b"));
  // Values set by the parent are not reported back, so a parent that sets the value from its own
  // callback does not start a loop.
  EXPECT_TRUE(commits.empty());
}

TEST(MyTextField, AClickSelectsTheWholeText) {
  Host host;
  auto* field = host.add(new MyTextField(QStringLiteral("#123456"), {}));
  host.show();
  QTest::mouseClick(field->editor(), Qt::LeftButton, {}, QPoint(5, field->editor()->height() / 2));
  EXPECT_EQ(field->editor()->selectedText(), QStringLiteral("#123456"));
}

TEST(DeleteOriginalFileSwitch, TurningTheSwitchHandsOnTheNewValue) {
  Host host;
  std::vector<bool> values;
  auto* row = host.add(new DeleteOriginalFileSwitch(false, [&values](bool v) { values.push_back(v); }, 10, false));
  auto* compact = host.add(new DeleteOriginalFileSwitch(true, {}, 10, true));
  host.show();
  EXPECT_GE(row->height(), 30);
  EXPECT_EQ(row->toggle()->width(), 40);
  EXPECT_EQ(compact->toggle()->width(), 30);
  QTest::mouseClick(row->toggle(), Qt::LeftButton);
  // The second click gives false although nobody handed the row its new value: the switch keeps
  // its own state between clicks.
  QTest::mouseClick(row->toggle(), Qt::LeftButton);
  EXPECT_EQ(values, (std::vector<bool>{true, false}));
}

class PickDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { kit_test::ensureCache(); }
  // The stored folder outlives a single test, so it is removed here, even after a failed
  // assertion. Waiting for the removal to finish keeps a "Default" entry from turning up in the
  // next test.
  void TearDown() override {
    setFolderPickerForTesting({});
    QCoro::waitFor(Cache::settingsBox().remove(QStringLiteral("outputDir")));
  }
};

TEST_F(PickDirectoryTest, DefaultEntryOnlyWhileADefaultFolderIsSet) {
  PickDirectory tool(QStringLiteral("Same as input"), {}, false, 200, false);
  PickDirectory merger(QStringLiteral("Same as first input"), {}, false, 200, true);
  // The entries are built anew on each call and belong to the caller, hence the qDeleteAll after
  // each use.
  auto entries = tool.buildEntries();
  EXPECT_EQ(labelsOf(entries), (std::vector<QString>{"Same as input", "Pick directory"}));
  qDeleteAll(entries);
  QCoro::waitFor(Cache::settingsBox().put(QStringLiteral("outputDir"), QStringLiteral("/tmp/out")));
  // The merger chooser was constructed before the folder was stored and still offers "Default", so
  // the setting is read when the entries are built, not in the constructor.
  entries = merger.buildEntries();
  EXPECT_EQ(labelsOf(entries), (std::vector<QString>{"Default", "Same as first input", "Pick directory"}));
  for (MyPopupMenuEntry* e : entries) EXPECT_EQ(e->height(), 28);
  qDeleteAll(entries);
}

TEST_F(PickDirectoryTest, ChipShowsTheFoldersNameOrTheFixedText) {
  EXPECT_EQ(PickDirectory::displayText(QStringLiteral("/home/user/Videos/Out")), QStringLiteral("Out"));
  // A trailing slash must not leave the name empty. Text without any slash, as in the cases below,
  // passes through unchanged.
  EXPECT_EQ(PickDirectory::displayText(QStringLiteral("/home/user/Videos/Out/")), QStringLiteral("Out"));
  EXPECT_EQ(PickDirectory::displayText(QStringLiteral("Same as first input")), QStringLiteral("Same as first input"));
  EXPECT_EQ(PickDirectory::displayText(QStringLiteral("Default")), QStringLiteral("Default"));
}

// A spinner wakes the program only while it can be seen: the outputs page keeps a hidden one
// for the history's loading, which ticked twelve times a second all day.
TEST(ActivityIndicatorTicks, OnlyWhileShown) {
  QWidget window;
  auto* spinner = new ActivityIndicator(10, QColor(Qt::gray), &window);
  // The timer is found as a child object of the spinner; one that is not parented to it would fail
  // the assertion below.
  auto* ticker = spinner->findChild<QTimer*>();
  ASSERT_TRUE(ticker);
  EXPECT_FALSE(ticker->isActive()) << "not shown yet";
  window.show();
  // Show and hide events are delivered within the call itself, so the timer can be checked without
  // waiting.
  EXPECT_TRUE(ticker->isActive());
  spinner->hide();
  EXPECT_FALSE(ticker->isActive());
  spinner->show();
  EXPECT_TRUE(ticker->isActive());
  // The spinner is not hidden itself here. Hiding its window sends the hide event on to visible
  // children, and that has to stop the timer too.
  window.hide();
  EXPECT_FALSE(ticker->isActive());
}
