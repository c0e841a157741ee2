#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "providers/tools/video/flip_rotate_tasks.h"
#include "providers/tools/video/gif_maker_tasks.h"
#include "providers/tools/video/video_change_speed_tasks.h"
#include "providers/tools/video/video_compressor_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "providers/tools/video/video_merger_tasks.h"
#include "providers/tools/video/video_resizer_tasks.h"
#include "support/camera_media.h"
#include "support/media_fixtures.h"
#include "support/phone_media.h"
#include "utils/task_helper/video_stream.h"
#include "utils/value_tables.h"
#include "video/video_test_support.h"

// What the re-encoding tools make of the pictures phones, camcorders and broadcasts record: HDR
// clips, interlaced fields nobody labelled, and the times and keyframes of what comes out.
namespace {

using fixtures::runFfmpeg;
using video_test::probe;
using video_test::probedInput;

using SourceCommand = std::function<QStringList(const InputVideo&, const QString&)>;

QTemporaryDir& sourcePictureFolder() {
  static QTemporaryDir dir;
  return dir;
}

// Each source made once per process, by its key.
const QString& sourcePictureMade(const std::string& key, const std::function<QString()>& make) {
  static std::map<std::string, QString>* made = new std::map<std::string, QString>;
  auto found = made->find(key);
  if (found == made->end()) found = made->emplace(key, make()).first;
  return found->second;
}

QStringList compressCommand(const InputVideo& input, const QString& out) {
  return VideoCompressorTasks::_getCommand(input, out, "23",
                                           VideoCompressorTasks::bitrateCeiling(input.mediaInformation),
                                           VideoCompressorTasks::isWebmOutput(out));
}

QStringList mergeOneCommand(const InputVideo& input, const QString& out) {
  const InputVideoList inputs{std::make_shared<InputVideo>(input)};
  return VideoMergerTasks::_getFFmpegCommand(inputs, out, VideoMergerTasks::frameSizeOf(inputs, "copy"), "#000000",
                                             "Auto", VideoMergerTasks::expectedDuration(inputs));
}

// ---- High dynamic range: mapped where the output cannot carry it, kept where it can ----

const QString& highRangeSource(const QString& transfer) {
  return sourcePictureMade("range_" + transfer.toStdString(), [&] {
    return fixtures::highRangePhoneClip(sourcePictureFolder().path(),
                                        transfer == "smpte2084" ? "pq_phone.mov" : "hlg_phone.mp4", transfer,
                                        QSize(160, 90));
  });
}

struct RangeRow {
  const char* name;
  QString transfer;
  QString output;
  SourceCommand command;
};

void PrintTo(const RangeRow& row, std::ostream* out) { *out << row.name; }

std::vector<RangeRow> mappedRangeRows() {
  const SourceCommand gif = [](const InputVideo& input, const QString& out) {
    return GifMakerTasks::_getGifMakerCommand(input, out, GifMakerTasks::fpsFilter("10"),
                                              GifMakerTasks::scaleFilter("copy", input.mediaInformation));
  };
  const SourceCommand convert = [](const InputVideo& input, const QString& out) {
    return VideoConverterTasks::_getConvertCommand(input, out, "copy", "h264");
  };
  const SourceCommand resize = [](const InputVideo& input, const QString& out) {
    return VideoResizerTasks::_getFFmpegCommand(input, out, QSizeF(320, 180), "#000000", "Auto");
  };
  const SourceCommand flip = [](const InputVideo& input, const QString& out) {
    return FlipRotateTasks::_getFlipRotateCommand(input, out, 0, false, true);
  };
  const SourceCommand speed = [](const InputVideo& input, const QString& out) {
    return VideoChangeSpeedTasks::_getChangeSpeed(input, out, "2x");
  };
  std::vector<RangeRow> rows;
  for (const char* transfer : {"smpte2084", "arib-std-b67"}) {
    const bool pq = QString(transfer) == "smpte2084";
    rows.push_back({pq ? "pq_gif_maker" : "hlg_gif_maker", transfer, "g.gif", gif});
    rows.push_back({pq ? "pq_compressor" : "hlg_compressor", transfer, "c.mov", compressCommand});
    rows.push_back({pq ? "pq_converter_h264" : "hlg_converter_h264", transfer, "v.mp4", convert});
    rows.push_back({pq ? "pq_resizer_avi" : "hlg_resizer_avi", transfer, "r.avi", resize});
    rows.push_back({pq ? "pq_flip_mp4" : "hlg_flip_mp4", transfer, "f.mp4", flip});
    rows.push_back({pq ? "pq_speed_mkv" : "hlg_speed_mkv", transfer, "s.mkv", speed});
    rows.push_back({pq ? "pq_merger" : "hlg_merger", transfer, "m.mp4", mergeOneCommand});
  }
  return rows;
}

// The mean level of the white and the grey card over the middle frame, in the gray decode.
std::pair<double, double> cardLevels(const QString& video) {
  const std::vector<QImage> frames = fixtures::grayFrames(video);
  if (frames.empty()) return {-1, -1};
  const QImage& frame = frames[frames.size() / 2];
  const int w = frame.width();
  const int h = frame.height();
  // Inside each card, clear of its edges (and of a resizer's bars above and below).
  const QRect white(w / 10, h * 2 / 5, w / 4, h / 5);
  const QRect grey(w * 13 / 20, h * 2 / 5, w / 4, h / 5);
  return {fixtures::meanGray(frame, white), fixtures::meanGray(frame, grey)};
}

class HighRangeSource : public ::testing::TestWithParam<RangeRow> {
 protected:
  QTemporaryDir dir;
};

// PQ and HLG code reference white at about 58 % and 75 % of the signal: written into an 8-bit
// output as they are, the white card showed at 146 of 255 and the picture washed out. Mapped to
// standard range, the white card shows near white and the grey card mid-grey.
TEST_P(HighRangeSource, IsMappedToStandardRangeWhereTheOutputIsEightBit) {
  const RangeRow& row = GetParam();
  const QString& source = highRangeSource(row.transfer);
  ASSERT_FALSE(source.isEmpty());
  const auto input = probedInput(source);
  ASSERT_TRUE(input->mediaInformation.firstVideoStream()->isHighDynamicRange());
  const auto [sourceWhite, sourceGrey] = cardLevels(source);
  ASSERT_LT(sourceWhite, 200);  // the coded level, read as if it were standard range

  const QString out = dir.filePath(row.output);
  QString log;
  ASSERT_TRUE(runFfmpeg(row.command(*input, out), &log)) << log.toStdString();
  const auto [white, grey] = cardLevels(out);
  EXPECT_GE(white, 205) << "the white card came out at " << white << " (source read as " << sourceWhite << ")";
  EXPECT_GE(grey, 100);
  EXPECT_LE(grey, 160);
  EXPECT_GT(white - grey, 70);
  const MediaInformation made = probe(out);
  ASSERT_NE(made.firstVideoStream(), nullptr);
  EXPECT_FALSE(made.firstVideoStream()->isHighDynamicRange())
      << made.firstVideoStream()->color_transfer.value_or("none").toStdString();
}

INSTANTIATE_TEST_SUITE_P(EightBitOutputs, HighRangeSource, ::testing::ValuesIn(mappedRangeRows()),
                         [](const ::testing::TestParamInfo<RangeRow>& info) { return info.param.name; });

struct KeptRangeRow {
  const char* name;
  QString transfer;
  QString output;
  QString codec;
};

void PrintTo(const KeptRangeRow& row, std::ostream* out) { *out << row.name; }

class HighRangeKept : public ::testing::TestWithParam<KeptRangeRow> {
 protected:
  QTemporaryDir dir;
};

// A 10-bit HEVC or VP9 output carries HDR: the picture stays as it was coded, with its tags.
TEST_P(HighRangeKept, KeepsItsTagsAndDepthWhereTheOutputCarriesThem) {
  const KeptRangeRow& row = GetParam();
  const QString& source = highRangeSource(row.transfer);
  ASSERT_FALSE(source.isEmpty());
  const auto input = probedInput(source);
  const QString out = dir.filePath(row.output);
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoConverterTasks::_getConvertCommand(*input, out, "copy", row.codec), &log))
      << log.toStdString();
  const MediaInformation made = probe(out);
  const VideoStream* video = made.firstVideoStream();
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->color_transfer.value_or("none"), row.transfer);
  EXPECT_EQ(video->color_primaries.value_or("none"), "bt2020");
  EXPECT_EQ(video->pix_fmt.value_or("none"), "yuv420p10le");
  // The coded white level stays where the source has it.
  EXPECT_NEAR(cardLevels(out).first, cardLevels(source).first, 6);
}

INSTANTIATE_TEST_SUITE_P(TenBitOutputs, HighRangeKept,
                         ::testing::Values(KeptRangeRow{"pq_h265_mkv", "smpte2084", "k.mkv", "h265"},
                                           KeptRangeRow{"hlg_h265_mp4", "arib-std-b67", "k.mp4", "h265"},
                                           KeptRangeRow{"pq_vp9_webm", "smpte2084", "k.webm", "vp9"}),
                         [](const ::testing::TestParamInfo<KeptRangeRow>& info) { return info.param.name; });

// ---- Interlaced fields without a label ----

struct UnlabelledFieldsRow {
  const char* name;
  bool dv;
  QString output;
  SourceCommand command;
  int frames;  // of the source and of the output
};

void PrintTo(const UnlabelledFieldsRow& row, std::ostream* out) { *out << row.name; }

const QString& unlabelledFieldsSource(bool dv) {
  return sourcePictureMade(dv ? "dv" : "broadcast", [dv] {
    return dv ? fixtures::dvTape(sourcePictureFolder().path(), "tape.avi", 1.0)
              : fixtures::unflaggedBroadcast(sourcePictureFolder().path(), "broadcast.mpg", QSize(720, 576), 2.0);
  });
}

class UnlabelledFields : public ::testing::TestWithParam<UnlabelledFieldsRow> {
 protected:
  QTemporaryDir dir;
};

// A PAL DV tape (bottom field first, no order ffprobe names) and a broadcast MPEG-2 whose frames
// carry no field flag: before, neither was woven, and idet found every output frame interlaced.
TEST_P(UnlabelledFields, AreWovenIntoProgressiveFrames) {
  const UnlabelledFieldsRow& row = GetParam();
  const QString& source = unlabelledFieldsSource(row.dv);
  ASSERT_FALSE(source.isEmpty());
  const fixtures::FieldLook before = fixtures::fieldLook(source);
  ASSERT_GT(before.interlaced, 4 * before.progressive);
  const auto input = probedInput(source);
  const VideoStream* video = input->mediaInformation.firstVideoStream();
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->isInterlaced());
  EXPECT_EQ(video->isTopFieldFirst(), !row.dv);

  const QString out = dir.filePath(row.output);
  QString log;
  ASSERT_TRUE(runFfmpeg(row.command(*input, out), &log)) << log.toStdString();
  const fixtures::FieldLook look = fixtures::fieldLook(out);
  // idet takes a few woven frames of the moving pattern for interlaced ones.
  EXPECT_GE(5 * look.progressive, 4 * (look.interlaced + look.progressive))
      << look.interlaced << " interlaced, " << look.progressive << " progressive";
  EXPECT_EQ(fixtures::decodedFrames(out), row.frames);
}

INSTANTIATE_TEST_SUITE_P(
    ReencodingTools, UnlabelledFields,
    ::testing::Values(UnlabelledFieldsRow{"broadcast_compressor", false, "c.mp4", compressCommand, 50},
                      UnlabelledFieldsRow{"dv_converter_h264", true, "v.mp4",
                                          [](const InputVideo& input, const QString& out) {
                                            return VideoConverterTasks::_getConvertCommand(input, out, "copy", "h264");
                                          },
                                          25},
                      UnlabelledFieldsRow{"dv_resizer", true, "r.mp4",
                                          [](const InputVideo& input, const QString& out) {
                                            return VideoResizerTasks::_getFFmpegCommand(input, out, QSizeF(720, 576),
                                                                                        "#000000", "Auto");
                                          },
                                          25},
                      UnlabelledFieldsRow{"broadcast_merger", false, "m.mp4", mergeOneCommand, 50}),
    [](const ::testing::TestParamInfo<UnlabelledFieldsRow>& info) { return info.param.name; });

// A progressive SD clip gets the reading and is found progressive: its picture is left as it is.
TEST(UnlabelledFieldsReading, LeavesAProgressiveClipProgressive) {
  const QString& clip = sourcePictureMade("progressive_sd", [] {
    return fixtures::ffmpegMade(sourcePictureFolder().path(), "progressive_sd.mp4",
                                {"-f", "lavfi", "-i", "testsrc=size=720x576:rate=25:duration=1", "-c:v", "libx264",
                                 "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
  });
  ASSERT_FALSE(clip.isEmpty());
  const auto input = probedInput(clip);
  EXPECT_FALSE(input->mediaInformation.firstVideoStream()->isInterlaced());
  EXPECT_FALSE(input->mediaInformation.firstVideoStream()->field_reading.has_value());
  EXPECT_FALSE(compressCommand(*input, "/o/c.mp4").join(' ').contains("bwdif"));
}

// ---- Times that rise in every container the converter offers ----

struct TimesRow {
  std::string name;
  QString rate;  // of the phone clip
  int sampleRate;
  QString format;
  QString codec;
};

void PrintTo(const TimesRow& row, std::ostream* out) { *out << row.name; }

std::vector<TimesRow> timesRows() {
  std::vector<TimesRow> rows;
  // A 15 fps phone clip with 8 kHz mono sound into every pair the converter offers.
  for (const auto& [key, format] : videoFormatValues()) {
    if (format.value == "copy") continue;
    for (const QString& codec : VideoConverterTasks::codecsForFormat(format.value)) {
      rows.push_back({"phone_15fps_to_" + format.value.toStdString() + "_" + codec.toStdString(), "15", 8000,
                      format.value, codec});
    }
  }
  // Rates and sounds whose encoder's lead falls half a frame off: 60 fps under 44.1 kHz MP3, film
  // rate under 48 kHz AAC.
  rows.push_back({"phone_60fps_44k_to_flv_h264", "60", 44100, "flv", "h264"});
  rows.push_back({"film_rate_48k_to_mkv_h264", "24000/1001", 48000, "mkv", "h264"});
  return rows;
}

class ConvertedTimes : public ::testing::TestWithParam<TimesRow> {
 protected:
  QTemporaryDir dir;
};

// Converted, a 15 fps phone clip's FLV reported "non monotonically increasing dts" frame after
// frame on decoding: the sound's priming moved the picture half a frame off its frame grid.
TEST_P(ConvertedTimes, DecodeWithoutAnError) {
  const TimesRow& row = GetParam();
  const QString& clip =
      sourcePictureMade("times_" + row.rate.toStdString() + "_" + std::to_string(row.sampleRate), [&] {
        return fixtures::phone3gpClip(
            sourcePictureFolder().path(),
            QStringLiteral("phone_%1_%2.3gp").arg(QString(row.rate).replace('/', '_')).arg(row.sampleRate), row.rate,
            row.sampleRate, QSize(128, 96), 1.0);
      });
  ASSERT_FALSE(clip.isEmpty());
  const auto input = probedInput(clip);
  const QString out = dir.filePath("converted." + row.format);
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoConverterTasks::_getConvertCommand(*input, out, "copy", row.codec), &log))
      << log.toStdString();
  EXPECT_EQ(fixtures::decodeErrors(out).toStdString(), "");
  // Every frame kept (the sound moves, never the picture's frames).
  EXPECT_EQ(fixtures::videoPackets(out), fixtures::videoPackets(clip));
}

INSTANTIATE_TEST_SUITE_P(OfferedContainers, ConvertedTimes, ::testing::ValuesIn(timesRows()),
                         [](const ::testing::TestParamInfo<TimesRow>& info) { return info.param.name; });

// The speed tool's FLV of the same phone clip at its own speed: the sound is aligned in its graph.
TEST(SpeedChangedTimes, DecodeWithoutAnError) {
  QTemporaryDir dir;
  const QString clip = fixtures::phone3gpClip(dir.path(), "phone.3gp", "15", 8000, QSize(128, 96), 1.0);
  ASSERT_FALSE(clip.isEmpty());
  const auto input = probedInput(clip);
  const QString out = dir.filePath("speed.flv");
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoChangeSpeedTasks::_getChangeSpeed(*input, out, "1x"), &log)) << log.toStdString();
  EXPECT_EQ(fixtures::decodeErrors(out).toStdString(), "");
}

// ---- Keyframes to seek from ----

struct KeyframeRow {
  const char* name;
  QString output;
  SourceCommand command;
};

void PrintTo(const KeyframeRow& row, std::ostream* out) { *out << row.name; }

class SeekableOutput : public ::testing::TestWithParam<KeyframeRow> {
 protected:
  QTemporaryDir dir;
};

// Every re-encoded output has a key frame at least every two seconds, and a seek into it shows a
// picture. Before, x264's own spacing left one key frame in the six seconds.
TEST_P(SeekableOutput, HasAKeyFrameEveryTwoSeconds) {
  const KeyframeRow& row = GetParam();
  const QString& source = sourcePictureMade("six_seconds", [] {
    return fixtures::mpeg2ProgramStream(sourcePictureFolder().path(), "six.mpg", 6.0, QSize(160, 90));
  });
  ASSERT_FALSE(source.isEmpty());
  const auto input = probedInput(source);
  const QString out = dir.filePath(row.output);
  QString log;
  ASSERT_TRUE(runFfmpeg(row.command(*input, out), &log)) << log.toStdString();
  const std::vector<double> keys = fixtures::keyFrameTimes(out);
  ASSERT_FALSE(keys.empty());
  const double start = keys.front();
  double last = start;
  for (const double key : keys) {
    EXPECT_LE(key - last, 2.05) << "from " << last << " to " << key;
    last = key;
  }
  EXPECT_GE(last - start, 3.9);
  EXPECT_EQ(fixtures::decodeErrors(out).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    ReencodingTools, SeekableOutput,
    ::testing::Values(KeyframeRow{"compressor_mp4", "c.mp4", compressCommand},
                      KeyframeRow{"converter_h265_mkv", "v.mkv",
                                  [](const InputVideo& input, const QString& out) {
                                    return VideoConverterTasks::_getConvertCommand(input, out, "copy", "h265");
                                  }},
                      KeyframeRow{"converter_vp9_webm", "v.webm",
                                  [](const InputVideo& input, const QString& out) {
                                    return VideoConverterTasks::_getConvertCommand(input, out, "copy", "vp9");
                                  }},
                      KeyframeRow{"resizer_mov", "r.mov",
                                  [](const InputVideo& input, const QString& out) {
                                    return VideoResizerTasks::_getFFmpegCommand(input, out, QSizeF(320, 180), "#000000",
                                                                                "Auto");
                                  }},
                      KeyframeRow{"flip_mkv", "f.mkv",
                                  [](const InputVideo& input, const QString& out) {
                                    return FlipRotateTasks::_getFlipRotateCommand(input, out, 90, false, false);
                                  }},
                      KeyframeRow{"speed_half_mp4", "s.mp4",
                                  [](const InputVideo& input, const QString& out) {
                                    return VideoChangeSpeedTasks::_getChangeSpeed(input, out, "0.5x");
                                  }},
                      KeyframeRow{"merger_mp4", "m.mp4", mergeOneCommand}),
    [](const ::testing::TestParamInfo<KeyframeRow>& info) { return info.param.name; });

// The compressor keeps an .mpg input's name no more: H.264 in an MPEG program stream is what its
// players do not look for. The output is an MP4, and a seek to 0.78 s shows a picture.
TEST(SeekableCompressedMpg, BecomesAnMp4ThatShowsAPictureAfterASeek) {
  QTemporaryDir dir;
  const QString source = fixtures::mpeg2ProgramStream(dir.path(), "recording.mpg", 6.0, QSize(160, 90));
  ASSERT_FALSE(source.isEmpty());
  const auto input = probedInput(source);
  EXPECT_EQ(VideoCompressorTasks::namingFormat("copy", input->mediaInformation), "mp4");
  const QString out = dir.filePath("recording.mp4");
  QString log;
  ASSERT_TRUE(runFfmpeg(compressCommand(*input, out), &log)) << log.toStdString();
  const QString still = dir.filePath("seek.png");
  ASSERT_TRUE(
      fixtures::runTool("/usr/bin/ffmpeg", {"-v", "error", "-y", "-ss", "0.78", "-i", out, "-frames:v", "1", still}));
  const QImage picture(still);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(160, 90));
}

}  // namespace
