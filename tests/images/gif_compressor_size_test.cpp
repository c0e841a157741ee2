// The GIF compressor against ImageMagick's own optimisation of the same GIF, on animations as
// people meet them: whatever the quality, its output is never the larger one, and every frame
// shows as before (its delay, its transparency exactly, its colours within what a smaller palette
// moves them).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "support/media_fixtures.h"

namespace gif_compressor_size {

using image_test::ImageTest;

bool ffmpegMakes(const QStringList& args) {
  return fixtures::runTool("/usr/bin/ffmpeg", QStringList{"-v", "error", "-y"} + args);
}

// `source` through `filters`, then a palette made for the clip (palettegen's options in `use`).
QString paletted(const QString& dir, const QString& name, const QStringList& source, const QString& filters,
                 const QString& use) {
  const QString path = QDir(dir).filePath(name);
  EXPECT_TRUE(
      ffmpegMakes(source + QStringList{"-filter_complex", "[0]" + filters + ",split[a][b];[a]palettegen" + use, path}));
  return path;
}

// A camera panning over a scene, grain and all, through a palette made for the clip.
QString cameraClip(const QString& dir) {
  const QString scene = image_test::makePicture(dir, "scene.png", {"-seed", "7", "-size", "640x480", "plasma:fractal"});
  return paletted(dir, "camera.gif", {"-loop", "1", "-framerate", "15", "-t", "3", "-i", scene},
                  "crop=320:240:x='t*60':y='t*30',noise=alls=6:allf=t+u", "[p];[b][p]paletteuse");
}

// Flat colours that move: a cartoon, a test card.
QString cartoon(const QString& dir) {
  const QString path = QDir(dir).filePath("cartoon.gif");
  EXPECT_TRUE(ffmpegMakes({"-f", "lavfi", "-i", "testsrc=s=320x240:r=10", "-frames:v", "60", path}));
  return path;
}

// A screen recording: a still window, a line of text that grows, a pointer that moves.
QString screenRecording(const QString& dir) {
  const QString path = QDir(dir).filePath("screen.gif");
  EXPECT_TRUE(ffmpegMakes({"-f", "lavfi", "-i",
                           "color=c=0xeeeeee:s=400x300:r=10,drawbox=x=20:y=20:w=360:h=40:c=0x3355aa:t=fill,"
                           "drawbox=x=40:y=100:w='20+t*60':h=12:c=black:t=fill,"
                           "drawbox=x='100+t*40':y='200-t*10':w=8:h=12:c=red:t=fill",
                           "-frames:v", "50", path}));
  return path;
}

// A ball crossing a transparent canvas, each frame cleared to the background after it shows.
QString transparentMotion(const QString& dir) {
  QStringList recipe{"-size", "160x120", "-delay", "8", "-dispose", "Background"};
  for (int i = 0; i < 24; ++i) {
    recipe << "("
           << "xc:none"
           << "-fill"
           << "red"
           << "-draw" << QString("circle %1,60 %2,60").arg(20 + i * 5).arg(35 + i * 5) << "-fill"
           << "blue"
           << "-draw"
           << "rectangle 10,10 30,30"
           << ")";
  }
  return image_test::makePicture(dir, "transparent.gif", recipe + QStringList{"-loop", "0"});
}

// A small sticker: a few frames of a face on a transparent ground.
QString sticker(const QString& dir) {
  QStringList recipe{"-size", "64x64", "-delay", "10", "-dispose", "Background"};
  for (int i = 0; i < 8; ++i) {
    recipe << "("
           << "xc:none"
           << "-fill"
           << "orange"
           << "-draw" << QString("circle 32,32 32,%1").arg(8 + i * 2) << "-fill"
           << "black"
           << "-draw" << QString("circle %1,28 %2,28").arg(24 + i).arg(26 + i) << ")";
  }
  return image_test::makePicture(dir, "sticker.gif", recipe + QStringList{"-loop", "0"});
}

// A clip whose every pixel changes: sensor noise over a moving card.
QString noisyClip(const QString& dir) {
  const QString path = QDir(dir).filePath("noisy.gif");
  EXPECT_TRUE(
      ffmpegMakes({"-f", "lavfi", "-i", "testsrc2=s=320x240:r=10,noise=alls=40:allf=t+u", "-frames:v", "30", path}));
  return path;
}

// A GIF that ImageMagick has optimised already.
QString alreadyOptimised(const QString& dir) {
  const QString plain = cartoon(dir);
  return image_test::makePicture(dir, "optimised.gif", {plain, "-layers", "optimize"});
}

// Every frame with a palette of its own.
QString localPalettes(const QString& dir) {
  return paletted(dir, "local.gif", {"-f", "lavfi", "-i", "mandelbrot=s=320x240:r=10"}, "trim=end_frame=30",
                  "=stats_mode=single[p];[b][p]paletteuse=new=1");
}

// A hundred frames of ffmpeg's moving test pattern, where ffmpeg's GIF came out a few hundred
// bytes larger than ImageMagick's, and ImageMagick's copy of the input's own colours was kept.
// Written again without loss, the compressor's GIF of the quality's palette is the smaller: a
// few pixels of a colour the smaller palette lacks move as in the other clips.
QString testPattern(const QString& dir) {
  const QString path = QDir(dir).filePath("pattern.gif");
  EXPECT_TRUE(ffmpegMakes({"-f", "lavfi", "-i", "testsrc2=size=480x270:rate=25", "-frames:v", "100", path}));
  return path;
}

struct SizeCase {
  const char* name;
  std::function<QString(const QString&)> make;
  int quality;
  // A GIF with a transparent colour: ImageMagick's optimiser cuts its first frame down to what
  // is not transparent, which a reader of that frame alone (a thumbnail) shows on the background
  // colour. The compressor keeps that frame on the whole canvas, and is measured against the
  // optimiser's file with the same frame whole.
  bool transparent;
  // How far a colour may move, at most and on average over every opaque pixel of every frame.
  int mostDifference;
  double meanDifference;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

int difference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

class GifCompressorSize : public ImageTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(GifCompressorSize, NeverLargerThanImageMagicksOptimisationAndLooksTheSame) {
  const SizeCase& c = GetParam();
  const QString source = c.make(folder("in"));
  const QString optimised = QDir(folder("reference")).filePath("optimised.gif");
  QStringList optimise{source, "-layers", "optimize"};
  if (c.transparent) {
    optimise << "("
             << "-clone"
             << "0"
             << "-set"
             << "option:firstDispose"
             << "%D"
             << "-set"
             << "background"
             << "none"
             << "-flatten"
             << "-set"
             << "dispose"
             << "%[firstDispose]"
             << ")"
             << "-swap"
             << "0"
             << "+delete";
  }
  ASSERT_TRUE(fixtures::runTool("/usr/bin/convert", optimise + QStringList{optimised}));

  auto provider = makeProvider();
  provider->tool<GifCompressorTasks>()->defaults.quality = c.quality;
  const OutputFile row = runOne(*provider, "gifimageCompressor", TaskFrom::gifCompressor, source);
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  const QString out = *row.outputPath;
  EXPECT_LE(QFileInfo(out).size(), QFileInfo(optimised).size()) << "bytes, against convert -layers optimize";
  EXPECT_EQ(QDir(QFileInfo(out).absolutePath()).entryList({".*"}, QDir::Hidden | QDir::Files), QStringList())
      << "no candidate is left beside the output";

  const QList<image_test::ShownFrame> before = image_test::shownFrames(source);
  const QList<image_test::ShownFrame> after = image_test::shownFrames(out);
  ASSERT_EQ(after.size(), before.size());
  int most = 0;
  double sum = 0;
  qint64 opaque = 0;
  for (qsizetype f = 0; f < before.size(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(after[f].delay, before[f].delay);
    const QImage& a = before[f].image;
    const QImage& b = after[f].image;
    ASSERT_EQ(b.size(), a.size());
    int clearChanged = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const QRgb p = a.pixel(x, y);
        const QRgb q = b.pixel(x, y);
        if ((qAlpha(p) == 0) != (qAlpha(q) == 0)) ++clearChanged;
        if (qAlpha(p) == 0 || qAlpha(q) == 0) continue;
        const int d = difference(p, q);
        most = std::max(most, d);
        sum += d;
        ++opaque;
      }
    }
    EXPECT_EQ(clearChanged, 0) << "pixels whose transparency changed";
  }
  std::printf("%s: %lld bytes against %lld, colours moved by %d at most, %.2f on average\n", c.name,
              static_cast<long long>(QFileInfo(out).size()), static_cast<long long>(QFileInfo(optimised).size()), most,
              opaque == 0 ? 0.0 : sum / double(opaque));
  EXPECT_LE(most, c.mostDifference);
  EXPECT_LE(opaque == 0 ? 0.0 : sum / double(opaque), c.meanDifference);
}

INSTANTIATE_TEST_SUITE_P(AsPeopleMeetThem, GifCompressorSize,
                         ::testing::Values(SizeCase{"CameraClip", cameraClip, 80, false, 64, 4.0},
                                           SizeCase{"Cartoon", cartoon, 100, false, 8, 0.5},
                                           SizeCase{"ScreenRecording", screenRecording, 50, false, 8, 0.5},
                                           SizeCase{"TransparentMotion", transparentMotion, 80, true, 8, 0.5},
                                           SizeCase{"Sticker", sticker, 100, true, 8, 0.5},
                                           SizeCase{"NoisyClip", noisyClip, 10, false, 128, 14.0},
                                           SizeCase{"AlreadyOptimised", alreadyOptimised, 80, false, 8, 0.5},
                                           SizeCase{"LocalPalettes", localPalettes, 80, false, 128, 5.0},
                                           SizeCase{"TestPattern", testPattern, 80, false, 48, 1.0}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace gif_compressor_size
