#pragma once

#include <functional>
#include <memory>

#include <QSize>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "models/input_audio.h"
#include "models/input_image.h"
#include "models/input_video.h"
#include "providers/feedback.h"
#include "theme.h"
#include "support/wait.h"

class InputFileTile;
class TaskProvider;
class ThemeProvider;

// Helpers shared by the page-part tests.
namespace pages_test {

using test_support::spin;
using test_support::waitUntil;

// Opens the settings store once for this test process (its private HOME).
void ensureCache();
// The pointer enters `widget`.
void hover(QWidget* widget);

// Media facts as a probe would give them.
MediaInformation videoInfo(double seconds, int width, int height, qint64 bytes, std::optional<qint64> bitRate);
MediaInformation audioInfo(double seconds, qint64 bytes, std::optional<QString> bitRate, std::optional<int> sampleRate);

std::shared_ptr<InputVideo> video(const QString& path, MediaInformation info = videoInfo(65, 1920, 1080, 1 << 20, 1200000));
std::shared_ptr<InputAudio> audio(const QString& path, MediaInformation info = audioInfo(125, 3 << 20, "320000", 44100));
std::shared_ptr<InputImage> image(const QString& path, qint64 bytes = 2048, int width = 640, int height = 480,
                                  const QString& extension = "png");

// A shown window of `size` in the given colour set, whose content is `content`; with a state
// holder the whole window is its scope.
class Window {
 public:
  Window(QWidget* content, QSize size, const Fh& set = Fh::darkSet(), TaskProvider* provider = nullptr);
  ~Window();

  QWidget* root() const;
  QWidget* content() const { return _content; }

 private:
  std::unique_ptr<ThemeProvider> _theme;
  QWidget* _content;
};

// Makes `window` the active one, waits for the first two file rows of `page` and opens both
// their panels into `tiles`; false when one never came.
bool openTwoPanels(const Window& window, const QWidget* page, InputFileTile* (&tiles)[2]);

// A test with an open settings store and, on demand, a state holder.
class PagesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  TaskProvider& provider();

  std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();

 private:
  std::unique_ptr<TaskProvider> _provider;
};

}  // namespace pages_test
