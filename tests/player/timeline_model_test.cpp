/*
 * Drives TimelineModel without a view and checks its zoom, scroll offset, markers and pointer
 * times. Recorder collects what the model reports through the callbacks that trimConfig() builds,
 * and its playing flag is what the model is told about playback. The model starts at 20 pixels per
 * second, on which the arithmetic rests: an offset of 400 pixels is 20 s.
 */
#include <vector>

#include <QScrollBar>

#include <gtest/gtest.h>

#include "widgets/timeline/timeline_model.h"

namespace {

using namespace std::chrono_literals;

struct Recorder {
  std::vector<TimelineConfig::Change> changes;
  int focusCount = 0;
  bool playing = false;
};

// The callbacks keep a reference to the recorder, so it must outlive the model; the bound is
// copied.
TimelineConfig trimConfig(Recorder& recorder, double bound) {
  TimelineConfig config;
  config.lowerBound = [bound] { return bound; };
  config.focus = [&recorder] { ++recorder.focusCount; };
  config.notify = [&recorder](TimelineConfig::Change change) { recorder.changes.push_back(change); };
  config.isPlaying = [&recorder] { return recorder.playing; };
  return config;
}

TEST(TimelineModel, PinchKeepsTheLeftEdgeTimeAndClampsTheZoom) {
  Recorder recorder;
  TimelineModel model(trimConfig(recorder, 0.5));
  // This unchecked cast holds only while the model still has the scroll it was built with;
  // setScroll() would replace it.
  auto* scroll = static_cast<PlainTimelineScroll*>(model.scroll());
  // Wide enough for the furthest offset needed here: 20 s at 100 pixels per second is 2000.
  scroll->setMaxOffset(100000);
  scroll->jumpTo(400);  // 20 s at the left edge
  model.scaleStart();
  EXPECT_EQ(recorder.focusCount, 1);
  EXPECT_EQ(model.scaleStartOffset(), 400);
  model.scaleUpdate(2.0);
  EXPECT_DOUBLE_EQ(model.pixelsPerSecond(), 40);
  EXPECT_DOUBLE_EQ(model.scroll()->offset(), 800);  // still 20 s
  // The factor applies to the zoom at scaleStart(), so this asks for 20 times 100 and is held at
  // 100. The next one asks for 0.002 and is held at the lower bound of 0.5.
  model.scaleUpdate(100.0);
  EXPECT_DOUBLE_EQ(model.pixelsPerSecond(), 100);
  model.scaleUpdate(0.0001);
  EXPECT_DOUBLE_EQ(model.pixelsPerSecond(), 0.5);
  // The slider sets the value as it is.
  model.scaleUpdate(33.3, false);
  EXPECT_DOUBLE_EQ(model.pixelsPerSecond(), 33.3);
  EXPECT_EQ(recorder.changes.back(), TimelineConfig::Change::zoom);
}

TEST(TimelineModel, WheelZoomsWithTheModifierAndScrollsWithout) {
  Recorder recorder;
  TimelineModel model(trimConfig(recorder, 0.15));
  auto* scroll = static_cast<PlainTimelineScroll*>(model.scroll());
  scroll->setMaxOffset(1000);
  model.wheel(60, false);
  EXPECT_DOUBLE_EQ(scroll->offset(), 60);
  EXPECT_DOUBLE_EQ(model.pixelsPerSecond(), 20);
  model.wheel(60, true);
  EXPECT_DOUBLE_EQ(model.pixelsPerSecond(), 26);
  EXPECT_DOUBLE_EQ(scroll->offset(), 60);  // zooming leaves the offset
  model.wheel(1e6, true);
  EXPECT_DOUBLE_EQ(model.pixelsPerSecond(), 100);
  model.wheel(-1e6, true);
  EXPECT_DOUBLE_EQ(model.pixelsPerSecond(), 0.15);
}

TEST(TimelineModel, MarkersAreASortedSetAndNotAddedWhilePlaying) {
  Recorder recorder;
  TimelineModel model(trimConfig(recorder, 1));
  model.addMarker(20s);
  model.addMarker(10s);
  model.addMarker(20s);
  EXPECT_EQ(model.markers(), (std::set<Timeline::Duration>{10s, 20s}));
  recorder.playing = true;
  model.addMarker(30s);
  EXPECT_EQ(model.markers().size(), 2u);
  recorder.playing = false;
  model.deleteMarkerPressed(10s);
  EXPECT_EQ(model.markers(), (std::set<Timeline::Duration>{20s}));
  EXPECT_EQ(recorder.changes.back(), TimelineConfig::Change::markers);

  TimelineConfig audio = trimConfig(recorder, 1);
  // The press then leaves the set alone, so the marker added above must still be there.
  audio.deleteRemovesMarker = false;
  TimelineModel audioModel(audio);
  audioModel.addMarker(5s);
  audioModel.deleteMarkerPressed(5s);
  EXPECT_EQ(audioModel.markers().size(), 1u);
}

TEST(TimelineModel, SnapUsesTheDragDirection) {
  Recorder recorder;
  TimelineModel model(trimConfig(recorder, 1));
  model.addMarker(10s);
  model.addMarker(20s);
  // At zoom 20 the snap distance of two pixels is 100 ms, and 10080 ms is 80 ms past the marker.
  // Moving right compares with the marker behind, so 19950 ms is measured from 10 s and stays
  // free, while moving left finds 20 s only 50 ms away.
  EXPECT_EQ(model.snap(10080ms, 1), 10s);
  EXPECT_EQ(model.snap(19950ms, 0), std::nullopt);  // dx 0 counts as moving right
  EXPECT_EQ(model.snap(19950ms, -1), 20s);
}

TEST(TimelineModel, FollowsAScrollBarAndAnnouncesScrolling) {
  Recorder recorder;
  TimelineModel model(trimConfig(recorder, 1));
  QScrollBar bar(Qt::Horizontal);
  bar.setRange(0, 5000);
  auto* scroll = new ScrollBarTimelineScroll(&bar, &model);
  model.setScroll(scroll);
  int changed = 0;
  // Connected after setScroll(), so only the change made through the bar is counted.
  QObject::connect(&model, &TimelineModel::changed, [&changed] { ++changed; });
  bar.setValue(250);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(model.tapTime(50), 15s);  // (50 + 250) / 20
  model.setPlayhead(15s);
  // A drag is relative to the playhead and ignores the scroll offset: 20 pixels to the left is 1 s
  // before 15 s.
  EXPECT_EQ(model.dragTime(-20), 14s);
}

}  // namespace
