#pragma once

#include <QObject>

class TimelineModel;
class VideoEditorProvider;

namespace PlaygroundUi {

// The timeline kit's model for the playground: the kit's ruler, playhead and marker lines read
// zoom, scroll, playhead and markers from it, while the editor state stays their owner. sync()
// copies them over; a marker removed through its line's delete button is removed from the state.
class TimelineModelBridge : public QObject {
  Q_OBJECT

 public:
  explicit TimelineModelBridge(VideoEditorProvider& provider, QObject* parent = nullptr);

  TimelineModel* model() const { return _model; }
  void sync();

 private:
  void _markersChanged();

  VideoEditorProvider& _provider;
  TimelineModel* _model = nullptr;
  bool _syncing = false;
};

}  // namespace PlaygroundUi
