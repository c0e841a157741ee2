// The table of what each audio encoder and container takes, held against this system's ffmpeg
// at its edges: a tenth of a second of tone per case, written as a format with a channel count
// or a sample rate, or copied into MP4 as the waveform video does.
#include <vector>

#include <QDir>
#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "support/app_folder.h"
#include "support/media_fixtures.h"

namespace {

using audio_test::audioFacts;
using audio_test::inParallel;

// A format's encoder with one channel count or one sample rate, and whether it writes it.
struct EncoderLimitCase {
  const char* format;
  int value;
  bool writes;
};

// On each side of every limit: the most channels an encoder takes and the first it refuses (Opus
// and DTS refuse counts between ones they take).
const std::vector<EncoderLimitCase> kChannelCases = {
    {"mp3", 2, true},  {"mp3", 3, false},  {"wma", 2, true},   {"wma", 3, false},  {"opus", 2, true},
    {"opus", 3, false}, {"opus", 4, false}, {"opus", 5, true},  {"opus", 8, true},  {"ac3", 6, true},
    {"ac3", 7, false}, {"dts", 2, true},   {"dts", 3, false},  {"dts", 4, true},   {"dts", 6, true},
    {"dts", 7, false}, {"aac", 8, true},   {"flac", 8, true},  {"ogg", 8, true},   {"alac", 8, true},
    {"wav", 8, true},  {"aiff", 8, true},
};

// The lowest and highest rate each encoder takes, and the nearest ones it refuses.
const std::vector<EncoderLimitCase> kRateCases = {
    {"mp3", 8000, true},     {"mp3", 48000, true},     {"mp3", 96000, false},   {"wma", 8000, true},
    {"wma", 48000, true},    {"wma", 96000, false},    {"opus", 8000, true},    {"opus", 11025, false},
    {"opus", 12000, true},   {"opus", 44100, false},   {"ac3", 22050, false},   {"ac3", 32000, true},
    {"ac3", 48000, true},    {"ac3", 96000, false},    {"dts", 8000, true},     {"dts", 48000, true},
    {"dts", 96000, false},   {"aac", 8000, true},      {"aac", 96000, true},    {"aac", 192000, false},
    {"ogg", 192000, true},   {"flac", 192000, true},   {"alac", 192000, true},  {"wav", 192000, true},
    {"aiff", 192000, true},
};

// An audio codec (ffprobe's name) at a rate, and whether MP4 takes it as it is.
struct Mp4Case {
  const char* codec;
  const char* encoder;
  int rate;
  bool carried;
};

const std::vector<Mp4Case> kMp4Cases = {
    {"mp3", "libmp3lame", 12000, false}, {"mp3", "libmp3lame", 16000, true}, {"mp3", "libmp3lame", 48000, true},
    {"aac", "aac", 8000, true},          {"alac", "alac", 8000, true},       {"ac3", "ac3", 32000, true},
    {"eac3", "eac3", 48000, true},       {"opus", "libopus", 8000, true},    {"flac", "flac", 48000, false},
    {"pcm_s16le", "pcm_s16le", 48000, false}, {"wmav2", "wmav2", 48000, false},
};

TEST(AudioEncoderLimits, TheTableKnowsEachEdge) {
  for (const EncoderLimitCase& c : kChannelCases) {
    const QList<int> counts = AudioEncoderRules::channelCounts(c.format);
    EXPECT_EQ(counts.isEmpty() || counts.contains(c.value), c.writes) << c.format << " " << c.value << " channels";
  }
  for (const EncoderLimitCase& c : kRateCases) {
    EXPECT_EQ(AudioEncoderRules::writesSampleRate(c.format, c.value), c.writes) << c.format << " at " << c.value;
  }
  for (const Mp4Case& c : kMp4Cases) {
    EXPECT_EQ(AudioEncoderRules::mp4Carries(c.codec, c.rate), c.carried) << c.codec << " at " << c.rate;
  }
}

// The edges are where this system's encoders and MP4 muxer put them: what is taken is written
// exactly as asked (ffprobe reads every Opus stream as 48 kHz), the rest is refused.
TEST(AudioEncoderLimits, TheRealEncodersAgreeWithTheEdges) {
  test_support::AppFolder folder;
  const QDir dir(folder.scratch());
  struct Run {
    QString label;
    QStringList args;
    QString output;
    bool expected = false;
    int channels = 0;  // expected, 0: not checked
    int rate = 0;
    bool made = false;
    audio_test::AudioFacts facts;
  };
  std::vector<Run> runs;
  const auto encode = [&](const QString& format, const QStringList& choice, const QString& name) {
    Run run;
    run.output = dir.filePath(name + "." + AudioEncoderRules::extensionFor(format));
    run.args = QStringList{"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=sample_rate=192000:duration=0.1"} +
               choice + AudioEncoderRules::encoderArguments(format) + QStringList{"-strict", "-2", run.output};
    return run;
  };
  for (const EncoderLimitCase& c : kChannelCases) {
    Run run = encode(c.format, {"-ar", "48000", "-ac", QString::number(c.value)}, QString("ch%1_%2").arg(c.format).arg(c.value));
    run.label = QString("%1 with %2 channels").arg(c.format).arg(c.value);
    run.expected = c.writes;
    run.channels = c.value;
    runs.push_back(run);
  }
  for (const EncoderLimitCase& c : kRateCases) {
    Run run = encode(c.format, {"-ar", QString::number(c.value)}, QString("rate%1_%2").arg(c.format).arg(c.value));
    run.label = QString("%1 at %2").arg(c.format).arg(c.value);
    run.expected = c.writes;
    run.rate = QString(c.format) == "opus" ? 48000 : c.value;
    runs.push_back(run);
  }
  inParallel(runs.size(), [&runs](size_t i) {
    Run& run = runs[i];
    run.made = fixtures::toolSucceeds("/usr/bin/ffmpeg", run.args);
    if (run.made) run.facts = audioFacts(run.output, false);
  });
  for (const Run& run : runs) {
    SCOPED_TRACE(run.label.toStdString());
    EXPECT_EQ(run.made, run.expected);
    if (run.made && run.channels) {
      EXPECT_EQ(run.facts.channels, run.channels);
    }
    if (run.made && run.rate) {
      EXPECT_EQ(run.facts.sampleRate, run.rate);
    }
  }

  // MP4 copies: each stream made in Matroska first, which takes them all.
  std::vector<bool> copied(kMp4Cases.size(), false);
  inParallel(kMp4Cases.size(), [&](size_t i) {
    const Mp4Case& c = kMp4Cases[i];
    const QString source = dir.filePath(QString("%1_%2.mka").arg(c.codec).arg(c.rate));
    const bool made = fixtures::runTool(
        "/usr/bin/ffmpeg", {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=0.1",
                            "-ar", QString::number(c.rate), "-c:a", c.encoder, "-strict", "-2", source});
    copied[i] = made && fixtures::toolSucceeds("/usr/bin/ffmpeg", {"-v", "error", "-nostdin", "-y", "-i", source,
                                                                   "-c:a", "copy", QString(source).replace(".mka", ".mp4")});
  });
  for (size_t i = 0; i < kMp4Cases.size(); ++i) {
    EXPECT_EQ(copied[i], kMp4Cases[i].carried) << kMp4Cases[i].codec << " at " << kMp4Cases[i].rate << " in MP4";
  }
}

// The rule on top of the table: the count a format writes for each input count, and when the
// command asks for it itself.
TEST(AudioChannelRule, AnUntakenCountBecomesTheMostTakenBelowIt) {
  struct Case {
    const char* format;
    int channels;
    int suited;
    QStringList arguments;
  };
  const std::vector<Case> cases = {
      {"wma", 6, 2, {"-ac", "2"}},   {"mp3", 8, 2, {"-ac", "2"}},  {"opus", 4, 2, {"-ac", "2"}},
      {"opus", 3, 2, {"-ac", "2"}},  {"opus", 6, 6, {"-ac", "6"}}, {"dts", 3, 2, {"-ac", "2"}},
      {"dts", 8, 6, {"-ac", "6"}},   {"ac3", 7, 6, {"-ac", "6"}},  {"alac", 8, 8, {"-ac", "8"}},
      {"flac", 10, 8, {"-ac", "8"}}, {"wav", 10, 10, {"-ac", "10"}},
      // Mono and stereo go as they are everywhere; an unknown count is left to ffmpeg.
      {"wma", 2, 2, {}},             {"opus", 1, 1, {}},           {"mp3", 0, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AudioEncoderRules::suitedChannels(c.format, c.channels), c.suited) << c.format << " " << c.channels;
    EXPECT_EQ(AudioEncoderRules::channelArguments(c.format, c.channels), c.arguments) << c.format << " " << c.channels;
  }
}

}  // namespace
