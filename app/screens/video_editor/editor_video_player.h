#pragma once

#include <QWidget>

class VideoEditorProvider;

namespace Playground {

// The editor's preview: the import card, the paused view with its crop box, or the playing output frame.
// It redraws when its rebuild key ("veVideo") is pending in the editor state.
class EditorVideoPlayer : public QWidget {
  Q_OBJECT

 public:
  explicit EditorVideoPlayer(VideoEditorProvider& provider, QWidget* parent = nullptr);

 private:
  VideoEditorProvider& _provider;
};

}  // namespace Playground
