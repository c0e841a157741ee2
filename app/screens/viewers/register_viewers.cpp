/*
 * Hands the editor registry three factories, each making a new viewer screen for a path.
 */
#include "screens/viewers/register_viewers.h"

#include "screens/viewers/audio_player_screen.h"
#include "screens/viewers/image_view_screen.h"
#include "screens/viewers/video_player_screen.h"
#include "widgets/editor_registry.h"

void registerViewers() {
  EditorRegistry& registry = EditorRegistry::instance();
  // The factories name no parent, so the caller that receives a screen has to see to its lifetime.
  registry.setVideoPlayer([](const QString& path) { return new VideoPlayerScreen(path); });
  registry.setImageViewer([](const QString& path) { return new ImageViewScreen(path); });
  registry.setAudioPlayer([](const QString& path, const std::optional<QString>& coverPath, const QString& title) {
    return new AudioPlayerScreen(path, coverPath, title);
  });
}
