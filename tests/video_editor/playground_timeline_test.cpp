/*
 * Drives the shown timeline with synthetic mouse, wheel, pinch and key events, then compares the
 * editor's state with the geometry and texts of the widgets. Ranges are a clip's begin and end in
 * milliseconds, with the file's length as an optional third value. The starting zoom is 20 points
 * a second, so one second is 20 points in the expected numbers until a test zooms. Values that
 * change during the event are checked at once; those that follow later are awaited with waitUntil.
 */
#include <chrono>
#include <memory>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/all_clip_widgets.h"
#include "screens/video_editor/clip_widget.h"
#include "screens/video_editor/current_clip_bar.h"
#include "screens/video_editor/playground_timeline.h"
#include "support/wait.h"
#include "utils/helpers.h"
#include "video_editor/playground_timeline_fixture.h"
#include "video_editor/timeline_fixture.h"
#include "widgets/accent_line_edit.h"
#include "widgets/duration_text_field.h"
#include "widgets/timeline/position_marker.h"

namespace {

using editor_test::PlaygroundTimelineTest;
using PlaygroundUi::ClipWidget;
using std::chrono::milliseconds;
using test_support::waitUntil;

// The cast cuts off any part below a millisecond, so the checks compare whole milliseconds.
std::int64_t timelineMs(std::chrono::microseconds d) { return std::chrono::duration_cast<milliseconds>(d).count(); }

TEST_F(PlaygroundTimelineTest, ClipBoxesSitSideBySideAtTheZoomWithRoomAfterTheLast) {
  show({{0, 10000}, {1000, 7000}, {0, 4000}});
  ASSERT_EQ(timeline->clipRow()->boxes().size(), 3);
  // Lengths of 10, 6 and 4 s give widths of 200, 120 and 80, and each box starts at the sum of the
  // widths before it.
  EXPECT_EQ(box(0)->geometry(), QRect(0, 0, 200, 55));
  EXPECT_EQ(box(1)->geometry(), QRect(200, 0, 120, 55));
  EXPECT_EQ(box(2)->geometry(), QRect(320, 0, 80, 55));
  EXPECT_EQ(timeline->clipRow()->pos(), QPoint(0, PlaygroundUi::Timeline::kClipRowTop));
  // total x zoom / 1000 + 500
  EXPECT_EQ(timeline->content()->width(), 20000 * 20 / 1000 + 500);
  EXPECT_TRUE(box(0)->isSelected());
  EXPECT_TRUE(box(0)->showsHandles());
  EXPECT_FALSE(box(1)->showsHandles());
  EXPECT_EQ(timeline->trackArea()->mapTo(timeline, QPoint(0, 0)).x(), PlaygroundUi::Timeline::kPanelWidth);
}

TEST_F(PlaygroundTimelineTest, HandlesShowOnlyOnACurrentClipWiderThanFivePoints) {
  // 250 ms is exactly 5 points, which is still too narrow; 300 ms is 6 points and gets the
  // handles.
  for (const auto& [lengthMs, handles] : std::vector<std::pair<int, bool>>{{250, false}, {300, true}}) {
    show({{0, lengthMs}});
    EXPECT_EQ(box(0)->width(), lengthMs * 20 / 1000);
    EXPECT_EQ(box(0)->showsHandles(), handles) << lengthMs;
  }
}

TEST_F(PlaygroundTimelineTest, PressingAClipSelectsItAndMovesThePlayheadThere) {
  show({{0, 10000}, {1000, 7000}, {0, 4000}});
  // Emptied so that the key checked below can only come from the press.
  editor->rebuildKeys.clear();
  QTest::mousePress(box(2), Qt::LeftButton, {}, QPoint(10, 20));
  // (320 + 10) points at 20 points a second.
  EXPECT_EQ(editor->currentIndex, 2);
  EXPECT_EQ(timelineMs(editor->currentPosition), 16500);
  EXPECT_TRUE(editor->rebuildKeys.contains("veCropArea"));
  QTest::mouseRelease(box(2), Qt::LeftButton, {}, QPoint(10, 20));
  // The playhead has moved by now, but the box's selected look may follow later, so it is awaited
  // before the other widgets are read.
  ASSERT_TRUE(waitUntil([&] { return box(2)->isSelected(); }));
  EXPECT_FALSE(box(0)->isSelected());
  EXPECT_TRUE(box(2)->showsHandles());
  // The fields tell the clip's own range in its file, not its place in the playground, where this
  // clip starts at 16 s.
  EXPECT_EQ(timeline->clipBar()->startField()->text(), "00:00");
  EXPECT_EQ(timeline->clipBar()->endField()->text(), "00:04");
  // The line's box begins 2.5 points left of the position it marks.
  EXPECT_EQ(timeline->playheadLine()->boxLeft(), 330 - 2.5);
}

TEST_F(PlaygroundTimelineTest, PressingAndDraggingTheEmptyTrackSeeksAndScrubs) {
  show({{0, 10000}, {1000, 7000}});
  QWidget* strip = timeline->content();
  QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(100, 20));  // on the ruler's height
  EXPECT_EQ(timelineMs(editor->currentPosition), 5000);
  QTest::mouseMove(strip, QPoint(140, 20));
  EXPECT_EQ(timelineMs(editor->currentPosition), 7000);
  // The pointer is far left of the strip, which would be 20 s before the start.
  QTest::mouseMove(strip, QPoint(-400, 20));
  EXPECT_EQ(timelineMs(editor->currentPosition), 0);  // scrubbing stops at the start
  QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(-400, 20));
}

TEST_F(PlaygroundTimelineTest, ControlWheelZoomsAndThePlainWheelScrollsSideways) {
  // The content is 20 x 20 + 500 = 900 points wide, more than the 600 point window, so there is
  // room to scroll.
  show({{0, 10000}, {1000, 7000}, {0, 4000}}, 600);
  editor->addMarker(milliseconds(5000));
  wheel(timeline->content(), -120, Qt::NoModifier);
  EXPECT_EQ(scrollBar()->value(), 60);
  EXPECT_DOUBLE_EQ(editor->timelineOffset, 60);
  EXPECT_DOUBLE_EQ(editor->pixelsPerSecond, 20);

  wheel(timeline->content(), -120, Qt::ControlModifier);
  // Turning the wheel down with Control held zooms in. At 26 points a second the boxes are 260,
  // 156 and 104 wide, so the third starts at 416.
  EXPECT_DOUBLE_EQ(editor->pixelsPerSecond, 26);
  // Wheel zoom keeps the scroll value, not the time at the left edge: 60 points were 3 s before
  // and are about 2.3 s now. The pinch below behaves differently.
  EXPECT_EQ(scrollBar()->value(), 60);
  EXPECT_EQ(box(0)->width(), 260);
  EXPECT_EQ(box(1)->x(), 260);
  EXPECT_EQ(box(2)->x(), 416);
  EXPECT_EQ(timeline->content()->width(), 20000 * 26 / 1000 + 500);
  ASSERT_EQ(timeline->markerLines().size(), 1);
  EXPECT_DOUBLE_EQ(timeline->markerLines().first()->boxLeft(), 130 - 2.5);

  // Zoom stays within its bounds whatever the delta.
  wheel(timeline->content(), -120000, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(editor->pixelsPerSecond, 100);
  // Meta zooms as Control does, and the viewport takes the event as well as the content.
  wheel(timeline->scrollArea()->viewport(), 120000, Qt::MetaModifier);
  EXPECT_DOUBLE_EQ(editor->pixelsPerSecond, 0.15);
}

TEST_F(PlaygroundTimelineTest, ATrackpadPinchZoomsAboutTheViewsLeftEdge) {
  show({{0, 60000}}, 600);
  scrollBar()->setValue(200);  // 10 s at the view's left edge
  // Each zoom value is a change relative to the scale so far, so a value v multiplies the zoom by
  // 1 + v.
  const auto gesture = [&](Qt::NativeGestureType type, double value) {
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(50, 50), QPointF(50, 50),
                              QPointF(50, 50), value, QPointF());
    QApplication::sendEvent(timeline->scrollArea()->viewport(), &event);
  };
  gesture(Qt::BeginNativeGesture, 0);
  gesture(Qt::ZoomNativeGesture, 0.5);
  gesture(Qt::ZoomNativeGesture, 1.0 / 3.0);  // 1.5 x 4/3: twice the zoom
  gesture(Qt::EndNativeGesture, 0);
  EXPECT_NEAR(editor->pixelsPerSecond, 40, 1e-9);
  // The 10 s that were at the left edge lie at 10 x 40 = 400 points now, so the scroll value has
  // to double with the zoom.
  EXPECT_EQ(scrollBar()->value(), 400);
  EXPECT_EQ(box(0)->width(), 2400);
}

TEST_F(PlaygroundTimelineTest, ARowRebuiltDuringADragLeavesTheDraggedBoxAlone) {
  show({{0, 10000}, {3000, 7000, 20000}, {0, 4000}});
  editor->currentIndex = 1;
  // The index was set directly, so the row is rebuilt by hand to give the second box its handles
  // before the press.
  timeline->clipRow()->rebuild();
  const QPoint handle = box(1)->startHandleRect().center().toPoint();
  // Dragging the start handle shifts the row under the pointer. The target is therefore kept in
  // global coordinates and mapped back into the box for every move.
  const QPoint global = box(1)->mapToGlobal(handle);
  QTest::mousePress(box(1), Qt::LeftButton, {}, handle);
  QTest::mouseMove(box(1), box(1)->mapFromGlobal(global + QPoint(-20, 0)));
  QTest::mouseMove(box(1), box(1)->mapFromGlobal(global + QPoint(-10, 0)));
  ASSERT_TRUE(box(1)->isDragging());
  // Trimmed back by half a second: the frame still shows the widest extent of the drag.
  EXPECT_DOUBLE_EQ(box(1)->state().outerWidth, 100);
  EXPECT_DOUBLE_EQ(box(1)->state().innerWidth, 90);
  // This asks for a rebuild of the row in mid-drag; the box must keep its widest extent of 100 and
  // its trimmed width of 90.
  editor->notify({"veAllClips"});
  EXPECT_DOUBLE_EQ(box(1)->state().outerWidth, 100);
  EXPECT_DOUBLE_EQ(box(1)->state().innerWidth, 90);
  EXPECT_EQ(box(2)->x() + timeline->clipRow()->x(), 280);
  QTest::mouseRelease(box(1), Qt::LeftButton, {}, box(1)->mapFromGlobal(global + QPoint(-10, 0)));
  EXPECT_DOUBLE_EQ(box(1)->state().outerWidth, 90);
  // With the drag over, the box shrinks to its 4.5 s, and the next one starts at 200 + 90.
  EXPECT_EQ(box(2)->x(), 290);
}

TEST_F(PlaygroundTimelineTest, DraggingTheEndHandleTrimsTheClipAndMovesTheClipsAfterIt) {
  show({{0, 10000}, {1000, 5000, 20000}, {0, 4000}});
  editor->currentIndex = 1;
  timeline->clipRow()->rebuild();
  ASSERT_TRUE(box(1)->showsHandles());
  const QPoint handle = box(1)->endHandleRect().center().toPoint();
  QTest::mousePress(box(1), Qt::LeftButton, {}, handle);
  // 20 points are one second, so the end goes from 5 to 6 s, and the box, the next clip and the
  // field follow before the button is released.
  QTest::mouseMove(box(1), handle + QPoint(20, 0));
  EXPECT_EQ(timelineMs(editor->clipsManager.at(1).end), 6000);
  EXPECT_EQ(box(1)->width(), 100);
  EXPECT_EQ(box(2)->x(), 300);
  EXPECT_EQ(timeline->clipBar()->endField()->text(), "00:06");
  QTest::mouseRelease(box(1), Qt::LeftButton, {}, handle + QPoint(20, 0));
  EXPECT_EQ(timelineMs(editor->totalDuration), 10000 + 5000 + 4000);
  EXPECT_EQ(editor->dragOffset, 0);
}

TEST_F(PlaygroundTimelineTest, DraggingTheStartHandleLeftKeepsTheClipsRightEdgeInPlace) {
  show({{0, 10000}, {3000, 7000, 20000}, {0, 4000}});
  editor->currentIndex = 1;
  timeline->clipRow()->rebuild();
  const int rightEdge = box(1)->geometry().right();
  const QPoint handle = box(1)->startHandleRect().center().toPoint();
  const QPoint global = box(1)->mapToGlobal(handle);
  QTest::mousePress(box(1), Qt::LeftButton, {}, handle);
  QTest::mouseMove(box(1), box(1)->mapFromGlobal(global + QPoint(-20, 0)));
  EXPECT_EQ(timelineMs(editor->clipsManager.at(1).begin), 2000);
  EXPECT_EQ(editor->dragOffset, -20);
  // The box grows from 80 to 100 points towards the right in the row's own layout. Moving the
  // whole row by -20 is what holds its right edge still: 200 + 100 - 20 = 280.
  EXPECT_EQ(timeline->clipRow()->x(), -20);
  EXPECT_EQ(box(1)->geometry().right() + timeline->clipRow()->x(), rightEdge);
  EXPECT_EQ(box(2)->x() + timeline->clipRow()->x(), 280);
  QTest::mouseRelease(box(1), Qt::LeftButton, {}, box(1)->mapFromGlobal(global + QPoint(-20, 0)));
  EXPECT_EQ(editor->dragOffset, 0);
  EXPECT_EQ(timeline->clipRow()->x(), 0);
  // Release drops the shift, so the longer box starts at 200 again.
  EXPECT_EQ(box(1)->geometry(), QRect(200, 0, 100, 55));
  EXPECT_EQ(timelineMs(editor->currentPosition), 10000);
}

TEST_F(PlaygroundTimelineTest, TheFieldsCommitOnReturnAndShowTheKeptValueAgain) {
  show({{0, 4000}, {2000, 7000, 10000}});
  editor->currentIndex = 1;
  // Both keys are sent by hand because assigning the index directly does not go through a call
  // that could announce it.
  editor->notify({"veTimeline", "veAllClips"});
  DurationTextField* start = timeline->clipBar()->startField();
  DurationTextField* end = timeline->clipBar()->endField();
  EXPECT_EQ(start->text(), "00:02");
  EXPECT_EQ(timeline->clipBar()->lengthText(), "   00:05   ");

  start->editor()->setFocus();
  start->editor()->clear();
  QTest::keyClick(start->editor(), Qt::Key_Return);
  // An empty field counts as zero. The playhead goes to the clip's start in the playground, after
  // the 4 s of the first clip.
  EXPECT_EQ(timelineMs(editor->clipsManager.at(1).begin), 0);
  EXPECT_EQ(timelineMs(editor->currentPosition), 4000);
  ASSERT_TRUE(waitUntil([&] { return start->text() == "00:00"; }));

  end->editor()->setFocus();
  end->editor()->setText("00:10");  // the file's length
  QTest::keyClick(end->editor(), Qt::Key_Return);
  // The typed end is not taken: the clip keeps 7 s, and the field returns to that value.
  EXPECT_EQ(timelineMs(editor->clipsManager.at(1).end), 7000);
  EXPECT_TRUE(waitUntil([&] { return end->text() == "00:07"; }));
}

TEST_F(PlaygroundTimelineTest, LeavingAFieldHandsTheFocusBackToTheEditor) {
  show({{0, 4000}});
  int requests = 0;
  QObject::connect(editor.get(), &VideoEditorProvider::focusRequested, [&] { ++requests; });
  // A child of the window but on the stack: it is destroyed when the test body ends, before
  // TearDown deletes the window, so it is not deleted twice.
  QLineEdit other(holder.get());
  other.show();
  timeline->clipBar()->endField()->editor()->setFocus();
  ASSERT_TRUE(waitUntil([&] { return timeline->clipBar()->endField()->editor()->hasFocus(); }));
  // Requests made while the field was gaining the focus must not count.
  requests = 0;
  other.setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(waitUntil([&] { return requests > 0; }));
}

TEST_F(PlaygroundTimelineTest, WithoutClipsOnlyTheRulerAndThePlayheadShow) {
  show({});
  EXPECT_TRUE(timeline->clipRow()->boxes().isEmpty());
  EXPECT_FALSE(timeline->clipBar()->showsClip());
  EXPECT_FALSE(timeline->clipBar()->startField()->isVisible());
  EXPECT_DOUBLE_EQ(timeline->playheadLine()->boxLeft(), -2.5);
  // No clip length is left, only the 500 points of room after the end.
  EXPECT_EQ(timeline->content()->width(), 500);
}

TEST_F(PlaygroundTimelineTest, AMarkersDeleteButtonRemovesItFromTheEditor) {
  show({{0, 10000}});
  editor->addMarker(milliseconds(5000));
  ASSERT_EQ(timeline->markerLines().size(), 1);
  PositionMarker* line = timeline->markerLines().first();
  QTest::mouseMove(line, QPoint(10, 130));
  // The click waits until the line knows it is hovered.
  ASSERT_TRUE(waitUntil([&] { return line->isHovered(); }));
  QTest::mouseClick(line, Qt::LeftButton, {}, line->deleteButtonRect().center().toPoint());
  EXPECT_TRUE(editor->markers.empty());
  // The marker leaves the editor during the click but its line may go later, so the old line
  // pointer is not used again.
  ASSERT_TRUE(waitUntil([&] { return timeline->markerLines().isEmpty(); }));
}

}  // namespace
