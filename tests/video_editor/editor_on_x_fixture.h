#pragma once

#include <memory>
#include <optional>

#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include "models/video_editor_options.h"
#include "providers/theme_provider.h"
#include "video_editor/editor_test_support.h"

class QWidget;

namespace PlaygroundUi {
class VideoEditor;
}

namespace editor_test {

// Whether the program draws on an X screen (xvfb-run with QT_QPA_PLATFORM=xcb).
bool onXServer();
// An H.264 clip of colour bars of `size` and `seconds` at 25 frames a second in `dir`; empty when
// ffmpeg fails.
QString bars(const QString& dir, const QString& name, QSize size, double seconds);
// Whether the preview shows something other than black in its middle row.
bool previewDrawn(QWidget* preview);

// The editor with real players drawing through OpenGL, on an X screen (skipped elsewhere), with
// the real tools.
class EditorOnXTest : public EditorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The page over `document` (a new playground when none) in a window of the editor's size under
  // `set`, on a full-window layer as the sheet shows it.
  PlaygroundUi::VideoEditor* show(std::optional<VideoEditorOptions> document, const Fh& set);

  std::unique_ptr<ThemeProvider> window;
};

}  // namespace editor_test
