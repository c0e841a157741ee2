#pragma once

#include <QWidget>

class VideoEditorProvider;

namespace Playground {

// The editor's bottom section: track panel, ruler, clips with handles, playhead and markers, and the current clip's start, length and end.
// It redraws when its rebuild key ("veTimeline") is pending in the editor state.
class Timeline : public QWidget {
  Q_OBJECT

 public:
  explicit Timeline(VideoEditorProvider& provider, QWidget* parent = nullptr);

 private:
  VideoEditorProvider& _provider;
};

}  // namespace Playground
