/*
 * Makes one-second clips with an odd side or a less common pixel format, runs the converter's and
 * the compressor's argument lists on them and checks the size and pixel format of what comes out.
 * A clip from oddClip goes through probedInput into the command builders, and outputFacts reads
 * the written file back for expectPlayableSize. One shape table feeds both parameterised suites:
 * the converter pairs it with containers and codecs, the compressor sends each shape to an mp4 and
 * a webm output. A last test covers a clip with even sides.
 */
#include <memory>
#include <ostream>
#include <vector>

#include <QFileInfo>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "providers/tools/video/video_compressor_tasks.h"
#include "providers/tools/video/video_converter_tasks.h"
#include "providers/tools/video/video_tool_frame.h"
#include "support/media_fixtures.h"
#include "utils/value_tables.h"
#include "video/video_test_support.h"

// Screen recordings and cropped web video often have an odd width or height, or a pixel format
// that H.264 writes only in a form few players read. Every encode must still give a playable
// file, at most one pixel smaller on an odd side.
namespace {

using fixtures::runFfmpeg;
using video_test::OutputFacts;
using video_test::outputFacts;
using video_test::probedInput;

// A short clip of `size` in `pixelFormat` (lossless, so the format survives), with a tone.
QString oddClip(const QString& dir, QSize size, const QString& pixelFormat) {
  const QString path = dir + "/odd.mkv";
  const bool made = fixtures::runTool(
      "/usr/bin/ffmpeg",
      {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=10:duration=1", "-f", "lavfi", "-i",
       "sine=frequency=440:duration=1", "-vf", QString("scale=%1:%2").arg(size.width()).arg(size.height()),
       "-pix_fmt", pixelFormat, "-c:v", "ffv1", "-c:a", "flac", "-shortest", path});
  // An empty path reports a failed run, so callers assert on it before probing.
  return made ? path : QString();
}

// The size a playable output may have: the input's, or one pixel less on an odd side.
void expectPlayableSize(const OutputFacts& facts, QSize input) {
  // The bounds are inclusive: an input 241 wide may come out 240 or 241 wide.
  EXPECT_GE(facts.size.width(), input.width() - 1);
  EXPECT_LE(facts.size.width(), input.width());
  EXPECT_GE(facts.size.height(), input.height() - 1);
  EXPECT_LE(facts.size.height(), input.height());
}

struct Shape {
  // Becomes part of the generated test names, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  QSize size;
  QString pixelFormat;
};

// converterCases picks entries by index, so a new shape belongs at the end; reordering would
// change which shape meets every container.
const std::vector<Shape> kShapes = {
    {"oddWidth", QSize(241, 180), "yuv420p"},
    {"oddHeight", QSize(240, 181), "yuv420p"},
    {"oddBoth444", QSize(241, 181), "yuv444p"},
    {"rgb", QSize(240, 180), "bgr0"},
};

struct ConverterCase {
  Shape shape;
  QString format;
  QString codec;
};

std::vector<ConverterCase> converterCases() {
  std::vector<ConverterCase> cases;
  // Every offered pair on the hardest shape; the others through the encoders that care.
  for (const auto& [key, format] : videoFormatValues()) {
    // The value also serves as the output's file extension, and "copy" would give "out.copy",
    // which names no container.
    if (format.value == "copy") continue;
    for (const QString& codec : VideoConverterTasks::codecsForFormat(format.value)) {
      cases.push_back({kShapes[2], format.value, codec});
    }
  }
  // Six more cases: three shapes, each through two encoders.
  for (const Shape& shape : {kShapes[0], kShapes[1], kShapes[3]}) {
    cases.push_back({shape, "mp4", "h264"});
    cases.push_back({shape, "mkv", "h265"});
  }
  return cases;
}

// GoogleTest calls this by argument-dependent lookup to describe a failing case, so it must stay
// in the namespace of ConverterCase.
void PrintTo(const ConverterCase& c, std::ostream* out) {
  *out << c.shape.name << " " << c.format.toStdString() << "/" << c.codec.toStdString();
}

class OddSizeConverter : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(OddSizeConverter, GivesAPlayableOutput) {
  const ConverterCase c = GetParam();
  QTemporaryDir dir;
  const QString source = oddClip(dir.path(), c.shape.size, c.shape.pixelFormat);
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  const QString out = dir.filePath("out." + c.format);
  QString log;
  ASSERT_TRUE(runFfmpeg(VideoConverterTasks::_getConvertCommand(*input, out, "copy", c.codec), &log))
      << log.toStdString();
  const OutputFacts facts = outputFacts(out);
  expectPlayableSize(facts, c.shape.size);
  // Only H.264 is held to yuv420p; for other codecs the size and duration are checked, not the
  // pixel format.
  if (c.codec == "h264") {
    EXPECT_EQ(facts.pixelFormat, "yuv420p");
  }
  EXPECT_NEAR(facts.duration, 1.0, 0.3);  // MP3 in AVI pads its stream
}

INSTANTIATE_TEST_SUITE_P(Shapes, OddSizeConverter, ::testing::ValuesIn(converterCases()),
                         [](const ::testing::TestParamInfo<ConverterCase>& info) {
                           // Gives names such as oddWidth_mp4_h264. They stay unique because the
                           // two loops of converterCases use different shapes.
                           return std::string(info.param.shape.name) + "_" + info.param.format.toStdString() + "_" +
                                  info.param.codec.toStdString();
                         });

class OddSizeCompressor : public ::testing::TestWithParam<Shape> {};

TEST_P(OddSizeCompressor, GivesAPlayableOutputInBothBranches) {
  const Shape shape = GetParam();
  QTemporaryDir dir;
  const QString source = oddClip(dir.path(), shape.size, shape.pixelFormat);
  ASSERT_FALSE(source.isEmpty());
  auto input = probedInput(source);
  // The extension decides the branch, since isWebmOutput looks at the output path. The trace tells
  // which one failed.
  for (const QString& extension : {QString("mp4"), QString("webm")}) {
    SCOPED_TRACE(extension.toStdString());
    const QString out = dir.filePath("compressed." + extension);
    QString log;
    ASSERT_TRUE(runFfmpeg(VideoCompressorTasks::_getCommand(*input, out, "23", 500,
                                                            VideoCompressorTasks::isWebmOutput(out)),
                          &log))
        << log.toStdString();
    const OutputFacts facts = outputFacts(out);
    expectPlayableSize(facts, shape.size);
    EXPECT_EQ(facts.pixelFormat, "yuv420p");
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, OddSizeCompressor, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

TEST(EvenSizeRule, OnlyEncodersThatNeedItChangeOnlyOddSides) {
  QTemporaryDir dir;
  auto even = probedInput(fixtures::videoOnly(dir.path(), "even.mp4", 0.3, QSize(160, 120)));
  // An empty result means there is nothing to add to the command for this clip.
  EXPECT_TRUE(VideoToolFrame::evenSizeFilter(even->mediaInformation, "libx264").isEmpty());
  EXPECT_TRUE(VideoToolFrame::playablePixelFormat(even->mediaInformation, "libx264").isEmpty());
  EXPECT_TRUE(VideoToolFrame::playablePixelFormat(even->mediaInformation, "libvpx-vp9").isEmpty());
}

}  // namespace
