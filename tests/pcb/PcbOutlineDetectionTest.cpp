// Closed loops of one line mesh and the recognition of a single- or double-line board outline
// among a layer's contours, with loop areas checked against Boost.Geometry.

#include <pcb/PcbOutlineCenterline.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/strategies/cartesian/area.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, false, false>;

// Identity matrix, so loops come back in the coordinates the tests write.
const PcbPlacementMatrix kPlain{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

using LoopRing = std::vector<PcbContourPoint>;

// Each point opens a segment to the next, and the modulo joins the last point back to the first. A
// segment is two vertices of three floats, so a four-point ring adds 24 floats and, in an empty
// buffer, its segments start at vertices 0, 2, 4 and 6.
void appendLoop(std::vector<float> &xyz, const LoopRing &r)
{
    for (size_t i = 0; i < r.size(); ++i) {
        const PcbContourPoint &a = r[i], &b = r[(i + 1) % r.size()];
        xyz.insert(xyz.end(), {float(a.x), float(a.y), 0.0f, float(b.x), float(b.y), 0.0f});
    }
}

// For positive w and h the corners run counterclockwise, which ringArea counts as positive.
LoopRing loopBox(double w, double h, double x = 0, double y = 0)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// A w x h box centred at the origin with corners rounded to radius r.
LoopRing roundedLoop(double w, double h, double r)
{
    LoopRing p;
    // Arc centres lie r inside the box sides: 100 x 80 with r = 6 puts them at 44 and 34 from the
    // origin.
    const double cx = w / 2 - r, cy = h / 2 - r;
    const double centres[4][2] = {{cx, cy}, {-cx, cy}, {-cx, -cy}, {cx, -cy}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= 24; ++i) {
            // Arc k starts at k times 90 degrees and includes both ends, so a ring has 4 x 25
            // points. The straight sides are the steps from one arc's last point to the next arc's
            // first.
            const double a = M_PI / 2 * (k + i / 24.0);
            p.push_back({centres[k][0] + r * std::cos(a), centres[k][1] + r * std::sin(a)});
        }
    return p;
}

PcbOutlineContour loopContour(const LoopRing &r)
{
    PcbOutlineContour c;
    c.points = r;
    computeContourMetrics(c);
    return c;
}

// The two false arguments of BgPolygon mean counterclockwise and open: the ring needs no repeated
// end point, and a counterclockwise loop has a positive area.
double ringArea(const LoopRing &r)
{
    BgPolygon polygon;
    for (const PcbContourPoint &p : r)
        bg::append(polygon.outer(), BgPoint(p.x, p.y));
    return bg::area(polygon);
}

TEST(PcbOutlineDetection, AMeshGivesEachOfItsLoops)
{
    std::vector<float> xyz;
    appendLoop(xyz, loopBox(20, 10));
    appendLoop(xyz, roundedLoop(8, 6, 2));
    // A figure eight: two squares on one corner.
    appendLoop(xyz, loopBox(5, 5, 40, 0));
    // Its lower left corner (45, 5) is the previous square's upper right one, so four segments
    // meet there and neither square is returned as a loop.
    appendLoop(xyz, loopBox(5, 5, 45, 5));
    const std::vector<PcbOutlineContour> loops = pcbClosedContours(xyz, kPlain);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_NEAR(loops[0].signedArea, ringArea(loopBox(20, 10)), 1e-6);
    // The arc points were narrowed to float on their way through the mesh, so they agree less
    // closely with the double ring than the box's whole-number corners do.
    EXPECT_NEAR(loops[1].signedArea, ringArea(roundedLoop(8, 6, 2)), 1e-4);
    // Breadth first from the first segment: its first end's other edge before its second's.
    EXPECT_EQ(loops[0].segmentIndices, (std::vector<std::uint64_t>{0, 6, 2, 4}));
    EXPECT_NEAR(loops[0].perimeter, 60.0, 1e-6);
    EXPECT_TRUE(PcbOutlineContour::matches(loops[0], loopContour(loopBox(20, 10))));
    EXPECT_FALSE(PcbOutlineContour::matches(loops[0], loopContour(loopBox(20, 10.05))));
    EXPECT_TRUE(pcbClosedContours({0, 0, 0, 1, 0, 0}, kPlain).empty());
}

TEST(PcbOutlineDetection, ParallelPairsAreEvenlySpacedAndNested)
{
    // Rounded pairs share their arc centres, so the gap is the same all round: 50 - 6 and 48 - 4
    // are both 44. Sharp corners are 2 apart along the sides but about 2.83 across the corners.
    // The 10 apart pair is evenly spaced too, yet too wide to count.
    const struct
    {
        const char *name;
        LoopRing a, b;
        bool pair;
    } cases[] = {
        {"rounded 2 apart", roundedLoop(100, 80, 6), roundedLoop(96, 76, 4), true},
        {"sharp corners", loopBox(100, 80), loopBox(96, 76, 2, 2), false},
        {"10 apart", roundedLoop(100, 80, 12), roundedLoop(80, 60, 2), false},
        {"identical", roundedLoop(100, 80, 6), roundedLoop(100, 80, 6), false},
        {"side by side", loopBox(10, 10), loopBox(10, 10, 20, 0), false},
    };
    for (const auto &c : cases) {
        // Asked both ways round, since the answer must not depend on which contour is the outer
        // one.
        EXPECT_EQ(isParallelContourPair(loopContour(c.a), loopContour(c.b)), c.pair) << c.name;
        EXPECT_EQ(isParallelContourPair(loopContour(c.b), loopContour(c.a)), c.pair) << c.name;
    }
}

TEST(PcbOutlineDetection, TheLargestContourWithAtMostOnePartner)
{
    auto named = [](const LoopRing &r, const char *id) {
        return PcbNamedContour{loopContour(r), QString::fromLatin1(id)};
    };
    // The outer ring comes last here, but the result lists it first, ahead of its partner.
    PcbOutlineDetection d =
        pcbDetectOutline({named(roundedLoop(96, 76, 4), "inner"), named(loopBox(5, 5), "hole"),
                          named(roundedLoop(100, 80, 6), "outer")});
    EXPECT_TRUE(d.found);
    EXPECT_EQ(d.contourMode, PcbContourMode::DoubleLine);
    EXPECT_EQ(d.meshUuids, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));

    // Sharp corners make no pair, so the larger box stands alone as a single line and the inner
    // one is left out.
    d = pcbDetectOutline({named(loopBox(96, 76, 2, 2), "inner"), named(loopBox(100, 80), "outer")});
    EXPECT_TRUE(d.found);
    EXPECT_EQ(d.contourMode, PcbContourMode::SingleLine);
    EXPECT_EQ(d.meshUuids, QStringList{QStringLiteral("outer")});

    // Two partners: ambiguous.
    d = pcbDetectOutline({named(roundedLoop(100, 80, 6), "outer"),
                          named(roundedLoop(96, 76, 4), "a"),
                          named(roundedLoop(97, 77, 4.5), "b")});
    // Gaps of 2 and 1.5 make both inner rings partners of the outer one, and nothing is picked.
    EXPECT_FALSE(d.found);
    EXPECT_FALSE(pcbDetectOutline({}).found);
}

} // namespace
