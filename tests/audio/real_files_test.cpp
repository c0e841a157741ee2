// Files as phones, cameras and downloads make them, through the real audio tools: kinds decided
// by their streams, cover pictures, channel counts and sample rates past what an encoder or a
// container takes, and raw streams whose length a reader can only estimate.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "models/input_video.h"
#include "models/tool_catalogue.h"
#include "providers/task_provider.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/audio/audio_merger_tasks.h"
#include "providers/tools/audio/audio_metadata_tasks.h"
#include "providers/tools/audio/audio_waveform_tasks.h"
#include "providers/tools/video/audio_extractor_tasks.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "support/sound_files.h"
#include "utils/value_tables.h"

namespace {

using audio_test::audioFacts;
using audio_test::AudioFacts;
using audio_test::AudioTest;
using audio_test::probedInput;
using fixtures::runFfmpeg;
using test_support::awaitTask;

using RealFiles = AudioTest;

QStringList pathsOf(const InputAudioList& inputs) {
  QStringList paths;
  for (const auto& input : inputs) paths << input->path;
  return paths;
}

QStringList pathsOf(const InputVideoList& inputs) {
  QStringList paths;
  for (const auto& input : inputs) paths << input->path;
  return paths;
}

// The length ffmpeg decodes from a file, in seconds (0 when it cannot).
double decodedSeconds(const QString& path) {
  const QString log = QString::fromUtf8(fixtures::toolOutput(
      "/usr/bin/ffmpeg", {"-hide_banner", "-nostdin", "-i", path, "-map", "0:a:0", "-f", "null", "-"},
      QProcess::StandardError));
  static const QRegularExpression time(R"(time=(\d+):(\d+):(\d+\.\d+))");
  QRegularExpressionMatchIterator it = time.globalMatch(log);
  double seconds = 0;
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    seconds = m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 + m.captured(3).toDouble();
  }
  return seconds;
}

// The output must hold the cover as its attached picture where its container holds one, and no
// picture stream at all where it does not.
void expectCoverAsHeld(const AudioFacts& facts, bool held) {
  EXPECT_EQ(facts.attachedPicture, held);
  EXPECT_EQ(facts.pictureStreams, held ? 1 : 0);
}

// An audio-only Opus file in WebM, a WebM with a picture and an MP3 with a cover, dropped on an
// audio tool and on a video tool: each joins the page of the kind its streams are (an MP3's
// cover is no picture stream), and the WebM of sound converts like any audio file.
TEST_F(RealFiles, AFileJoinsThePagesOfTheKindItsStreamsAre) {
  useRealTools();
  auto provider = makeProvider();
  const QString dir = folder("downloads");
  const QString opus = fixtures::opusInWebm(dir, "opus.webm");
  const QString clip = fixtures::videoWithTone(dir, "clip.webm", 0.5, QSize(64, 48));
  const QString song = fixtures::mp3WithCover(dir, "song.mp3", 1.0);
  ASSERT_FALSE(opus.isEmpty() || clip.isEmpty() || song.isEmpty());

  provider->openScreen("audioConverter");
  awaitTask(provider->addInputAudios({opus, clip, song}, nullptr));
  EXPECT_EQ(pathsOf(provider->inputAudios["audioConverter"]), QStringList({opus, song}));
  EXPECT_EQ(feedback->toasts(), QStringList({"1 file is not an audio file: clip.webm."}));

  feedback->clear();
  provider->openScreen("videoConverter");
  awaitTask(provider->addInputVideos({opus, clip, song}, nullptr));
  EXPECT_EQ(pathsOf(provider->inputVideos["videoConverter"]), QStringList({clip}));
  EXPECT_EQ(feedback->toasts(), QStringList({"2 files are not video files: opus.webm, song.mp3."}));

  feedback->clear();
  provider->openScreen("audioConverter");
  const auto webm = provider->inputAudios["audioConverter"].front();
  const QList<OutputFile> ended = runTasks(*provider, {webm}, TaskFrom::audioConverter, 1);
  ASSERT_EQ(ended.size(), 1);
  EXPECT_EQ(ended.front().status, OutputStatus::success) << ended.front().failReason.value_or("").toStdString();
  ASSERT_TRUE(ended.front().outputPath.has_value());
  const AudioFacts facts = audioFacts(*ended.front().outputPath);
  EXPECT_EQ(facts.codec, "mp3");
  EXPECT_NEAR(facts.duration, 1.0, 0.1);
  EXPECT_EQ(facts.pictureStreams, 0);
}

// The audio pages' pickers list the common audio containers, WebM among them.
TEST_F(RealFiles, TheAudioPickersOfferTheCommonAudioContainers) {
  for (const char* screen : {"audioConverter", "audioMerger", "audioWaveformVideo", "audioMetadata"}) {
    const QStringList offered = ToolCatalogue::findByScreen(screen)->extensions();
    for (const char* extension : {"webm", "mka", "opus", "m4b", "m4a", "oga", "aif", "caf", "amr", "ac3", "wv"}) {
      EXPECT_TRUE(offered.contains(extension)) << screen << " " << extension;
    }
  }
}

// An MP3 with a cover and tags, converted by the real tool to every format it offers (one entry
// per format, so that the runs spread over the cores): the task succeeds, and the cover is the
// output's attached picture where the format holds one and gone where it does not; the tags stay.
std::vector<std::string> coverConverterFormats() {
  std::vector<std::string> formats;
  for (const auto& [format, row] : audioFormatValues()) formats.push_back(QString(format).toStdString());
  return formats;
}

class RealFilesConverterCover : public RealFiles, public ::testing::WithParamInterface<std::string> {};

TEST_P(RealFilesConverterCover, TheConverterCarriesACoverWhereTheFormatHoldsOneAndNeverMakesItAVideo) {
  useRealTools();
  auto provider = makeProvider();
  provider->openScreen("audioConverter");
  const QString song = fixtures::mp3WithCover(folder("covers"), "song.mp3", 1.0);
  ASSERT_FALSE(song.isEmpty());
  const MediaInformation probed = audio_test::probe(song);
  auto input = std::make_shared<InputAudio>(probed, song);
  input->converterOptions.formatConvertTo = QString::fromStdString(GetParam());
  const InputAudioList inputs{input};
  const QList<OutputFile> ended = runTasks(*provider, inputs, TaskFrom::audioConverter, inputs.size());
  ASSERT_EQ(ended.size(), inputs.size());
  const QStringList holding = {"mp3", "flac", "alac", "aac"};
  for (const OutputFile& record : ended) {
    const QString format = *record.audioConverterOptions->formatConvertTo;
    ASSERT_EQ(record.status, OutputStatus::success) << record.failReason.value_or("").toStdString();
    const AudioFacts facts = audioFacts(*record.outputPath);
    expectCoverAsHeld(facts, holding.contains(format));
    EXPECT_NEAR(facts.duration, 1.0, format == "dts" ? 0.35 : 0.12);
    if (format != "ac3" && format != "dts") {
      EXPECT_EQ(facts.tags.value("title"), "Song");  // raw streams hold no tags
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RealFilesConverterCover, ::testing::ValuesIn(coverConverterFormats()),
                         [](const auto& info) { return info.param; });

// The merger with the covered MP3 first, the extractor on a video that holds a cover, and the
// metadata tool keeping the picture of an MP3 and of an OGG: a cover only ever as an attached
// picture, and only where the output holds one.
TEST_F(RealFiles, TheMergerExtractorAndMetadataToolTreatCoversAlike) {
  const QString dir = folder("covers");
  const QString song = fixtures::mp3WithCover(dir, "song.mp3", 1.0);
  const QString plain = fixtures::audioOnly(dir, "plain.wav", 0.5);
  const QString clip = fixtures::videoWithCover(dir, "clip.mp4", 1.0);
  const QString vorbis = fixtures::vorbisWithCover(dir, "song.ogg", 1.0);
  ASSERT_FALSE(song.isEmpty() || plain.isEmpty() || clip.isEmpty() || vorbis.isEmpty());
  ASSERT_EQ(audioFacts(vorbis).attachedPicture, true);
  const QMap<QString, bool> formats = {{"mp3", true}, {"flac", true}, {"alac", true},
                                       {"ogg", false}, {"wma", false}, {"aiff", false}};
  // One ffmpeg run of a tool and whether its output must hold the cover.
  struct CoverRun {
    QString label;
    QStringList args;
    QString output;
    bool held = false;
  };
  struct CoverResult {
    bool made = false;
    QString log;
    AudioFacts facts;
  };
  std::vector<CoverRun> runs;
  const AudioMergerTasks::InputList inputs{probedInput(song), probedInput(plain)};
  const MediaInformation clipInfo = audio_test::probe(clip);
  for (const auto& [format, held] : formats.asKeyValueRange()) {
    const QString extension = format == "alac" ? QString("m4a") : format;
    const QString merged = QDir(dir).filePath("merged." + extension);
    runs.push_back({"merger " + format,
                    audio_test::mergerCommand(inputs, merged, format),
                    merged, held});
    InputVideo video(clipInfo, clip);
    video.audioExtractorOptions.format = format;
    const QString extracted = QDir(dir).filePath("extracted." + extension);
    runs.push_back({"extractor " + format, AudioExtractorTasks::_getAudioExtractorCommand(video, extracted, format),
                    extracted, held});
  }
  for (const QString& path : {song, vorbis}) {
    auto input = probedInput(path);
    input->audioMetadataOptions = AudioMetadataOptions::fromProbe(input->mediaInformation, path);
    input->audioMetadataOptions.artist = "Ada";
    const QString retagged = QDir(dir).filePath("retagged_" + QFileInfo(path).fileName());
    runs.push_back({"metadata " + QFileInfo(path).fileName(), AudioMetadataTasks::_getCommand(*input, retagged),
                    retagged, AudioMetadataTasks::canCarryArtwork(path)});
  }
  std::vector<CoverResult> results(runs.size());
  audio_test::inParallel(runs.size(), [&runs, &results](size_t i) {
    CoverResult& result = results[i];
    result.made = runFfmpeg(runs[i].args, &result.log);
    if (result.made) result.facts = audioFacts(runs[i].output);
  });
  for (size_t i = 0; i < runs.size(); ++i) {
    const CoverRun& run = runs[i];
    const CoverResult& result = results[i];
    SCOPED_TRACE(run.label.toStdString());
    ASSERT_TRUE(result.made) << result.log.toStdString();
    expectCoverAsHeld(result.facts, run.held);
    if (run.label.startsWith("metadata")) {
      EXPECT_EQ(result.facts.tags.value("artist"), "Ada");
    } else {
      EXPECT_NEAR(result.facts.duration, run.label.startsWith("merger") ? 1.5 : 1.0, 0.12);
    }
  }
}

// A 5.1 file to WMA and a 4.0 file to Opus (encoders that take two channels, and no 4.0),
// through the real converter: both succeed, brought down to stereo. An 8 kHz MP3, which MP4
// cannot carry as it is, becomes a waveform video all the same.
TEST_F(RealFiles, ChannelsAndRatesAnEncoderOrContainerCannotHoldAreFittedToIt) {
  useRealTools();
  auto provider = makeProvider();
  const QString dir = folder("surround");
  const QString surround = fixtures::toneAt(dir, "surround.flac", 48000, 6, 0.5);
  const QString quad = fixtures::toneAt(dir, "quad.wav", 48000, 4, 0.5);
  const QString low = fixtures::toneAt(dir, "voice.mp3", 8000, 1, 0.5);
  ASSERT_FALSE(surround.isEmpty() || quad.isEmpty() || low.isEmpty());
  ASSERT_EQ(audioFacts(surround, false).channels, 6);

  provider->openScreen("audioConverter");
  auto toWma = probedInput(surround);
  toWma->converterOptions.formatConvertTo = "wma";
  auto toOpus = probedInput(quad);
  toOpus->converterOptions.formatConvertTo = "opus";
  const QList<OutputFile> converted = runTasks(*provider, {toWma, toOpus}, TaskFrom::audioConverter, 2);
  ASSERT_EQ(converted.size(), 2);
  for (const OutputFile& record : converted) {
    SCOPED_TRACE(record.inputPath.toStdString());
    ASSERT_EQ(record.status, OutputStatus::success) << record.failReason.value_or("").toStdString();
    const AudioFacts facts = audioFacts(*record.outputPath, false);
    EXPECT_EQ(facts.channels, 2);
    EXPECT_EQ(facts.sampleRate, 48000);
    EXPECT_NEAR(facts.duration, 0.5, 0.1);
  }

  provider->openScreen("audioWaveformVideo");
  auto wave = probedInput(low);
  wave->audioWaveformOptions.width = 64;
  wave->audioWaveformOptions.height = 64;
  wave->audioWaveformOptions.waveformType = "horizontal";
  const QList<OutputFile> waved = runTasks(*provider, {wave}, TaskFrom::audioWaveformVideo, 1);
  ASSERT_EQ(waved.size(), 1);
  ASSERT_EQ(waved.front().status, OutputStatus::success) << waved.front().failReason.value_or("").toStdString();
  const MediaInformation video = audio_test::probe(*waved.front().outputPath);
  EXPECT_EQ(video.videoCount(), 1);
  ASSERT_EQ(video.audioCount(), 1);
  EXPECT_NEAR(std::chrono::duration<double>(video.duration()).count(), 0.5, 0.15);
}

// The merger of a 5.1 file with a stereo one, and the extractor on a video with 5.1 sound at
// 96 kHz, both to WMA: stereo outputs at rates WMA takes instead of failures.
TEST_F(RealFiles, TheMergerAndExtractorBringSurroundDownForWma) {
  const QString dir = folder("surround");
  const QString surround = fixtures::toneAt(dir, "surround.flac", 48000, 6, 0.5);
  const QString stereo = fixtures::toneAt(dir, "stereo.mp3", 44100, 2, 0.5);
  const QString studio = fixtures::toneAt(dir, "studio.flac", 96000, 6, 0.5);
  const QString video = QDir(dir).filePath("surround.mkv");
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                    "testsrc=size=64x48:rate=10:duration=0.5", "-i", studio,
                                                    "-c:a", "flac", "-shortest", video}));
  const AudioMergerTasks::InputList inputs{probedInput(surround), probedInput(stereo)};
  const QString merged = QDir(dir).filePath("merged.wma");
  QString log;
  ASSERT_TRUE(runFfmpeg(audio_test::mergerCommand(inputs, merged, "wma"), &log)) << log.toStdString();
  EXPECT_EQ(audioFacts(merged, false).channels, 2);
  EXPECT_NEAR(audioFacts(merged, false).duration, 1.0, 0.12);

  InputVideo input(audio_test::probe(video), video);
  input.audioExtractorOptions.format = "wma";
  const QString extracted = QDir(dir).filePath("extracted.wma");
  ASSERT_TRUE(runFfmpeg(AudioExtractorTasks::_getAudioExtractorCommand(input, extracted, "wma"), &log))
      << log.toStdString();
  EXPECT_EQ(audioFacts(extracted, false).channels, 2);
  EXPECT_EQ(audioFacts(extracted, false).sampleRate, 48000);
}

// Loud for half a second, then quiet: extracted from a clip as raw AAC, the stream's length is
// estimated from its loud start, far below what it holds. The whole file is there, and the task
// succeeds. (The converter writes AAC into M4A, whose length is exact.)
TEST_F(RealFiles, ACompleteAacWhoseLengthIsOnlyEstimatedIsNoFailure) {
  useRealTools();
  auto provider = makeProvider();
  provider->openScreen("videoAudioExtractor");
  const QString talk = fixtures::loudThenQuiet(folder("long"), "talk.wav", 0.5, 3.0);
  ASSERT_FALSE(talk.isEmpty());
  const QString clip = sound_files::clipOverSound(folder("long"), "talk.mp4", talk, 3.5);
  ASSERT_FALSE(clip.isEmpty());
  auto video = std::make_shared<InputVideo>(audio_test::probe(clip), clip);
  video->audioExtractorOptions.format = "aac";
  const QList<OutputFile> ended = runTasks(*provider, InputVideoList{video}, TaskFrom::audioExtractor, 1);
  ASSERT_EQ(ended.size(), 1);
  const OutputFile& record = ended.front();
  ASSERT_TRUE(record.outputPath.has_value());
  EXPECT_TRUE(record.outputPath->endsWith(".aac"));
  // The case is real: the reader's estimate falls short of what is decoded.
  EXPECT_LT(audioFacts(*record.outputPath, false).duration, 2.5);
  EXPECT_NEAR(decodedSeconds(*record.outputPath), 3.5, 0.1);
  EXPECT_EQ(record.status, OutputStatus::success) << record.failReason.value_or("").toStdString();
  EXPECT_FALSE(record.failReason.has_value());
}

}  // namespace
