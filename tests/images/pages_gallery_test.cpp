// Renders the five image tool pages (three inputs, one with its own options open, one edited),
// the image editor with a crop and the tools' output summaries in both colour sets, for looking
// at. Runs only when TERVIK_GALLERY_DIR names the folder to write to.

#include <chrono>
#include <functional>
#include <memory>

#include <QDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "providers/task_provider.h"
#include "providers/theme_provider.h"
#include "screens/image/gif_image_compressor.h"
#include "screens/image/image_compressor.h"
#include "screens/image/image_converter.h"
#include "screens/image/image_crop_flip_rotate.h"
#include "screens/image/image_editor_screen.h"
#include "screens/image/image_resizer.h"
#include "support/wait.h"
#include "video/page_host.h"
#include "widgets/input_file_list.h"
#include "widgets/input_file_tile.h"
#include "widgets/output_widgets/gif_image_compressor_subtitle.h"
#include "widgets/output_widgets/image_compressor_subtitle.h"
#include "widgets/output_widgets/image_converter_subtitle.h"
#include "widgets/output_widgets/image_crop_flip_rotate_subtitle.h"
#include "widgets/output_widgets/image_resizer_subtitle.h"

namespace {

using image_test::ImageTest;
using image_test::makePicture;
using test_support::spin;
using test_support::waitUntil;

// An unset variable and an empty one both give an empty string, and both skip the gallery.
QString imageGalleryDir() { return qEnvironmentVariable("TERVIK_GALLERY_DIR"); }
// Becomes part of each file name, so the dark and the light picture of one page do not overwrite
// each other.
const char* imageSetName(const Fh& set) { return set.isDark() ? "dark" : "light"; }

// Holds what the gallery tests share: three pictures in different formats, three GIFs and one
// provider, with render to open a tool page on them and save it in each colour set.
class ImageGallery : public ImageTest {
 protected:
  // The check comes before the base set-up, so a run without the folder makes no pictures and
  // starts nothing. Skipping here also keeps the test body from running.
  void SetUp() override {
    if (imageGalleryDir().isEmpty()) GTEST_SKIP() << "TERVIK_GALLERY_DIR is not set";
    ImageTest::SetUp();
    provider = makeProvider();
    const QString dir = folder("media");
    paths = {makePicture(dir, "beach_sunset.png", {"-size", "320x200", "gradient:orange-purple"}),
             makePicture(dir, "city_night.jpg", {"-size", "300x200", "plasma:"}),
             makePicture(dir, "portrait.heic", {"-size", "200x300", "gradient:teal-navy"})};
    // The first GIF has two frames and the other two have one each.
    gifPaths = {makePicture(dir, "dance.gif", {"-size", "120x90", "plasma:", "-size", "120x90", "plasma:"}),
                makePicture(dir, "spinner.gif", {"-size", "64x64", "gradient:red-yellow"}),
                makePicture(dir, "reaction.gif", {"-size", "100x80", "plasma:"})};
  }
  // GoogleTest calls this after a skipped set-up too, so the base is torn down only if it was set
  // up. The provider goes first, while the app folder it works with is still there.
  void TearDown() override {
    provider.reset();
    if (!imageGalleryDir().isEmpty()) ImageTest::TearDown();
  }

  // Opens one tool page with three inputs, edits the first, gives the second options of its own
  // through ownOptions and saves a picture per colour set. It returns void because the ASSERT
  // macros need that; a failure leaves only this call, and the caller goes on to its next page.
  template <class Page>
  void render(const char* screen, bool gif, const std::function<void(InputImage&)>& ownOptions, const QString& name) {
    provider->openScreen(screen);
    // Inputs are kept per screen, so each tool gets its own three. A screen that already has some
    // keeps them, as adding again would break the count of three below.
    if (!provider->inputImages.count(screen)) add(*provider, gif ? gifPaths : paths);
    InputImageList& inputs = provider->inputImages.at(screen);
    ASSERT_EQ(inputs.size(), 3);
    // The crop has to fit the first input of either list. In the 120x90 GIF it ends at 110 across
    // and at 90 down, exactly the bottom edge.
    inputs[0]->editorOptions.cropX = 10.0;
    inputs[0]->editorOptions.cropY = 10.0;
    inputs[0]->editorOptions.cropWidth = 100.0;
    inputs[0]->editorOptions.cropHeight = 80.0;
    inputs[0]->editorOptions.flipX = true;
    inputs[0]->editorOptions.flipY = false;
    inputs[0]->editorOptions.rotateAngle = 90;
    // Applied before a page is built, so both colour sets show the same options.
    ownOptions(*inputs[1]);
    for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
      // Each colour set gets a new page, which is gone again at the end of its pass; the inputs
      // and their options stay with the provider.
      PageHost<Page> host(*provider, *set, 1040);
      // The tile opened next exists only once its row is built, so this waits for all three.
      ASSERT_TRUE(waitUntil([&] { return host.page->list()->builtRowCount() == 3; }));
      // Row 1 is the input that ownOptions changed, so its options are the ones seen open.
      host.page->list()->tileAt(1)->setExpanded(true);
      spin(3000);  // the HEIC thumbnail comes through ImageMagick
      // For the converter in the dark set this gives image_converter_page_dark.png.
      const QString path = QDir(imageGalleryDir()).filePath(name + "_" + imageSetName(*set) + ".png");
      ASSERT_TRUE(host.window->grab().save(path)) << path.toStdString();
    }
  }

  std::unique_ptr<TaskProvider> provider;
  QStringList paths;
  QStringList gifPaths;
};

// The screen names are the keys the inputs are stored under, so they must match exactly, the
// lower-case "gifimage" included. Only the GIF compressor takes the GIF list.
TEST_F(ImageGallery, PagesInBothColourSets) {
  render<ImageConverter>(
      "imageConverter", false, [](InputImage& i) { i.converterOptions.formatConvertTo = "webp"; },
      "image_converter_page");
  render<ImageResizer>(
      "imageResizer", false,
      [](InputImage& i) {
        i.resizerOptions.useWidthOnly = true;
        i.resizerOptions.useHeightOnly = true;
        i.resizerOptions.backgroundColor = "#1D9965";
      },
      "image_resizer_page");
  render<ImageCropFlipRotate>(
      "imageCropFlipRotate", false, [](InputImage& i) { i.editorOptions.deleteOriginalFile = true; },
      "image_crop_flip_rotate_page");
  render<ImageCompressor>(
      "imageCompressor", false,
      [](InputImage& i) {
        i.compressorOptions.quality = 60;
        i.compressorOptions.format = "webp";
      },
      "image_compressor_page");
  render<GifImageCompressor>(
      "gifimageCompressor", true, [](InputImage& i) { i.gifCompressorOptions.quality = 50; }, "gif_compressor_page");
}

// Saves two pictures per colour set: the editor with a ratio chosen and a flip, then the same
// screen after a turn to the right.
TEST_F(ImageGallery, EditorWithACropInBothColourSets) {
  provider->openScreen("imageConverter");
  add(*provider, {paths[1]});
  const auto input = provider->inputImages.at("imageConverter").first();
  // The crop lies well inside the 300x200 picture, ending at 220 across and 150 down, so all four
  // of its edges can be seen.
  input->editorOptions.cropX = 40.0;
  input->editorOptions.cropY = 30.0;
  input->editorOptions.cropWidth = 180.0;
  input->editorOptions.cropHeight = 120.0;
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    QWidget window;
    window.resize(900, 680);
    auto* theme = new ThemeProvider(*set, nullptr, &window);
    // No layout holds the theme widget in the window, so it is given the window's size by hand.
    theme->setGeometry(window.rect());
    auto* backdrop = new PageBackdrop;
    auto* layout = new QVBoxLayout(backdrop);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* screen = new ImageEditorScreen(input, {});
    layout->addWidget(screen);
    theme->setChild(backdrop);
    window.show();
    // The crop can be placed only once the view has its size and the picture is loaded; grabbing
    // earlier would save an unfinished editor.
    ASSERT_TRUE(waitUntil([&] { return screen->state().measured() && screen->pictureLoaded(); }));
    screen->chooseRatio(0);
    screen->toggleFlipX();
    // Lets pending events and repaints run before the grab.
    spin(100);
    const QString path = QDir(imageGalleryDir()).filePath(QString("image_editor_%1.png").arg(imageSetName(*set)));
    ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
    // Turns what is already shown, so the second picture keeps the ratio and the flip from above.
    screen->rotateRight();
    spin(100);
    const QString turned =
        QDir(imageGalleryDir()).filePath(QString("image_editor_turned_%1.png").arg(imageSetName(*set)));
    ASSERT_TRUE(window.grab().save(turned)) << turned.toStdString();
  }
}

// No tool runs here: the history row is filled in by hand, and the output path is only a text for
// the summaries.
TEST_F(ImageGallery, SummariesInBothColourSets) {
  OutputFile record(TaskFrom::imageCompressor, MediaInformation{}, paths[0], OutputStatus::success);
  // From 1,200,000 to 480,000 bytes, the output is 40 percent of the input, a saving of 60
  // percent.
  record.inputImageInfo = ImageInfoX{1200000, 320, 200, "png"};
  record.outputImageInfo = ImageInfoX{480000, 320, 200, "png"};
  record.outputPath = paths[0] + "_(1).png";
  // The options are optional fields, so each is given a value before its members are set.
  record.imageEditorOptions = ImageEditorOptions{};
  record.imageEditorOptions->flipX = false;
  record.imageEditorOptions->flipY = false;
  record.imageEditorOptions->rotateAngle = 90;
  record.imageCompressorOptions = ImageCompressorOptions{};
  record.imageCompressorOptions->quality = 80;
  record.timeTook = std::chrono::milliseconds(1200);
  for (const Fh* set : {&Fh::darkSet(), &Fh::lightSet()}) {
    QWidget window;
    window.resize(560, 520);
    auto* theme = new ThemeProvider(*set, nullptr, &window);
    theme->setGeometry(window.rect());
    auto* frame = new PageBackdrop;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    // Each tool's options go on a copy, so they do not show up in the row the other summaries use.
    OutputFile c = record;
    c.from = TaskFrom::imageConverter;
    c.imageConverterOptions = ImageConverterOptions{};
    c.imageConverterOptions->formatConvertTo = "jpg";
    // Each of these four summaries is added twice, once for either value of its second argument,
    // to compare the two forms in one picture.
    column->addWidget(new ImageConverterSubtitle(c, true));
    column->addWidget(new ImageConverterSubtitle(c, false));
    OutputFile r = record;
    r.imageResizerOptions = ImageResizerOptions{};
    r.imageResizerOptions->width = 1920;
    r.imageResizerOptions->height = 1080;
    r.imageResizerOptions->useWidthOnly = true;
    r.imageResizerOptions->useHeightOnly = false;
    column->addWidget(new ImageResizerSubtitle(r, true));
    column->addWidget(new ImageResizerSubtitle(r, false));
    column->addWidget(new ImageCropFlipRotateSubtitle(record, true));
    column->addWidget(new ImageCropFlipRotateSubtitle(record, false));
    column->addWidget(new ImageCompressorSubtitle(record, true));
    column->addWidget(new ImageCompressorSubtitle(record, false));
    // The other direction: 1,500,000 bytes out of 1,200,000 is a quarter more, so this summary has
    // growth to show instead of a saving.
    OutputFile grown = record;
    grown.outputImageInfo->size = 1500000;
    grown.imageGifCompressorOptions = ImageGifCompressorOptions{};
    grown.imageGifCompressorOptions->quality = 80;
    column->addWidget(new GifImageCompressorSubtitle(grown, false));
    // Takes up the height left over, so the summaries keep their own heights at the top instead of
    // being spread out.
    column->addStretch(1);
    theme->setChild(frame);
    window.show();
    spin(30);
    const QString path = QDir(imageGalleryDir()).filePath(QString("image_summaries_%1.png").arg(imageSetName(*set)));
    ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
  }
}

}  // namespace
