#include <cmath>
#include <memory>
#include <ostream>

#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/phone_media.h"
#include "support/sound_files.h"
#include "utils/task_helper/media_information.h"

namespace {

using audio_test::AudioTest;

// A streamed recording: a quiet start, then loud, without the header that tells an MP3's length.
struct StreamedMp3 {
  const char* name;
  double quietSeconds;
  double loudSeconds;
  int sampleRate;
  int channels;
  const char* format;  // what the converter makes of it
  friend std::ostream& operator<<(std::ostream& out, const StreamedMp3& c) { return out << c.name; }
};

// Whether ffprobe says it only guessed the length of `path`.
bool lengthIsGuessed(const QString& path) {
  return QString::fromUtf8(
             fixtures::toolOutput("/usr/bin/ffprobe",
                                  {"-v", "warning", "-show_entries", "format=duration", "-of", "csv=p=0", path},
                                  QProcess::StandardError))
      .contains("Estimating duration from bitrate");
}

class UnindexedMp3 : public AudioTest, public ::testing::WithParamInterface<StreamedMp3> {};

// The file is listed with its real length and average bit rate, "Same as input" asks the encoder
// for that average, and the whole output is a success, as long as the sound.
TEST_P(UnindexedMp3, IsListedAndConvertedByItsRealLengthAndBitRate) {
  const StreamedMp3& c = GetParam();
  useRealTools();
  const QString recording = sound_files::streamedVbrMp3(folder("recorder"), QString(c.name) + ".mp3", c.quietSeconds,
                                                        c.loudSeconds, c.sampleRate, c.channels);
  ASSERT_FALSE(recording.isEmpty());
  ASSERT_TRUE(lengthIsGuessed(recording)) << "the recording has a header that tells its length";
  const double realSeconds = fixtures::streamSeconds(recording, "a:0");
  const double realKbps = sound_files::streamBytes(recording, "a:0") * 8 / realSeconds / 1000;
  ASSERT_NEAR(realSeconds, c.quietSeconds + c.loudSeconds, 0.1);

  auto provider = makeProvider();
  provider->openScreen("audioConverter");
  test_support::awaitTask(provider->addInputAudios({recording}, nullptr));
  ASSERT_EQ(provider->inputAudios["audioConverter"].size(), 1);
  const auto input = provider->inputAudios["audioConverter"].front();
  const double listedSeconds = std::chrono::duration<double>(input->mediaInformation.duration()).count();
  EXPECT_NEAR(listedSeconds, realSeconds, 0.05);
  EXPECT_NEAR(AudioEncoderRules::sourceKbps(input->mediaInformation), realKbps, 2.0);

  provider->tool<AudioConverterTasks>()->defaults.formatConvertTo = QString(c.format);
  const QList<OutputFile> ended = runTasks(*provider, {input}, TaskFrom::audioConverter, 1);
  ASSERT_EQ(ended.size(), 1);
  EXPECT_EQ(ended.front().status, OutputStatus::success) << ended.front().failReason.value_or("").toStdString();
  ASSERT_TRUE(ended.front().outputPath.has_value());
  const QString output = *ended.front().outputPath;
  ASSERT_TRUE(QFileInfo::exists(output));
  const double outputSeconds = fixtures::streamSeconds(output, "a:0");
  EXPECT_NEAR(outputSeconds, realSeconds, 0.15);
  // The encoder's nearest rate to the average, not to the quiet start's.
  const std::optional<int> asked =
      AudioEncoderRules::suitedBitrate(c.format, static_cast<int>(std::lround(realKbps)), c.sampleRate, c.channels);
  ASSERT_TRUE(asked.has_value());
  const double outputKbps = sound_files::streamBytes(output, "a:0") * 8 / outputSeconds / 1000;
  EXPECT_NEAR(outputKbps, *asked, *asked * 0.12);
  EXPECT_TRUE(feedback->toasts().isEmpty()) << feedback->toasts().join("; ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(FromARecorderPipe, UnindexedMp3,
                         ::testing::Values(StreamedMp3{"stereo_44k_to_mp3", 3.0, 17.0, 44100, 2, "mp3"},
                                           StreamedMp3{"mono_22k_to_aac", 2.0, 11.0, 22050, 1, "aac"}),
                         [](const ::testing::TestParamInfo<StreamedMp3>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
