/*
 * Whole pages are built from a parameter set, shown in a window of fixed size, and measured for
 * position, colour and reaction to input. The shared helper supplies a fresh header and file list,
 * and each test adds only the options or callbacks it is about. Positions are fixed sums of the
 * navigation bar's height, the gaps and the option rows, so a change to one of these moves several
 * expectations. Scrolling, deletion and drops may finish later, so those tests wait for the result
 * before checking it. The last test covers the frame that places a sidebar beside a page.
 */
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "widgets/input_file_list.h"
#include "widgets/input_list_sliver_app_bar.h"
#include "widgets/my_page.h"
#include "widgets/my_scaffold.h"
#include "widgets/my_sliver_navigation_bar.h"
#include "widgets/page_action_button.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/text_label.h"
#include "widgets/video_file_dropper_wrapper.h"

namespace {

using namespace pages_test;

// The fixed height matters because it is added directly to the header's expected position.
QWidget* optionRow(int height) {
  auto* row = new QWidget;
  row->setFixedSize(300, height);
  return row;
}

// Every call creates a new header and a new list. Copying the returned struct copies only the
// pointers, so two copies refer to the same widgets. With files at 0 the list is empty.
MyPage::Params params(int files, QList<QWidget*> options = {}) {
  MyPage::Params p;
  p.title = "Compressor";
  p.subtitle = "Reduce file size while maintaining quality";
  p.actionLabel = "Compress all";
  p.options = options;
  p.header = new InputListSliverAppBar({});
  InputVideoFileList::Params list;
  for (int i = 0; i < files; ++i) list.files << video(QStringLiteral("/m/%1.mp4").arg(i));
  p.list = new InputVideoFileList(list);
  return p;
}

}  // namespace

TEST(PageFrame, ShowsTitleSubtitleAndActionInTheirPlaces) {
  ensureCache();
  auto* page = new MyPage(params(2, {optionRow(40)}));
  Window window(page, QSize(610, 620));
  EXPECT_EQ(page->titleLabel()->label(), "Compressor");
  EXPECT_EQ(page->titleLabel()->style().weight, 700);
  EXPECT_EQ(page->titleLabel()->style().letterSpacing, -1);
  EXPECT_EQ(page->titleLabel()->style().fontSize, 28);
  EXPECT_EQ(page->subtitleLabel()->label(), "Reduce file size while maintaining quality");
  EXPECT_EQ(page->subtitleLabel()->style().fontSize, 17);
  EXPECT_EQ(page->actionButton()->label(), "Compress all");
  EXPECT_EQ(page->navigationBar()->resolvedBackgroundColor(), Fh::darkSet().background);
  EXPECT_FALSE(page->navigationBar()->drawsBlur());
  // Options after their gap and inset, then the header, then the list after its gap.
  EXPECT_EQ(page->optionsColumn()->geometry().topLeft(), QPoint(30, 102 + MyPage::kOptionsGap));
  // The bar is 102 tall when expanded and the option row adds 40, so the header starts at 142 plus
  // the gap.
  EXPECT_EQ(page->header()->y(), 102 + MyPage::kOptionsGap + 40);
  // The header itself takes 45 before the list's gap begins.
  EXPECT_EQ(page->list()->y(), page->header()->y() + 45 + MyPage::kListGap);
  EXPECT_EQ(page->list()->x(), 30);
  // The bottom bar sits under the scrolling area, the button at its right.
  EXPECT_EQ(page->bottomBar()->mapTo(page, QPoint(0, page->bottomBar()->height())).y(), page->height() - 3);
  EXPECT_GT(page->actionButton()->x(), page->bottomBar()->width() / 2);
}

TEST(PageFrame, WithoutOptionsTheHeaderFollowsTheBarDirectly) {
  ensureCache();
  auto* page = new MyPage(params(1));
  Window window(page, QSize(610, 620));
  EXPECT_FALSE(page->optionsColumn()->isVisible());
  // The options gap must disappear along with the hidden column, otherwise the header would sit
  // below 102.
  EXPECT_EQ(page->header()->y(), 102);
}

TEST(PageFrame, ScrollingCollapsesTheBarPinsTheHeaderAndClearsTheLastTile) {
  ensureCache();
  auto* page = new MyPage(params(30, {optionRow(60)}));
  Window window(page, QSize(610, 620));
  SliverScrollView* view = page->scrollView();
  // Taken before scrolling, so that the later comparison proves the bottom bar stays put.
  const int bottomBarTop = page->bottomBar()->mapTo(page, QPoint(0, 0)).y();
  view->setScrollOffset(400);
  // Both conditions are awaited together: the bar shrinks from 102 to 44, and the header stops
  // right beneath it instead of scrolling away.
  EXPECT_TRUE(waitUntil([&] { return page->navigationBar()->height() == 44 && page->header()->y() == 44; }));
  EXPECT_EQ(page->navigationBar()->height(), 44);
  EXPECT_FALSE(page->navigationBar()->showLargeTitle());
  EXPECT_EQ(page->header()->y(), 44);
  EXPECT_EQ(page->bottomBar()->mapTo(page, QPoint(0, 0)).y(), bottomBarTop);

  // At the end, the list's bottom lies 100 above the bottom bar's top line.
  for (int i = 0; i < 20 && view->scrollOffset() < view->maxScrollOffset(); ++i) {
    view->setScrollOffset(view->maxScrollOffset());
    spin(10);
  }
  const int listBottom = page->list()->mapTo(page, QPoint(0, page->list()->height())).y();
  EXPECT_EQ(bottomBarTop - listBottom, MyPage::kEndGap);
}

TEST(PageFrame, ActionButtonLooksGreyWhenDisabledButStillActs) {
  ensureCache();
  int actions = 0;
  MyPage::Params p = params(1);
  p.onAction = [&] { ++actions; };
  // The flag changes only the colours here; the click below must still run onAction.
  p.actionDisabled = true;
  auto* page = new MyPage(p);
  Window window(page, QSize(610, 620), Fh::lightSet());
  EXPECT_EQ(page->actionButton()->fillColor(), Fh::lightSet().border);
  EXPECT_EQ(page->actionButton()->contentColor(), Fh::lightSet().secondaryText);
  QTest::mouseClick(page->actionButton(), Qt::LeftButton);
  EXPECT_EQ(actions, 1);

  MyPage::Params enabled = params(2);
  enabled.onAction = [&] { ++actions; };
  // The new set replaces both the look and the callback. Both callbacks raise the same counter, so
  // a total of 2 rather than 3 also shows that the old one no longer runs.
  page->setParams(enabled);
  EXPECT_EQ(page->actionButton()->fillColor(), QColor::fromRgba(0xFF007AFF));
  EXPECT_EQ(page->actionButton()->contentColor(), QColor(Qt::white));
  QTest::mouseClick(page->actionButton(), Qt::LeftButton);
  EXPECT_EQ(actions, 2);
}

TEST(PageFrame, RebuildsKeepTheScrollPositionAndReusedParts) {
  ensureCache();
  MyPage::Params first = params(30);
  auto* page = new MyPage(first);
  Window window(page, QSize(610, 620));
  page->scrollView()->setScrollOffset(300);
  // These pointers become null when their widget is deleted, which makes reuse and removal
  // observable.
  QPointer<QWidget> header = page->header();
  QPointer<QWidget> oldList = page->list();
  // The copy keeps the same header pointer, so the page has to reuse that widget. Only the list is
  // exchanged for an empty one.
  MyPage::Params second = first;
  second.list = new InputVideoFileList({});
  second.title = "Converter";
  page->setParams(second);
  // Deletion of the old list may come after setParams returns, hence the wait.
  EXPECT_TRUE(waitUntil([&] { return !oldList; }));
  EXPECT_EQ(page->header(), header.data());
  EXPECT_TRUE(header);
  EXPECT_FALSE(oldList) << "a part not handed in again is deleted";
  EXPECT_EQ(page->titleLabel()->label(), "Converter");
  EXPECT_EQ(page->scrollView()->scrollOffset(), 0) << "the new list is short: the offset is clamped";
}

TEST(PageFrame, AFolderDroppedOnTheNavigationBarReachesTheTool) {
  ensureCache();
  QTemporaryDir dir;
  // One call creates both folder levels, so the files lie at different depths.
  QDir(dir.path()).mkpath("in/sub");
  for (const char* name : {"in/a.mp4", "in/sub/b.mov"}) {
    // Each file is closed when the loop body ends, leaving an empty file that is found by its name
    // alone.
    QFile file(dir.path() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  std::vector<QStringList> dropped;
  MyPage::Params p = params(0);
  p.onFilesDropped = [&](const QStringList& paths) { dropped.push_back(paths); };
  auto* page = new MyPage(p);
  Window window(page, QSize(610, 620));
  // The events keep only a pointer to this object, so it must outlive both of them.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(dir.path() + "/in")});
  // Events go to a child of the navigation bar, not to the drop wrapper, to prove that a drag
  // starting there still reaches it.
  QWidget* target = page->navigationBar()->leading();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  EXPECT_TRUE(page->dropWrapper()->isDragging());
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &drop);
  // The paths may arrive after the drop event returns, and dropped[0] is only valid once they
  // have.
  ASSERT_TRUE(waitUntil([&] { return !dropped.empty(); }));
  QStringList files = dropped[0];
  // Sorting removes any dependence on the order in which the folder is walked.
  files.sort();
  EXPECT_EQ(files, QStringList({dir.path() + "/in/a.mp4", dir.path() + "/in/sub/b.mov"}));
}

TEST(Scaffold, SidebarIsTwoHundredWideAndThePageTakesTheRest) {
  ensureCache();
  struct Case {
    int windowWidth;
    QRect page;
  };
  // The sidebar keeps its 200 at both widths: 810 leaves 610 for the page and 1300 leaves 1100.
  const Case cases[] = {{810, QRect(200, 0, 610, 620)}, {1300, QRect(200, 0, 1100, 620)}};
  for (const Case& c : cases) {
    auto* sidebar = new QWidget;
    auto* content = new QWidget;
    auto* scaffold = new MyScaffold(sidebar, content);
    Window window(scaffold, QSize(c.windowWidth, 620));
    EXPECT_EQ(scaffold->sidebarBox()->geometry(), QRect(0, 0, 200, 620));
    // The sidebar content is inset by 4 on the left and right and 30 at the top: 200 - 8 = 192 and
    // 620 - 30 = 590.
    EXPECT_EQ(sidebar->geometry(), QRect(4, 30, 192, 590));
    EXPECT_EQ(scaffold->pageBox()->geometry(), c.page);
    EXPECT_EQ(content->size(), c.page.size());
  }
}
