#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "models/input_audio.h"
#include "models/output_file.h"
#include "models/task_enums.h"
#include "providers/feedback.h"
#include "providers/task_base.h"
#include "providers/tools/audio/audio_merger_tasks.h"
#include "support/app_folder.h"
#include "support/wait.h"
#include "utils/task_helper/media_information.h"

class TaskProvider;

namespace audio_test {

using test_support::spin;
using test_support::waitUntil;

// A sine tone of `seconds` at `rate` Hz with `channels` channels, written by ffmpeg in the
// format of `name`'s extension (extra arguments before the output, e.g. tags); empty with a
// gtest failure when ffmpeg failed.
QString tone(const QString& dir, const QString& name, int rate = 44100, int channels = 2, double seconds = 1.0,
             const QStringList& extra = {});
// A small picture (jpg or png by extension).
QString picture(const QString& dir, const QString& name);

// ffprobe's report of `path` (empty with a gtest failure when it cannot be read).
MediaInformation probe(const QString& path);
// An input as a page holds it after the file was added.
std::shared_ptr<InputAudio> probedInput(const QString& path);
// An input with made-up facts (no file needed).
std::shared_ptr<InputAudio> fakeInput(const QString& path, const QString& bitRate = "128000",
                                      const QString& sampleRate = "44100", const QString& duration = "60.000000",
                                      int channels = 2);

// What ffprobe says of an audio output.
struct AudioFacts {
  QString codec;
  int sampleRate = 0;
  int channels = 0;
  double duration = 0;
  bool attachedPicture = false;
  // Every picture stream, attached pictures included (known only `withPicture`).
  int pictureStreams = 0;
  // Tags of the container and the first audio stream, keys lower-cased.
  QMap<QString, QString> tags;
};
// `withPicture`: also ask whether an attached picture is there (one more ffprobe run).
AudioFacts audioFacts(const QString& path, bool withPicture = true);

// The merger's command joining `inputs` into `output` in `format`, rate and bit rate as they come.
QStringList mergerCommand(const AudioMergerTasks::InputList& inputs, const QString& output, const QString& format);

// Calls `job` with 0 ... count - 1 on a few threads at once (each call starts short programs).
void inParallel(size_t count, const std::function<void(size_t)>& job);

// A private application folder with an open settings store, a recording catcher and feedback.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void useRealTools();
  void putSetting(const QString& key, const QVariant& value);
  QString scratch() const { return _folder.scratch(); }
  QString folder(const QString& name) const;
  std::unique_ptr<TaskProvider> makeProvider();
  // addToQueue and wait until it ended; false when it showed a toast instead.
  bool queue(TaskProvider& provider, const InputAudioList& inputs, TaskFrom from);
  // Queues `inputs` with `from` and waits until `tasks` tasks have ended (failed or succeeded);
  // their records as they ended, in that order.
  QList<OutputFile> runTasks(TaskProvider& provider, const InputAudioList& inputs, TaskFrom from, int tasks);
  // The same for a video tool's inputs (the audio extractor's).
  QList<OutputFile> runTasks(TaskProvider& provider, const InputVideoList& inputs, TaskFrom from, int tasks);

  std::shared_ptr<RecordingFeedback> feedback = std::make_shared<RecordingFeedback>();

 private:
  QList<OutputFile> runQueued(TaskProvider& provider, const QueueInputs& inputs, TaskFrom from, int tasks);

  test_support::AppFolder _folder;
};

}  // namespace audio_test
