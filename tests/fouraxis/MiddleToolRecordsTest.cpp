#include <fouraxis/middletool/MiddleRegionRecords.h>
#include <fouraxis/middletool/internal/MiddleToolPlan.h>
#include <fouraxis/middletool/Stage3Segment.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace middletoolrecordstest {

namespace mt = fouraxis::middletool;
using P2 = std::array<float, 2>;

// A slice from closed polygons in the slice plane (x, y).
mt::MiddleSlice sliceOf(const std::vector<std::vector<P2>> &polygons)
{
    mt::MiddleSlice slice;
    for (const auto &poly : polygons) {
        std::vector<fouraxis::radial::AtomicSegment> contour;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            fouraxis::radial::AtomicSegment e;
            const P2 &a = poly[i];
            const P2 &b = poly[(i + 1) % poly.size()];
            e.start = {a[0], a[1], 0};
            e.end = {b[0], b[1], 0};
            contour.push_back(e);
        }
        slice.contours.push_back(contour);
    }
    return slice;
}

std::vector<P2> square(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(MiddleSliceTest, ZeroDirectionIsUnsafeAnywhere)
{
    const auto segments = mt::buildSliceSegments(sliceOf({square(0, 0, 1, 1)}));
    EXPECT_FALSE(mt::checkToolPoseInSlice({50, 50}, {0, 0}, segments, 1, 10));
    EXPECT_TRUE(mt::checkToolPoseInSlice({50, 50}, {1, 0}, segments, 1, 10));
}

// A wall at x = 10 across the tool's axis, which runs from (0, 0) along +x for 20 mm.
TEST(MiddleSliceTest, EdgesNearTheCentreAreTheContactZone)
{
    const mt::MiddleSlice wall = sliceOf({{{10, -50}, {10.001f, 50}}});
    const auto segments = mt::buildSliceSegments(wall);
    // Radius 8: the wall lies 10 mm off the centre, beyond 1.414 x 8 = 11.3 only when farther.
    EXPECT_TRUE(mt::checkToolPoseInSlice({0, 0}, {1, 0}, segments, 8, 20));
    mt::SliceSegment hit{};
    EXPECT_FALSE(mt::checkToolPoseInSlice({0, 0}, {1, 0}, segments, 5, 20, &hit));
    EXPECT_FLOAT_EQ(hit[0], 10);
    EXPECT_FLOAT_EQ(hit[3], 50);
}

// An edge parallel to the tool axis between radius - 0.002 and radius away leaves it safe.
TEST(MiddleSliceTest, EdgeInsideTheRadiusSlackIsClear)
{
    struct Case
    {
        float offset;
        bool safe;
    };
    for (const Case c : {Case{0.999f, true}, Case{0.9985f, true}, Case{0.997f, false}}) {
        const auto segments = mt::buildSliceSegments(sliceOf({{{5, c.offset}, {15, c.offset}}}));
        EXPECT_EQ(mt::checkToolPoseInSlice({0, 0}, {1, 0}, segments, 1, 20), c.safe) << c.offset;
    }
}

TEST(MiddleSliceTest, CentreMidpointOrEndInsideMaterialIsUnsafe)
{
    // A large block whose edges are far from the tool: only the inside tests can see it.
    const auto segments = mt::buildSliceSegments(sliceOf({square(-100, -100, 100, 100)}));
    EXPECT_FALSE(mt::checkToolPoseInSlice({0, 0}, {1, 0}, segments, 1, 10));
    // Material from just past the centre to beyond the far end: every edge the axis comes
    // near passes through the contact zone, so only the inside tests see the block.
    const auto deep = mt::buildSliceSegments(sliceOf({square(0.05f, -0.2f, 12, 0.2f)}));
    EXPECT_FALSE(mt::checkToolPoseInSlice({0, 0}, {1, 0}, deep, 1, 10));
    EXPECT_TRUE(mt::checkToolPoseInSlice({0, 0}, {-1, 0}, deep, 1, 10));
    const auto beside = mt::buildSliceSegments(sliceOf({square(9, 1, 11, 2)}));
    EXPECT_TRUE(mt::checkToolPoseInSlice({0, 0}, {1, 0}, beside, 0.1f, 10));
}

TEST(MiddleSliceTest, InsideIsEvenOddAndAnEdgeIsOutside)
{
    const auto ring =
        mt::buildSliceSegments(sliceOf({square(-10, -10, 10, 10), square(-5, -5, 5, 5)}));
    EXPECT_TRUE(mt::isInsideSlice({7, 0}, ring));
    EXPECT_FALSE(mt::isInsideSlice({0, 0}, ring));  // in the hole
    EXPECT_FALSE(mt::isInsideSlice({10, 3}, ring)); // on the outer edge
    EXPECT_FALSE(mt::isInsideSlice({20, 0}, ring));
}

TEST(MiddleSliceTest, SegmentDistanceOfParallelAndDegenerateSegments)
{
    EXPECT_FLOAT_EQ(mt::segmentDistanceSquared({0, 0}, {4, 0}, {1, 2}, {3, 2}), 4);
    EXPECT_FLOAT_EQ(mt::segmentDistanceSquared({0, 0}, {4, 0}, {6, 1}, {8, 1}), 5);
    EXPECT_FLOAT_EQ(mt::segmentDistanceSquared({1, 1}, {1, 1}, {0, 0}, {4, 0}), 1);
    EXPECT_FLOAT_EQ(mt::segmentDistanceSquared({0, 0}, {4, 0}, {5, 3}, {5, 3}), 10);
    EXPECT_FLOAT_EQ(mt::segmentDistanceSquared({0, -1}, {0, 1}, {-1, 0}, {1, 0}), 0);
}

TEST(MiddleSliceTest, BuildSliceSegmentsSkipsEmptyContours)
{
    mt::MiddleSlice slice = sliceOf({square(0, 0, 1, 1), square(2, 2, 3, 3)});
    slice.contours.insert(slice.contours.begin() + 1, {});
    const auto segments = mt::buildSliceSegments(slice);
    ASSERT_EQ(segments.contours.size(), 2u);
    EXPECT_EQ(segments.all.size(), 8u);
    EXPECT_FLOAT_EQ(segments.all[4][0], 2);
}

TEST(MiddleToolPlanTest, OffsetLevelCountsFromTheOutermostRing)
{
    EXPECT_EQ(mt::offsetLevelOf(3, 3, true), 1);
    EXPECT_EQ(mt::offsetLevelOf(3, 0, true), 4);
    EXPECT_EQ(mt::offsetLevelOf(3, 3, false), 0);
}

TEST(MiddleCoordinateTest, RoundsThroughSixDecimals)
{
    EXPECT_EQ(mt::roundCoordinate(0.1234565), 0.123456); // just below the half
    EXPECT_EQ(mt::roundCoordinate(1.0000005), 1.000001); // just above it
    const double z = mt::roundCoordinate(-0.0000004);
    EXPECT_EQ(z, 0.0);
    EXPECT_TRUE(std::signbit(z));
    EXPECT_EQ(mt::roundCoordinate(-1234567.25), -1234567.25);
    EXPECT_TRUE(std::isinf(mt::roundCoordinate(-INFINITY)));
    EXPECT_TRUE(std::isnan(mt::roundCoordinate(NAN)));
    EXPECT_EQ(mt::roundCoordinate(1e300), 1e300);
    std::array<double, 3> p{0.1234565, 2, -3.0000004};
    mt::roundPoint(p);
    EXPECT_EQ(p[0], 0.123456);
    EXPECT_EQ(p[2], -3.0);
}

// A decimal comma in the process locale changes neither the rounding nor the CSV numbers.
TEST(MiddleCoordinateTest, IndependentOfTheProcessLocale)
{
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE locale";
    EXPECT_EQ(mt::roundCoordinate(2.5000004), 2.5);
    EXPECT_EQ(mt::csvDouble("-0.500000"), -0.5);
    std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(MiddleRegionRecordsTest, SplitsCsvFields)
{
    using L = std::vector<std::string>;
    EXPECT_EQ(mt::splitCsvFields("1,,2"), (L{"1", "", "2"}));
    EXPECT_EQ(mt::splitCsvFields("1,2,"), (L{"1", "2"}));
    EXPECT_EQ(mt::splitCsvFields(""), L{});
    EXPECT_EQ(mt::splitCsvFields(","), L{""});
    EXPECT_EQ(mt::splitCsvFields("a"), L{"a"});
}

TEST(MiddleRegionRecordsTest, NumberFieldsReadFromTheirStart)
{
    EXPECT_EQ(mt::csvInt32("12abc"), 12);
    EXPECT_EQ(mt::csvInt32("  -7"), -7);
    EXPECT_EQ(mt::csvInt32("+5"), 5);
    EXPECT_EQ(mt::csvUint64("18446744073709551615"), 18446744073709551615ull);
    EXPECT_DOUBLE_EQ(mt::csvDouble(" 1.5e2x"), 150);
    EXPECT_THROW(mt::csvInt32("x12"), std::invalid_argument);
    EXPECT_THROW(mt::csvInt32(""), std::invalid_argument);
    EXPECT_THROW(mt::csvDouble("layer"), std::invalid_argument);
    EXPECT_THROW(mt::csvInt32("2147483648"), std::out_of_range);
    EXPECT_THROW(mt::csvUint64("18446744073709551616"), std::out_of_range);
    // A negative count is refused rather than wrapped to a huge one.
    EXPECT_THROW(mt::csvUint64("-1"), std::out_of_range);
    EXPECT_THROW(mt::csvUint64("-x"), std::invalid_argument);
    EXPECT_THROW(mt::csvDouble("1e999"), std::out_of_range);
    // Nothing non-finite reaches the geometry from a file.
    for (const char *field : {"nan", "-nan", "inf", "-infinity", " NaN(1)"})
        EXPECT_THROW(mt::csvDouble(field), std::invalid_argument) << field;
}

TEST(MiddleRegionRecordsTest, UnionKeepsTheFirstArgumentsRoot)
{
    mt::DisjointSets sets(6);
    sets.unite(3, 4);
    EXPECT_EQ(sets.find(4), 3u);
    sets.unite(1, 4);
    EXPECT_EQ(sets.find(3), 1u);
    EXPECT_EQ(sets.find(4), 1u);
    sets.unite(5, 1);
    EXPECT_EQ(sets.find(4), 5u);
    EXPECT_EQ(sets.find(0), 0u);
    EXPECT_EQ(sets.find(2), 2u);
}

} // namespace middletoolrecordstest
