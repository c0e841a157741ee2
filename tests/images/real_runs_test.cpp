/*
 * Runs the image tools end to end on small pictures made on the spot, and judges the written files
 * by reading them back instead of trusting the task's status. The usual path is to open a screen,
 * add files to it, set the tool's defaults or an input's own options, queue and wait, then compare
 * the history rows with the files on disk. The screen has to be open before files are added,
 * because inputs are kept per screen. Other tests call the GIF argument builder, the header reader
 * and the size parser directly, without a provider. One test swaps the process-wide Qt message
 * handler and shares a locked list with it.
 */
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "models/app_database.h"
#include "models/tool_catalogue.h"
#include "providers/task_provider.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_crop_flip_rotate_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "support/await_task.h"
#include "support/media_fixtures.h"
#include "utils/cache/cache.h"
#include "utils/task_helper/image_size_reader.h"
#include "utils/task_helper/picture_reader.h"

namespace {

using image_test::identify;
using image_test::ImageTest;
using image_test::makePicture;

// Every extension the image pages take, the other usual names of a format included (.tif, ...).
const QStringList kOffered{"png", "jpg", "jpeg", "webp", "bmp", "tiff", "heic", "tif", "jpe", "jfif", "heif", "dib"};

// Gives the name a written file's format is compared with in the tests below. Aliases of one
// format fold together, so "jfif" and "JPE" both give "JPEG"; a name without a rule is only put in
// capitals, so "dib" gives "DIB" and not "BMP".
QString magickFormat(const QString& extension) {
  const QString e = extension.toLower();
  if (e == "jpg" || e == "jpeg" || e == "jpe" || e == "jfif") return "JPEG";
  if (e == "tif") return "TIFF";
  if (e == "heif") return "HEIC";
  return e.toUpper();
}

// One 64 by 48 picture of every offered format, with two colours so a crop can be told apart.
QStringList pictures(const QString& dir) {
  QStringList paths;
  for (const QString& extension : kOffered) {
    // ImageMagick writes no format by the names .jfif and .heif: made as .jpg and .heic, renamed.
    const QString written = extension == "jfif" ? "jpg" : extension == "heif" ? "heic" : extension;
    // The extension is part of the temporary name because two entries can be written as the same
    // format: jpg makes pic-jpg.jpg and jfif makes pic-jfif.jpg, so neither overwrites the other
    // before the rename. Two 32x48 tiles joined by +append give 64x48, red for x below 32 and blue
    // from there on.
    const QString made = makePicture(dir, "pic-" + extension + "." + written,
                                     {"-size", "32x48", "xc:red", "-size", "32x48", "xc:blue", "+append"});
    const QString path = QDir(dir).filePath("pic." + extension);
    // A plain EXPECT, since the fatal ASSERT macros need a function that returns void. After a
    // failed rename the path is still listed, so the tests that use it fail too.
    EXPECT_TRUE(QFile::rename(made, path)) << path.toStdString();
    paths << path;
  }
  return paths;
}

using image_test::history;

// A screen that holds nothing yet gives an empty list instead of a failed lookup, so callers
// notice it in their own size check.
InputImageList inputsOf(TaskProvider& provider, const QString& screen) {
  return provider.inputImages.count(screen) ? provider.inputImages.at(screen) : InputImageList{};
}

TEST_F(ImageTest, EveryOfferedFormatIsAddedWithItsSizeHeicIncluded) {
  auto provider = makeProvider();
  provider->openScreen("imageConverter");
  add(*provider, pictures(folder("in")));
  const InputImageList inputs = inputsOf(*provider, "imageConverter");
  // Fatal, so a refused format stops the test here, and the toasts printed with it tell why the
  // file was not taken.
  ASSERT_EQ(inputs.size(), kOffered.size()) << feedback->toasts().join("; ").toStdString();
  for (const auto& input : inputs) {
    SCOPED_TRACE(input->path.toStdString());
    EXPECT_EQ(input->width, 64);
    EXPECT_EQ(input->height, 48);
  }
}

TEST_F(ImageTest, EachToolWritesACorrectFileFromEveryOfferedFormat) {
  auto provider = makeProvider();
  const QStringList paths = pictures(folder("in"));
  struct Run {
    const char* screen;
    TaskFrom from;
  };
  // The same twelve files go to all four screens before anything runs. The add call names no
  // screen, so each screen must be opened just before it.
  for (const Run& run : {Run{"imageConverter", TaskFrom::imageConverter}, Run{"imageResizer", TaskFrom::imageResizer},
                         Run{"imageCropFlipRotate", TaskFrom::imageCropFlipRotate},
                         Run{"imageCompressor", TaskFrom::imageCompressor}}) {
    provider->openScreen(run.screen);
    add(*provider, paths);
  }
  provider->tool<ImageConverterTasks>()->defaults.formatConvertTo = "webp";
  // Only the width is given; the height has to follow the picture's ratio. For a 64x48 input that
  // is 48 * 32 / 64 = 24, the 32x24 checked below.
  provider->tool<ImageResizerTasks>()->defaults.width = 32;
  // Crop the left (red) half and turn it: 32x48 becomes 48x32, all red.
  for (const auto& input : inputsOf(*provider, "imageCropFlipRotate")) {
    input->editorOptions.cropX = 0.0;
    input->editorOptions.cropY = 0.0;
    input->editorOptions.cropWidth = 32.0;
    input->editorOptions.cropHeight = 48.0;
    // The flip runs through the same command as the crop and the turn, but cannot change what is
    // checked: the cropped half is red throughout.
    input->editorOptions.flipX = true;
    input->editorOptions.flipY = false;
    input->editorOptions.rotateAngle = 90;
  }
  for (const Run& run : {Run{"imageConverter", TaskFrom::imageConverter}, Run{"imageResizer", TaskFrom::imageResizer},
                         Run{"imageCropFlipRotate", TaskFrom::imageCropFlipRotate},
                         Run{"imageCompressor", TaskFrom::imageCompressor}}) {
    provider->openScreen(run.screen);
    ASSERT_TRUE(queueAndFinish(*provider, inputsOf(*provider, run.screen), run.from)) << run.screen;
  }
  const QList<OutputFile> rows = history();
  // One provider served all four runs, so the history holds 4 * 12 = 48 rows. The loop sorts them
  // out by each row's tool and input suffix, so it does not depend on their order.
  ASSERT_EQ(rows.size(), 4 * kOffered.size());
  for (const OutputFile& row : rows) {
    const QString in = QFileInfo(row.inputPath).suffix();
    SCOPED_TRACE((taskFromName(row.from) + " " + in).toStdString());
    ASSERT_EQ(row.status, OutputStatus::success);
    ASSERT_TRUE(row.outputPath && QFileInfo::exists(*row.outputPath));
    // Read from the file itself, so the size stored in the row is held against a second source.
    // Each tool's expected size is then checked on these facts as well, which catches a row and a
    // file that agree on a wrong size.
    const image_test::Facts facts = identify(*row.outputPath);
    ASSERT_TRUE(row.outputImageInfo);
    EXPECT_EQ(QSize(row.outputImageInfo->width, row.outputImageInfo->height), facts.size) << "recorded size";
    switch (row.from) {
      case TaskFrom::imageConverter:
        EXPECT_EQ(facts.format, "WEBP");
        EXPECT_EQ(facts.size, QSize(64, 48));
        break;
      case TaskFrom::imageResizer:
        EXPECT_EQ(facts.format, magickFormat(in));
        EXPECT_EQ(facts.size, QSize(32, 24));
        break;
      case TaskFrom::imageCropFlipRotate: {
        EXPECT_EQ(facts.format, magickFormat(in));
        EXPECT_EQ(facts.size, QSize(48, 32)) << "the crop is repaged before the turn";
        const QColor middle = image_test::pixel(*row.outputPath, 24, 16);
        // Wide limits instead of pure 255 and 0, because lossy formats such as JPEG shift colours
        // a little. The blue half, had it been cropped by mistake, would still fail both checks.
        EXPECT_GT(middle.red(), 200);
        EXPECT_LT(middle.blue(), 60);
        break;
      }
      case TaskFrom::imageCompressor:
        EXPECT_EQ(facts.format, magickFormat(in));
        // The format check alone would accept a .jfif input written as .jpg, since both are JPEG.
        // The compressor has to keep the very suffix it was given.
        EXPECT_EQ(QFileInfo(*row.outputPath).suffix(), in);
        EXPECT_EQ(facts.size, QSize(64, 48));
        break;
      default:
        ADD_FAILURE();
    }
  }
}

TEST_F(ImageTest, TheGifCompressorWritesAnAnimatedGifOfTheQualitysColours) {
  auto provider = makeProvider();
  provider->openScreen("gifimageCompressor");
  provider->tool<GifCompressorTasks>()->defaults.quality = 20;  // 64 colours
  const QString gif = makePicture(folder("in"), "anim.gif",
                                  {"-delay", "10", "-size", "60x40", "plasma:", "-size", "60x40", "gradient:red-blue",
                                   "-size", "60x40", "gradient:green-yellow"});
  // The fixture must start above the 64 colours of quality 20, or the limit checked at the end
  // would hold without any reduction.
  ASSERT_GT(identify(gif).colours, 64);
  // The PNG is there to be left out: two files are offered and one input is expected.
  add(*provider, {gif, makePicture(folder("in"), "still.png", {"-size", "8x8", "xc:red"})});
  InputImageList inputs = inputsOf(*provider, "gifimageCompressor");
  ASSERT_EQ(inputs.size(), 1) << "only GIFs join this tool";
  // The crop keeps a 30x20 area of the 60x40 frames, starting 10 pixels from the left. The output
  // must have that size and still hold all three frames.
  inputs.first()->editorOptions.cropX = 10.0;
  inputs.first()->editorOptions.cropY = 0.0;
  inputs.first()->editorOptions.cropWidth = 30.0;
  inputs.first()->editorOptions.cropHeight = 20.0;
  inputs.first()->editorOptions.flipX = false;
  inputs.first()->editorOptions.flipY = false;
  inputs.first()->editorOptions.rotateAngle = 0;
  ASSERT_TRUE(queueAndFinish(*provider, inputs, TaskFrom::gifCompressor));
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 1);
  ASSERT_EQ(rows.first().status, OutputStatus::success);
  const QString out = *rows.first().outputPath;
  EXPECT_TRUE(out.endsWith(".gif"));
  const image_test::Facts facts = identify(out);
  EXPECT_EQ(facts.format, "GIF");
  EXPECT_EQ(facts.frames, 3);
  EXPECT_EQ(facts.size, QSize(30, 20));
  EXPECT_LE(facts.colours, 64);
}

TEST_F(ImageTest, ALowerGifQualityGivesASmallerFileWithEveryFrame) {
  // A moving test pattern of ten frames, each with its own full palette.
  const QString gif = folder("in") + "/pattern.gif";
  // A rate of 10 for a duration of 1 second gives the ten frames asserted next. The stream is
  // split because it is needed twice: palettegen builds the palette from one copy and paletteuse
  // applies it to the other.
  ASSERT_TRUE(fixtures::runTool("/usr/bin/ffmpeg",
                                {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1",
                                 "-filter_complex", "[0]split[a][b];[a]palettegen[p];[b][p]paletteuse", gif}));
  ASSERT_EQ(identify(gif).frames, 10);
  // Built by hand, with the size and sides the provider would otherwise have read, because this
  // test runs the command line itself and queues no task.
  const InputImage input(gif, QFileInfo(gif).size(), 160, 120, "gif");
  // Starts at zero, so the first quality only has to give a file that is not empty. After that
  // each file must be strictly larger than the one before, which needs the qualities to stay in
  // rising order.
  qint64 previousSize = 0;
  for (const int quality : {5, 20, 80}) {
    SCOPED_TRACE(quality);
    const QString out = folder("out") + QString("/q%1.gif").arg(quality);
    const QStringList args = GifCompressorTasks::_getGifCompressArgs(input, quality, out, false);
    // The first argument is the program's name and can differ with the input and quality. It picks
    // the full path here and is dropped by mid(1), so it is not passed to the program as an
    // argument too.
    ASSERT_TRUE(fixtures::runTool(args.first() == "ffmpeg" ? "/usr/bin/ffmpeg" : "/usr/bin/convert", args.mid(1)));
    const image_test::Facts facts = identify(out);
    EXPECT_EQ(facts.format, "GIF");
    EXPECT_EQ(facts.frames, 10);
    EXPECT_EQ(facts.size, QSize(160, 120));
    const qint64 size = QFileInfo(out).size();
    EXPECT_GT(size, previousSize) << "a higher quality keeps more";
    previousSize = size;
  }
}

TEST_F(ImageTest, AnAnimationOrPagesBecomeTheOneRecordedFileAndKeepTheirFramesWhereTheFormatHoldsThem) {
  auto provider = makeProvider();
  const QString dir = folder("frames");
  // One -size applies to the three colours after it, which makes three 40x30 frames. Red comes
  // first so that an output led by a later frame shows in its pixels.
  const QStringList threeColours{"-delay", "10", "-size", "40x30", "xc:red", "xc:lime", "xc:blue"};
  const QStringList inputs{makePicture(dir, "anim.webp", threeColours), makePicture(dir, "pages.tiff", threeColours)};
  for (const QString& path : inputs) ASSERT_EQ(identify(path).frames, 3) << path.toStdString();
  struct Target {
    const char* screen;
    TaskFrom from;
    const char* format;
    int frames;
  };
  // Formats that hold one picture expect 1 frame, and webp and tiff expect all 3. With "copy" both
  // inputs must keep their 3 frames, while "jpeg" cuts them to 1.
  const std::vector<Target> targets{
      {"imageConverter", TaskFrom::imageConverter, "png", 1},
      {"imageConverter", TaskFrom::imageConverter, "jpg", 1},
      {"imageConverter", TaskFrom::imageConverter, "bmp", 1},
      {"imageConverter", TaskFrom::imageConverter, "webp", 3},
      {"imageConverter", TaskFrom::imageConverter, "tiff", 3},
      {"imageCompressor", TaskFrom::imageCompressor, "jpeg", 1},
      {"imageCompressor", TaskFrom::imageCompressor, "copy", 3},
  };
  // Tasks queued so far, over all targets. Each target adds two, so the seventh ends with 14 rows,
  // and with 2 + 14 = 16 files in the folder that holds the inputs.
  int queued = 0;
  for (const Target& target : targets) {
    SCOPED_TRACE(std::string(target.screen) + " " + target.format);
    provider->openScreen(target.screen);
    // Adds the files only when the screen's list is empty, so each target runs the same two inputs
    // and the count of two tasks per target holds.
    if (inputsOf(*provider, target.screen).isEmpty()) add(*provider, inputs);
    if (target.from == TaskFrom::imageConverter) {
      provider->tool<ImageConverterTasks>()->defaults.formatConvertTo = target.format;
    } else {
      provider->tool<ImageCompressorTasks>()->defaults.format = target.format;
    }
    ASSERT_TRUE(queueAndFinish(*provider, inputsOf(*provider, target.screen), target.from));
    queued += static_cast<int>(inputs.size());
    const QList<OutputFile> rows = history();
    ASSERT_EQ(rows.size(), queued);
    for (int i = 0; i < inputs.size(); ++i) {
      // The first two rows are taken as this target's, which relies on the history listing the
      // newest first. Their order within the pair does not matter, as both inputs expect the same
      // result.
      const OutputFile& row = rows[i];
      SCOPED_TRACE(row.inputPath.toStdString());
      ASSERT_EQ(row.status, OutputStatus::success);
      ASSERT_TRUE(row.outputPath && QFileInfo::exists(*row.outputPath)) << "the recorded output exists";
      const image_test::Facts facts = identify(*row.outputPath);
      EXPECT_EQ(facts.frames, target.frames);
      EXPECT_EQ(facts.size, QSize(40, 30));
      const QColor first = image_test::pixel(*row.outputPath, 20, 15);
      EXPECT_GT(first.red(), 200) << "the first frame leads";
      EXPECT_LT(first.green(), 60);
    }
    // Inputs and one file per task: nothing written under a numbered name.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), inputs.size() + queued);
  }
}

// An animated GIF as ffmpeg writes one: after the first frame, each holds only the moving part.
// The converter takes it and writes it whole: its first frame where the format holds one
// picture, every frame where it holds several.
TEST_F(ImageTest, TheConverterTakesAnAnimatedGifAndWritesItsFramesWhole) {
  const QString gif = QDir(folder("gif")).filePath("moving box.gif");
  // At 5 frames a second the box moves 50 / 5 = 10 pixels per frame, so frame n has it at x from
  // 10n to 10n + 9 and y from 20 to 29. The sample points further down are worked out from these
  // numbers.
  ASSERT_TRUE(fixtures::runTool(
      "ffmpeg",
      {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
       "color=c=blue:s=160x120:r=5[bg];color=c=red:s=10x10:r=5[box];[bg][box]overlay=x=t*50:y=20", "-t", "1", gif}));
  const image_test::Facts source = identify(gif);
  ASSERT_GT(source.frames, 2);
  ASSERT_NE(source.frameSizes.last(), QSize(160, 120)) << "the fixture's later frames are partial";

  auto provider = makeProvider();
  provider->openScreen("imageConverter");
  EXPECT_TRUE(ToolCatalogue::findByScreen("imageConverter")->extensions().contains("gif")) << "offered by the picker";
  add(*provider, {gif});
  EXPECT_EQ(feedback->toasts(), QStringList()) << "nothing refused";
  const InputImageList inputs = inputsOf(*provider, "imageConverter");
  ASSERT_EQ(inputs.size(), 1);
  const struct {
    const char* format;
    int frames;
  } targets[] = {{"png", 1}, {"jpg", 1}, {"webp", source.frames}, {"tiff", source.frames}};
  for (const auto& target : targets) {
    SCOPED_TRACE(target.format);
    // Set on the input itself, not in the tool's defaults, so the same input can be queued again
    // for each target with another format.
    inputs.first()->converterOptions.formatConvertTo = target.format;
    ASSERT_TRUE(queueAndFinish(*provider, inputs, TaskFrom::imageConverter));
    const OutputFile row = history().first();
    ASSERT_EQ(row.status, OutputStatus::success);
    const QString out = row.outputPath.value_or(QString());
    EXPECT_EQ(identify(out).frames, target.frames);
    EXPECT_EQ(image_test::shownFrameSizes(out), QList<QSize>(target.frames, QSize(160, 120))) << "every frame whole";
    // The last frame shows as the GIF's does: the box where it went, the blue where it was.
    const int last = target.frames - 1;
    // The first point is the middle of the box in the last frame compared: with last = 4 it is x =
    // 45, inside 40 to 49. The second is where the box began, x = 5, which must be blue again.
    // When only the first frame is written, last is 0, the box itself is at x = 5, and the blue is
    // sampled at x = 45 instead.
    for (const QPoint at : {QPoint(5 + 10 * last, 25), QPoint(last == 0 ? 45 : 5, 25)}) {
      const QColor want = image_test::pixel(gif, at.x(), at.y(), last);
      const QColor got = image_test::pixel(out, at.x(), at.y(), last);
      // The largest difference of the three channels, allowed up to 40 because JPEG and WebP may
      // alter colours.
      EXPECT_LE(std::max({std::abs(want.red() - got.red()), std::abs(want.green() - got.green()),
                          std::abs(want.blue() - got.blue())}),
                40)
          << "frame " << last << " at " << at.x() << "," << at.y();
    }
  }
}

TEST_F(ImageTest, ANameWithPercentOrBracketsIsReadAndWrittenAsThatVeryFile) {
  auto provider = makeProvider();
  provider->openScreen("imageConverter");
  const QString dir = folder("odd names");
  // Decoys that ImageMagick would pick if it read the names as patterns.
  makePicture(dir, "shot0.png", {"-size", "5x5", "xc:green"});
  // Each picture has its own width, so a wrong read shows at once: reading "pic[0].png" as frame 0
  // of pic.png would give 6 instead of 31, and "shot%d.png" read as shot0.png would give 5 instead
  // of 30.
  makePicture(dir, "pic.png", {"-size", "6x6", "xc:green"});
  const QString percent = makePicture(dir, "shot%d.png", {"-size", "30x20", "xc:red"});
  const QString brackets = makePicture(dir, "pic[0].png", {"-size", "31x21", "xc:red"});
  // Made but refused when added. It still counts as the fifth file in the folder in the last
  // check, next to the two outputs.
  const QString trailing = makePicture(dir, "x.png[0]", {"-size", "1x1", "xc:red"});
  add(*provider, {percent, brackets, trailing});
  InputImageList inputs = inputsOf(*provider, "imageConverter");
  ASSERT_EQ(inputs.size(), 2) << "a name ending in [0] has no image extension";
  EXPECT_EQ(inputs[0]->width, 30);
  EXPECT_EQ(inputs[1]->width, 31);
  provider->tool<ImageConverterTasks>()->defaults.formatConvertTo = "jpg";
  ASSERT_TRUE(queueAndFinish(*provider, inputs, TaskFrom::imageConverter));
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 2);
  for (const OutputFile& row : rows) {
    ASSERT_EQ(row.status, OutputStatus::success);
    SCOPED_TRACE(row.outputPath->toStdString());
    EXPECT_TRUE(QFileInfo(*row.outputPath).fileName().startsWith(QFileInfo(row.inputPath).completeBaseName()));
    EXPECT_TRUE(QFileInfo::exists(*row.outputPath));
    const image_test::Facts facts = identify(*row.outputPath);
    EXPECT_EQ(facts.format, "JPEG");
    EXPECT_EQ(facts.size.width(), row.inputPath.contains('%') ? 30 : 31);
  }
  // Nothing was written under an expanded name.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), 5 + 2);
}

TEST_F(ImageTest, TheEditorPreviewAndConvertAgreeOnExifOrientation) {
  auto provider = makeProvider();
  provider->openScreen("imageCropFlipRotate");
  const QString jpeg = image_test::rotatedExifJpeg(folder("exif"), "turned.jpg");
  // Makes sure the fixture needs its orientation tag: stored as 40x20 and shown as 20x40. With
  // equal sides, a reader that ignored the tag would report the same size.
  ASSERT_EQ(identify(jpeg).size, QSize(40, 20)) << "stored 40 wide";
  add(*provider, {jpeg});
  InputImageList inputs = inputsOf(*provider, "imageCropFlipRotate");
  ASSERT_EQ(inputs.size(), 1);
  EXPECT_EQ(QSize(inputs[0]->width, inputs[0]->height), QSize(20, 40)) << "the size as shown";
  const QImage preview = test_support::awaitTask(PictureReader::read(jpeg));
  ASSERT_EQ(preview.size(), QSize(20, 40));
  // The left half of what the editor shows, cropped.
  inputs[0]->editorOptions.cropX = 0.0;
  // Crop values are in the coordinates of the turned picture. A height of 40 fits only there, as
  // the stored picture is just 20 high, so the tool has to turn the picture before it crops.
  inputs[0]->editorOptions.cropY = 0.0;
  inputs[0]->editorOptions.cropWidth = 10.0;
  inputs[0]->editorOptions.cropHeight = 40.0;
  inputs[0]->editorOptions.flipX = false;
  inputs[0]->editorOptions.flipY = false;
  inputs[0]->editorOptions.rotateAngle = 0;
  ASSERT_TRUE(queueAndFinish(*provider, inputs, TaskFrom::imageCropFlipRotate));
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 1);
  const QString out = *rows.first().outputPath;
  EXPECT_EQ(identify(out).size, QSize(10, 40));
  // The crop starts at 0,0, so a point has the same coordinates in the preview and in the output.
  // The two points lie near opposite corners of the 10x40 result.
  for (const QPoint at : {QPoint(2, 2), QPoint(7, 35)}) {
    const QColor shown = preview.pixelColor(at);
    const QColor written = image_test::pixel(out, at.x(), at.y());
    EXPECT_NEAR(shown.red(), written.red(), 40);
    EXPECT_NEAR(shown.blue(), written.blue(), 40);
  }
  EXPECT_GT(image_test::pixel(out, 5, 20).blue(), 180) << "the shown left half is the stored bottom (blue)";
}

// The worker measures common outputs from their header: it must give what identify gives, turned
// by the EXIF orientation too, and leave formats that may hold several frames (and non-pictures)
// to identify.
TEST_F(ImageTest, AHeaderSizeIsWhatIdentifyReadsAndOtherFormatsAreLeftToIt) {
  const QString dir = folder("headers");
  const QStringList small{"-size", "30x20", "xc:red"};
  const QString renamed = QDir(dir).filePath("jpeg-named.png");
  // JPEG data under a .png name: the header reader has to go by the content. The text file named
  // .jpg tests the opposite case, a picture's name with no picture inside.
  QFile::rename(makePicture(dir, "jpeg-named.jpg", small), renamed);
  QFile text(QDir(dir).filePath("text.jpg"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture\n");
  text.close();
  struct Case {
    QString path;
    bool fromHeader;
  };
  const std::vector<Case> cases{
      {makePicture(dir, "a.jpg", small), true},
      {makePicture(dir, "a.png", small), true},
      {makePicture(dir, "a.bmp", small), true},
      {renamed, true},
      {image_test::rotatedExifJpeg(dir, "turned.jpg"), true},
      {makePicture(dir, "a.gif", small), false},
      {makePicture(dir, "a.tif", small), false},
      {makePicture(dir, "a.webp", small), false},
      {text.fileName(), false},
  };
  for (const Case& c : cases) {
    const std::optional<QSize> header = ImageSizeReader::readHeader(c.path);
    EXPECT_EQ(header.has_value(), c.fromHeader) << c.path.toStdString();
    if (header) {
      EXPECT_EQ(header, test_support::awaitTask(ImageSizeReader::read(c.path))) << c.path.toStdString();
    }
  }
  // The loop compares two readings with each other, which would also pass if both ignored the
  // orientation. This pins the turned size itself: 40x20 stored, 20x40 expected.
  EXPECT_EQ(ImageSizeReader::readHeader(QDir(dir).filePath("turned.jpg")), QSize(20, 40));
}

TEST(IdentifySize, OnlyTwoPlainSidesAPictureCanHaveAreASize) {
  // The accepted outputs are two sides from 1 to 65535 followed by one orientation word. RightTop
  // swaps the sides, so 640 480 becomes 480x640, and of several lines the first one counts. A
  // sign, a leading zero, a zero side, 65536, a missing word or a fourth word gives no size, even
  // where the digits could be read as numbers.
  const struct {
    const char* output;
    std::optional<QSize> size;
  } cases[] = {
      {"640 480 TopLeft\n", QSize(640, 480)},
      {"640 480 RightTop\n", QSize(480, 640)},  // a quarter turn
      {"64 48 Undefined\n12 9 Undefined\n", QSize(64, 48)},
      {"65535 1 Undefined\n", QSize(65535, 1)},
      {"+0064 +00048 RightTop\n", std::nullopt},
      {"0064 48 TopLeft\n", std::nullopt},
      {"2110 902928028\n", std::nullopt},
      {"65536 10 TopLeft\n", std::nullopt},
      {"0 48 TopLeft\n", std::nullopt},
      {"-64 48 TopLeft\n", std::nullopt},
      {"64 48 Top Left\n", std::nullopt},
      {"64\n", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ImageSizeReader::parse(c.output), c.size) << c.output;
  }
}

// Every Qt message of the process, from any thread, while a run records them.
std::mutex runMessagesLock;
QStringList runMessages;

// A plain function with its list outside, because qInstallMessageHandler takes a function pointer
// that can carry no state. Messages of all severities are kept, and none is passed on to the
// handler it replaces.
void recordRunMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  const std::lock_guard<std::mutex> lock(runMessagesLock);
  runMessages << message;
}

// A conversion says nothing on the program's streams: its command goes into a report only when it fails.
TEST_F(ImageTest, ARunPrintsNothingOfItsCommand) {
  // The picture and the provider are made before recording starts, so whatever making them prints
  // is not counted against the run.
  const QString picture = makePicture(folder("in"), "quiet.png", {"-size", "16x8", "xc:red"});
  auto provider = makeProvider();
  // Kept so that it can be put back after the run. No ASSERT may stand between here and the
  // restore: its early return would leave the recorder installed and standard output captured for
  // the tests that follow.
  const QtMessageHandler previous = qInstallMessageHandler(recordRunMessage);
  testing::internal::CaptureStdout();
  const OutputFile row = runOne(*provider, "imageConverter", TaskFrom::imageConverter, picture);
  const std::string printed = testing::internal::GetCapturedStdout();
  qInstallMessageHandler(previous);
  EXPECT_EQ(row.status, OutputStatus::success);
  EXPECT_EQ(printed, "");
  // Other threads may still have been inside the recorder when it was replaced, so the list is
  // read under the same lock.
  const std::lock_guard<std::mutex> lock(runMessagesLock);
  // The filter looks for the text anywhere in a message and minds case: a command line with
  // "convert" is caught, while a message that only names "imageConverter" is not.
  EXPECT_TRUE(runMessages.filter("convert").isEmpty()) << runMessages.join("\n").toStdString();
  EXPECT_TRUE(runMessages.filter("quiet.png").isEmpty()) << runMessages.join("\n").toStdString();
}

TEST_F(ImageTest, AnEmptiedResizeWidthIsRefusedBeforeAnythingIsQueued) {
  auto provider = makeProvider();
  provider->openScreen("imageResizer");
  add(*provider, {makePicture(folder("in"), "a.png", {"-size", "10x10", "xc:red"})});
  // Zero stands for a field the user has emptied. The file was added before this, so the refusal
  // has to come when the run is queued.
  provider->tool<ImageResizerTasks>()->defaults.width = 0;
  EXPECT_FALSE(queueAndFinish(*provider, inputsOf(*provider, "imageResizer"), TaskFrom::imageResizer));
  EXPECT_TRUE(provider->outputs.isEmpty());
  EXPECT_TRUE(history().isEmpty());
  // The one file is the input: a refused run must not leave an output beside it.
  EXPECT_EQ(QDir(folder("in")).entryList(QDir::Files).size(), 1);
  // The same refusal whoever queues: the page's button, a row's Start or the opened-file dialog.
  EXPECT_EQ(feedback->toasts(), QStringList({"Width and height must be at least 1 pixel."}));
}

}  // namespace
