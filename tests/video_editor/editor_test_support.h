#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include "models/video_editor_options.h"
#include "providers/feedback.h"
#include "providers/video_editor_provider.h"
#include "support/app_folder.h"
#include "support/fake_play_clock.h"
#include "utils/task_helper/media_information.h"

class MpvVideoPlayer;

namespace editor_test {

// Made-up probe facts: one video stream of `size` at `rate`, audio streams as asked, a length.
MediaInformation fakeInfo(const QString& path, QSize size, int audioStreams, const QString& seconds,
                          const QString& rate = "30/1");
// ffprobe's report of a real file (empty with a test failure when it cannot be read).
MediaInformation probe(const QString& path);
ClipModel clip(const QString& path, int beginMs, int endMs, QSizeF size, int fileMs = 60000);
// A document over `clips` whose infos hold `infos`, ratio given by name and value.
VideoEditorOptions document(std::vector<ClipModel> clips, VideoEditorOptions::Infos infos, double ratio,
                            const QString& ratioName, const QString& padding);

// A private application folder with an open settings store and database and the real tools.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  QString folder(const QString& name) const;

  std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();

 private:
  std::unique_ptr<test_support::AppFolder> _folder;
};

// The editor over real players that decode without showing or sounding anything, the real probe
// and a clock that ticks only when the test says.
class RealPlayerTest : public EditorTest {
 protected:
  std::unique_ptr<VideoEditorProvider> makeEditor();

  // The players in the order they were made; `mpv` the last.
  std::vector<MpvVideoPlayer*> players;
  MpvVideoPlayer* mpv = nullptr;
  test_support::FakePlayClock* clock = nullptr;
};

}  // namespace editor_test
