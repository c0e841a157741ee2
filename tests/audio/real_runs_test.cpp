#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "providers/tools/audio/audio_merger_tasks.h"
#include "providers/tools/audio/audio_metadata_tasks.h"
#include "support/app_folder.h"
#include "support/media_fixtures.h"
#include "support/row_names.h"
#include "utils/value_tables.h"

namespace {

using namespace std::chrono_literals;
using audio_test::audioFacts;
using audio_test::AudioFacts;
using audio_test::probedInput;
using audio_test::tone;
using fixtures::runFfmpeg;

const QMap<QString, QString> kCodecOf = {{"mp3", "mp3"},       {"aac", "aac"},    {"flac", "flac"},
                                         {"wav", "pcm_s16le"}, {"ogg", "vorbis"}, {"opus", "opus"},
                                         {"wma", "wmav2"},     {"alac", "alac"},  {"aiff", "pcm_s16be"},
                                         {"ac3", "ac3"},       {"dts", "dts"}};

// One ffmpeg run and what its output must be.
struct FfmpegRun {
  QString name;
  QStringList args;
  QString output;
  QString codec;
  int sampleRate = 0;  // 0: not checked
  double duration = 0;
  QString log;
  bool ok = false;
  AudioFacts facts;
};

// Runs everything on a few threads (each ffmpeg is single-file and short) and probes each
// output.
void runAll(std::vector<FfmpegRun>& runs) {
  std::atomic<size_t> next{0};
  const unsigned count = std::clamp(std::thread::hardware_concurrency() / 2, 2u, 6u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < count; ++t) {
    pool.emplace_back([&] {
      for (size_t i = next++; i < runs.size(); i = next++) {
        FfmpegRun& run = runs[i];
        run.ok = runFfmpeg(run.args, &run.log);
        if (run.ok) run.facts = audioFacts(run.output, run.output.contains("meta_out"));
      }
    });
  }
  for (auto& thread : pool) thread.join();
}

void check(const std::vector<FfmpegRun>& runs) {
  for (const FfmpegRun& run : runs) {
    SCOPED_TRACE(run.name.toStdString());
    ASSERT_TRUE(run.ok) << run.args.join(' ').toStdString() << "\n" << run.log.toStdString();
    EXPECT_EQ(run.facts.codec, run.codec);
    if (run.sampleRate) {
      EXPECT_EQ(run.facts.sampleRate, run.sampleRate);
    }
    // ffprobe guesses a raw DTS stream's length from its bit rate.
    EXPECT_NEAR(run.facts.duration, run.duration, run.codec == "dts" ? 0.35 : 0.12);
  }
}

class AudioRealRuns : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new test_support::AppFolder();
    const QString dir = folder->scratch();
    inputs = {tone(dir, "mono_44100.wav", 44100, 1), tone(dir, "stereo_44100.wav", 44100, 2),
              tone(dir, "mono_96000.wav", 96000, 1), tone(dir, "stereo_96000.wav", 96000, 2)};
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }

  // The converter's run for one input and one choice, as the task object builds it.
  static FfmpegRun converterRun(const QString& inputPath, const QString& format, const QString& bitrate,
                          const QString& sampleRate, bool trim, int serial) {
    static QMap<QString, MediaInformation> probed;
    if (!probed.contains(inputPath)) probed.insert(inputPath, audio_test::probe(inputPath));
    auto input = std::make_shared<InputAudio>(probed.value(inputPath), inputPath);
    if (trim) {
      input->converterOptions.start = 200ms;
      input->converterOptions.end = 700ms;
    }
    FfmpegRun run;
    run.name = QString("%1 %2 %3 %4%5")
                   .arg(QFileInfo(inputPath).completeBaseName(), format, bitrate, sampleRate, trim ? " trimmed" : "");
    run.output = QDir(QFileInfo(inputPath).path())
                     .filePath(QString("out_%1.%2").arg(serial).arg(AudioEncoderRules::extensionFor(format)));
    const auto rates = AudioConverterTasks::suitedArguments(input->mediaInformation, format, bitrate, sampleRate);
    run.args = AudioConverterTasks::_getAudioConverterCommand(*input, run.output, rates.bitrate, rates.sampleRate,
                                                              AudioEncoderRules::encoderArguments(format));
    run.codec = kCodecOf.value(format);
    const int inputRate = static_cast<int>(input->mediaInformation.sampleRate().value_or(0));
    run.sampleRate = rates.sampleRate.isEmpty() ? AudioEncoderRules::suitedSampleRate(format, inputRate)
                                                : rates.sampleRate.value(1).toInt();
    run.duration = trim ? 0.5 : 1.0;
    return run;
  }

  static QStringList bitrateKeys() { return audioBitrateValues().keys(); }

  static inline test_support::AppFolder* folder = nullptr;
  static inline QStringList inputs;
};

// One ctest entry per format: the runs of all formats take minutes on a busy machine.
class AudioConverterRealRuns : public AudioRealRuns, public ::testing::WithParamInterface<std::string> {};

// Every format on mono and stereo tones of 44.1 and 96 kHz: each offered sample rate and each
// offered bit rate at least once, and on every tone the extreme pairs (lowest rate with the
// highest bit rate, highest rate with the lowest); every other case trimmed.
TEST_P(AudioConverterRealRuns, EveryOfferedChoiceOfTheConverterRuns) {
  std::vector<FfmpegRun> runs;
  int serial = 0;
  for (const auto& [format, row] : audioFormatValues()) {
    // The cases of the other formats are made too, only to keep the count that picks the trimmed ones.
    const size_t first = runs.size();
    const QStringList rates = AudioEncoderRules::sampleRateKeys(format);
    const QStringList bitrates =
        AudioEncoderRules::ignoresBitrate(format) ? QStringList({"copy", "320"}) : bitrateKeys();
    // Each offered rate and bit rate once, spread over the four tones...
    const int n = static_cast<int>(std::max(rates.size(), bitrates.size()));
    for (int k = 0; k < n; ++k) {
      runs.push_back(converterRun(inputs[k % inputs.size()], format, bitrates[k % bitrates.size()],
                                  rates[k % rates.size()], serial % 2 == 1, serial));
      ++serial;
    }
    // ...and on every tone the extreme pairs, where the encoders' limits lie.
    for (const QString& input : inputs) {
      runs.push_back(converterRun(input, format, bitrates.last(), rates[1], serial % 2 == 1, serial));
      ++serial;
      runs.push_back(converterRun(input, format, bitrates[1], rates.last(), serial % 2 == 1, serial));
      ++serial;
    }
    if (format.toStdString() != GetParam()) runs.resize(first);
  }
  runAll(runs);
  check(runs);
  std::cout << "converter runs: " << runs.size() << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioConverterRealRuns,
                         ::testing::ValuesIn(test_support::rowKeys(audioFormatValues().keys())));

// The whole product (every format x offered bit rate x offered sample rate x the four tones,
// untrimmed and trimmed); long, so run by name.
TEST_F(AudioRealRuns, DISABLED_TheWholeProductOfTheConverterRuns) {
  std::vector<FfmpegRun> runs;
  int serial = 0;
  for (const auto& [format, row] : audioFormatValues()) {
    for (const QString& input : inputs) {
      for (const QString& rate : AudioEncoderRules::sampleRateKeys(format)) {
        for (const QString& bitrate : bitrateKeys()) {
          for (bool trim : {false, true}) runs.push_back(converterRun(input, format, bitrate, rate, trim, serial++));
        }
      }
    }
  }
  runAll(runs);
  check(runs);
  std::cout << "converter runs: " << runs.size() << std::endl;
}

// One ctest entry per format: the merges of all formats take minutes on a busy machine.
class AudioMergerRealRuns : public AudioRealRuns, public ::testing::WithParamInterface<std::string> {};

// Every format of the merger on three inputs of different rates and channel counts, with
// "Auto" for both rates and with chosen ones.
TEST_P(AudioMergerRealRuns, EveryFormatOfTheMergerRuns) {
  const QString dir = folder->scratch();
  const QString a = tone(dir, "merge_a.mp3", 22050, 1, 1.0);
  const QString b = tone(dir, "merge_b.flac", 96000, 2, 1.0);
  const QString c = tone(dir, "merge_c.ogg", 48000, 2, 0.5);
  std::vector<FfmpegRun> runs;
  int serial = 0;
  for (const auto& [format, row] : audioFormatValues()) {
    if (format.toStdString() != GetParam()) continue;
    for (const auto& [bitrate, rate] :
         {qMakePair(QString("copy"), QString("copy")), qMakePair(QString("128"), QString("44100"))}) {
      AudioMergerTasks::InputList inputs{probedInput(a), probedInput(b), probedInput(c)};
      inputs[1]->audioMergerOptions.start = 250ms;
      inputs[1]->audioMergerOptions.end = 750ms;
      FfmpegRun run;
      run.name = QString("merge %1 %2 %3").arg(format, bitrate, rate);
      run.output =
          QDir(dir).filePath(QString("merged_%1.%2").arg(serial++).arg(AudioEncoderRules::extensionFor(format)));
      run.args = AudioMergerTasks::_getFFmpegCommand(inputs, run.output, rate, bitrate,
                                                     AudioMergerTasks::totalDuration(inputs), format);
      run.codec = kCodecOf.value(format);
      run.sampleRate = AudioEncoderRules::suitedSampleRate(format, rate == "copy" ? 96000 : 44100);
      run.duration = 2.0;
      runs.push_back(run);
    }
  }
  runAll(runs);
  check(runs);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioMergerRealRuns,
                         ::testing::ValuesIn(test_support::rowKeys(audioFormatValues().keys())));

// A mono file before a stereo one whose right channel is silent: the merge is stereo, and the
// stereo part keeps its silent right channel.
TEST_F(AudioRealRuns, AMonoFileBeforeAStereoOneGivesAStereoMerge) {
  const QString dir = folder->scratch();
  const QString mono = tone(dir, "mono.wav", 44100, 1, 1.0);
  const QString stereo = tone(dir, "left only.wav", 44100, 2, 1.0, {"-af", "pan=stereo|c0=c0|c1=0*c0"});
  const AudioMergerTasks::InputList inputs{probedInput(mono), probedInput(stereo)};
  const QString out = QDir(dir).filePath("merged.mp3");
  QString log;
  ASSERT_TRUE(runFfmpeg(audio_test::mergerCommand(inputs, out, "mp3"), &log)) << log.toStdString();
  EXPECT_EQ(audioFacts(out, false).channels, 2);
  // The loudest sample of each channel in the second half.
  const auto peak = [&](const QString& channel) {
    const QString text = QString::fromUtf8(fixtures::toolOutput(
        "/usr/bin/ffmpeg",
        {"-hide_banner", "-ss", "1.2", "-i", out, "-af", "pan=mono|c0=" + channel + ",volumedetect", "-f", "null", "-"},
        QProcess::StandardError));
    const QString marker = "max_volume: ";
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? 0.0 : text.mid(at + marker.size()).section(' ', 0, 0).toDouble();
  };
  EXPECT_GT(peak("c0"), -20.0);
  EXPECT_LT(peak("c1"), -60.0);
}

// One ctest entry per container: the runs of all four take minutes on a busy machine.
class AudioMetadataRealRuns : public AudioRealRuns, public ::testing::WithParamInterface<std::string> {};

// The metadata tool on MP3, M4A, FLAC and OGG, keeping, replacing and removing the picture:
// streams copied, tags by their standard names, other tags kept, the picture as asked.
TEST_P(AudioMetadataRealRuns, TheMetadataToolOnFourContainers) {
  const QString dir = folder->scratch();
  const QString cover = audio_test::picture(dir, "meta_cover.jpg");
  const QStringList tags = {"-metadata", "title=Old", "-metadata", "lyricist=Lee", "-metadata", "genre=Jazz"};
  struct Source {
    QString path;
    QString codec;
  };
  const std::vector<Source> sources = {
      {tone(dir, "meta.mp3", 44100, 2, 1.0, tags), "mp3"},
      {tone(dir, "meta.m4a", 44100, 2, 1.0, QStringList({"-c:a", "aac"}) + tags), "aac"},
      {tone(dir, "meta.flac", 44100, 2, 1.0, tags), "flac"},
      {tone(dir, "meta.ogg", 44100, 2, 1.0, tags), "vorbis"},
  };
  std::vector<FfmpegRun> runs;
  std::vector<std::optional<QString>> artwork;
  int serial = 0;
  for (const Source& source : sources) {
    if (QFileInfo(source.path).suffix().toStdString() != GetParam()) continue;
    for (const std::optional<QString>& picture :
         {std::optional<QString>(), std::optional<QString>(cover), std::optional<QString>("removed")}) {
      auto input = probedInput(source.path);
      AudioMetadataOptions options = AudioMetadataOptions::fromProbe(input->mediaInformation, input->path);
      options.artworkPath = picture;
      options.artist = "Ada";
      options.year = "2024";
      options.tcm = "Clara";
      options.track = "3";
      options.totalTrackNo = "12";
      options.tpaDiskNo = "1";
      options.tpaTotalDisks = "2";
      options.genre = "";  // an emptied field removes its tag
      input->audioMetadataOptions = options;
      FfmpegRun run;
      run.name = QString("%1 %2").arg(QFileInfo(source.path).fileName(), picture.value_or("keep"));
      run.output = QDir(dir).filePath(QString("meta_out_%1.%2").arg(serial++).arg(QFileInfo(source.path).suffix()));
      run.args = AudioMetadataTasks::_getCommand(*input, run.output);
      run.codec = source.codec;
      run.duration = 1.0;
      runs.push_back(run);
      artwork.push_back(picture);
    }
  }
  runAll(runs);
  check(runs);
  for (size_t i = 0; i < runs.size(); ++i) {
    const FfmpegRun& run = runs[i];
    SCOPED_TRACE(run.name.toStdString());
    const QMap<QString, QString>& t = run.facts.tags;
    EXPECT_EQ(t.value("title"), "Old");
    EXPECT_EQ(t.value("artist"), "Ada");
    EXPECT_EQ(t.value("date"), "2024");
    EXPECT_EQ(t.value("composer"), "Clara");
    EXPECT_EQ(t.value("track"), "3/12");
    EXPECT_EQ(t.value("disc"), "1/2");
    EXPECT_FALSE(t.contains("genre"));
    if (!run.output.endsWith(".m4a")) {
      EXPECT_EQ(t.value("lyricist"), "Lee");  // MP4 has no lyricist atom
    }
    const bool picture = artwork[i] && *artwork[i] != "removed" && AudioMetadataTasks::canCarryArtwork(run.output);
    EXPECT_EQ(run.facts.attachedPicture, picture);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, AudioMetadataRealRuns, ::testing::Values("mp3", "m4a", "flac", "ogg"));

}  // namespace
