/*
 * Checks both forms of user feedback: WidgetFeedback, which shows cards and toasts as overlays of
 * a window, and RecordingFeedback, which writes them to a log for other tests to read. In both,
 * showLoading returns a card that the caller closes itself, and closing it twice must do no harm.
 */
#include <QWidget>

#include <gtest/gtest.h>

#include "providers/feedback.h"
#include "widgets/widget_feedback.h"
#include "widgets/loading_notification.h"
#include "widgets/overlay_layer.h"
#include "widgets/toast.h"

namespace {

// The state holder closes its busy card through the card's own handle: a toast shown above it
// stays, whatever the order of the overlays.
TEST(WidgetFeedbackTest, ClosingTheCardLeavesAToastShownAboveIt) {
  QWidget window;
  window.resize(810, 620);
  window.show();
  WidgetFeedback feedback;
  auto card = feedback.showLoading(&window, "Preparing...", "Adding files to the queue...");
  feedback.showErrorMessage(&window, "Something went wrong");
  ASSERT_EQ(OverlayLayer::layersOf(&window).size(), 2);
  EXPECT_TRUE(card->isOpen());

  card->close();
  card->close();
  EXPECT_FALSE(card->isOpen());
  // A closed layer may still be listed under the window, so only the open ones are counted.
  QList<OverlayLayer*> open;
  for (OverlayLayer* layer : OverlayLayer::layersOf(&window)) {
    if (!layer->isClosed()) open << layer;
  }
  ASSERT_EQ(open.size(), 1);
  auto* toast = qobject_cast<Toast*>(open[0]->content());
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->message(), "Something went wrong");
}

TEST(WidgetFeedbackTest, WithoutAViewNothingIsShownAndTheCardIsInert) {
  WidgetFeedback feedback;
  // Without a window the caller still gets a card, one that was never open, so it can be closed
  // without a null test.
  auto card = feedback.showLoading(nullptr, "Loading...", "Gathering metadata of 1 file(s)");
  EXPECT_FALSE(card->isOpen());
  card->close();
  feedback.showErrorMessage(nullptr, "Something went wrong");
}

TEST(RecordingFeedbackTest, KeepsWhatWouldHaveBeenShownInOrder) {
  RecordingFeedback feedback;
  auto card = feedback.showLoading(nullptr, "Loading...", "Gathering metadata of 2 file(s)");
  feedback.showErrorMessage(nullptr, "1 file(s) is not a video file.");
  card->close();
  card->close();
  // One entry per event, with title and text joined by a bar. The second close leaves no entry and
  // does not push the count of open cards below zero.
  EXPECT_EQ(feedback.log(), QStringList({"loading:Loading...|Gathering metadata of 2 file(s)",
                                         "toast:1 file(s) is not a video file.", "closed:Loading..."}));
  EXPECT_EQ(feedback.openCards(), 0);
  EXPECT_EQ(feedback.toasts(), QStringList({"1 file(s) is not a video file."}));
}

}  // namespace
