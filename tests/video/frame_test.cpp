#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "providers/tools/video/video_tool_frame.h"
#include "video/video_test_support.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
namespace frame = VideoToolFrame;

struct TimeCase {
  microseconds time;
  const char* text;
};

TEST(VideoToolFrameText, SeekTimesReadHoursMinutesSecondsAndMicroseconds) {
  const TimeCase cases[] = {
      {0us, "0:00:00.000000"},           {65250ms, "0:01:05.250000"},  {10s, "0:00:10.000000"},
      {3725s, "1:02:05.000000"},         {microseconds(1), "0:00:00.000001"},
      {36000s + 59min + 59s + 999ms, "10:59:59.999000"},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(frame::ffmpegTimeText(c.time).toStdString(), c.text);
  }
}

TEST(VideoToolFrameText, TrimLengthIsTheShortestDecimalWithPointZeroWhenWhole) {
  const struct {
    microseconds start, end;
    const char* text;
  } cases[] = {
      {0ms, 12500ms, "12.5"}, {0ms, 3000ms, "3.0"},   {10s, 25s, "15.0"},      {1s, 1001ms, "0.001"},
      {0ms, 100ms, "0.1"},    {5s, 5s, "0.0"},        {0ms, 1000000s, "1000000.0"}, {2s, 3333ms, "1.333"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(frame::trimLengthText(c.start, c.end).toStdString(), c.text);
  }
}

TEST(VideoToolFrameText, TrimArgumentsOnlyWhenTheRecordIsTrimmed) {
  EXPECT_TRUE(frame::trimInputArguments(std::nullopt, std::nullopt).isEmpty());
  EXPECT_TRUE(frame::trimOutputArguments(std::nullopt, std::nullopt).isEmpty());
  EXPECT_EQ(frame::trimInputArguments(10s, 25s), QStringList({"-ss", "0:00:10.000000", "-to", "0:00:25.000000"}));
  EXPECT_EQ(frame::trimOutputArguments(10s, 25s), QStringList({"-t", "15.0"}));
}

TEST(VideoToolFrameText, TrimRangeRowReadsClockFormsAfterTwoSpaces) {
  EXPECT_EQ(frame::trimRangeText(65s, 3725s).toStdString(), "  01:05 - 01:02:05");
  EXPECT_EQ(frame::trimRangeText(0s, 59s).toStdString(), "  00:00 - 00:59");
}

class VideoToolFrameSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 5; ++i) inputs << video_test::fakeInput(QString("/clips/c%1.mp4").arg(i));
  }
  InputVideoList inputs;
};

TEST_F(VideoToolFrameSelection, BatchIsTheSelectionInItsOrderElseTheWholeList) {
  const InputVideoList selection{inputs[3], inputs[1]};
  EXPECT_EQ(frame::batchOf(selection, inputs), selection);
  EXPECT_EQ(frame::batchOf({}, inputs), inputs);
  EXPECT_TRUE(frame::batchOf({}, {}).isEmpty());
}

TEST_F(VideoToolFrameSelection, SelectAllKeepsEarlierPicksFirstAndEmptiesWhenAllArePicked) {
  const InputVideoList some{inputs[4], inputs[2]};
  const InputVideoList all = frame::toggleSelectAll(some, inputs);
  EXPECT_EQ(all, (InputVideoList{inputs[4], inputs[2], inputs[0], inputs[1], inputs[3]}));
  EXPECT_TRUE(frame::toggleSelectAll(all, inputs).isEmpty());
  EXPECT_EQ(frame::toggleSelectAll({}, inputs), inputs);
}

TEST(VideoToolFrameText, OutputExtensionIsLowerCasedTextAfterTheLastPoint) {
  EXPECT_EQ(frame::outputExtension("/a.b/clip.WebM"), "webm");
  EXPECT_EQ(frame::outputExtension("/a.b/clip"), "");
  EXPECT_EQ(frame::outputExtension("/x/clip_(1).tar.mp4"), "mp4");
}

}  // namespace
