/*
 * Sends hand-made mouse and wheel events to the timeline's marker, zoom slider and wheel handler
 * and reads the effect from the TimelineModel they work on. Each test builds its own model, so
 * zoom, offset and markers start fresh. A widget takes its place or value from the model and a
 * user's action writes back into it, which is why a click on a widget can be checked by asking the
 * model.
 */
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "player/player_test_support.h"
#include "providers/theme_provider.h"
#include "widgets/timeline/position_marker.h"
#include "widgets/timeline/timeline_model.h"
#include "widgets/timeline/timeline_ruler.h"
#include "widgets/timeline/timeline_wheel.h"
#include "widgets/timeline/zoom_slider.h"

namespace {

using namespace std::chrono_literals;
using player_test::videoTrimConfig;

TEST(PositionMarker, BoxIsCentredOnTheTimeAndTheButtonDeletesOnHover) {
  TimelineModel model(videoTrimConfig());
  model.addMarker(10s);
  auto* content = new QWidget;
  content->resize(1000, 200);
  auto* marker = new PositionMarker(&model, 10s, content);
  ThemeProvider host(Fh::darkSet(), content);
  host.show();
  // The 10 s lie at 200, so this config starts at 20 pixels per second; the box begins 2.5 to the
  // left of that.
  EXPECT_DOUBLE_EQ(marker->boxLeft(), 200 - 2.5);
  EXPECT_EQ(marker->height(), 156);
  EXPECT_FALSE(marker->isHovered());
  const QRectF button = marker->deleteButtonRect();
  EXPECT_DOUBLE_EQ(button.top(), 35);  // trim editors: 35 from the top
  // Over the line the button shows; a press on it removes the marker.
  const QPointF onLine(marker->deleteButtonRect().left() + 8 + 2.5, 100);
  QMouseEvent move(QEvent::MouseMove, onLine, marker->mapToGlobal(onLine), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(marker, &move);
  EXPECT_TRUE(marker->isHovered());
  QTest::mouseClick(marker, Qt::LeftButton, {}, button.center().toPoint());
  EXPECT_TRUE(model.markers().empty());
}

TEST(PositionMarker, PlaygroundButtonSitsTenAboveTheBottom) {
  TimelineConfig config;
  config.deleteButtonPlace = TimelineConfig::DeleteButtonPlace::belowBottom10;
  TimelineModel model(config);
  PositionMarker marker(&model, 1s);
  // The button's lower edge is 10 above the marker's height of 156; QRectF's bottom is top plus
  // height, without QRect's minus one.
  EXPECT_DOUBLE_EQ(marker.deleteButtonRect().bottom(), 156 - 10);
  PositionMarker playhead(&model, std::nullopt);
  EXPECT_TRUE(playhead.isPlayhead());
}

TEST(ZoomSlider, SpansTheLowerBoundTo100In820StepsAndZooms) {
  TimelineModel model(videoTrimConfig());
  ZoomSlider slider(&model);
  EXPECT_NEAR(slider.minimum(), 0.7777777, 1e-6);
  EXPECT_EQ(slider.maximum(), 100);
  EXPECT_EQ(slider.divisions(), 820);
  EXPECT_EQ(slider.width(), 100);
  // The last pixel inside the slider must give the full 100 on the press already, before the
  // release.
  QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 1, 10));
  EXPECT_DOUBLE_EQ(model.pixelsPerSecond(), 100);
  QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 1, 10));
  EXPECT_DOUBLE_EQ(slider.value(), 100);
}

TEST(TimelineWheel, ControlZoomsAndThePlainWheelScrolls) {
  TimelineModel model(videoTrimConfig());
  static_cast<PlainTimelineScroll*>(model.scroll())->setMaxOffset(5000);
  QWheelEvent plain(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  TimelineWheel::handle(model, plain);
  // One wheel notch of -120 moves the offset by 60; the same notch with Control takes the zoom
  // from 20 to 26 and leaves the offset alone.
  EXPECT_DOUBLE_EQ(model.scroll()->offset(), 60);
  EXPECT_TRUE(plain.isAccepted());
  QWheelEvent zoom(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
  TimelineWheel::handle(model, zoom);
  EXPECT_DOUBLE_EQ(model.pixelsPerSecond(), 26);
  EXPECT_DOUBLE_EQ(model.scroll()->offset(), 60);
}

}  // namespace
