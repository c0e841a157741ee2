/*
 * Checks how the text printed by ffmpeg and ImageMagick becomes Statistics samples. The two
 * helpers collect what the static parsers pass to their callback, so a test sees both the values
 * and how many samples one piece of text gave. The MagickProgress tests instead feed one object
 * repeatedly, because it carries an unfinished line and the overall percentage from one call to
 * the next. Most input is literal text; one test runs the real convert and replays its output.
 */
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/media_fixtures.h"
#include "utils/task_helper/magick_progress.h"
#include "utils/task_helper/statistics.h"
#include "utils/task_helper/task_helper_base.h"

using namespace std::chrono_literals;

namespace {

// An empty result means that the callback was not called. An expected length of zero leaves the
// percentage at 0.
std::vector<Statistics> parse(const QString& piece, std::chrono::microseconds expected) {
  std::vector<Statistics> out;
  TaskHelperBase::parseStats(piece, [&](const Statistics& s) { out.push_back(s); }, expected);
  return out;
}

// Takes no expected length, because a monitor line states its percentage itself.
std::vector<Statistics> parseMagick(const QString& piece) {
  std::vector<Statistics> out;
  TaskHelperBase::parseMagickStats(piece, [&](const Statistics& s) { out.push_back(s); });
  return out;
}

// Stands at 5 seconds, half of the 10 used by the tests. The two-block test edits the frame and
// out_time text by exact match, so changing either here silently turns that replacement into
// nothing.
const QString kProgressBlock5s = QStringLiteral(
    "frame=125\nfps=25.00\nstream_0_0_q=28.0\nbitrate= 747.6kbits/s\ntotal_size=467968\n"
    "out_time_us=5000000\nout_time_ms=5000000\nout_time=00:00:05.000000\ndup_frames=0\n"
    "drop_frames=0\nspeed=1.2x\nprogress=continue\n");

}  // namespace

TEST(Statistics, DefaultHasEveryFieldAtZero) {
  const Statistics s = Statistics::getDefault();
  EXPECT_EQ(s.frame, 0);
  EXPECT_EQ(s.size, 0);
  EXPECT_EQ(s.outTime, 0us);
  EXPECT_EQ(s.percentage, 0.0);
  // Comparing with a value-initialised object also covers the fields not listed above.
  EXPECT_EQ(s, Statistics{});
}

TEST(Statistics, CopyWithReplacesOnlyThePercentage) {
  Statistics s;
  s.frame = 120;
  const Statistics copy = s.copyWith(12.5);
  EXPECT_EQ(copy.frame, 120);
  EXPECT_EQ(copy.percentage, 12.5);
  // Without an argument the percentage is kept too, so the copy equals its source.
  EXPECT_EQ(s.copyWith(), s);
}

TEST(Statistics, ToStringAlwaysWritesADecimalPoint) {
  // Whole values gain ".0", while 37.5 and 12.34 are written without padding zeros.
  const std::vector<std::pair<double, QString>> cases = {
      {100.0, "Percentage: 100.0"}, {0.0, "Percentage: 0.0"}, {37.5, "Percentage: 37.5"}, {12.34, "Percentage: 12.34"}};
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(Statistics::getDefault().copyWith(value).toString(), text) << value;
  }
}

TEST(ParseStats, StatisticsLineOfStandardErrorGivesAllFieldsAndNoPercentage) {
  const QString line = QStringLiteral(
      "frame=  120 fps= 30 q=28.0 size=    1024kB time=00:00:04.80 bitrate= 747.6kbits/s speed=1.2x    \r");
  // Both lengths give 0 percent: this line has time= but no out_time=, and the percentage is
  // worked out from outTime alone.
  for (const auto expected : {0us, std::chrono::microseconds(10s)}) {
    const auto samples = parse(line, expected);
    ASSERT_EQ(samples.size(), 1u);
    const Statistics& s = samples[0];
    EXPECT_EQ(s.frame, 120);
    EXPECT_EQ(s.fps, 30.0);
    EXPECT_EQ(s.quality, 28.0);
    // The number is taken as printed, here in kB; no conversion to bytes takes place.
    EXPECT_EQ(s.size, 1024);
    EXPECT_DOUBLE_EQ(s.time, 4.8);
    EXPECT_DOUBLE_EQ(s.bitrate, 747.6);
    EXPECT_DOUBLE_EQ(s.speed, 1.2);
    EXPECT_EQ(s.outTime, 0us);
    EXPECT_EQ(s.percentage, 0.0);
  }
}

TEST(ParseStats, PercentageIsOutTimeOverExpectedFromNothingToAWhole) {
  struct Case {
    QString outTime;
    std::chrono::microseconds expected;
    double percentage;
  };
  // The share is capped at both ends: 12 s of 10 s would be 120 percent and gives 100, and a
  // negative length gives 0. One hour of two gives 50, so the hours count.
  const std::vector<Case> cases = {
      {"00:00:05.000000", 10s, 50.0},
      {"00:00:12.000000", 10s, 100.0},  // ffmpeg reports a frame past the end
      {"00:00:05.000000", 0us, 0.0},
      {"00:00:05.000000", 400us, 0.0},  // below one whole millisecond counts as nothing expected
      {"00:00:00.000000", 10s, 0.0},
      {"01:00:00.000000", 2h, 50.0},
      {"00:00:05.000000", -10s, 0.0},  // a damaged expected length gives no share below 0
  };
  for (const auto& c : cases) {
    const auto samples = parse("out_time=" + c.outTime + "\nprogress=continue\n", c.expected);
    ASSERT_EQ(samples.size(), 1u) << c.outTime.toStdString();
    EXPECT_DOUBLE_EQ(samples[0].percentage, c.percentage) << c.outTime.toStdString();
  }
}

TEST(ParseStats, ProgressBlockFillsFieldsFromUnanchoredKeys) {
  const auto samples = parse(kProgressBlock5s, 10s);
  ASSERT_EQ(samples.size(), 1u);
  const Statistics& s = samples[0];
  EXPECT_EQ(s.frame, 125);
  // The search finds a key inside a longer one: "q=" ends stream_0_0_q=, "size=" ends total_size=
  // and "time=" ends out_time=. Anchoring the keys to the line start would lose all three.
  EXPECT_EQ(s.quality, 28.0);    // from stream_0_0_q
  // This number comes without the kB of the standard error line, so the meaning of size depends on
  // which output was read.
  EXPECT_EQ(s.size, 467968);     // from total_size
  EXPECT_DOUBLE_EQ(s.time, 5.0); // from out_time
  EXPECT_EQ(s.outTime, 5s);
  EXPECT_DOUBLE_EQ(s.percentage, 50.0);
}

TEST(ParseStats, OutTimeKeepsWholeMillisecondsOnly) {
  // Digits past the millisecond are cut, not rounded: 1.2345678 s is 1234 ms, where rounding would
  // give 1235.
  const std::vector<std::pair<QString, std::chrono::microseconds>> cases = {
      {"00:00:01.2345678", 1234ms},
      {"00:00:01.001000", 1001ms},  // a binary fraction would lose this millisecond
      {"00:01:04.500000", 64500ms},
      {"02:03:04.999999", 2h + 3min + 4999ms},
  };
  for (const auto& [text, expected] : cases) {
    const auto samples = parse("out_time=" + text + "\n", 0us);
    ASSERT_EQ(samples.size(), 1u) << text.toStdString();
    EXPECT_EQ(samples[0].outTime, expected) << text.toStdString();
  }
}

TEST(ParseStats, PiecesThatGiveNoSample) {
  const std::vector<QString> cases = {
      "frame=10 size=1.5 fps=3",           // a size with a decimal point drops the whole piece
      "time=00:04 frame=10",               // a time without a decimal point
      "nothing to see here\n",             // no key at all
      "",                                  //
      "size=-20kB",                        // a negative size does not match
      "frame=-5 fps=3 q=28.0",             // nor does a negative frame count
  };
  for (const auto& piece : cases) {
    // Bad text is skipped without an exception, unlike in parseTimeString. The last case also
    // shows that a readable fps and q do not make a sample by themselves.
    EXPECT_TRUE(parse(piece, 10s).empty()) << piece.toStdString();
  }
}

TEST(ParseStats, NegativeQualityIsRead) {
  // A minus sign is accepted for q, although it rules out a frame count or a size.
  const auto samples = parse("frame=1 q=-1.0 size=12kB", 0us);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].quality, -1.0);
  EXPECT_EQ(samples[0].size, 12);
}

TEST(ParseStats, TwoBlocksInOnePieceGiveOneSampleOfTheFirstOccurrences) {
  QString second = kProgressBlock5s;
  // replace edits the string in place and returns it, so the two calls chain. The second block now
  // stands at 8 seconds.
  second.replace("frame=125", "frame=250").replace("00:00:05.000000", "00:00:08.000000");
  const auto samples = parse(kProgressBlock5s + second, 10s);
  // The second block would have been 80 percent; it is passed over, so a caller that lets blocks
  // pile up in one piece sees the older value.
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ(samples[0].frame, 125);
  EXPECT_DOUBLE_EQ(samples[0].percentage, 50.0);
}

TEST(ParseTimeString, ReadsHoursMinutesAndSecondsWithFraction) {
  // Worked out as 0 * 3600 + 1 * 60 + 4.5 = 64.5.
  EXPECT_DOUBLE_EQ(TaskHelperBase::parseTimeString("00:01:04.50"), 64.5);
  EXPECT_DOUBLE_EQ(TaskHelperBase::parseTimeString("01:00:00.0"), 3600.0);
  // "00:00:04" is refused only for its missing fraction; all three parts and the decimal point are
  // required.
  for (const QString bad : {"00:04", "00:00:04", "a:b:c.d", ""}) {
    EXPECT_THROW(TaskHelperBase::parseTimeString(bad), std::invalid_argument) << bad.toStdString();
  }
}

TEST(ParseMagickStats, OneSamplePerMonitorLineInOrder) {
  const auto samples =
      parseMagick("load image[in.png]: 3 of 12, 25% complete\rload image[in.png]: 6 of 12, 50% complete\r");
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].percentage, 25.0);
  EXPECT_EQ(samples[1].percentage, 50.0);
  // With the percentage set back to 0 the sample equals the default, so a monitor line fills no
  // other field.
  EXPECT_EQ(samples[0].copyWith(0.0), Statistics::getDefault());
  EXPECT_TRUE(parseMagick("no percentage").empty());
}

TEST(ParseMagickStats, ReadsOnlyTheMonitorFieldWithinZeroToHundred) {
  struct Case {
    const char* name;
    QString piece;
    std::vector<double> percentages;
  };
  // The value is the percentage printed after the last "N of M", never one worked out from the
  // counts: 119 of 120 is read as 100. Percent signs in file names are ignored, and 4100 is cut to
  // 100.
  const std::vector<Case> cases = {
      {"percent in the file name", "resize image[a_75%.png]: 50 of 280, 17% complete\r", {17.0}},
      {"monitor-like file name", "save image[x, 9 of 9, 75% complete.jpg]: 0 of 120, 00% complete\r", {0.0}},
      {"huge value in the name", "load image[b_4100%.png]: 1 of 4, 25% complete\r", {25.0}},
      {"value above a hundred", "load image[in.png]: 9 of 9, 4100% complete\r", {100.0}},
      {"a bare percentage", "quality 75% of the input\n", {}},
      {"line ended by a newline", "save image[out.jpg]: 119 of 120, 100% complete\r\n", {100.0}},
  };
  for (const Case& c : cases) {
    const auto samples = parseMagick(c.piece);
    ASSERT_EQ(samples.size(), c.percentages.size()) << c.name;
    for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i].percentage, c.percentages[i]) << c.name;
  }
}

TEST(ParseMagickStats, ReadsCarriageReturnSeparatedMonitorLines) {
  // ImageMagick 6 rewrites one line with carriage returns on standard error.
  const auto samples = parseMagick(
      "load image[in.png]: 9 of 10, 100% complete\rresize image[in.png]: 150 of 300, 050% complete\r");
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].percentage, 100.0);
  // The leading zero in "050%" does not make it octal, which would give 40.
  EXPECT_EQ(samples[1].percentage, 50.0);
}

// Lines captured from a real run, as they arrive (each ends with a carriage return, a step's last
// one also with a newline): one percentage for the run, rising through each step's share.
TEST(MagickProgress, RealMonitorLinesRiseThroughEveryStepToAHundred) {
  QTemporaryDir dir;
  const QString input = fixtures::stillImage(dir.path(), "in.png", QSize(400, 300));
  ASSERT_FALSE(input.isEmpty());
  // Three of these operations count as steps: load, resize and save. -monitor, -delete and
  // -auto-orient add none.
  const QStringList args{"-monitor",     input + "[0--1]", "-delete", "1--1",
                         "-auto-orient", "-resize",        "900x",    dir.filePath("out.png")};
  const QString captured = QString::fromUtf8(fixtures::toolOutput("/usr/bin/convert", args, QProcess::StandardError));
  // A file named with its folder reports as "Load/Image/<folder>[<name>]", "Save/Image/...".
  for (const char* step : {"load", "resize", "save"}) {
    ASSERT_TRUE(captured.contains(QLatin1String(step), Qt::CaseInsensitive))
        << step << ": " << captured.left(300).toStdString();
  }

  // Built from the same arguments that convert ran with, since the step count taken from them sets
  // the size of each share, here a third of 100.
  MagickProgress progress(args);
  EXPECT_EQ(progress.steps(), 3);
  std::vector<double> seen;
  qsizetype from = 0;
  while (from < captured.size()) {
    // Cuts after each carriage return, so the newline that ends a step arrives at the front of the
    // next piece.
    const qsizetype end = captured.indexOf('\r', from);
    const qsizetype to = end < 0 ? captured.size() : end + 1;
    progress.feed(captured.mid(from, to - from), [&](const Statistics& s) { seen.push_back(s.percentage); });
    from = to;
  }
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), 0.0);
  EXPECT_EQ(seen.back(), 100.0);
  // Strictly greater, so a line that leaves the overall percentage unchanged must not produce a
  // sample.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]) << i;
  // Looks for a value between about 3.3 and 33.3 and another between 36.7 and 66.7, which shows
  // movement inside the first two steps and not only jumps at their ends.
  for (const double share : {100.0 / 3, 200.0 / 3}) {
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](double p) { return p > share - 30 && p < share; }))
        << "nothing in the share before " << share;
  }
  // Whole, the same text gives the same end.
  MagickProgress whole(args);
  // A null callback is allowed; the state still advances and is read through percentage().
  whole.feed(captured, nullptr);
  EXPECT_EQ(whole.percentage(), 100.0);
}

TEST(MagickProgress, StepsAreCountedFromTheArgumentsAndAnUnforeseenStepHoldsThePercentage) {
  // Load and save make the base of 2. In the next line -crop, -rotate and -flop add one each,
  // giving 5.
  EXPECT_EQ(MagickProgress::stepsOf({"-monitor", "in.png", "out.jpg"}), 2);
  EXPECT_EQ(MagickProgress::stepsOf({"-monitor", "in.png", "-crop", "1x1+0+0", "-rotate", "90", "-flop", "o.png"}), 5);
  // Two operators add four steps to the base of 2, so one operator can count for more than one
  // step.
  EXPECT_EQ(MagickProgress::stepsOf({"in.gif", "-coalesce", "-colors", "64", "o.gif"}), 6);
  MagickProgress progress(QStringList{"in.png", "out.png"});
  std::vector<double> seen;
  const auto keep = [&](const Statistics& s) { seen.push_back(s.percentage); };
  // With two steps each is worth 50: the finished load gives 50, half of the save 50 + 25 = 75,
  // and its end 100.
  progress.feed("load image[in.png]: 9 of 10, 100% complete\r\n", keep);
  progress.feed("resize image[in.png]: 5 of 10, 50% complete\r", keep);  // not foreseen
  progress.feed("save image[out_50%.png]: 5 of 10, 50% complete\r", keep);
  // The other spelling of a save line, with a folder whose own name contains brackets.
  progress.feed("Save/Image//tmp/a[1][out.png]: 9 of 10, 100% complete\r\n", keep);
  EXPECT_EQ(seen, (std::vector<double>{50.0, 75.0, 100.0}));
}

// Output arrives in pieces cut anywhere: a monitor line split between reads counts once its end
// has come, whatever the cut, and a piece of the other stream in between joins neither line.
TEST(MagickProgress, ALineSplitBetweenReadsIsReadOnceItsEndComes) {
  const QString output = QStringLiteral(
      "load image[in.png]: 0 of 240, 00% complete\rload image[in.png]: 120 of 240, 50% complete\r"
      "load image[in.png]: 239 of 240, 100% complete\r\nsave image[out.jpg]: 0 of 240, 00% complete\r"
      "save image[out.jpg]: 150 of 240, 62% complete\rsave image[out.jpg]: 239 of 240, 100% complete\r\n");
  const QStringList args{"-monitor", "in.png", "out.jpg"};
  // Six lines give five values: the save's 00% equals the 50 already reached by the load and is
  // not repeated. Its 62% becomes 50 + 31 = 81.
  const std::vector<double> whole{0.0, 25.0, 50.0, 81.0, 100.0};
  // A size of 1 also separates the carriage return from its newline, while 1000 delivers the whole
  // text in one piece.
  for (const qsizetype size : {1, 2, 7, 40, 1000}) {
    SCOPED_TRACE(size);
    MagickProgress progress(args);
    std::vector<double> seen;
    const auto keep = [&](const Statistics& s) { seen.push_back(s.percentage); };
    for (qsizetype from = 0; from < output.size(); from += size) {
      progress.feed(output.mid(from, size), keep);
      // Standard output's own pieces do not finish a line of standard error, nor start one.
      progress.feed("save image[x]: 1 of 2, 99", keep, MagickProgress::Stream::output);
    }
    EXPECT_EQ(seen, whole);
    EXPECT_EQ(progress.percentage(), 100.0);
  }
}

// A line far longer than any monitor line (no line end in sight) is dropped, not kept growing; the
// lines after its end are read.
TEST(MagickProgress, AnEndlessLineIsDroppedAndTheNextLinesAreRead) {
  MagickProgress progress(QStringList{"in.png", "out.png"});
  std::vector<double> seen;
  const auto keep = [&](const Statistics& s) { seen.push_back(s.percentage); };
  // Over 100,000 characters without a line end. Each piece finishes like a monitor line, yet none
  // may count.
  for (int i = 0; i < 100; ++i) progress.feed(QString(1000, 'x') + "[a]: 1 of 2, 50% complete", keep);
  // The leading carriage return ends the long line. The save that follows gives 50 + 25 = 75
  // although no load line was ever read.
  progress.feed("\rsave image[out.png]: 1 of 2, 50% complete\r", keep);
  EXPECT_EQ(seen, (std::vector<double>{75.0}));
}
