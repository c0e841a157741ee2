// Tervik's own rewrite of a GIF (`tervik-pictures gif-pack`), run as the program a task runs, on
// GIFs as ffmpeg and ImageMagick write them: every frame shows what it showed, transparency
// included, with its delay, disposal and the loop count, and the file is never larger; a GIF that
// cannot be read whole fails and leaves no output.
#include <algorithm>
#include <functional>
#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "models/input_image.h"
#include "providers/task_provider.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/magick_progress.h"

namespace gif_pack_test {

using image_test::makePicture;
using image_test::ShownFrame;
using image_test::shownFrames;

QString picturesProgram() { return QDir(QCoreApplication::applicationDirPath()).filePath("tervik-pictures"); }

bool ffmpegWrites(const QStringList& args) {
  return fixtures::runTool("/usr/bin/ffmpeg", QStringList{"-v", "error", "-y"} + args);
}

// The loop count the file's NETSCAPE2.0 block stores, -1 without one (played once).
int loopCountOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -2;
  const QByteArray bytes = file.readAll();
  const qsizetype at = bytes.indexOf("NETSCAPE2.0");
  if (at < 0 || at + 15 >= bytes.size()) return -1;
  return static_cast<unsigned char>(bytes[at + 13]) | (static_cast<unsigned char>(bytes[at + 14]) << 8);
}

// Pixels that show otherwise: any transparent pixel is the same as another.
int differingPixels(const QImage& expected, const QImage& actual) {
  if (expected.size() != actual.size()) return -1;
  int wrong = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb e = expected.pixel(x, y);
      const QRgb a = actual.pixel(x, y);
      if (qAlpha(e) == 0 ? qAlpha(a) != 0 : e != a) ++wrong;
    }
  }
  return wrong;
}

// Frames of `size` on a transparent canvas: a disc growing by frame and a square that moves.
QStringList spriteFrames(const QString& size, int frames, int step) {
  QStringList recipe;
  for (int i = 0; i < frames; ++i) {
    recipe << "("
           << "-size" << size << "xc:none"
           << "-fill"
           << "orange"
           << "-draw" << QString("circle 30,24 30,%1").arg(20 - i) << "-fill"
           << "navy"
           << "-draw" << QString("rectangle %1,4 %2,12").arg(2 + i * step).arg(10 + i * step) << ")";
  }
  return recipe;
}

QString ffmpegPattern(const QString& dir) {
  const QString path = QDir(dir).filePath("pattern.gif");
  EXPECT_TRUE(
      ffmpegWrites({"-f", "lavfi", "-i", "testsrc2=size=240x136:rate=10", "-frames:v", "20", "-loop", "0", path}));
  return path;
}

QString localTables(const QString& dir) {
  const QString path = QDir(dir).filePath("local.gif");
  EXPECT_TRUE(ffmpegWrites({"-f", "lavfi", "-i", "mandelbrot=s=160x120:r=10", "-filter_complex",
                            "[0]trim=end_frame=8,split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1",
                            "-loop", "3", path}));
  return path;
}

QString keptFrames(const QString& dir) {
  return makePicture(
      dir, "kept.gif",
      QStringList{"-delay", "7", "-dispose", "None"} + spriteFrames("64x48", 6, 6) + QStringList{"-loop", "0"});
}

QString clearedFrames(const QString& dir) {
  return makePicture(
      dir, "cleared.gif",
      QStringList{"-delay", "9", "-dispose", "Background"} + spriteFrames("64x48", 6, 7) + QStringList{"-loop", "2"});
}

// A half-transparent backdrop kept, then small sprites each restored to it after it shows.
QString restoredFrames(const QString& dir) {
  QStringList recipe{"-delay", "12",       "-dispose", "None", "(",     "-size",
                     "64x48",  "xc:none",  "-fill",    "teal", "-draw", "rectangle 0,24 63,47",
                     ")",      "-dispose", "Previous"};
  for (int i = 0; i < 5; ++i) {
    recipe << "("
           << "-size"
           << "12x12"
           << "xc:red"
           << "-fill"
           << "none"
           << "-draw"
           << "point 0,0"
           << "-repage" << QString("64x48+%1+%2").arg(4 + i * 10).arg(16 + i * 2) << ")";
  }
  return makePicture(dir, "restored.gif", recipe + QStringList{"-loop", "0"});
}

QString interlaced(const QString& dir) {
  return makePicture(dir, "interlaced.gif",
                     QStringList{"-delay", "10", "-dispose", "Background"} + spriteFrames("64x48", 5, 8) +
                         QStringList{"-interlace", "GIF", "-loop", "0"});
}

QString oneFrame(const QString& dir) {
  return makePicture(dir, "one.gif", {"-seed", "5", "-size", "64x48", "plasma:fractal", "-colors", "64"});
}

// A black bar moving on white: two colours a frame.
QString twoColours(const QString& dir) {
  QStringList recipe{"-delay", "5"};
  for (int i = 0; i < 6; ++i) {
    recipe << "("
           << "-size"
           << "48x32"
           << "xc:white"
           << "-fill"
           << "black"
           << "-draw" << QString("rectangle %1,8 %2,24").arg(i * 6).arg(i * 6 + 8) << ")";
  }
  return makePicture(dir, "two.gif", recipe + QStringList{"-loop", "0"});
}

// ImageMagick's own optimisation: frames cut to what changed, unchanged pixels transparent.
QString optimisedByImageMagick(const QString& dir) {
  QStringList recipe{"-delay", "8"};
  for (int i = 0; i < 6; ++i) {
    recipe << "("
           << "-seed"
           << "4"
           << "-size"
           << "64x48"
           << "plasma:fractal"
           << "-fill"
           << "yellow"
           << "-draw" << QString("circle %1,24 %2,24").arg(10 + i * 8).arg(16 + i * 8) << ")";
  }
  const QString plain = makePicture(dir, "plain.gif", recipe + QStringList{"-colors", "64", "-loop", "0"});
  return makePicture(dir, "optimised.gif", {plain, "-layers", "optimize"});
}

// ImageMagick's optimisation of sprites on a transparent canvas: the first frame cut down to
// the sprites, mixed disposals.
QString firstFrameCut(const QString& dir) {
  const QString plain = makePicture(
      dir, "plain.gif",
      QStringList{"-delay", "8", "-dispose", "Background"} + spriteFrames("64x48", 6, 5) + QStringList{"-loop", "0"});
  return makePicture(dir, "cut.gif", {plain, "-layers", "optimize"});
}

struct PackCase {
  const char* name;
  std::function<QString(const QString&)> make;
  // ffmpeg's GIF: a table of 256 colours and codes of 8 bits, which the rewrite always shrinks.
  bool shrinks;
  // A first frame cut down to part of the canvas, laid on the whole canvas again: a reader of
  // that frame alone shows the picture. It may cost a few bytes more than the input.
  bool firstCut = false;
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

class GifPack : public ::testing::TestWithParam<PackCase> {
 protected:
  QTemporaryDir dir;
};

TEST_P(GifPack, EveryFrameShowsTheSameWithItsDelayDisposalAndLoopCountAndTheFileIsNoLarger) {
  const PackCase& c = GetParam();
  const QString input = c.make(dir.path());
  const QString output = dir.filePath("packed.gif");
  ASSERT_TRUE(fixtures::runTool(picturesProgram(), {"gif-pack", input, output}));

  const QList<ShownFrame> before = shownFrames(input);
  const QList<ShownFrame> after = shownFrames(output);
  ASSERT_FALSE(before.isEmpty()) << "the fixture";
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(before[0].stored != before[0].canvas, c.firstCut) << "the fixture";
  EXPECT_EQ(after[0].stored, after[0].canvas) << "the first frame covers the canvas";
  for (qsizetype f = 0; f < before.size(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(after[f].delay, before[f].delay);
    EXPECT_EQ(after[f].dispose, before[f].dispose);
    EXPECT_EQ(after[f].canvas, before[f].canvas);
    EXPECT_EQ(differingPixels(before[f].image, after[f].image), 0);
  }
  EXPECT_EQ(loopCountOf(output), loopCountOf(input));
  const qint64 in = QFileInfo(input).size();
  const qint64 out = QFileInfo(output).size();
  std::printf("%s: %lld bytes from %lld\n", c.name, static_cast<long long>(out), static_cast<long long>(in));
  if (c.shrinks) {
    EXPECT_LT(out, in);
  } else if (!c.firstCut) {
    EXPECT_LE(out, in);
  }
}

INSTANTIATE_TEST_SUITE_P(AsToolsWriteThem, GifPack,
                         ::testing::Values(PackCase{"FfmpegsOnePalette", ffmpegPattern, true},
                                           PackCase{"LocalTables", localTables, false},
                                           PackCase{"TransparentFramesKept", keptFrames, false},
                                           PackCase{"ClearedToTheBackground", clearedFrames, false},
                                           PackCase{"RestoredToThePrevious", restoredFrames, false},
                                           PackCase{"Interlaced", interlaced, false},
                                           PackCase{"OneFrame", oneFrame, false},
                                           PackCase{"TwoColoursAFrame", twoColours, false},
                                           PackCase{"OptimisedByImageMagick", optimisedByImageMagick, false},
                                           PackCase{"FirstFrameCut", firstFrameCut, false, true}),
                         [](const ::testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

struct BrokenCase {
  const char* name;
  // The bytes of a whole GIF made into those of a broken one.
  std::function<QByteArray(const QByteArray&)> breakIt;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class GifPackRefuses : public ::testing::TestWithParam<BrokenCase> {
 protected:
  QTemporaryDir dir;
};

TEST_P(GifPackRefuses, AGifNotWholeFailsAndLeavesNoOutput) {
  const QString whole = ffmpegPattern(dir.path());
  QFile source(whole);
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  const QString broken = dir.filePath("broken.gif");
  QFile target(broken);
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.write(GetParam().breakIt(source.readAll()));
  target.close();
  const QString output = dir.filePath("packed.gif");

  QProcess run;
  run.start(picturesProgram(), {"gif-pack", broken, output});
  ASSERT_TRUE(fixtures::awaitEnd(run));
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << "no crash";
  EXPECT_EQ(run.exitCode(), 1);
  EXPECT_FALSE(run.readAllStandardError().trimmed().isEmpty()) << "the reason is told";
  EXPECT_FALSE(QFile::exists(output));
}

INSTANTIATE_TEST_SUITE_P(
    Broken, GifPackRefuses,
    ::testing::Values(BrokenCase{"CutInItsFrames", [](const QByteArray& b) { return b.left(b.size() * 3 / 5); }},
                      BrokenCase{"CutBeforeItsTrailer", [](const QByteArray& b) { return b.left(b.size() - 1); }},
                      BrokenCase{"CutInItsHeader", [](const QByteArray& b) { return b.left(9); }},
                      BrokenCase{"NotAGif", [](const QByteArray& b) { return QByteArray("\x89PNG\r\n\x1a\n") + b; }}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// What the program prints as it goes moves a task's bar from near its start to its end, never back.
TEST(GifPackProgress, ItsLinesMoveTheBarThroughTheWholeRun) {
  QTemporaryDir dir;
  const QString input = ffmpegPattern(dir.path());
  const QStringList args{"gif-pack", input, dir.filePath("packed.gif")};
  QProcess run;
  run.start(picturesProgram(), args);
  ASSERT_TRUE(fixtures::awaitSuccess(run));
  MagickProgress progress(args);
  QList<double> samples;
  progress.feed(
      QString::fromUtf8(run.readAllStandardOutput()), [&](const Statistics& sample) { samples << sample.percentage; },
      MagickProgress::Stream::output);
  ASSERT_GE(samples.size(), 3);
  EXPECT_LT(samples.first(), 20.0);
  EXPECT_EQ(samples.last(), 100.0);
  for (qsizetype i = 1; i < samples.size(); ++i) EXPECT_GT(samples[i], samples[i - 1]) << i;
}

// The compressor's candidate for an animation ffmpeg writes is that GIF written again: it reads
// the first command's output, and the task keeps the smaller of the two.
TEST(GifPackCandidate, TheCompressorsCandidateRewritesFfmpegsOutput) {
  QTemporaryDir dir;
  const QString source = ffmpegPattern(dir.path());
  const InputImage input(source, QFileInfo(source).size(), 240, 136, "gif");
  const QString out = dir.filePath("out/pattern.gif");
  const QString candidate = dir.filePath("out/.pattern-1.gif");
  EXPECT_EQ(GifCompressorTasks::_getGifCandidateArgs(input, out, candidate),
            QStringList({"tervik-pictures", "gif-pack", out, candidate}));
  // Where ImageMagick writes the output (a still picture), there is none.
  const QString still = makePicture(dir.path(), "still.gif", {"-size", "16x16", "xc:red"});
  EXPECT_TRUE(GifCompressorTasks::_getGifCandidateArgs(InputImage(still, QFileInfo(still).size(), 16, 16, "gif"), out,
                                                       candidate)
                  .isEmpty());
}

class GifPackCompressor : public image_test::ImageTest {};

TEST_F(GifPackCompressor, TheCompressedGifIsSmallerThanFfmpegsAndTheOriginal) {
  const QString source = ffmpegPattern(folder("in"));
  const InputImage input(source, QFileInfo(source).size(), 240, 136, "gif");
  const QString plain = QDir(folder("plain")).filePath("pattern.gif");
  const QStringList first = GifCompressorTasks::_getGifCompressArgs(input, 80, plain, false);
  ASSERT_EQ(first.value(0), "ffmpeg");
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", first.mid(1)));

  auto provider = makeProvider();
  provider->tool<GifCompressorTasks>()->defaults.quality = 80;
  const OutputFile row = runOne(*provider, "gifimageCompressor", TaskFrom::gifCompressor, source);
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  // Smaller than ffmpeg's GIF and than the original, which the task keeps where it is smaller.
  EXPECT_LT(QFileInfo(*row.outputPath).size(), std::min(QFileInfo(plain).size(), QFileInfo(source).size()));
  const QList<ShownFrame> expected = shownFrames(plain);
  const QList<ShownFrame> actual = shownFrames(*row.outputPath);
  ASSERT_EQ(actual.size(), expected.size());
  for (qsizetype f = 0; f < expected.size(); ++f) {
    EXPECT_EQ(differingPixels(expected[f].image, actual[f].image), 0) << f;
  }
}

}  // namespace gif_pack_test
