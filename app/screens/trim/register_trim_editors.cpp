/*
 * Ties the trim openers to their editor pages: each factory creates a provider with a new player
 * and hands it to a new page. Registering builds no page; that happens when a factory is called.
 */
#include "screens/trim/register_trim_editors.h"

#include <memory>
#include <optional>

#include "screens/trim/audio_trim_editor.h"
#include "screens/trim/video_trim_editor.h"
#include "widgets/player/audio_player.h"
#include "widgets/player/player_factory.h"
#include "widgets/player/video_player.h"
#include "widgets/trim/audio_trim_provider.h"
#include "widgets/trim/play_ticker.h"
#include "widgets/trim/video_trim_provider.h"
#include "widgets/trim_opener.h"

void registerTrimEditors() {
  VideoTrimOpener::setFactory([](const QString& title, const QString& path, const std::optional<QString>&,
                                 VideoTrimOpener::Duration fileDuration, VideoTrimOpener::Duration end,
                                 VideoTrimOpener::Duration start, VideoTrimOpener::OnTrimmed onTrimmed) -> QWidget* {
    // The provider has no owner until the page's constructor makes itself the parent, so the page
    // must follow directly. The times go in as duration, end, start; they share one type, so a
    // swapped pair would still compile.
    auto* provider = new VideoTrimProvider(path, fileDuration, end, start, PlayerFactory::createVideoPlayer(),
                                           std::make_unique<QtPlayTicker>());
    return new VideoTrimEditor(title, std::move(onTrimmed), provider);
  });
  // Without a cover picture the editor shows the music glyph.
  AudioTrimOpener::setFactory([](const QString&, const QString& path, const std::optional<QString>& coverPath,
                                 AudioTrimOpener::Duration fileDuration, AudioTrimOpener::Duration end,
                                 AudioTrimOpener::Duration start, AudioTrimOpener::OnTrimmed onTrimmed) -> QWidget* {
    auto* provider =
        new AudioTrimProvider(path, coverPath, fileDuration, end, start, PlayerFactory::createAudioPlayer());
    // No size restorer is passed, so the page falls back to its default one.
    return new AudioTrimEditor(std::move(onTrimmed), provider);
  });
}
