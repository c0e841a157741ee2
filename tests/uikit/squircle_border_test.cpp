/*
 * Checks a squircle border's outline, its radius limit, its painting, blending and equality, and
 * the clipper that uses the same outline. Path tests read the elements of a `QPainterPath` back
 * and compare them with numbers worked out from the limited radius. Painting tests draw on a
 * transparent image and look only at alpha, so whatever is not transparent came from the code
 * under test. The clip test compares with the path builder's result for the same size, so it
 * relies on the path tests for the actual shape.
 */
#include <cmath>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include "widgets/squircle_border.h"

namespace {

// The rectangle starts at the origin, so left and top coordinates are plain multiples of the
// radius. Width and height are passed on unchanged, negative ones too, which the clamp test uses.
RRect rrect(double w, double h, BorderRadius radius) { return RRect{QRectF(0, 0, w, h), radius}; }

// One stored path element. A cubic takes three of them: a `CurveToElement` for the first control
// point, then two `CurveToDataElement` for the second control point and the end point.
struct Expected {
  QPainterPath::ElementType type;
  double x;
  double y;
};

}  // namespace

// The outline of a 100 x 40 rectangle with radius 12, command by command, with the corner
// multiples as measured (r = 12, below the cap 13).
TEST(SquircleBorder, PathOfExampleRectangleMatchesEveryCommand) {
  // The cap is 0.325 of the short side, 0.325 x 40 = 13, so a radius of 12 goes into the outline
  // unreduced and the multiples below scale by exactly 12.
  const double r = 12, W = 100, H = 40;
  const auto L = [&](double a) { return a * r; };
  // Right and bottom distances count back from the far edge: R(1.52866471) is 100 - 18.344 =
  // 81.656.
  const auto R = [&](double a) { return W - a * r; };
  const auto T = [&](double a) { return a * r; };
  const auto B = [&](double a) { return H - a * r; };
  using E = QPainterPath::ElementType;
  const E M = E::MoveToElement, Li = E::LineToElement, C = E::CurveToElement, D = E::CurveToDataElement;
  // The outline starts on the top edge after the upper left corner and runs clockwise. Each corner
  // is a cubic, a short line and two more cubics, so ten elements; with the move and four edge
  // lines that makes 1 + 4 x 10 + 4 = 45. The two halves of a corner use slightly different
  // multiples, so rows can't be swapped or mirrored.
  const std::vector<Expected> expected = {
      {M, L(1.52866483), T(0)},
      {Li, R(1.52866471), T(0)},
      {C, R(1.08849323), T(0)}, {D, R(0.86840689), T(0)}, {D, R(0.66993427), T(0.065496)},
      {Li, R(0.63149399), T(0.074911)},
      {C, R(0.37282392), T(0.16905899)}, {D, R(0.16906013), T(0.37282401)}, {D, R(0.07491176), T(0.63149399)},
      {C, R(0), T(0.86840701)}, {D, R(0), T(1.08849299)}, {D, R(0), T(1.52866483)},
      {Li, R(0), B(1.52866471)},
      {C, R(0), B(1.08849323)}, {D, R(0), B(0.86840689)}, {D, R(0.065496), B(0.66993427)},
      {Li, R(0.074911), B(0.63149399)},
      {C, R(0.16905899), B(0.37282392)}, {D, R(0.37282401), B(0.16906013)}, {D, R(0.63149399), B(0.07491176)},
      {C, R(0.86840701), B(0)}, {D, R(1.08849299), B(0)}, {D, R(1.52866483), B(0)},
      {Li, L(1.52866483), B(0)},
      {C, L(1.08849323), B(0)}, {D, L(0.86840689), B(0)}, {D, L(0.66993427), B(0.065496)},
      {Li, L(0.63149399), B(0.074911)},
      {C, L(0.37282392), B(0.16905899)}, {D, L(0.16906013), B(0.37282401)}, {D, L(0.07491176), B(0.63149399)},
      {C, L(0), B(0.86840701)}, {D, L(0), B(1.08849299)}, {D, L(0), B(1.52866483)},
      {Li, L(0), T(1.52866471)},
      {C, L(0), T(1.08849323)}, {D, L(0), T(0.86840689)}, {D, L(0.065496), T(0.66993427)},
      {Li, L(0.074911), T(0.63149399)},
      {C, L(0.16905899), T(0.37282392)}, {D, L(0.37282401), T(0.16906013)}, {D, L(0.63149399), T(0.07491176)},
      {C, L(0.86840701), T(0)}, {D, L(1.08849299), T(0)}, {D, L(1.52866483), T(0)},
  };
  const QPainterPath path = SquircleBorder::getPath(rrect(W, H, BorderRadius::circular(12)));
  // Must stop the test on a mismatch, because the loop runs over the path's count and indexes the
  // table with it.
  ASSERT_EQ(path.elementCount(), static_cast<int>(expected.size()));
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(e.type, expected[i].type);
    EXPECT_NEAR(e.x, expected[i].x, 1e-9);
    EXPECT_NEAR(e.y, expected[i].y, 1e-9);
  }
  // The top edge's straight part.
  EXPECT_NEAR(path.elementAt(0).x, 18.344, 1e-3);
  EXPECT_NEAR(path.elementAt(1).x, 100 - 18.344, 1e-3);
}

TEST(SquircleBorder, PathIsOneClosedContourOfTwentyTwoCommands) {
  // The cap here is 0.325 x 50 = 16.25, so the radius stays 12 and the corners keep their full
  // chains.
  const QPainterPath path = SquircleBorder::getPath(rrect(50, 50, BorderRadius::circular(12)));
  int moves = 0, lines = 0, cubics = 0;
  for (int i = 0; i < path.elementCount(); ++i) {
    switch (path.elementAt(i).type) {
      case QPainterPath::MoveToElement: ++moves; break;
      case QPainterPath::LineToElement: ++lines; break;
      case QPainterPath::CurveToElement: ++cubics; break;
      // The second and third points of a cubic land here, so each cubic is counted once, by its
      // first element.
      default: break;
    }
  }
  // One move, four edge lines plus four corner lines, and three cubics per corner. `QPainterPath`
  // has no element type for closing, so closure is checked by comparing the end points instead.
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(lines, 8);
  EXPECT_EQ(cubics, 12);
  // Closed: the last point is the start point.
  EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(path.elementAt(path.elementCount() - 1)));
}

struct RadiusCase {
  // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest demands.
  const char* name;
  double width;
  double height;
  BorderRadius radius;
  double expected;
};

class SquircleRadius : public ::testing::TestWithParam<RadiusCase> {};

TEST_P(SquircleRadius, LimitedRadiusFollowsClampAndCap) {
  const RadiusCase& c = GetParam();
  EXPECT_NEAR(SquircleBorder::limitedRadius(rrect(c.width, c.height, c.radius)), c.expected, 1e-9);
}

// The largest corner decides, an elliptical corner counts with its smaller radius, a negative one
// counts as 0, and the result is capped at 0.325 of the short side. On 400 x 80 a radius of 100
// gives 0.325 x 80 = 26; on 100 x 100 the cap is 32.5, so a corner of 20 stays 20. Zero width
// makes the cap, and so the radius, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SquircleRadius,
    ::testing::Values(
        RadiusCase{"BelowCap", 100, 40, BorderRadius::circular(12), 12},
        RadiusCase{"CappedTo0325OfShortSide", 100, 40, BorderRadius::circular(30), 13},
        RadiusCase{"LargestCornerWins", 100, 100,
                   BorderRadius{QSizeF(4, 4), QSizeF(4, 4), QSizeF(20, 20), QSizeF(4, 4)}, 20},
        RadiusCase{"LargestCornerWinsButIsCapped", 100, 40,
                   BorderRadius{QSizeF(4, 4), QSizeF(4, 4), QSizeF(20, 20), QSizeF(4, 4)}, 13},
        RadiusCase{"EllipticalCornerCountsWithSmallerRadius", 100, 100, BorderRadius::all(QSizeF(10, 4)), 4},
        RadiusCase{"NegativeCountsAsZero", 100, 100, BorderRadius::circular(-5), 0},
        RadiusCase{"AllZero", 100, 100, BorderRadius::circular(0), 0},
        RadiusCase{"ZeroWidth", 0, 40, BorderRadius::circular(12), 0},
        RadiusCase{"DropAreaRadius100On80High", 400, 80, BorderRadius::circular(100), 26},
        RadiusCase{"ClipperFiftySquare", 50, 50, BorderRadius::circular(12), 12}),
    [](const auto& info) { return std::string(info.param.name); });

// This step limits only to half the short side, 40 / 2 = 20. A value of 20 passes although the
// 0.325 cap would make it 13, so the cap has to be applied separately.
TEST(SquircleBorder, ClampToShortestKeepsValuesUpToHalfTheShortestSide) {
  // The height is negative on purpose: the side's magnitude has to count, or the limit would fall
  // below zero.
  const RRect r = rrect(100, -40, BorderRadius::circular(0));
  EXPECT_EQ(SquircleBorder::clampToShortest(r, 12), 12);
  EXPECT_EQ(SquircleBorder::clampToShortest(r, 20), 20);
  EXPECT_EQ(SquircleBorder::clampToShortest(r, 30), 20);
}

TEST(SquircleBorder, CornerChainsOnShortSideLeaveAStraightPiece) {
  // The radius of 100 is capped to 13. Each corner chain then takes about 1.52866 x 13 = 19.873 of
  // the 40 high edge, both together 39.745, which is the 0.9936 below and leaves about a quarter
  // of a pixel straight. A larger cap could make the chains overlap.
  const QPainterPath path = SquircleBorder::getPath(rrect(100, 40, BorderRadius::circular(100)));
  // Right edge: from T + 1.52866483 r to B - 1.52866471 r, with r = 13.
  const double top = path.elementAt(11).y;   // end of the upper right corner chain
  // Element 12 is the right edge's line, so its end point is where the lower right chain starts.
  const double bottom = path.elementAt(12).y;
  EXPECT_LT(top, bottom);
  EXPECT_NEAR((top + (40 - bottom)) / 40, 0.9936, 1e-3);
}

TEST(SquircleBorder, ZeroRadiiGiveThePlainRectangle) {
  const QPainterPath path = SquircleBorder::getPath(rrect(30, 20, BorderRadius::circular(0)));
  EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 30, 20));
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPointF p = path.elementAt(i);
    // Looks at positions only, so a path that repeats corner points, as collapsed curves do,
    // passes as well.
    EXPECT_TRUE((p.x() == 0 || p.x() == 30) && (p.y() == 0 || p.y() == 20)) << i;
  }
}

TEST(SquircleBorder, PaintDrawsNothingForEmptyRectNoneStyleOrZeroWidth) {
  // Counts pixels with any alpha at all, so a result of 0 means that not even a faint antialiased
  // edge was drawn.
  const auto paintedPixels = [](const SquircleBorder& border, QRectF rect) {
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    border.paint(p, rect);
    p.end();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 0;
    return count;
  };
  const BorderSide red{QColor(Qt::red), 2, BorderSide::Style::solid, BorderSide::strokeAlignInside};
  // The normal case comes first: it proves that this border does paint and that the counter sees
  // it, which gives the zeros below their meaning.
  EXPECT_GT(paintedPixels(SquircleBorder(red, BorderRadius::circular(10)), QRectF(5, 5, 50, 50)), 0);
  EXPECT_EQ(paintedPixels(SquircleBorder(red, BorderRadius::circular(10)), QRectF(5, 5, 0, 50)), 0);
  // Each variant copies the visible side and changes one field, so only that field can explain the
  // empty image.
  BorderSide none = red;
  none.style = BorderSide::Style::none;
  EXPECT_EQ(paintedPixels(SquircleBorder(none, BorderRadius::circular(10)), QRectF(5, 5, 50, 50)), 0);
  BorderSide thin = red;
  thin.width = 0;
  EXPECT_EQ(paintedPixels(SquircleBorder(thin, BorderRadius::circular(10)), QRectF(5, 5, 50, 50)), 0);
}

// The square covers columns 20 to 59 and the line is 4 wide. Inside, the line stays within those
// columns; outside, it reaches 4 further each way, to 16 and 63. Radius 0 keeps the edges on whole
// pixels.
TEST(SquircleBorder, StrokeAlignmentPutsTheLineInsideOrOutside) {
  const auto inkBounds = [](double align) {
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    SquircleBorder(BorderSide{QColor(Qt::black), 4, BorderSide::Style::solid, align},
                   BorderRadius::circular(0))
        .paint(p, QRectF(20, 20, 40, 40));
    p.end();
    // Starts with the extremes swapped, so an image without ink gives (80, 0) and matches neither
    // expectation.
    int minX = 80, maxX = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x)
        if (qAlpha(image.pixel(x, y)) > 128) { minX = std::min(minX, x); maxX = std::max(maxX, x); }
    return std::pair(minX, maxX);
  };
  EXPECT_EQ(inkBounds(BorderSide::strokeAlignInside), std::pair(20, 59));
  EXPECT_EQ(inkBounds(BorderSide::strokeAlignOutside), std::pair(16, 63));
}

TEST(SquircleBorder, ScaleLerpAndCopy) {
  const BorderSide side{QColor(Qt::red), 2, BorderSide::Style::solid, BorderSide::strokeAlignInside};
  const SquircleBorder border(side, BorderRadius::circular(12));
  // Blending from nothing scales by t: width 2 x 0.5 = 1 and radius 12 x 0.5 = 6. Blending to
  // nothing scales by 1 - t, hence 0.75 for 0.25 below.
  const auto half = border.lerpFrom(nullptr, 0.5);
  ASSERT_TRUE(half.has_value());
  EXPECT_DOUBLE_EQ(half->side().width, 1);
  EXPECT_EQ(half->borderRadius(), BorderRadius::circular(6));
  EXPECT_EQ(border.lerpTo(nullptr, 0.25), border.scale(0.75));

  const SquircleBorder other(BorderSide{QColor(Qt::red), 4, BorderSide::Style::solid, -1},
                             BorderRadius::circular(20));
  // `lerpFrom` runs from the argument to the object, `lerpTo` from the object to the argument.
  // Halfway, the width is (2 + 4) / 2 = 3 and the radius (12 + 20) / 2 = 16, and both directions
  // must agree.
  const auto mid = other.lerpFrom(&border, 0.5);
  ASSERT_TRUE(mid.has_value());
  EXPECT_DOUBLE_EQ(mid->side().width, 3);
  EXPECT_EQ(mid->borderRadius(), BorderRadius::circular(16));
  EXPECT_EQ(*border.lerpTo(&other, 0.5), *mid);

  const RoundedRectangleBorder rounded(side, BorderRadius::circular(4));
  // Another kind of border gives an empty result in both directions, not a partial blend, so
  // callers must check before using it.
  EXPECT_FALSE(border.lerpFrom(&rounded, 0.5).has_value());
  EXPECT_FALSE(border.lerpTo(&rounded, 0.5).has_value());

  const BorderSide blue{QColor(Qt::blue), 1, BorderSide::Style::solid, 0};
  EXPECT_EQ(border.copyWith(blue).side(), blue);
  // An omitted side keeps the current one.
  EXPECT_EQ(border.copyWith().side(), side);
  EXPECT_EQ(border.copyWith(blue).borderRadius(), border.borderRadius());
}

TEST(SquircleBorder, EqualityNeedsSameKindSideAndRadii) {
  const BorderSide side{QColor(Qt::red), 2, BorderSide::Style::solid, -1};
  const SquircleBorder a(side, BorderRadius::circular(12));
  EXPECT_TRUE(a.equals(SquircleBorder(side, BorderRadius::circular(12))));
  EXPECT_FALSE(a.equals(SquircleBorder(side, BorderRadius::circular(10))));
  // Same side and radii, but another class: the kind is part of equality.
  EXPECT_FALSE(a.equals(RoundedRectangleBorder(side, BorderRadius::circular(12))));
  EXPECT_TRUE(a.toString().startsWith("SquircleBorder(BorderSide("));
  EXPECT_TRUE(a.toString().endsWith(", BorderRadius.circular(12.0))"));
}

TEST(SquircleClipper, ClipMatchesGetPathOfTheWholeSize) {
  const QPainterPath clip = SquircleClipper(12).getClip(QSizeF(50, 50));
  const QPainterPath path = SquircleBorder::getPath(rrect(50, 50, BorderRadius::circular(12)));
  EXPECT_EQ(clip, path);
  // Asks for a new clip even when the radius is equal, so a shortcut for equal clippers would fail
  // here.
  EXPECT_TRUE(SquircleClipper(12).shouldReclip(SquircleClipper(12)));
}

TEST(SquircleClipper, PaintClippedLeavesCornersEmptyWithSoftEdges) {
  QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  paintClipped(p, SquircleClipper(12).getClip(QSizeF(50, 50)),
               [](QPainter& lp) { lp.fillRect(QRectF(0, 0, 50, 50), Qt::red); });
  p.end();
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(image.pixel(25, 25)), 255);
  bool partial = false;
  // Walks the diagonal inwards from the corner. A hard clip would jump from alpha 0 to 255, while
  // a soft one leaves at least one value in between.
  for (int x = 0; x < 12 && !partial; ++x) {
    const int a = qAlpha(image.pixel(x, x));
    partial = a > 0 && a < 255;
  }
  EXPECT_TRUE(partial) << "the clipped edge is antialiased";
}
