/*
 * Checks how ClipsManager maps a time on the joined timeline to a clip, and that the mapping stays
 * right through edits. Each clip owns the times after the previous cumulative end, up to and
 * including its own end, in whole milliseconds. Small hand-worked lists pin down the boundaries,
 * errors, splits and zero-length clips. A final test compares the lookups with a plain linear
 * search over random lists.
 */
#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "models/clips_manager.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Takes microseconds, although the manager counts in milliseconds, so tests can place a begin or
// an end inside a millisecond.
ClipModel clipOf(std::int64_t beginUs, std::int64_t endUs, const QString& name = "c") {
  return ClipModel(microseconds(beginUs), microseconds(endUs), name, QSizeF(1920, 1080), microseconds(endUs),
                   "/media/" + name + ".mp4");
}

ClipModel clipMs(std::int64_t lengthMs, const QString& name = "c") { return clipOf(0, lengthMs * 1000, name); }

TEST(ClipsManager, EmptyListFindsNothingAndHasNoStart) {
  ClipsManager clips;
  for (std::int64_t t : {0, 1, 5000}) EXPECT_EQ(clips.getClipModelIndexAtSeekTime(t), -1) << t;
  EXPECT_THROW(
      {
        try {
          // EXPECT_THROW checks only the type, so the inner handler compares the text and rethrows
          // for the outer check.
          clips.getDurationBeforeClip(0);
        } catch (const std::out_of_range& error) {
          EXPECT_STREQ(error.what(), "Invalid index");
          throw;
        }
      },
      std::out_of_range);
}

TEST(ClipsManager, LookupTableOfTwoClipsFollowsTheBoundaryRule) {
  ClipsManager clips({clipMs(5000, "a"), clipMs(3000, "b")});
  struct Case {
    std::int64_t time;
    int position;
  };
  // The first clip ends at 5000 and still owns that time; 5001 is the second clip's first. The
  // total, 8000, is owned too, while 8001 lies past the end and gives -1.
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 0}, {4999, 0}, {5000, 0}, {5001, 1}, {8000, 1}, {8001, -1}}) {
    EXPECT_EQ(clips.getClipModelIndexAtSeekTime(c.time), c.position) << c.time;
  }
  EXPECT_EQ(clips.getDurationBeforeClip(0), 0);
  EXPECT_EQ(clips.getDurationBeforeClip(1), 5000);
  EXPECT_EQ(clips.totalMs(), 8000);
}

TEST(ClipsManager, LengthsAreWholeMillisecondsOfBeginAndEnd) {
  // 0.9999 ms to 5.0009 ms: 0 to 5 ms whole, 5 ms long; under a millisecond counts 0.
  EXPECT_EQ(ClipsManager::lengthMs(clipOf(999, 5000 + 900)), 5);
  // Begin and end are each cut to whole milliseconds before subtracting: 1000 and 1999 both become
  // 1, so the length is 0.
  EXPECT_EQ(ClipsManager::lengthMs(clipOf(1000, 1999)), 0);
  // The cut values give 1 - 5 = -4, which must count as 0; a negative length would make the
  // cumulative ends run backwards and break their order.
  EXPECT_EQ(ClipsManager::lengthMs(clipOf(5000, 1000)), 0);  // an end before the begin
}

TEST(ClipsManager, TheRunningSumOfVeryLongClipsStaysPositive) {
  // Each clip as long as a duration can be: two thousand of them overflowed the sum.
  const std::int64_t longestUs = std::numeric_limits<std::int64_t>::max();
  // One clip is about 9.22e15 ms long, so the sum of a thousand just fits into 64 bits and the
  // next one passes the limit. Position 1000 therefore tests the last sum that fits, and 1999 one
  // far beyond it.
  std::vector<ClipModel> list(2000, clipOf(0, longestUs));
  const ClipsManager clips(list);
  for (int position : {1, 1000, 1999}) EXPECT_GT(clips.getDurationBeforeClip(position), 0) << position;
  EXPECT_GT(clips.totalMs(), 0);
  EXPECT_EQ(clips.getClipModelIndexAtSeekTime(1), 0);
}

TEST(ClipsManager, OutOfRangePositionsRaiseAndChangeNothing) {
  ClipsManager clips({clipMs(1000, "a"), clipMs(2000, "b")});
  // Runs an action that must fail, then checks that the size and total are still those of the two
  // starting clips, so a call that changes the list before throwing is caught.
  const auto expectInvalid = [&](auto action) {
    try {
      action();
      ADD_FAILURE() << "no range error";
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), "Invalid position");
    }
    EXPECT_EQ(clips.size(), 2);
    EXPECT_EQ(clips.totalMs(), 3000);
  };
  // Inserting allows the position equal to the size, so 3 is the first one too high; removing and
  // updating already refuse 2.
  expectInvalid([&] { clips.insertClip(3, clipMs(5)); });
  expectInvalid([&] { clips.insertClip(-1, clipMs(5)); });
  expectInvalid([&] { clips.removeClip(2); });
  expectInvalid([&] { clips.removeClip(-1); });
  expectInvalid([&] { clips.updateClip(2, 0, 10); });
  // Checked outside the helper, which expects "Invalid position"; the empty-list test shows this
  // lookup reporting "Invalid index".
  EXPECT_THROW(clips.getDurationBeforeClip(2), std::out_of_range);

  clips.insertClip(2, clipMs(500, "c"));  // n appends
  EXPECT_EQ(clips.clips().back().name, "c");
  EXPECT_EQ(clips.getClipModelIndexAtSeekTime(3500), 2);
}

TEST(ClipsManager, EveryChangeRebuildsTheIndex) {
  ClipsManager clips({clipMs(1000, "a"), clipMs(1000, "b")});
  // The order is now z, a, b with ends 4000, 5000 and 6000, so 4500 falls in a.
  clips.insertClip(0, clipMs(4000, "z"));
  EXPECT_EQ(clips.getClipModelIndexAtSeekTime(4500), 1);
  EXPECT_EQ(clips.getDurationBeforeClip(2), 5000);
  // The new times are milliseconds. They shorten z from 4000 to 1000, so b now starts at 1000 +
  // 1000 = 2000.
  clips.updateClip(0, 1000, 2000);
  EXPECT_EQ(clips.getDurationBeforeClip(2), 2000);
  EXPECT_EQ(clips.at(0).begin, milliseconds(1000));
  clips.removeClip(0);
  EXPECT_EQ(clips.getDurationBeforeClip(1), 1000);
  EXPECT_EQ(clips.getClipModelIndexAtSeekTime(2001), -1);
}

// Every setting a clip holds goes to both parts; only the times, and the second part's id and
// name, differ.
TEST(ClipsManager, ASplitKeepsEverySettingOfTheClipInBothParts) {
  ClipModel source(milliseconds(500), milliseconds(4500), "portrait", QSizeF(1080, 1920), milliseconds(9000),
                   "/media/portrait.mp4", QSizeF(1080, 810), QPointF(0, 555), 2);
  ClipsManager clips({clipMs(1000, "a"), source, clipMs(1000, "b")});
  // The split point is a time in the source file, not on the timeline: 500 to 4500 cut at 2000
  // gives parts of 1500 and 2500. The total stays 6000, and the second part starts at 1000 + 1500
  // = 2500.
  clips.splitClip(1, 2000, "asset");
  ASSERT_EQ(clips.size(), 4);
  ClipModel first = source;
  first.end = milliseconds(2000);
  EXPECT_EQ(clips.at(1), first);
  ClipModel second = source;
  second.begin = milliseconds(2000);
  // The new id can't be known beforehand, so it is copied for the whole-clip comparison and
  // checked separately to differ from the source's.
  second.id = clips.at(2).id;
  second.name = "asset";
  EXPECT_EQ(clips.at(2), second);
  EXPECT_NE(clips.at(2).id, source.id);
  EXPECT_EQ(clips.at(3).name, "b");
  EXPECT_EQ(clips.totalMs(), 6000);
  EXPECT_EQ(clips.getDurationBeforeClip(2), 2500);
  EXPECT_THROW(clips.splitClip(4, 100, "x"), std::out_of_range);
  EXPECT_EQ(clips.size(), 4);
}

TEST(ClipsManager, ZeroLengthClipsOwnNoTimeTheClipBeforeThemOwns) {
  // a (1000) | zero | b (1000): the shared boundary 1000 stays with a; the zero clip starts at 1000.
  ClipsManager clips({clipMs(1000, "a"), clipOf(2000, 2000, "zero"), clipMs(1000, "b")});
  EXPECT_EQ(clips.getClipModelIndexAtSeekTime(1000), 0);
  // The zero-length clip ends at 1000 like the one before it, so no time is left for it and 1001
  // goes straight to b.
  EXPECT_EQ(clips.getClipModelIndexAtSeekTime(1001), 2);
  EXPECT_EQ(clips.getDurationBeforeClip(1), 1000);
  EXPECT_EQ(clips.getDurationBeforeClip(2), 1000);
  // A zero-length first clip owns time 0 (the first clip whose end is at or after it).
  ClipsManager leading({clipOf(0, 0, "zero"), clipMs(10, "a")});
  EXPECT_EQ(leading.getClipModelIndexAtSeekTime(0), 0);
  EXPECT_EQ(leading.getClipModelIndexAtSeekTime(1), 1);
}

// The lookups against a plain sorted list of cumulative ends on random clip lists, zero-length
// clips included: the owner of t is the first clip whose end is at or after t.
TEST(ClipsManager, PropertyLookupsMatchASortedListOnRandomClipLists) {
  // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
  std::mt19937 random(20261214);
  for (int round = 0; round < 300; ++round) {
    const int n = std::uniform_int_distribution<int>(0, 40)(random);
    std::vector<ClipModel> list;
    std::vector<std::int64_t> ends;
    std::int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
      // About a quarter of the clips last under a millisecond. Such a clip can still count as 1
      // when it crosses a whole millisecond: 1500 to 2100 gives 2 - 1.
      const int kind = std::uniform_int_distribution<int>(0, 3)(random);
      const std::int64_t begin = std::uniform_int_distribution<std::int64_t>(0, 5'000'000)(random);
      const std::int64_t length = kind == 0 ? std::uniform_int_distribution<std::int64_t>(0, 999)(random)  // < 1 ms
                                            : std::uniform_int_distribution<std::int64_t>(0, 3'000'000)(random);
      list.push_back(clipOf(begin, begin + length));
      sum += (begin + length) / 1000 - begin / 1000;
      ends.push_back(sum);
    }
    ClipsManager clips(list);
    ASSERT_EQ(clips.totalMs(), sum);
    for (int i = 0; i < n; ++i) ASSERT_EQ(clips.getDurationBeforeClip(i), i == 0 ? 0 : ends[i - 1]) << round;
    std::vector<std::int64_t> times{0, sum, sum + 1};
    // Tries both sides of each boundary, where an off-by-one would show. A leading zero-length
    // clip makes end - 1 negative, and the loop below skips that time.
    for (std::int64_t end : ends) times.insert(times.end(), {end - 1, end, end + 1});
    for (int k = 0; k < 20; ++k) times.push_back(std::uniform_int_distribution<std::int64_t>(0, sum + 10)(random));
    for (std::int64_t t : times) {
      if (t < 0) continue;
      int expected = -1;
      for (int i = 0; i < n; ++i) {
        // Stopping at the first match gives a time shared by several equal ends to the earliest
        // clip; a time beyond the last end keeps -1.
        if (ends[i] >= t) {
          expected = i;
          break;
        }
      }
      ASSERT_EQ(clips.getClipModelIndexAtSeekTime(t), expected) << "round " << round << " t " << t;
    }
  }
}

}  // namespace
