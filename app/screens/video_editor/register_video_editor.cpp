/*
 * Makes the video editor reachable from the rest of the app by handing factories to shared
 * registries. The page and editor widgets are not built here but when their factories are called,
 * so this has to run before anything asks for them.
 */
#include "screens/video_editor/register_video_editor.h"

#include <memory>
#include <utility>

#include "providers/screen_registry.h"
#include "providers/video_editor_provider.h"
#include "screens/video_editor/video_editor.h"
#include "screens/video_editor/video_editor_home_page.h"
#include "widgets/output_widgets/output_summary_registry.h"
#include "widgets/output_widgets/video_editor_subtitle.h"
#include "widgets/playground_editor_opener.h"
#include "widgets/player/video_clip_player.h"

void registerVideoEditor() {
  VideoClipPlayer::install();
  ScreenRegistry::instance().registerPage(QStringLiteral("videoEditor"),
                                          [](QWidget* parent) { return new VideoEditorHomePage(parent); });
  // Ownership of the provider moves through the factory into the new editor widget, along with
  // both callbacks.
  PlaygroundEditorOpener::setFactory([](std::unique_ptr<VideoEditorProvider> editor,
                                        PlaygroundEditorOpener::OnExport onExport,
                                        PlaygroundEditorOpener::OnClose onClose) -> QWidget* {
    return new PlaygroundUi::VideoEditor(std::move(editor), std::move(onExport), std::move(onClose));
  });
  // Tied to the videosPlayground task kind, so outputs of that kind get this subtitle as their
  // summary.
  OutputSummaryRegistry::instance().registerSummary(
      TaskFrom::videosPlayground, [](const OutputFile& file, bool pending, QWidget* parent) -> QWidget* {
        return new VideoEditorSubtitle(file, pending, parent);
      });
}
