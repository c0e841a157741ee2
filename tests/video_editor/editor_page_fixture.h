#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>

#include "models/video_editor_options.h"
#include "providers/theme_provider.h"
#include "providers/video_editor_provider.h"
#include "support/fake_players.h"
#include "utils/task_helper/media_information.h"
#include "video_editor/editor_test_support.h"
#include "video_editor/stored_playgrounds.h"

class AppDatabase;
class OverlayLayer;
class QWidget;

namespace PlaygroundUi {
class VideoEditor;
}

namespace editor_test {

// The two files the page's probe knows from the start.
inline const QString kPageClipA = "/media/a.mp4";  // 10 s
inline const QString kPageClipB = "/media/b.mp4";  // 6 s

// The page in a window of the video-editor size, on a full-window layer as the sheet shows it,
// over fake players, a hand-ticked clock, made-up probes and a database the test can break.
class EditorPageTest : public EditorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  VideoEditorServices services();
  // The page shown over `set`, 1000 by 730.
  PlaygroundUi::VideoEditor* show(std::optional<VideoEditorOptions> document = std::nullopt,
                                  const Fh& set = Fh::darkSet());
  // From here on every database call of the page fails.
  void breakDatabase();
  int storedCount();
  // A key press sent straight to `target`.
  static void key(QWidget* target, int code, bool autoRepeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  const QString& text = {});

  std::map<QString, MediaInformation> known;
  std::map<QString, int> delays;
  std::vector<test_support::FakeVideoPlayer*> players;
  std::chrono::milliseconds settle{0};
  QSize playerSize{1920, 1080};
  AppDatabase* database = nullptr;
  std::unique_ptr<BrokenDatabase> broken;
  std::unique_ptr<ThemeProvider> window;
  OverlayLayer* sheet = nullptr;
  std::vector<VideoEditorOptions> exported;
  int closes = 0;
  int resizes = 0;
};

}  // namespace editor_test
