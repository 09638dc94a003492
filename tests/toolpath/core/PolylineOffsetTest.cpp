#include "PolylineTestShapes.h"

#include <toolpath/core/PolylineOffset.h>
#include <toolpath/core/SegmentGeometry.h>

#include <geometry/Clipper.h>
#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

using cavc::Path3d;
using Vec = cavc::Vector2<double>;
using namespace toolpathtest;

struct OffsetCase
{
    OffsetShape shape;
    double distance;
};

std::vector<OffsetCase> offsetCases()
{
    std::vector<OffsetCase> cases;
    for (const OffsetShape &s : offsetShapes())
        for (double d : {0.25, 0.9, 2.2, -0.5, -1.7})
            cases.push_back({s, d});
    return cases;
}

std::string offsetCaseName(const testing::TestParamInfo<OffsetCase> &info)
{
    std::ostringstream text;
    text << info.param.shape.name << (info.param.distance < 0 ? " out " : " in ")
         << std::abs(info.param.distance);
    return fenrik::test::caseName(text.str());
}

class ClosedOffset : public testing::TestWithParam<OffsetCase>
{
};

// Every point of the result lies at the offset distance from the source: never closer (the
// trim removed every piece that came too near) and never farther (no stray piece).
TEST_P(ClosedOffset, KeepsExactlyTheDistanceFromTheSource)
{
    const OffsetCase &c = GetParam();
    const std::vector<Path3d> result = cavc::offsetPolyline(c.shape.pline, c.distance);
    for (const Path3d &r : result) {
        EXPECT_TRUE(r.closed);
        for (const Vec &p : samplePolyline(r, 0.05)) {
            const double dist = distanceToPolyline(c.shape.pline, p);
            EXPECT_GT(dist, std::abs(c.distance) - 1e-3) << "at " << p.x << ", " << p.y;
            EXPECT_LT(dist, std::abs(c.distance) + 1e-3) << "at " << p.x << ", " << p.y;
        }
    }
}

// The region core's offset of the same outline is the reference for what must be there: each
// point of its boundary lies on one of our loops, and the enclosed areas agree.
TEST_P(ClosedOffset, MissesNothingOfTheRegionCoreOffset)
{
    const OffsetCase &c = GetParam();
    const std::vector<Path3d> result = cavc::offsetPolyline(c.shape.pline, c.distance);
    const Clip::PathsD reference =
        Clip::InflatePaths({toClipPath(c.shape.pline, 0.02)}, -c.distance, Clip::JoinType::Round,
                           Clip::EndType::Polygon, 2.0, 4, 0.0005);
    double ourArea = 0.0;
    for (const Path3d &r : result)
        ourArea += r.signedArea();
    const double refArea = Clip::Area(reference);
    EXPECT_NEAR(ourArea, refArea, 0.002 * std::abs(refArea) + 0.02);
    for (const Clip::PathD &ring : reference) {
        for (const Clip::PointD &q : ring) {
            double nearest = 1e9;
            for (const Path3d &r : result)
                nearest = std::min(nearest, distanceToPolyline(r, Vec(q.x, q.y)));
            ASSERT_LT(nearest, 5e-3)
                << "reference point " << q.x << ", " << q.y << " has no offset nearby";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ClosedOffset, testing::ValuesIn(offsetCases()), offsetCaseName);

TEST(PolylineOffset, SquareInwardStaysSquareAndOutwardGetsRoundCorners)
{
    const Path3d sq = square(0, 0, 10);
    const std::vector<Path3d> inward = cavc::offsetPolyline(sq, 1.0);
    ASSERT_EQ(inward.size(), 1u);
    EXPECT_EQ(inward[0].size(), 4u);
    EXPECT_NEAR(inward[0].signedArea(), 64.0, 1e-9);

    const std::vector<Path3d> outward = cavc::offsetPolyline(sq, -1.0);
    ASSERT_EQ(outward.size(), 1u);
    EXPECT_EQ(outward[0].size(), 8u);
    int arcs = 0;
    for (const auto &v : outward[0].vertices) {
        if (!v.bulgeIsZero()) {
            ++arcs;
            EXPECT_NEAR(v.bulge, std::tan(3.14159265358979 / 8.0), 1e-9);
        }
    }
    EXPECT_EQ(arcs, 4);
    EXPECT_NEAR(outward[0].signedArea(), 100.0 + 40.0 + 3.14159265358979, 1e-9);
}

TEST(PolylineOffset, VanishesWhenTheDistanceExceedsHalfTheWidth)
{
    EXPECT_TRUE(cavc::offsetPolyline(square(0, 0, 2), 1.5).empty());
    EXPECT_TRUE(
        cavc::sliceClosedOffset(square(0, 0, 2), cavc::rawOffsetPolyline(square(0, 0, 2), 1.5), 1.5)
            .empty());
}

TEST(PolylineOffset, SingleCollapsingArcOffsetsToNothing)
{
    Path3d circle;
    circle.closed = true;
    circle.addVertex(0, 0, 1.0);
    circle.addVertex(2, 0, 1.0);
    EXPECT_TRUE(cavc::offsetPolyline(circle, 1.5).empty());
    const std::vector<Path3d> smaller = cavc::offsetPolyline(circle, 0.5);
    ASSERT_EQ(smaller.size(), 1u);
    EXPECT_NEAR(smaller[0].signedArea(), 3.14159265358979 * 0.25, 1e-9);
}

// Open polylines offset on one side only, ending on the circles about their end points.
TEST(PolylineOffset, OpenZigzagKeepsTheDistance)
{
    const Path3d zigzag = openPath({{0, 0}, {3, 2}, {6, 0}, {9, 2}, {9.2, 0}, {12, 0.1}});
    for (double d : {0.4, -0.4, 1.2, -1.2}) {
        const std::vector<Path3d> result = cavc::offsetPolyline(zigzag, d);
        ASSERT_FALSE(result.empty()) << d;
        for (const Path3d &r : result) {
            EXPECT_FALSE(r.closed);
            for (const Vec &p : samplePolyline(r, 0.05))
                EXPECT_GT(distanceToPolyline(zigzag, p), std::abs(d) - 1e-3) << d;
        }
    }
}

// A dense wavy outline of 0.03 mm lines with a small arc every fifth segment: its raw offset
// crosses itself in tight knots, some of them inside the source by less than the validity
// tolerance, which leaves short bypass pieces beside the loop. They must neither come back as
// open fragments nor keep a chain that started on one of them from closing.
Path3d denseArcOutline()
{
    Path3d outline;
    outline.closed = true;
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / count;
        const double r = 100.0 + 12.0 * std::sin(7.0 * a) + 4.0 * std::sin(53.0 * a);
        outline.addVertex(r * std::cos(a), r * std::sin(a), i % 5 == 0 ? 0.2 : 0.0);
    }
    return outline;
}

void expectClosedOffsetOfDenseOutline(const Path3d &outline, const std::vector<Path3d> &result,
                                      double refArea)
{
    ASSERT_FALSE(result.empty());
    const NearDistance distance(outline);
    double area = 0.0;
    for (const Path3d &r : result) {
        EXPECT_TRUE(r.closed);
        area += r.signedArea();
        for (const Vec &p : samplePolyline(r, 0.05)) {
            const double d = distance(p, 3.0);
            EXPECT_GT(d, 2.0 - 1e-3) << "at " << p.x << ", " << p.y;
            EXPECT_LT(d, 2.0 + 1e-3) << "at " << p.x << ", " << p.y;
        }
    }
    EXPECT_NEAR(area, refArea, 0.002 * std::abs(refArea));
}

TEST(PolylineOffset, DenseArcOutlineOffsetsToClosedLoops)
{
    const Path3d outline = denseArcOutline();
    const Clip::PathsD reference =
        Clip::InflatePaths({toClipPath(outline, 0.02)}, -2.0, Clip::JoinType::Round,
                           Clip::EndType::Polygon, 2.0, 4, 0.0005);
    const double refArea = Clip::Area(reference);
    expectClosedOffsetOfDenseOutline(outline, cavc::offsetPolyline(outline, 2.0), refArea);

    // The slices come in hash order; the loops must close whichever slice a chain starts on.
    const Path3d raw = cavc::rawOffsetPolyline(outline, 2.0);
    std::vector<cavc::OffsetSlice> slices = cavc::sliceClosedOffset(outline, raw, 2.0);
    ASSERT_GT(slices.size(), 2u);
    for (int turn = 0; turn < 4; ++turn) {
        if (turn == 2)
            std::reverse(slices.begin(), slices.end());
        else
            std::rotate(slices.begin(), slices.begin() + slices.size() / 3, slices.end());
        expectClosedOffsetOfDenseOutline(
            outline, cavc::stitchOffsetSlices(slices, true, raw.size() - 1, 1e-4), refArea);
    }
}

} // namespace
