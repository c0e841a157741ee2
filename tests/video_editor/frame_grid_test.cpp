#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include "models/frame_grid.h"
#include "video_editor/editor_test_support.h"

namespace {

// At each rate a frame's first millisecond names it, the millisecond before names the frame
// before, and a clip from one frame's first millisecond to another's holds exactly the frames
// between.
TEST(FrameGrid, AFramesFirstMillisecondNamesItAtEveryRate) {
  const struct {
    const char* rate;
    std::int64_t frame;  // a frame whose start is not a whole millisecond (but for 25)
    std::int64_t startMs;
  } cases[] = {{"30", 1, 33}, {"30000/1001", 1, 33},  {"25", 1, 40},        {"24", 2, 83},
               {"60", 1, 16}, {"60000/1001", 7, 116}, {"24000/1001", 1, 41}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const std::optional<FrameGrid> grid = FrameGrid::fromRate(c.rate);
    ASSERT_TRUE(grid.has_value());
    EXPECT_EQ(grid->startMs(c.frame), c.startMs);
    EXPECT_EQ(grid->frameAt(c.startMs), c.frame);
    EXPECT_EQ(grid->frameAt(c.startMs - 1), c.frame - 1);
    EXPECT_EQ(grid->firstFrameFrom(c.startMs), c.frame);
    EXPECT_EQ(grid->firstFrameFrom(c.startMs + 1), c.frame + 1);
    const std::optional<FrameGrid::Frames> before = grid->framesOf(0, c.startMs);
    const std::optional<FrameGrid::Frames> after = grid->framesOf(c.startMs, 2000);
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->last, c.frame - 1);
    EXPECT_EQ(after->first, c.frame);
    // Every frame owns at least one millisecond.
    for (std::int64_t k = 0; k < 300; ++k) ASSERT_LT(grid->startMs(k), grid->startMs(k + 1)) << k;
  }
}

TEST(FrameGrid, RatesAreReadAsFfprobeWritesThemAndOnlySensibleOnesCount) {
  EXPECT_EQ(FrameGrid::fromRate("60000/2002")->rateText(), "30000/1001");
  EXPECT_EQ(FrameGrid::fromRate("30/1")->rateText(), "30");
  EXPECT_EQ(FrameGrid::fromRate("30000/1001")->start(1).count(), 33366);
  EXPECT_EQ(FrameGrid::fromRate("30000/1001")->halfFrame().count(), 16683);
  for (const char* unusable : {"0/0", "", "1000/1", "1/2", "30/0", "x", "90000/1x"}) {
    EXPECT_FALSE(FrameGrid::fromRate(unusable).has_value()) << unusable;
  }
  // The average rate first, the base rate when the average is unknown.
  MediaInformation info = editor_test::fakeInfo("/a.mp4", QSize(64, 64), 0, "1.0", "25/1");
  info.videoStreams[0].avg_frame_rate = "0/0";
  EXPECT_EQ(FrameGrid::of(info)->rateText(), "25");
  EXPECT_FALSE(FrameGrid::of(MediaInformation()).has_value());
}

// A range that holds no frame's start holds no frame; the end of a range is its own.
TEST(FrameGrid, ARangeHoldsTheFramesStartingInIt) {
  const FrameGrid grid = *FrameGrid::fromRate("30");
  EXPECT_FALSE(grid.framesOf(34, 66).has_value());
  EXPECT_FALSE(grid.framesOf(500, 500).has_value());
  const std::optional<FrameGrid::Frames> oneFrame = grid.framesOf(33, 66);
  ASSERT_TRUE(oneFrame.has_value());
  EXPECT_EQ(oneFrame->first, 1);
  EXPECT_EQ(oneFrame->last, 1);
  // A clip trimmed to 1.5 s ends with frame 44; one trimmed inside frame 45 holds it whole.
  EXPECT_EQ(grid.framesOf(0, 1500)->last, 44);
  EXPECT_EQ(grid.framesOf(0, 1510)->last, 45);
  // A start inside frame 12 begins with frame 13, the first that starts in the clip.
  EXPECT_EQ(grid.framesOf(405, 2000)->first, 13);
  EXPECT_EQ(grid.frameAt(405), 12);
}

}  // namespace
