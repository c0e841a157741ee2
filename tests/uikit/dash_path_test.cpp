/*
 * Checks how dash patterns are laid along painter paths, and how the dashed painter and dotted
 * border built on them behave. Small helpers build a source path, dashPath cuts it with lengths
 * read from a CircularIntervalList, and PathMeasure turns the result back into numbers to compare.
 * The list remembers its position from one contour to the next, so the dashPath tests each start
 * with a fresh list. Straight lines keep the arithmetic easy to follow, while a square and a
 * squircle cover closed and curved outlines.
 */
#include <utility>
#include <vector>

#include <QLayout>
#include <QPainterPath>

#include <gtest/gtest.h>

#include "widgets/dash_path.h"
#include "widgets/dashed_painter.h"
#include "widgets/dotted_border.h"
#include "widgets/path_measure.h"
#include "widgets/squircle_border.h"

namespace {

using Dash = std::pair<double, double>;

// The dashes along a horizontal line starting at x = 0, as (from, to) pairs; each dash of the
// result is one contour.
std::vector<Dash> dashesAlongX(const QPainterPath& dashes, double offsetY = 0) {
  std::vector<Dash> result;
  const PathMeasure measure(dashes);
  for (const PathMeasure::Contour& c : measure.contours()) {
    // A contour can hold several segments, so the pair runs from the start of the first to the end
    // of the last.
    const QPointF a = c.segments.front().p0;
    const QPointF b = c.segments.back().p1;
    // Only dashes starting at the asked height are kept, which lets a caller pick one line out of
    // a path that holds several.
    if (std::abs(a.y() - offsetY) > 1e-9) continue;
    result.emplace_back(a.x(), b.x());
  }
  return result;
}

QPainterPath line(double length, double y = 0) {
  QPainterPath p;
  p.moveTo(0, y);
  p.lineTo(length, y);
  return p;
}

// A closed square contour of the given perimeter, starting at the origin.
QPainterPath closedSquare(double perimeter) {
  QPainterPath p;
  p.addRect(0, 0, perimeter / 4, perimeter / 4);
  return p;
}

void expectDashes(const std::vector<Dash>& actual, const std::vector<Dash>& expected) {
  // Stops this helper before the loop, which would otherwise read past the shorter list.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << i;
    EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << i;
  }
}

double totalLength(const QPainterPath& p) {
  double sum = 0;
  const PathMeasure measure(p);  // a temporary would die before the loop body runs
  for (const auto& c : measure.contours()) sum += c.length;
  return sum;
}

}  // namespace

// Seven reads of three entries pass the end of the list twice: 3 + 3 + 1.
TEST(CircularIntervalList, StartsAgainAtTheFirstEntry) {
  const QList<double> values{3, 7, 5};
  CircularIntervalList list(values);
  std::vector<double> seen;
  for (int i = 0; i < 7; ++i) seen.push_back(list.next());
  EXPECT_EQ(seen, (std::vector<double>{3, 7, 5, 3, 7, 5, 3}));
}

// With a period of 10, the tenth dash is 90 to 93 and still fits whole; the remaining 2 of the 95
// fall into the gap.
TEST(DashPath, OpenContourGetsDashesAtPatternPositions) {
  const QList<double> pattern{3, 7};
  CircularIntervalList list(pattern);
  const auto dashes = dashesAlongX(dashPath(line(95), list));
  std::vector<Dash> expected;
  for (int i = 0; i < 10; ++i) expected.emplace_back(i * 10, i * 10 + 3);
  ASSERT_EQ(dashes.size(), expected.size());
  for (size_t i = 0; i < dashes.size(); ++i) {
    EXPECT_NEAR(dashes[i].first, expected[i].first, 1e-9);
    EXPECT_NEAR(dashes[i].second, expected[i].second, 1e-9);
  }
}

TEST(DashPath, ClosedContourEndsItsLastDashAtTheEndPoint) {
  const QList<double> pattern{7, 5};
  CircularIntervalList list(pattern);
  const QPainterPath dashes = dashPath(closedSquare(100), list);
  const PathMeasure measure(dashes);
  std::vector<double> lengths;
  for (const auto& c : measure.contours()) lengths.push_back(c.length);
  // 0-7, 12-19, ..., 84-91 and the last one 96-100, cut to 4.
  ASSERT_EQ(lengths.size(), 9u);
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(lengths[i], 7, 1e-9) << i;
  EXPECT_NEAR(lengths[8], 4, 1e-9);
  // The square starts and ends at the origin, so the shortened dash has to finish exactly there.
  EXPECT_EQ(QPointF(dashes.elementAt(dashes.elementCount() - 1)), QPointF(0, 0));
}

// The first line uses up 3 drawn, 7 skipped and 3 drawn, the last cut to 2 at its end. The rest of
// that dash is dropped, not carried over to the second line.
TEST(DashPath, PatternPositionCarriesAcrossContours) {
  QPainterPath source = line(12, 0);
  source.addPath(line(30, 10));
  const QList<double> pattern{3, 7};
  CircularIntervalList list(pattern);
  const QPainterPath dashes = dashPath(source, list);
  const auto first = dashesAlongX(dashes, 0);
  const auto second = dashesAlongX(dashes, 10);
  expectDashes(first, {{0, 3}, {10, 12}});
  // The second contour starts with a drawn stretch of the next length, 7.
  expectDashes(second, {{0, 7}, {10, 17}, {20, 27}});
}

// Three entries swap roles on each round, so the layout repeats after two rounds, 40 units, and a
// dash of 5 starts again at 40.
TEST(DashPath, OddPatternAlternatesItsMeaning) {
  const QList<double> pattern{5, 5, 10};
  CircularIntervalList list(pattern);
  // draw 5, skip 5, draw 10, skip 5, draw 5, skip 10, draw 5 ...
  expectDashes(dashesAlongX(dashPath(line(50), list)), {{0, 5}, {10, 20}, {25, 30}, {40, 45}});
}

// The last dash ends exactly at 20, the end of the line, and no empty dash follows it.
TEST(DashPath, SingleEntryPatternGivesEqualDashesAndGaps) {
  const QList<double> pattern{4};
  CircularIntervalList list(pattern);
  expectDashes(dashesAlongX(dashPath(line(20), list)), {{0, 4}, {8, 12}, {16, 20}});
}

// The asked radius of 100 is capped at 0.325 of the shorter side: 0.325 * 80 = 26, the radius used
// for the start point below.
TEST(DashPath, CurvedOutlineKeepsItsLengthInDashes) {
  // On the squircle the drawn stretches of 3, 7 cover three tenths of the outline.
  const QPainterPath outline =
      SquircleBorder::getPath(RRect{QRectF(0, 0, 400, 80), BorderRadius::circular(100)});
  const QList<double> pattern{3, 7};
  CircularIntervalList list(pattern);
  const QPainterPath dashes = dashPath(outline, list);
  EXPECT_NEAR(totalLength(dashes) / totalLength(outline), 0.3, 0.01);
  // The first dash starts where the outline starts: 1.52866483 r from the left on the top edge.
  EXPECT_NEAR(dashes.elementAt(0).x, 26 * 1.52866483, 1e-6);
  EXPECT_NEAR(dashes.elementAt(0).y, 0, 1e-9);
}

TEST(DashedPainter, RepaintsForColourWidthOrPatternButNotForRadiusAlone) {
  const QList<double> pattern{7, 5};
  const DashedPainter base(2, pattern, QColor(Qt::transparent), 8);
  EXPECT_TRUE(DashedPainter(2, pattern, QColor(0xFF007AFFu), 8).shouldRepaint(base));
  EXPECT_TRUE(DashedPainter(3, pattern, QColor(Qt::transparent), 8).shouldRepaint(base));
  // A separately built list with equal numbers still counts as a new pattern, whereas painters
  // sharing `pattern` count as unchanged.
  EXPECT_TRUE(DashedPainter(2, QList<double>{7, 5}, QColor(Qt::transparent), 8).shouldRepaint(base));
  EXPECT_FALSE(DashedPainter(2, pattern, QColor(Qt::transparent), 16).shouldRepaint(base));
  EXPECT_FALSE(DashedPainter(2, pattern, QColor(Qt::transparent), 8,
                             [](QSizeF) { return QPainterPath(); })
                   .shouldRepaint(base));
  EXPECT_EQ(base.strokeCap(), Qt::FlatCap);
  EXPECT_EQ(toString(base.borderType()), QStringLiteral("BorderType.RRect"));
}

TEST(DottedBorder, ChildSitsTwoInsideAndCustomPathReplacesTheRectangle) {
  auto* child = new QWidget;
  child->setFixedSize(100, 40);
  DottedBorder border(child, QColor(Qt::red), {3, 7}, 16, 1.5, [](QSizeF size) {
    return SquircleBorder::getPath(RRect{QRectF(QPointF(0, 0), size), BorderRadius::circular(100)});
  });
  border.resize(border.sizeHint());
  // The border is not shown here, so the layout is run by hand before the child's geometry is
  // read.
  border.layout()->activate();
  EXPECT_EQ(border.size(), QSize(104, 44));
  EXPECT_EQ(child->geometry(), QRect(2, 2, 100, 40));
  // The outline is asked for the full border size, padding included, so the shorter side is 40 + 2
  // * 2 = 44 and the radius 14.3.
  const QPainterPath outline = border.painter().outline(QSizeF(border.size()));
  // Radius 100 is capped at 0.325 of the shorter side, 44.
  EXPECT_NEAR(outline.elementAt(0).x, 0.325 * 44 * 1.52866483, 1e-6);
}
