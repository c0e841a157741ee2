/*
 * Checks the geometry behind a crop box that is dragged and resized, and the image editor state
 * that turns the box into stored options. A drag runs as hit test, begin, a series of updates and
 * end, and the rectangle stays inside its bounds; the resizing arithmetic is also called directly,
 * without a drag. The editor state works in shown points: it is given the image's pixel size, then
 * measured with the shown size, before a ratio is chosen or a rectangle read. Applying it writes
 * the crop back in image pixels.
 */
#include <QRectF>

#include <gtest/gtest.h>

#include "screens/image/image_editor_controller.h"
#include "widgets/box_geometry.h"

namespace {

using H = BoxGeometry::Handle;
const QRectF kBounds(0, 0, 400, 300);

TEST(BoxGeometry, MovingStopsAtTheBounds) {
  BoxGeometry box(kBounds, QRectF(100, 100, 50, 40));
  ASSERT_TRUE(box.begin(box.hitTest({125, 120}), {125, 120}));
  EXPECT_EQ(box.dragging(), H::move);
  // The box keeps its size and stops with its far edge on the bound: 400 - 50 = 350 across here,
  // 300 - 40 = 260 down in the next update.
  EXPECT_EQ(box.update({1000, -1000}), QRectF(350, 0, 50, 40));
  EXPECT_EQ(box.update({0, 1000}), QRectF(0, 260, 50, 40));
  box.end();
  EXPECT_EQ(box.dragging(), H::none);
}

TEST(BoxGeometry, CornersOnlyWithAnEighteenPointTouchArea) {
  BoxGeometry box(kBounds, QRectF(100, 100, 100, 100));
  // The area is centred on the corner, so it reaches 9 outwards: 208 and 209 still hit the corner
  // at 200, while 90 is 10 outside the left side and hits nothing.
  EXPECT_EQ(box.hitTest({92, 92}), H::topLeft);
  EXPECT_EQ(box.hitTest({208, 91}), H::topRight);
  EXPECT_EQ(box.hitTest({100, 209}), H::bottomLeft);
  EXPECT_EQ(box.hitTest({209, 209}), H::bottomRight);
  EXPECT_EQ(box.hitTest({150, 100}), H::move) << "an edge's middle moves, it has no handle";
  EXPECT_EQ(box.hitTest({90, 150}), H::none);
}

// The white corner marks, drawn 8 to 18 inside the corners, resize their corner too; a small box
// keeps a middle that moves it.
TEST(BoxGeometry, TheCornerMarksInsideTheBoxResize) {
  struct Case {
    const char* name;
    QRectF box;
    QPointF at;
    H expected;
  };
  // Inwards the corner reaches further than outwards: 182 is 18 in from 200 and resizes, 120 is 20
  // in from 100 and moves. In the 30 by 30 box the middle is just 15 from each corner, within that
  // reach, yet it must still move the box.
  const Case cases[] = {
      {"top-left mark", QRectF(100, 100, 100, 100), {112, 112}, H::topLeft},
      {"top-right mark", QRectF(100, 100, 100, 100), {185, 108}, H::topRight},
      {"bottom-left mark", QRectF(100, 100, 100, 100), {110, 190}, H::bottomLeft},
      {"bottom-right mark's far end", QRectF(100, 100, 100, 100), {182, 182}, H::bottomRight},
      {"past the mark moves", QRectF(100, 100, 100, 100), {120, 120}, H::move},
      {"a side's middle moves", QRectF(100, 100, 100, 100), {110, 150}, H::move},
      {"a small box's middle moves", QRectF(100, 100, 30, 30), {115, 115}, H::move},
  };
  for (const Case& c : cases) {
    BoxGeometry box(kBounds, c.box);
    EXPECT_EQ(box.hitTest(c.at), c.expected) << c.name;
  }
}

TEST(BoxGeometry, ResizingKeepsTheOppositeCornerNeverMirrorsAndStopsAtMinimumAndBounds) {
  // The delta is how far the corner is dragged from the starting rectangle, not a pointer
  // position.
  struct Case {
    const char* name;
    H corner;
    QPointF delta;
    QRectF expected;
  };
  // The right edge is at 200 and the bottom at 180, so dragging the top left corner across them
  // leaves 200 - 15 = 185 and 180 - 15 = 165.
  const QRectF start(100, 100, 100, 80);
  const std::vector<Case> cases{
      {"grow from bottom right", H::bottomRight, {20, 10}, QRectF(100, 100, 120, 90)},
      {"across the opposite corner: minimum, no mirror", H::bottomRight, {-300, -300}, QRectF(100, 100, 15, 15)},
      {"top left across: minimum at the anchor", H::topLeft, {300, 300}, QRectF(185, 165, 15, 15)},
      {"top left past the bounds", H::topLeft, {-500, -500}, QRectF(0, 0, 200, 180)},
      {"top right", H::topRight, {50, -20}, QRectF(100, 80, 150, 100)},
      {"bottom left beyond the bottom", H::bottomLeft, {-10, 500}, QRectF(90, 100, 110, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoxGeometry::resized(start, c.corner, c.delta, kBounds, QSizeF(15, 15), std::nullopt), c.expected);
  }
}

TEST(BoxGeometry, RatioKeepingResizeHoldsTheRatioInsideTheBounds) {
  const QRectF start(0, 0, 160, 90);
  for (QPointF delta : {QPointF(40, 0), QPointF(0, 500), QPointF(-200, -200), QPointF(1000, 1000)}) {
    const QRectF r = BoxGeometry::resized(start, H::bottomRight, delta, kBounds, QSizeF(15, 15), 16.0 / 9);
    EXPECT_NEAR(r.width() / r.height(), 16.0 / 9, 1e-9);
    EXPECT_TRUE(kBounds.contains(r)) << r.width() << "x" << r.height();
    // At 16:9 the height meets the minimum first: 15 high is about 26.7 wide, so the width needs
    // no check.
    EXPECT_GE(r.height(), 15 - 1e-9);
    EXPECT_EQ(r.topLeft(), QPointF(0, 0));
  }
  BoxGeometry box(kBounds, QRectF(10, 10, 100, 50));
  // The ratio comes from the box itself, 100 / 50 = 2. The drag below goes 100 sideways only,
  // which without the ratio would give 200 by 50.
  box.setKeepRatio(true);
  box.begin(H::bottomRight, {110, 60});
  const QRectF grown = box.update({210, 60});
  EXPECT_DOUBLE_EQ(grown.width() / grown.height(), 2.0);
}

TEST(BoxGeometry, ANewBoxIsPulledInsideAndUpToTheMinimum) {
  // Growing to 15 by 15 at x 390 would cross the right bound, so the box also shifts to 400 - 15 =
  // 385.
  BoxGeometry box(kBounds, QRectF(390, -5, 5, 5));
  EXPECT_EQ(box.rect(), QRectF(385, 0, 15, 15));
  box.setBounds(QRectF(0, 0, 100, 100));
  EXPECT_EQ(box.rect(), QRectF(85, 0, 15, 15));
}

TEST(ImageEditorState, PointsAndPixelsAndTheRatioBoxes) {
  const QSizeF image(1280, 960);
  const QSizeF shown(400, 300);
  const QRectF pixels(128, 96, 640, 480);
  // One point is 1280 / 400 = 3.2 pixels on both axes, so 128 becomes 40 and 640 becomes 200.
  const QRectF points = ImageEditorController::toPoints(pixels, image, shown);
  EXPECT_EQ(points, QRectF(40, 30, 200, 150));
  EXPECT_EQ(ImageEditorController::toPixels(points, image, shown), pixels);

  ImageEditorController square(QSizeF(800, 800), {});
  square.measure(QSizeF(400, 400));
  square.chooseRatio(16.0 / 9);
  EXPECT_EQ(square.innerRect(), QRectF(0, 0, 400, 225));
  // Here the height is the limit: 100 * 16 / 9 = 177.78 wide, where the square picture was limited
  // by its width.
  ImageEditorController wide(QSizeF(1600, 400), {});
  wide.measure(QSizeF(400, 100));
  wide.chooseRatio(16.0 / 9);
  EXPECT_NEAR(wide.innerRect().width(), 177.78, 0.01);
  EXPECT_EQ(wide.innerRect().height(), 100);
  wide.chooseRatio(4.0 / 3);
  wide.chooseRatio(0);
  EXPECT_NEAR(wide.innerRect().width(), 133.33, 0.01) << "Free keeps the box";
  EXPECT_EQ(wide.ratio(), 0);

  // Fits turned either way.
  EXPECT_EQ(ImageEditorController::shownSize(QSizeF(200, 100), QSizeF(400, 400)), QSizeF(400, 200));
  // Turned, the picture's width stands upright and must fit the 300 of height, so 400 by 200 is
  // too large although it fits unturned.
  EXPECT_EQ(ImageEditorController::shownSize(QSizeF(200, 100), QSizeF(400, 300)), QSizeF(300, 150));
}

TEST(ImageEditorState, DoneWritesTheTouchedCropMirrorsAndAngle) {
  ImageEditorController state(QSizeF(800, 600), {});
  state.measure(QSizeF(400, 300));
  EXPECT_EQ(state.innerRect(), QRectF(10, 10, 380, 280));
  ImageEditorOptions record;
  // Set beforehand to show that applying the state leaves fields it does not own alone.
  record.outputPath = "Default";
  state.rotateLeft();
  EXPECT_EQ(state.angle(), 270);
  state.apply(record);
  EXPECT_FALSE(record.cropX) << "the untouched starting box cuts nothing";
  EXPECT_EQ(record.rotateAngle, 270);
  EXPECT_EQ(record.flipX, false);
  EXPECT_EQ(record.outputPath, "Default");

  // Two pixels to a point: the fractional width 100.5 becomes 201.
  state.setInnerRect(QRectF(10, 20, 100.5, 50));
  state.toggleFlipX();
  state.apply(record);
  ASSERT_TRUE(record.cropX);
  EXPECT_DOUBLE_EQ(*record.cropX, 20);
  EXPECT_DOUBLE_EQ(*record.cropY, 40);
  EXPECT_DOUBLE_EQ(*record.cropWidth, 201);
  EXPECT_DOUBLE_EQ(*record.cropHeight, 100);
  EXPECT_EQ(record.flipX, true);

  // The record still holds the crop from the last apply, so switching the crop off has to clear
  // all four fields.
  state.setCropOn(false);
  state.apply(record);
  EXPECT_FALSE(record.cropX || record.cropY || record.cropWidth || record.cropHeight);

  for (int i = 0; i < 4; ++i) state.rotateRight();
  EXPECT_EQ(state.angle(), 270);

  // A stored crop reopens where it lies and, untouched, is written back unchanged.
  ImageEditorOptions stored;
  stored.cropX = 1.0 / 3;
  stored.cropY = 2;
  stored.cropWidth = 333.3;
  stored.cropHeight = 100;
  ImageEditorController reopened(QSizeF(800, 600), stored);
  reopened.measure(QSizeF(200, 150));
  EXPECT_NEAR(reopened.innerRect().width(), 83.325, 1e-9);
  EXPECT_EQ(reopened.ratio(), 0);
  ImageEditorOptions written;
  reopened.apply(written);
  // Compared exactly: a third converted to points and back could come out slightly different.
  EXPECT_EQ(written.cropX, stored.cropX);
  EXPECT_EQ(written.cropWidth, stored.cropWidth);
}

}  // namespace
