// Pictures as phones, cameras and downloads make them, through the real tools: long animations,
// pictures with transparent areas, pictures larger than ImageMagick takes.
#include <algorithm>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "models/input_video.h"
#include "models/tool_catalogue.h"
#include "providers/task_provider.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "providers/tools/video/gif_maker_tasks.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "utils/task_helper/magick_limits.h"

namespace {

using image_test::history;
using image_test::ImageTest;
using image_test::makePicture;

InputImageList listOf(TaskProvider& provider, const QString& screen) {
  return provider.inputImages.count(screen) ? provider.inputImages.at(screen) : InputImageList{};
}

// A GIF as the GIF maker writes it from a phone's upright clip of `seconds` (its defaults: 10
// frames a second, 360 lines).
QString gifMakerOutput(const QString& dir, double seconds) {
  const QString clip = fixtures::videoWithTone(dir, "clip.mp4", seconds, QSize(360, 640));
  const QString gif = QDir(dir).filePath("clip.gif");
  const InputVideo input(MediaInformation{}, clip);
  const QStringList args = GifMakerTasks::_getGifMakerCommand(input, gif, GifMakerTasks::fpsFilter("10"),
                                                              GifMakerTasks::scaleFilter("360p"));
  EXPECT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", QStringList{"-v", "error", "-y"} + args));
  return gif;
}

// Stacked, the frames of each passed ImageMagick's 16000-pixel side: 71 of 240 lines, 50 of 360.
// One palette of the quality's colours serves every frame, and each frame is kept whole.
TEST_F(ImageTest, TheGifCompressorTakesLongAnimationsWithOnePaletteOfTheQualitysColours) {
  const QString dir = folder("gifs");
  const QString pattern = QDir(dir).filePath("pattern.gif");
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg",
                                {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=7.1",
                                 "-filter_complex", "[0]split[a][b];[a]palettegen[p];[b][p]paletteuse", pattern}));
  // A few frames with transparent corners: what is transparent stays so.
  const QString boxes = makePicture(dir, "boxes.gif",
                                    {"-delay", "10", "-size", "40x30", "xc:none", "-fill", "red", "-draw",
                                     "rectangle 10,5 29,24", "(", "+clone", "-fill", "blue", "-draw",
                                     "rectangle 12,7 27,22", ")", "-loop", "0"});
  struct Case {
    QString path;
    int quality;
    int frames;
    QSize size;
    bool smaller;  // a quality that keeps fewer colours than the source has gives a smaller file
    // Where the compressed file comes out larger, the original's bytes are kept.
    bool kept;
  };
  // The GIF maker's output (ffmpeg's own palette per file, changed rectangles) comes out smaller
  // with the quality's palette once its frames are written again without loss.
  const std::vector<Case> cases{
      {pattern, 20, 71, QSize(320, 240), true, false},
      {gifMakerOutput(dir, 5.0), 80, 50, QSize(202, 360), false, false},
      {boxes, 80, 2, QSize(40, 30), false, false},
  };
  auto provider = makeProvider();
  provider->openScreen("gifimageCompressor");
  QStringList paths;
  for (const Case& c : cases) paths << c.path;
  add(*provider, paths);
  const InputImageList inputs = listOf(*provider, "gifimageCompressor");
  ASSERT_EQ(inputs.size(), cases.size()) << feedback->toasts().join("; ").toStdString();
  for (size_t i = 0; i < cases.size(); ++i) inputs[i]->gifCompressorOptions.quality = cases[i].quality;
  ASSERT_TRUE(queueAndFinish(*provider, inputs, TaskFrom::gifCompressor));
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(QFileInfo(c.path).fileName().toStdString());
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const OutputFile& r) { return r.inputPath == c.path; });
    ASSERT_NE(row, rows.end());
    ASSERT_EQ(row->status, OutputStatus::success) << row->failReason.value_or("").toStdString();
    const image_test::Animation before = image_test::animation(c.path);
    const image_test::Animation after = image_test::animation(*row->outputPath);
    ASSERT_EQ(before.frames, c.frames) << "the fixture";
    ASSERT_EQ(before.size, c.size) << "the fixture";
    EXPECT_EQ(after.frames, c.frames);
    EXPECT_EQ(after.size, c.size);
    EXPECT_EQ(image_test::shownFrameSizes(*row->outputPath), QList<QSize>(c.frames, c.size)) << "every frame whole";
    if (c.kept) {
      QFile in(c.path);
      QFile out(*row->outputPath);
      ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadOnly));
      EXPECT_EQ(out.readAll(), in.readAll()) << "the original's bytes";
    } else {
      EXPECT_LE(after.colours.size(), GifCompressorTasks::colorsFor(c.quality)) << "one palette over all frames";
    }
    if (c.smaller) {
      EXPECT_LT(QFileInfo(*row->outputPath).size(), QFileInfo(c.path).size());
    }
  }
  const QString out = std::find_if(rows.begin(), rows.end(), [&](const OutputFile& r) {
                        return r.inputPath == boxes;
                      })->outputPath.value_or(QString());
  EXPECT_EQ(image_test::pixel(out, 2, 2).alpha(), 0) << "a transparent corner";
  EXPECT_EQ(image_test::pixel(out, 20, 15, 1), QColor(0, 0, 255)) << "the second frame's box";
}

// A picture with transparent areas, and one whose right half is red at half opacity: where the
// output cannot hold transparency it is laid on white, as a picture without a background shows;
// elsewhere its transparency stays.
TEST_F(ImageTest, TransparencyBecomesWhiteWhereTheOutputCannotHoldIt) {
  const QString dir = folder("alpha");
  const QStringList halfRed{"-size", "40x20", "xc:none", "-fill", "rgba(255,0,0,0.5)", "-draw", "rectangle 20,0 39,19"};
  const QString png = makePicture(dir, "half.png", halfRed);
  const QString webp = makePicture(dir, "half.webp", halfRed + QStringList{"-define", "webp:lossless=true"});
  const QString gif = makePicture(dir, "cut out.gif",
                                  {"-size", "40x20", "xc:none", "-fill", "red", "-draw", "rectangle 20,0 39,19"});
  struct Case {
    const char* name;
    QString input;
    TaskFrom from;
    QString format;  // the converter's or the compressor's choice
    bool onWhite;
    QColor right;  // at (30, 10); the left half is either white or transparent
  };
  const QColor pink(255, 128, 128);
  const QColor halfTransparentRed(255, 0, 0, 128);
  const std::vector<Case> cases{
      {"png to jpg", png, TaskFrom::imageConverter, "jpg", true, pink},
      {"png to jpeg", png, TaskFrom::imageConverter, "jpeg", true, pink},
      {"gif to jpg", gif, TaskFrom::imageConverter, "jpg", true, QColor(255, 0, 0)},
      {"png compressed to jpg", png, TaskFrom::imageCompressor, "jpg", true, pink},
      {"webp compressed to jpeg", webp, TaskFrom::imageCompressor, "jpeg", true, pink},
      {"png to png", png, TaskFrom::imageConverter, "png", false, halfTransparentRed},
      {"png to webp", png, TaskFrom::imageConverter, "webp", false, halfTransparentRed},
      {"png resized", png, TaskFrom::imageResizer, "", false, halfTransparentRed},
      {"png cropped as it came", png, TaskFrom::imageCropFlipRotate, "", false, halfTransparentRed},
  };
  auto provider = makeProvider();
  provider->tool<ImageResizerTasks>()->defaults.width = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString screen = ToolCatalogue::screenIdOf(c.from);
    provider->openScreen(screen);
    if (listOf(*provider, screen).isEmpty()) add(*provider, {png, webp, gif});
    InputImageList inputs;
    for (const auto& input : listOf(*provider, screen)) {
      if (input->path == c.input) inputs << input;
    }
    ASSERT_EQ(inputs.size(), 1);
    inputs.first()->converterOptions.formatConvertTo = c.format;
    inputs.first()->compressorOptions.format = c.format;
    ASSERT_TRUE(queueAndFinish(*provider, inputs, c.from));
    const OutputFile row = history().first();
    ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
    const QString out = row.outputPath.value_or(QString());
    const QColor left = image_test::pixel(out, 5, 10);
    const QColor right = image_test::pixel(out, 30, 10);
    if (c.onWhite) {
      EXPECT_EQ(left, QColor(255, 255, 255)) << "a transparent pixel becomes white, not black";
    } else {
      EXPECT_EQ(left.alpha(), 0) << "a transparent pixel stays transparent";
    }
    EXPECT_NEAR(right.red(), c.right.red(), 4);
    EXPECT_NEAR(right.green(), c.right.green(), 4);
    EXPECT_NEAR(right.blue(), c.right.blue(), 4);
    EXPECT_NEAR(right.alpha(), c.right.alpha(), 2);
  }
}

// ImageMagick here takes no picture wider or higher than its limit: such a file is refused when
// it is added, with its size and the limit, before anything runs. A file that is no picture at
// all is still counted as one that couldn't be loaded.
TEST_F(ImageTest, APictureLargerThanImageMagickTakesIsRefusedWithItsSizeAndTheLimit) {
  const MagickLimits limits = test_support::awaitTask(MagickLimits::of("/usr/bin/convert"));
  ASSERT_TRUE(limits.width && limits.height) << "ImageMagick's usual policy limits both sides";
  const int wide = static_cast<int>(*limits.width) + 4000;
  const int high = static_cast<int>(*limits.height) + 4000;
  const QString dir = folder("large");
  const auto make = [&](const QString& name, int width, int height) {
    const QString path = QDir(dir).filePath(name);
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", QString("color=red:s=%1x%2").arg(width).arg(height),
                     "-frames:v", "1"};
    if (name.endsWith(".tiff")) args << "-compression_algo" << "deflate";
    EXPECT_TRUE(fixtures::runTool("/usr/bin/ffmpeg", args << path));
    return path;
  };
  QFile text(QDir(dir).filePath("notes.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture\n");
  text.close();
  const QStringList paths{make("wide.png", wide, 200), make("tall.gif", 200, high), make("wide.tiff", wide, 20),
                          text.fileName(), make("fine.png", 200, 20)};
  auto provider = makeProvider();
  provider->openScreen("imageConverter");
  add(*provider, paths);
  const InputImageList inputs = listOf(*provider, "imageConverter");
  ASSERT_EQ(inputs.size(), 1);
  EXPECT_EQ(inputs.first()->path, paths.last());
  const QString w = QString::number(*limits.width);
  const QString h = QString::number(*limits.height);
  const QString W = QString::number(wide);
  const QString H = QString::number(high);
  EXPECT_EQ(feedback->toasts(),
            QStringList({"1 file couldn't be loaded: notes.png.",
                         "wide.png couldn't be loaded: it is " + W + " x 200 pixels, wider than the " + w +
                             " pixels ImageMagick makes here. tall.gif couldn't be loaded: it is 200 x " + H +
                             " pixels, higher than the " + h +
                             " pixels ImageMagick makes here. wide.tiff couldn't be loaded: it is " + W +
                             " x 20 pixels, wider than the " + w + " pixels ImageMagick makes here."}));
}

}  // namespace
