#include <fouraxis/middletool/MiddleRegionRecords.h>
#include <fouraxis/middletool/internal/MiddleToolPlan.h>
#include <fouraxis/middletool/Stage3Segment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdint>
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

// Even-odd over every contour, an edge's points outside, every edge measured.
bool plainInside(const P2 &p, const mt::SliceSegments &segments)
{
    bool in = false;
    for (const auto &contour : segments.contours) {
        bool parity = false;
        for (const mt::SliceSegment &s : contour) {
            const P2 a{s[0], s[1]}, b{s[2], s[3]};
            if (mt::segmentDistanceSquared(p, p, a, b) <= 1e-12f)
                return false;
            if ((p[1] < a[1]) != (p[1] < b[1]) &&
                double(a[0]) + (double(b[0]) - double(a[0])) * (double(p[1]) - double(a[1])) /
                                   (double(b[1]) - double(a[1])) >
                    double(p[0]))
                parity = !parity;
        }
        if (parity)
            in = !in;
    }
    return in;
}

// The pose check measured against every edge, as it reads without leaving any out.
bool plainPoseCheck(const P2 &centre, const P2 &dir, const mt::SliceSegments &segments,
                    float radius, float reach, mt::SliceSegment *hit)
{
    const float length2 = dir[0] * dir[0] + dir[1] * dir[1];
    if (length2 <= 1e-12f)
        return false;
    const float length = std::sqrt(length2);
    const P2 end{centre[0] + reach * dir[0] / length, centre[1] + reach * dir[1] / length};
    const float contact = (1.4142135f * radius) * (1.4142135f * radius);
    const float blocking = (radius - 0.002f) * (radius - 0.002f);
    for (const mt::SliceSegment &s : segments.all) {
        const P2 a{s[0], s[1]}, b{s[2], s[3]};
        if (contact >= mt::segmentDistanceSquared(centre, centre, a, b))
            continue;
        if (blocking > mt::segmentDistanceSquared(centre, end, a, b)) {
            *hit = s;
            return false;
        }
    }
    const P2 mid{(centre[0] + end[0]) * 0.5f, (centre[1] + end[1]) * 0.5f};
    return !plainInside(centre, segments) && !plainInside(mid, segments) &&
           !plainInside(end, segments);
}

// Edges the check passes over as out of reach would not have blocked the tool: the answer
// and the blocking edge are those of every edge measured, for edges just inside and just
// beyond the blocking distance along the axis, past its ends and across its corners, at the
// origin and far from it, and for poses scattered round a toothed ring.
TEST(MiddleSliceTest, EdgesLeftOutOfReachChangeNoAnswer)
{
    struct Pose
    {
        P2 centre, dir;
        float radius, reach;
    };
    std::vector<std::pair<std::vector<std::vector<P2>>, std::vector<Pose>>> cases;
    for (const float base : {0.0f, 900.0f}) {
        for (const float radius : {0.4f, 3.0f}) {
            const float block = radius - 0.002f;
            std::vector<std::vector<P2>> walls;
            for (const float d : {-3e-4f, -2e-5f, 0.0f, 2e-5f, 3e-4f}) {
                const float off = block + d;
                // Beside the axis, beyond its far end, behind the centre (outside the contact
                // zone only for the long reach) and off its far corner.
                walls.push_back({{base + 2, base + off}, {base + 8, base + off}});
                walls.push_back({{base + 10 + off, base - 5}, {base + 10 + off, base + 5}});
                walls.push_back({{base - 2 * radius, base - off - 4}, {base - 2 * radius, base - off}});
                const float k = off / std::sqrt(2.0f);
                walls.push_back({{base + 10 + k + 1, base + k - 1}, {base + 10 + k - 1, base + k + 1}});
            }
            std::vector<Pose> poses = {{{base, base}, {1, 0}, radius, 10}};
            for (const float a : {0.001f, -0.001f, 0.3f})
                poses.push_back({{base, base}, {std::cos(a), std::sin(a)}, radius, 10});
            cases.push_back({walls, poses});
        }
    }
    std::vector<P2> gear;
    for (int i = 0; i < 360; ++i) {
        const double a = 2 * 3.14159265358979323846 * i / 360;
        const double r = 12 + (i % 18 < 9 ? 2.0 : 0.0);
        gear.push_back({float(r * std::cos(a)), float(r * std::sin(a))});
    }
    std::uint32_t seed = 11;
    auto uniform = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    std::vector<Pose> scattered;
    for (int i = 0; i < 3000; ++i) {
        const float a = uniform(0, 6.2831853f), r = uniform(11, 18), d = uniform(0, 6.2831853f);
        scattered.push_back({{r * std::cos(a), r * std::sin(a)},
                             {std::cos(d), std::sin(d)},
                             uniform(0.2f, 3),
                             uniform(0.5f, 20)});
    }
    cases.push_back({{gear, square(-4, -4, 4, 4)}, scattered});
    int blocked = 0, clear = 0;
    for (const auto &[polygons, poses] : cases) {
        const auto segments = mt::buildSliceSegments(sliceOf(polygons));
        for (const Pose &p : poses) {
            mt::SliceSegment hit{}, plainHit{};
            const bool plain = plainPoseCheck(p.centre, p.dir, segments, p.radius, p.reach, &plainHit);
            ASSERT_EQ(mt::checkToolPoseInSlice(p.centre, p.dir, segments, p.radius, p.reach, &hit),
                      plain)
                << p.centre[0] << ", " << p.centre[1] << " r " << p.radius;
            EXPECT_EQ(hit, plainHit);
            ASSERT_EQ(mt::isInsideSlice(p.centre, segments), plainInside(p.centre, segments));
            (plain ? clear : blocked)++;
        }
        // On an edge, beside it within and beyond the on-edge distance, at its corners.
        for (const mt::SliceSegment &e : segments.all)
            for (const float t : {0.0f, 0.37f})
                for (const float side : {0.0f, 5e-7f, 2e-6f, 1e-3f}) {
                    const float ex = e[2] - e[0], ey = e[3] - e[1];
                    const float n = std::max(std::hypot(ex, ey), 1e-6f);
                    const P2 q{e[0] + t * ex - side * ey / n, e[1] + t * ey + side * ex / n};
                    ASSERT_EQ(mt::isInsideSlice(q, segments), plainInside(q, segments))
                        << q[0] << ", " << q[1];
                }
    }
    EXPECT_GT(blocked, 100);
    EXPECT_GT(clear, 100);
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
