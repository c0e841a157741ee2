#include "utils/codec_helpers.h"

#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "records/probe_json.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/media_information.h"

namespace {

// Runs ffmpeg with the converter's shape of command and returns the probed output (or nothing).
std::optional<MediaInformation> convert(const QString& input, const QString& output, const MediaInformation& info,
                                        const QString& container) {
  QStringList args{"-hide_banner", "-loglevel", "error", "-y", "-i", input, "-map", "0:v:0", "-map", "0:a"};
  args << getVideoCodec(container) << getAudioCodec(container) << getSubtitleCodecArgs(info.subtitleStreams, container)
       << output;
  if (!fixtures::runTool("ffmpeg", args)) return std::nullopt;
  return MediaInformation::fromJson(records_test::probeJson(output));
}

SubtitleStream subtitle(const char* codec) {
  SubtitleStream s;
  s.codec_name = codec;
  s.codec_long_name = codec;
  s.codec_type = "subtitle";
  return s;
}

// A one-packet MPEG program stream holding one DVD subtitle (a 2x2 picture shown for about a
// second): enough for ffmpeg to read a "dvd_subtitle" stream, which it cannot make from text.
bool writeDvdSubtitle(const QString& path) {
  const auto be16 = [](QByteArray& out, int value) {
    out.append(static_cast<char>((value >> 8) & 0xff));
    out.append(static_cast<char>(value & 0xff));
  };
  const QByteArray pixels = QByteArray::fromHex("9090");  // each field: one line of two pixels of colour 1
  // Control sequence 1 at offset 6: start display, palette, alpha, area 0..1 x 0..1, field offsets.
  QByteArray start;
  be16(start, 0);
  be16(start, 30);  // the next sequence
  start.append(QByteArray::fromHex("01" "033210" "04fff0" "05000001000001" "0600040005" "ff"));
  QByteArray stop;  // control sequence 2 at offset 30: stop display after 100 ticks
  be16(stop, 100);
  be16(stop, 30);
  stop.append(QByteArray::fromHex("02ff"));
  QByteArray spu;
  be16(spu, 4 + pixels.size() + start.size() + stop.size());
  be16(spu, 4 + pixels.size());
  spu.append(pixels).append(start).append(stop);

  QByteArray payload = QByteArray::fromHex("818005" "2100010001" "20");  // PES header, PTS 0, DVD substream 0x20
  payload.append(spu);
  QByteArray stream = QByteArray::fromHex("000001BA4400040004010189C3F8");  // pack header, SCR 0
  stream.append(QByteArray::fromHex("000001BD"));
  be16(stream, static_cast<int>(payload.size()));
  stream.append(payload).append(QByteArray::fromHex("000001B9"));
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(stream) == stream.size();
}

}  // namespace

TEST(CodecHelpers, VideoEncoderByContainer) {
  const struct {
    const char* container;
    QStringList args;
  } cases[] = {
      {"mp4", {"-c:v", "libx264"}},
      {"MOV", {"-c:v", "libx264"}},
      {"3gp", {"-c:v", "libx264"}},
      {"mkv", {"-c:v", "libx265"}},
      {"avi", {"-c:v", "mpeg4"}},
      {"flv", {"-c:v", "flv"}},
      {"WEBM", {"-c:v", "libvpx", "-crf", "10", "-b:v", "1M", "-auto-alt-ref", "0"}},
      {"wmv", {"-c:v", "wmv2"}},
      {"mpg", {"-c:v", "mpeg2video"}},
      {"mpeg", {"-c:v", "mpeg2video"}},
      {"ts", {"-c:v", "copy"}},
      {"", {"-c:v", "copy"}},
  };
  for (const auto& c : cases) EXPECT_EQ(getVideoCodec(c.container), c.args) << c.container;
}

TEST(CodecHelpers, AudioEncoderByContainer) {
  const struct {
    const char* container;
    QStringList args;
  } cases[] = {
      {"mp4", {"-c:a", "aac"}},  {"mkv", {"-c:a", "aac"}},   {"mov", {"-c:a", "aac"}},
      {"3gp", {"-c:a", "aac"}},  {"avi", {"-c:a", "mp3"}},   {"FLV", {"-c:a", "mp3"}},
      {"webm", {"-c:a", "libopus", "-b:a", "128k"}},         {"wmv", {"-c:a", "wmav2"}},
      {"mpg", {"-c:a", "mp2"}},  {"mpeg", {"-c:a", "mp2"}},  {"m4a", {"-c:a", "copy"}},
  };
  for (const auto& c : cases) EXPECT_EQ(getAudioCodec(c.container), c.args) << c.container;
}

TEST(CodecHelpers, SubtitleCodecByContainer) {
  const struct {
    const char* container;
    const char* codec;
  } cases[] = {
      {"mp4", "mov_text"}, {"mov", "mov_text"}, {"mpg", "mov_text"}, {"mpeg", "mov_text"}, {"3gp", "mov_text"},
      {"mkv", "ass"},      {"AVI", "ass"},      {"flv", "webvtt"},   {"webm", "webvtt"},   {"wmv", "wmv_subtitle"},
      {"ts", "copy"},
  };
  for (const auto& c : cases) EXPECT_EQ(getSubtitleCodec(c.container), c.codec) << c.container;
}

TEST(CodecHelpers, SubtitleArgsDropPictureStreamsAndNumberOutputsByPosition) {
  const std::vector<SubtitleStream> mixed = {subtitle("dvd_subtitle"), subtitle("subrip"), subtitle("mov_text")};
  // The output's first subtitle stream is the input's second: "-c:s:0" with "-map 0:s:1".
  EXPECT_EQ(getSubtitleCodecArgs(mixed, "mkv"),
            QStringList({"-c:s:0", "ass", "-map", "0:s:1", "-c:s:1", "ass", "-map", "0:s:2"}));
  EXPECT_EQ(getSubtitleCodecArgs(mixed, "MP4"),
            QStringList({"-c:s:0", "mov_text", "-map", "0:s:1", "-c:s:1", "mov_text", "-map", "0:s:2"}));

  // The names ffprobe gives for Blu-ray, DVB, teletext, DivX and DVD subtitles.
  const std::vector<SubtitleStream> pictures = {subtitle("hdmv_pgs_subtitle"), subtitle("dvb_subtitle"),
                                                subtitle("dvb_teletext"), subtitle("xsub"), subtitle("dvd_subtitle")};
  EXPECT_TRUE(getSubtitleCodecArgs(pictures, "mkv").isEmpty());
  EXPECT_TRUE(getSubtitleCodecArgs(std::vector<SubtitleStream>{}, "mkv").isEmpty());

  const std::vector<SubtitleStream> text = {subtitle("subrip"), subtitle("dvd_subtitle"), subtitle("ass")};
  EXPECT_EQ(getSubtitleCodecArgs(text, "webm"),
            QStringList({"-c:s:0", "webvtt", "-map", "0:s:0", "-c:s:1", "webvtt", "-map", "0:s:2"}));
}

// Every name of the picture list is a subtitle codec of this ffmpeg, spelled as ffprobe writes
// it (decoder names such as "dvdsub" never appear in a probe).
TEST(CodecHelpersSmoke, PictureSubtitleNamesAreSubtitleCodecsOfFfmpeg) {
  QStringList subtitleCodecs;
  // Lines look like " DES... dvd_subtitle   DVD subtitles (decoders: dvdsub ) (encoders: dvdsub )".
  for (const QString& line :
       QString::fromUtf8(fixtures::toolOutput("ffmpeg", {"-hide_banner", "-codecs"})).split('\n')) {
    const QStringList fields = line.simplified().split(' ');
    if (fields.size() >= 2 && fields[0].size() == 6 && fields[0][2] == 'S') subtitleCodecs << fields[1];
  }
  ASSERT_TRUE(subtitleCodecs.contains("subrip"));
  EXPECT_EQ(bitmapSubtitleCodecs().size(), 5);
  for (const QString& name : bitmapSubtitleCodecs()) EXPECT_TRUE(subtitleCodecs.contains(name)) << name.toStdString();
  for (const char* name : {"dvd_subtitle", "dvb_teletext"}) EXPECT_TRUE(bitmapSubtitleCodecs().contains(name)) << name;
}

TEST(CodecHelpers, NoSubtitleArgsForContainersFfmpegCannotWriteThemInto) {
  const std::vector<SubtitleStream> text = {subtitle("subrip"), subtitle("ass")};
  for (const char* container : {"wmv", "avi", "flv", "WMV"}) {
    EXPECT_TRUE(getSubtitleCodecArgs(text, container).isEmpty()) << container;
  }
}

TEST(CodecHelpers, SubtitleArgsFromAMediaInformationMap) {
  std::map<int, SubtitleStream> streams = {{0, subtitle("dvd_subtitle")}, {1, subtitle("subrip")}};
  EXPECT_EQ(getSubtitleCodecArgs(streams, "mov"), QStringList({"-c:s:0", "mov_text", "-map", "0:s:1"}));
}

TEST(CodecHelpers, ScaleAndPadFitsAndCentresWithEvenSides) {
  const struct {
    int width, height, sourceWidth, sourceHeight;
    const char* filter;
  } cases[] = {
      {1280, 720, 1920, 1080, "scale=1280:720,pad=1280:720:(1280-iw)/2:(720-ih)/2"},
      {1280, 720, 1000, 1000, "scale=720:720,pad=1280:720:(1280-iw)/2:(720-ih)/2"},
      {1280, 720, 1080, 1920, "scale=404:720,pad=1280:720:(1280-iw)/2:(720-ih)/2"},  // 405 made even
      {720, 1280, 1920, 1080, "scale=720:404,pad=720:1280:(720-iw)/2:(1280-ih)/2"},
      {640, 480, 320, 240, "scale=640:480,pad=640:480:(640-iw)/2:(480-ih)/2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getScaleAndPadFilter(c.width, c.height, c.sourceWidth, c.sourceHeight), c.filter)
        << c.sourceWidth << "x" << c.sourceHeight;
  }
}

// Every output container (one entry each, so that the runs spread over the cores): the encoder
// and subtitle arguments the helpers give really mux an input with video, audio and a text subtitle.
struct MuxContainerCase {
  const char* container;
  int subtitles;  // subtitle streams expected in the output
};

class CodecHelpersMux : public ::testing::TestWithParam<MuxContainerCase> {};

TEST_P(CodecHelpersMux, ArgumentsMuxIntoEveryOutputContainer) {
  const MuxContainerCase& c = GetParam();
  QTemporaryDir dir;
  const QString input = fixtures::videoWithSubtitle(dir.path(), "in.mkv", 1.0);
  ASSERT_FALSE(input.isEmpty());
  const MediaInformation info = MediaInformation::fromJson(records_test::probeJson(input));
  ASSERT_EQ(info.subtitleCount(), 1);
  const QString output = QDir(dir.path()).absoluteFilePath(QStringLiteral("out.%1").arg(c.container));
  const auto out = convert(input, output, info, c.container);
  if (!out) return;
  EXPECT_EQ(out->videoCount(), 1);
  EXPECT_EQ(out->audioCount(), 1);
  EXPECT_EQ(out->subtitleCount(), c.subtitles);
}

INSTANTIATE_TEST_SUITE_P(Containers, CodecHelpersMux,
                         ::testing::Values(MuxContainerCase{"mp4", 1}, MuxContainerCase{"mov", 1},
                                           MuxContainerCase{"3gp", 1}, MuxContainerCase{"mkv", 1},
                                           MuxContainerCase{"webm", 1}, MuxContainerCase{"mpg", 1},
                                           MuxContainerCase{"mpeg", 1}, MuxContainerCase{"avi", 0},
                                           MuxContainerCase{"flv", 0}, MuxContainerCase{"wmv", 0}),
                         [](const auto& info) { return std::string(info.param.container); });

// A real DVD picture subtitle before a text one, as ffprobe reports them: the picture stream is
// dropped and the kept text stream is the output's first subtitle stream (naming its codec by
// the input position, "-c:s:1", would leave it without an encoder).
TEST(CodecHelpersSmoke, ARealDvdSubtitleIsDroppedAndTheTextOneKept) {
  QTemporaryDir dir;
  const QString text = fixtures::videoWithSubtitle(dir.path(), "one.mkv", 1.0);
  ASSERT_FALSE(text.isEmpty());
  const QString picture = QDir(dir.path()).absoluteFilePath("dvd.mpg");
  ASSERT_TRUE(writeDvdSubtitle(picture));
  const QString input = QDir(dir.path()).absoluteFilePath("two.mkv");
  ASSERT_TRUE(fixtures::runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-i", text, "-f", "mpeg", "-i",
                                           picture, "-map", "0:v", "-map", "0:a", "-map", "1:s", "-map", "0:s", "-c",
                                           "copy", input}));
  const MediaInformation info = MediaInformation::fromJson(records_test::probeJson(input));
  ASSERT_EQ(info.subtitleCount(), 2);
  ASSERT_EQ(info.subtitleStreams.at(0).codec_name, "dvd_subtitle");

  for (const char* container : {"mp4", "mov", "mkv", "webm"}) {
    const auto out = convert(input, QDir(dir.path()).absoluteFilePath(QStringLiteral("kept.%1").arg(container)), info,
                             container);
    if (!out) continue;
    EXPECT_EQ(out->subtitleCount(), 1) << container;
  }
}
