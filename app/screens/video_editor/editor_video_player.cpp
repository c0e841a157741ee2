#include "screens/video_editor/editor_video_player.h"

#include "providers/video_editor_provider.h"

namespace Playground {

EditorVideoPlayer::EditorVideoPlayer(VideoEditorProvider& provider, QWidget* parent) : QWidget(parent), _provider(provider) {}

}  // namespace Playground
