/*
 * Tests popup menus from pure geometry up to whole option menus. The first groups call the
 * placement, width and animation functions with plain numbers and need no window. The
 * PopupMenuTest fixture then shows a real window, puts a button on its page, opens the menu as an
 * overlay layer and drives it by clicks or keys. A choice reaches the callback only on a later
 * turn of the event loop, so those tests wait for the opening to end before clicking and for the
 * result or the close afterwards.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QFontMetricsF>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "support/wait.h"
#include "uikit/kit_test_support.h"
#include "utils/cache/box_storage_implementation.h"
#include "utils/cache/cache.h"
#include "widgets/folder_picker.h"
#include "widgets/my_popup_menu.h"
#include "widgets/my_popup_menu_button.h"
#include "widgets/my_popup_menu_item.h"
#include "widgets/my_popup_menu_route_layout.h"
#include "widgets/overlay_layer.h"
#include "widgets/pick_directory.h"
#include "widgets/popup_menus/codec_pop_up.h"
#include "widgets/popup_menus/compress_pop_up.h"
#include "widgets/popup_menus/image_format_popup.h"
#include "widgets/text_label.h"

namespace {

const QSizeF kOverlay(810, 620);

// No item heights, selected index or padding are passed, so the resulting position depends on the
// button's rectangle alone.
MyPopupMenuRouteLayout layoutFor(QRectF button) {
  return MyPopupMenuRouteLayout(RelativeRect::fromRect(button, kOverlay), {}, std::nullopt, QMarginsF());
}

MyPopupMenuItem* textItem(const QString& label, QVariant value, double height = 28, bool enabled = true,
                          std::function<void()> onTap = {}) {
  return new MyPopupMenuItem(std::move(value), std::move(onTap), enabled, height,
                             new TextLabel(label, TextStyle{14, 400, 0, std::nullopt}, [](const Fh& s) { return s.text; }));
}

}  // namespace

TEST(PopupMenuPlacement, AlignsToTheButtonsNearerSide) {
  const QSizeF menu(112, 100);
  // Near the right edge: the right edges line up.
  EXPECT_EQ(layoutFor(QRectF(650, 300, 120, 30)).getPositionForChild(kOverlay, menu), QPointF(770 - 112, 300));
  // Near the left edge, and exactly centred: the left edges line up.
  EXPECT_EQ(layoutFor(QRectF(40, 300, 120, 30)).getPositionForChild(kOverlay, menu), QPointF(40, 300));
  // The button spans 345 to 465 in a width of 810, which leaves 345 on both sides; the tie goes to
  // the left edge.
  EXPECT_EQ(layoutFor(QRectF(345, 300, 120, 30)).getPositionForChild(kOverlay, menu), QPointF(345, 300));
}

TEST(PopupMenuPlacement, KeepsEightInsideTheScreen) {
  const QSizeF menu(112, 100);
  // Each case breaks one margin: y 3 is raised to 8, a bottom of 580 + 100 = 680 is pulled up to
  // 512, x 2 becomes 8, and a right-aligned x of 808 - 112 = 696 is pushed back to 690.
  EXPECT_EQ(layoutFor(QRectF(40, 3, 120, 30)).getPositionForChild(kOverlay, menu), QPointF(40, 8));
  EXPECT_EQ(layoutFor(QRectF(40, 580, 120, 30)).getPositionForChild(kOverlay, menu), QPointF(40, 620 - 100 - 8));
  EXPECT_EQ(layoutFor(QRectF(2, 300, 60, 30)).getPositionForChild(kOverlay, menu), QPointF(8, 300));
  EXPECT_EQ(layoutFor(QRectF(760, 300, 48, 30)).getPositionForChild(kOverlay, QSizeF(112, 100)).x(), 810 - 8 - 112);
  const MyPopupMenuRouteLayout inset(RelativeRect::fromRect(QRectF(40, 3, 120, 30), kOverlay), {}, std::nullopt,
                                     QMarginsF(0, 20, 0, 0));
  // The padding adds to the margin: 20 at the top plus 8 gives 28.
  EXPECT_EQ(inset.getPositionForChild(kOverlay, menu).y(), 28);
  EXPECT_EQ(layoutFor(QRectF(0, 0, 1, 1)).maximumSize(kOverlay), QSizeF(794, 604));
}

TEST(PopupMenuPlacement, DisplayFeaturesSplitTheScreenAndTheNearestPartWins) {
  // A feature 10 wide at x 400 leaves two usable parts, 0 to 400 and 410 to 810; the feature's own
  // strip belongs to neither.
  const auto screens = MyPopupMenuRouteLayout::subScreensInBounds(QRectF(0, 0, 810, 620), {QRectF(400, 0, 10, 620)});
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0], QRectF(0, 0, 400, 620));
  EXPECT_EQ(screens[1], QRectF(410, 0, 400, 620));
  // A button just right of the feature, nearer the window's right edge: right-aligned the menu
  // would start at 320, in the other part; it is kept 8 inside the part nearest the button.
  const MyPopupMenuRouteLayout split(RelativeRect::fromRect(QRectF(412, 300, 20, 30), kOverlay), {}, std::nullopt,
                                     QMarginsF(), {QRectF(400, 0, 10, 620)});
  EXPECT_EQ(split.getPositionForChild(kOverlay, QSizeF(112, 100)).x(), 418);
}

TEST(PopupMenuPlacement, RelayoutOnlyWhenSomethingItDependsOnChanges) {
  const MyPopupMenuRouteLayout a = layoutFor(QRectF(40, 300, 120, 30));
  EXPECT_FALSE(a.shouldRelayout(layoutFor(QRectF(40, 300, 120, 30))));
  EXPECT_TRUE(a.shouldRelayout(layoutFor(QRectF(41, 300, 120, 30))));
  const MyPopupMenuRouteLayout selected(RelativeRect::fromRect(QRectF(40, 300, 120, 30), kOverlay), {}, 1, QMarginsF());
  // The button has not moved here; a changed selected index is enough to ask for a new layout.
  EXPECT_TRUE(a.shouldRelayout(selected));
}

TEST(PopupMenuWidth, RoundsUpToStepsOf56Within112And280) {
  // 40 would round to 56 but is held at the minimum of 112, 130 needs three steps (168), an exact
  // multiple such as 168 stays put, and 300 would round to 336 but is capped at 280.
  EXPECT_EQ(MyPopupMenu::menuWidthFor(40), 112);
  EXPECT_EQ(MyPopupMenu::menuWidthFor(130), 168);
  EXPECT_EQ(MyPopupMenu::menuWidthFor(168), 168);
  EXPECT_EQ(MyPopupMenu::menuWidthFor(300), 280);
}

TEST(PopupMenuWidth, AnEntryShownWholeLiftsTheLimitToItsOwnWidth) {
  struct Case {
    double natural, whole, width;
  };
  // The second number raises only the upper limit, and only when it exceeds 280. With 330 the
  // limit becomes 336, the next step of 56, so a natural 400 (448 when rounded) stops at 336. A
  // natural 40 still gives 112, because the entry shown whole does not widen the menu by itself.
  const Case cases[] = {{300, 0, 280}, {300, 250, 280}, {330, 330, 336}, {40, 330, 112}, {400, 330, 336}};
  for (const Case& c : cases) {
    EXPECT_EQ(MyPopupMenu::menuWidthFor(c.natural, c.whole), c.width) << c.natural << " " << c.whole;
  }
}

TEST(PopupMenuAnimation, FourEntriesUnfoldInSteps) {
  using namespace PopupMenuAnimation;
  const double unit = 1 / 5.5;
  // The local variable hides the function of the same name, hence the qualified call. Four entries
  // share 4 + 1.5 units, so one unit is 1 / 5.5, about 0.182: the width is full after one unit and
  // the height after four, about 0.727.
  EXPECT_DOUBLE_EQ(PopupMenuAnimation::unit(4), unit);
  EXPECT_DOUBLE_EQ(widthFactor(unit / 2, 4), 0.5);
  EXPECT_DOUBLE_EQ(widthFactor(0.1818182, 4), 1.0);
  EXPECT_NEAR(heightFactor(0.7273 / 2, 4), 0.5, 1e-3);
  EXPECT_DOUBLE_EQ(heightFactor(4 * unit, 4), 1.0);
  EXPECT_DOUBLE_EQ(opacity(1.0 / 6), 0.5);
  // Entry i starts to fade in at (i + 1) units and takes 1.5 units. The last of four therefore
  // runs from 4 units to 5.5, which is exactly 1, and the first from 1 to 2.5, so it is half
  // visible at 1.75.
  EXPECT_DOUBLE_EQ(entryOpacity(3, 4, 4 * unit), 0);
  EXPECT_NEAR(entryOpacity(3, 4, (4 * unit + 1) / 2), 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(entryOpacity(3, 4, 1), 1);
  EXPECT_DOUBLE_EQ(entryOpacity(0, 4, unit + 0.75 * unit), 0.5);
  // Closing: whole for the first third, then the opening backwards.
  EXPECT_DOUBLE_EQ(closingProgress(0.9), 1);
  // While closing, the input runs from 1 down to 0. Everything above 2/3 maps to 1, and the rest
  // is stretched over the full range, so 1/3 gives (1/3) / (2/3) = 0.5.
  EXPECT_DOUBLE_EQ(closingProgress(1.0 / 3), 0.5);
  EXPECT_DOUBLE_EQ(closingProgress(0), 0);
}

TEST(PopupMenuItem, HighlightRadiusFollowsTheHeight) {
  // The radius stops growing at 8: heights 30 and 48 share it, while 24 gets a quarter of its
  // height, 6.
  EXPECT_EQ(MyPopupMenuItem::cornerRadius(48), 8);
  EXPECT_EQ(MyPopupMenuItem::cornerRadius(30), 8);
  EXPECT_EQ(MyPopupMenuItem::cornerRadius(24), 6);
}

class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page = new QWidget;
    provider = std::make_unique<ThemeProvider>(Fh::darkSet(), page);
    provider->resize(810, 620);
    provider->show();
    // Clicks are sent to the native window, so it has to be on screen before a test body runs; a
    // failed assertion here skips the body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(provider.get()));
  }

  MyPopupMenuButton* makeButton(QVariant initial, std::function<void(const QVariant&)> onSelected) {
    auto* face = new TextLabel(QStringLiteral("MP4"), TextStyle{13, 400, 0, std::nullopt}, [](const Fh& s) { return s.text; });
    auto* button = new MyPopupMenuButton(
        MyPopupMenuButton::Options{
            .itemBuilder =
                [this]() {
                  ++builds;
                  // The second and last entries share the value "mkv", which lets a test check
                  // that several entries can match the current choice. onMp4Tap is read when the
                  // tap happens, not when the menu is built, so a test may set it while the menu
                  // is already open.
                  return QList<MyPopupMenuEntry*>{textItem("MP4", "mp4", 28, true, [this]() { if (onMp4Tap) onMp4Tap(); }),
                                                  textItem("MKV", "mkv", 48),
                                                  textItem("Disabled", "off", 28, false),
                                                  textItem("Again MKV", "mkv", 24)};
                },
            .initialValue = std::move(initial),
            .onSelected = std::move(onSelected),
            .child = face,
        },
        page);
    button->move(40, 100);
    button->resize(button->sizeHint());
    button->show();
    return button;
  }

  // The last layer is the one opened most recently. The result is null both when nothing is open
  // and when that layer holds something other than a popup menu.
  MyPopupMenu* openMenu() const {
    const auto layers = OverlayLayer::layersOf(provider.get());
    return layers.isEmpty() ? nullptr : qobject_cast<MyPopupMenu*>(layers.last()->content());
  }

  QPoint centreOf(QWidget* w) const { return w->mapTo(provider.get(), w->rect().center()); }

  // The menu takes clicks at its entries' places once its opening has ended.
  bool menuOpened() const {
    const auto layers = OverlayLayer::layersOf(provider.get());
    return !layers.isEmpty() && !layers.last()->isAnimating();
  }
  bool menuGone() const { return OverlayLayer::layersOf(provider.get()).isEmpty(); }

  QWidget* page = nullptr;
  std::unique_ptr<ThemeProvider> provider;
  int builds = 0;
  std::function<void()> onMp4Tap;
};

TEST_F(PopupMenuTest, ReturnsTheChosenValueAndMarksTheCurrentChoice) {
  std::vector<QVariant> selected;
  MyPopupMenuButton* button = makeButton(QStringLiteral("mkv"), [&selected](const QVariant& v) { selected.push_back(v); });
  kit_test::clickAt(provider.get(), centreOf(button));
  MyPopupMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(builds, 1);
  // Two entries equal "mkv"; the index names the first of them, though both are highlighted.
  EXPECT_EQ(menu->selectedItemIndex(), 1);
  auto* mkv = qobject_cast<MyPopupMenuItem*>(menu->entries()[1]);
  auto* again = qobject_cast<MyPopupMenuItem*>(menu->entries()[3]);
  EXPECT_TRUE(mkv->isHighlighted());
  EXPECT_TRUE(again->isHighlighted()) << "every entry equal to the current choice";
  EXPECT_FALSE(menu->entries()[0]->property("highlighted").toBool());
  EXPECT_EQ(menu->pos(), QPoint(40, 100)) << "anchored at the button's own top and left";
  EXPECT_EQ(menu->width(), 112);
  // Recording the size of selected inside onTap proves the order, and the optional tells "never
  // tapped" from "tapped with no choice yet".
  std::optional<size_t> chosenAtTap;
  onMp4Tap = [&] { chosenAtTap = selected.size(); };
  ASSERT_TRUE(test_support::waitUntil([&] { return menuOpened(); }));
  kit_test::clickAt(provider.get(), centreOf(menu->entries()[0]));
  ASSERT_TRUE(test_support::waitUntil([&] { return selected.size() == 1u; }));
  EXPECT_EQ(selected[0], QVariant(QStringLiteral("mp4")));
  ASSERT_TRUE(chosenAtTap.has_value()) << "the item's own onTap runs";
  EXPECT_EQ(*chosenAtTap, 0u) << "the choice arrives after the item's onTap, on the next turn of the event loop";
}

TEST_F(PopupMenuTest, DisabledItemsAndOutsideClicksChooseNothing) {
  std::vector<QVariant> selected;
  MyPopupMenuButton* button = makeButton(QVariant(), [&selected](const QVariant& v) { selected.push_back(v); });
  kit_test::clickAt(provider.get(), centreOf(button));
  MyPopupMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(test_support::waitUntil([&] { return menuOpened(); }));
  kit_test::clickAt(provider.get(), centreOf(menu->entries()[2]));
  // Lets pending events run, so that a close wrongly started by the click would have shown before
  // the next check.
  test_support::settle();
  EXPECT_NE(openMenu(), nullptr) << "a disabled item does not close the menu";
  kit_test::clickAt(provider.get(), QPoint(700, 500));
  ASSERT_TRUE(test_support::waitUntil([&] { return menuGone(); }));
  test_support::settle();  // a choice would arrive on the next turn after the close
  EXPECT_TRUE(selected.empty());
}

TEST_F(PopupMenuTest, NothingArrivesWhenTheButtonIsGone) {
  std::vector<QVariant> selected;
  MyPopupMenuButton* button = makeButton(QVariant(), [&selected](const QVariant& v) { selected.push_back(v); });
  button->showButtonMenu();
  MyPopupMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // The menu lives in the overlay and outlives its button, so the pointer stays usable below; only
  // the delivery of the choice is dropped.
  delete button;
  ASSERT_TRUE(test_support::waitUntil([&] { return menuOpened(); }));
  kit_test::clickAt(provider.get(), centreOf(menu->entries()[0]));
  ASSERT_TRUE(test_support::waitUntil([&] { return menuGone(); }));
  test_support::settle();  // a choice would arrive on the next turn after the close
  EXPECT_TRUE(selected.empty());
}

TEST_F(PopupMenuTest, EmptyEntriesOpenNothing) {
  auto* button = new MyPopupMenuButton(MyPopupMenuButton::Options{.itemBuilder = []() { return QList<MyPopupMenuEntry*>{}; }},
                                       page);
  // No tooltip and no child are given in the options, so this is the default text.
  EXPECT_EQ(button->toolTip(), QStringLiteral("Show menu"));
  button->showButtonMenu();
  EXPECT_EQ(openMenu(), nullptr);
}

TEST_F(PopupMenuTest, KeyboardMovesThroughEnabledItemsAndChooses) {
  std::vector<QVariant> selected;
  std::vector<QString> taps;
  auto* button = new MyPopupMenuButton(
      MyPopupMenuButton::Options{
          .itemBuilder =
              [&taps]() {
                return QList<MyPopupMenuEntry*>{textItem("One", 1, 28, true, [&taps]() { taps.push_back("one"); }),
                                                textItem("Two", 2, 28, false),
                                                textItem("Three", 3, 28, true, [&taps]() { taps.push_back("three"); })};
              },
          .onSelected = [&selected](const QVariant& v) { selected.push_back(v); },
      },
      page);
  button->show();
  button->setFocus();
  QTest::keyClick(button, Qt::Key_Return);
  MyPopupMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_Down);
  // Focus moves with each key, so the receiver is looked up again every time.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), menu->entries()[2]) << "the disabled item takes no focus";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // onTap runs within the key press and can be checked at once, while the selected value has to be
  // waited for.
  EXPECT_EQ(taps, std::vector<QString>{"three"});
  ASSERT_TRUE(test_support::waitUntil([&] { return selected.size() == 1u; }));
  EXPECT_EQ(selected[0], QVariant(3));
}

TEST_F(PopupMenuTest, EscapeClosesWithoutAChoice) {
  std::vector<QVariant> selected;
  MyPopupMenuButton* button = makeButton(QVariant(), [&selected](const QVariant& v) { selected.push_back(v); });
  button->showButtonMenu();
  ASSERT_NE(openMenu(), nullptr);
  // The key goes to whatever holds focus, so this relies on the opening having moved focus into
  // the menu.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(test_support::waitUntil([&] { return menuGone(); }));
  test_support::settle();  // a choice would arrive on the next turn after the close
  EXPECT_TRUE(selected.empty());
}

TEST_F(PopupMenuTest, TheImageFormatMenuSaysWhatEachChoiceDoes) {
  // "Same as input" writes the picture again in its own format at the chosen quality.
  const QList<QStringList> expected = {
      {"Same as input", "Same format, at the chosen quality"},
      {"JPG", "Best for photos, good compression"},
      {"JPEG", "Same as JPG, widely supported"},
      {"WebP", "Excellent compression, modern format"},
      {"PNG", "Lossless, best for graphics with transparency"},
  };
  auto* menu = new BestForCompressImageFormat(QStringLiteral("copy"), {}, false, page);
  QList<QStringList> shown;
  // The entries are built without opening a menu, so no overlay takes them over and the loop
  // deletes each one after reading its labels.
  for (MyPopupMenuEntry* entry : menu->buildEntries()) {
    QStringList texts;
    for (TextLabel* label : entry->findChildren<TextLabel*>()) texts << label->label();
    shown << texts;
    delete entry;
  }
  EXPECT_EQ(shown, expected);
}

TEST_F(PopupMenuTest, EveryOptionMenuShowsItsTextsWhole) {
  const struct {
    const char* name;
    std::function<ValueMenu*(bool compact, QWidget* parent)> make;
  } menus[] = {
      {"quality", [](bool c, QWidget* p) { return new CompressPopUp(QStringLiteral("23"), {}, c, p); }},
      {"codec for MP4", [](bool c, QWidget* p) { return new CodecPopUp("h264", "mp4", {}, c, p); }},
      {"codec for MOV", [](bool c, QWidget* p) { return new CodecPopUp("h264", "mov", {}, c, p); }},
      {"codec for WebM", [](bool c, QWidget* p) { return new CodecPopUp("vp9", "webm", {}, c, p); }},
      {"image format", [](bool c, QWidget* p) { return new BestForCompressImageFormat("copy", {}, c, p); }},
  };
  for (const auto& row : menus) {
    // Each of the five menus is opened in both layouts, ten rounds in all, and the trace names the
    // failing one.
    for (bool compact : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (compact ? ", compact" : ", full"));
      ValueMenu* menu = row.make(compact, page);
      // Where the per-file panels put their compact menus: well to the right.
      menu->move(compact ? 520 : 130, 120);
      menu->show();
      menu->button()->showButtonMenu();
      MyPopupMenu* open = openMenu();
      ASSERT_NE(open, nullptr);
      const auto cut = [open] {
        QStringList texts;
        for (MyPopupMenuEntry* entry : open->entries()) {
          for (TextLabel* label : entry->findChildren<TextLabel*>()) {
            // Compares the text's natural width in the label's own font with the width it was
            // given. The half pixel absorbs the rounding between a fractional advance and an
            // integer widget width.
            const double needed = QFontMetricsF(label->font()).horizontalAdvance(label->label());
            if (label->width() + 0.5 < needed) texts << label->label();
          }
        }
        return texts;
      };
      // The result is ignored on purpose: after a timeout the next check fails and lists the texts
      // that are still cut.
      test_support::waitUntil([&] { return open->isVisible() && cut().isEmpty(); });
      EXPECT_EQ(cut(), QStringList()) << "texts cut";
      EXPECT_TRUE(provider->rect().contains(open->geometry())) << "the menu stays inside the window";
      OverlayLayer::layersOf(provider.get()).last()->close();
      // The layer must be gone before the next round, because openMenu() takes the last layer and
      // could otherwise return the old menu.
      EXPECT_TRUE(test_support::waitUntil([this] { return OverlayLayer::layersOf(provider.get()).isEmpty(); }));
      delete menu;
    }
  }
}

TEST_F(PopupMenuTest, PickDirectoryHandsOnThePickedFolderAndNothingOnCancel) {
  kit_test::ensureCache();
  std::vector<QString> changes;
  auto* chooser = new PickDirectory(QStringLiteral("Same as input"), [&changes](const QString& v) { changes.push_back(v); },
                                    false, 200, false, page);
  chooser->move(40, 300);
  chooser->show();
  // The fixed waits cover the opening animation before the click, then the event-loop turn on
  // which the choice arrives. An assertion failing in here leaves only the lambda, not the test.
  const auto choose = [&](int index) {
    chooser->button()->showButtonMenu();
    MyPopupMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    QTest::qWait(350);
    kit_test::clickAt(provider.get(), centreOf(menu->entries()[index]));
    QTest::qWait(50);
  };
  // The stub stands in for the folder dialog, and nullopt plays the cancelled one. Entry 1 asks
  // the picker; entry 0 hands on the "Same as input" text itself.
  setFolderPickerForTesting([](QWidget*) { return std::nullopt; });
  choose(1);
  EXPECT_TRUE(changes.empty()) << "a cancelled picker changes nothing";
  setFolderPickerForTesting([](QWidget*) { return std::optional<QString>(QStringLiteral("/home/user/Out")); });
  choose(1);
  choose(0);
  EXPECT_EQ(changes, (std::vector<QString>{"/home/user/Out", "Same as input"}));
  chooser->setValue(changes.front());
  // The chooser's value keeps the full path, while the display text is just its last component.
  EXPECT_EQ(PickDirectory::displayText(chooser->value()), QStringLiteral("Out"));
  // The stub is shared by the whole process, so it is cleared for the tests that follow.
  setFolderPickerForTesting({});
}
