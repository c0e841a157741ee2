/*
 * Exercises the input lists for video, audio and image files inside a real window, from the empty
 * drop area to selection, row building and reordering. Parameters go in through the constructor or
 * setParams, and user actions come back through callbacks. The lists never change the files they
 * were given: removing and moving are only reported, and the tests play the page's part when a new
 * order is needed. The selection is the exception, since a list edits it through the pointer it
 * receives. Most tests wait for or check the built rows before touching a tile.
 */
#include <memory>

#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include "pages/pages_test_support.h"
#include "providers/task_base.h"
#include "widgets/file_picker.h"
#include "widgets/hover_icon_button.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/input_tile_parts.h"
#include "widgets/my_sliver_navigation_bar.h"
#include "widgets/sliver_scroll_view.h"
#include "widgets/small_heading.h"
#include "widgets/squircle_checkbox.h"
#include "widgets/video_file_dropper.h"

namespace {

using namespace pages_test;

MySliverNavigationBar* bar() {
  MySliverNavigationBar::Params params;
  params.leading = new SmallHeading("Merger", {}, 17);
  params.largeTitle = new SmallHeading("Combine", {}, 17);
  // An opaque colour, so the bar makes no blur of the rows below it while these tests scroll and
  // drag.
  params.backgroundColor = ThemedColor(QColor(Qt::black));
  return new MySliverNavigationBar(params);
}

// A scroll view holding `list` the way a page does.
SliverScrollView* page(QWidget* list) {
  auto* view = new SliverScrollView;
  view->setNavigationBar(bar());
  // The second entry has no widget, only a bottom margin, and leaves 100 pixels of free space
  // after the last row.
  view->setEntries({{list, QMarginsF(30.1, 10, 30.1, 0), false}, {nullptr, QMarginsF(0, 0, 0, 100), false}});
  return view;
}

// The paths are made up and name no real files; the tests rely on the numbering, so index 2 is
// /m/clip2.mp4.
InputVideoList videos(int count) {
  InputVideoList list;
  for (int i = 0; i < count; ++i) list << video(QStringLiteral("/m/clip%1.mp4").arg(i));
  return list;
}

}  // namespace

TEST(InputLists, EmptyListsOfferTheirKindsDropArea) {
  ensureCache();
  InputVideoFileList::Params videoParams;
  videoParams.onReorder = [](int, int) {};  // the drop area even when reorderable
  auto* videoList = new InputVideoFileList(videoParams);
  auto* audioList = new InputAudioFileList({});
  auto* imageList = new InputImageFileList({});
  InputImageFileList::Params gifParams;
  gifParams.allowedExtensions = QStringList{"gif"};
  auto* gifList = new InputImageFileList(gifParams);
  auto* holder = new QWidget;
  // The element type is spelled out because the pointers have different classes and a plain braced
  // list would not deduce a common one.
  for (QWidget* list : std::initializer_list<QWidget*>{videoList, audioList, imageList, gifList}) list->setParent(holder);
  Window window(holder, QSize(600, 400));

  struct Case {
    InputFileList* list;
    QString text;
    QStringList extensions;
  };
  const Case cases[] = {
      {videoList,
       "Drop or click to add video files ",
       {"mp4", "mkv", "avi", "mov", "flv", "webm", "wmv", "mpg", "mpeg", "3gp", "m4v", "ts",   "mts", "m2ts", "m2t",
        "dv",  "ogv", "vob", "mxf", "3g2", "f4v",  "asf", "mod", "tod",  "m2v", "mpe", "divx", "rm",  "rmvb"}},
      {audioList,
       "Drop or click to add audio files ",
       {"mp3", "aac",  "ogg", "wma",  "opus", "wav",  "flac", "alac", "ape", "aiff", "dsf", "dff", "m4a",
        "mka", "midi", "mid", "ra",   "ram",  "webm", "weba", "m4b",  "m4r", "oga",  "spx", "aif", "aifc",
        "caf", "amr",  "ac3", "eac3", "dts",  "mp2",  "mpa",  "au",   "w64", "wv",   "tta", "mpc", "tak"}},
      {imageList,
       "Drop or click to add image files ",
       {"jpg", "jpeg", "png", "webp", "bmp", "tiff", "heic", "jpe", "jfif", "tif", "heif", "dib", "avif", "psd",
        "ico"}},
      {gifList, "Drop or click to add image files ", {"gif"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.list->showsDropArea()) << c.text.toStdString();
    EXPECT_EQ(c.list->dropArea()->text(), c.text);
    EXPECT_EQ(c.list->dropArea()->allowedExtensions(), c.extensions);
    EXPECT_EQ(c.list->dropArea()->height(), 80);
    EXPECT_EQ(c.list->heightForWidth(500), 80);
  }

  // Adding the first file replaces the drop area with the rows.
  videoParams.files = videos(1);
  // The reorder callback is still set in these parameters, so the switch from drop area to rows is
  // checked for a reorderable list.
  videoList->setParams(videoParams);
  EXPECT_FALSE(videoList->showsDropArea());
  EXPECT_EQ(videoList->rowCount(), 1);
}

TEST(InputLists, DropAreaPicksFilesThroughThePicker) {
  ensureCache();
  std::vector<QStringList> added;
  InputAudioFileList::Params params;
  params.onAddFiles = [&](const QStringList& paths) { added.push_back(paths); };
  auto* list = new InputAudioFileList(params);
  Window window(list, QSize(600, 100));
  QStringList asked;
  // Returning nullopt plays a cancelled dialog. The function writes to a local by reference, so it
  // must be replaced before this test returns.
  setFilePickerForTesting([&](const QStringList& extensions) -> std::optional<QStringList> {
    asked = extensions;
    return std::nullopt;
  });
  QTest::mouseClick(list->dropArea(), Qt::LeftButton);
  EXPECT_TRUE(added.empty());
  // The long-standing audio names, then the other audio containers (audio-only WebM among them).
  EXPECT_EQ(asked.mid(0, 18), QStringList({"mp3", "aac", "ogg", "wma", "opus", "wav", "flac", "alac", "ape", "aiff",
                                           "dsf", "dff", "m4a", "mka", "midi", "mid", "ra", "ram"}));
  EXPECT_TRUE(asked.contains("webm"));
  setFilePickerForTesting([](const QStringList&) -> std::optional<QStringList> {
    return QStringList{"/a/1.mp3", "/a/2.flac"};
  });
  QTest::mouseClick(list->dropArea(), Qt::LeftButton);
  // Reset ahead of the assertion, because a failing ASSERT leaves the test at once and would keep
  // the stub installed for the tests after it.
  setFilePickerForTesting({});
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0], QStringList({"/a/1.mp3", "/a/2.flac"}));
}

TEST(InputLists, SelectionChangesCallOnChangedOncePerAction) {
  ensureCache();
  InputVideoList files = videos(3);
  InputVideoList selected;
  std::vector<QString> log;
  InputVideoFileList::Params params;
  params.files = files;
  params.selected = &selected;
  // Each callback logs the size of the selection at the moment it runs. That makes the order
  // visible: "start:...:1" means the row was still selected when the start was reported, while
  // "remove:...:0" means it had already left.
  params.onChanged = [&] { log.push_back("changed:" + QString::number(selected.size())); };
  params.onRemove = [&](const InputVideoList& l) { log.push_back("remove:" + l[0]->path + ":" + QString::number(selected.size())); };
  params.onStart = [&](const InputVideoList& l) { log.push_back("start:" + l[0]->path + ":" + QString::number(selected.size())); };
  auto* list = new InputVideoFileList(params);
  Window window(page(list), QSize(600, 600));
  ASSERT_EQ(list->builtRowCount(), 3);

  QTest::mouseClick(list->tileAt(1)->checkbox(), Qt::LeftButton);
  EXPECT_EQ(selected, InputVideoList({files[1]}));
  QTest::mouseClick(list->tileAt(2)->checkbox(), Qt::LeftButton);
  EXPECT_EQ(selected, InputVideoList({files[1], files[2]}));
  EXPECT_TRUE(list->tileAt(2)->checkbox()->value()) << "the list redraws its tiles";
  // A second click on the same checkbox takes the file out again and leaves the other one in
  // place.
  QTest::mouseClick(list->tileAt(1)->checkbox(), Qt::LeftButton);
  EXPECT_EQ(selected, InputVideoList({files[2]}));
  EXPECT_EQ(log, std::vector<QString>({"changed:1", "changed:2", "changed:1"}));
  log.clear();

  // Start on a selected row: queued first, then it leaves the selection, then one change.
  QTest::mouseClick(list->tileAt(2)->startButton(), Qt::LeftButton);
  EXPECT_EQ(log, std::vector<QString>({"start:/m/clip2.mp4:1", "changed:0"}));
  log.clear();

  // Remove on a selected row: it leaves the selection before the page removes it.
  QTest::mouseClick(list->tileAt(0)->checkbox(), Qt::LeftButton);
  log.clear();
  QTest::mouseClick(list->tileAt(0)->removeButton(), Qt::LeftButton);
  EXPECT_EQ(log, std::vector<QString>({"remove:/m/clip0.mp4:0", "changed:0"}));
  log.clear();

  // Remove on a row that is not selected leaves the selection alone.
  selected = {files[2]};
  // The selection was changed here from outside the list, so the parameters are set again to bring
  // the tiles in line with it.
  list->setParams(params);
  // The earlier remove was only logged, so all three rows are still there and index 1 is still
  // clip1.
  QTest::mouseClick(list->tileAt(1)->removeButton(), Qt::LeftButton);
  EXPECT_EQ(log, std::vector<QString>({"remove:/m/clip1.mp4:1", "changed:1"}));
  EXPECT_EQ(selected, InputVideoList({files[2]}));
}

TEST(InputLists, TilesFollowTheirFilesThroughRemovalsAndMoves) {
  ensureCache();
  InputVideoList files = videos(3);
  InputVideoFileList::Params params;
  params.files = files;
  params.optionsPanelBuilder = [](const InputVideoFileList::File&) { return new QWidget; };
  auto* list = new InputVideoFileList(params);
  Window window(page(list), QSize(600, 600));
  // Kept as a pointer so that the check below can tell a moved tile from a new one built for the
  // same file.
  InputFileTile* third = list->tileAt(2);
  third->setExpanded(true);

  // Removes the first file and swaps the other two in one step. Matching tiles by position would
  // leave the open panel on the wrong row; here the same tile moves from index 2 to 0 and stays
  // open.
  params.files = {files[2], files[1]};
  list->setParams(params);
  EXPECT_EQ(list->tileAt(0), third);
  EXPECT_TRUE(list->tileAt(0)->isExpanded());
  EXPECT_FALSE(list->tileAt(1)->isExpanded());
  EXPECT_EQ(list->tileFor(files[0]->id), nullptr);
}

TEST(InputLists, LongListsBuildOnlyTheRowsNearTheView) {
  ensureCache();
  InputVideoFileList::Params params;
  params.files = videos(200);
  auto* list = new InputVideoFileList(params);
  auto* view = page(list);
  Window window(view, QSize(610, 560));
  EXPECT_TRUE(waitUntil([&] { return list->builtRowCount() > 3; }));
  const int built = list->builtRowCount();
  EXPECT_GT(built, 3);
  // The upper bound is what matters: a list that built all 200 rows would also pass the check for
  // more than three.
  EXPECT_LT(built, 20);
  view->setScrollOffset(view->maxScrollOffset() / 2);
  EXPECT_TRUE(waitUntil([&] { return list->builtRowCount() > built; }));
  EXPECT_GT(list->builtRowCount(), built);
  // Jumping to the middle may add the rows around the new position, but not the ones skipped on
  // the way, which would take the count to 100 or so.
  EXPECT_LT(list->builtRowCount(), 60);
}

// The insertion point counts only the other rows, while the reported index counts places with the
// dragged row still in. They differ by one when the row moves down: dragging a from 0 to insertion
// 2 reports 3, and the move then gives b, c, a. Moving up or staying put needs no correction.
TEST(InputLists, ReorderIndexCountsPositionsBeforeTheMove) {
  struct Case {
    int oldIndex;
    int insertion;  // among the other rows
    int newIndex;
    QStringList after;  // the page's move applied to a, b, c
  };
  const Case cases[] = {
      {0, 2, 3, {"b", "c", "a"}},  // the first of three below the last
      {2, 0, 0, {"c", "a", "b"}},  // the last to the top
      {0, 1, 2, {"b", "a", "c"}},
      {1, 1, 1, {"a", "b", "c"}},  // dropped where it was
      {2, 1, 1, {"a", "c", "b"}},
  };
  for (const Case& c : cases) {
    const int newIndex = InputFileList::reorderNewIndex(c.oldIndex, c.insertion);
    EXPECT_EQ(newIndex, c.newIndex);
    QStringList rows{"a", "b", "c"};
    // Runs the reported index through the page's own move, so the two halves of the convention are
    // tested together and cannot drift apart.
    input_list_wiring::moveByReorder(rows, c.oldIndex, newIndex);
    EXPECT_EQ(rows, c.after);
  }
}

TEST(InputLists, DraggingARowReportsTheOldAndNewIndex) {
  ensureCache();
  InputVideoList files = videos(3);
  std::vector<std::pair<int, int>> moves;
  InputVideoFileList::Params params;
  params.files = files;
  params.selectable = false;  // the mergers' rows show drag handles until a selection exists
  params.showStart = false;
  params.onReorder = [&](int from, int to) { moves.emplace_back(from, to); };
  auto* list = new InputVideoFileList(params);
  auto* view = page(list);
  Window window(view, QSize(610, 600));
  ASSERT_EQ(list->builtRowCount(), 3);
  EXPECT_NE(list->tileAt(0)->dragHandle(), nullptr);
  // Events go to the native window instead of a widget, so Qt finds the target under the pointer
  // and keeps the mouse grab as it does for a user. Positions therefore have to be in the root
  // widget's coordinates.
  QWindow* handle = window.root()->windowHandle();
  const auto at = [&](QWidget* w, QPoint p) { return w->mapTo(window.root(), p); };

  // Press on the first row's name and move below the last row.
  QWidget* name = list->tileAt(0)->nameText();
  const QPoint start = at(name, QPoint(5, 5));
  const QPoint end = at(list->tileAt(2), QPoint(20, list->tileAt(2)->height() + 30));
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
  // Three pixels are enough to turn the press into a drag, as the next check shows.
  QTest::mouseMove(handle, start + QPoint(0, 3));
  ASSERT_TRUE(list->isDragging());
  // Moves in steps of 10 pixels like a real pointer. The last step can stop short of the end, so
  // one more move goes there exactly.
  for (int y = start.y(); y <= end.y(); y += 10) QTest::mouseMove(handle, QPoint(start.x(), y));
  QTest::mouseMove(handle, QPoint(start.x(), end.y()));
  // Two is the place after both remaining rows; it is reported below as index 3, counted before
  // the move.
  EXPECT_EQ(list->dragInsertion(), 2);
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(start.x(), end.y()));
  EXPECT_FALSE(list->isDragging());
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], std::make_pair(0, 3));
  EXPECT_EQ(params.files, files) << "the list itself changes nothing";

  // The last row to the top.
  const QPoint lastStart = at(list->tileAt(2), QPoint(150, 10));
  const int top = at(list->tileAt(0), QPoint(0, 0)).y();
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, lastStart);
  for (int y = lastStart.y(); y >= top; y -= 10) QTest::mouseMove(handle, QPoint(lastStart.x(), y));
  EXPECT_EQ(list->dragInsertion(), 0);
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(lastStart.x(), top));
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1], std::make_pair(2, 0));
}

TEST(InputLists, DraggingNearTheBottomScrollsThePage) {
  ensureCache();
  InputVideoFileList::Params params;
  // Thirty rows are far more than the 400 pixel window can show, so the page has room to scroll.
  params.files = videos(30);
  params.selectable = false;
  params.onReorder = [](int, int) {};
  auto* list = new InputVideoFileList(params);
  auto* view = page(list);
  Window window(view, QSize(610, 400));
  QWindow* handle = window.root()->windowHandle();
  const QPoint start = list->tileAt(0)->mapTo(window.root(), QPoint(150, 10));
  QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, start);
  QTest::mouseMove(handle, start + QPoint(0, 5));
  // Holds the pointer 5 pixels above the bottom edge. No further move is sent, so the scrolling
  // has to keep going by itself while the pointer rests.
  QTest::mouseMove(handle, QPoint(start.x(), 395));
  ASSERT_TRUE(list->isDragging());
  const int before = view->scrollOffset();
  // Asks for more than 50 pixels beyond the offset read after the last move, so a single small
  // nudge would not pass.
  ASSERT_TRUE(waitUntil([&] { return view->scrollOffset() > before + 50; }));
  QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, QPoint(start.x(), 395));
}
