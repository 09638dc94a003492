// A region grown round its arcs without the engine's walks back to each concave vertex, against
// the engine's own growth and Boost.Geometry's buffer of the same region: the same region but
// for the rounding of the crossings, valid rings, and a shrink left to the engine.

#include "GeometryTestSupport.h"

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace GeometryTest;

namespace {

// A board's clearance as a read side gives it: round pads flattened finely, tracks with round
// ends meeting them and each other, a pour whose edge is bitten by the round clearances of pads
// beside it, and the pads set a little apart at random so the gaps between their arcs vary.
Clip::PathsD readClearance()
{
    Clip::PathsD copper;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> jitter(-0.15, 0.15);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j)
            copper.push_back(circle(2.0 + i * 1.7 + jitter(random),
                                      2.0 + j * 1.6 + jitter(random), 0.3 + 0.05 * (i % 3), 96,
                                      false));
    for (int j = 0; j < 3; ++j) {
        const Clip::PathsD track = Clip::InflatePaths(
            {{{2.0, 2.0 + j * 1.6}, {6.3, 2.8 + j * 1.6}, {12.2, 2.0 + j * 1.6}}}, 0.127,
            Clip::JoinType::Round, Clip::EndType::Round, 2.0, 4);
        copper.insert(copper.end(), track.begin(), track.end());
    }
    Clip::PathsD bites;
    for (int k = 0; k < 4; ++k)
        bites.push_back(circle(3.0 + k * 2.5, 9.0, 0.5 + 0.2 * k, 160, false));
    const Clip::PathsD pour = Clip::Difference({rect(1.5, 9.0, 11.0, 3.0)}, bites,
                                               Clip::FillRule::NonZero, 4);
    copper.insert(copper.end(), pour.begin(), pour.end());
    const Clip::PathsD united = Clip::Union(copper, Clip::FillRule::NonZero, 4);
    return Clip::Difference({rect(0, 0, 14, 13.5)}, united, Clip::FillRule::NonZero, 4);
}

double boundaryLength(const Clip::PathsD &paths)
{
    double length = 0.0;
    for (const Clip::PathD &p : paths)
        for (std::size_t i = 0; i < p.size(); ++i) {
            const Clip::PointD &a = p[i], &b = p[(i + 1) % p.size()];
            length += std::hypot(b.x - a.x, b.y - a.y);
        }
    return length;
}

Clip::PathsD turnedRound(Clip::PathsD paths)
{
    for (Clip::PathD &p : paths)
        std::reverse(p.begin(), p.end());
    return paths;
}

Clip::PathsD engineGrowth(const Clip::PathsD &region, double delta)
{
    return Clip::InflatePathsByGroups(region, delta, Clip::JoinType::Round,
                                      Clip::EndType::Polygon, 2.0, 4);
}

// A unit of the engine's grid at precision 4.
constexpr double kUnit = 1e-4;

} // namespace

// The clearance grown as it is read, and grown back after the shrink a tool's reach makes of
// it (whose holes are all arcs round copper): what the engine's growth holds, but for a unit of
// rounding along the boundary, and as near Boost's buffer as the engine's.
TEST(RoundGrowth, AGrownClearanceIsTheEnginesGrowth)
{
    const Clip::PathsD region = readClearance();
    for (const double shrink : {0.0, 0.5}) {
        const Clip::PathsD from = shrink > 0.0 ? engineGrowth(region, -shrink) : region;
        ASSERT_GT(Clip::Area(from), 10.0);
        for (const double delta : {0.05, 0.5, 1.2}) {
            SCOPED_TRACE(testing::Message() << "shrunk " << shrink << ", grown " << delta);
            const Clip::PathsD engine = engineGrowth(from, delta);
            const Clip::PathsD ours = Clip::GrowRegionByGroups(from, delta, 4);
            EXPECT_EQ(invalidReason(ours), "");
            const double bound = kUnit * boundaryLength(engine);
            EXPECT_LT(boostNestedApartArea(ours, engine), bound);
            const double boost = boostNestedOffsetArea(from, delta);
            EXPECT_LT(std::fabs(Clip::Area(ours) - boost),
                      std::fabs(Clip::Area(engine) - boost) + bound);
        }
    }
}

// Turned round, the rings are grown as the engine would grow them: outers still grow. A board's
// clearance, offset group by group, and a small set, offset in one run.
TEST(RoundGrowth, RingsTurnedRoundGrowTheSameRegion)
{
    const Clip::PathsD board = engineGrowth(readClearance(), -0.3);
    const Clip::PathsD small{rect(0, 0, 4, 3), circle(1, 1.5, 0.5, 96, true),
                             circle(2.6, 1.5, 0.7, 96, true)};
    for (const Clip::PathsD *from : {&board, &small}) {
        const Clip::PathsD engine = engineGrowth(*from, 0.3);
        const Clip::PathsD turned = Clip::GrowRegionByGroups(turnedRound(*from), 0.3, 4);
        EXPECT_LT(boostNestedApartArea(turnedRound(turned), engine),
                  kUnit * boundaryLength(engine));
    }
}

// A shrink and a zero offset go the engine's way, and a convex ring, with no concave vertex to
// leave a walk out at, is grown unit for unit as the engine grows it.
TEST(RoundGrowth, AShrinkIsTheEnginesOwn)
{
    const Clip::PathsD region = readClearance();
    for (const double delta : {-0.05, -0.4})
        EXPECT_EQ(Clip::GrowRegionByGroups(region, delta, 4), engineGrowth(region, delta));
    EXPECT_EQ(Clip::GrowRegionByGroups(region, 0.0, 4), region);
    const Clip::PathsD pad{circle(0, 0, 0.5, 64, false)};
    const Clip::PathsD grown = Clip::GrowRegionByGroups(pad, 0.2, 4);
    EXPECT_NEAR(Clip::Area(grown), M_PI * 0.7 * 0.7, 0.01);
    EXPECT_EQ(grown, engineGrowth(pad, 0.2));
}

// What a tool's reach grows back, for a clip to read, and that clipped to the clearance for its
// area: the sets the growth's and the clip's repaired rings hold, however their rings touch,
// but for slivers of the rounding.
TEST(RoundGrowth, ACoverHoldsWhatTheGrowthHolds)
{
    const Clip::PathsD region = readClearance();
    const Clip::PathsD shrunk = engineGrowth(region, -0.5);
    ASSERT_GT(Clip::Area(shrunk), 10.0);
    for (const double delta : {0.05, 0.5}) {
        SCOPED_TRACE(delta);
        const Clip::PathsD rings = Clip::GrowRegionByGroups(shrunk, delta, 4);
        const Clip::PathsD cover = Clip::GrowRegionCoverByGroups(shrunk, delta, 4);
        const double bound = kUnit * boundaryLength(rings);
        EXPECT_NEAR(Clip::Area(cover), Clip::Area(rings), bound);
        const double apart =
            std::fabs(Clip::Area(Clip::Difference(cover, rings, Clip::FillRule::NonZero, 4))) +
            std::fabs(Clip::Area(Clip::Difference(rings, cover, Clip::FillRule::NonZero, 4)));
        EXPECT_LT(apart, bound);
        const Clip::PathsD clipped =
            Clip::Intersection(rings, region, Clip::FillRule::NonZero, 4);
        const Clip::PathsD clippedCover =
            Clip::IntersectionCover(cover, region, Clip::FillRule::NonZero, 4);
        ASSERT_GT(Clip::Area(clipped), 10.0);
        EXPECT_NEAR(Clip::Area(clippedCover), Clip::Area(clipped), bound);
        EXPECT_LT(std::fabs(Clip::Area(Clip::Difference(clippedCover, clipped,
                                                        Clip::FillRule::NonZero, 4))) +
                      std::fabs(Clip::Area(Clip::Difference(clipped, clippedCover,
                                                            Clip::FillRule::NonZero, 4))),
                  bound);
    }
}
