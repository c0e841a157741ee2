/*
 * Checks how MediaInformation turns an ffprobe report into a record, what it derives from it, and
 * what it writes back as JSON. Reports come from two sources: media files generated and probed for
 * the ProbedMedia tests, and small hand-made ones put together by report() and the helpers beside
 * it. Both go through fromJson(), after which the tests look at the accessors, the label and value
 * rows, the output of toJson(), or the path carried by a JsonReadError. The ProbedMedia tests
 * share one temporary directory for the length of the suite, so the file names used in them must
 * differ.
 */
#include "utils/task_helper/media_information.h"

#include <cstdint>
#include <optional>

#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "models/media_kind.h"
#include "records/probe_json.h"
#include "support/media_fixtures.h"

using json_read::JsonReadError;
using records_test::keysOf;
using records_test::probeJson;

namespace {

// The directory belongs to the suite, not to a single test. Prefixes such as "rt_", "k_" and
// "kind_" keep one test's song.mp3 from landing on another's; give a new test a prefix of its own.
class ProbedMedia : public ::testing::Test {
 protected:
  // GoogleTest calls this once, before the first test of the suite, so the tests may use dir
  // without checking it.
  static void SetUpTestSuite() { dir = new QTemporaryDir(); }
  static void TearDownTestSuite() {
    // Destroying a QTemporaryDir removes the directory with the media in it, so no path made from
    // it may be used after the suite ends.
    delete dir;
    dir = nullptr;
  }
  static QTemporaryDir* dir;
};

// A static data member that is not inline needs this one definition outside the class;
// SetUpTestSuite fills it in later.
QTemporaryDir* ProbedMedia::dir = nullptr;

// A minimal report with one stream of each listed kind, for the hand-made cases.
Json report(Json streams, Json format = nullptr) {
  // Null stands for "use the usual format", so a null format cannot be passed through here. Tests
  // that need a report without the key erase it from the result.
  if (format.is_null()) {
    // Duration, start time and bit rate are left out on purpose:
    // AbsentDurationGivesZeroAndNoDurationRow relies on this default having no duration.
    format = Json::parse(R"({"filename": "/tmp/clip.mp4", "format_name": "mov,mp4", "format_long_name": "QuickTime / MOV",
                             "size": "1000"})");
  }
  Json r = Json::object();
  r["streams"] = std::move(streams);
  // The list may be empty but the key must be there, since a report without "chapters" is refused.
  r["chapters"] = Json::array();
  r["format"] = std::move(format);
  return r;
}

// Holds just a codec, a kind and a size. Optional keys such as "pix_fmt" are absent, which the
// tests for null values and missing rows count on, so adding one here changes their results.
Json videoStreamJson(int index = 0) {
  Json s = Json::parse(R"({"codec_name": "h264", "codec_long_name": "H.264", "codec_type": "video",
                           "width": 1920, "height": 1080})");
  s["index"] = index;
  return s;
}

// The default index follows the video stream's 0, so the two helpers can be combined without a
// clash. The sample rate is text while the channel count is a number; the reader refuses a channel
// count given as text.
Json audioStreamJson(int index = 1) {
  Json s = Json::parse(R"({"codec_name": "aac", "codec_long_name": "AAC", "codec_type": "audio",
                           "sample_rate": "44100", "channels": 2, "channel_layout": "stereo"})");
  s["index"] = index;
  return s;
}

// Replaces or adds one key of the usual format. The value goes in with the type it has, so a test
// can also plant a wrong one, such as the number 12.5 where the duration should be text.
Json formatWith(const char* key, Json value) {
  Json f = Json::parse(R"({"filename": "/tmp/clip.mp4", "format_name": "mov,mp4", "format_long_name": "QuickTime / MOV",
                           "size": "1000"})");
  f[key] = std::move(value);
  return f;
}

// Keeps the order and any repeated label, so comparing the result checks which rows exist and in
// what sequence.
QStringList labels(const LabelledList& rows) {
  QStringList out;
  for (const auto& [label, value] : rows) out << label;
  return out;
}

// Gives the value of the first row with this label.
QVariant valueOf(const LabelledList& rows, const QString& label) {
  for (const auto& [l, value] : rows) {
    if (l == label) return value;
  }
  // A marker text, not an invalid QVariant, because a row may itself hold an invalid value. The
  // bitrate test tells the two apart by this: an invalid result means that the row was found.
  return QVariant(QStringLiteral("<no row>"));
}

}  // namespace

TEST_F(ProbedMedia, VideoWithToneReadsBothStreamsAndDerivedFacts) {
  const QString path = fixtures::videoWithTone(dir->path(), "pattern.mp4", 2.0, QSize(320, 240));
  const MediaInformation info = MediaInformation::fromJson(probeJson(path));

  EXPECT_TRUE(info.hasVideo());
  EXPECT_TRUE(info.hasAudio());
  EXPECT_FALSE(info.hasSubtitle());
  EXPECT_EQ(info.videoCount(), 1);
  EXPECT_EQ(info.audioCount(), 1);
  EXPECT_EQ(info.resolution(), QStringLiteral("320 x 240"));
  EXPECT_EQ(info.resolutionSize(), QSizeF(320, 240));
  EXPECT_EQ(info.sampleRate(), 44100);
  EXPECT_EQ(info.audioSampleRateString(), QStringLiteral("44.1 kHz"));
  // The duration counts microseconds: 2 s is 2e6, and the margin of 1e5 allows a tenth of a second
  // for a file that does not come out exactly as long as requested.
  EXPECT_NEAR(static_cast<double>(info.duration().count()), 2e6, 1e5);
  EXPECT_EQ(info.durationString(), "00:02");
  EXPECT_EQ(info.fileExtension(), "mp4");
  EXPECT_EQ(info.fileSize(), QFileInfo(path).size());
  EXPECT_TRUE(info.bitrate().has_value());
  EXPECT_EQ(info.videoStreams.at(0).codec_name, "h264");
  EXPECT_EQ(info.videoStreams.at(0).r_frame_rate, QStringLiteral("25/1"));
  // The number given to at() counts within one kind, starting from 0, while index is the stream's
  // place in the file. The first audio stream therefore has key 0 and index 1, after the video.
  EXPECT_EQ(info.audioStreams.at(0).index, 1);
  EXPECT_EQ(info.fileFormatInfo.tags.value("major_brand", ""), "isom");
  // The whole list is compared, so a new, missing or moved row in formatInfoList() shows up here.
  EXPECT_EQ(labels(info.formatInfoList()),
            QStringList({"duration", "file size", "format name", "format long name", "start time", "bitrate",
                         "no of streams"}));
  EXPECT_EQ(valueOf(info.formatInfoList(), "start time"), QVariant(QStringLiteral("00:00")));
  EXPECT_EQ(valueOf(info.formatInfoList(), "no of streams").toInt(), 2);
}

TEST_F(ProbedMedia, EveryFixtureRoundTripsThroughItsOwnJson) {
  // The files differ in which streams they hold: sound and picture together or alone, a cover,
  // subtitles, a data stream and a still image. Together they exercise more optional fields than
  // one file could.
  const QString paths[] = {
      fixtures::videoWithTone(dir->path(), "rt_tone.mp4"),
      fixtures::videoOnly(dir->path(), "rt_silent.mp4"),
      fixtures::audioOnly(dir->path(), "rt_tone.mp3"),
      fixtures::audioOnly(dir->path(), "rt_tone.wav"),
      fixtures::mp3WithCover(dir->path(), "rt_song.mp3"),
      fixtures::videoWithSubtitle(dir->path(), "rt_subtitled.mkv"),
      fixtures::videoWithDataStream(dir->path(), "rt_data.mov"),
      fixtures::stillImage(dir->path(), "rt_still.png"),
  };
  for (const QString& path : paths) {
    const MediaInformation info = MediaInformation::fromJson(probeJson(path));
    const Json written = info.toJson();
    const MediaInformation again = MediaInformation::fromJson(written);
    EXPECT_EQ(again, info) << path.toStdString();
    // Equal records do not prove equal text. Comparing the dumps also catches a change in key
    // order or in how a value is written on the second pass.
    EXPECT_EQ(again.toJson().dump(), written.dump()) << path.toStdString();
    // Written text parses back to the same record too (nothing depends on in-memory types).
    EXPECT_EQ(MediaInformation::fromJson(Json::parse(written.dump())), info) << path.toStdString();
  }
}

TEST_F(ProbedMedia, KindsOfStreamsAreSortedAndOthersSkipped) {
  const struct {
    QString path;
    int video, audio, subtitle;
  } cases[] = {
      {fixtures::videoOnly(dir->path(), "k_silent.mp4"), 1, 0, 0},
      {fixtures::audioOnly(dir->path(), "k_tone.mp3"), 0, 1, 0},
      {fixtures::mp3WithCover(dir->path(), "k_song.mp3"), 1, 1, 0},  // the cover is a video stream
      {fixtures::videoWithSubtitle(dir->path(), "k_subtitled.mkv"), 1, 1, 1},
      {fixtures::videoWithDataStream(dir->path(), "k_data.mov"), 1, 0, 0},  // timecode data skipped
      {fixtures::stillImage(dir->path(), "k_still.png"), 1, 0, 0},
  };
  for (const auto& c : cases) {
    const MediaInformation info = MediaInformation::fromJson(probeJson(c.path));
    EXPECT_EQ(info.videoCount(), c.video) << c.path.toStdString();
    EXPECT_EQ(info.audioCount(), c.audio) << c.path.toStdString();
    EXPECT_EQ(info.subtitleCount(), c.subtitle) << c.path.toStdString();
    // The row must agree with the sum of the three counts, so a skipped stream may not slip into
    // it: the file with timecode data shows 1.
    EXPECT_EQ(valueOf(info.formatInfoList(), "no of streams").toInt(), c.video + c.audio + c.subtitle);
  }
}

// What a file is to the tools comes from its streams: sound alone in a video container is
// audio, a cover beside sound is no video (in an MP3, an Ogg comment or an MP4), and the mark of
// a cover survives the record's JSON.
TEST_F(ProbedMedia, AFileIsTheKindItsStreamsAre) {
  const struct {
    QString path;
    std::optional<InputKind> kind;
  } cases[] = {
      {fixtures::opusInWebm(dir->path(), "kind_opus.webm"), InputKind::audio},
      {fixtures::videoWithTone(dir->path(), "kind_clip.webm", 0.5, QSize(64, 48)), InputKind::video},
      {fixtures::audioOnly(dir->path(), "kind_voice.mp4", 0.5), InputKind::audio},
      {fixtures::mp3WithCover(dir->path(), "kind_song.mp3", 0.5), InputKind::audio},
      {fixtures::vorbisWithCover(dir->path(), "kind_song.ogg", 0.5), InputKind::audio},
      {fixtures::videoWithCover(dir->path(), "kind_covered.mp4", 0.5), InputKind::video},
      {fixtures::videoOnly(dir->path(), "kind_silent.mp4", 0.5), InputKind::video},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const MediaInformation info = MediaInformation::fromJson(probeJson(c.path));
    // The kind cannot be taken from the number of video streams alone. An MP3 with a cover has a
    // videoCount() of 1, as the test above shows, and yet has to come out as audio.
    EXPECT_EQ(MediaKind::of(info), c.kind);
    EXPECT_EQ(MediaKind::of(MediaInformation::fromJson(info.toJson())), c.kind);
  }
  // A report without streams (ffprobe's for a text file named .mp3), and a picture of no length.
  Json nothing = report(Json::array());
  EXPECT_EQ(MediaKind::of(MediaInformation::fromJson(nothing)), std::nullopt);
  Json still = report(Json::array({videoStreamJson(0)}));
  // The duration is present and readable but zero. A video stream without any length is not enough
  // to make the file a video.
  still["format"]["duration"] = "0.000000";
  EXPECT_EQ(MediaKind::of(MediaInformation::fromJson(still)), std::nullopt);
}

TEST_F(ProbedMedia, DataStreamBesideVideoAndAudioIsNotCounted) {
  Json streams = Json::array({videoStreamJson(0), audioStreamJson(1)});
  // This entry has no codec_name, a key whose absence makes a subtitle stream fail. Its kind must
  // therefore be looked at, and the entry passed over, before stream fields are demanded.
  streams.push_back(Json::parse(R"({"index": 2, "codec_type": "data", "codec_tag_string": "tmcd"})"));
  const MediaInformation info = MediaInformation::fromJson(report(streams));
  EXPECT_EQ(valueOf(info.formatInfoList(), "no of streams").toInt(), 2);
}

TEST_F(ProbedMedia, AudioOnlyFileHasNoVideoFacts) {
  const MediaInformation info = MediaInformation::fromJson(probeJson(fixtures::audioOnly(dir->path(), "a.mp3")));
  EXPECT_FALSE(info.hasVideo());
  EXPECT_EQ(info.videoCount(), 0);
  // No video stream gives an absent value, not "0 x 0", so callers have to check before they use
  // it.
  EXPECT_FALSE(info.resolution().has_value());
  EXPECT_FALSE(info.resolutionSize().has_value());
  EXPECT_EQ(info.fileExtension(), "mp3");
}

TEST_F(ProbedMedia, SubtitleStreamKeepsItsCodecAndIndex) {
  const MediaInformation info =
      MediaInformation::fromJson(probeJson(fixtures::videoWithSubtitle(dir->path(), "s.mkv")));
  ASSERT_EQ(info.subtitleCount(), 1);
  EXPECT_EQ(info.subtitleStreams.at(0).codec_name, "subrip");
  // Video and sound come first in the file, hence index 2, though this is subtitle number 0 by its
  // key.
  EXPECT_EQ(info.subtitleStreams.at(0).index, 2);
  EXPECT_EQ(labels(info.subtitleStreams.at(0).infoList()),
            QStringList({"index", "codec name", "codec long name", "codec type", "start pts"}));
}

TEST(MediaInformationJson, StreamsInterleavedInTheReportComeBackGroupedByKind) {
  // The audio stream comes first here, the reverse of the order in which the record writes the
  // kinds.
  Json streams = Json::array({audioStreamJson(0), videoStreamJson(1)});
  const MediaInformation info = MediaInformation::fromJson(report(streams));
  ASSERT_EQ(info.videoStreams.size(), 1u);
  ASSERT_EQ(info.audioStreams.size(), 1u);
  EXPECT_EQ(info.videoStreams.at(0).index, 1);
  EXPECT_EQ(info.audioStreams.at(0).index, 0);
  const Json written = info.toJson();
  // Position in the written list follows the kind, not the index: the audio stream with index 0
  // comes second. Code that needs the original place must read "index".
  EXPECT_EQ(written["streams"][0]["codec_type"], "video");
  EXPECT_EQ(written["streams"][1]["codec_type"], "audio");
}

TEST(MediaInformationJson, EveryPartWritesEveryKeyInOrder) {
  Json streams = Json::array({videoStreamJson(0), audioStreamJson(1)});
  streams.push_back(Json::parse(R"({"index": 2, "codec_name": "subrip", "codec_long_name": "SubRip",
                                    "codec_type": "subtitle"})"));
  Json r = report(streams);
  // The chapter's time_base is given but is not part of the record, so it is missing from the keys
  // expected below.
  r["chapters"] = Json::parse(R"([{"id": 1, "start": 0, "end": 1000, "time_base": "1/1000"}])");
  const Json j = MediaInformation::fromJson(r).toJson();

  using Keys = std::vector<std::string>;
  // report() puts "streams" first and "format" last. The order expected here is thus the writer's
  // own and not a copy of the input's.
  EXPECT_EQ(keysOf(j), Keys({"format", "streams", "chapters"}));
  EXPECT_EQ(keysOf(j["format"]), Keys({"filename", "format_name", "format_long_name", "start_time", "duration",
                                       "size", "bit_rate", "probe_score", "tags"}));
  EXPECT_EQ(keysOf(j["streams"][0]),
            Keys({"index", "codec_name", "codec_long_name", "codec_type", "width", "height", "sample_aspect_ratio",
                  "display_aspect_ratio", "pix_fmt", "field_order", "start_pts", "tags", "r_frame_rate",
                  "avg_frame_rate", "side_data_list"}));
  EXPECT_EQ(keysOf(j["streams"][1]),
            Keys({"index", "codec_name", "codec_long_name", "codec_type", "sample_fmt", "sample_rate", "channels",
                  "channel_layout", "start_pts", "duration_ts", "bit_rate", "tags"}));
  EXPECT_EQ(keysOf(j["streams"][2]), Keys({"index", "codec_name", "codec_long_name", "codec_type", "start_pts",
                                           "duration_ts", "tags"}));
  EXPECT_EQ(keysOf(j["chapters"][0]), Keys({"id", "start", "end", "tags"}));
  // Absent values are written as null, never left out.
  EXPECT_TRUE(j["format"]["duration"].is_null());
  // The stream was read without this key and still gets it on writing, so a reader of the written
  // JSON can rely on finding it.
  EXPECT_TRUE(j["streams"][0]["pix_fmt"].is_null());
  EXPECT_TRUE(j["chapters"][0]["tags"].is_null());
}

// The colour tags and the field reading come back as they were read, and a record made before
// they were read keeps its shape.
TEST(MediaInformationJson, ColourTagsAndTheFieldReadingGoBackOnlyWhenKnown) {
  // smpte2084 is the PQ transfer curve used for HDR video. The field reading "bb" has to come out
  // as interlaced with the bottom field first.
  Json hdr = videoStreamJson(0);
  hdr["color_transfer"] = "smpte2084";
  hdr["color_primaries"] = "bt2020";
  hdr["color_space"] = "bt2020nc";
  hdr["field_reading"] = "bb";
  const MediaInformation read = MediaInformation::fromJson(report(Json::array({hdr})));
  const VideoStream* video = read.firstVideoStream();
  // An assertion that ends the test, because the lines after it dereference the pointer.
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->isHighDynamicRange());
  EXPECT_TRUE(video->isInterlaced());
  EXPECT_FALSE(video->isTopFieldFirst());
  EXPECT_EQ(MediaInformation::fromJson(read.toJson()), read);
  EXPECT_EQ(read.toJson()["streams"][0]["color_transfer"], "smpte2084");

  const MediaInformation plain = MediaInformation::fromJson(report(Json::array({videoStreamJson(0)})));
  // Unlike "pix_fmt", which is written as null when absent, these keys are left out altogether.
  EXPECT_FALSE(plain.toJson()["streams"][0].contains("color_transfer"));
  EXPECT_FALSE(plain.toJson()["streams"][0].contains("field_reading"));
  EXPECT_FALSE(plain.firstVideoStream()->isHighDynamicRange());
  EXPECT_FALSE(plain.firstVideoStream()->isInterlaced());
}

TEST(MediaInformationJson, TheEmptyInformationIsEmptyAndWritesProbeScoreZero) {
  const MediaInformation empty;
  EXPECT_EQ(empty.fileSize(), 0);
  EXPECT_EQ(empty.fileSizeString(), "0 B");
  EXPECT_EQ(empty.duration().count(), 0);
  EXPECT_EQ(empty.fileExtension(), "");
  EXPECT_EQ(empty.videoCount() + empty.audioCount() + empty.subtitleCount(), 0);
  // Compares the complete text. Text fields start as "", optional ones as null, and the probe
  // score as the number 0, in the fixed key order.
  EXPECT_EQ(empty.toJson().dump(),
            R"({"format":{"filename":"","format_name":"","format_long_name":"","start_time":null,"duration":null,)"
            R"("size":"","bit_rate":null,"probe_score":0,"tags":null},"streams":[],"chapters":[]})");
  // The empty size must be accepted on the way back: the key is required, but its text need not be
  // a number, and fileSize() then gives 0.
  EXPECT_EQ(MediaInformation::fromJson(empty.toJson()), empty);
}

// The rounding to whole milliseconds has to happen inside duration(). The cast in the loop merely
// cuts off: "12.3456" kept as 12345600 microseconds would give 12345, not the 12346 expected. Half
// a millisecond, "0.0005", goes up to 1, and "0.0004" falls to 0. Exponents are read too, so "1e1"
// is ten seconds, while text that is no number gives 0.
TEST(MediaInformationDerived, DurationRoundsHalvesAwayFromZeroOnTheDecimalText) {
  const struct {
    const char* text;
    long long ms;
  } cases[] = {
      {"12.3456", 12346}, {"0.0005", 1},   {"0.0004", 0}, {"12.3455", 12346},  // a double would say 12345
      {"2.000000", 2000}, {"abc", 0},       {"1e1", 10000},
  };
  for (const auto& c : cases) {
    const MediaInformation info = MediaInformation::fromJson(report(Json::array(), formatWith("duration", c.text)));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(info.duration()).count(), c.ms) << c.text;
  }
  const MediaInformation info = MediaInformation::fromJson(report(Json::array(), formatWith("duration", "12.3456")));
  EXPECT_EQ(info.durationString(), "00:12");
}

TEST(MediaInformationDerived, ANegativeOrAbsurdlyLongDurationCountsAsUnreadable) {
  // The limit is 30 * 24 * 3600 = 2592000 s and belongs to the accepted range; one millisecond
  // more gives 0. Longer values are dropped, not cut down to the limit.
  const struct {
    const char* text;
    long long ms;
  } cases[] = {
      {"2592000", 2592000000LL},  // thirty days: the longest kept
      {"2592000.001", 0},
      {"-5", 0},
      {"9300000000000000", 0},  // overflowed on the way to microseconds
      {"1e300", 0},
  };
  for (const auto& c : cases) {
    const MediaInformation info = MediaInformation::fromJson(report(Json::array(), formatWith("duration", c.text)));
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(info.duration()).count(), c.ms) << c.text;
  }
}

TEST(MediaInformationJson, StreamNumbersOutsideTheirRangeRefuseTheReport) {
  // These numbers are refused and not clamped. 9300000000000000 would fit a 64-bit integer, so the
  // range for ticks is narrower than the type: times a thousand it is 9.3e18, above the maximum of
  // about 9.22e18. The lower end is tried with the negative audio length.
  const struct {
    const char* name;
    Json stream;
    const char* key;
    Json value;
  } cases[] = {
      {"negative width", videoStreamJson(), "width", -1},
      {"height beyond an int", videoStreamJson(), "height", 3000000000LL},
      {"index above the signed range", videoStreamJson(), "index", 18446744073709551615ULL},
      {"video start ticks", videoStreamJson(), "start_pts", 9300000000000000LL},
      {"audio start ticks", audioStreamJson(), "start_pts", 9300000000000000LL},
      {"audio length in ticks", audioStreamJson(), "duration_ts", -9300000000000000LL},
  };
  for (const auto& c : cases) {
    // The cases are const, so the bad value goes into a copy.
    Json stream = c.stream;
    stream[c.key] = c.value;
    EXPECT_THROW(MediaInformation::fromJson(report(Json::array({stream}))), json_read::JsonReadError) << c.name;
  }
  // The same keys within range read as before.
  Json fine = audioStreamJson();
  // 8589934592 is 2 to the power of 33, more than 32 bits hold. Tick counts need a 64-bit field,
  // while a height of 3000000000 is already refused.
  fine["start_pts"] = 8589934592LL;
  EXPECT_EQ(MediaInformation::fromJson(report(Json::array({fine}))).audioStreams.at(0).start_pts, 8589934592LL);
}

TEST(MediaInformationJson, AChapterEndingBeforeItStartsRefusesTheReport) {
  // An end equal to the start is accepted, as 1000..1000 shows. For -5..-6 the error names the
  // end, so the negative start is not what the reader objects to.
  const struct {
    std::int64_t start, end;
    bool read;
  } cases[] = {{1000, 999, false}, {0, -1, false}, {-5, -6, false}, {1000, 1000, true}, {0, 1000, true}};
  for (const auto& c : cases) {
    Json r = report(Json::array());
    r["chapters"] = Json::array({Json{{"id", 1}, {"start", c.start}, {"end", c.end}}});
    if (c.read) {
      EXPECT_EQ(MediaInformation::fromJson(r).chapters.at(0).end, c.end) << c.start << ".." << c.end;
      continue;
    }
    try {
      MediaInformation::fromJson(r);
      // Reached only if nothing was thrown; without it a report wrongly accepted would pass
      // unnoticed.
      ADD_FAILURE() << c.start << ".." << c.end << " was read";
    } catch (const JsonReadError& e) {
      EXPECT_EQ(e.path(), "chapters[0].end");
    }
  }
}

TEST(MediaInformationDerived, AbsentDurationGivesZeroAndNoDurationRow) {
  const MediaInformation info = MediaInformation::fromJson(report(Json::array()));
  EXPECT_EQ(info.duration().count(), 0);
  // With a duration present that row comes first, so finding the file size here shows that the row
  // was dropped.
  EXPECT_EQ(info.formatInfoList().front().first, "file size");
}

TEST(MediaInformationDerived, BitrateTextsAreReadLeniently) {
  const MediaInformation small = MediaInformation::fromJson(report(Json::array(), formatWith("bit_rate", "999")));
  EXPECT_EQ(small.bitrate(), 999);
  // Whole kilobits are shown with the rest cut off: 999 / 1000 is 0, with no rounding up to 1.
  EXPECT_EQ(small.bitrateString(), QStringLiteral("0 kbps"));

  const MediaInformation bad = MediaInformation::fromJson(report(Json::array(), formatWith("bit_rate", "fast")));
  EXPECT_FALSE(bad.bitrate().has_value());
  EXPECT_FALSE(bad.bitrateString().has_value());
  const QVariant row = valueOf(bad.formatInfoList(), "bitrate");
  // The marker from valueOf() is a valid QVariant, so this fails if the row itself is missing. An
  // unreadable bit rate keeps its row, while an absent duration loses its own.
  EXPECT_FALSE(row.isValid()) << "the row is there, its value absent";
}

TEST(MediaInformationDerived, SizeThatIsNotAWholeNumberOfAtLeastZeroGivesZero) {
  // A fraction is not cut to 12, and the twenty-digit number, larger than a signed 64-bit integer
  // can hold, is not clamped. Both give 0 like the negative size.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"12.5", 0}, {"-5", 0}, {"99999999999999999999", 0}, {"1536", 1536}};
  for (const auto& [size, bytes] : cases) {
    const MediaInformation info = MediaInformation::fromJson(report(Json::array(), formatWith("size", size)));
    EXPECT_EQ(info.fileSize(), bytes) << size;
  }
}

// A negative rate is no rate at all: it reads as unknown, as a missing one does.
TEST(MediaInformationDerived, SampleRatesReadAsTheRateMenusNameThem) {
  // The text is the rate divided by 1000 without trailing zeros: 22050 gives 22.05 and 48000 gives
  // 48. The two accessors differ on bad input: "abc" has no number at all and a negative rate has
  // 0, yet both are shown as "0 kHz".
  const struct {
    const char* rate;
    const char* text;
    std::optional<std::int64_t> hertz;
  } cases[] = {
      {"44100", "44.1 kHz", 44100},   {"22050", "22.05 kHz", 22050}, {"48000", "48 kHz", 48000},
      {"8000", "8 kHz", 8000},        {"11025", "11.025 kHz", 11025}, {"176400", "176.4 kHz", 176400},
      {"500", "0.5 kHz", 500},        {"abc", "0 kHz", std::nullopt}, {"-8000", "0 kHz", 0},
      {"-1", "0 kHz", 0},             {"0", "0 kHz", 0},
  };
  for (const auto& c : cases) {
    Json audio = audioStreamJson(0);
    audio["sample_rate"] = c.rate;
    const MediaInformation info = MediaInformation::fromJson(report(Json::array({audio})));
    EXPECT_EQ(info.audioSampleRateString(), QString(c.text)) << c.rate;
    EXPECT_EQ(info.sampleRate(), c.hertz) << c.rate;
    // The row must use the same text as the accessor, and it stays in the list even when the rate
    // could not be read.
    EXPECT_EQ(valueOf(info.audioStreams.at(0).infoList(), "sample rate").toString(), QString(c.text)) << c.rate;
  }
}

TEST(MediaInformationDerived, AudioStreamWithoutSampleRateReadsZero) {
  Json audio = audioStreamJson(0);
  audio.erase("sample_rate");
  const MediaInformation info = MediaInformation::fromJson(report(Json::array({audio})));
  // The missing key is stored as the text "0", so sampleRate() gives 0 here and not the absent
  // value that unreadable text gives.
  EXPECT_EQ(info.audioStreams.at(0).sample_rate, "0");
  EXPECT_EQ(info.audioStreams.at(0).sampleRateString(), "0 kHz");
  EXPECT_EQ(info.sampleRate(), 0);
}

TEST(MediaInformationDerived, FileExtensionComesFromTheLastPathComponent) {
  // Only a dot in the last path component counts, and the last such dot decides: "/a.b/clip" has
  // no extension, "clip.tar.MKV" has "MKV" with its case kept. A leading dot counts as well, so
  // ".hidden" gives "hidden".
  const struct {
    const char* filename;
    const char* extension;
  } cases[] = {
      {"/a/clip.mp4", "mp4"}, {"/a/clip.tar.MKV", "MKV"}, {"/a.b/clip", ""}, {"clip", ""},
      {"", ""},               {"/a/.hidden", "hidden"},  {"/a/clip.", ""},  {"clip.mov", "mov"},
  };
  for (const auto& c : cases) {
    const MediaInformation info = MediaInformation::fromJson(report(Json::array(), formatWith("filename", c.filename)));
    EXPECT_EQ(info.fileExtension(), c.extension) << c.filename;
  }
}

TEST(MediaInformationDerived, StreamInfoListsShowPresentFieldsInOrder) {
  Json video = videoStreamJson(0);
  video["pix_fmt"] = "yuv420p";
  video["start_pts"] = 90000;
  // Of the two frame rates just the average is set, so the list below has a row for it and none
  // for r_frame_rate.
  video["avg_frame_rate"] = "30000/1001";
  const VideoStream v = VideoStream::fromJson(video);
  EXPECT_EQ(labels(v.infoList()), QStringList({"index", "codec name", "codec long name", "codec type", "resolution",
                                                "pixel format", "start pts", "avg frame rate"}));
  EXPECT_EQ(valueOf(v.infoList(), "resolution"), QVariant(QStringLiteral("1920 x 1080")));
  EXPECT_EQ(valueOf(v.infoList(), "start pts"), QVariant(QStringLiteral("01:30")));
  EXPECT_EQ(valueOf(v.infoList(), "index").toLongLong(), 0);

  Json audio = audioStreamJson(3);
  // Zero is a present value: the row has to appear, unlike the one for a key that is missing.
  audio["start_pts"] = 0;
  audio["bit_rate"] = "128000";
  audio["channel_layout"] = "5.1(side) back";
  const AudioStream a = AudioStream::fromJson(audio);
  EXPECT_EQ(labels(a.infoList()), QStringList({"index", "codec name", "codec long name", "codec type", "sample rate",
                                                "channels", "channel layout", "start pts", "bit rate"}));
  // The first letter of a word after a space is raised, so "back" becomes "Back", but "side" after
  // the parenthesis stays as it is.
  EXPECT_EQ(valueOf(a.infoList(), "channel layout"), QVariant(QStringLiteral("5.1(side) Back")));
  EXPECT_EQ(valueOf(a.infoList(), "start pts"), QVariant(QStringLiteral("0")));  // no time base: the bare count
  EXPECT_EQ(valueOf(a.infoList(), "bit rate"), QVariant(QStringLiteral("128 kbps")));
  EXPECT_EQ(valueOf(a.infoList(), "sample rate"), QVariant(QStringLiteral("44.1 kHz")));

  // Without a codec type, channels or layout those rows are gone. The sample rate row remains,
  // since a missing rate is stored as "0".
  Json bare = Json::parse(R"({"index": 0, "codec_name": "mp3", "codec_long_name": "MP3"})");
  const AudioStream b = AudioStream::fromJson(bare);
  // No bit rate (Matroska keeps none per stream): no row, never "0 kbps".
  EXPECT_EQ(labels(b.infoList()), QStringList({"index", "codec name", "codec long name", "sample rate"}));
}

TEST(MediaInformationDerived, AudioStreamTimesCountInTheStreamsTimeBase) {
  struct Case {
    const char* timeBase;
    std::int64_t durationTs;
    const char* shown;
  };
  // 5 s of audio: 220500 ticks at 1/44100, 70560000 at MP3's 1/14112000.
  const std::vector<Case> cases = {{"1/44100", 220500, "00:05"},
                                   {"1/14112000", 70560000, "00:05"},
                                   {"1/1000", 65000, "01:05"},
                                   {"", 220500, "220500"}};
  for (const Case& c : cases) {
    Json audio = audioStreamJson(1);
    audio["duration_ts"] = c.durationTs;
    // A case without a time base leaves the key out. The ticks cannot be turned into seconds then,
    // and the row shows the bare count, 220500. With 1/1000, 65000 ticks are 65 s, shown as
    // "01:05".
    if (*c.timeBase) audio["time_base"] = c.timeBase;
    const AudioStream a = AudioStream::fromJson(audio);
    EXPECT_EQ(valueOf(a.infoList(), "duration ts"), QVariant(QString::fromLatin1(c.shown))) << c.timeBase;
    EXPECT_EQ(AudioStream::fromJson(a.toJson()), a) << c.timeBase;
  }
}

TEST_F(ProbedMedia, AudioStreamRowsShowTheTrueLengthAndNoInventedBitRate) {
  // 5 s of MP3 (time base 1/14112000) once read as "03:40"; Matroska audio once as "0 kbps".
  const MediaInformation mp3 = MediaInformation::fromJson(probeJson(fixtures::audioOnly(dir->path(), "five.mp3", 5.0)));
  // The streams are held in a map, so begin()->second is the first one. It may be dereferenced
  // because an audio file has at least one audio stream.
  const LabelledList rows = mp3.audioStreams.begin()->second.infoList();
  EXPECT_EQ(valueOf(rows, "duration ts"), QVariant(QStringLiteral("00:05")));
  // The encoder decides the actual rate, so just the unit is checked.
  EXPECT_TRUE(valueOf(rows, "bit rate").toString().endsWith(" kbps"));
  const MediaInformation mka = MediaInformation::fromJson(probeJson(fixtures::audioOnly(dir->path(), "five.mka", 5.0)));
  EXPECT_FALSE(labels(mka.audioStreams.begin()->second.infoList()).contains("bit rate"));
}

TEST(MediaInformationStrict, MissingOrMistypedRequiredKeysFailNamingTheKey) {
  // Builds a report with one damaged stream. A null pointer skips its step, so a case can remove a
  // key, set one, or do both. The stream is taken by value, which leaves the caller's copy whole.
  const auto withStream = [](const char* remove, const char* key, Json value, Json stream) {
    if (remove) stream.erase(remove);
    if (key) stream[key] = std::move(value);
    return report(Json::array({std::move(stream)}));
  };
  Json noFormat = report(Json::array());
  // Erased afterwards because report() would replace a null format with the usual one.
  noFormat.erase("format");
  Json noStreams = report(Json::array());
  noStreams.erase("streams");
  Json noChapters = report(Json::array());
  noChapters.erase("chapters");
  Json formatNoSize = report(Json::array());
  formatNoSize["format"].erase("size");
  Json streamsNotList = report(Json::array());
  streamsNotList["streams"] = Json::object();
  Json badChapter = report(Json::array());
  badChapter["chapters"] = Json::parse(R"([{"id": 1, "start": "0", "end": 10}])");
  // The same length as the text "12.5" would be read; it is the JSON type that is refused.
  Json durationNumber = report(Json::array(), formatWith("duration", 12.5));

  // The path names the exact place: dots between keys, and the position in the list in brackets,
  // as in "streams[0].width". Types are checked strictly, so an index of 0.0 fails even though its
  // value is whole.
  const struct {
    const char* name;
    Json json;
    const char* path;
  } cases[] = {
      {"no format", noFormat, "format"},
      {"no streams", noStreams, "streams"},
      {"no chapters", noChapters, "chapters"},
      {"format without size", formatNoSize, "format.size"},
      {"video without width", withStream("width", nullptr, nullptr, videoStreamJson(0)), "streams[0].width"},
      {"width as text", withStream(nullptr, "width", "320", videoStreamJson(0)), "streams[0].width"},
      {"index as real", withStream(nullptr, "index", 0.0, videoStreamJson(0)), "streams[0].index"},
      {"subtitle without codec_name",
       Json(report(Json::parse(R"([{"index": 0, "codec_long_name": "x", "codec_type": "subtitle"}])"))),
       "streams[0].codec_name"},
      {"audio channels as text", withStream(nullptr, "channels", "2", audioStreamJson(0)), "streams[0].channels"},
      {"streams not a list", streamsNotList, "streams"},
      {"stream not a map", report(Json::array({42})), "streams[0]"},
      {"chapter start as text", badChapter, "chapters[0].start"},
      {"duration as a number", durationNumber, "format.duration"},
  };
  for (const auto& c : cases) {
    try {
      MediaInformation::fromJson(c.json);
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const JsonReadError& e) {
      EXPECT_EQ(e.path(), c.path) << c.name << ": " << e.what();
      // The message must contain the path too, so that a log showing no more than what() still
      // tells which key was wrong.
      EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
    }
  }
}

TEST(MediaInformationStrict, UnknownOrMissingStreamKindsAreSkipped) {
  Json streams = Json::array({videoStreamJson(0)});
  streams.push_back(Json::parse(R"({"index": 1, "codec_type": "attachment"})"));
  // Entries without a known kind may lack the other keys as well, and must not make the whole
  // report fail.
  streams.push_back(Json::parse(R"({"index": 2})"));
  streams.push_back(Json::parse(R"({"index": 3, "codec_type": "Video"})"));  // exact, case-sensitive
  const MediaInformation info = MediaInformation::fromJson(report(streams));
  EXPECT_EQ(info.videoCount(), 1);
  EXPECT_EQ(info.audioCount() + info.subtitleCount(), 0);
}

TEST(MediaInformationStrict, ATopLevelThatIsNotAMapFails) {
  // An empty list and a bare text must both give the reader's own error type, which callers can
  // catch, and not an exception from the JSON library.
  EXPECT_THROW(MediaInformation::fromJson(Json::array()), JsonReadError);
  EXPECT_THROW(MediaInformation::fromJson(Json("text")), JsonReadError);
}

// A phone's portrait video is stored landscape with a turn in its display matrix (older ffprobe
// also wrote a "rotate" tag): the size shown is the upright picture's, the stored one stays, and
// the turn survives the record's own JSON. Damaged turns are left out, never a failed probe.
TEST(MediaInformationJson, ARotationFlagShowsTheUprightSize) {
  // An odd number of quarter turns swaps the sides, so 1920 x 1080 at -90, 90 or 270 is shown as
  // 1080 x 1920, while a half turn leaves them. The angle is kept as given: -90 does not become
  // 270. When both sources exist the side data wins, so 180 beats the tag's 90 and the size stays
  // landscape.
  const struct {
    const char* name;
    const char* sideData;  // the stream's "side_data_list", or null
    const char* rotateTag;  // the "rotate" tag, or null
    std::optional<std::int64_t> rotation;
    const char* shown;
  } cases[] = {
      {"quarter turn", R"([{"side_data_type": "Display Matrix", "rotation": -90}])", nullptr, -90, "1080 x 1920"},
      {"other quarter", R"([{"side_data_type": "Display Matrix", "rotation": 90}])", nullptr, 90, "1080 x 1920"},
      {"three quarters", R"([{"side_data_type": "Display Matrix", "rotation": 270}])", nullptr, 270, "1080 x 1920"},
      {"half turn", R"([{"side_data_type": "Display Matrix", "rotation": -180}])", nullptr, -180, "1920 x 1080"},
      {"after other side data", R"([{"side_data_type": "CPB properties"}, {"rotation": 90}])", nullptr, 90,
       "1080 x 1920"},
      {"older tag", nullptr, "90", 90, "1080 x 1920"},
      {"matrix before tag", R"([{"rotation": 180}])", "90", 180, "1920 x 1080"},
      {"none", nullptr, nullptr, std::nullopt, "1920 x 1080"},
      {"turn of no number", R"([{"rotation": "ninety"}])", "ninety", std::nullopt, "1920 x 1080"},
      {"beyond a whole turn", R"([{"rotation": 1e9}])", nullptr, std::nullopt, "1920 x 1080"},
      {"list of another shape", R"({"rotation": 90})", nullptr, std::nullopt, "1920 x 1080"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json stream = videoStreamJson(0);
    // A null pointer leaves the key out of the stream, which is not the same as writing an empty
    // list.
    if (c.sideData) stream["side_data_list"] = Json::parse(c.sideData);
    if (c.rotateTag) stream["tags"] = Json{{"rotate", c.rotateTag}};
    const MediaInformation info = MediaInformation::fromJson(report(Json::array({stream})));
    const VideoStream& video = info.videoStreams.at(0);
    EXPECT_EQ(video.rotation, c.rotation);
    // The stored size must stay as coded whatever the turn; only the size shown changes.
    EXPECT_EQ(QSize(video.width, video.height), QSize(1920, 1080));
    EXPECT_EQ(info.resolution(), QString(c.shown));
    EXPECT_EQ(valueOf(video.infoList(), "resolution"), QVariant(QString(c.shown)));
    // The expected numbers come from the text of the case, so "1080 x 1920" also checks that
    // resolutionSize() swaps its sides and agrees with resolution().
    const QStringList sides = QString(c.shown).split(" x ");
    EXPECT_EQ(info.resolutionSize(), QSizeF(sides[0].toDouble(), sides[1].toDouble()));
    // Goes through text, so the turn has to be in the written JSON, also when it was first read
    // from the older tag.
    const MediaInformation again = MediaInformation::fromJson(Json::parse(info.toJson().dump()));
    EXPECT_EQ(again, info);
    EXPECT_EQ(again.resolution(), QString(c.shown));
  }
}
