#include "widgets/timeline/timeline_wheel.h"

#include <QWheelEvent>

#include "widgets/timeline/timeline_model.h"

namespace TimelineWheel {

double scrollDelta(const QWheelEvent& event) {
  if (!event.pixelDelta().isNull()) return -double(event.pixelDelta().y());
  // A notch (120) scrolls three lines of 20 pixels, as Qt's own views do.
  return -double(event.angleDelta().y()) / 2.0;
}

bool isZoomModifier(const QWheelEvent& event) {
  return (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
}

void handle(TimelineModel& model, QWheelEvent& event) {
  model.wheel(scrollDelta(event), isZoomModifier(event));
  event.accept();
}

}  // namespace TimelineWheel
