// Pictures whose pixels are in a colour space of their own, as phones take them (Display P3),
// keep that colour profile through every tool that writes a picture: without it a viewer shows
// the P3 numbers as sRGB and the colours shift (a P3 red 217,68,51 shows as a duller red).
#include <cstdlib>
#include <functional>
#include <string>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "providers/task_provider.h"
#include "providers/tools/image/image_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"

namespace {

using image_test::ImageTest;
using image_test::makePicture;

// Two patches side by side, in Display P3 numbers.
const QColor kP3Red(217, 68, 51);
const QColor kP3Green(40, 160, 90);

struct ProfileCase {
  const char* name;
  const char* screen;
  TaskFrom from;
  const char* input;  // "jpg": a progressive JPEG as a phone writes it; "gif": a GIF carrying the profile
  // Runs after the source is added, because a choice may change the added pictures instead of the
  // tool's defaults. It is empty for the GIF compressor, so the test checks it before the call.
  std::function<void(TaskProvider&)> choose;
  // Without the dot, since QFileInfo::suffix gives "jpg" for "photo.jpg".
  const char* outputSuffix;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ProfileCase; a failing case then prints its name instead of its raw bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class ColourProfileKept : public ImageTest, public ::testing::WithParamInterface<ProfileCase> {};

TEST_P(ColourProfileKept, TheOutputCarriesTheProfileAndTheSameNumbers) {
  const ProfileCase& c = GetParam();
  const QString dir = folder("in");
  // This path goes to ImageMagick's -profile, while the bytes read from the same file are what the
  // output must carry, byte for byte.
  const QString profile = image_test::displayP3Profile(dir);
  QFile profileFile(profile);
  ASSERT_TRUE(profileFile.open(QIODevice::ReadOnly));
  const QByteArray p3 = profileFile.readAll();
  // An ICC header alone takes 128 bytes, so a longer file holds more than a header. An empty
  // profile could equal the empty result of a picture without one and let the later comparisons
  // pass for nothing.
  ASSERT_GT(p3.size(), 128) << "the fixture's profile";
  // "+append" joins the two 32x32 patches into one 64x32 picture. It has no profile before
  // "-profile", so ImageMagick attaches this one without converting, and 217,68,51 stays
  // 217,68,51.
  const QStringList patches{"-size", "32x32", "xc:rgb(217,68,51)", "xc:rgb(40,160,90)", "+append", "-profile", profile};
  const QString source =
      QString(c.input) == "jpg"
          ? makePicture(dir, "photo.jpg",
                        patches + QStringList{"-interlace", "Plane", "-sampling-factor", "4:2:0", "-quality", "92"})
          : makePicture(dir, "photo.gif", patches);
  ASSERT_EQ(image_test::colourProfile(source), p3) << "the fixture carries its profile";

  auto provider = makeProvider();
  provider->openScreen(c.screen);
  add(*provider, {source});
  ASSERT_EQ(provider->inputImages[c.screen].size(), 1);
  if (c.choose) c.choose(*provider);
  ASSERT_TRUE(queueAndFinish(*provider, provider->inputImages[c.screen], c.from));
  const QList<OutputFile> rows = image_test::history();
  ASSERT_EQ(rows.size(), 1);
  const OutputFile& row = rows.first();
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  const QString out = *row.outputPath;
  EXPECT_EQ(QFileInfo(out).suffix(), c.outputSuffix);
  EXPECT_EQ(image_test::colourProfile(out), p3) << "the profile is kept";
  // The numbers stay P3 numbers: with the profile kept they show as they did.
  const image_test::Facts facts = image_test::identify(out);
  // Lossy JPEG and WebP or a GIF's palette may move a value a little, so each channel may differ
  // by 6: a red of 217 passes from 211 to 223.
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
  };
  // The samples lie a quarter and three quarters across, in the middle of each patch: x 16 and 48
  // at y 16 for a 64x32 output. Close to the seam, 4:2:0 chroma would mix red and green. Taking
  // fractions of the measured size keeps this true after a resize.
  const QColor left = image_test::pixel(out, facts.size.width() / 4, facts.size.height() / 2);
  const QColor right = image_test::pixel(out, 3 * facts.size.width() / 4, facts.size.height() / 2);
  const bool turned = c.from == TaskFrom::imageCropFlipRotate;  // flipped left to right
  EXPECT_TRUE(near(left, turned ? kP3Green : kP3Red)) << left.name().toStdString();
  EXPECT_TRUE(near(right, turned ? kP3Red : kP3Green)) << right.name().toStdString();
}

void convertTo(TaskProvider& provider, const char* format) {
  provider.tool<ImageConverterTasks>()->defaults.formatConvertTo = format;
}

// "copy" keeps the input's format: the case that passes it starts from a JPEG and expects the
// suffix "jpg".
void compressTo(TaskProvider& provider, const char* format) {
  provider.tool<ImageCompressorTasks>()->defaults.format = format;
}

// The edits sit on each input, not in the tool's defaults, so this has an effect only once the
// picture is in the list. A lone left-to-right mirror makes the patches swap sides, which the
// pixel check allows for.
void flipEveryInput(TaskProvider& provider) {
  for (const auto& input : provider.inputImages["imageCropFlipRotate"]) {
    input->editorOptions.flipX = true;
    input->editorOptions.flipY = false;
    input->editorOptions.rotateAngle = 0;
  }
}

// The last argument makes each case's name the test's name. GoogleTest accepts only letters,
// digits and underscores there and refuses duplicates, so a new case needs a name of its own in
// that form.
INSTANTIATE_TEST_SUITE_P(
    EveryToolThatWritesAPicture, ColourProfileKept,
    ::testing::Values(ProfileCase{"CompressorJpeg", "imageCompressor", TaskFrom::imageCompressor, "jpg",
                                  [](TaskProvider& p) { compressTo(p, "copy"); }, "jpg"},
                      ProfileCase{"CompressorPng", "imageCompressor", TaskFrom::imageCompressor, "jpg",
                                  [](TaskProvider& p) { compressTo(p, "png"); }, "png"},
                      ProfileCase{"CompressorWebp", "imageCompressor", TaskFrom::imageCompressor, "jpg",
                                  [](TaskProvider& p) { compressTo(p, "webp"); }, "webp"},
                      ProfileCase{"ConverterJpeg", "imageConverter", TaskFrom::imageConverter, "jpg",
                                  [](TaskProvider& p) { convertTo(p, "jpg"); }, "jpg"},
                      ProfileCase{"ConverterPng", "imageConverter", TaskFrom::imageConverter, "jpg",
                                  [](TaskProvider& p) { convertTo(p, "png"); }, "png"},
                      ProfileCase{"ConverterWebp", "imageConverter", TaskFrom::imageConverter, "jpg",
                                  [](TaskProvider& p) { convertTo(p, "webp"); }, "webp"},
                      ProfileCase{"ConverterGif", "imageConverter", TaskFrom::imageConverter, "jpg",
                                  [](TaskProvider& p) { convertTo(p, "gif"); }, "gif"},
                      ProfileCase{"Resizer", "imageResizer", TaskFrom::imageResizer, "jpg",
                                  [](TaskProvider& p) { p.tool<ImageResizerTasks>()->defaults.width = 48; }, "jpg"},
                      ProfileCase{"CropFlipRotate", "imageCropFlipRotate", TaskFrom::imageCropFlipRotate, "jpg",
                                  flipEveryInput, "jpg"},
                      ProfileCase{"GifCompressor", "gifimageCompressor", TaskFrom::gifCompressor, "gif", {}, "gif"}),
    [](const ::testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

}  // namespace
