/*
 * Puts a timeline over a fresh editor into a themed window that is really on screen, and gives
 * tests a way to reach its boxes, its scroll bar and its wheel handling. A test may call show()
 * several times; pointers taken from the earlier window must not be used after that.
 */
#include "video_editor/playground_timeline_fixture.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "screens/video_editor/all_clip_widgets.h"
#include "screens/video_editor/clip_widget.h"
#include "screens/video_editor/current_clip_bar.h"
#include "screens/video_editor/playground_timeline.h"

namespace editor_test {

void PlaygroundTimelineTest::show(const std::vector<ClipRange>& ranges, int width, const Fh& set) {
  // The old window goes before its editor, because the timeline was built on a reference to that
  // editor. TearDown keeps the same order.
  holder.reset();
  editor = editorWith(ranges);
  timeline = new PlaygroundUi::Timeline(*editor);
  holder = std::make_unique<ThemeProvider>(set, timeline);
  holder->resize(width, PlaygroundUi::Timeline::kTrackHeight + PlaygroundUi::CurrentClipBar::kHeight);
  holder->show();
  holder->activateWindow();
  // A failure here ends show() only, and the calling test runs on.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(holder.get()));
}

void PlaygroundTimelineTest::TearDown() {
  holder.reset();
  editor.reset();
  TimelineFixture::TearDown();
}

PlaygroundUi::ClipWidget* PlaygroundTimelineTest::box(int i) const { return timeline->clipRow()->boxes().at(i); }

QScrollBar* PlaygroundTimelineTest::scrollBar() const { return timeline->scrollArea()->horizontalScrollBar(); }

void PlaygroundTimelineTest::wheel(QWidget* target, int angleY, Qt::KeyboardModifiers modifiers) {
  const QPointF at(10, 10);
  QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

}  // namespace editor_test
