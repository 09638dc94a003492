#include "SupportFixtures.h"

#include <toolpath/path/SupportProfiles.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Named, so that its helpers hide those of the tests built in the same unit.
namespace supportprofiles {

using namespace toolpath;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

ToolpathPoint feed(double x, double y, double z)
{
    return toolpathPoint(x, y, z, kCutMoveKind);
}

ToolpathPoint rapid(double x, double y, double z)
{
    return toolpathPoint(x, y, z, kTravelMoveKind);
}

ObjectSupportFootprint flatSupport(double x, double y, double width, double top)
{
    ObjectSupportFootprint s;
    s.x = x;
    s.y = y;
    s.length = width;
    s.topZ = top;
    s.shape = kBoxFootprint;
    return s;
}

ObjectSupportFootprint taperedSupport(double x, double y, double width, double top, double edge)
{
    ObjectSupportFootprint s = flatSupport(x, y, width, top);
    s.bottomZ = edge;
    s.shape = kTriangleFootprint;
    return s;
}

PassRange range(std::int32_t first, std::int32_t last, bool cyclic = false)
{
    PassRange r;
    r.first = first;
    r.last = last;
    r.cyclic = cyclic;
    return r;
}

// Feeds along x at z -3, one per mm from 0 to count - 1.
std::vector<ToolpathPoint> straightFeeds(int count)
{
    std::vector<ToolpathPoint> path;
    for (int k = 0; k < count; ++k)
        path.push_back(feed(k, 0, -3));
    return path;
}

// The corners of a square of the side walked counter-clockwise from (0, 0), closed, at z.
std::vector<ToolpathPoint> squareLap(double side, double z)
{
    return {feed(0, 0, z), feed(side, 0, z), feed(side, side, z), feed(0, side, z),
            feed(0, 0, z)};
}

using test::expectSupportPathError;

struct Expected
{
    double x, y, z;
    std::int32_t kind;
};

void expectVertices(const std::vector<ToolpathPoint> &actual, const std::vector<Expected> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-12) << i;
        EXPECT_EQ(actual[i].kind, expected[i].kind) << i;
    }
}

void expectSameVertices(const std::vector<ToolpathPoint> &a, const std::vector<ToolpathPoint> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i], b[i]) << i;
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].aux, b[i].aux) << i;
        EXPECT_EQ(a[i].auxFlag, b[i].auxFlag) << i;
        EXPECT_EQ(a[i].auxValue, b[i].auxValue) << i;
    }
}

// Which pass ranges are taken and which refused, on a path of 21 feeds; a path too short to
// raise, or no supports at all, is handed back before the ranges are looked at.
TEST(ApplySupportProfiles, AcceptsOnlyOrderedRangesInsideThePath)
{
    const std::vector<ToolpathPoint> path = straightFeeds(21);
    const std::vector<ObjectSupportFootprint> support{flatSupport(5, 0, 2, -1)};
    struct Case
    {
        const char *what;
        std::vector<PassRange> ranges;
        const char *error; // nullptr: accepted
    };
    const Case cases[] = {
        {"sharing one vertex", {range(0, 10), range(10, 20)}, nullptr},
        {"no ranges", {}, nullptr},
        {"overlapping", {range(0, 10), range(9, 20)}, kInvalidPassRanges},
        {"last is the vertex count", {range(0, 21)}, kInvalidPassRanges},
        {"first equals last", {range(4, 4)}, kInvalidPassRanges},
        {"negative first", {range(-1, 4)}, kInvalidPassRanges},
        {"out of order", {range(10, 20), range(0, 5)}, kInvalidPassRanges},
        {"open ends marked cyclic", {range(0, 20, true)}, kCyclicPassNotClosed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error) {
            expectSupportPathError([&] { applySupportProfiles(path, support, c.ranges); }, c.error);
            continue;
        }
        const SupportProfileResult result = applySupportProfiles(path, support, c.ranges);
        EXPECT_EQ(result.bChanged, !c.ranges.empty());
        EXPECT_EQ(result.lstHits.size(), c.ranges.size());
    }

    const std::vector<PassRange> bad{range(5, 2)};
    const std::vector<ToolpathPoint> single{feed(0, 0, 0)};
    const SupportProfileResult one = applySupportProfiles(single, support, bad);
    EXPECT_FALSE(one.bChanged);
    expectSameVertices(one.lstVertices, single);
    const SupportProfileResult none = applySupportProfiles(path, {}, bad);
    EXPECT_FALSE(none.bChanged);
    expectSameVertices(none.lstVertices, path);
}

// A cyclic pass must close in XY within 1e-7: 5e-8 is taken, 2e-7 refused.
TEST(ApplySupportProfiles, CyclicPassClosesWithinTheTolerance)
{
    const std::vector<ObjectSupportFootprint> support{flatSupport(5, 0, 2, -1)};
    std::vector<ToolpathPoint> lap = squareLap(10, -3);
    lap.back().x = 5e-8;
    EXPECT_TRUE(applySupportProfiles(lap, support, {range(0, 4, true)}).bChanged);
    lap.back().x = 2e-7;
    expectSupportPathError([&] { applySupportProfiles(lap, support, {range(0, 4, true)}); },
                kCyclicPassNotClosed);
}

// Supports the profile cannot be drawn from are refused; the edge height of a flat support is
// never read.
TEST(ApplySupportProfiles, ChecksEverySupport)
{
    const std::vector<ToolpathPoint> path = straightFeeds(11);
    ObjectSupportFootprint flatAnyEdge = flatSupport(5, 0, 2, -1);
    flatAnyEdge.bottomZ = kNaN;
    struct Case
    {
        const char *what;
        ObjectSupportFootprint support;
        bool accepted;
    };
    const Case cases[] = {
        {"flat with any edge height", flatAnyEdge, true},
        {"tapered", taperedSupport(5, 0, 2, -1, -3), true},
        {"tapered with equal heights", taperedSupport(5, 0, 2, -1, -1), false},
        {"tapered upside down", taperedSupport(5, 0, 2, -3, -1), false},
        {"tapered with no edge height", taperedSupport(5, 0, 2, -1, kNaN), false},
        {"no x", flatSupport(kNaN, 0, 2, -1), false},
        {"infinite y", flatSupport(5, std::numeric_limits<double>::infinity(), 2, -1), false},
        {"no width", flatSupport(5, 0, 0, -1), false},
        {"width 1e-12", flatSupport(5, 0, 1e-12, -1), false},
        {"no height", flatSupport(5, 0, 2, kNaN), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.accepted) {
            EXPECT_TRUE(applySupportProfiles(path, {c.support}, {range(0, 10)}).bChanged);
        } else {
            // A valid support before it does not hide it.
            expectSupportPathError(
                [&] {
                    applySupportProfiles(path, {flatSupport(5, 0, 2, -1), c.support},
                                         {range(0, 10)});
                },
                kInvalidSupport);
        }
    }
}

// With several faults at once, the first check in order reports: vertices, supports, then
// range by range (a range is checked only once the ones before it are done), arc lengths,
// projections, profile heights.
TEST(ApplySupportProfiles, ReportsTheFirstFaultInCheckOrder)
{
    const double huge = 1e308;
    std::vector<ToolpathPoint> withNaN = straightFeeds(11);
    withNaN[7].z = kNaN;
    std::vector<ToolpathPoint> overflowing = straightFeeds(11);
    overflowing[1].x = -huge;
    overflowing[2].x = huge;
    // A segment just long enough to project on, far from a support at 1e308.
    std::vector<ToolpathPoint> tiny{feed(0, 0, -3), feed(1e-10, 0, -3), feed(0, 0, -3)};
    const ObjectSupportFootprint good = flatSupport(5, 0, 2, -1);
    const ObjectSupportFootprint bad = flatSupport(5, 0, -2, -1);
    // Its slope is infinite: every height but the peak's overflows.
    const ObjectSupportFootprint steep = taperedSupport(5, 0, 2, huge, -huge);
    ObjectSupportFootprint far = steep;
    far.x = huge;
    const std::vector<ToolpathPoint> path = straightFeeds(21);
    const std::vector<PassRange> overlapping{range(0, 10), range(9, 20)};
    const std::vector<PassRange> openCyclicThenOverlapping{range(0, 10, true), range(9, 20)};

    struct Case
    {
        const char *what;
        std::vector<ToolpathPoint> vertices;
        std::vector<ObjectSupportFootprint> supports;
        std::vector<PassRange> ranges;
        const char *error;
    };
    const Case cases[] = {
        {"vertex before support", withNaN, {bad}, overlapping, kNonFiniteInput},
        {"support before ranges", path, {good, bad}, overlapping, kInvalidSupport},
        {"first range before second", path, {good}, openCyclicThenOverlapping,
         kCyclicPassNotClosed},
        {"ranges", path, {good}, overlapping, kInvalidPassRanges},
        {"arc length before a later range", overflowing, {steep}, {range(0, 5), range(4, 10)},
         kArcLengthOverflow},
        {"projection before height", tiny, {far}, {range(0, 2)}, kProjectionOverflow},
        {"height", path, {steep}, {range(0, 20)}, kProfileHeightOverflow},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        expectSupportPathError([&] { applySupportProfiles(c.vertices, c.supports, c.ranges); }, c.error);
    }
}

// The worked example: a flat support over a horizontal feed at z -3 with its top at -1. The
// tool cuts to the support's edge, steps straight up, crosses at the top, steps down and
// carries on; the new points take the carried value where they lie and no producer's mark.
TEST(ApplySupportProfiles, FlatSupportLiftsAFeedWithVerticalSteps)
{
    std::vector<ToolpathPoint> path{rapid(0, 0, -3), feed(10, 0, -3)};
    path[0].auxFlag = 7;
    path[1].auxFlag = 5;
    path[1].aux = 100;
    const SupportProfileResult result =
        applySupportProfiles(path, {flatSupport(5, 0.5, 4, -1)}, {range(0, 1)});
    EXPECT_TRUE(result.bChanged);
    expectVertices(result.lstVertices, {{0, 0, -3, kTravelMoveKind},
                                        {3, 0, -3, kCutMoveKind},
                                        {3, 0, -1, kCutMoveKind},
                                        {7, 0, -1, kCutMoveKind},
                                        {7, 0, -3, kCutMoveKind},
                                        {10, 0, -3, kCutMoveKind}});
    const std::vector<std::uint64_t> carried{0, 30, 30, 70, 70, 100};
    const std::vector<std::uint8_t> marks{7, 0, 0, 0, 0, 5};
    for (std::size_t i = 0; i < carried.size(); ++i) {
        EXPECT_EQ(result.lstVertices[i].aux, carried[i]) << i;
        EXPECT_EQ(result.lstVertices[i].auxFlag, marks[i]) << i;
    }
    ASSERT_EQ(result.lstHits.size(), 1u);
    const SupportHit &hit = result.lstHits[0];
    EXPECT_EQ(hit.nSegFirst, 0);
    EXPECT_EQ(hit.nSegLast, 1);
    EXPECT_DOUBLE_EQ(hit.dT, 0.5);
    EXPECT_DOUBLE_EQ(hit.dArcPos, 5.0);
    EXPECT_DOUBLE_EQ(hit.dDistance, 0.5);
}

// A tapered support breaks the path at its peak, and where its flank rises through the path
// the path is broken there too, so the raised path never dips below the cut.
TEST(ApplySupportProfiles, TaperedSupportPeaksAtItsCentre)
{
    const std::vector<ToolpathPoint> path{feed(0, 0, -3), feed(10, 0, -3)};
    struct Case
    {
        const char *what;
        double edge;
        std::vector<Expected> vertices;
    };
    const std::int32_t f = kCutMoveKind;
    const Case cases[] = {
        {"edges at the path",
         -3,
         {{0, 0, -3, f}, {3, 0, -3, f}, {5, 0, -1, f}, {7, 0, -3, f}, {10, 0, -3, f}}},
        {"edges below the path",
         -3.5,
         {{0, 0, -3, f},
          {3, 0, -3, f},
          {3.4, 0, -3, f},
          {5, 0, -1, f},
          {6.6, 0, -3, f},
          {7, 0, -3, f},
          {10, 0, -3, f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SupportProfileResult result =
            applySupportProfiles(path, {taperedSupport(5, 0, 4, -1, c.edge)}, {range(0, 1)});
        expectVertices(result.lstVertices, c.vertices);
    }
}

// A support that lies below the path, or on a segment that is not a feed, changes nothing and
// the input comes back as it was.
TEST(ApplySupportProfiles, ProfileBelowThePathLeavesTheInput)
{
    std::vector<ToolpathPoint> path{rapid(0, 0, -3), feed(10, 0, -3), rapid(10, 5, -3),
                                    feed(0, 5, -3)};
    path[1].auxFlag = 3;
    path[2].aux = 9;
    const SupportProfileResult below =
        applySupportProfiles(path, {flatSupport(5, 0, 4, -5)}, {range(0, 3)});
    EXPECT_FALSE(below.bChanged);
    expectSameVertices(below.lstVertices, path);

    std::vector<ToolpathPoint> link = path;
    link[1].kind = kTravelMoveKind;
    link[3].kind = kTravelMoveKind;
    const SupportProfileResult skipped =
        applySupportProfiles(link, {flatSupport(5, 0, 4, -1)}, {range(0, 3)});
    EXPECT_FALSE(skipped.bChanged);
    EXPECT_TRUE(skipped.lstHits.empty());
    expectSameVertices(skipped.lstVertices, link);
}

// A support whose width does not reach a pass is still located on it but leaves it down; one
// of unbounded width raises every pass at its nearest point.
TEST(ApplySupportProfiles, SupportBesideAPassLeavesItDown)
{
    const std::vector<ToolpathPoint> path{rapid(0, 0, -3), feed(10, 0, -3), rapid(0, 10, -3),
                                          feed(10, 10, -3)};
    const std::vector<PassRange> passes{range(0, 1), range(2, 3)};
    ObjectSupportFootprint narrow = flatSupport(5, 1, 4, -1);
    narrow.width = 3;
    const SupportProfileResult result = applySupportProfiles(path, {narrow}, passes);
    ASSERT_EQ(result.lstHits.size(), 2u);
    expectVertices(result.lstVertices, {{0, 0, -3, kTravelMoveKind},
                                        {3, 0, -3, kCutMoveKind},
                                        {3, 0, -1, kCutMoveKind},
                                        {7, 0, -1, kCutMoveKind},
                                        {7, 0, -3, kCutMoveKind},
                                        {10, 0, -3, kCutMoveKind},
                                        {0, 10, -3, kTravelMoveKind},
                                        {10, 10, -3, kCutMoveKind}});
    const SupportProfileResult unbounded =
        applySupportProfiles(path, {flatSupport(5, 1, 4, -1)}, passes);
    EXPECT_EQ(unbounded.lstVertices.size(), 12u);

    narrow.width = 0;
    expectSupportPathError([&] { applySupportProfiles(path, {narrow}, passes); }, kInvalidSupport);
}

// A support centred on the seam of a closed pass raises both ends of the lap.
TEST(ApplySupportProfiles, SupportOnTheSeamRaisesBothSides)
{
    const std::vector<ToolpathPoint> lap = squareLap(10, -3);
    const SupportProfileResult result =
        applySupportProfiles(lap, {flatSupport(0, 0, 4, -1)}, {range(0, 4, true)});
    ASSERT_TRUE(result.bChanged);
    const std::vector<ToolpathPoint> &v = result.lstVertices;
    EXPECT_EQ(v.front().z, -1.0);
    EXPECT_EQ(v.back().z, -1.0);
    for (const ToolpathPoint &p : v) {
        const double fromSeam = std::hypot(p.x, p.y);
        if (fromSeam < 2.0) {
            EXPECT_EQ(p.z, -1.0) << p.x << "," << p.y;
        } else if (fromSeam > 2.0) {
            EXPECT_EQ(p.z, -3.0) << p.x << "," << p.y;
        }
    }
    // The step down at x = 2 on the first side and the step up at y = 2 on the last.
    auto has = [&](double x, double y, double z) {
        return std::any_of(v.begin(), v.end(),
                           [&](const ToolpathPoint &p) { return p.x == x && p.y == y && p.z == z; });
    };
    EXPECT_TRUE(has(2, 0, -1) && has(2, 0, -3));
    EXPECT_TRUE(has(0, 2, -3) && has(0, 2, -1));
}

// Along a contour: segments on the contour take the profile by their position along it,
// whichever way they run, a plunge at the support stops on its top, and segments off the
// contour are left alone.
TEST(ApplySupportProfilesAlongContour, RaisesSegmentsByTheirPositionOnTheContour)
{
    const std::vector<ToolpathPoint> reference = squareLap(20, -3);
    const std::vector<ObjectSupportFootprint> support{flatSupport(10, -1, 4, -1)};
    const std::int32_t f = kCutMoveKind;
    const std::int32_t r = kTravelMoveKind;
    struct Case
    {
        const char *what;
        std::vector<ToolpathPoint> path;
        std::vector<Expected> vertices;
    };
    const Case cases[] = {
        {"against the contour",
         {rapid(14, 0, -3), feed(6, 0, -3)},
         {{14, 0, -3, r}, {12, 0, -3, f}, {12, 0, -1, f}, {8, 0, -1, f}, {8, 0, -3, f},
          {6, 0, -3, f}}},
        {"plunge onto the support",
         {rapid(10, 0, 0), feed(10, 0, -3)},
         {{10, 0, 0, r}, {10, 0, -1, f}, {10, 0, -1, f}}},
        {"off the contour", {rapid(14, 1, -3), feed(6, 1, -3)}, {{14, 1, -3, r}, {6, 1, -3, f}}},
        {"across two contour segments",
         {rapid(20, 5, -3), feed(10, 0, -3)},
         {{20, 5, -3, r}, {10, 0, -3, f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SupportProfileResult result =
            applySupportProfilesAlongContour(c.path, support, reference, true);
        EXPECT_TRUE(result.lstHits.empty());
        expectVertices(result.lstVertices, c.vertices);
    }
    // Against the contour over part of a tapered support: the heights turn with the path.
    const SupportProfileResult tapered = applySupportProfilesAlongContour(
        {rapid(14, 0, -3), feed(9, 0, -3)}, {taperedSupport(10, -1, 4, -1, -3)}, reference, true);
    expectVertices(tapered.lstVertices,
                   {{14, 0, -3, r}, {12, 0, -3, f}, {10, 0, -1, f}, {9, 0, -2, f}});
    // The closed reference is checked like a cyclic pass.
    std::vector<ToolpathPoint> open = reference;
    open.back().y = 1e-6;
    expectSupportPathError([&] {
        applySupportProfilesAlongContour({rapid(14, 0, -3), feed(6, 0, -3)}, support, open, true);
    },
                kCyclicPassNotClosed);
}

// A support at the start of a closed contour also covers the end of the contour, for a pass
// that starts elsewhere on it.
TEST(ApplySupportProfilesAlongContour, ClosedContourWrapsAroundItsStart)
{
    const std::vector<ToolpathPoint> reference = squareLap(20, -3);
    const std::vector<ToolpathPoint> pass{rapid(0, 10, -3), feed(0, 0, -3), feed(5, 0, -3)};
    const std::int32_t f = kCutMoveKind;
    const SupportProfileResult result =
        applySupportProfilesAlongContour(pass, {flatSupport(0, 0, 4, -1)}, reference, true);
    expectVertices(result.lstVertices, {{0, 10, -3, kTravelMoveKind},
                                        {0, 2, -3, f},
                                        {0, 2, -1, f},
                                        {0, 0, -1, f},
                                        {2, 0, -1, f},
                                        {2, 0, -3, f},
                                        {5, 0, -3, f}});
    const SupportProfileResult open =
        applySupportProfilesAlongContour(pass, {flatSupport(0, 0, 4, -1)}, reference, false);
    EXPECT_EQ(open.lstVertices[1].z, -3.0);
    EXPECT_EQ(open.lstVertices[2].z, -1.0);
}

// Many passes of a many-sided ring under many supports: every point over a support is at its
// top, every other one at its pass's depth, and a pass never takes another pass's support
// heights. Sized so that work growing faster than passes x supports x segments shows as a
// timeout.
TEST(ApplySupportProfiles, ManyPassesUnderManySupports)
{
    constexpr int kPasses = 60;
    constexpr int kSides = 400;
    constexpr int kSupports = 40;
    constexpr double kRadius = 50.0;
    const double pi = std::acos(-1.0);
    std::vector<ToolpathPoint> path;
    std::vector<PassRange> ranges;
    for (int p = 0; p < kPasses; ++p) {
        const double z = -1.0 - p;
        const auto first = static_cast<std::int32_t>(path.size());
        for (int k = 0; k <= kSides; ++k) {
            const double a = 2 * pi * (k % kSides) / kSides;
            path.push_back(toolpathPoint(kRadius * std::cos(a), kRadius * std::sin(a), z,
                                         k == 0 ? kTravelMoveKind : kCutMoveKind));
        }
        ranges.push_back(range(first, static_cast<std::int32_t>(path.size() - 1), true));
    }
    std::vector<ObjectSupportFootprint> supports;
    for (int s = 0; s < kSupports; ++s) {
        // Between the ring's corners, 2 mm wide along the ring: well apart from each other.
        const double a = 2 * pi * (s + 0.25) / kSupports;
        supports.push_back(flatSupport(kRadius * std::cos(a), kRadius * std::sin(a), 2, 0.5));
    }
    const SupportProfileResult result = applySupportProfiles(path, supports, ranges);
    ASSERT_TRUE(result.bChanged);
    EXPECT_EQ(result.lstHits.size(), std::size_t(kPasses) * kSupports);

    std::size_t raised = 0;
    int pass = 0;
    for (std::size_t i = 0; i < result.lstVertices.size(); ++i) {
        const ToolpathPoint &p = result.lstVertices[i];
        if (p.kind == kTravelMoveKind)
            pass = static_cast<int>(-1.0 - p.z + 0.5);
        const double passZ = -1.0 - pass;
        double nearest = 1e9;
        for (const ObjectSupportFootprint &s : supports)
            nearest = std::min(nearest, std::hypot(p.x - s.x, p.y - s.y));
        // Chords and arcs differ by far less than this around a 1 mm half width.
        if (nearest < 1.0 - 1e-3) {
            EXPECT_EQ(p.z, 0.5) << i;
            ++raised;
        } else if (nearest > 1.0 + 1e-3) {
            EXPECT_EQ(p.z, passZ) << i;
        } else {
            EXPECT_TRUE(p.z == passZ || p.z == 0.5) << i;
        }
    }
    EXPECT_GE(raised, std::size_t(kPasses) * kSupports);
}

} // namespace supportprofiles
