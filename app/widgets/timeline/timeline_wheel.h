#pragma once

class QWheelEvent;
class TimelineModel;

namespace TimelineWheel {

// The vertical scroll distance of a wheel event in pixels, positive downwards (a notch is 60).
double scrollDelta(const QWheelEvent& event);
// Whether a held key makes the wheel zoom: either Control key (or the Meta keys).
bool isZoomModifier(const QWheelEvent& event);
// Hands a wheel event over the timeline to its model and accepts it.
void handle(TimelineModel& model, QWheelEvent& event);

}  // namespace TimelineWheel
