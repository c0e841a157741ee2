#include "screens/video_editor/playground_timeline.h"

#include "providers/video_editor_provider.h"

namespace Playground {

Timeline::Timeline(VideoEditorProvider& provider, QWidget* parent) : QWidget(parent), _provider(provider) {}

}  // namespace Playground
