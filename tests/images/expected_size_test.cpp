// The size a resize shows while it waits or runs is the size it makes: a side that follows the
// ratio comes from the picture as its edits leave it, rounded as ImageMagick rounds it.

#include <optional>

#include <QSize>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "models/output_file.h"
#include "providers/task_provider.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "widgets/output_widgets/image_resizer_subtitle.h"

namespace {

using image_test::identify;
using image_test::ImageTest;
using image_test::makePicture;

// Without a crop the four crop fields stay as they are, so only the turn can change the sides.
// With one, QSize(2000, 1000) becomes 2000.5 x 1000.4, which is cut as 2001 x 1000.
ImageEditorOptions expectedSizeEdits(std::optional<QSize> crop, int rotate) {
  ImageEditorOptions edits;
  if (crop) {
    edits.cropX = 0.0;
    edits.cropY = 0.0;
    edits.cropWidth = crop->width() + 0.5;  // the editor's fractions: ImageMagick rounds them up
    edits.cropHeight = crop->height() + 0.4;  // ... and down
  }
  edits.flipX = false;
  edits.flipY = false;
  edits.rotateAngle = rotate;
  return edits;
}

ImageResizerOptions expectedSizeOptions(int width, int height, bool useWidth, bool useHeight) {
  ImageResizerOptions options;
  options.outputPath = QStringLiteral("Same as input");
  options.width = width;
  options.height = height;
  options.backgroundColor = QString();
  options.deleteOriginalFile = false;
  options.useWidthOnly = useWidth;
  options.useHeightOnly = useHeight;
  return options;
}

struct ExpectedSizeCase {
  const char* name;
  QSize picture;
  std::optional<ImageEditorOptions> edits;
  ImageResizerOptions options;
  // A leading "~" marks a size for which only one side was asked; with both sides given there is
  // none.
  const char* shown;  // the last text of the waiting row's first line
};

// The record is built in memory, so the picture's sides come from inputImageInfo and not from a
// file at this path.
OutputFile expectedSizeRecord(const ExpectedSizeCase& c) {
  OutputFile file(TaskFrom::imageResizer, MediaInformation{}, "/in/photo.png", OutputStatus::running);
  file.inputImageInfo = ImageInfoX{1000, c.picture.width(), c.picture.height(), "png"};
  file.imageEditorOptions = c.edits;
  file.imageResizerOptions = c.options;
  return file;
}

}  // namespace

TEST(ImageResizerSubtitle, AWaitingResizeShowsTheSizeItMakes) {
  // The side that follows is the asked side times the ratio, with halves rounded up: 9000 * 2810 /
  // 4000 = 6322.5 shows 6323. A quarter turn swaps the sides first: 9000 * 4000 / 2810 = 12811.4
  // shows 12811. The crop divides by its rounded width: 1000 * 1000 / 2001 = 499.8 shows 500. A 0
  // x 0 picture has no ratio, so the stored 480 is shown.
  const ExpectedSizeCase cases[] = {
      {"width only, height follows",
       {4000, 2810},
       std::nullopt,
       expectedSizeOptions(9000, 1080, true, false),
       "~9000 x 6323"},
      {"width only, half a pixel rounds up",
       {4000, 2810},
       std::nullopt,
       expectedSizeOptions(7000, 800, true, false),
       "~7000 x 4918"},
      {"height only, width follows",
       {401, 281},
       std::nullopt,
       expectedSizeOptions(1920, 1000, false, true),
       "~1427 x 1000"},
      {"both given: exactly those",
       {4000, 2810},
       std::nullopt,
       expectedSizeOptions(9000, 1080, true, true),
       "9000 x 1080"},
      {"a quarter turn first",
       {4000, 2810},
       expectedSizeEdits(std::nullopt, 90),
       expectedSizeOptions(9000, 1080, true, false),
       "~9000 x 12811"},
      {"a crop first",
       {4000, 2810},
       expectedSizeEdits(QSize(2000, 1000), 0),
       expectedSizeOptions(1000, 1080, true, false),
       "~1000 x 500"},
      {"an unknown picture: the stored sides",
       {0, 0},
       std::nullopt,
       expectedSizeOptions(640, 480, true, false),
       "~640 x 480"},
  };
  for (const ExpectedSizeCase& c : cases) {
    const QStringList texts = ImageResizerSubtitle::firstTexts(expectedSizeRecord(c), true);
    // The assertion stops the test here because last() must not be called on an empty list.
    ASSERT_FALSE(texts.isEmpty()) << c.name;
    EXPECT_EQ(texts.last(), QString::fromLatin1(c.shown)) << c.name;
  }
}

// The same figures from real runs: what the row showed before is what magick wrote.
TEST_F(ImageTest, AResizeMakesTheSizeItsRowShowedWhileItWaited) {
  auto provider = makeProvider();
  provider->openScreen("imageResizer");
  // The side that is not asked for is 1, so a command that used it by mistake would give a plainly
  // different size. From 401x281, a width of 1000 makes 1000 * 281 / 401 = 700.7, so 701 high; the
  // cropped run makes 50 * 100 / 201 = 24.9, so 25 high.
  const struct {
    const char* name;
    std::optional<ImageEditorOptions> edits;
    ImageResizerOptions options;
  } runs[] = {
      {"width only", std::nullopt, expectedSizeOptions(1000, 1, true, false)},
      {"height only", std::nullopt, expectedSizeOptions(1, 1000, false, true)},
      {"turned, width only", expectedSizeEdits(std::nullopt, 90), expectedSizeOptions(100, 1, true, false)},
      {"cropped, width only", expectedSizeEdits(QSize(200, 100), 0), expectedSizeOptions(50, 1, true, false)},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    // Each run gets its own folder because the file name is the same every time. The odd sides
    // leave a fraction in the ratio, so the rounding is put to the test.
    const QString picture = makePicture(folder(run.name), "odd.png", {"-size", "401x281", "gradient:red-blue"});
    add(*provider, {picture});
    // The four runs share one provider; last() takes the picture just added, and only that one is
    // queued.
    const auto input = provider->inputImages.at("imageResizer").last();
    if (run.edits) input->editorOptions = *run.edits;
    input->resizerOptions = run.options;
    ASSERT_TRUE(queueAndFinish(*provider, {input}, TaskFrom::imageResizer));
    const QList<OutputFile> rows = image_test::history();
    ASSERT_FALSE(rows.isEmpty());
    // This relies on the history listing the newest row first, as the first row is taken for the
    // run that has just finished.
    const OutputFile& made = rows.first();
    const QSize size = identify(made.outputPath.value_or(QString())).size;
    EXPECT_EQ(ImageResizerSubtitle::firstTexts(made, true).last(),
              QStringLiteral("~%1 x %2").arg(size.width()).arg(size.height()));
  }
}
