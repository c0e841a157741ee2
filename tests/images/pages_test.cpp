// One run per tool from its page to a correct output, and the image editor driven as a user does.

#include <map>
#include <memory>

#include <QFileInfo>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

#include "images/image_test_support.h"
#include "models/app_database.h"
#include "providers/task_provider.h"
#include "providers/tools/image/gif_compressor_tasks.h"
#include "providers/tools/image/image_converter_tasks.h"
#include "providers/tools/image/image_resizer_tasks.h"
#include "screens/image/gif_image_compressor.h"
#include "screens/image/image_compressor.h"
#include "screens/image/image_converter.h"
#include "screens/image/image_crop_flip_rotate.h"
#include "screens/image/image_editor_screen.h"
#include "screens/image/image_resizer.h"
#include "support/await_task.h"
#include "support/wait.h"
#include "utils/cache/cache.h"
#include "video/page_host.h"
#include "widgets/editor_registry.h"
#include "widgets/overlay_layer.h"
#include "widgets/resizable_box.h"

namespace {

using image_test::identify;
using image_test::ImageTest;
using image_test::makePicture;
using test_support::waitUntil;

using image_test::history;

// Drops `paths` on the page, presses its action and waits for the queue to empty.
template <class Page>
void runFromPage(TaskProvider& provider, const char* screen, const QStringList& paths,
                 const std::function<void(Page&)>& prepare = {}) {
  // ASSERT macros return only from this helper, so a page that times out does not stop the calling
  // test; it goes on to its next page.
  provider.openScreen(screen);
  PageHost<Page> host(provider);
  host.page->dropFiles(paths);
  // Each path has to become an input. A file the page turns down leaves the count short, and the
  // wait fails after 60 seconds.
  ASSERT_TRUE(waitUntil([&] { return host.page->inputs().size() == paths.size(); }, 60000));
  // Runs between loading and the action: a callback may need `inputs()` to be filled, as the crop
  // one does, and its settings must be in place before the run starts.
  if (prepare) prepare(*host.page);
  host.page->runAction();
  // Two waits, because an empty queue means both "not started" and "finished". Waiting only for
  // empty could succeed at once, before the action has queued anything.
  ASSERT_TRUE(waitUntil([&] { return !provider.outputs.isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return provider.outputs.isEmpty(); }, 120000));
}

TEST_F(ImageTest, EachPageTurnsItsInputIntoACorrectOutput) {
  auto provider = makeProvider();
  const QString dir = folder("in");
  const QString png = makePicture(dir, "a.png", {"-size", "80x60", "plasma:"});
  const QString jpg = makePicture(dir, "b.jpg", {"-size", "80x60", "plasma:"});
  // Two pictures written to one GIF become its two frames, the count checked at the end.
  const QString gif = makePicture(dir, "c.gif", {"-size", "40x30", "plasma:", "-size", "40x30", "plasma:"});

  runFromPage<ImageConverter>(*provider, "imageConverter", {png}, [](ImageConverter& page) {
    page.tasks()->defaults.formatConvertTo = "bmp";
  });
  runFromPage<ImageResizer>(*provider, "imageResizer", {jpg}, [](ImageResizer& page) {
    // Width and height together ask for a square from an 80x60 picture, so the shape has to change
    // as well as the size.
    page.toggleHeight();  // both given, with the default white fill
    page.tasks()->defaults.width = 100;
    page.tasks()->defaults.height = 100;
  });
  runFromPage<ImageCropFlipRotate>(*provider, "imageCropFlipRotate", {png}, [](ImageCropFlipRotate& page) {
    // The crop edits are set on the input itself, unlike the other tools here, whose settings go
    // into the tool's defaults.
    ImageEditorOptions& edits = page.inputs().first()->editorOptions;
    edits.cropX = 10.0;
    edits.cropY = 5.0;
    edits.cropWidth = 30.0;
    edits.cropHeight = 20.0;
    edits.flipX = false;
    edits.flipY = true;
    // A three-quarter turn swaps the sides, so the 30x20 crop has to come out as 20x30. The flip
    // leaves the size alone.
    edits.rotateAngle = 270;
  });
  runFromPage<ImageCompressor>(*provider, "imageCompressor", {jpg}, [](ImageCompressor& page) {
    page.tasks()->defaults.format = "webp";
  });
  // No settings are changed, so the palette check below can use the default quality.
  runFromPage<GifImageCompressor>(*provider, "gifimageCompressor", {gif});

  // Keyed by tool, with `emplace` keeping the first row met for each. Five entries therefore mean
  // that five different tools left a row; with fewer, the toasts are printed to help explain the
  // gap.
  std::map<TaskFrom, OutputFile> byTool;
  for (const OutputFile& row : history()) byTool.emplace(row.from, row);
  ASSERT_EQ(byTool.size(), 5u) << feedback->toasts().join("; ").toStdString();
  // The status check does not stop the test: a failed row is still identified, with an empty path
  // if it has none, so the remaining tools are checked too.
  const auto facts = [&](TaskFrom from) {
    const OutputFile& row = byTool.at(from);
    EXPECT_EQ(row.status, OutputStatus::success);
    return identify(row.outputPath.value_or(QString()));
  };
  EXPECT_EQ(facts(TaskFrom::imageConverter).format, "BMP");
  EXPECT_EQ(facts(TaskFrom::imageResizer).size, QSize(100, 100));
  EXPECT_EQ(facts(TaskFrom::imageCropFlipRotate).size, QSize(20, 30));
  EXPECT_EQ(facts(TaskFrom::imageCompressor).format, "WEBP");
  const image_test::Facts gifFacts = facts(TaskFrom::gifCompressor);
  EXPECT_EQ(gifFacts.format, "GIF");
  EXPECT_EQ(gifFacts.frames, 2);
  EXPECT_LE(gifFacts.colours, GifCompressorTasks::colorsFor(80));  // the default quality's palette
}

TEST_F(ImageTest, TheEditorsSquareCropIsWhatTheToolWrites) {
  auto provider = makeProvider();
  provider->openScreen("imageCropFlipRotate");
  add(*provider, {makePicture(folder("in"), "wide.png", {"-size", "120x60", "gradient:red-blue"})});
  // The same input object is given to the editor, read after `done()` and then queued, so the run
  // uses the crop the editor stored on it.
  const auto input = provider->inputImages.at("imageCropFlipRotate").first();
  QWidget window;
  window.resize(900, 680);
  auto* theme = new ThemeProvider(Fh::darkSet(), nullptr, &window);
  theme->setGeometry(window.rect());
  int edited = 0;
  auto* screen = new ImageEditorScreen(input, [&edited] { ++edited; });
  theme->setChild(screen);
  window.show();
  // Measuring happens some time after the window is shown. The turn and the ratio below work on
  // the measured rectangles, so they must wait for it.
  ASSERT_TRUE(waitUntil([&] { return screen->state().measured(); })) << "measured 500 ms after showing";
  EXPECT_TRUE(screen->preview()->box()->isVisible());
  // The turn comes first, so the square is fitted to the upright 60x120 picture and not to the
  // 120x60 one.
  screen->rotateRight();
  screen->chooseRatio(1);
  EXPECT_DOUBLE_EQ(screen->state().innerRect().width(), screen->state().innerRect().height());
  screen->done();
  // The callback has to arrive before the options are read, as they are the result of `done()`.
  ASSERT_TRUE(waitUntil([&] { return edited == 1; }));
  ASSERT_TRUE(input->editorOptions.cropWidth.has_value());
  // These are picture pixels, not the on-screen units compared above. The largest square in a
  // 60x120 picture has sides of 60; the small tolerance allows for floating-point scaling.
  EXPECT_NEAR(*input->editorOptions.cropWidth, 60, 1e-6);
  EXPECT_NEAR(*input->editorOptions.cropHeight, 60, 1e-6);
  EXPECT_EQ(input->editorOptions.rotateAngle, 90);
  ASSERT_TRUE(queueAndFinish(*provider, {input}, TaskFrom::imageCropFlipRotate));
  const QList<OutputFile> rows = history();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(identify(*rows.first().outputPath).size, QSize(60, 60));
}

namespace {

// The image editor of the crop tool's first input, shown in `window` at the editors' size.
ImageEditorScreen* showCropEditor(QWidget& window, TaskProvider& provider) {
  // The crop screen must already have an input, since `at` throws for an unknown screen and
  // `first()` needs a filled list. The function returns right after showing the window, without
  // waiting for layout or measuring, so callers wait for what they need.
  window.resize(900, 680);
  auto* theme = new ThemeProvider(Fh::darkSet(), nullptr, &window);
  theme->setGeometry(window.rect());
  auto* screen = new ImageEditorScreen(provider.inputImages.at("imageCropFlipRotate").first(), {});
  theme->setChild(screen);
  window.show();
  return screen;
}

}  // namespace

TEST_F(ImageTest, TheTwoFlipButtonsShowTheirOwnDirectionAndSayWhatTheyDo) {
  auto provider = makeProvider();
  provider->openScreen("imageCropFlipRotate");
  add(*provider, {makePicture(folder("in"), "flip.png", {"-size", "80x60", "gradient:red-blue"})});
  QWidget window;
  ImageEditorScreen* screen = showCropEditor(window, *provider);
  auto* flipX = screen->findChild<QWidget*>("flipXButton");
  auto* flipY = screen->findChild<QWidget*>("flipYButton");
  // `findChild` gives null when no widget has the name, so stop here before either pointer is
  // used.
  ASSERT_TRUE(flipX && flipY);
  EXPECT_FALSE(flipX->toolTip().isEmpty());
  EXPECT_FALSE(flipY->toolTip().isEmpty());
  EXPECT_NE(flipX->toolTip(), flipY->toolTip());
  // Compares the painted pixels, which would be equal if both buttons used one icon at the same
  // size.
  EXPECT_NE(flipX->grab().toImage(), flipY->grab().toImage()) << "each button draws its own icon";
}

// The window's own buttons sit in its top strip (the host names its height on the window): the
// editor's "Back" starts below it.
TEST_F(ImageTest, TheEditorsBackLinkSitsBelowTheWindowsButtons) {
  auto provider = makeProvider();
  provider->openScreen("imageCropFlipRotate");
  add(*provider, {makePicture(folder("in"), "back.png", {"-size", "80x60", "gradient:red-blue"})});
  QWidget window;
  // Set before the editor is created, so the strip's height is already there whenever the layout
  // asks for it.
  window.setProperty(OverlayLayer::windowDragStripProperty, 28);
  ImageEditorScreen* screen = showCropEditor(window, *provider);
  QWidget* back = screen->findChild<QWidget*>("imageEditorBack");
  ASSERT_NE(back, nullptr);
  // Until it is laid out the link has no meaningful position, and the comparison below would prove
  // nothing.
  ASSERT_TRUE(waitUntil([&] { return back->isVisible() && back->height() > 0; }));
  // Converted to window coordinates, because the strip is measured from the window's top edge.
  const QRect shown(back->mapTo(&window, QPoint(0, 0)), back->size());
  EXPECT_GE(shown.top(), window.property(OverlayLayer::windowDragStripProperty).toInt()) << "top " << shown.top();
  EXPECT_FALSE(OverlayLayer::inWindowDragStrip(back, QPointF(back->rect().center())));
}

// The editor covers the page it is opened over, keeps the picture inside its area at every
// quarter turn, and resizes the crop box from the white corner marks.
TEST_F(ImageTest, TheEditorCoversThePageKeepsThePictureInsideAndResizesFromTheCornerMarks) {
  auto provider = makeProvider();
  provider->openScreen("imageCropFlipRotate");
  add(*provider, {makePicture(folder("in"), "wide.png", {"-size", "300x100", "gradient:red-blue"})});
  const auto input = provider->inputImages.at("imageCropFlipRotate").first();
  QWidget window;
  // Lower than wide: a picture turned a quarter would not fit at its unturned size.
  window.resize(900, 500);
  auto* theme = new ThemeProvider(Fh::darkSet(), nullptr, &window);
  theme->setGeometry(window.rect());
  auto* under = new QWidget;
  // A plain child widget does not paint its palette's background by itself; without this the red
  // would not be drawn and the check below could not fail.
  under->setAutoFillBackground(true);
  QPalette underColours;
  underColours.setColor(QPalette::Window, Qt::red);
  under->setPalette(underColours);
  theme->setChild(under);
  auto* screen = new ImageEditorScreen(input, {});
  // Parented after the page, the editor is stacked above it. It is not the theme's child through
  // `setChild`, so its geometry is set by hand.
  screen->setParent(theme);
  screen->setGeometry(theme->rect());
  window.show();
  ASSERT_TRUE(waitUntil([&] { return screen->state().measured() && screen->pictureLoaded(); }));

  const QImage shot = window.grab().toImage();
  // Samples every fourth pixel of the leftmost 220 columns; a single pure red one means that the
  // page shows through.
  int red = 0;
  for (int y = 0; y < shot.height(); y += 4) {
    for (int x = 0; x < 220; x += 4) red += shot.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
  }
  EXPECT_EQ(red, 0) << "the page under the editor shows through its left panel";

  ImageEditorPreview* preview = screen->preview();
  // The picture has to keep 20 pixels clear of each edge of the preview.
  const QRectF area = QRectF(preview->rect()).adjusted(20, 20, -20, -20);
  const QRectF picture(QPointF(0, 0), screen->state().outerRect().size());
  // Each pass checks first and turns afterwards, covering 0, 90, 180 and 270 degrees. The fourth
  // turn brings the picture upright again for the drag below.
  for (int turn = 0; turn < 4; ++turn) {
    const QRectF drawn = preview->toWidget().mapRect(picture);
    EXPECT_GE(drawn.left(), area.left() - 0.5) << turn * 90;
    EXPECT_GE(drawn.top(), area.top() - 0.5) << turn * 90;
    EXPECT_LE(drawn.right(), area.right() + 0.5) << turn * 90;
    EXPECT_LE(drawn.bottom(), area.bottom() + 0.5) << turn * 90;
    screen->rotateRight();
  }

  // A press on the top-left mark (12 inside the corner) and a drag inward: the box shrinks from
  // that corner, its opposite corner stays.
  ResizableBox* box = preview->box();
  const QRectF before = screen->state().innerRect();
  // Both points are offsets from the same corner, (12, 12) and (42, 32), so the drag is 30 across
  // and 20 down in the state's units.
  const QPoint mark = preview->toWidget().map(before.topLeft() + QPointF(12, 12)).toPoint();
  const QPoint to = preview->toWidget().map(before.topLeft() + QPointF(42, 32)).toPoint();
  QTest::mousePress(box, Qt::LeftButton, {}, mark);
  QTest::mouseMove(box, to);
  QTest::mouseRelease(box, Qt::LeftButton, {}, to);
  const QRectF after = screen->state().innerRect();
  // The mouse points are rounded to whole pixels, hence the wide tolerance for the dragged corner.
  // The opposite corner is not dragged and gets a strict one.
  EXPECT_NEAR(after.left(), before.left() + 30, 1.5);
  EXPECT_NEAR(after.top(), before.top() + 20, 1.5);
  EXPECT_NEAR(after.right(), before.right(), 0.01);
  EXPECT_NEAR(after.bottom(), before.bottom(), 0.01);
}

}  // namespace
