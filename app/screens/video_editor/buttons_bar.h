#pragma once

#include <QWidget>

class VideoEditorProvider;

namespace Playground {

// The editor's tool bar: time, speed, audio track, clip and crop tools, zoom and transport.
// It redraws when its rebuild key ("veButtonBar") is pending in the editor state.
class ButtonsBar : public QWidget {
  Q_OBJECT

 public:
  explicit ButtonsBar(VideoEditorProvider& provider, QWidget* parent = nullptr);

 private:
  VideoEditorProvider& _provider;
};

}  // namespace Playground
