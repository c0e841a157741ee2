/*
 * Checks the arithmetic and the visible state of a collapsing navigation bar, alone and on top of
 * a scroll view. Most tests build their bar with one helper, then feed it a shrink offset, a
 * background or a parent and read back heights, opacities and positions. The scale and cross-fade
 * tests call static functions with tables of numbers and need no widget. In the scroll view tests
 * the offset is set on the view, which passes it on to the bar's height and to the places of the
 * entries.
 */
#include <cmath>
#include <optional>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "widgets/dialog_box.h"
#include "widgets/my_sliver_navigation_bar.h"
#include "widgets/navigation_bar_cross_fade.h"
#include "widgets/overlay_layer.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/small_heading.h"
#include "widgets/text_label.h"

namespace {

using pages_test::Window;

// The bar comes back without a parent, so each test has to give it an owner or a place: a
// unique_ptr, a window, a page or a scroll view. An explicit nullopt leaves the bar without a
// colour of its own, while leaving the argument out gives an opaque one.
MySliverNavigationBar* makeBar(std::optional<ThemedColor> background = ThemedColor(QColor(0xFF202020))) {
  auto* title = new TextLabel("Compressor", TextStyle{28, 700, -1, std::nullopt}, [](const Fh& s) { return s.text; });
  // This property lets the bar write its own font size into the title; the switch test relies on
  // it when it reads 22 from a label made with 28.
  title->setProperty(MySliverNavigationBar::kTakesBarFontSize, true);
  MySliverNavigationBar::Params params;
  params.leading = title;
  params.largeTitle = new SmallHeading("Reduce file size while maintaining quality", QMargins(16, 0, 0, 16), 17);
  params.backgroundColor = std::move(background);
  return new MySliverNavigationBar(params);
}

// A block of fixed height standing in for page content.
QWidget* block(int height) {
  auto* w = new QWidget;
  w->setFixedHeight(height);
  return w;
}

}  // namespace

// The extent is 102 less the shrink, held at 44 or more, with the inset added afterwards. With
// inset 28 and shrink 58 that is 44 + 28 = 72, and a shrink of 1000 gives the same, so the inset
// is never shrunk away.
TEST(NavigationBar, HeaderExtentFollowsTheShrinkOffset) {
  struct Case {
    double inset;
    double shrink;
    double extent;
  };
  const Case cases[] = {{0, 0, 102},  {0, 10, 92}, {0, 47.9, 54.1}, {0, 58, 44},
                        {0, 500, 44}, {28, 0, 130}, {28, 58, 72},    {28, 1000, 72}};
  for (const Case& c : cases) {
    std::unique_ptr<MySliverNavigationBar> bar(makeBar());
    bar->setTopInset(c.inset);
    EXPECT_NEAR(bar->extentAt(c.shrink), c.extent, 1e-9) << "inset " << c.inset << " shrink " << c.shrink;
    EXPECT_EQ(bar->minExtent(), 44 + c.inset);
    EXPECT_EQ(bar->maxExtent(), 102 + c.inset);
  }
}

TEST(NavigationBar, LargeTitleSwitchesAtFortyEightWithoutHysteresis) {
  pages_test::ensureCache();
  MySliverNavigationBar* bar = makeBar();
  Window window(bar, QSize(610, 102));
  auto* title = qobject_cast<TextLabel*>(bar->leading());

  // Just under the threshold the title is still large and its row sits 8 pixels down.
  bar->setShrinkOffset(47.9);
  EXPECT_TRUE(bar->showLargeTitle());
  EXPECT_EQ(bar->titleFontSize(), 28);
  EXPECT_EQ(title->style().fontSize, 28);
  EXPECT_EQ(bar->topRowY(), 8);
  EXPECT_EQ(bar->topRow()->y(), 8);

  // The font size and the row's place change within this call, while the opacity only gets a new
  // target. That is why the target is compared with 0 at once and the opacity itself has to be
  // waited for.
  bar->setShrinkOffset(48);
  EXPECT_FALSE(bar->showLargeTitle());
  EXPECT_EQ(title->style().fontSize, 22);
  EXPECT_EQ(bar->topRow()->y(), 0);
  EXPECT_EQ(bar->largeTitleTargetOpacity(), 0);
  // The subtitle fades over 150 ms rather than vanishing at once.
  EXPECT_GT(bar->largeTitleOpacity(), 0.5);
  ASSERT_TRUE(pages_test::waitUntil([&] { return bar->largeTitleOpacity() == 0; }));

  // Going back by a tenth of a pixel restores the large title, so the same threshold holds in both
  // directions.
  bar->setShrinkOffset(47.9);
  EXPECT_TRUE(bar->showLargeTitle());
  EXPECT_EQ(title->style().fontSize, 28);
  ASSERT_TRUE(pages_test::waitUntil([&] { return bar->largeTitleOpacity() == 1; }));
}

// The two colours differ by one step of alpha, 0xFF against 0xFE, so the slightest translucency is
// enough. They are made with fromRgba because QColor's constructor from a QRgb ignores alpha and
// would make both opaque.
TEST(NavigationBar, OnlyATranslucentBackgroundBlurs) {
  std::unique_ptr<MySliverNavigationBar> opaque(makeBar(ThemedColor(QColor::fromRgba(0xFF123456))));
  std::unique_ptr<MySliverNavigationBar> translucent(makeBar(ThemedColor(QColor::fromRgba(0xFE123456))));
  std::unique_ptr<MySliverNavigationBar> defaulted(makeBar(std::nullopt));
  EXPECT_FALSE(opaque->drawsBlur());
  EXPECT_TRUE(translucent->drawsBlur());
  EXPECT_TRUE(defaulted->drawsBlur());  // the toolkit's default bar colour is translucent
}

// The scale is the growth in height, capped by the smaller of 1.1 and area width over child width,
// and neither may fall below 1. A child 480 wide in 500 is capped at about 1.042; one 600 wide
// would get 0.83, so its limit becomes 1.
TEST(NavigationBar, TitleScaleIsClampedBetweenOneAndTheWidthLimit) {
  struct Case {
    QSizeF child;
    QSizeF area;
    double scale;
  };
  const Case cases[] = {
      {{100, 20}, {500, 50}, 1.0},        // growth 1
      {{100, 20}, {500, 0}, 1.0},         // growth below 1 is raised to 1
      {{100, 20}, {500, 150}, 1.06},      // growth 1.06 under the 1.1 limit
      {{100, 20}, {500, 1000}, 1.1},      // capped at 1.1
      {{480, 20}, {500, 1000}, 500.0 / 480},  // the width leaves less room than 1.1
      {{600, 20}, {500, 1000}, 1.0},      // wider than the area: the limit is raised to 1
      {{0, 20}, {500, 1000}, 1.1},        // a child of no width
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(MySliverNavigationBar::computeTitleScale(c.child, c.area), c.scale, 1e-9)
        << c.child.width() << "x" << c.child.height() << " in " << c.area.width() << "x" << c.area.height();
  }
}

TEST(NavigationBar, ABarInsideADialogNeverTakesPartInATransition) {
  pages_test::ensureCache();
  auto* page = new QWidget;
  Window window(page, QSize(810, 620));
  auto* barOnPage = makeBar();
  barOnPage->setParent(page);
  EXPECT_TRUE(barOnPage->isTransitionable());

  // The content starts without a parent, and its bar is asked only once the dialog is open, since
  // sitting in the dialog is what rules it out.
  auto* content = new QWidget;
  content->setFixedSize(300, 200);
  auto* barInDialog = makeBar();
  barInDialog->setParent(content);
  OverlayLayer* layer = openDialogFrame(page, content, false);
  ASSERT_NE(layer, nullptr);
  EXPECT_FALSE(barInDialog->isTransitionable());
  // The bar on the page could take part by itself, so the null result comes from the one in the
  // dialog.
  EXPECT_EQ(NavigationBarCrossFade::start(barOnPage, barInDialog, 300), nullptr);
  layer->close();
}

TEST(NavigationBar, CrossFadeLeavesNeitherTitleVisibleMidway) {
  struct Case {
    double progress;
    double bottomLeading;
    double topLeading;
  };
  const Case cases[] = {{0, 1, 0}, {0.4, 0, 0}, {0.5, 0, 0}, {0.6, 0, 0}, {1, 0, 1}};
  for (const Case& c : cases) {
    // The flags tell whether the bottom and the top bar show their large titles. The old leading
    // title is gone by 0.4 and the new one is still absent at 0.6, which leaves a gap between
    // them.
    const auto o = NavigationBarCrossFade::opacitiesAt(c.progress, false, true);
    EXPECT_NEAR(o.bottomLeading, c.bottomLeading, 1e-6) << c.progress;
    EXPECT_NEAR(o.topLeading, c.topLeading, 1e-6) << c.progress;
    EXPECT_EQ(o.bottomLargeTitle, 0) << "a collapsed bar's large title does not appear";
  }
  const auto early = NavigationBarCrossFade::opacitiesAt(0.2, true, true);
  EXPECT_GT(early.bottomLeading, 0);
  EXPECT_LT(early.bottomLeading, 1);
  EXPECT_EQ(early.topLargeTitle, 0);  // fades in from 30 %
  EXPECT_GT(NavigationBarCrossFade::opacitiesAt(0.5, true, true).topLargeTitle, 0);
}

TEST(SliverScrollView, BarShrinksWithTheOffsetAndThePinnedEntryStaysUnderIt) {
  pages_test::ensureCache();
  auto* view = new SliverScrollView;
  MySliverNavigationBar* bar = makeBar();
  view->setNavigationBar(bar);
  QWidget* options = block(120);
  QWidget* header = block(45);
  QWidget* list = block(2000);
  // Each entry is a widget, its margins and whether it is pinned. The last has no widget and adds
  // only its bottom margin of 100 to the content height.
  view->setEntries({{options, QMarginsF(30.1, 20, 30.1, 0), false},
                    {header, QMarginsF(), true},
                    {list, QMarginsF(30.1, 10, 30.1, 0), false},
                    {nullptr, QMarginsF(0, 0, 0, 100), false}});
  Window window(view, QSize(610, 560));
  EXPECT_EQ(view->contentHeight(), 102 + 20 + 120 + 45 + 10 + 2000 + 100);

  struct Case {
    int offset;
    int barHeight;
    int headerTop;
    int listTop;
  };
  const Case cases[] = {
      {0, 102, 242, 297},          // everything at its natural place
      {30, 72, 212, 267},          // the bar shrinks by the offset
      {58, 44, 184, 239},          // collapsed
      {198, 44, 44, 99},           // the header reaches the collapsed bar ...
      {500, 44, 44, -203},         // ... and stays pinned under it while the list scrolls on
  };
  for (const Case& c : cases) {
    // An entry's top is its natural place less the offset, but the pinned header stops at the
    // bar's lower edge. It starts at 102 + 20 + 120 = 242, so it meets the 44 pixel bar at offset
    // 198.
    view->setScrollOffset(c.offset);
    EXPECT_EQ(bar->height(), c.barHeight) << "offset " << c.offset;
    EXPECT_EQ(header->y(), c.headerTop) << "offset " << c.offset;
    EXPECT_EQ(list->y(), c.listTop) << "offset " << c.offset;
    // The left margin of 30.1 lands on a whole pixel.
    EXPECT_EQ(options->x(), 30);
  }
  // The bar is drawn over everything, the pinned header over the list.
  const QObjectList children = view->viewport()->children();
  // Qt paints sibling widgets in the order of the child list, so a later child covers an earlier
  // one.
  EXPECT_EQ(children.last(), bar);
  EXPECT_GT(children.indexOf(header), children.indexOf(list));
}

TEST(SliverScrollView, ShortContentDoesNotScroll) {
  pages_test::ensureCache();
  auto* view = new SliverScrollView;
  MySliverNavigationBar* bar = makeBar();
  view->setNavigationBar(bar);
  view->setEntries({{block(45), QMarginsF(), true}});
  Window window(view, QSize(610, 560));
  // The content is 102 + 45 = 147 high in a view of 560, and the limit stays at 0 rather than
  // going negative, so the bar keeps its full height.
  EXPECT_EQ(view->maxScrollOffset(), 0);
  EXPECT_EQ(bar->height(), 102);
}
