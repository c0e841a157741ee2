#pragma once

#include <chrono>
#include <memory>

#include <QString>

#include "models/video_editor_options.h"
#include "video_editor/editor_test_support.h"

class EngineTestHost;
class PlaygroundsListController;
class QWidget;
class TaskProvider;
class VideoEditorHomePage;

namespace editor_test {

// The id of stored playground `n`.
QString idOf(int n);
// Playground `n`: two clips of `file`, the first 5 + n seconds long, last run at 09:n on a fixed day.
VideoEditorOptions stored(int n, const QString& file = "/media/clip.mp4");

// The run's database with playgrounds the test stores.
class PlaygroundsTest : public EditorTest {
 protected:
  // Playgrounds 1 to `count`, saved in that order (so `count` is the newest).
  void storeMany(int count);
  void save(const VideoEditorOptions& doc);
  int storedCount();
  std::unique_ptr<PlaygroundsListController> controller(std::chrono::milliseconds delay = std::chrono::milliseconds(0));
};

// The page itself in a window of the program's size, over a state holder and the engine's host.
class PlaygroundsPageTest : public PlaygroundsTest {
 protected:
  PlaygroundsPageTest();
  ~PlaygroundsPageTest() override;
  void SetUp() override;
  void TearDown() override;

  int rowCount() const;

  std::unique_ptr<QWidget> window;
  std::unique_ptr<EngineTestHost> host;
  std::unique_ptr<TaskProvider> provider;
  VideoEditorHomePage* page = nullptr;
};

}  // namespace editor_test
