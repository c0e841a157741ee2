/*
 * Mirrors the editor state into the timeline model. sync() copies zoom, playhead and markers one
 * way; _markersChanged() carries only removals back, and _syncing keeps the first from triggering
 * the second.
 */
#include "screens/video_editor/timeline_model_bridge.h"

#include <vector>

#include "providers/video_editor_provider.h"
#include "widgets/timeline/timeline_model.h"

namespace PlaygroundUi {

TimelineModelBridge::TimelineModelBridge(VideoEditorProvider& provider, QObject* parent)
    : QObject(parent), _provider(provider) {
  TimelineConfig config;
  config.labelTop = 16;
  config.markerLineHeight = 156;
  config.deleteButtonPlace = TimelineConfig::DeleteButtonPlace::belowBottom10;
  config.deleteRemovesMarker = true;
  config.zoomSliderDivisions = 0;
  config.initialScaleStart = 0;
  config.lowerBound = [] { return ::Timeline::kPlaygroundLowerBound; };
  config.notify = [this](TimelineConfig::Change change) {
    // During sync() the model's markers are only partly copied. Reacting then would take those not
    // yet added for deleted ones and remove them from the state.
    if (change == TimelineConfig::Change::markers && !_syncing) _markersChanged();
  };
  _model = new TimelineModel(std::move(config), this);
  sync();
}

void TimelineModelBridge::sync() {
  _syncing = true;
  _model->setPixelsPerSecond(_provider.pixelsPerSecond);
  _model->setPlayhead(_provider.currentPosition);
  if (_model->markers() != _provider.markers) {
    // Collected first, because removing a marker while walking the set would break the iteration.
    // With 1 and 2 in the model and 1 and 3 in the state, 2 goes and 3 is added.
    std::vector<::Timeline::Duration> gone;
    for (const ::Timeline::Duration time : _model->markers()) {
      if (!_provider.markers.contains(time)) gone.push_back(time);
    }
    for (const ::Timeline::Duration time : gone) _model->removeMarker(time);
    for (const ::Timeline::Duration time : _provider.markers) {
      if (!_model->markers().contains(time)) _model->addMarker(time);
    }
  }
  _syncing = false;
}

void TimelineModelBridge::_markersChanged() {
  // Only a line's delete button changes the kit's markers on its own.
  std::vector<::Timeline::Duration> removed;
  for (const ::Timeline::Duration time : _provider.markers) {
    if (!_model->markers().contains(time)) removed.push_back(time);
  }
  for (const ::Timeline::Duration time : removed) _provider.removeMarker(time);
}

}  // namespace PlaygroundUi
