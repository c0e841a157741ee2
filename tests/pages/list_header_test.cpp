/*
 * Checks the header above an input list by building it from a set of parameters, showing it in a
 * test window and reading its heading and buttons back. Flags and counts go in through the
 * parameters, and clicks come out through the callbacks given there. Adding files takes one step
 * more: the click asks the file picker, which a stub replaces, and the picker's answer decides
 * whether the callback runs. The stub is installed globally, so it is kept in a scope no longer
 * than the clicks it serves.
 */
#include <optional>

#include <QTest>

#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "widgets/file_picker.h"
#include "widgets/hover_icon_button.h"
#include "widgets/input_list_sliver_app_bar.h"
#include "widgets/small_heading.h"

namespace {

using pages_test::Window;

// Answers each request with the same fixed value and records the extensions asked for; nullopt
// plays a cancelled dialog. The installed function holds this object's address, so the stub must
// stay where it was built.
struct PickerStub {
  explicit PickerStub(std::optional<QStringList> answer) {
    setFilePickerForTesting([this, answer](const QStringList& extensions) {
      asked.push_back(extensions);
      return answer;
    });
  }
  // Puts the empty picker back, so that no later click calls into a destroyed stub.
  ~PickerStub() { setFilePickerForTesting({}); }
  std::vector<QStringList> asked;
};

}  // namespace

TEST(InputListHeader, HeadingAndButtonsFollowTheFlags) {
  pages_test::ensureCache();
  struct Case {
    bool isSelecting;
    int selectedCount;
    bool allSelected;
    QString heading;
    bool removeShown;
    QString toggleTooltip;
    char32_t toggleIcon;
  };
  const Case cases[] = {
      {false, 3, false, "Input Files", false, "Select All", 984249},  // the count is ignored
      {true, 1, false, "Selected input files (1)", true, "Select All", 984249},
      {true, 12, true, "Selected input files (12)", true, "Deselect All", 984248},
      {false, 0, true, "Input Files", false, "Deselect All", 984248},  // the flag alone decides the toggle
  };
  for (const Case& c : cases) {
    InputListSliverAppBar::Params params;
    params.isSelecting = c.isSelecting;
    params.selectedCount = c.selectedCount;
    params.allSelected = c.allSelected;
    auto* header = new InputListSliverAppBar(params);
    Window window(header, QSize(610, 45));
    EXPECT_EQ(header->heading()->label(), c.heading);
    // Outside selection mode the button does not exist at all, rather than being hidden, so the
    // checks on it below need the guard.
    EXPECT_EQ(header->removeButton() != nullptr, c.removeShown) << c.heading.toStdString();
    EXPECT_EQ(header->toggleButton()->toolTip(), c.toggleTooltip);
    EXPECT_EQ(header->addButton()->toolTip(), "Add files");
    EXPECT_EQ(header->height(), 45);
    if (c.removeShown) {
      EXPECT_EQ(header->removeButton()->toolTip(), "Remove selected");
      EXPECT_LT(header->removeButton()->x(), header->toggleButton()->x());
    }
    // The heading starts at the page's content inset; the add button ends there.
    EXPECT_EQ(header->heading()->mapTo(header, QPoint(0, 0)).x(), 30);
    // With the 30 pixel wide button in a 610 pixel header, its left edge has to be at 550: 610 -
    // 550 - 30 = 30.
    EXPECT_EQ(header->width() - header->addButton()->mapTo(header, QPoint(0, 0)).x() - header->addButton()->width(), 30);
  }
}

TEST(InputListHeader, ButtonsCallTheirCallbacks) {
  pages_test::ensureCache();
  int toggles = 0;
  int removals = 0;
  InputListSliverAppBar::Params params;
  params.isSelecting = true;
  params.selectedCount = 2;
  params.onToggleSelectAll = [&] { ++toggles; };
  params.onRemoveSelected = [&] { ++removals; };
  auto* header = new InputListSliverAppBar(params);
  Window window(header, QSize(610, 45));
  QTest::mouseClick(header->toggleButton(), Qt::LeftButton);
  QTest::mouseClick(header->removeButton(), Qt::LeftButton);
  EXPECT_EQ(toggles, 1);
  EXPECT_EQ(removals, 1);
}

TEST(InputListHeader, AddFilesHandsThePickedPathsOverOnceAndNothingOnCancel) {
  pages_test::ensureCache();
  std::vector<QStringList> added;
  InputListSliverAppBar::Params params;
  params.allowedExtensions = {"gif"};
  params.onAddFiles = [&](const QStringList& paths) { added.push_back(paths); };
  auto* header = new InputListSliverAppBar(params);
  Window window(header, QSize(610, 45));
  {
    PickerStub picker(std::nullopt);
    QTest::mouseClick(header->addButton(), Qt::LeftButton);
    ASSERT_EQ(picker.asked.size(), 1u);
    EXPECT_EQ(picker.asked[0], QStringList({"gif"}));
    EXPECT_TRUE(added.empty());
  }
  {
    PickerStub picker(QStringList{"/b/2.gif", "/a/1.gif", "/b/2.gif"});
    QTest::mouseClick(header->addButton(), Qt::LeftButton);
    // One entry after both clicks shows that the cancelled pick added nothing and that three paths
    // arrive in a single call.
    ASSERT_EQ(added.size(), 1u);
    // Neither filtered, sorted nor de-duplicated.
    EXPECT_EQ(added[0], QStringList({"/b/2.gif", "/a/1.gif", "/b/2.gif"}));
  }
}

TEST(InputListHeader, ButtonsHaveTheHeaderLook) {
  pages_test::ensureCache();
  InputListSliverAppBar::Params params;
  // Without this the remove button would be null and the loop below would dereference it.
  params.isSelecting = true;
  auto* header = new InputListSliverAppBar(params);
  Window window(header, QSize(610, 45), Fh::lightSet());
  const Fh& set = Fh::lightSet();
  for (HoverIconButton* button : {header->removeButton(), header->toggleButton(), header->addButton()}) {
    EXPECT_EQ(button->currentFill(), set.background);
    EXPECT_EQ(button->currentIconColor(), withOpacity(set.text, 0.5));
    EXPECT_EQ(button->size(), QSize(30, 32));
  }
}
