// The index of a long ring answers every point and relation question as the plain walks do.

#include "GeometryTestSupport.h"

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>
#include <geometry/internal/EdgeStrips.h>
#include <geometry/internal/IndexedRing.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace GeometryTest;
using Utility::ClipperHelper;
using Utility::PathRelation;
using Utility::Internal::IndexedRing;
using Utility::Internal::ringBox;

namespace {

// The comb as it is, turned on its side (taller than wide), tilted off the axes, and run the
// other way round: the point walk mirrors wide rings, and axis-parallel edges make ties.
std::vector<std::pair<std::string, Clip::PathD>> longRings()
{
    const Clip::PathD flat = comb(70);
    Clip::PathD tall, tilted, reversed(flat.rbegin(), flat.rend());
    const double c = std::cos(0.3), s = std::sin(0.3);
    for (const Clip::PointD &p : flat) {
        tall.push_back({p.y, p.x});
        tilted.push_back({c * p.x - s * p.y, s * p.x + c * p.y});
    }
    return {{"flat", flat}, {"tall", tall}, {"tilted", tilted}, {"reversed", reversed}};
}

Clip::PathD turnedLike(const std::string &name, const Clip::PathD &ring)
{
    if (name == "tall") {
        Clip::PathD out;
        for (const Clip::PointD &p : ring)
            out.push_back({p.y, p.x});
        return out;
    }
    if (name == "tilted") {
        const double c = std::cos(0.3), s = std::sin(0.3);
        Clip::PathD out;
        for (const Clip::PointD &p : ring)
            out.push_back({c * p.x - s * p.y, s * p.x + c * p.y});
        return out;
    }
    return ring;
}

// Rings placed about the comb in its own frame: small squares on a half-unit lattice (inside
// teeth, on their edges and corners, in the gaps, beside the comb), bars across the teeth
// whose vertices lie outside the comb and the comb's outside them, rings around it, the comb
// itself and a tooth traced exactly.
Clip::PathsD ringsAbout()
{
    Clip::PathsD rings;
    for (double side : {0.5, 2.5})
        for (double x = -2; x <= 142; x += 0.75)
            for (double y = -1.5; y <= 13; y += 0.5)
                rings.push_back(square(x, y, side));
    for (double y : {-0.5, 0.0, 1.0, 5.0, 11.5, 12.0})
        rings.push_back(rect(-1, y, 142, 1));
    rings.push_back(rect(40.5, 3, 3, 0.5));
    rings.push_back(square(-5, -5, 150));
    rings.push_back(square(0, 0, 140));
    rings.push_back(comb(70));
    rings.push_back({{20, 2}, {21, 2}, {21, 12}, {20, 12}});
    rings.push_back({{20.5, 12}, {21, 12.5}, {20.5, 13}, {20, 12.5}});
    return rings;
}

TEST(IndexedRing, AnswersEveryRelationAsThePlainWalk)
{
    const ClipperHelper helper;
    std::map<PathRelation, int> seen;
    for (const auto &[name, ring] : longRings()) {
        const IndexedRing index(ring, ringBox(ring));
        for (const Clip::PathD &about : ringsAbout()) {
            const Clip::PathD second = turnedLike(name, about);
            const PathRelation plain = helper.pathRelation(ring, second);
            EXPECT_EQ(index.relationTo(ring, second, ringBox(second)), plain)
                << name << " ring at " << about.front().x << ", " << about.front().y << " of "
                << about.size() << " points";
            ++seen[plain];
        }
    }
    // Every relation comes up, or the table tries fewer paths than it seems to.
    for (PathRelation r : {PathRelation::Apart, PathRelation::SecondInside,
                           PathRelation::FirstInside, PathRelation::Other})
        EXPECT_GT(seen[r], 0);
}

TEST(IndexedRing, AnswersEveryPointAsThePlainWalk)
{
    for (const auto &[name, ring] : longRings()) {
        const IndexedRing index(ring, ringBox(ring));
        Clip::PathD points;
        for (double x = -1.5; x <= 141.5; x += 0.25)
            for (double y = -1.5; y <= 13.5; y += 0.25)
                points.push_back(turnedLike(name, {{x, y}}).front());
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Clip::PointD &a = ring[i], &b = ring[(i + 1) % ring.size()];
            points.push_back(a);
            points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2});
        }
        std::map<Clip::PointInPolygonResult, int> seen;
        for (const Clip::PointD &p : points) {
            const Clip::PointInPolygonResult plain = Clip::PointsInPolygon({p}, ring).front();
            EXPECT_EQ(index.answerFor(ring, p), plain) << name << " at " << p.x << ", " << p.y;
            ++seen[plain];
        }
        EXPECT_EQ(seen.size(), 3u) << name;
    }
}

// Both frames of the point walk on rings wide, tall and tilted, at lattice points on their
// edges and corners, and at points and rings that are not finite.
TEST(RingPoints, AnswersEveryPointAsThePlainWalks)
{
    std::vector<std::pair<std::string, Clip::PathD>> rings = longRings();
    rings.push_back({"two points", {{0, 0}, {140, 12}}});
    rings.push_back({"not finite", {{0, 0}, {140, 0}, {140, std::nan("")}, {0, 12}}});
    rings.push_back({"square", square(0, 0, 12)});
    for (const auto &[name, ring] : rings) {
        const Clip::RingPoints plain(ring), mirrored(ring, true);
        Clip::PathD points{{std::nan(""), 5}, {70, std::numeric_limits<double>::infinity()}};
        for (double x = -1.5; x <= 141.5; x += 0.25)
            for (double y = -1.5; y <= 13.5; y += 0.25)
                points.push_back(turnedLike(name, {{x, y}}).front());
        for (const Clip::PointD &p : ring)
            points.push_back(p);
        std::map<Clip::PointInPolygonResult, int> seen;
        for (const Clip::PointD &p : points) {
            const Clip::PointInPolygonResult alone = Clip::PointInPolygon(p, ring);
            EXPECT_EQ(plain(p), alone) << name << " at " << p.x << ", " << p.y;
            EXPECT_EQ(mirrored(p), Clip::PointsInPolygon({p}, ring).front())
                << name << " at " << p.x << ", " << p.y;
            ++seen[alone];
        }
        if (name != "two points")
            EXPECT_EQ(seen.size(), 3u) << name;
    }
}

// A ring of long edges each spanning every strip, as a comb of full-height teeth: filing each
// in every strip it meets would take about n * n / 4 entries (gigabytes at a board's size).
// The strips thin out so the table stays near the ring's size, and the points still answer as
// the plain walk does, also a point far outside a narrow ring's span.
TEST(EdgeStrips, LongEdgesKeepTheTableNearTheRingsSize)
{
    Clip::PathD teeth;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        teeth.push_back({double(i), i % 2 ? 1000.0 : 0.0});
        teeth.push_back({double(i) + 0.5, i % 2 ? 1000.0 : 0.0});
    }
    teeth.push_back({double(n), -1.0});
    teeth.push_back({0.0, -1.0});
    Clip::Internal::EdgeStrips strips;
    strips.file(teeth.size(), -1.0, 1000.0, [&](std::size_t i) {
        const double a = teeth[i].y, b = teeth[(i + 1) % teeth.size()].y;
        return std::pair<double, double>(std::min(a, b), std::max(a, b));
    });
    EXPECT_LE(strips.edges.size(), 8 * teeth.size() + 64);
    EXPECT_EQ(strips.strip(1e300), strips.count - 1);
    EXPECT_EQ(strips.strip(-1e300), 0u);
    const Clip::RingPoints points(teeth);
    for (double x = -0.75; x < n + 1; x += 3.3)
        for (double y : {-2.0, -0.5, 0.0, 1.0, 499.5, 1000.0, 1e300}) {
            const Clip::PointD p{x, y};
            EXPECT_EQ(points(p), Clip::PointInPolygon(p, teeth)) << x << ", " << y;
        }
}

TEST(IndexedRing, RefusesWhatItCannotAnswerFor)
{
    const Clip::PathD ring = comb(70);
    EXPECT_ANY_THROW(IndexedRing({{0, 0}, {1, 0}}, ringBox({{0, 0}, {1, 0}})));
    const Clip::PathD notFinite{{0, 0}, {1, 0}, {std::nan(""), 1}};
    EXPECT_ANY_THROW(IndexedRing(notFinite, ringBox(notFinite)));
    const IndexedRing index(ring, ringBox(ring));
    EXPECT_ANY_THROW(index.relationTo(square(0, 0, 1), square(0, 0, 1), ringBox(square(0, 0, 1))));
}

} // namespace
