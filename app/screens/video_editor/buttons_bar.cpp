#include "screens/video_editor/buttons_bar.h"

#include "providers/video_editor_provider.h"

namespace Playground {

ButtonsBar::ButtonsBar(VideoEditorProvider& provider, QWidget* parent) : QWidget(parent), _provider(provider) {}

}  // namespace Playground
