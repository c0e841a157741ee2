/*
 * Follows a waveform from ffmpeg's level log to pixels: parsing and normalising the log, finding
 * the sample nearest to a time, caching the measurement on disk and painting the bars. The
 * parsing, lookup and plain painting tests work on literal data. The cache tests run ffmpeg on
 * clips made in a scratch folder and depend on the TaskHelper singleton, which their fixture sets
 * up before each test. Throughout, a sample is a start time in whole milliseconds and a level from
 * 0 to 1.
 */
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "models/kd_tree.h"
#include "models/waveform_cache.h"
#include "models/waveform_data.h"
#include "support/app_folder.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/run_stop.h"
#include "utils/task_helper/task_helper.h"
#include "widgets/trim/waveform_painter.h"

namespace {

using namespace std::chrono_literals;
using test_support::awaitTask;

// Times are cut, not rounded, to whole milliseconds: 0.090703 s is 90.703 ms and becomes 90.
// Levels are then scaled between the lowest and the highest of the log, so the result depends on
// the other blocks as well.
TEST(WaveformLog, GoldenCacheFileBecomesNormalisedSamples) {
  // Three blocks as ffmpeg prints them, a silent one between, and stray lines.
  const QString log = QStringLiteral(
      "frame:0    pts:0       pts_time:0\n"
      "lavfi.astats.Overall.Peak_level=-6.000000\n"
      "frame:1    pts:4000    pts_time:0.090703\n"
      "lavfi.astats.Overall.Peak_level=-inf\n"
      "frame:2    pts:8000    pts_time:0.181406\n"
      "lavfi.astats.Overall.Peak_level=-12.000000\n"
      "size=N/A time=00:00:00.27 bitrate=N/A speed= 200x\n");
  QTemporaryDir dir;
  const QString path = dir.filePath("clip.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(log.toUtf8());
  // Closing flushes the buffered text, which has to be on disk before processLogFile opens the
  // path by itself.
  file.close();
  // Silence is the floor: the tone at -12 dB lies 78 dB above it, the one at -6 dB 84.
  EXPECT_EQ(processLogFile(path), (std::vector<WaveformData>{{0, 1.0}, {90, 0.0}, {181, 78.0 / 84.0}}));
  // With no silent block the quietest level sets the bottom, so -12 dB maps to 0 here, while
  // beside silence in the log above it maps to 78/84.
  EXPECT_EQ(processLog("pts_time:0\nlavfi.astats.Overall.Peak_level=-6.0\npts_time:0.090703\n"
                       "lavfi.astats.Overall.Peak_level=-12.0\n"),
            (std::vector<WaveformData>{{0, 1.0}, {90, 0.0}}));
}

TEST(WaveformLog, LevelsWithoutTheirOwnTimeAddNothing) {
  // A level takes the time printed before it and uses that time up. So a second level after the
  // same time is dropped, and so is a time that no level follows. In the last row the nan would
  // count as silence, but it has no readable time to belong to.
  const struct {
    const char* name;
    const char* log;
    std::vector<WaveformData> samples;
  } cases[] = {
      {"peak before any time", "lavfi.astats.Overall.Peak_level=-3.0\npts_time:1\n", {}},
      {"second peak after one time",
       "pts_time:1\nlavfi.astats.Overall.Peak_level=-3.0\nlavfi.astats.Overall.Peak_level=-9.0\n",
       {{1000, 1.0}}},
      {"empty", "", {}},
      {"no numbers", "pts_time:abc\nlavfi.astats.Overall.Peak_level=nan\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(processLog(QString::fromUtf8(c.log)), c.samples);
  }
}

// 1e16 s is 1e19 ms, above the 64-bit limit of about 9.22e18. The accepted range ends far lower:
// thirty days are 2592000 s, and the second row lies one second beyond that.
TEST(WaveformLog, DamagedTimesAddNothing) {
  // A time beyond any input overflowed its cast to whole milliseconds.
  const struct {
    const char* name;
    std::string log;
  } cases[] = {
      {"time of 1e16 s", "pts_time:10000000000000000\nlavfi.astats.Overall.Peak_level=-3.0\n"},
      {"time past thirty days", "pts_time:2592001\nlavfi.astats.Overall.Peak_level=-3.0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(processLog(QString::fromStdString(c.log)).empty());
  }
}

// A silent block is a sample of its own at level 0, so the tone before it ends where it ends:
// dropping it stretched the tone's last bar over the silence.
TEST(WaveformLog, SilentBlocksAreSamplesAtTheFloor) {
  // Puts the given level text at 1 s, between two tones of -6 dB at 0 s and 2 s, so each row
  // varies only the middle block.
  auto log = [](const std::string& middle) {
    return "pts_time:0\nlavfi.astats.Overall.Peak_level=-6.0\npts_time:1\nlavfi.astats.Overall.Peak_level=" + middle +
           "\npts_time:2\nlavfi.astats.Overall.Peak_level=-6.0\n";
  };
  const std::vector<WaveformData> toneSilenceTone{{0, 1.0}, {1000, 0.0}, {2000, 1.0}};
  // Every spelling of silence has to give the same three samples. The 309 nines exceed the largest
  // double, about 1.8e308, and so read as infinity. For the quiet row, -48 dB lies 42 dB above the
  // floor of -90 and the tone 84, giving 42/84 = 0.5. An all-silent log stays at 0, although equal
  // levels otherwise become 1. Text that is no number, like "loud", adds no sample.
  const struct {
    const char* name;
    std::string log;
    std::vector<WaveformData> samples;
  } cases[] = {
      {"-inf", log("-inf"), toneSilenceTone},
      {"nan", log("nan"), toneSilenceTone},
      {"-nan", log("-nan"), toneSilenceTone},
      {"below the floor", log("-123.835585"), toneSilenceTone},
      {"at the floor", log("-90.0"), toneSilenceTone},
      {"309 digits, infinite once read", log("-" + std::string(309, '9')), toneSilenceTone},
      {"quiet beside silent",
       "pts_time:0\nlavfi.astats.Overall.Peak_level=-6.0\npts_time:1\nlavfi.astats.Overall.Peak_level=-48.0\n"
       "pts_time:2\nlavfi.astats.Overall.Peak_level=-inf\n",
       {{0, 1.0}, {1000, 0.5}, {2000, 0.0}}},
      {"all silent",
       "pts_time:0\nlavfi.astats.Overall.Peak_level=-inf\npts_time:1\nlavfi.astats.Overall.Peak_level=nan\n",
       {{0, 0.0}, {1000, 0.0}}},
      {"no level at all", log("loud"), {{0, 1.0}, {2000, 1.0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(processLog(QString::fromStdString(c.log)), c.samples);
  }
}

TEST(WaveformLog, ConstantLevelsFillTheFullHeight) {
  // Equal levels have a spread of zero, so scaling them would divide zero by zero; they count as
  // full height instead. In the mixed list below, -5 lies 5 above the lowest level in a spread of
  // 10, giving 0.5.
  EXPECT_EQ(normalizePeakLevels({{0, -6}, {90, -6}}), (std::vector<WaveformData>{{0, 1.0}, {90, 1.0}}));
  EXPECT_EQ(normalizePeakLevels({{5, -20}}), (std::vector<WaveformData>{{5, 1.0}}));
  EXPECT_TRUE(normalizePeakLevels({}).empty());
  EXPECT_EQ(normalizePeakLevels({{0, -10}, {1, -5}, {2, 0}}),
            (std::vector<WaveformData>{{0, 0.0}, {1, 0.5}, {2, 1.0}}));
}

TEST(WaveformLog, BlockSizeGrowsFromElevenMinutes) {
  // The switch happens at exactly eleven minutes. At 44.1 kHz that length makes about 7280 blocks
  // of 4000 samples but only about 1820 of 16000, which keeps long files from producing ever
  // longer lists. An unknown or zero length still gets a usable size.
  EXPECT_EQ(getAsetnsamples(10min + 59s), 4000);
  EXPECT_EQ(getAsetnsamples(11min), 16000);
  EXPECT_EQ(getAsetnsamples(0s), 4000);
}

TEST(KDTree, NearestSampleTable) {
  // Times outside the list resolve to its first or last sample, and 149 and 151 pin the
  // change-over between neighbours to the midpoint.
  const KDTree tree({{0, 0.1}, {100, 0.2}, {200, 0.3}, {300, 0.4}, {400, 0.5}});
  const struct {
    std::int64_t time;
    std::size_t index;
  } cases[] = {{-50, 0}, {0, 0}, {40, 0}, {60, 1}, {149, 1}, {151, 2}, {260, 3}, {400, 4}, {9999, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(tree.findNearestIndex(c.time), c.index);
  }
  // Halfway between two samples: the one deeper in the search path.
  const std::optional<std::size_t> tie = tree.findNearestIndex(150);
  ASSERT_TRUE(tie.has_value());
  EXPECT_TRUE(*tie == 1 || *tie == 2);
  // An empty tree answers nothing, while a store built without samples answers 0, so a caller of
  // the store cannot take an answer as proof that there is data.
  EXPECT_FALSE(KDTree({}).findNearestIndex(10).has_value());
  EXPECT_EQ(WaveformStore().getNearestIndex(500), 0u);
  // Unsorted input is indexed by time; answers are indices of the given order.
  EXPECT_EQ(KDTree({{300, 0}, {0, 0}, {100, 0}}).findNearestIndex(90), 2u);
}

TEST(KDTree, ALongListMatchesALinearScan) {
  std::vector<WaveformData> samples;
  // The i % 7 term makes the gaps uneven, 84 or 91 ms, while the times still rise. The last sample
  // lies at 90006 ms, so the search times below start before the first sample and run past the
  // last.
  for (int i = 0; i < 1001; ++i) samples.push_back({i * 90 + (i % 7), 0.5});
  const KDTree tree(samples);
  for (std::int64_t t = -100; t < 91000; t += 37) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
      if (std::abs(samples[i].timeMs - t) < std::abs(samples[best].timeMs - t)) best = i;
    }
    const std::size_t found = *tree.findNearestIndex(t);
    // Distances are compared rather than indices, because at an equal distance either neighbour is
    // a correct answer.
    ASSERT_EQ(std::abs(samples[found].timeMs - t), std::abs(samples[best].timeMs - t)) << t;
  }
}

// Gives each test its own folder and points the shared TaskHelper at it. The singleton outlives a
// test, so running initialize() in SetUp also repairs what an earlier test changed, such as a
// thumbnails folder that was reset.
class WaveformCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    awaitTask(TaskHelper::instance().initialize(_folder.appSupport(), "ffmpeg", "convert", QDir::tempPath()));
  }
  // Reads the optional without checking it, so it must not be called once a test has reset
  // thumbnailsDir.
  QString thumbnails() const { return *TaskHelper::instance().thumbnailsDir; }
  QString scratch() const { return _folder.scratch(); }

  test_support::AppFolder _folder;
};

TEST_F(WaveformCacheTest, CacheNameFollowsTheFullPathSizeAndModificationTime) {
  QDir().mkpath(scratch() + "/a");
  QDir().mkpath(scratch() + "/b");
  // The QFile closes when the lambda returns, so the new size and time are on disk before
  // cachePath looks at the file. A failed ASSERT leaves only the lambda, not the test.
  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // Same name and same bytes in two folders: only the full path can tell these two apart.
  write(scratch() + "/a/My Song.mp3", "one");
  write(scratch() + "/b/My Song.mp3", "one");
  const QString first = WaveformCache::cachePath(thumbnails(), scratch() + "/a/My Song.mp3");
  EXPECT_TRUE(QFileInfo(first).fileName().startsWith("mysong_"));
  EXPECT_TRUE(first.endsWith(".txt"));
  EXPECT_EQ(QFileInfo(first).path(), thumbnails());
  EXPECT_NE(first, WaveformCache::cachePath(thumbnails(), scratch() + "/b/My Song.mp3"));
  // The new content has six bytes instead of three, so the name must change even if both writes
  // fall within one tick of the file system's clock.
  write(scratch() + "/a/My Song.mp3", "longer");
  EXPECT_NE(first, WaveformCache::cachePath(thumbnails(), scratch() + "/a/My Song.mp3"));
}

TEST_F(WaveformCacheTest, ToneSilenceToneIsSilentOnlyBetweenTheTonesAndIsCachedOnce) {
  // 1 s tone, 1 s silence, 1 s tone at 44.1 kHz.
  const QString clip = scratch() + "/tst.wav";
  // The inputs are tone, silence, tone, and the concat list names them as [a][1:a][c] to keep that
  // order. Both tones are forced to mono to match the silence.
  ASSERT_TRUE(fixtures::runTool(
      "ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-f",
                 "lavfi", "-i", "anullsrc=r=44100:cl=mono:d=1", "-f", "lavfi", "-i",
                 "sine=frequency=880:sample_rate=44100:duration=1", "-filter_complex",
                 "[0:a]aformat=channel_layouts=mono[a];[2:a]aformat=channel_layouts=mono[c];[a][1:a][c]concat=n=3:v=0:a=1",
                 clip}));
  const std::vector<WaveformData> samples =
      awaitTask(WaveformCache::load(clip, 3s, std::make_shared<RunStop>()));
  ASSERT_FALSE(samples.empty());
  int inFirst = 0, inLast = 0, silent = 0;
  for (const WaveformData& s : samples) {
    // A block of 4000 samples lasts about 91 ms; one block may straddle each edge.
    if (s.timeMs < 909 || s.timeMs >= 2000) {
      EXPECT_GT(s.peakLevel, 0.5) << s.timeMs;
    }
    // A block starting before 1909 ms ends before 2000 ms and is silent throughout. Blocks
    // starting from 909 to 999 ms or from 1909 to 1999 ms may mix tone and silence, so neither
    // level is demanded of them.
    if (s.timeMs >= 1000 && s.timeMs < 1909) {
      EXPECT_EQ(s.peakLevel, 0.0) << s.timeMs;
    }
    if (s.timeMs < 1000) ++inFirst;
    if (s.timeMs >= 2000) ++inLast;
    if (s.peakLevel == 0.0) ++silent;
    EXPECT_GE(s.peakLevel, 0.0);
    EXPECT_LE(s.peakLevel, 1.0);
  }
  // One second holds about 11 blocks of 91 ms. Ten per tone allows for where the edges fall, and
  // nine silent ones allow for a block at either edge that still contains some tone.
  EXPECT_GE(inFirst, 10);
  EXPECT_GE(inLast, 10);
  EXPECT_GE(silent, 9);
  const QString cache = WaveformCache::cachePath(thumbnails(), clip);
  ASSERT_TRUE(QFileInfo::exists(cache));
  // The cache holds text in the log's format, so parsing it again must give exactly what load()
  // returned.
  EXPECT_EQ(processLogFile(cache), samples);
  // Only the cache file is left in the folder: no temporary name stays behind.
  EXPECT_EQ(QDir(thumbnails()).entryList(QDir::Files), QStringList{QFileInfo(cache).fileName()});
}

TEST_F(WaveformCacheTest, FailedOrEmptyRunsLeaveNoCacheAndAnEmptyCacheCountsAsMissing) {
  const QString notMedia = scratch() + "/notes.mp3";
  {
    QFile f(notMedia);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not audio at all");
  }
  // Input that ffmpeg cannot read gives an empty list, not an exception, and must leave neither a
  // cache nor a partial file behind.
  EXPECT_TRUE(awaitTask(WaveformCache::load(notMedia, 1s, std::make_shared<RunStop>())).empty());
  EXPECT_TRUE(QDir(thumbnails()).entryList(QDir::Files).isEmpty());

  const QString clip = fixtures::audioOnly(scratch(), "tone.wav", 1.0);
  // The clip has to exist first, since its size and modification time go into the cache name. A
  // file of zero bytes is then planted under that name, and load() must measure the clip again and
  // replace it.
  const QString cache = WaveformCache::cachePath(thumbnails(), clip);
  QFile empty(cache);
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  EXPECT_FALSE(awaitTask(WaveformCache::load(clip, 1s, std::make_shared<RunStop>())).empty());
  EXPECT_FALSE(processLogFile(cache).empty());
}

TEST_F(WaveformCacheTest, AStoppedRunEndsAtOnceAndCachesNothing) {
  // Half an hour of audio is there to keep the measurement running when the stop arrives; a run
  // that finished earlier would return samples and fail the test.
  const QString clip = scratch() + "/long.wav";
  ASSERT_TRUE(fixtures::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                           "sine=frequency=440:sample_rate=44100:duration=1800", clip}));
  auto stop = std::make_shared<RunStop>();
  QCoro::Task<std::vector<WaveformData>> load = WaveformCache::load(clip, 1800s, stop);
  // The timer fires from the event loop while the task is being awaited. The lambda holds its own
  // shared pointer, so the stop object is alive whenever that happens.
  QTimer::singleShot(150, [stop] { stop->stop(); });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(awaitTask(std::move(load)).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_TRUE(QDir(thumbnails()).entryList(QDir::Files).isEmpty());
}

// A tone between silences, measured by ffmpeg: the waveform is loud over the tone's own time,
// within one block (4000 samples at 44.1 kHz, 91 ms) at either end, both where the bars are drawn
// and where the nearest sample of a time is looked up.
TEST_F(WaveformCacheTest, AToneBetweenSilencesIsLoudOnlyOverItsOwnSpan) {
  struct Case {
    const char* name;
    const char* file;
    double seconds;
    double toneFrom;
    double toneTo;
  };
  const Case cases[] = {
      {"20 s MP3, tone from 5 to 10 s", "tone 5 to 10.mp3", 20, 5, 10},
      {"1.5 s WAV, tone from 0.5 to 1.0 s", "tone 0.5 to 1.wav", 1.5, 0.5, 1.0},
  };
  constexpr double kBlockMs = 4000.0 / 44100 * 1000;
  constexpr double kPixelsPerSecond = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString clip = scratch() + "/" + c.file;
    // The expression plays a sine between the two times and zero elsewhere. The inner single
    // quotes are for ffmpeg's filter parser, which would otherwise take the commas as separators
    // between filters.
    const QString tone = QStringLiteral("aevalsrc='if(between(t,%1,%2),0.5*sin(2*PI*440*t),0)':s=44100:d=%3")
                             .arg(c.toneFrom)
                             .arg(c.toneTo)
                             .arg(c.seconds);
    ASSERT_TRUE(fixtures::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", tone, clip}));
    const auto duration = std::chrono::microseconds(std::int64_t(c.seconds * 1e6));
    const auto store =
        std::make_shared<WaveformStore>(awaitTask(WaveformCache::load(clip, duration, std::make_shared<RunStop>())));
    // This reference points into the store's tree, so the store has to stay alive for as long as
    // the samples are read.
    const std::vector<WaveformData>& samples = store->tree().samples();
    ASSERT_FALSE(samples.empty());
    const double endMs = c.seconds * 1000;

    // Looked up: every 5 ms, whether the nearest sample is loud.
    double firstLoud = -1, lastLoud = -1;
    for (double t = 0; t < endMs; t += 5) {
      if (samples[*store->getNearestIndex(std::int64_t(t))].peakLevel > 0.5) {
        if (firstLoud < 0) firstLoud = t;
        lastLoud = t;
      }
    }
    // If nothing is loud, both values stay at -1, which is further from the expected times than
    // the tolerance of about 91 ms, so a silent waveform fails too.
    EXPECT_NEAR(firstLoud, c.toneFrom * 1000, kBlockMs);
    EXPECT_NEAR(lastLoud, c.toneTo * 1000, kBlockMs);

    // Drawn: the columns whose bar reaches 30 pixels above and below the middle.
    WaveformPainter::Inputs inputs;
    inputs.store = store;
    // One colour for all three states, so the dark columns show where bars are, whatever part of
    // the range they belong to.
    inputs.idleColor = inputs.upcomingColor = inputs.playedColor = Qt::black;
    inputs.pixelsPerSecond = kPixelsPerSecond;
    inputs.viewWidth = std::ceil(c.seconds * kPixelsPerSecond);
    inputs.end = duration;
    inputs.duration = duration;
    QImage canvas(int(inputs.viewWidth), 200, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
      // The painter has to be finished before the image is read, which the inner block ensures.
      QPainter painter(&canvas);
      WaveformPainter(inputs).paint(painter, QSizeF(canvas.size()));
    }
    int firstColumn = -1, lastColumn = -1;
    for (int x = 0; x < canvas.width(); ++x) {
      // The canvas is 200 pixels high with its middle at 100, so both rows are dark only where a
      // bar extends 30 pixels each way.
      if (qGray(canvas.pixel(x, 70)) < 128 && qGray(canvas.pixel(x, 130)) < 128) {
        if (firstColumn < 0) firstColumn = x;
        lastColumn = x;
      }
    }
    const double pixelsPerMs = kPixelsPerSecond / 1000;
    // At 100 pixels a second one block is about 9.1 pixels wide, and one more pixel covers
    // rounding to whole columns. A tone from 5 to 10 s should therefore fill roughly columns 500
    // to 1000.
    EXPECT_NEAR(firstColumn, c.toneFrom * 1000 * pixelsPerMs, kBlockMs * pixelsPerMs + 1);
    EXPECT_NEAR(lastColumn + 1, c.toneTo * 1000 * pixelsPerMs, kBlockMs * pixelsPerMs + 1);
  }
}

TEST_F(WaveformCacheTest, WithoutAThumbnailsFolderTheLoadFails) {
  // A missing folder is reported by an exception out of the awaited task, unlike unreadable media,
  // which gives an empty list.
  TaskHelper::instance().thumbnailsDir.reset();
  EXPECT_THROW(awaitTask(WaveformCache::load(scratch() + "/x.mp3", 1s, nullptr)), std::runtime_error);
}

// The bars lie on the ruler's time axis, the same the handles use: a sample's bar spans its
// block, from its time to the next sample's and the last one to the file's end, wherever the view
// is scrolled and whatever part of the view the file fills.
TEST(WaveformPainter, BarsSpanTheirBlocksOnTheTimelinesAxis) {
  struct Case {
    const char* name;
    double pixelsPerSecond;
    double offset;
    std::chrono::milliseconds duration;
    // The lit columns run from `from` to `to` (pixels of the canvas, each within 1 pixel).
    double from;
    double to;
  };
  const std::vector<Case> cases{
      // A 1.57 s recording opens at 100 pixels a second: its waveform ends at 157 px, not at the
      // view's end (9 s).
      {"shorter than the view", 100, 0, 1570ms, 0, 157},
      {"scrolled past its start", 100, 60, 1570ms, 0, 97},
      {"zoomed out", 20, 0, 1570ms, 0, 31.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<WaveformData> samples;
    // Full-height samples every 100 ms, the last at 1500 ms. Only if that one is stretched to the
    // file's end at 1570 ms does the drawing reach 157 pixels; with an offset of 60 the same end
    // lies at 97, and at 20 pixels a second at 31.4.
    for (std::int64_t t = 0; t < c.duration.count(); t += 100) samples.push_back({t, 1.0});
    WaveformPainter::Inputs inputs;
    inputs.store = std::make_shared<WaveformStore>(std::move(samples));
    inputs.idleColor = inputs.upcomingColor = inputs.playedColor = Qt::black;
    inputs.pixelsPerSecond = c.pixelsPerSecond;
    inputs.offset = c.offset;
    inputs.viewWidth = 900;
    inputs.start = 0ms;
    inputs.end = c.duration;
    inputs.duration = c.duration;
    QImage canvas(900, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
      QPainter painter(&canvas);
      WaveformPainter(inputs).paint(painter, QSizeF(canvas.size()));
    }
    int first = -1;
    int last = -1;
    for (int x = 0; x < canvas.width(); ++x) {
      if (qGray(canvas.pixel(x, 100)) < 128) {
        if (first < 0) first = x;
        last = x;
      }
    }
    EXPECT_NEAR(first, c.from, 1);
    // last is the final dark column, so last + 1 is the right edge. With nothing drawn it is 0,
    // far from each expected end.
    EXPECT_NEAR(last + 1, c.to, 1);
  }
}

}  // namespace
