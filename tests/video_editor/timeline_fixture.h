#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "providers/video_editor_provider.h"
#include "support/fake_players.h"
#include "video_editor/editor_test_support.h"

namespace editor_test {

// One clip of a made-up project: its range and the length of its own file.
struct ClipRange {
  int beginMs = 0;
  int endMs = 0;
  int fileMs = 60000;
};

// An editor state over fake players and made-up probes whose clips are the given ranges, each
// cut from its own file ("/media/clip<i>.mp4", 1920 by 1080).
class TimelineFixture : public EditorTest {
 protected:
  std::unique_ptr<VideoEditorProvider> editorWith(const std::vector<ClipRange>& ranges);
  static QString pathOf(int i);
  // The fake behind the file's player; null when it has none.
  test_support::FakeVideoPlayer* fakeFor(const QString& path) const;

  std::vector<test_support::FakeVideoPlayer*> players;
};

}  // namespace editor_test
