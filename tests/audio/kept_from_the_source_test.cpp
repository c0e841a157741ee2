// What a conversion keeps of its source, through the real tools' commands and the real ffmpeg:
// a podcast's tags and chapters in every format that holds them and its bit rate as "the same as
// input", a studio file's 24 bits in WAV and AIFF, a phone clip's sound at a rate FLV takes, and a
// tag editor's oversized track total in the metadata form.
#include <memory>
#include <ostream>

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "models/audio_metadata_options.h"
#include "models/input_video.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "providers/tools/video/video_compressor_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "screens/audio/metadata_form_controller.h"
#include "support/app_folder.h"
#include "support/media_fixtures.h"
#include "support/sound_files.h"

namespace {

using fixtures::runFfmpeg;
using sound_files::Chapter;
using sound_files::SoundFacts;
using sound_files::soundFacts;

// Runs a tool's command with the worker's leading arguments; a refusal fails the test with the
// command and ffmpeg's words.
bool ranAsTheToolDoes(const QStringList& args) {
  QString log;
  if (runFfmpeg(args, &log)) return true;
  ADD_FAILURE() << args.join(' ').toStdString() << "\n" << log.toStdString();
  return false;
}

// The converter's own command for `source` to `format` with every other choice "Same as input";
// the output's path, empty with a failure when ffmpeg refused.
QString convertedAsTheToolDoes(const QString& source, const QString& format) {
  auto input = audio_test::probedInput(source);
  AudioConverterOptions resolved;
  resolved.formatConvertTo = format;
  resolved.biterate = "copy";
  resolved.sampleRate = "copy";
  const QString output = QDir(QFileInfo(source).path())
                             .filePath(QString("%1_to_%2.%3")
                                           .arg(QFileInfo(source).completeBaseName(), format,
                                                AudioEncoderRules::extensionFor(format)));
  return ranAsTheToolDoes(AudioConverterTasks::commandFor(*input, resolved, output)) ? output : QString();
}

// The rules behind the runs below, case by case.
TEST(WhatTheRulesKeep, TheContainerBitsAndRatesOfEachCase) {
  EXPECT_EQ(AudioEncoderRules::extensionFor("aac"), "m4a");
  EXPECT_EQ(AudioEncoderRules::extensionFor("AAC"), "m4a");

  const struct {
    const char* codec;
    const char* sampleFormat;
    const char* format;
    QStringList arguments;
  } depths[] = {
      {"pcm_s24le", "s32", "wav", {"-c:a", "pcm_s24le"}}, {"flac", "s32", "aiff", {"-c:a", "pcm_s24be"}},
      {"pcm_f32le", "flt", "wav", {"-c:a", "pcm_s24le"}}, {"alac", "s32p", "wav", {"-c:a", "pcm_s24le"}},
      {"pcm_s16le", "s16", "wav", {}},                      {"flac", "s16", "aiff", {}},
      {"mp3", "fltp", "wav", {}},                           {"aac", "fltp", "aiff", {}},
      {"flac", "s32", "flac", {}},                          {"pcm_s24le", "s32", "mp3", {}},
  };
  for (const auto& c : depths) {
    AudioStream stream;
    stream.codec_name = c.codec;
    stream.sample_fmt = QString(c.sampleFormat);
    EXPECT_EQ(AudioEncoderRules::sampleDepthArguments(c.format, &stream), c.arguments) << c.codec << " to " << c.format;
  }
  EXPECT_EQ(AudioEncoderRules::sampleDepthArguments("wav", nullptr), QStringList());

  const std::pair<int, QStringList> flvRates[] = {
      {8000, {"-ar", "11025"}},  {11025, {}}, {16000, {"-ar", "22050"}}, {22050, {}},
      {32000, {"-ar", "44100"}}, {44100, {}}, {96000, {"-ar", "44100"}},  {0, {}}};
  for (const auto& [rate, arguments] : flvRates) {
    EXPECT_EQ(AudioEncoderRules::keptSampleRateArguments("flv", rate), arguments) << rate;
  }
  EXPECT_EQ(AudioEncoderRules::keptSampleRateArguments("mp4", 8000), QStringList());

  // The source's bit rate: its sound's, else the file's; nothing unknown or absurd gets through.
  auto input = audio_test::fakeInput("/in/talk.mp3", "52000");
  EXPECT_EQ(AudioEncoderRules::sourceKbps(input->mediaInformation), 52);
  input->mediaInformation.audioStreams[0].bit_rate = "31999";
  EXPECT_EQ(AudioEncoderRules::sourceKbps(input->mediaInformation), 32);
  input->mediaInformation.audioStreams[0].bit_rate = "99999999999999999999999";
  EXPECT_EQ(AudioEncoderRules::sourceKbps(input->mediaInformation), 100000);
  EXPECT_EQ(AudioEncoderRules::sourceKbps(audio_test::fakeInput("/in/x.mp3", "")->mediaInformation), 0);
  // "Same as input" at 32 kbit/s: 32k, not the encoder's default.
  auto talk = audio_test::fakeInput("/in/talk.mp3", "32000", "22050", "7200.0", 1);
  EXPECT_EQ(AudioConverterTasks::suitedArguments(talk->mediaInformation, "aac", "copy", "copy").bitrate,
            QStringList({"-b:a", "32k"}));
  EXPECT_EQ(AudioConverterTasks::suitedArguments(talk->mediaInformation, "flac", "copy", "copy").bitrate,
            QStringList());
}

// ---------------------------------------------------------------------------------------------
// A podcast: tags in Greek, Korean and Chinese, two chapters, a low constant bit rate.

const sound_files::Tags kPodcastTags = {
    {"title", "Ελληνικό επεισόδιο"}, {"artist", "한국어 진행자"}, {"album", "播客 第一季"}};
const QList<Chapter> kPodcastChapters = {{0, 5000, "Εισαγωγή"}, {5000, 12000, "본론"}};

struct PodcastCase {
  const char* name;
  const char* source;  // "mp3": MP3 at 24 kHz, 40 kbit/s; "opus": Ogg Opus at 48 kHz, 48 kbit/s
  const char* format;
  const char* codec;
  const char* extension;
  bool tagsHeld;
  bool chaptersHeld;
  int kbps;  // the bit rate the output must have (0: lossless, none)
  friend std::ostream& operator<<(std::ostream& out, const PodcastCase& c) { return out << c.name; }
};

class PodcastConversion : public ::testing::TestWithParam<PodcastCase> {
 protected:
  QString podcast(const QString& kind) const {
    const QString name = "talk." + kind;
    return kind == "mp3" ? sound_files::taggedTalk(folder.scratch(), name, 24000, 40, 12.0, kPodcastTags,
                                                   kPodcastChapters)
                         : sound_files::taggedTalk(folder.scratch(), name, 48000, 48, 12.0, kPodcastTags,
                                                   kPodcastChapters);
  }

  test_support::AppFolder folder;
};

// Every output keeps the tags where its format holds them, the chapters where its container
// holds them, its exact length, and the source's bit rate as near as the encoder takes it.
TEST_P(PodcastConversion, KeepsTheTagsChaptersLengthAndBitRateItCanHold) {
  const PodcastCase& c = GetParam();
  const QString source = podcast(c.source);
  ASSERT_FALSE(source.isEmpty());
  const QString output = convertedAsTheToolDoes(source, c.format);
  ASSERT_FALSE(output.isEmpty());
  const SoundFacts facts = soundFacts(output);

  EXPECT_EQ(QFileInfo(output).suffix(), c.extension);
  EXPECT_EQ(facts.codec, c.codec);
  EXPECT_EQ(facts.channels, 1);
  if (QString(c.extension) == "m4a") {
    EXPECT_TRUE(facts.formatName.contains("mp4")) << facts.formatName.toStdString();
  }
  // A raw stream's length is estimated from its bit rate; every container here knows its own.
  EXPECT_NEAR(facts.duration, 12.0, 0.1);
  if (c.tagsHeld) {
    for (const auto& [key, value] : kPodcastTags) EXPECT_EQ(facts.tags.value(key), value) << key.toStdString();
  }
  if (c.chaptersHeld) {
    ASSERT_EQ(facts.chapters.size(), kPodcastChapters.size());
    for (int i = 0; i < kPodcastChapters.size(); ++i) {
      EXPECT_EQ(facts.chapters[i].title, kPodcastChapters[i].title);
      // ffmpeg moves chapters with the stream's start (an MP3's 46 ms of delay; Ogg's pre-skip).
      EXPECT_NEAR(facts.chapters[i].startMs, kPodcastChapters[i].startMs, 1000);
    }
    EXPECT_LT(facts.chapters[0].startMs, facts.chapters[1].startMs);
  }
  if (c.kbps > 0) {
    // ffmpeg's own default for these encoders is about twice a talk's rate (or a sixth of it).
    EXPECT_GT(facts.kbps(), c.kbps * 0.8);
    EXPECT_LT(facts.kbps(), c.kbps * 1.2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    FromAnMp3AndAnOpus, PodcastConversion,
    ::testing::Values(PodcastCase{"mp3_to_aac", "mp3", "aac", "aac", "m4a", true, true, 40},
                      PodcastCase{"mp3_to_mp3", "mp3", "mp3", "mp3", "mp3", true, true, 40},
                      PodcastCase{"mp3_to_ogg", "mp3", "ogg", "vorbis", "ogg", true, false, 40},
                      PodcastCase{"mp3_to_opus", "mp3", "opus", "opus", "opus", true, true, 40},
                      PodcastCase{"mp3_to_wma", "mp3", "wma", "wmav2", "wma", true, true, 40},
                      PodcastCase{"mp3_to_ac3", "mp3", "ac3", "ac3", "ac3", false, false, 40},
                      // DTS takes nothing under 96 kbit/s of one channel at 24 kHz.
                      PodcastCase{"mp3_to_dts", "mp3", "dts", "dts", "dts", false, false, 96},
                      PodcastCase{"mp3_to_flac", "mp3", "flac", "flac", "flac", true, false, 0},
                      PodcastCase{"mp3_to_wav", "mp3", "wav", "pcm_s16le", "wav", true, false, 0},
                      PodcastCase{"mp3_to_aiff", "mp3", "aiff", "pcm_s16be", "aiff", true, true, 0},
                      PodcastCase{"mp3_to_alac", "mp3", "alac", "alac", "m4a", true, true, 0},
                      // Ogg keeps its comments on the stream, where ffmpeg would not look.
                      PodcastCase{"opus_to_mp3", "opus", "mp3", "mp3", "mp3", true, true, 48},
                      PodcastCase{"opus_to_aac", "opus", "aac", "aac", "m4a", true, true, 48},
                      PodcastCase{"opus_to_flac", "opus", "flac", "flac", "flac", true, false, 0}),
    [](const ::testing::TestParamInfo<PodcastCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Studio sound: more than 16 bits, many channels, high rates.

struct DepthCase {
  const char* name;
  const char* source;  // file name; its extension and `encoding` make it
  int sampleRate;
  int channels;
  QStringList encoding;
  const char* format;
  const char* codec;
  int bits;
  friend std::ostream& operator<<(std::ostream& out, const DepthCase& c) { return out << c.name; }
};

class StudioSoundToPcm : public ::testing::TestWithParam<DepthCase> {};

// WAV and AIFF keep up to 24 bits of a lossless source, and every channel and the rate; 16-bit
// and lossy sources stay 16 bits.
TEST_P(StudioSoundToPcm, KeepsUpTo24BitsEveryChannelAndTheRate) {
  const DepthCase& c = GetParam();
  test_support::AppFolder folder;
  const QString source = sound_files::studioSound(folder.scratch(), c.source, c.sampleRate, c.channels, 0.5, c.encoding);
  ASSERT_FALSE(source.isEmpty());
  const QString output = convertedAsTheToolDoes(source, c.format);
  ASSERT_FALSE(output.isEmpty());
  const SoundFacts facts = soundFacts(output);
  EXPECT_EQ(facts.codec, c.codec);
  EXPECT_EQ(facts.bitsPerSample, c.bits);
  EXPECT_EQ(facts.channels, c.channels);
  EXPECT_EQ(facts.sampleRate, c.sampleRate);
  EXPECT_NEAR(facts.duration, 0.5, 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    WavFlacAndMp3Sources, StudioSoundToPcm,
    ::testing::Values(
        DepthCase{"wav24_7_1_to_wav", "s24.wav", 96000, 8, {"-c:a", "pcm_s24le"}, "wav", "pcm_s24le", 24},
        DepthCase{"wav24_7_1_to_aiff", "s24.wav", 96000, 8, {"-c:a", "pcm_s24le"}, "aiff", "pcm_s24be", 24},
        DepthCase{"flac24_5_1_to_wav", "s24.flac", 88200, 6, {"-sample_fmt", "s32"}, "wav", "pcm_s24le", 24},
        DepthCase{"flac24_5_1_to_aiff", "s24.flac", 88200, 6, {"-sample_fmt", "s32"}, "aiff", "pcm_s24be", 24},
        DepthCase{"float_wav_to_wav", "f32.wav", 48000, 4, {"-c:a", "pcm_f32le"}, "wav", "pcm_s24le", 24},
        DepthCase{"wav32_to_aiff", "s32.wav", 192000, 2, {"-c:a", "pcm_s32le"}, "aiff", "pcm_s24be", 24},
        DepthCase{"wav16_to_aiff", "s16.wav", 44100, 2, {"-c:a", "pcm_s16le"}, "aiff", "pcm_s16be", 16},
        DepthCase{"flac16_to_wav", "s16.flac", 32000, 8, {"-sample_fmt", "s16"}, "wav", "pcm_s16le", 16},
        DepthCase{"mp3_to_wav", "lossy.mp3", 48000, 2, {"-c:a", "libmp3lame"}, "wav", "pcm_s16le", 16}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

// The merger of a 16-bit and a 24-bit part into AIFF keeps the 24 bits of the deeper one.
TEST(StudioSoundMerged, TheDeepestPartSetsTheBits) {
  test_support::AppFolder folder;
  const QString plain = sound_files::studioSound(folder.scratch(), "plain.wav", 48000, 2, 0.4, {"-c:a", "pcm_s16le"});
  const QString deep = sound_files::studioSound(folder.scratch(), "deep.flac", 48000, 2, 0.6, {"-sample_fmt", "s32"});
  ASSERT_FALSE(plain.isEmpty() || deep.isEmpty());
  const QString output = QDir(folder.scratch()).filePath("merged.aiff");
  const QStringList args =
      audio_test::mergerCommand({audio_test::probedInput(plain), audio_test::probedInput(deep)}, output, "aiff");
  ASSERT_TRUE(ranAsTheToolDoes(args));
  const SoundFacts facts = soundFacts(output);
  EXPECT_EQ(facts.codec, "pcm_s24be");
  EXPECT_EQ(facts.bitsPerSample, 24);
  EXPECT_EQ(facts.channels, 2);
  EXPECT_EQ(facts.sampleRate, 48000);
  EXPECT_NEAR(facts.duration, 1.0, 0.03);
}

// ---------------------------------------------------------------------------------------------
// Phone clips into FLV, whose MP3 takes 11.025, 22.05 and 44.1 kHz only.

struct FlvCase {
  const char* name;
  const char* source;  // ".3gp" (the converter) or ".flv" (kept by the compressor)
  int sampleRate;
  int written;  // the output's rate
  friend std::ostream& operator<<(std::ostream& out, const FlvCase& c) { return out << c.name; }
};

class PhoneClipToFlv : public ::testing::TestWithParam<FlvCase> {};

// The sound goes to the lowest rate FLV takes at or above its own (so nothing it holds is cut),
// and the run ends with the whole clip.
TEST_P(PhoneClipToFlv, TheSoundIsResampledToARateFlvTakes) {
  const FlvCase& c = GetParam();
  test_support::AppFolder folder;
  const QString source = sound_files::phoneClip(folder.scratch(), c.source, c.sampleRate, 2.0);
  ASSERT_FALSE(source.isEmpty());
  InputVideo input(audio_test::probe(source), source);
  const QString output = QDir(folder.scratch()).filePath("out.flv");
  const QStringList args = QFileInfo(source).suffix() == "3gp"
                               ? VideoConverterTasks::_getConvertCommand(input, output, "copy", "H264")
                               : VideoCompressorTasks::_getCommand(input, output, "28", 500, false);
  ASSERT_TRUE(ranAsTheToolDoes(args));
  const SoundFacts facts = soundFacts(output);
  EXPECT_EQ(facts.formatName, "flv");
  EXPECT_EQ(facts.codec, "mp3");
  EXPECT_EQ(facts.sampleRate, c.written);
  EXPECT_EQ(facts.channels, 1);
  // FLV keeps no MP3 delay or padding: at 11 or 22 kHz the sound runs up to a few 52-ms frames long.
  EXPECT_NEAR(facts.duration, 2.0, 0.25);
}

INSTANTIATE_TEST_SUITE_P(
    ConverterAndCompressor, PhoneClipToFlv,
    ::testing::Values(FlvCase{"converter_8k", "phone8k.3gp", 8000, 11025},
                      FlvCase{"converter_16k", "phone16k.3gp", 16000, 22050},
                      FlvCase{"converter_32k", "phone32k.3gp", 32000, 44100},
                      FlvCase{"converter_48k", "phone48k.3gp", 48000, 44100},
                      FlvCase{"converter_22k_as_it_is", "phone22k.3gp", 22050, 22050},
                      FlvCase{"compressor_12k", "flash12k.flv", 12000, 22050}),
    [](const ::testing::TestParamInfo<FlvCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

// A tag editor's track total past 2^63, as ffmpeg writes it into an MP3: leaving the fields
// untouched keeps every tag as read, and a track typed is kept within the most a count holds.
TEST(MetadataFormOnARealFile, ATrackTotalPastEveryWholeNumberTypeKeepsTheTrack) {
  test_support::AppFolder folder;
  const QString song = audio_test::tone(folder.scratch(), "huge_total.mp3", 22050, 1, 0.5,
                                        {"-metadata", "track=7/99999999999999999999", "-metadata",
                                         "disc=2/18446744073709551617"});
  ASSERT_FALSE(song.isEmpty());
  const auto input = audio_test::probedInput(song);
  AudioMetadataOptions record = AudioMetadataOptions::fromProbe(input->mediaInformation, input->path);
  ASSERT_EQ(record.track, "7");
  ASSERT_EQ(record.totalTrackNo, "99999999999999999999");
  ASSERT_EQ(record.tpaTotalDisks, "18446744073709551617");

  using Field = MetadataFormController::Field;
  MetadataFormController form(record, false, song);
  EXPECT_EQ(form.leaveNumber(Field::track), "7");
  EXPECT_EQ(form.leaveNumber(Field::tpaDiskNo), "2");
  EXPECT_EQ(form.leaveNumber(Field::totalTrackNo), "99999999999999999999");
  EXPECT_EQ(form.leaveNumber(Field::tpaTotalDisks), "18446744073709551617");
  EXPECT_EQ(form.editNumber(Field::track, "8"), "8");
  EXPECT_EQ(form.leaveNumber(Field::track), "8");
  EXPECT_EQ(form.editNumber(Field::totalTrackNo, "99999999999999999999"), "99999999999999999999");
  EXPECT_EQ(form.leaveNumber(Field::totalTrackNo), "9999");
  EXPECT_EQ(record.track, "8");
  EXPECT_EQ(record.tpaDiskNo, "2");
}

}  // namespace
