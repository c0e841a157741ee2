/*
 * Pins down the ffmpeg argument lists that the converter, merger and metadata tasks build, along
 * with the encoder rules that fit bit rates and sample rates to a format. No program is started:
 * fakeInput supplies made-up stream facts, a test sets options on that input where it needs them,
 * and the returned QStringList is compared. Whole lists are compared where the full order counts,
 * since ffmpeg applies an option to the next file named after it; elsewhere a slice or a single
 * argument is picked out. Inputs are shared pointers, so an option set between two calls shows in
 * the next command.
 */
#include <algorithm>
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "audio/audio_test_support.h"
#include "providers/tools/audio/audio_converter_tasks.h"
#include "providers/tools/audio/audio_encoder_rules.h"
#include "providers/tools/audio/audio_merger_tasks.h"
#include "providers/tools/audio/audio_metadata_tasks.h"

namespace {

using namespace std::chrono_literals;
using audio_test::fakeInput;

// ---- Converter ----

TEST(AudioConverterArguments, TrimmedWholeAndLateInputsGiveTheirArgumentsInOrder) {
  // The trim appears twice in the command. -ss and -to stand before -i and pick the span read from
  // the source, while -t stands before the output and caps the written length at end minus start:
  // 65 s - 5 s = 60.0.
  auto trimmed = fakeInput("/in/song.wav");
  trimmed->converterOptions.start = 5s;
  trimmed->converterOptions.end = 65s;
  EXPECT_EQ(AudioConverterTasks::_getAudioConverterCommand(*trimmed, "/out/song_(1).mp3",
                                                           AudioConverterTasks::bitrateArguments("192"),
                                                           AudioConverterTasks::sampleRateArguments("44100")),
            QStringList({"-ss", "0:00:05.000000", "-to", "0:01:05.000000", "-i", "/in/song.wav", "-b:a", "192k", "-ar",
                         "44100", "-strict", "-2", "-t", "60.0", "/out/song_(1).mp3"}));

  // Without a start or an end, -ss, -to and -t are all left out, and "copy" becomes an empty
  // argument list for both rates, not a -b:a or -ar followed by the word copy.
  auto plain = fakeInput("/in/song.wav");
  EXPECT_EQ(AudioConverterTasks::_getAudioConverterCommand(*plain, "/o/song_(1).mp3",
                                                           AudioConverterTasks::bitrateArguments("copy"),
                                                           AudioConverterTasks::sampleRateArguments("copy")),
            QStringList({"-i", "/in/song.wav", "-strict", "-2", "/o/song_(1).mp3"}));

  // Times past a minute check the carry in the time text: 90 s becomes 0:01:30 and 120 s becomes
  // 0:02:00.
  auto late = fakeInput("/in/long.flac");
  late->converterOptions.start = 90s;
  late->converterOptions.end = 120s;
  const QStringList args = AudioConverterTasks::_getAudioConverterCommand(*late, "/o/long_(1).mp3", {}, {});
  EXPECT_EQ(args.mid(0, 4), QStringList({"-ss", "0:01:30.000000", "-to", "0:02:00.000000"}));
  // The output path is the last entry, so -t and its value are the two entries from size - 3; here
  // 120 s - 90 s = 30.0.
  EXPECT_EQ(args.mid(args.size() - 3, 2), QStringList({"-t", "30.0"}));
}

// ALAC's file extension differs from its format name, while opus uses one word for both. The
// encoder has to be named with -c:a, because ffmpeg picks AAC for an .m4a output by default.
TEST(AudioConverterArguments, AlacIsWrittenIntoM4aWithItsEncoder) {
  EXPECT_EQ(AudioEncoderRules::extensionFor("alac"), "m4a");
  EXPECT_EQ(AudioEncoderRules::extensionFor("opus"), "opus");
  auto input = fakeInput("/in/song.mp3");
  EXPECT_EQ(AudioConverterTasks::_getAudioConverterCommand(*input, "/o/song_(1).m4a", {}, {},
                                                           AudioEncoderRules::encoderArguments("alac")),
            QStringList({"-i", "/in/song.mp3", "-c:a", "alac", "-strict", "-2", "/o/song_(1).m4a"}));
}

// A value the encoder cannot take is moved to one it can, not refused. The limits depend on
// format, channel count and rate together: for ogg at 44.1 kHz, stereo raises 32 to 64k and mono
// lowers 320 to 224k.
TEST(AudioConverterArguments, RatesAreFittedToTheEncoder) {
  // Sample rates are in Hz and bit rates in kbit/s, both as text, and either choice can be "copy"
  // instead. An empty expected list means that the option is left out of the command.
  const struct {
    const char* name;
    QString format;
    QString inputRate;
    int channels;
    QString bitrate;
    QString sampleRate;
    QStringList bitrateArgs;
    QStringList sampleRateArgs;
  } cases[] = {
      {"chosen values the encoder takes", "mp3", "44100", 2, "192", "44100", {"-b:a", "192k"}, {"-ar", "44100"}},
      // "Same as input" is the source's bit rate (a WAV's 1411 kbit/s) as near as the encoder takes it.
      {"copy keeps the rate and the bit rate", "mp3", "44100", 2, "copy", "copy", {"-b:a", "320k"}, {}},
      {"mp3 writes nothing above 48 kHz", "mp3", "44100", 2, "320", "96000", {"-b:a", "320k"}, {"-ar", "48000"}},
      {"opus writes 48 kHz", "opus", "44100", 2, "128", "22050", {"-b:a", "128k"}, {"-ar", "48000"}},
      {"opus mono tops out at 256k", "opus", "48000", 1, "320", "copy", {"-b:a", "256k"}, {}},
      {"copy of a rate wma cannot write", "wma", "96000", 2, "copy", "copy", {"-b:a", "320k"}, {"-ar", "48000"}},
      {"vorbis mono at 44.1 kHz tops out at 224k", "ogg", "44100", 1, "320", "copy", {"-b:a", "224k"}, {}},
      {"vorbis stereo starts at 64k", "ogg", "44100", 2, "32", "copy", {"-b:a", "64k"}, {}},
      {"vorbis takes no bit rate above 48 kHz", "ogg", "96000", 2, "128", "copy", {}, {}},
      {"dts stereo at 48 kHz needs 320k", "dts", "48000", 2, "128", "copy", {"-b:a", "320k"}, {}},
      {"ac3 at 22.05 kHz goes to 32 kHz", "ac3", "44100", 2, "copy", "22050", {"-b:a", "320k"}, {"-ar", "32000"}},
      {"lossless formats keep any value", "flac", "44100", 2, "96", "192000", {"-b:a", "96k"}, {"-ar", "192000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row has a source of 1411200 bit/s, so a "copy" bit rate starts from 1411 and comes down
    // to 320k in the mp3, wma and ac3 rows.
    auto input = fakeInput("/in/a.wav", "1411200", c.inputRate, "1.0", c.channels);
    // With a "copy" sample rate the input's own rate sets the bit rate limits, which is why ogg
    // from a 96000 Hz source gets no -b:a. If the encoder cannot write that rate, "copy" still
    // yields an -ar, as in the wma row.
    const auto args = AudioConverterTasks::suitedArguments(input->mediaInformation, c.format, c.bitrate, c.sampleRate);
    EXPECT_EQ(args.bitrate, c.bitrateArgs);
    EXPECT_EQ(args.sampleRate, c.sampleRateArgs);
  }
}

TEST(AudioEncoderRules, OfferedSampleRatesFollowTheEncoders) {
  EXPECT_EQ(AudioEncoderRules::sampleRateKeys("opus"), QStringList({"copy", "48000"}));
  EXPECT_EQ(AudioEncoderRules::sampleRateKeys("mp3"), QStringList({"copy", "22050", "32000", "44100", "48000"}));
  EXPECT_EQ(AudioEncoderRules::sampleRateKeys("ac3"), QStringList({"copy", "32000", "44100", "48000"}));
  EXPECT_EQ(AudioEncoderRules::sampleRateKeys("aac").last(), "96000");
  EXPECT_EQ(AudioEncoderRules::sampleRateKeys("flac").size(), 9);
  // A key that the format does not offer is replaced by one that it does, in either direction:
  // 96000 drops to 48000 for mp3, 22050 rises to 48000 for opus. "copy" passes through.
  EXPECT_EQ(AudioEncoderRules::offeredSampleRateKey("mp3", "96000"), "48000");
  EXPECT_EQ(AudioEncoderRules::offeredSampleRateKey("opus", "22050"), "48000");
  EXPECT_EQ(AudioEncoderRules::offeredSampleRateKey("mp3", "copy"), "copy");
  // ffmpeg marks its DTS encoder as experimental and runs it only with -strict -2.
  EXPECT_TRUE(AudioEncoderRules::isExperimental("dts"));
  EXPECT_FALSE(AudioEncoderRules::isExperimental("mp3"));
}

// ---- Merger ----

TEST(AudioMergerArguments, TwoWholeInputsJoinAndATrimmedSecondOfThreeIsCut) {
  // The second file has both the higher bit rate and the higher sample rate, so "copy" for both
  // yields 320k and 48000. The length is the sum of the inputs, 60 + 60 = 120.0.
  auto a = fakeInput("/in/a.mp3", "128000", "44100", "60.000000");
  auto b = fakeInput("/in/b.mp3", "320000", "48000", "60.000000");
  const AudioMergerTasks::InputList two{a, b};
  EXPECT_EQ(AudioMergerTasks::_getFFmpegCommand(two, "/in/merged_file_(1).mp3", "copy", "copy",
                                                AudioMergerTasks::totalDuration(two)),
            QStringList({"-i", "/in/a.mp3", "-i", "/in/b.mp3", "-filter_complex", "[0:a][1:a]concat=n=2:v=0:a=1[outa]",
                         "-map", "[outa]", "-b:a", "320k", "-ar", "48000", "-t", "120.0", "/in/merged_file_(1).mp3"}));

  auto c = fakeInput("/in/c.mp3");
  // The list "two" points at this same input, so its command has to be checked before the trim is
  // set.
  b->audioMergerOptions.start = 10s;
  b->audioMergerOptions.end = 20s;
  const AudioMergerTasks::InputList three{a, b, c};
  const QStringList args =
      AudioMergerTasks::_getFFmpegCommand(three, "/o.mp3", "copy", "copy", AudioMergerTasks::totalDuration(three));
  // The untrimmed first input takes two entries, -i and its path, so the second input's arguments
  // begin at index 2. Its -ss and -to must come before its own -i, or they would apply to another
  // file.
  EXPECT_EQ(args.mid(2, 6), QStringList({"-ss", "0:00:10.000000", "-to", "0:00:20.000000", "-i", "/in/b.mp3"}));
  EXPECT_TRUE(args.contains("[0:a][1:a][2:a]concat=n=3:v=0:a=1[outa]"));
  // A trimmed input counts with its cut length: 60 + (20 - 10) + 60 = 130 s, where the last 60 is
  // fakeInput's default duration.
  EXPECT_EQ(AudioMergerTasks::totalDuration(three), 130s);
}

// When the counts differ, every input first passes through aformat with the highest count, so that
// concat joins parts of one layout; the [partN] labels carry the results over. With equal counts
// the inputs go straight into concat. The pairs 1, 2 and 2, 1 give the same graph, so the order of
// the files does not decide the count.
TEST(AudioMergerArguments, TheMergeKeepsTheMostChannelsAmongTheInputs) {
  const QString sameGraph = "[0:a][1:a]concat=n=2:v=0:a=1[outa]";
  const QString toStereo =
      "[0:a]aformat=channel_layouts=2c[part0];[1:a]aformat=channel_layouts=2c[part1];[part0][part1]"
      "concat=n=2:v=0:a=1[outa]";
  const QString toSix =
      "[0:a]aformat=channel_layouts=6c[part0];[1:a]aformat=channel_layouts=6c[part1];[part0][part1]"
      "concat=n=2:v=0:a=1[outa]";
  const struct {
    int first;
    int second;
    QString graph;
  } cases[] = {{1, 2, toStereo}, {2, 1, toStereo}, {1, 6, toSix}, {1, 1, sameGraph}, {2, 2, sameGraph}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("%1 then %2").arg(c.first).arg(c.second).toStdString());
    const AudioMergerTasks::InputList inputs{fakeInput("/in/a.wav", "128000", "44100", "1.0", c.first),
                                             fakeInput("/in/b.wav", "128000", "44100", "1.0", c.second)};
    EXPECT_EQ(AudioMergerTasks::mostChannels(inputs), std::max(c.first, c.second));
    const QStringList args = AudioMergerTasks::_getFFmpegCommand(inputs, "/o.wav", "copy", "copy", 2s, "wav");
    // If the option were missing, indexOf would give -1 and this would read entry 0, which does
    // not match a graph, so the check still fails as it should.
    EXPECT_EQ(args.value(args.indexOf("-filter_complex") + 1), c.graph);
  }
}

TEST(AudioMergerArguments, CopyTakesTheHighestInputValues) {
  auto low = fakeInput("/in/a.mp3", "96000", "22050");
  auto high = fakeInput("/in/b.mp3", "256000", "44100");
  const AudioMergerTasks::InputList inputs{low, high};
  // The sample rate comes before the bit rate in this call, the reverse of the converter's
  // suitedArguments; the call with "192" below shows it. Both are strings, so swapping them would
  // still compile.
  const QStringList copy = AudioMergerTasks::_getFFmpegCommand(inputs, "/o.mp3", "copy", "copy", 2s, "mp3");
  EXPECT_EQ(copy.mid(copy.indexOf("-b:a"), 4), QStringList({"-b:a", "256k", "-ar", "44100"}));
  const QStringList chosen = AudioMergerTasks::_getFFmpegCommand(inputs, "/o.mp3", "copy", "192", 2s, "mp3");
  EXPECT_EQ(chosen.mid(chosen.indexOf("-b:a"), 2), QStringList({"-b:a", "192k"}));
  // Inputs hold bits per second, while this result is in kbit/s: 256000 becomes 256. Sample rates
  // stay in Hz.
  EXPECT_EQ(AudioMergerTasks::highestBitrateKbps(inputs), 256);
  EXPECT_EQ(AudioMergerTasks::highestSampleRate(inputs), 44100);
}

TEST(AudioMergerArguments, AutoIsFittedToTheEncoderAndDtsIsAllowed) {
  auto wav = fakeInput("/in/a.wav", "1411200", "96000", "1.0", 2);
  const AudioMergerTasks::InputList inputs{wav};
  // Vorbis takes no bit rate at 96 kHz, and Auto's 1411k is left to the encoder.
  const QStringList ogg = AudioMergerTasks::_getFFmpegCommand(inputs, "/o.ogg", "copy", "copy", 1s, "ogg");
  EXPECT_FALSE(ogg.contains("-b:a"));
  EXPECT_EQ(ogg.mid(ogg.indexOf("-ar"), 2), QStringList({"-ar", "96000"}));
  // Both source values are above what mp3 takes, so 1411 comes down to 320k and 96000 to 48000.
  const QStringList mp3 = AudioMergerTasks::_getFFmpegCommand(inputs, "/o.mp3", "copy", "copy", 1s, "mp3");
  EXPECT_EQ(mp3.mid(mp3.indexOf("-b:a"), 4), QStringList({"-b:a", "320k", "-ar", "48000"}));
  const QStringList dts = AudioMergerTasks::_getFFmpegCommand(inputs, "/o.dts", "copy", "copy", 1s, "dts");
  EXPECT_EQ(dts.mid(dts.indexOf("-strict"), 2), QStringList({"-strict", "-2"}));
  const QStringList alac = AudioMergerTasks::_getFFmpegCommand(inputs, "/o.m4a", "copy", "copy", 1s, "alac");
  EXPECT_EQ(alac.mid(alac.indexOf("-c:a"), 2), QStringList({"-c:a", "alac"}));
  // No input tells a rate: nothing rather than 0.
  auto bare = fakeInput("/in/x.mp3", "", "0", "1.0");
  const QStringList none = AudioMergerTasks::_getFFmpegCommand({bare}, "/o.mp3", "copy", "copy", 1s, "mp3");
  EXPECT_FALSE(none.contains("-ar"));
  EXPECT_FALSE(none.contains("-b:a"));
}

// The target is a gap counted before the file is taken out, so it can equal the list's size.
// Moving 0 to 3 removes the first file and inserts it at 3 - 1 = 2, giving b, c, a; moving 2 to 0
// needs no correction. A source row outside the list leaves the order unchanged.
TEST(AudioMergerReorder, TheMovedFileGoesInAtItsNewPlaceLessOneWhenItMovedDown) {
  auto a = fakeInput("/a.mp3");
  auto b = fakeInput("/b.mp3");
  auto c = fakeInput("/c.mp3");
  const struct {
    int from;
    int to;
    AudioMergerTasks::InputList order;
  } cases[] = {
      {0, 3, {b, c, a}},  // the first dragged to the end
      {2, 0, {c, a, b}}, {1, 1, {a, b, c}}, {0, 2, {b, a, c}}, {5, 0, {a, b, c}},  // no such row
  };
  for (const auto& cs : cases) {
    // Shared pointers compare by address, so the result must hold the very same inputs, not equal
    // copies.
    EXPECT_EQ(AudioMergerTasks::reordered({a, b, c}, cs.from, cs.to), cs.order) << cs.from << "->" << cs.to;
  }
}

// ---- Metadata ----

TEST(AudioMetadataArguments, TheThreeFormsKeepTheFilesOtherTags) {
  // One input goes through the three artwork states in turn: not set, the word "removed", and a
  // picture's path. The title stays set throughout, and -c copy keeps the streams from being
  // encoded again.
  auto input = fakeInput("/music/song.mp3");
  input->audioMetadataOptions.title = "song";
  EXPECT_EQ(AudioMetadataTasks::_getCommand(*input, "/music/song_(1).mp3"),
            QStringList({"-i", "/music/song.mp3", "-y", "-metadata", "title=song", "-c", "copy", "-flush_packets", "0",
                         "/music/song_(1).mp3"}));

  // This word is a marker, not a path. -map 0:a then selects just the audio streams, which drops
  // an embedded picture.
  input->audioMetadataOptions.artworkPath = "removed";
  EXPECT_EQ(AudioMetadataTasks::_getCommand(*input, "/o.mp3"),
            QStringList({"-i", "/music/song.mp3", "-y", "-map", "0:a", "-metadata", "title=song", "-c", "copy",
                         "-flush_packets", "0", "/o.mp3"}));

  // The picture becomes a second input, taken in by -map 1, and the attached_pic disposition marks
  // it as cover art instead of an ordinary video stream.
  input->audioMetadataOptions.artworkPath = "/pictures/cover.jpg";
  EXPECT_EQ(
      AudioMetadataTasks::_getCommand(*input, "/o.mp3"),
      QStringList({"-i", "/music/song.mp3", "-i", "/pictures/cover.jpg", "-y", "-map", "0:a", "-map", "1", "-metadata",
                   "title=song", "-c", "copy", "-disposition:v", "attached_pic", "-flush_packets", "0", "/o.mp3"}));
}

TEST(AudioMetadataArguments, TagsGoByTheirStandardNamesAndCountsWithTheirTotalWhenSet) {
  auto input = fakeInput("/music/song.flac");
  // A reference into the input, so the fields set after the first command reach the second one.
  AudioMetadataOptions& o = input->audioMetadataOptions;
  o.album = "";
  o.year = "2024";
  o.tcm = "Clara";
  o.comment = "c";
  o.track = "3";
  const QStringList withoutTotal = AudioMetadataTasks::_getCommand(*input, "/o.flac");
  // Without a total the number stands alone, with no slash; the filter also shows that the tag is
  // written just once.
  EXPECT_EQ(withoutTotal.filter("track="), QStringList({"track=3"}));
  EXPECT_TRUE(withoutTotal.contains("album="));
  EXPECT_TRUE(withoutTotal.contains("date=2024"));
  EXPECT_TRUE(withoutTotal.contains("composer=Clara"));
  o.totalTrackNo = "12";
  o.tpaDiskNo = "1";
  o.tpaTotalDisks = "2";
  const QStringList args = AudioMetadataTasks::_getCommand(*input, "/o.flac");
  // The comment tag directly precedes the track and disc tags, so it serves as the anchor for the
  // four entries after it. With totals set they read 3/12 and 1/2.
  const int comment = static_cast<int>(args.indexOf("comment=c"));
  EXPECT_EQ(args.mid(comment + 1, 4), QStringList({"-metadata", "track=3/12", "-metadata", "disc=1/2"}));
}

// Ogg keeps its tags with the stream, so each one is also written with -metadata:s:a. Although an
// artwork path is set, the command has no second input, -map or -disposition.
TEST(AudioMetadataArguments, OggTagsAlsoGoOnTheStreamAndNoPictureIsAttached) {
  auto input = fakeInput("/music/song.ogg");
  input->audioMetadataOptions.title = "T";
  input->audioMetadataOptions.artworkPath = "/pictures/cover.jpg";
  EXPECT_EQ(AudioMetadataTasks::_getCommand(*input, "/o.ogg"),
            QStringList({"-i", "/music/song.ogg", "-y", "-metadata", "title=T", "-metadata:s:a", "title=T", "-c",
                         "copy", "-flush_packets", "0", "/o.ogg"}));
  // The upper-case extension shows that letter case does not matter.
  EXPECT_TRUE(AudioMetadataTasks::canCarryArtwork("/a/b.MP3"));
  EXPECT_TRUE(AudioMetadataTasks::canCarryArtwork("/a/b.m4a"));
  EXPECT_TRUE(AudioMetadataTasks::canCarryArtwork("/a/b.flac"));
  for (const char* path : {"/a.ogg", "/a.opus", "/a.wav", "/a.aac", "/a.aiff", "/a.wma", "/a.mka"}) {
    EXPECT_FALSE(AudioMetadataTasks::canCarryArtwork(path)) << path;
  }
  EXPECT_EQ(AudioMetadataTasks::artworkRefusedText("/a/b.ogg"),
            "OGG files cannot hold artwork; only MP3, M4A and FLAC files can.");
}

}  // namespace
