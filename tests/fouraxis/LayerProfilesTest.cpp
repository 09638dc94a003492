#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/internal/LayerProfiles.h>
#include <fouraxis/layer_planner/internal/ProfileContraction.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>
#include <fouraxis/layers/internal/PlaneFrame.h>
#include <fouraxis/radial/internal/MeshSlicer.h>
#include <geometry/Clipper.h>
#include <platform/Job.h>

#include <gtest/gtest.h>

#include <support/BoostRegions.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace layerprofiles_cases {

using namespace fouraxis::layerplanner;
namespace bg = boost::geometry;
namespace bgref = fenrik::test::bgref;
using BgPoint = bgref::Point;
using BgPolygon = bgref::PolygonCcw;
using BgMulti = bgref::RegionCcw;

std::vector<Vec3f> square(float x0, float y0, float size, float z)
{
    return {{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}};
}

double contourArea(const std::vector<Vec3f> &c)
{
    double s = 0;
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
        s += double(c[i][0]) * c[i + 1][1] - double(c[i + 1][0]) * c[i][1];
    return s / 2;
}

double layerArea(const std::vector<std::vector<Vec3f>> &contours)
{
    double a = 0;
    for (const auto &c : contours)
        a += contourArea(c);
    return a;
}

TEST(LayerProfiles, ToolProfileHeightFollowsTheCuttingSurface)
{
    const auto taperedFlat = tridexel::makeTaperedFlatCutter(2.0, 6.0, 30.0, 45.0);
    EXPECT_EQ(toolProfileHeight(taperedFlat, 0.5), 0.0);
    EXPECT_EQ(toolProfileHeight(taperedFlat, -1.0), 0.0);
    EXPECT_NEAR(toolProfileHeight(taperedFlat, 2.5), 1.5, 1e-12);
    EXPECT_TRUE(std::isinf(toolProfileHeight(taperedFlat, 3.01)));
    const auto ball = tridexel::makeBallCutter(4.0, 20.0, 1);
    EXPECT_NEAR(toolProfileHeight(ball, 2.0), 2.0, 1e-12);
    EXPECT_NEAR(toolProfileHeight(ball, 1.0), 2.0 - std::sqrt(3.0), 1e-12);
    EXPECT_EQ(toolProfileHeight(tridexel::makeFlatCutter(4.0, 20.0), 1.9), 0.0);
    auto bad = taperedFlat;
    bad.taperHalfAngle = 95.0;
    EXPECT_THROW(toolProfileHeight(bad, 0.0), std::invalid_argument);
}

TEST(LayerProfiles, WindowsFromRadiusAndShank)
{
    EXPECT_EQ(windowForRadius(3.0f, 1.0f), 3);
    const auto tool = tridexel::makeTaperedFlatCutter(1.0, 6.0, 30.0, 10.0);
    EXPECT_EQ(windowForShank(tool, 1.0f), 3);
    EXPECT_EQ(windowForShank(tool, 0.25f), 12);
    EXPECT_EQ(windowForShank(tool, 0.1f), 29);
}

// Three layers, window 1: the middle layer's contraction is the one shared key; its second
// user takes it from the cache and the budget is whole again afterwards.
TEST(LayerProfiles, TheSharedContractionIsComputedOnce)
{
    const auto tool = tridexel::makeTaperedFlatCutter(2.0, 4.0, 30.0, 45.0);
    SliceLayerMap map;
    for (int i = 0; i < 3; ++i)
        map[i] = {square(0, 0, 10.0f - 2.0f * float(i), 1.5f * float(i))};
    std::ostringstream log;
    ProfileBoundaryReport on, off;
    const auto withReuse =
        buildFinishProfileBoundary(map, 1, tool, 1.5f, nullptr, nullptr, true, &log, &on);
    const auto without =
        buildFinishProfileBoundary(map, 1, tool, 1.5f, nullptr, nullptr, false, nullptr, &off);
    EXPECT_EQ(withReuse, without);
    EXPECT_EQ(on.cache_keys, 1u);
    EXPECT_EQ(on.cache_hits, 1u);
    EXPECT_EQ(on.logical_calls, off.logical_calls);
    EXPECT_EQ(on.logical_calls - on.actual_InflatePaths_calls, 1u);
    EXPECT_EQ(off.logical_calls, off.actual_InflatePaths_calls);
    EXPECT_EQ(on.live_bytes_after, 0u);
    EXPECT_EQ(on.live_points_after, 0u);
    EXPECT_NE(log.str().find("enabled=true"), std::string::npos);
    EXPECT_NE(log.str().find("avoided_calls=1,"), std::string::npos);
    EXPECT_NE(log.str().find("budget=268435456 B (256.00 MiB)"), std::string::npos);
    EXPECT_NE(log.str().find("Finish profile boundary timing: prepare_transform="),
              std::string::npos);
    EXPECT_EQ(std::cerr.flags() & std::ios::floatfield, std::ios::fmtflags{});

    // Layer 0 (10 x 10) with layer 1 (8 x 8) contracted by 0.5: still the 10 x 10 square.
    ASSERT_EQ(withReuse.at(0).size(), 1u);
    EXPECT_NEAR(layerArea(withReuse.at(0)), 100.0, 1e-6);
    EXPECT_EQ(withReuse.at(0)[0].front()[2], 0.0f);
    EXPECT_EQ(withReuse.at(2)[0].front()[2], 3.0f);
}

TEST(LayerProfiles, AFlatEndNeedsNoOffsetCall)
{
    SliceLayerMap map;
    map[0] = {square(0, 0, 4, 0)};
    map[1] = {square(3, 0, 4, 1)};
    ProfileBoundaryReport report;
    const auto profiles = buildFinishProfileBoundary(map, 2, tridexel::makeFlatCutter(4, 20), 1.0f,
                                                     nullptr, nullptr, true, nullptr, &report);
    EXPECT_EQ(report.logical_calls, 0u);
    EXPECT_EQ(report.cache_keys, 0u);
    EXPECT_NEAR(layerArea(profiles.at(0)), 28.0, 1e-6);
    EXPECT_NE(report.text.find("cache_top_10: saved_cpu=0.00s"), std::string::npos);
}

TEST(LayerProfiles, SideMapsAddTerminalContractions)
{
    const auto tool = tridexel::makeTaperedFlatCutter(2.0, 4.0, 30.0, 45.0);
    SliceLayerMap map, before, after;
    map[0] = {square(0, 0, 2, 0)};
    before[0] = {square(-10, 0, 6, 0)};
    after[5] = {square(20, 0, 6, 0)}; // no entry for layer 0
    ProfileBoundaryReport report;
    const auto profiles =
        buildFinishProfileBoundary(map, 1, tool, 1.0f, &before, &after, true, nullptr, &report);
    // The terminal delta is the height at the shank radius, 1: the 6 x 6 side square shrinks
    // to 4 x 4 beside the layer's own square.
    EXPECT_NEAR(layerArea(profiles.at(0)), 4.0 + 16.0, 1e-3);
    EXPECT_NE(report.text.find("terminal contractions: calls=1,"), std::string::npos);
    // Only one side map given: none is used.
    const auto alone =
        buildFinishProfileBoundary(map, 1, tool, 1.0f, &before, nullptr, true, nullptr, nullptr);
    EXPECT_NEAR(layerArea(alone.at(0)), 4.0, 1e-6);
}

TEST(ProfileContraction, ABudgetTooSmallMakesTheSecondUserRecompute)
{
    const Clip::PathsD paths = toPlanarPaths({square(0, 0, 4, 0)});
    ContractionCacheEntry entry;
    entry.source_paths = &paths;
    ContractionCounters counters(64);
    const auto first = acquireContraction(entry, paths, 0.5, counters);
    EXPECT_TRUE(first.computed);
    EXPECT_FALSE(first.held);
    EXPECT_EQ(counters.budget_bypass_keys.load(), 1u);
    EXPECT_EQ(counters.budget_bypass_calls.load(), 1u);
    releaseContractionUse(entry, counters);
    const auto second = acquireContraction(entry, paths, 0.5, counters);
    EXPECT_TRUE(second.computed);
    EXPECT_EQ(entry.direct_recomputations, 1u);
    releaseContractionUse(entry, counters);
    EXPECT_THROW(releaseContractionUse(entry, counters), std::runtime_error);
}

// A first computation that throws must free the key: the second user computes it itself
// instead of waiting for ever.
TEST(ProfileContraction, AFailedFirstComputationLeavesTheKeyFree)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Clip::PathsD paths = toPlanarPaths({{{0, 0, 0}, {4, 0, 0}, {nan, 4, 0}, {0, 4, 0}}});
    ASSERT_EQ(paths.size(), 1u);
    ContractionCacheEntry entry;
    entry.source_paths = &paths;
    ContractionCounters counters;
    EXPECT_ANY_THROW(acquireContraction(entry, paths, 0.5, counters));
    EXPECT_FALSE(entry.in_progress);
    EXPECT_ANY_THROW(acquireContraction(entry, paths, 0.5, counters));
}

double distanceToRings(const Clip::PointD &p, const Clip::PathsD &rings)
{
    double best = std::numeric_limits<double>::infinity();
    for (const Clip::PathD &r : rings)
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            const double dx = r[i].x - r[j].x, dy = r[i].y - r[j].y;
            const double len2 = dx * dx + dy * dy;
            const double t =
                len2 > 0 ? std::clamp(((p.x - r[j].x) * dx + (p.y - r[j].y) * dy) / len2, 0.0, 1.0)
                         : 0.0;
            best = std::min(best, std::hypot(p.x - r[j].x - t * dx, p.y - r[j].y - t * dy));
        }
    return best;
}

// A fine ring as the slicer gives it: a point on every facet edge and one on each facet's
// diagonal, between them on the chord. The lobes make concave stretches, where the shrink
// rounds its corners.
Clip::PathD fineRing(int segments, double lobes)
{
    constexpr double kTwoPi = 6.283185307179586;
    Clip::PathD ring;
    auto at = [&](double a) {
        const double r = 15.0 + 1.5 * std::cos(lobes * a);
        return Clip::PointD{r * std::cos(a), r * std::sin(a)};
    };
    for (int k = 0; k < segments; ++k) {
        const Clip::PointD a = at(kTwoPi * k / segments), b = at(kTwoPi * (k + 1) / segments);
        ring.push_back(a);
        ring.push_back({0.3 * a.x + 0.7 * b.x, 0.3 * a.y + 0.7 * b.y});
    }
    return ring;
}

// The thinned shrink of a fine ring against the plain shrink of the same ring: as near as the
// thinning allows, and never inside it, where the tool would reach material.
TEST(ProfileContraction, AFineRingShrinksAsThePlainShrinkAndNeverLess)
{
    // The clipper rounds to a nanometre grid: a few of its steps are noise, not material.
    constexpr double kGrid = 3e-6;
    const double bound = fouraxis::layerclip::kArcTolerance + 3.0 * kContractionThinning + kGrid;
    for (const double lobes : {0.0, 5.0})
        for (const int segments : {300, 6000}) {
            SCOPED_TRACE(testing::Message() << "lobes " << lobes << ", segments " << segments);
            const Clip::PathD ring = fineRing(segments, lobes);
            if (segments == 6000)
                EXPECT_LT(thinRing(ring, kContractionThinning).points.size(), ring.size() / 4);
            for (const double d : {0.4, 5.5}) {
                const Clip::PathsD plain = fouraxis::layerclip::inflateRegions({ring}, -d);
                const Clip::PathsD thinned = contractPaths({ring}, d)->paths;
                ASSERT_FALSE(plain.empty());
                ASSERT_EQ(thinned.size(), plain.size());
                double apart = 0.0;
                for (const Clip::PathD &r : plain)
                    for (const Clip::PointD &p : r) {
                        const double gap = distanceToRings(p, thinned);
                        apart = std::max(apart, gap);
                        if (gap > kGrid)
                            ASSERT_NE(Clip::PointsInPaths({p}, thinned).front(),
                                      Clip::PointInPolygonResult::IsOutside)
                                << "a point of the plain shrink is outside by " << gap;
                    }
                for (const Clip::PathD &r : thinned)
                    for (const Clip::PointD &p : r)
                        apart = std::max(apart, distanceToRings(p, plain));
                EXPECT_LE(apart, bound) << "shrink by " << d;
            }
        }
}

// Points off their chord by more than the tolerance stay, wherever the ring starts; a ring
// that would thin below three points comes back whole.
TEST(ProfileContraction, ThinningKeepsCornersAndSmallRings)
{
    const Clip::PathD square = {{0, 0}, {1, 0}, {2, 0}, {2, 3e-4}, {2, 2}, {1, 2 + 4e-5}, {0, 2}};
    const ThinnedRing thin = thinRing(square, 5e-5);
    const Clip::PathD expected = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    EXPECT_EQ(thin.points, expected);
    EXPECT_NEAR(thin.deviation, 4e-5, 1e-9);
    const Clip::PathD flat = {{0, 0}, {1, 0}, {2, 0}, {3, 1e-6}};
    EXPECT_EQ(thinRing(flat, 5e-5).points, flat);
    EXPECT_EQ(thinRing(flat, 5e-5).deviation, 0.0);
}

// A section on the plane x = 2.5 across the rotary axis as the slicer leaves it: the ring's
// points as (y, z), its first point repeated.
std::vector<Vec3f> sectionOn(const Clip::PathD &ring)
{
    std::vector<Vec3f> out;
    for (const Clip::PointD &p : ring)
        out.push_back({2.5f, float(p.x), float(p.y)});
    out.push_back(out.front());
    return out;
}

// A star of sharp convex and concave corners, each edge split into fine steps.
Clip::PathD fineStar(int tips, int steps)
{
    constexpr double kTwoPi = 6.283185307179586;
    Clip::PathD corners, ring;
    for (int k = 0; k < 2 * tips; ++k) {
        const double a = kTwoPi * k / (2 * tips), r = k % 2 ? 6.0 : 14.0;
        corners.push_back({r * std::cos(a), r * std::sin(a)});
    }
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const Clip::PointD &a = corners[k], &b = corners[(k + 1) % corners.size()];
        for (int i = 0; i < steps; ++i) {
            const double t = double(i) / steps;
            ring.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    return ring;
}

Clip::PathD polygonOf(std::initializer_list<std::pair<double, double>> corners,
                      double angleDeg = 0.0)
{
    const double a = angleDeg * 3.141592653589793 / 180.0, c = std::cos(a), s = std::sin(a);
    Clip::PathD out;
    for (const auto &[x, y] : corners)
        out.push_back({x * c - y * s, x * s + y * c});
    return out;
}

// Which discs fit: a square by its side, a slanted sliver by its thickness, not its box, and
// arms of an L or a comb by their own width however wide the whole. The search proves a disc
// too large only some way past the largest: by a few hundredths of its radius, more on wide
// rings, where its grid is coarser.
TEST(ProfileContraction, ADiscFitsOnlyWhereTheRingIsThickEnough)
{
    struct Case
    {
        const char *name;
        Clip::PathD ring;
        double fits, tooLarge;
    };
    const Case cases[] = {
        {"square 2", polygonOf({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), 0.98, 1.1},
        {"sliver 10 x 1 at 30 deg", polygonOf({{0, 0}, {10, 0}, {10, 1}, {0, 1}}, 30), 0.48,
         0.6},
        {"L of arms 1 wide", polygonOf({{0, 0}, {12, 0}, {12, 1}, {1, 1}, {1, 12}, {0, 12}}, 17),
         0.48, 0.75},
        {"comb of teeth 1.2 wide on a back 0.8",
         polygonOf({{0, 0}, {14, 0}, {14, 10}, {12.8, 10}, {12.8, 0.8}, {9.8, 0.8}, {9.8, 10},
                    {8.6, 10}, {8.6, 0.8}, {5.6, 0.8}, {5.6, 10}, {4.4, 10}, {4.4, 0.8},
                    {1.2, 0.8}, {1.2, 10}, {0, 10}}),
         0.58, 0.8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ringHoldsNoDisc(c.ring, c.fits));
        EXPECT_TRUE(ringHoldsNoDisc(c.ring, c.tooLarge));
    }
    EXPECT_TRUE(ringHoldsNoDisc({{0, 0}, {1, 0}}, 0.1));
    // A ring with a point the clipper cannot place is left to the clipper, which refuses it.
    EXPECT_FALSE(ringHoldsNoDisc(
        polygonOf({{0, 0}, {0.5, 0}, {std::numeric_limits<double>::quiet_NaN(), 0.5}}), 0.4));
    const Clip::PathD slanted = polygonOf({{0, 0}, {10, 0}, {10, 1}, {0, 1}}, 45);
    EXPECT_FALSE(ringNarrowerThan(slanted, 0.98));
    EXPECT_TRUE(ringNarrowerThan(slanted, 1.02));
}

// A ring of many points round a circle of radius r with n teeth of depth 0.3 r.
Clip::PathD toothedRing(double r, int teeth, int points, double cx, double cy)
{
    constexpr double kTwoPi = 6.283185307179586;
    Clip::PathD ring;
    for (int k = 0; k < points; ++k) {
        const double a = kTwoPi * k / points;
        const double rr = r * (1.0 - 0.15 * (1.0 + std::cos(teeth * a)));
        ring.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    return ring;
}

// The shrink that skips the rings no disc of its radius fits in gives what the plain shrink of
// the same thinned ring gives, point for point, at radii across and close around the largest
// disc of each ring: dense teeth, plain circles, slanted slivers, combs and an L; with the
// layers' arcs and with the side slices' coarser ones.
TEST(ProfileContraction, SkippedShrinksAreTheOnesThatLeaveNothing)
{
    for (const double arc : {fouraxis::layerclip::kArcTolerance, kSideShrinkArcTolerance}) {
        SCOPED_TRACE(testing::Message() << "arc tolerance " << arc);
        std::vector<Clip::PathD> rings;
        for (const int points : {64, 400})
            rings.push_back(toothedRing(3.0, 0, points, 1.0, -2.0));
        for (const int teeth : {3, 9, 40})
            rings.push_back(toothedRing(6.0, teeth, 400, -4.0, 7.0));
        rings.push_back(polygonOf({{0, 0}, {10, 0}, {10, 1}, {0, 1}}, 30));
        rings.push_back(polygonOf({{0, 0}, {12, 0}, {12, 1}, {1, 1}, {1, 12}, {0, 12}}, 17));
        rings.push_back(fineStar(7, 60));
        std::size_t empty = 0, kept = 0;
        for (const Clip::PathD &ring : rings) {
            // The largest disc's radius, found by the plain shrink.
            double lo = 0.0, hi = 20.0;
            while (ringNarrowerThan(ring, 2.0 * hi))
                hi *= 0.5;
            hi *= 2.0;
            for (int i = 0; i < 18; ++i) {
                const double mid = 0.5 * (lo + hi);
                (fouraxis::layerclip::inflateRegions({ring}, -mid, arc).empty() ? hi : lo) = mid;
            }
            for (const double f : {0.5, 0.9, 0.99, 0.999, 0.9999, 1.0, 1.0001, 1.001, 1.01, 1.5}) {
                const double d = f * lo;
                SCOPED_TRACE(testing::Message() << ring.size() << " points, largest radius " << lo
                                                << ", shrink " << d);
                const ThinnedRing thin = d > 3.0 * kContractionThinning
                                             ? thinRing(ring, kContractionThinning)
                                             : ThinnedRing{ring, 0.0};
                const Clip::PathsD plain = fouraxis::layerclip::inflateRegions(
                    {thin.points}, -(d - 3.0 * thin.deviation), arc);
                const Clip::PathsD fast = contractPaths({ring}, d, arc)->paths;
                EXPECT_EQ(fast, plain);
                (plain.empty() ? empty : kept) += 1;
            }
        }
        // The radii reach both sides of every ring's largest disc.
        EXPECT_GT(empty, rings.size());
        EXPECT_GT(kept, rings.size());
    }
}

// A raster outline as a broken section's side slice gives, a cell's step at every turn,
// shrunk by a whole profile height with the side slices' arcs: every point the exact shrink
// holds is inside, where the tool must not reach, and none of it comes nearer the outline than
// the shrink less the arc tolerance.
TEST(ProfileContraction, ASideShrinkHoldsTheExactShrinkWithinItsArcTolerance)
{
    constexpr double kGrid = 3e-6;
    // A 20 mm block whose top climbs in steps 0.5 mm long and 0.05 mm high, and a notch
    // cut into its right side, so the shrink rounds many turns.
    Clip::PathD ring{{0, 0}, {20, 0}, {20, 6}, {12, 6}, {12, 7}, {20, 7}, {20, 14}};
    for (int k = 1; k <= 40; ++k) {
        const Clip::PointD last = ring.back();
        ring.push_back({last.x - 0.5, last.y});
        ring.push_back({last.x - 0.5, last.y + 0.05});
    }
    for (const double d : {2.0, 5.6}) {
        SCOPED_TRACE(testing::Message() << "shrink " << d);
        const Clip::PathsD shrunk = contractPaths({ring}, d, kSideShrinkArcTolerance)->paths;
        ASSERT_FALSE(shrunk.empty());
        for (const Clip::PathD &r : shrunk)
            for (const Clip::PointD &p : r)
                EXPECT_GE(distanceToRings(p, {ring}), d - kSideShrinkArcTolerance - kGrid)
                    << p.x << ", " << p.y;
        std::size_t held = 0;
        for (double x = 0.01; x < 20; x += 0.05)
            for (double y = 0.01; y < 16; y += 0.05) {
                const Clip::PointD p{x, y};
                if (Clip::PointsInPaths({p}, {ring}).front() !=
                        Clip::PointInPolygonResult::IsInside ||
                    distanceToRings(p, {ring}) < d + kGrid)
                    continue;
                ++held;
                ASSERT_NE(Clip::PointsInPaths({p}, shrunk).front(),
                          Clip::PointInPolygonResult::IsOutside)
                    << p.x << ", " << p.y << " lies " << distanceToRings(p, {ring})
                    << " inside the outline";
            }
        EXPECT_GT(held, 1000u);
    }
}

// The least distance between segments a-b and c-d, 0 where they cross; no less than `known`
// when their boxes lie that far apart.
double segmentGap(const Clip::PointD &a, const Clip::PointD &b, const Clip::PointD &c,
                  const Clip::PointD &d, double known)
{
    const double boxGap = std::max(
        {std::min(c.x, d.x) - std::max(a.x, b.x), std::min(a.x, b.x) - std::max(c.x, d.x),
         std::min(c.y, d.y) - std::max(a.y, b.y), std::min(a.y, b.y) - std::max(c.y, d.y)});
    if (boxGap >= known)
        return known;
    const auto side = [](const Clip::PointD &p, const Clip::PointD &q, const Clip::PointD &r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    if (side(a, b, c) * side(a, b, d) <= 0 && side(c, d, a) * side(c, d, b) <= 0)
        return 0;
    const auto toSegment = [](const Clip::PointD &p, const Clip::PointD &q, const Clip::PointD &r) {
        return distanceToRings(p, {{q, r}});
    };
    return std::min(
        {toSegment(a, c, d), toSegment(b, c, d), toSegment(c, a, b), toSegment(d, a, b)});
}

// Thinned fine sections hold all their material and stand off it by no less than the growth
// less the thinning anywhere along them, and by no more than the growth and the thinning (at
// a sharp corner the squared growth stands off up to sqrt(2) times as far): on circles, lobes
// with concave stretches and sharp stars, turning either way. They keep their plane, their
// turning sense and their repeated first point, with at most half the points.
TEST(SectionThinning, FineSectionsHoldTheirMaterialWithinTheBand)
{
    // Sections are floats: a few of their ulps at 15 mm are noise, not material.
    constexpr double kGrid = 4e-6;
    const double least = kOutlineGrowth - kOutlineThinning - kGrid;
    const double most = std::sqrt(2.0) * kOutlineGrowth + kOutlineThinning + kGrid;
    const struct
    {
        const char *name;
        Clip::PathD ring;
    } cases[] = {{"circle", fineRing(6000, 0.0)},
                 {"lobes", fineRing(3000, 5.0)},
                 {"star", fineStar(7, 400)}};
    for (const auto &c : cases)
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (reversed ? ", clockwise" : ""));
            // The ring as the float section holds it.
            Clip::PathD ring;
            for (const Clip::PointD &p : c.ring)
                ring.push_back({double(float(p.x)), double(float(p.y))});
            if (reversed)
                std::reverse(ring.begin(), ring.end());
            const SliceLayerMap thinned = thinSectionsOutward({{4, {sectionOn(ring)}}}, {1, 0, 0});
            ASSERT_EQ(thinned.size(), 1u);
            ASSERT_EQ(thinned.begin()->first, 4);
            ASSERT_EQ(thinned.begin()->second.size(), 1u);
            const std::vector<Vec3f> &loop = thinned.begin()->second.front();
            ASSERT_GE(loop.size(), 4u);
            EXPECT_EQ(loop.front(), loop.back());
            Clip::PathD outline;
            for (std::size_t i = 0; i + 1 < loop.size(); ++i) {
                EXPECT_EQ(loop[i][0], 2.5f);
                outline.push_back({double(loop[i][1]), double(loop[i][2])});
            }
            EXPECT_LE(2 * outline.size(), ring.size());
            EXPECT_EQ(fouraxis::layerclip::signedArea(outline) > 0,
                      fouraxis::layerclip::signedArea(ring) > 0);
            for (const Clip::PointD &p : ring)
                if (distanceToRings(p, {outline}) > kGrid)
                    ASSERT_NE(Clip::PointsInPaths({p}, {outline}).front(),
                              Clip::PointInPolygonResult::IsOutside)
                        << "material left outside at " << p.x << ", " << p.y;
            // Nearest exactly, edge against edge; farthest at points along each edge.
            double nearest = std::numeric_limits<double>::infinity(), farthest = 0;
            for (std::size_t i = 0; i < outline.size(); ++i) {
                const Clip::PointD &a = outline[i], &b = outline[(i + 1) % outline.size()];
                for (std::size_t j = 0; j < ring.size(); ++j)
                    nearest = std::min(
                        nearest, segmentGap(a, b, ring[j], ring[(j + 1) % ring.size()], nearest));
                for (int k = 0; k < 4; ++k) {
                    const double t = k / 4.0;
                    const Clip::PointD p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                    farthest = std::max(farthest, distanceToRings(p, {ring}));
                }
            }
            ASSERT_NE(Clip::PointsInPaths({outline.front()}, {ring}).front(),
                      Clip::PointInPolygonResult::IsInside);
            EXPECT_GT(nearest, 0.0) << "the outline comes back into its material";
            EXPECT_GE(nearest, least);
            EXPECT_LE(farthest, most);
        }
}

// What thinning would not halve, or has too few points to gain from, comes back as it was:
// a coarse polygon whose corners all stand off their chords, a small ring, an empty layer.
TEST(SectionThinning, CoarseLayersComeBackAsTheyWere)
{
    constexpr double kTwoPi = 6.283185307179586;
    Clip::PathD coarse;
    for (int k = 0; k < 300; ++k)
        coarse.push_back({15.0 * std::cos(kTwoPi * k / 300), 15.0 * std::sin(kTwoPi * k / 300)});
    const Clip::PathD small = {{40, 0}, {42, 0}, {42, 2}, {40, 2}};
    const SliceLayerMap layers{{0, {sectionOn(coarse)}},
                               {1, {sectionOn(small)}},
                               {2, {}},
                               {3, {sectionOn(fineRing(2000, 0.0)), sectionOn(small)}}};
    const SliceLayerMap thinned = thinSectionsOutward(layers, {1, 0, 0});
    ASSERT_EQ(thinned.size(), layers.size());
    for (const int k : {0, 1, 2})
        EXPECT_EQ(thinned.at(k), layers.at(k)) << "layer " << k;
    // A fine ring and a small one on one plane: both grown, the small one kept a ring of its own.
    EXPECT_EQ(thinned.at(3).size(), 2u);
}

// The layer's own error reaches the caller, not the use-count mismatch it leaves behind.
TEST(LayerProfiles, ALayerErrorIsRethrownUnchanged)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto tool = tridexel::makeTaperedFlatCutter(2.0, 4.0, 30.0, 45.0);
    SliceLayerMap map;
    map[0] = {square(0, 0, 10, 0)};
    map[1] = {{{0, 0, 1.5f}, {8, 0, 1.5f}, {nan, 8, 1.5f}, {0, 8, 1.5f}}};
    map[2] = {square(0, 0, 6, 3)};
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    try {
        buildFinishProfileBoundary(map, 1, tool, 1.5f, nullptr, nullptr, true, nullptr);
        ADD_FAILURE() << "a NaN contour was contracted";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()).find("profile contraction cache"), std::string::npos)
            << e.what();
    } catch (...) {
    }
    omp_set_num_threads(threads);
}

BgMulti bgContractedUnion(const std::vector<std::pair<Clip::PathsD, double>> &layers)
{
    const int points = 720;
    BgMulti acc;
    for (const auto &[paths, d] : layers)
        for (const Clip::PathD &path : paths) {
            BgPolygon poly;
            for (const Clip::PointD &p : path)
                bg::append(poly.outer(), BgPoint(p.x, p.y));
            bg::correct(poly);
            BgMulti piece;
            if (d > 1e-12) {
                bgref::buffer(poly, piece, -d, points);
            } else {
                piece.push_back(poly);
            }
            BgMulti next;
            bgref::union_(acc, piece, next);
            acc = std::move(next);
        }
    return acc;
}

// On the sample shaft sliced across its axis, with a tapered flat end of 1/6 mm at 10
// degrees: reuse on and off give the same profiles on one and on several threads, reuse
// avoids offset calls and frees every stored result, and every profile covers what
// Boost.Geometry's union of the neighbours, each contracted at the near side of its gap, covers.
TEST(LayerProfiles, ToolProfilesOnSh1MatchBoostGeometry)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    const float h = 1.0f;
    const fouraxis::MeshSlicer slicer({1, 0, 0}, h, 0.0001f);
    SliceLayerMap map;
    for (const auto &[index, polylines] : slicer.slice(*mesh))
        map[index] = std::vector<std::vector<Vec3f>>(polylines.begin(), polylines.end());
    ASSERT_GT(map.size(), 20u);
    const auto tool = tridexel::makeTaperedFlatCutter(1.0, 6.0, 30.0, 10.0);

    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    ProfileBoundaryReport on1, off1, onN;
    const auto a =
        buildToolLayerProfiles(map, {1, 0, 0}, tool, h, nullptr, nullptr, true, nullptr, &on1);
    const auto b =
        buildToolLayerProfiles(map, {1, 0, 0}, tool, h, nullptr, nullptr, false, nullptr, &off1);
    omp_set_num_threads(std::max(threads, 4));
    const auto c =
        buildToolLayerProfiles(map, {1, 0, 0}, tool, h, nullptr, nullptr, true, nullptr, &onN);
    omp_set_num_threads(threads);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(on1.logical_calls, off1.logical_calls);
    EXPECT_EQ(onN.logical_calls, off1.logical_calls);
    EXPECT_GT(on1.logical_calls - on1.actual_InflatePaths_calls, 0u);
    EXPECT_EQ(on1.live_bytes_after, 0u);
    EXPECT_EQ(onN.live_bytes_after, 0u);
    EXPECT_EQ(on1.window, 4);

    // The Boost.Geometry reference in the planning frame, on every eighth layer.
    const auto r = rotationBetween({1, 0, 0}, {0, 0, 1});
    const SliceLayerMap rotated = rotateLayerMap(r, map);
    const SliceLayerMap ours = rotateLayerMap(r, a);
    std::size_t compared = 0;
    for (const auto &[m, contours] : rotated) {
        if (m % 8 != 0 || !ours.count(m))
            continue;
        std::vector<std::pair<Clip::PathsD, double>> inputs;
        for (int i = m - 4; i <= m + 4; ++i)
            if (rotated.count(i)) {
                const double d =
                    toolProfileHeight(tool, std::max(std::abs(i - m) - 1, 0) * double(h));
                if (std::isfinite(d))
                    inputs.push_back({toPlanarPaths(rotated.at(i)), d});
            }
        double reference = 0;
        for (const BgPolygon &poly : bgContractedUnion(inputs))
            reference += std::fabs(bg::area(BgPolygon{poly.outer()}));
        EXPECT_NEAR(layerArea(ours.at(m)), reference, 2e-3 * reference) << "layer " << m;
        ++compared;
    }
    EXPECT_GT(compared, 2u);
}

TEST(LayerProfiles, WindowProfilesRoundTripAndRefuseAZeroDirection)
{
    SliceLayerMap map;
    map[0] = {{{0, 0, 0}, {0, 4, 0}, {0, 4, 4}, {0, 0, 4}}}; // a square across X at x = 0
    map[1] = {{{1, 2, 2}, {1, 6, 2}, {1, 6, 6}, {1, 2, 6}}};
    EXPECT_TRUE(buildWindowLayerProfiles(map, {0, 0, 0}).empty());
    const auto profiles = buildWindowLayerProfiles(map, {1, 0, 0}, 1.0f, 1.0f);
    ASSERT_EQ(profiles.size(), 2u);
    for (const auto &[index, contours] : profiles) {
        ASSERT_EQ(contours.size(), 1u);
        for (const Vec3f &p : contours[0])
            EXPECT_NEAR(p[0], float(index), 1e-5); // back at the layer's own X
    }
}

} // namespace layerprofiles_cases

namespace layerprofiles_cases {

TEST(LayerProfiles, AStopEndsTheBoundaryRun)
{
    SliceLayerMap map;
    for (int i = 0; i < 6; ++i)
        map[i] = {square(0, 0, 4, float(i))};
    InlineJobContext job;
    job.cancelRequested = true;
    const auto tool = tridexel::makeTaperedFlatCutter(1.0, 6.0, 30.0, 10.0);
    EXPECT_THROW(buildToolLayerProfiles(map, {0, 0, 1}, tool, 1.0f, nullptr, nullptr, true, nullptr,
                                        nullptr, &job),
                 JobCancelled);
    EXPECT_THROW(buildWindowLayerProfiles(map, {0, 0, 1}, 1.0f, 1.0f, &job), JobCancelled);
    InlineJobContext running;
    EXPECT_EQ(buildWindowLayerProfiles(map, {0, 0, 1}, 1.0f, 1.0f, &running).size(), 6u);
}

} // namespace layerprofiles_cases
