#include <chrono>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "providers/video_editor_provider.h"
#include "screens/video_editor/clip_drag.h"
#include "support/wait.h"
#include "video_editor/timeline_fixture.h"

namespace {

using editor_test::ClipRange;
using editor_test::TimelineFixture;
using std::chrono::milliseconds;

std::int64_t dragMs(std::chrono::microseconds d) { return std::chrono::duration_cast<milliseconds>(d).count(); }

class ClipDragTest : public TimelineFixture {
 protected:
  // A box for clip `index` as the row builds it at zoom `z`.
  ClipDrag::BoxState boxFor(VideoEditorProvider& editor, int index, double z = 20) {
    ClipDrag::BoxState box;
    box.index = index;
    box.pixelsPerSecond = z;
    ClipDrag::resetWidths(box, editor.clipsManager.at(index));
    return box;
  }
  std::int64_t beginOf(VideoEditorProvider& editor, int i) { return dragMs(editor.clipsManager.at(i).begin); }
  std::int64_t endOf(VideoEditorProvider& editor, int i) { return dragMs(editor.clipsManager.at(i).end); }
};

TEST_F(ClipDragTest, BoxWidthsFollowTheClipLengthAndHandlesNeedMoreThanFivePoints) {
  struct Case {
    int lengthMs;
    double z;
    double width;
    bool handles;
  };
  for (const Case& c : std::vector<Case>{{10000, 20, 200, true},
                                         {250, 20, 5, false},
                                         {300, 20, 6, true},
                                         {2500, 100, 250, true},
                                         {0, 20, 0, false}}) {
    auto editor = editorWith({{1000, 1000 + c.lengthMs}});
    const ClipDrag::BoxState box = boxFor(*editor, 0, c.z);
    EXPECT_DOUBLE_EQ(box.outerWidth, c.width) << c.lengthMs;
    EXPECT_DOUBLE_EQ(box.innerWidth, c.width) << c.lengthMs;
    EXPECT_EQ(ClipDrag::showsHandles(true, box.outerWidth), c.handles) << c.lengthMs;
    EXPECT_FALSE(ClipDrag::showsHandles(false, box.outerWidth));
  }
}

// At zoom 20 the threshold is 100 ms. The end edge of the second clip lies at 10 s + 4 s.
TEST_F(ClipDragTest, TheEndEdgeSnapsToAMarkerWithinTwoPoints) {
  struct Case {
    std::optional<int> markerFromEdgeMs;
    double dx;
    int expectedEndChangeMs;
  };
  const std::vector<Case> cases{
      {80, -1, 80},  // moving left, a marker 80 ms ahead: the edge lands on it
      {80, -30, 80},  // whatever the step's size
      {150, -1, -50},  // too far: the step moves the edge by its own length
      {-80, 1, -80},  // moving right just past a marker: pulled back onto it
      {-150, 1, 50},  // too far behind
      {100, -1, 100},  // exactly the threshold still snaps
      {std::nullopt, 2, 100},  // no markers: never snaps
  };
  for (const Case& c : cases) {
    auto editor = editorWith({{0, 10000}, {2000, 6000, 20000}});
    const std::int64_t edge = 10000 + 4000;
    if (c.markerFromEdgeMs) editor->addMarker(milliseconds(edge + *c.markerFromEdgeMs));
    ClipDrag::BoxState box = boxFor(*editor, 1);
    ClipDrag::endHandleDragStart(*editor, box);
    ClipDrag::endHandleDragStep(*editor, box, c.dx);
    EXPECT_EQ(endOf(*editor, 1), 6000 + c.expectedEndChangeMs) << c.dx << " " << c.markerFromEdgeMs.value_or(0);
    EXPECT_EQ(beginOf(*editor, 1), 2000);
  }
}

TEST_F(ClipDragTest, TheStartEdgeSnapsToAMarkerWithinTwoPoints) {
  struct Case {
    int markerFromEdgeMs;
    double dx;
    int expectedBeginChangeMs;
  };
  for (const Case& c : std::vector<Case>{{-80, 1, -80}, {-150, 1, 50}, {80, -1, 80}, {150, -1, -50}}) {
    auto editor = editorWith({{0, 10000}, {3000, 9000}});
    editor->addMarker(milliseconds(10000 + c.markerFromEdgeMs));
    ClipDrag::BoxState box = boxFor(*editor, 1);
    ClipDrag::startHandleDragStart(*editor, box);
    ClipDrag::startHandleDragStep(*editor, box, c.dx);
    EXPECT_EQ(beginOf(*editor, 1), 3000 + c.expectedBeginChangeMs) << c.markerFromEdgeMs << " " << c.dx;
  }
}

TEST_F(ClipDragTest, HandlesStopAtTheFileAndKeepAClipOneSecondLong) {
  struct Case {
    bool startHandle;
    ClipRange range;
    double dx;
    int begin;
    int end;
  };
  const std::vector<Case> cases{
      {true, {500, 8000, 10000}, -40, 0, 8000},  // left past the file's start stops at 0
      {true, {500, 8000, 10000}, 400, 7000, 8000},  // right stops one second before the end
      {false, {500, 8000, 10000}, 400, 500, 10000},  // right past the file's end stops there
      {false, {500, 8000, 10000}, -400, 500, 1500},  // left stops one second after the begin
      {true, {200, 700, 10000}, 1, 0, 700},  // a clip under a second never gets a negative start
      {true, {200, 700, 10000}, -1, 0, 700},
      {false, {9500, 9800, 10000}, -1, 9500, 10000},  // near the file's end: the file's length wins
      {false, {9500, 9800, 10000}, 1, 9500, 10000},
  };
  for (const Case& c : cases) {
    auto editor = editorWith({c.range});
    ClipDrag::BoxState box = boxFor(*editor, 0);
    if (c.startHandle) {
      ClipDrag::startHandleDragStart(*editor, box);
      ClipDrag::startHandleDragStep(*editor, box, c.dx);
      ClipDrag::startHandleDragEnd(*editor, box);
    } else {
      ClipDrag::endHandleDragStart(*editor, box);
      ClipDrag::endHandleDragStep(*editor, box, c.dx);
      ClipDrag::endHandleDragEnd(*editor, box);
    }
    EXPECT_EQ(beginOf(*editor, 0), c.begin) << c.startHandle << " " << c.dx;
    EXPECT_EQ(endOf(*editor, 0), c.end) << c.startHandle << " " << c.dx;
    EXPECT_GE(beginOf(*editor, 0), 0);
    EXPECT_LE(endOf(*editor, 0), c.range.fileMs);
  }
}

TEST_F(ClipDragTest, AStartDragGrowsTheFrameLeftwardsSoTheClipsRightEdgeStays) {
  auto editor = editorWith({{0, 4000}, {5000, 9000}, {0, 3000}});
  ClipDrag::BoxState box = boxFor(*editor, 1);
  const double rightEdge = 80 + box.outerWidth;  // 4 s before it at zoom 20, plus its width
  ClipDrag::startHandleDragStart(*editor, box);
  EXPECT_EQ(dragMs(box.dragStartBegin), 5000);
  // Left, back right, further left: the frame keeps the widest extent and the row moves by
  // exactly what the frame gained.
  for (const double dx : {-10.0, 6.0, -12.0, 3.0}) {
    ClipDrag::startHandleDragStep(*editor, box, dx);
    EXPECT_DOUBLE_EQ(80 + editor->dragOffset + box.outerWidth, rightEdge) << dx;
    EXPECT_DOUBLE_EQ(box.innerWidth, ClipDrag::clipWidth(editor->clipsManager.at(1), 20));
    EXPECT_GE(box.outerWidth, box.innerWidth);
  }
  EXPECT_EQ(beginOf(*editor, 1), 5000 - 500 + 300 - 600 + 150);
  EXPECT_DOUBLE_EQ(box.outerWidth, 4000 * 20 / 1000.0 + (500 - 300 + 600) * 20 / 1000.0);
  // The playhead stood where the body's left edge was before the last step.
  EXPECT_EQ(dragMs(editor->currentPosition), 4000 + (5000 - 500 + 300 - 600) - 5000);
  // The length does not reach the total until the drag ends.
  EXPECT_EQ(dragMs(editor->totalDuration), 4000 + 4000 + 3000);

  ClipDrag::startHandleDragEnd(*editor, box);
  EXPECT_EQ(editor->dragOffset, 0);
  EXPECT_EQ(dragMs(box.dragStartBegin), 0);
  EXPECT_DOUBLE_EQ(box.outerWidth, box.innerWidth);
  EXPECT_DOUBLE_EQ(box.outerWidth, ClipDrag::clipWidth(editor->clipsManager.at(1), 20));
  EXPECT_EQ(dragMs(editor->currentPosition), 4000);
  EXPECT_EQ(dragMs(editor->totalDuration), 4000 + (9000 - 4350) + 3000);
  EXPECT_EQ(editor->clipsManager.getDurationBeforeClip(2), 4000 + 9000 - 4350);
}

TEST_F(ClipDragTest, EachStepStartsASeekAndTheEndHandleMovesThePlayheadToTheClipsEnd) {
  auto editor = editorWith({{0, 4000}, {1000, 5000, 20000}});
  ClipDrag::BoxState box = boxFor(*editor, 1);
  ClipDrag::endHandleDragStart(*editor, box);
  ClipDrag::endHandleDragStep(*editor, box, 20);  // one second
  EXPECT_EQ(editor->currentIndex, 1);
  EXPECT_EQ(endOf(*editor, 1), 6000);
  EXPECT_EQ(dragMs(editor->currentPosition), 4000 + 5000);
  EXPECT_DOUBLE_EQ(box.outerWidth, 100);
  EXPECT_DOUBLE_EQ(box.innerWidth, 100);
  EXPECT_TRUE(editor->shouldRebuild("veTimeline"));
  auto* fake = fakeFor(pathOf(1));
  ASSERT_NE(fake, nullptr);
  // The picture at the clip's end is its last frame (30 frames a second), not the first one after.
  ASSERT_TRUE(test_support::waitUntil([&] { return fake->calls.contains("seek 5966666"); }));

  ClipDrag::startHandleDragStart(*editor, box);
  ClipDrag::startHandleDragStep(*editor, box, 10);  // half a second
  EXPECT_EQ(beginOf(*editor, 1), 1500);
  // The start handle keeps the playhead where the edge was.
  EXPECT_EQ(dragMs(editor->currentPosition), 4000);
  ASSERT_TRUE(test_support::waitUntil([&] { return fake->calls.contains("seek 1500000"); }));
  ClipDrag::startHandleDragEnd(*editor, box);
  ClipDrag::endHandleDragEnd(*editor, box);
  EXPECT_EQ(dragMs(editor->totalDuration), 4000 + 4500);
}

TEST_F(ClipDragTest, TheStartFieldSetsTheBeginOnlyBeforeTheEnd) {
  struct Case {
    QString text;
    int begin;
  };
  for (const Case& c : std::vector<Case>{{"", 0},  // an empty field reads as zero
                                         {"00:03", 3000},
                                         {"00:07", 2000},  // at the end: kept
                                         {"00:09", 2000},
                                         {"00:06.5", 6500}}) {
    auto editor = editorWith({{0, 4000}, {2000, 7000, 10000}});
    editor->currentIndex = 1;
    ClipDrag::commitStartField(*editor, c.text);
    EXPECT_EQ(beginOf(*editor, 1), c.begin) << c.text.toStdString();
    EXPECT_EQ(endOf(*editor, 1), 7000);
    EXPECT_EQ(dragMs(editor->totalDuration), 4000 + 7000 - c.begin);
    EXPECT_EQ(dragMs(editor->currentPosition), 4000);
    for (const char* key : {"veTimeline", "veCropArea", "veButtonBar", "veAllClips"}) {
      EXPECT_TRUE(editor->shouldRebuild(key)) << key;
    }
  }
}

TEST_F(ClipDragTest, TheEndFieldSetsTheEndOnlyInsideTheFileAndAfterTheBegin) {
  struct Case {
    QString text;
    int end;
  };
  for (const Case& c : std::vector<Case>{{"00:08", 8000},
                                         {"00:10", 7000},  // the file's length: kept
                                         {"00:12", 7000},
                                         {"00:02", 7000},  // not after the begin: kept
                                         {"00:01", 7000},
                                         {"00:02.5", 2500}}) {
    auto editor = editorWith({{0, 4000}, {2000, 7000, 10000}});
    editor->currentIndex = 1;
    ClipDrag::commitEndField(*editor, c.text);
    EXPECT_EQ(endOf(*editor, 1), c.end) << c.text.toStdString();
    EXPECT_EQ(beginOf(*editor, 1), 2000);
    EXPECT_EQ(dragMs(editor->totalDuration), 4000 + c.end - 2000);
    EXPECT_EQ(dragMs(editor->currentPosition), 4000 + c.end - 2000);
  }
}

TEST_F(ClipDragTest, FieldCommitsNeverMoveThePlayer) {
  auto editor = editorWith({{0, 4000}, {2000, 7000, 10000}});
  editor->currentIndex = 1;
  auto* fake = fakeFor(pathOf(1));
  ASSERT_NE(fake, nullptr);
  const int before = int(fake->calls.size());
  ClipDrag::commitStartField(*editor, "00:03");
  ClipDrag::commitEndField(*editor, "00:06");
  test_support::settle();  // a queued seek would have reached the player by now
  EXPECT_EQ(int(fake->calls.size()), before);
}

TEST_F(ClipDragTest, WithoutClipsNothingHappens) {
  auto editor = editorWith({});
  ClipDrag::BoxState box;
  ClipDrag::commitStartField(*editor, "00:01");
  ClipDrag::commitEndField(*editor, "00:01");
  ClipDrag::startHandleDragStep(*editor, box, 5);
  ClipDrag::endHandleDragStep(*editor, box, 5);
  ClipDrag::seekToPos(*editor, milliseconds(100), 0);
  EXPECT_TRUE(editor->clipsManager.isEmpty());
  EXPECT_EQ(dragMs(editor->currentPosition), 0);
}

}  // namespace
