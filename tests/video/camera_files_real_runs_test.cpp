#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QDir>
#include <QFileInfo>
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
#include "utils/task_helper/audio_stream.h"
#include "utils/task_helper/video_stream.h"
#include "video/video_test_support.h"

// Files as DVD recorders, camcorders and broadcast captures make them, through the tools'
// argument lists on the real ffmpeg, checked with ffprobe and by their decoded pixels.
namespace {

using fixtures::runFfmpeg;
using video_test::probe;
using video_test::probedInput;

QTemporaryDir& cameraSources() {
  static QTemporaryDir dir;
  return dir;
}

QSize cameraStoredSize(const MediaInformation& info) {
  const VideoStream* video = info.firstVideoStream();
  return video ? QSize(static_cast<int>(video->width), static_cast<int>(video->height)) : QSize();
}

// ---- Anamorphic video: stored pixels that are not square ----

struct AnamorphicShape {
  const char* name;
  QSize stored;
  QString sar;
  QSize shown;  // as the player shows it: the wider side widened
};

const std::vector<AnamorphicShape>& anamorphicShapes() {
  static const std::vector<AnamorphicShape> shapes{
      {"pal_wide", {360, 288}, "64:45", {512, 288}},
      {"ntsc_narrow", {352, 240}, "10:11", {352, 264}},
      {"ntsc_wide", {352, 240}, "40:33", {426, 240}},
  };
  return shapes;
}

// The disc clip of a shape (with a tone), made once for every case.
QString anamorphicSource(const AnamorphicShape& shape) {
  static std::map<std::string, QString>* made = new std::map<std::string, QString>;
  auto found = made->find(shape.name);
  if (found == made->end()) {
    const QString clip = fixtures::anamorphicDisc(cameraSources().path(), QString(shape.name) + ".mp4", shape.stored,
                                                  shape.sar, 1.0, true);
    found = made->emplace(shape.name, clip).first;
  }
  return found->second;
}

// The rows and the tools' pickers read the shown size; the history's stored record too.
TEST(AnamorphicVideoInfo, ShowsTheShownSize) {
  for (const AnamorphicShape& shape : anamorphicShapes()) {
    SCOPED_TRACE(shape.name);
    const QString clip = anamorphicSource(shape);
    ASSERT_FALSE(clip.isEmpty());
    const MediaInformation info = probe(clip);
    EXPECT_EQ(cameraStoredSize(info), shape.stored);
    const QString shown = QStringLiteral("%1 x %2").arg(shape.shown.width()).arg(shape.shown.height());
    EXPECT_EQ(info.resolution(), shown);
    EXPECT_EQ(MediaInformation::fromJson(info.toJson()).resolution(), shown);
  }
}

struct AnamorphicTool {
  const char* name;
  // Runs the tool on `clip` into a file in `dir`; answers the output and the size it must have.
  std::function<QString(const QString& clip, const QString& dir, QSize* expected)> run;
};

QString anamorphicRun(const QStringList& args, const QString& out) {
  QString log;
  EXPECT_TRUE(runFfmpeg(args, &log)) << log.toStdString();
  return out;
}

const std::vector<AnamorphicTool>& anamorphicTools() {
  static const std::vector<AnamorphicTool> tools{
      {"resizer_blur",
       [](const QString& clip, const QString& dir, QSize* expected) {
         *expected = QSize(320, 180);
         const QString out = dir + "/resized.mp4";
         return anamorphicRun(
             VideoResizerTasks::_getFFmpegCommand(*probedInput(clip), out, QSizeF(320, 180), "blur", "Auto"), out);
       }},
      {"resizer_colour",
       [](const QString& clip, const QString& dir, QSize* expected) {
         *expected = QSize(240, 240);
         const QString out = dir + "/resized.mkv";
         return anamorphicRun(
             VideoResizerTasks::_getFFmpegCommand(*probedInput(clip), out, QSizeF(240, 240), "#000000", "Auto"), out);
       }},
      {"merger_after_square_clip",
       [](const QString& clip, const QString& dir, QSize* expected) {
         static const QString square =
             fixtures::videoWithTone(cameraSources().path(), "square.mp4", 0.4, QSize(640, 360));
         const InputVideoList inputs{probedInput(square), probedInput(clip)};
         const QSizeF size = VideoMergerTasks::frameSizeOf(inputs, "copy");
         *expected = QSize(640, 360);
         const QString out = dir + "/merged.mp4";
         return anamorphicRun(VideoMergerTasks::_getFFmpegCommand(inputs, out, size, "#000000", "Auto",
                                                                  VideoMergerTasks::expectedDuration(inputs)),
                              out);
       }},
      {"gif_own_size",
       [](const QString& clip, const QString& dir, QSize* expected) {
         const auto input = probedInput(clip);
         *expected = input->mediaInformation.firstVideoStream()->displaySize();
         const QString out = dir + "/made.gif";
         return anamorphicRun(
             GifMakerTasks::_getGifMakerCommand(*input, out, GifMakerTasks::fpsFilter("5"),
                                                GifMakerTasks::scaleFilter("copy", input->mediaInformation)),
             out);
       }},
      {"gif_240p",
       [](const QString& clip, const QString& dir, QSize* expected) {
         const auto input = probedInput(clip);
         const QSize shown = input->mediaInformation.firstVideoStream()->displaySize();
         // As the preset makes a square picture: 240 lines, the width even.
         *expected = QSize(static_cast<int>(shown.width() * 240.0 / shown.height() / 2) * 2, 240);
         const QString out = dir + "/made.gif";
         return anamorphicRun(
             GifMakerTasks::_getGifMakerCommand(*input, out, GifMakerTasks::fpsFilter("5"),
                                                GifMakerTasks::scaleFilter("240p", input->mediaInformation)),
             out);
       }},
  };
  return tools;
}

struct AnamorphicRow {
  std::size_t shape;
  std::size_t tool;
};

void PrintTo(const AnamorphicRow& row, std::ostream* out) {
  *out << anamorphicShapes()[row.shape].name << " " << anamorphicTools()[row.tool].name;
}

std::vector<AnamorphicRow> anamorphicRows() {
  std::vector<AnamorphicRow> rows;
  for (std::size_t tool = 0; tool < anamorphicTools().size(); ++tool) {
    for (std::size_t shape = 0; shape < anamorphicShapes().size(); ++shape) rows.push_back({shape, tool});
  }
  return rows;
}

class AnamorphicVideo : public ::testing::TestWithParam<AnamorphicRow> {
 protected:
  QTemporaryDir dir;
};

// Each tool that scales, pads or merges fits the picture by the shape it shows and writes square
// pixels: the disc comes out round in the output's pixels, and the output shows the size asked.
// Before, the stored pixels were fitted as if square (an egg) or the source's ratio was copied
// onto the new frame (which then showed wider than asked).
TEST_P(AnamorphicVideo, KeepsTheShownShapeInSquarePixels) {
  const AnamorphicShape& shape = anamorphicShapes()[GetParam().shape];
  const QString clip = anamorphicSource(shape);
  ASSERT_FALSE(clip.isEmpty());
  QSize expected;
  const QString out = anamorphicTools()[GetParam().tool].run(clip, dir.path(), &expected);
  ASSERT_TRUE(QFileInfo(out).size() > 0);

  const MediaInformation made = probe(out);
  const VideoStream* video = made.firstVideoStream();
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->hasSquarePixels()) << video->sample_aspect_ratio.value_or("none").toStdString();
  EXPECT_EQ(cameraStoredSize(made), expected);
  EXPECT_EQ(video->displaySize(), expected);

  // The disc of the last frame (the merger's is the anamorphic clip's) is round.
  const std::vector<QImage> frames = fixtures::grayFrames(out);
  ASSERT_FALSE(frames.empty());
  const QRect disc = fixtures::brightArea(frames.back());
  ASSERT_FALSE(disc.isEmpty());
  EXPECT_LE(std::abs(disc.width() - disc.height()), std::max(3, disc.height() / 20))
      << disc.width() << " x " << disc.height();
}

INSTANTIATE_TEST_SUITE_P(EveryShapeEveryTool, AnamorphicVideo, ::testing::ValuesIn(anamorphicRows()),
                         [](const ::testing::TestParamInfo<AnamorphicRow>& info) {
                           return std::string(anamorphicTools()[info.param.tool].name) + "_" +
                                  anamorphicShapes()[info.param.shape].name;
                         });

// ---- A GIF from a clip of one frame or a few ----

struct FewFramesRow {
  const char* name;
  int frames;
  int rate;
  QString fps;
  QString preset;
};

void PrintTo(const FewFramesRow& row, std::ostream* out) { *out << row.name; }

class FewFramesGif : public ::testing::TestWithParam<FewFramesRow> {
 protected:
  QTemporaryDir dir;
};

// The GIF holds the frames the clip has. Before, a clip shorter than one GIF frame gave an empty
// file (ffmpeg's exit code 0) or a failed run.
TEST_P(FewFramesGif, HoldsTheFramesThereAre) {
  const FewFramesRow& row = GetParam();
  const QString clip = fixtures::fewFramesClip(dir.path(), QString(row.name) + ".mp4", row.frames, row.rate);
  ASSERT_FALSE(clip.isEmpty());
  const auto input = probedInput(clip);
  const QString out = dir.filePath("made.gif");
  QString log;
  ASSERT_TRUE(
      runFfmpeg(GifMakerTasks::_getGifMakerCommand(*input, out, GifMakerTasks::fpsFilter(row.fps),
                                                   GifMakerTasks::scaleFilter(row.preset, input->mediaInformation)),
                &log))
      << log.toStdString();
  ASSERT_GT(QFileInfo(out).size(), 0);
  const int frames = fixtures::decodedFrames(out);
  EXPECT_GE(frames, 1);
  EXPECT_LE(frames, row.frames);
  const QSize expected = row.preset == "copy" ? QSize(96, 64) : QSize(360, 240);
  EXPECT_EQ(cameraStoredSize(probe(out)), expected);
}

INSTANTIATE_TEST_SUITE_P(ShortClips, FewFramesGif,
                         ::testing::Values(FewFramesRow{"one_frame_at_25_to_10", 1, 25, "10", "copy"},
                                           FewFramesRow{"two_frames_at_50_to_10", 2, 50, "10", "240p"},
                                           FewFramesRow{"three_frames_at_60_to_7", 3, 60, "7", "copy"}),
                         [](const ::testing::TestParamInfo<FewFramesRow>& info) { return info.param.name; });

// ---- Sound that starts after the picture, under change speed ----

struct LateSoundRow {
  const char* name;
  QString speed;
  double factor;
  double offset;
};

void PrintTo(const LateSoundRow& row, std::ostream* out) { *out << row.name; }

class LateSoundSpeed : public ::testing::TestWithParam<LateSoundRow> {
 protected:
  QTemporaryDir dir;
};

// The sound's start moves with the picture's times: 2 s in at 2x is 1 s in. Before, the sound
// kept its start while the picture was squeezed (at 2x from 2 s to 4 s against a 2.5 s picture).
TEST_P(LateSoundSpeed, KeepsTheSoundWhereThePictureIs) {
  const LateSoundRow& row = GetParam();
  constexpr double kPicture = 5.0;
  constexpr double kSound = 2.0;
  static std::map<double, QString>* made = new std::map<double, QString>;
  auto found = made->find(row.offset);
  if (found == made->end()) {
    const QString name = QStringLiteral("late_%1.mp4").arg(static_cast<int>(row.offset * 10));
    found =
        made->emplace(row.offset, fixtures::lateSoundClip(cameraSources().path(), name, kPicture, row.offset, kSound))
            .first;
  }
  const QString clip = found->second;
  ASSERT_FALSE(clip.isEmpty());
  // AAC's priming puts the stored start a packet (21 ms at 48 kHz) before the offset, in the
  // source and again in the output.
  const double soundStart = fixtures::streamStart(clip, "a:0");
  ASSERT_NEAR(soundStart, row.offset, 0.05);

  const QString out = dir.filePath("speed.mp4");
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoChangeSpeedTasks::_getChangeSpeed(*probedInput(clip), out, row.speed), &log))
      << log.toStdString();
  EXPECT_NEAR(fixtures::streamStart(out, "v:0"), 0.0, 0.05);
  EXPECT_NEAR(fixtures::streamSeconds(out, "v:0"), kPicture / row.factor, 0.1);
  EXPECT_NEAR(fixtures::streamStart(out, "a:0"), soundStart / row.factor, 0.04);
  EXPECT_NEAR(fixtures::streamSeconds(out, "a:0"), kSound / row.factor, 0.1);
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndOffsets, LateSoundSpeed,
                         ::testing::Values(LateSoundRow{"half_2s_in", "0.5x", 0.5, 2.0},
                                           LateSoundRow{"one_and_a_half_2s_in", "1.5x", 1.5, 2.0},
                                           LateSoundRow{"double_2s_in", "2x", 2.0, 2.0},
                                           LateSoundRow{"fourfold_2s_in", "4x", 4.0, 2.0},
                                           LateSoundRow{"threefold_1_2s_in", "3x", 3.0, 1.2},
                                           LateSoundRow{"three_quarters_1_2s_in", "0.75x", 0.75, 1.2}),
                         [](const ::testing::TestParamInfo<LateSoundRow>& info) { return info.param.name; });

// ---- Interlaced sources through the re-encoding tools ----

struct FieldSource {
  QString path;
  int frames = 0;
};

// A broadcast MPEG-2 (top field first, 25 frames of 50 fields a second) and a camcorder's H.264
// (bottom field first, 30 frames of 60 fields), both made once.
const FieldSource& fieldSource(bool camcorder) {
  static std::map<bool, FieldSource>* made = new std::map<bool, FieldSource>;
  auto found = made->find(camcorder);
  if (found == made->end()) {
    FieldSource source;
    if (camcorder) {
      source.path = fixtures::interlacedClip(cameraSources().path(), "camcorder.mkv", QSize(320, 240), 60, 1.0, true,
                                             {"-c:v", "libx264", "-flags", "+ilme+ildct", "-x264opts", "bff=1",
                                              "-pix_fmt", "yuv420p", "-preset", "ultrafast"});
      source.frames = 30;
    } else {
      source.path =
          fixtures::interlacedClip(cameraSources().path(), "broadcast.mpg", QSize(352, 288), 50, 2.0, false,
                                   {"-c:v", "mpeg2video", "-flags", "+ilme+ildct", "-top", "1", "-b:v", "4M"});
      source.frames = 50;
    }
    found = made->emplace(camcorder, source).first;
  }
  return found->second;
}

struct FieldRow {
  const char* name;
  bool camcorder;
  QString output;
  // Whether the tool keeps every frame (a speed change or a merge at another rate does not).
  bool sameFrames;
  std::function<QStringList(const InputVideo&, const QString&)> command;
};

void PrintTo(const FieldRow& row, std::ostream* out) { *out << row.name; }

std::vector<FieldRow> fieldRows() {
  const auto compress = [](const InputVideo& input, const QString& out) {
    return VideoCompressorTasks::_getCommand(input, out, "23",
                                             VideoCompressorTasks::bitrateCeiling(input.mediaInformation),
                                             VideoCompressorTasks::isWebmOutput(out));
  };
  return {
      {"compressor_broadcast", false, "c.mp4", true, compress},
      {"compressor_camcorder", true, "c.mkv", true, compress},
      {"converter_h264", false, "v.mkv", true,
       [](const InputVideo& input, const QString& out) {
         return VideoConverterTasks::_getConvertCommand(input, out, "copy", "h264");
       }},
      {"change_speed_1_5x", true, "s.mp4", false,
       [](const InputVideo& input, const QString& out) {
         return VideoChangeSpeedTasks::_getChangeSpeed(input, out, "1.5x");
       }},
      {"resizer_colour", false, "r.mp4", true,
       [](const InputVideo& input, const QString& out) {
         return VideoResizerTasks::_getFFmpegCommand(input, out, QSizeF(352, 288), "#000000", "Auto");
       }},
      {"flip_vertical", true, "f.mp4", true,
       [](const InputVideo& input, const QString& out) {
         return FlipRotateTasks::_getFlipRotateCommand(input, out, 0, false, true);
       }},
      {"merger_one_clip", true, "m.mp4", true,
       [](const InputVideo& input, const QString& out) {
         const InputVideoList inputs{std::make_shared<InputVideo>(input)};
         return VideoMergerTasks::_getFFmpegCommand(inputs, out, VideoMergerTasks::frameSizeOf(inputs, "copy"),
                                                    "#000000", "Auto", VideoMergerTasks::expectedDuration(inputs));
       }},
  };
}

class InterlacedSource : public ::testing::TestWithParam<FieldRow> {
 protected:
  QTemporaryDir dir;
};

// The tools write progressive pictures: an interlaced source is woven into whole frames (one for
// each frame) first, so the output is flagged progressive and looks so to idet. Before, the
// fields went into the progressive output as they were: combs in every frame.
TEST_P(InterlacedSource, ComesOutWovenIntoProgressiveFrames) {
  const FieldRow& row = GetParam();
  const FieldSource& source = fieldSource(row.camcorder);
  ASSERT_FALSE(source.path.isEmpty());
  const auto input = probedInput(source.path);
  ASSERT_TRUE(input->mediaInformation.firstVideoStream()->isInterlaced());
  const fixtures::FieldLook before = fixtures::fieldLook(source.path);
  ASSERT_GT(before.interlaced, before.progressive);

  const QString out = dir.filePath(row.output);
  QString log;
  ASSERT_TRUE(runFfmpeg(row.command(*input, out), &log)) << log.toStdString();
  const MediaInformation made = probe(out);
  ASSERT_NE(made.firstVideoStream(), nullptr);
  EXPECT_FALSE(made.firstVideoStream()->isInterlaced())
      << made.firstVideoStream()->field_order.value_or("none").toStdString();
  const fixtures::FieldLook look = fixtures::fieldLook(out);
  // idet takes a few woven frames of the moving pattern for interlaced ones; before, it found
  // every frame interlaced.
  EXPECT_GE(5 * look.progressive, 4 * (look.interlaced + look.progressive))
      << look.interlaced << " interlaced, " << look.progressive << " progressive";
  if (row.sameFrames) {
    EXPECT_EQ(fixtures::decodedFrames(out), source.frames);
  }
}

INSTANTIATE_TEST_SUITE_P(ReencodingTools, InterlacedSource, ::testing::ValuesIn(fieldRows()),
                         [](const ::testing::TestParamInfo<FieldRow>& info) { return info.param.name; });

// ---- The merger's channels ----

struct LayoutRow {
  const char* name;
  QStringList layouts;  // per clip; "" for one without sound
  QString extension;
  int channels;
};

void PrintTo(const LayoutRow& row, std::ostream* out) { *out << row.name; }

class MergerLayout : public ::testing::TestWithParam<LayoutRow> {
 protected:
  QTemporaryDir dir;
};

// The merge has the widest clip's channels, whichever clip comes first, up to what the output's
// sound encoder takes. Before, it had the first clip's: a mono phone clip first made it mono.
TEST_P(MergerLayout, TakesTheWidestClipsChannels) {
  const LayoutRow& row = GetParam();
  InputVideoList inputs;
  for (int i = 0; i < row.layouts.size(); ++i) {
    const QString layout = row.layouts[i];
    static std::map<QString, QString>* made = new std::map<QString, QString>;
    auto found = made->find(layout);
    if (found == made->end()) {
      const QString name = (layout.isEmpty() ? QStringLiteral("none") : QString(layout).replace('.', '_')) + ".mp4";
      found =
          made->emplace(layout, fixtures::clipWithLayout(cameraSources().path(), "layout_" + name, layout, 0.6)).first;
    }
    ASSERT_FALSE(found->second.isEmpty());
    inputs << probedInput(found->second);
  }
  const QString out = dir.filePath("merged." + row.extension);
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoMergerTasks::_getFFmpegCommand(inputs, out, VideoMergerTasks::frameSizeOf(inputs, "copy"),
                                                            "blur", "Auto", VideoMergerTasks::expectedDuration(inputs)),
                        &log))
      << log.toStdString();
  const MediaInformation merged = probe(out);
  const AudioStream* audio = merged.firstAudioStream();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->channels.value_or(0), row.channels);
  EXPECT_NEAR(fixtures::streamSeconds(out, "a:0"), 0.6 * row.layouts.size(), 0.15);
}

INSTANTIATE_TEST_SUITE_P(MixedClips, MergerLayout,
                         ::testing::Values(LayoutRow{"mono_then_5_1_to_mp4", {"mono", "5.1"}, "mp4", 6},
                                           LayoutRow{"mono_silent_quad_to_mkv", {"mono", "", "quad"}, "mkv", 4},
                                           LayoutRow{"mono_then_5_1_to_avi", {"mono", "5.1"}, "avi", 2},
                                           LayoutRow{"silent_then_stereo_to_mov", {"", "stereo"}, "mov", 2}),
                         [](const ::testing::TestParamInfo<LayoutRow>& info) { return info.param.name; });

}  // namespace
