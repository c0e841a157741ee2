// Finished rows describe the file that was made, read from its probe, not the options that
// were asked for: encoders and containers do not always do what was asked.
#include <optional>
#include <vector>

#include <QDir>
#include <gtest/gtest.h>

#include "models/output_file.h"
#include "outputs/outputs_test_support.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/task_helper.h"
#include "widgets/output_widgets/audio_converter_subtitle.h"
#include "widgets/output_widgets/merger_subtitle.h"

namespace {

using outputs_test::awaitTask;
using outputs_test::OutputsTest;

class OutputDetailsTest : public OutputsTest {
 protected:
  void SetUp() override {
    OutputsTest::SetUp();
    awaitTask(TaskHelper::instance().initialize(scratch(), "/usr/bin/ffmpeg", "/usr/bin/convert", QDir::tempPath()));
  }

  MediaInformation probe(const QString& path) {
    const std::optional<MediaInformation> info = awaitTask(TaskHelper::instance().runProbe(path));
    EXPECT_TRUE(info.has_value()) << path.toStdString();
    return info.value_or(MediaInformation());
  }

  // Encodes `input` to `name` with `args` and answers the output's path.
  QString encode(const QString& input, const QString& name, const QStringList& args) {
    const QString out = QDir(folder("made")).filePath(name);
    QStringList all{"-hide_banner", "-loglevel", "error", "-y", "-i", input};
    all << args << out;
    EXPECT_TRUE(fixtures::runTool("ffmpeg", all));
    return out;
  }
};

}  // namespace

TEST_F(OutputDetailsTest, AFinishedAudioConversionShowsTheOutputsOwnRates) {
  const QString wav = fixtures::audioOnly(folder("in"), "tone.wav", 1.0);  // 1411 kbps, 44.1 kHz
  struct Case {
    const char* name;
    QStringList args;
    const char* askedBitrate;
    const char* askedSampleRate;
    QString notShown;  // what the asked options would have said
  };
  const std::vector<Case> cases = {
      {"tone.flac", {"-c:a", "flac"}, "96", "copy", "96 kbps"},  // lossless: no bit rate to ask
      {"tone.mp3", {"-c:a", "libmp3lame"}, "copy", "copy", "1411 kbps"},  // "Same as input" is not kept
      {"tone.opus", {"-c:a", "libopus"}, "copy", "44100", "44.1 kHz"},  // Opus runs at 48 kHz
  };
  for (const Case& c : cases) {
    const QString out = encode(wav, c.name, c.args);
    OutputFile file(TaskFrom::audioConverter, probe(wav), wav, OutputStatus::success);
    AudioConverterOptions asked;
    asked.formatConvertTo = QFileInfo(out).suffix();
    asked.biterate = c.askedBitrate;
    asked.sampleRate = c.askedSampleRate;
    file.audioConverterOptions = asked;
    file.outputPath = out;
    file.outputInfo = probe(out);
    const QStringList texts = AudioConverterSubtitle::formatTexts(file, false);
    EXPECT_FALSE(texts.contains(c.notShown)) << c.name << ": " << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(*file.outputInfo->bitrateString())) << c.name << ": " << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(*file.outputInfo->audioSampleRateString())) << c.name;
  }
}

TEST_F(OutputDetailsTest, AFinishedMergeShowsTheFrameItWasMadeWith) {
  const QString square = fixtures::videoWithTone(folder("in"), "square.mp4", 1.0, QSize(480, 480));
  OutputFile file(TaskFrom::videoMerger, probe(square), square, OutputStatus::success);
  VideoMergerOptions entry;
  entry.format = "mp4";
  file.videoMergerOptions = std::vector<VideoMergerOptions>{entry, entry};
  file.videoMergerOutputSize = QSizeF(640, 480);  // what the options named
  file.outputPath = square;
  file.outputInfo = probe(square);
  const QStringList texts = MergerSubtitle::summaryTexts(file, false);
  EXPECT_TRUE(texts.contains("480 x 480")) << texts.join(' ').toStdString();
  EXPECT_FALSE(texts.contains("640 x 480"));
  EXPECT_TRUE(MergerSubtitle::summaryTexts(file, true).contains("640 x 480"));  // while pending: the plan
}
