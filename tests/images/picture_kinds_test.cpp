/*
 * Builds source pictures with ImageMagick and sends each through the image converter, checking the
 * result by size, frame count and colour. A table of cases supplies the recipe, the target format
 * and the expected size, and one parameterised test body runs them all. The colours are sampled in
 * the middle of each half, so a wrong layer on top or a lost half shows up even when the size is
 * right.
 */
#include <memory>
#include <ostream>
#include <string>

#include <QColor>
#include <QFileInfo>
#include <QSize>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "models/tool_catalogue.h"
#include "providers/task_provider.h"
#include "providers/tools/image/image_converter_tasks.h"

// Pictures as phones, Photoshop and icon editors write them: taken by the image tools and
// converted to their flattened picture, left half red and right half blue.
namespace {

using image_test::identify;
using image_test::ImageTest;
using image_test::makePicture;

// One case of the table. `size` is expected twice: as the size recorded for the input and as the
// size of the converted file.
struct Picture {
  const char* name;
  const char* file;
  QStringList recipe;  // what follows "convert" before the file's name
  const char* convertTo;
  QSize size;
  // GoogleTest prints the parameter through this operator; without it a failure would show the raw
  // bytes of the struct.
  friend std::ostream& operator<<(std::ostream& out, const Picture& p) { return out << p.name; }
};

// `+append` joins the two 32x48 pictures side by side into one of 64x48.
const QStringList kHalves{"-size", "32x48", "xc:red", "-size", "32x48", "xc:blue", "+append"};
// Saved by Photoshop with layers: the flattened picture first, then every layer (one of them
// green over the whole canvas, one small and placed).
const QStringList kLayered{"(",     "-size",     "32x48", "xc:red", "-size",   "32x48", "xc:blue", "+append",
                           ")",     "(",         "-size", "64x48",  "xc:lime", ")",     "(",       "-size",
                           "20x10", "xc:yellow", "-set",  "page",   "+5+5",    ")"};
// An application icon in three sizes, the largest first.
const QStringList kIcon{
    "-size", "32x64", "xc:red", "-size", "32x64", "xc:blue", "+append", "-define", "icon:auto-resize=64,32,16"};

class PictureKinds : public ImageTest, public ::testing::WithParamInterface<Picture> {};

TEST_P(PictureKinds, AreTakenAndConvertedToTheirOnePicture) {
  const Picture& p = GetParam();
  // The suffix is lowered before the lookup, so "IMG_0001.AVIF" is looked up as "avif".
  EXPECT_TRUE(
      ToolCatalogue::findByScreen("imageConverter")->extensions().contains(QFileInfo(p.file).suffix().toLower()))
      << "offered by the picker";
  const QString picture = makePicture(folder("in"), p.file, p.recipe);
  ASSERT_FALSE(picture.isEmpty());
  auto provider = makeProvider();
  // Set before the run, as `runOne` is given no format of its own.
  provider->tool<ImageConverterTasks>()->defaults.formatConvertTo = QString(p.convertTo);
  const OutputFile row = runOne(*provider, "imageConverter", TaskFrom::imageConverter, picture);
  EXPECT_TRUE(feedback->toasts().isEmpty()) << feedback->toasts().join("; ").toStdString();
  ASSERT_EQ(row.status, OutputStatus::success) << row.failReason.value_or("").toStdString();
  ASSERT_TRUE(row.inputImageInfo.has_value());
  EXPECT_EQ(QSize(row.inputImageInfo->width, row.inputImageInfo->height), p.size);
  ASSERT_TRUE(row.outputPath && QFileInfo::exists(*row.outputPath));
  EXPECT_EQ(QFileInfo(*row.outputPath).suffix(), p.convertTo);
  const image_test::Facts facts = identify(*row.outputPath);
  EXPECT_EQ(facts.size, p.size);
  // The layered recipe holds three pictures and the icon three sizes; writing each as a frame
  // would give more than one.
  EXPECT_EQ(facts.frames, 1) << "layers and icon sizes are no frames";
  // For a 64x48 picture the samples are at (16, 24) and (48, 24), well away from the seam. The
  // limits are loose because JPEG and WebP may shift colours, yet the lime layer would still fail
  // on green.
  const QColor left = image_test::pixel(*row.outputPath, p.size.width() / 4, p.size.height() / 2);
  const QColor right = image_test::pixel(*row.outputPath, p.size.width() * 3 / 4, p.size.height() / 2);
  EXPECT_GT(left.red(), 200);
  EXPECT_LT(left.green(), 60);
  EXPECT_LT(left.blue(), 60);
  EXPECT_LT(right.red(), 60);
  EXPECT_LT(right.green(), 60);
  EXPECT_GT(right.blue(), 200);
}

// The last argument turns each `name` into part of the test's name, so names must be unique and
// use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    FromPhonesPhotoshopAndIcons, PictureKinds,
    ::testing::Values(Picture{"layered_psd_to_png", "poster.psd", kLayered, "png", QSize(64, 48)},
                      Picture{"layered_psd_to_webp", "poster.psd", kLayered, "webp", QSize(64, 48)},
                      Picture{"icon_to_png", "app.ico", kIcon, "png", QSize(64, 64)},
                      Picture{"icon_to_gif", "app.ico", kIcon, "gif", QSize(64, 64)},
                      Picture{"phone_avif_to_jpg", "photo.avif", kHalves, "jpg", QSize(64, 48)},
                      Picture{"phone_avif_to_png", "IMG_0001.AVIF", kHalves, "png", QSize(64, 48)}),
    [](const ::testing::TestParamInfo<Picture>& info) { return std::string(info.param.name); });

}  // namespace
