// Animations and multi-page files as people find them, through the real tools: transparent
// animations that clear what they drew, animated PNGs, TIFF pages of different sizes. Each
// entry is one or two runs, checked frame by frame and pixel by pixel.
#include <functional>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "support/media_fixtures.h"
#include "utils/picture_frames.h"
#include "widgets/output_widgets/image_subtitle_parts.h"
#include "widgets/output_widgets/output_summary_registry.h"
#include "widgets/text_label.h"

namespace {

using image_test::ImageTest;
using image_test::makePicture;
using image_test::ShownFrame;
using image_test::shownFrames;

// The texts of the row the outputs page shows for `row`.
QStringList rowTexts(const OutputFile& row) {
  std::unique_ptr<QWidget> summary(OutputSummaryRegistry::instance().build(row, row.status != OutputStatus::success));
  QStringList texts;
  if (summary) {
    for (TextLabel* label : summary->findChildren<TextLabel*>()) texts << label->label();
  }
  return texts;
}

// Where a frame shows anything, the output shows the same colour; where it is clear, so is the output.
void expectSameShownPixels(const QImage& expected, const QImage& actual, int frame) {
  ASSERT_EQ(actual.size(), expected.size()) << "frame " << frame;
  int wrong = 0;
  QString first;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb e = expected.pixel(x, y);
      const QRgb a = actual.pixel(x, y);
      const bool same = qAlpha(e) == 0 ? qAlpha(a) == 0 : e == a;
      if (!same && wrong++ == 0) {
        first = QString("(%1,%2) %3 instead of %4").arg(x).arg(y).arg(a, 8, 16).arg(e, 8, 16);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "frame " << frame << ", first at " << first.toStdString();
}

// An animated PNG as ffmpeg writes one: 9 frames of 40 by 30 at 5 a second, a red square moving
// on a transparent canvas; its frames are kept beside it as PNGs to compare with.
QString animatedPng(const QString& dir) {
  for (int i = 0; i < 9; ++i) {
    makePicture(dir, QString("f%1.png").arg(i, 2, 10, QLatin1Char('0')),
                {"-size", "40x30", "xc:none", "-fill", "red", "-draw",
                 QString("rectangle %1,10 %2,15").arg(4 * i).arg(4 * i + 5), "-define", "png:color-type=6"});
  }
  const QString path = QDir(dir).filePath("moving.png");
  EXPECT_TRUE(
      fixtures::runTool("/usr/bin/ffmpeg", {"-v", "error", "-y", "-framerate", "5", "-i",
                                            QDir(dir).filePath("f%02d.png"), "-plays", "0", "-f", "apng", path}));
  return path;
}

// ---- Counting frames and pages from the file ----

// What each kind of file holds, read without ImageMagick: the count decides whether a row says
// that only the first frame was taken, and an animated PNG's delays are set again on its frames.
TEST_F(ImageTest, FramesAndPagesAreCountedFromTheFilesStructure) {
  const QString dir = folder("count");
  const QStringList three{"-delay", "7", "-size", "24x16", "xc:red", "xc:lime", "xc:blue"};
  const QString png = animatedPng(dir);
  struct Case {
    QString path;
    int frames;
  };
  const std::vector<Case> cases{
      {makePicture(dir, "three.gif", three), 3},
      {makePicture(dir, "three.webp", three), 3},
      {makePicture(dir, "three.tif", three), 3},
      {makePicture(dir, "big-endian.tiff", QStringList{"-endian", "MSB"} + three), 3},
      {makePicture(dir, "still.gif", {"-size", "24x16", "xc:red"}), 1},
      {makePicture(dir, "still.webp", {"-size", "24x16", "xc:red"}), 1},
      {makePicture(dir, "still.png", {"-size", "24x16", "xc:red"}), 1},
      {makePicture(dir, "still.jpg", {"-size", "24x16", "xc:red"}), 1},
      {png, 9},
      {QDir(dir).filePath("missing.gif"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QFileInfo(c.path).fileName().toStdString());
    const PictureFrames::Frames frames = PictureFrames::read(c.path);
    EXPECT_EQ(frames.count, c.frames);
    EXPECT_EQ(frames.animatedPng, c.path == png);
  }
  EXPECT_EQ(PictureFrames::read(png).delays, QList<PictureFrames::Delay>(9, PictureFrames::Delay{1, 5}));
}

// ---- The GIF compressor and transparent animations ----

struct ClearingCase {
  const char* name;
  std::function<QString(const QString& dir)> make;
};

void PrintTo(const ClearingCase& c, std::ostream* os) { *os << c.name; }

class TransparentGifCompressed : public ImageTest, public ::testing::WithParamInterface<ClearingCase> {};

// Each frame after compression shows what it showed before, pixel for pixel, transparency
// included, with the same delays: nothing an earlier frame drew and a disposal cleared comes back.
TEST_P(TransparentGifCompressed, EveryFrameShowsWhatItShowedBefore) {
  const QString source = GetParam().make(folder("gif"));
  const QList<ShownFrame> before = shownFrames(source);
  ASSERT_GE(before.size(), 3) << "the fixture";
  auto provider = makeProvider();
  const OutputFile row = runOne(*provider, "gifimageCompressor", TaskFrom::gifCompressor, source);
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  const QList<ShownFrame> after = shownFrames(*row.outputPath);
  ASSERT_EQ(after.size(), before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].delay, before[i].delay) << "frame " << i;
    expectSameShownPixels(before[i].image, after[i].image, static_cast<int>(i));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Disposals, TransparentGifCompressed,
    ::testing::Values(
        // A sprite that moves on a transparent canvas; each frame is cleared to the background.
        ClearingCase{
            "Background",
            [](const QString& dir) {
              QStringList recipe{"-dispose", "Background", "-delay", "6"};
              for (int i = 0; i < 5; ++i) {
                recipe
                    << "("
                    << "-size"
                    << "72x48"
                    << "xc:none"
                    << "-fill"
                    << "magenta"
                    << "-draw"
                    << QString("rectangle %1,%2 %3,%4").arg(4 + 13 * i).arg(6 + 5 * i).arg(15 + 13 * i).arg(17 + 5 * i)
                    << ")";
              }
              return makePicture(dir, "background.gif", recipe + QStringList{"-loop", "0"});
            }},
        // A bar that stays, then small sprites each put back to what was there before them.
        ClearingCase{"Previous",
                     [](const QString& dir) {
                       QStringList recipe{"-delay",
                                          "9",
                                          "-dispose",
                                          "None",
                                          "-size",
                                          "50x50",
                                          "xc:none",
                                          "-fill",
                                          "blue",
                                          "-draw",
                                          "rectangle 0,44 49,49",
                                          "-dispose",
                                          "Previous"};
                       for (int i = 0; i < 4; ++i) {
                         recipe << "-page" << QString("50x50+%1+%2").arg(3 + 11 * i).arg(8 + 6 * i) << "-size"
                                << "9x9"
                                << "xc:orange";
                       }
                       return makePicture(dir, "previous.gif", recipe + QStringList{"-loop", "0"});
                     }},
        // Whole frames with a bar and a sprite, as ImageMagick's "-layers optimize" stores them.
        ClearingCase{
            "OptimisedByImageMagick",
            [](const QString& dir) {
              QStringList recipe{"-dispose", "Background", "-delay", "4"};
              for (int i = 0; i < 6; ++i) {
                recipe << "("
                       << "-size"
                       << "64x40"
                       << "xc:none"
                       << "-fill"
                       << "green"
                       << "-draw"
                       << "rectangle 0,0 63,3"
                       << "-fill"
                       << "red"
                       << "-draw" << QString("rectangle %1,12 %2,21").arg(2 + 9 * i).arg(11 + 9 * i) << ")";
              }
              return makePicture(dir, "optimised.gif", recipe + QStringList{"-loop", "0", "-layers", "optimize"});
            }}),
    [](const ::testing::TestParamInfo<ClearingCase>& info) { return std::string(info.param.name); });

// ---- A compressed file is never larger ----

struct SizeCase {
  const char* name;
  std::function<QString(const QString& dir)> make;
  int quality;
  bool grows;  // compressed at that quality, the file comes out larger than it was
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class GifCompressedSize : public ImageTest, public ::testing::WithParamInterface<SizeCase> {};

// A GIF already stored tight (few colours, then only what changes, by ImageMagick's optimiser)
// comes out larger from one shared palette of more colours: the original's bytes are kept, and the row says so. One
// that gets smaller is the compressed file.
TEST_P(GifCompressedSize, ALargerResultKeepsTheOriginalAndTheRowSaysSo) {
  const SizeCase& c = GetParam();
  const QString dir = folder("size");
  const QString source = c.make(dir);
  QFile in(source);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray original = in.readAll();
  auto provider = makeProvider();
  provider->tool<GifCompressorTasks>()->defaults.quality = c.quality;
  const OutputFile row = runOne(*provider, "gifimageCompressor", TaskFrom::gifCompressor, source);
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  QFile out(*row.outputPath);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  const QByteArray written = out.readAll();
  ASSERT_TRUE(row.outputImageInfo);
  EXPECT_EQ(row.outputImageInfo->size, written.size());
  if (c.grows) {
    EXPECT_EQ(written, original) << "the original's bytes";
    EXPECT_EQ(ImageSubtitleParts::keptOriginalNote(row), "No smaller: original kept");
    EXPECT_TRUE(rowTexts(row).contains("No smaller: original kept")) << rowTexts(row).join(" | ").toStdString();
  } else {
    EXPECT_LT(written.size(), original.size());
    EXPECT_EQ(ImageSubtitleParts::keptOriginalNote(row), "");
    EXPECT_FALSE(rowTexts(row).contains("No smaller: original kept"));
  }
  EXPECT_FALSE(QFileInfo::exists(*row.outputPath + ".original")) << "no copy left beside it";
  EXPECT_EQ(shownFrames(*row.outputPath).size(), shownFrames(source).size());
}

INSTANTIATE_TEST_SUITE_P(Sizes, GifCompressedSize,
                         ::testing::Values(SizeCase{"AlreadyTight",
                                                    [](const QString& dir) {
                                                      // Three flat frames as ImageMagick's optimiser
                                                      // stores them: neither way can store them tighter.
                                                      return makePicture(
                                                          dir, "flat.gif",
                                                          {"-size", "16x16", "-delay", "10", "xc:red", "xc:blue",
                                                           "xc:red", "-loop", "0", "-layers", "optimize"});
                                                    },
                                                    80, true},
                                           SizeCase{"ManyColours",
                                                    [](const QString& dir) {
                                                      return makePicture(
                                                          dir, "plasma.gif",
                                                          {"-delay", "10", "-size", "80x60", "plasma:fractal",
                                                           "plasma:fractal", "plasma:fractal", "-loop", "0"});
                                                    },
                                                    20, false}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// ---- Frames and pages ----

// Three TIFF pages: 90 by 60 red, 60 by 110 blue, 30 by 30 green.
QString pagesTiff(const QString& dir) {
  return makePicture(dir, "pages.tiff",
                     {"-size", "90x60", "xc:red", "-size", "60x110", "xc:blue", "-size", "30x30", "xc:lime"});
}

const QList<QSize> kPageSizes{QSize(90, 60), QSize(60, 110), QSize(30, 30)};
const QList<QColor> kPageColours{QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 255, 0)};

struct FramesCase {
  const char* name;
  bool pages;  // the TIFF, else the animated PNG
  const char* screen;
  TaskFrom from;
  const char* format;  // the converter's or the compressor's choice
  int frames;  // in the output
  const char* note;  // on the row
};

void PrintTo(const FramesCase& c, std::ostream* os) { *os << c.name; }

class FramesAndPages : public ImageTest, public ::testing::WithParamInterface<FramesCase> {};

// Where the output holds several frames every frame is kept with its delay and every page with
// its own size; where it holds one, the first is written and the row says so.
TEST_P(FramesAndPages, AreKeptOrTheRowSaysOnlyTheFirstWasTaken) {
  const FramesCase& c = GetParam();
  const QString dir = folder("in");
  const QString source = c.pages ? pagesTiff(dir) : animatedPng(dir);
  ASSERT_EQ(PictureFrames::read(source).count, c.pages ? 3 : 9) << "the fixture";
  auto provider = makeProvider();
  provider->tool<ImageConverterTasks>()->defaults.formatConvertTo = c.format;
  provider->tool<ImageCompressorTasks>()->defaults.format = c.format;
  provider->tool<ImageResizerTasks>()->defaults.width = c.pages ? 90 : 40;
  const OutputFile row = runOne(*provider, c.screen, c.from, source);
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  EXPECT_EQ(ImageSubtitleParts::framesNote(row), QString(c.note));
  if (*c.note) {
    EXPECT_TRUE(rowTexts(row).contains(c.note)) << rowTexts(row).join(" | ").toStdString();
  }
  const QList<ShownFrame> frames = shownFrames(*row.outputPath);
  ASSERT_EQ(frames.size(), c.frames);
  if (c.pages) {
    for (int i = 0; i < c.frames; ++i) {
      SCOPED_TRACE(i);
      // The page, whole, in its top left corner, and nothing of another page beside it.
      const QImage& shown = frames[i].image;
      const QSize page = kPageSizes[i];
      ASSERT_GE(shown.width(), page.width());
      ASSERT_GE(shown.height(), page.height());
      const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
               std::abs(a.blue() - b.blue()) < 40;
      };
      EXPECT_TRUE(near(shown.pixelColor(page.width() - 2, page.height() - 2), kPageColours[i]))
          << "the page's far corner";
      EXPECT_TRUE(near(shown.pixelColor(1, 1), kPageColours[i]));
      if (c.frames > 1) {
        EXPECT_EQ(shown.size(), QSize(90, 110)) << "one canvas holds every page";
        // ImageMagick reads an animated WebP's first frame without its transparency.
        const bool readsAlpha = i > 0 || QFileInfo(*row.outputPath).suffix() != "webp";
        if (readsAlpha && shown.width() > page.width() + 2) {
          EXPECT_EQ(shown.pixelColor(page.width() + 1, 1).alpha(), 0);
        }
        if (readsAlpha && shown.height() > page.height() + 2) {
          EXPECT_EQ(shown.pixelColor(1, page.height() + 1).alpha(), 0);
        }
      }
    }
    return;
  }
  for (int i = 0; i < c.frames; ++i) {
    SCOPED_TRACE(i);
    if (c.frames > 1) {
      EXPECT_EQ(frames[i].delay, 20) << "a fifth of a second";
    }
    const QImage expected(QDir(dir).filePath(QString("f%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    if (QFileInfo(*row.outputPath).suffix() == "gif") {
      expectSameShownPixels(expected.convertToFormat(QImage::Format_ARGB32), frames[i].image, i);
    } else {
      // WebP is lossy here: the square is red where it is and gone from where it was.
      const QColor square = frames[i].image.pixelColor(4 * i + 2, 12);
      EXPECT_GT(square.red(), 200);
      EXPECT_LT(square.green(), 60);
      if (i > 1) {
        EXPECT_LT(frames[i].image.pixelColor(4 * i - 6, 12).alpha(), 30) << "the last place is clear";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FramesAndPages,
    ::testing::Values(FramesCase{"AnimatedPngToGif", false, "imageConverter", TaskFrom::imageConverter, "gif", 9, ""},
                      FramesCase{"AnimatedPngToWebp", false, "imageConverter", TaskFrom::imageConverter, "webp", 9, ""},
                      FramesCase{"AnimatedPngResized", false, "imageResizer", TaskFrom::imageResizer, "", 1,
                                 "Only the first of 9 frames"},
                      FramesCase{"AnimatedPngCompressed", false, "imageCompressor", TaskFrom::imageCompressor, "copy",
                                 1, "Only the first of 9 frames"},
                      FramesCase{"PagesToWebp", true, "imageConverter", TaskFrom::imageConverter, "webp", 3, ""},
                      FramesCase{"PagesToGif", true, "imageConverter", TaskFrom::imageConverter, "gif", 3, ""},
                      FramesCase{"PagesToJpg", true, "imageConverter", TaskFrom::imageConverter, "jpg", 1,
                                 "Only the first of 3 pages"}),
    [](const ::testing::TestParamInfo<FramesCase>& info) { return std::string(info.param.name); });

}  // namespace
