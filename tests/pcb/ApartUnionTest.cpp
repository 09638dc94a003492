// One drawing's rings united from their nesting, against the even-odd union it stands in for:
// hand-made rings that lie apart, nest, touch, come back to a point, cross at shared points
// or overlap (where it must decline), and gerbv's real layers rebuilt from their segments as
// the board road rebuilds them.

#include "PcbTestSupport.h"

#include <geometry/Clipper.h>
#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbCopperContours.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbGapGeometry.h>
#include <pcb/internal/ApartUnion.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using pcbtest::rect;
using pcbtest::reversed;

// The even-odd union as the merge runs it without the shortcut.
Clip::PathsD plainUnion(const Clip::PathsD &rings)
{
    return Clip::Union(rings, Clip::FillRule::EvenOdd, kPcbClipPrecision);
}

// The area the rings bound by winding, as the analyses read copper.
Clip::PathsD byWinding(const Clip::PathsD &rings)
{
    return Clip::Union(rings, Clip::FillRule::NonZero, kPcbClipPrecision);
}

void expectSameRegion(const Clip::PathsD &united, const Clip::PathsD &plain)
{
    const Clip::PathsD a = byWinding(united), b = byWinding(plain);
    EXPECT_FALSE(hasPositiveArea(Clip::Difference(a, b, Clip::FillRule::NonZero,
                                                  kPcbClipPrecision)));
    EXPECT_FALSE(hasPositiveArea(Clip::Difference(b, a, Clip::FillRule::NonZero,
                                                  kPcbClipPrecision)));
    EXPECT_NEAR(netArea(united), netArea(plain), 1e-9 * std::max(1.0, netArea(plain)));
}

// A ring from its least point on, in its own direction.
std::vector<std::pair<double, double>> normalRing(const Clip::PathD &ring)
{
    std::vector<std::pair<double, double>> points;
    for (const Clip::PointD &p : ring)
        points.emplace_back(p.x, p.y);
    std::rotate(points.begin(), std::min_element(points.begin(), points.end()), points.end());
    return points;
}

std::vector<std::vector<std::pair<double, double>>> normalRings(const Clip::PathsD &rings)
{
    std::vector<std::vector<std::pair<double, double>>> out;
    for (const Clip::PathD &ring : rings)
        out.push_back(normalRing(ring));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(ApartUnion, UnitesAsTheEvenOddUnionOrDeclines)
{
    // A step of the clipping grid.
    const double u = 1.0 / Clip::ScaleForPrecision(kPcbClipPrecision);
    // Two squares touching at (2, 0) and (2, 2), the right one notched back to x = 2 between.
    const Clip::PathD left = rect(0, 0, 2, 2);
    const Clip::PathD notched{{2, 0}, {3, -1}, {4, 1}, {3, 3}, {2, 2}, {3, 1}};
    const struct
    {
        const char *name;
        Clip::PathsD rings;
        bool united;
        // Whether the union's own rings are these, however started.
        bool sameRings;
    } cases[] = {
        {"apart, one clockwise", {rect(0, 0, 1, 1), reversed(rect(2, 0, 3, 1))}, true, true},
        {"three deep, all counter-clockwise",
         {rect(0, 0, 10, 10), rect(1, 1, 9, 9), rect(2, 2, 8, 8)},
         true,
         true},
        {"beside one another in a hole",
         {reversed(rect(0, 0, 10, 10)), rect(1, 1, 9, 9), rect(2, 2, 4, 4), rect(5, 2, 7, 4)},
         true,
         true},
        {"touching at a corner", {rect(0, 0, 1, 1), rect(1, 1, 2, 2)}, true, false},
        {"one ring through a point twice",
         {{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}}},
         true,
         false},
        {"a hole touching its ring from inside",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}}, {{0, 2}, {2, 1}, {2, 3}}},
         true,
         false},
        // Touching rings nested by rays from vertices that are no touch but no extreme, or
        // from inside an edge where every vertex touches.
        {"an arrow touching at its tip",
         {{{6, 5}, {10, 8}, {14, 6}, {10, 11}}, rect(10, 11, 14, 15)},
         true,
         false},
        {"a triangle touching at its extremes",
         {{{10, 10}, {20, 20}, {12, 18}}, rect(6, 6, 10, 10), rect(20, 20, 24, 24)},
         true,
         false},
        {"a hole touching its outer and its island at its extremes",
         {{{2, 2}, {30, 2}, {30, 28}, {25, 28}, {20, 20}, {15, 28}, {2, 28}},
          {{10, 10}, {20, 20}, {12, 18}},
          {{10, 10}, {14, 15}, {12, 15}}},
         true,
         false},
        {"a triangle touching at every vertex",
         {{{10, 10}, {20, 10}, {15, 18}}, rect(6, 6, 10, 10), rect(20, 6, 24, 10),
          {{15, 18}, {17, 20}, {15, 22}, {13, 20}}},
         true,
         false},
        {"out and back along one line",
         {{{0, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 3}, {1, 2}, {0, 2}}},
         true,
         true},
        {"two touches, each ring half of both squares",
         {{{2, 2}, {0, 2}, {0, 0}, {2, 0}, {3, 1}}, {{2, 0}, {2, 2}, {3, 3}, {4, 1}, {3, -1}}},
         false,
         false},
        {"the same squares as drawn, closing round the notch", {left, notched}, false, false},
        {"three touching in turn",
         {{{0, 0}, {2, 0}, {1, 1}}, {{2, 0}, {4, 0}, {3, 2}}, {{1, 1}, {3, 2}, {1, 3}}},
         false,
         false},
        {"a corner less than a step below a slanted edge",
         {{{0, 0}, {10 * u, 3 * u}, {5 * u, 50 * u}}, {{5 * u, 1 * u}, {0, -40 * u}, {10 * u, -40 * u}}},
         false,
         false},
        {"a corner a step beside an upright edge",
         {rect(0, 0, 10 * u, 10 * u), {{11 * u, 5 * u}, {20 * u, 0}, {20 * u, 10 * u}}},
         true,
         true},
        {"overlapping", {rect(0, 0, 2, 2), rect(1, 1, 3, 3)}, false, false},
        {"a side shared", {rect(0, 0, 1, 1), rect(1, 0, 2, 1)}, false, false},
        {"crossing itself", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, false, false},
        {"no area", {{{0, 0}, {1, 0}, {2, 0}}}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Clip::PathsD united{rect(-9, -9, -8, -8)};
        const Clip::PathsD kept = united;
        ASSERT_EQ(pcbregions::uniteApartRings(c.rings, united), c.united);
        const Clip::PathsD plain = plainUnion(c.rings);
        if (!c.united) {
            EXPECT_EQ(united, kept);
            // The merge falls back to the union.
            expectSameRegion(pcbMergeObjectContours({c.rings}).rings, plain);
            continue;
        }
        expectSameRegion(united, plain);
        expectSameRegion(pcbMergeObjectContours({c.rings}).rings, plain);
        if (c.sameRings)
            EXPECT_EQ(normalRings(united), normalRings(plain));
    }
}

// Every real layer's copper as the road rebuilds it from its segments: where the shortcut
// takes it, the union's own rings, oriented as the union orients them.
TEST(ApartUnion, RealLayersUniteAsTheUnion)
{
    const PcbPlacementMatrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int united = 0, layers = 0;
    for (const char *name :
         {"dan/top.gbx", "protel-pnp/SE_SG_IF_V2.GTL", "protel-pnp/SE_SG_IF_V2.GBL",
          "eaglecad1/top-cop.gbx", "hellboard/hellboard.front.gbr", "ekf2/l1.grb",
          "uwe/example.gbr"}) {
        SCOPED_TRACE(name);
        const QString path = QStringLiteral("/usr/share/doc/gerbv/examples/") + name;
        PcbFabricationFile file;
        if (!QFileInfo::exists(path) || !readPcbFabricationFile(file, path))
            continue;
        ++layers;
        std::vector<float> xyz;
        for (const FabricationShape &shape : buildLayerShapes(file))
            for (std::size_t i = 0; i + 1 < shape.points.size(); ++i) {
                const ShapePoint &a = shape.points[i], &b = shape.points[i + 1];
                xyz.insert(xyz.end(), {a.x, a.y, 0.f, b.x, b.y, 0.f});
            }
        Clip::PathsD contours;
        ASSERT_TRUE(reconstructPcbContours(xyz, identity, PcbContourLayerKind::Copper, contours,
                                           nullptr));
        Clip::PathsD out;
        if (!pcbregions::uniteApartRings(contours, out))
            continue;
        ++united;
        const Clip::PathsD plain = plainUnion(contours);
        expectSameRegion(out, plain);
        EXPECT_EQ(normalRings(out), normalRings(plain));
    }
    if (layers == 0)
        GTEST_SKIP() << "gerbv's examples are not installed";
    EXPECT_GT(united, 0);
}

// Enough rings that the checks run in pieces side by side: apart they unite as the union
// does, a ring crossing one of them in any row of the board is still found, and the first
// ring's touch with the last (in different pieces) is one, a third ring there none.
TEST(ApartUnion, ManyRingsDeclineACrossingInAnyRow)
{
    const int side = 48;
    const auto circle = [](double cx, double cy) {
        Clip::PathD ring;
        for (int k = 0; k < 64; ++k)
            ring.push_back(
                {cx + 0.4 * std::cos(k * M_PI / 32), cy + 0.4 * std::sin(k * M_PI / 32)});
        return ring;
    };
    Clip::PathsD apart;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            apart.push_back(circle(column, row));
    Clip::PathsD out;
    ASSERT_TRUE(pcbregions::uniteApartRings(apart, out));
    EXPECT_EQ(normalRings(out), normalRings(plainUnion(apart)));
    for (int row = 0; row < side; ++row) {
        SCOPED_TRACE(row);
        const int column = (row * 7) % side;
        Clip::PathsD crossed = apart;
        crossed.push_back(rect(column + 0.39, row - 0.01, column + 0.41, row + 0.01));
        EXPECT_FALSE(pcbregions::uniteApartRings(crossed, out));
    }
    // The loops come out in the rings' order, each where its ring was.
    ASSERT_EQ(out.size(), apart.size());
    for (std::size_t k = 0; k < apart.size(); ++k) {
        ASSERT_EQ(out[k].size(), apart[k].size()) << "ring " << k;
        EXPECT_NEAR(out[k].front().x, apart[k].front().x, 1e-4) << "ring " << k;
        EXPECT_NEAR(out[k].front().y, apart[k].front().y, 1e-4) << "ring " << k;
    }
    // A corner less than a step of the grid below another ring's slanted edge, wherever the
    // two lie among the rings the look for it runs through side by side.
    const double u = 1.0 / Clip::ScaleForPrecision(kPcbClipPrecision);
    const Clip::PathD slanted{{-5, -5}, {-5 + 10 * u, -5 + 3 * u}, {-5 + 5 * u, -5 + 50 * u}};
    const Clip::PathD below{{-5 + 5 * u, -5 + 1 * u}, {-5, -5 - 40 * u}, {-5 + 10 * u, -5 - 40 * u}};
    for (const std::size_t at : {std::size_t(0), apart.size() / 3, apart.size() - 5, apart.size()}) {
        SCOPED_TRACE(at);
        Clip::PathsD snapping = apart;
        snapping.insert(snapping.begin() + std::ptrdiff_t(at), slanted);
        snapping.insert(snapping.begin() + std::ptrdiff_t(at / 2), below);
        EXPECT_FALSE(pcbregions::uniteApartRings(snapping, out));
    }
    Clip::PathsD touching = apart;
    touching.push_back(rect(0.4, 0, 0.5, 0.1));
    ASSERT_TRUE(pcbregions::uniteApartRings(touching, out));
    expectSameRegion(out, plainUnion(touching));
    touching.push_back({{0.4, 0}, {0.5, -0.1}, {0.6, -0.05}});
    EXPECT_FALSE(pcbregions::uniteApartRings(touching, out));
}

// Enough rings that they are snapped in pieces side by side: the loops come out in the rings'
// order all the same, one of them parted where its ring comes back to a point.
TEST(ApartUnion, LoopsKeepTheRingsOrder)
{
    Clip::PathsD rings;
    for (int row = 0; row < 64; ++row)
        for (int column = 0; column < 80; ++column)
            rings.push_back(rect(column, row, column + 0.5, row + 0.5));
    // Two squares joined at a corner, drawn as one ring: two loops in its place.
    const std::size_t twice = rings.size() * 2 / 3;
    rings[twice] = {{200, 0}, {201, 0}, {201, 1}, {202, 1}, {202, 2}, {201, 2}, {201, 1}, {200, 1}};
    Clip::PathsD out;
    ASSERT_TRUE(pcbregions::uniteApartRings(rings, out));
    ASSERT_EQ(out.size(), rings.size() + 1);
    for (std::size_t k = 0, at = 0; k < rings.size(); ++k, ++at) {
        SCOPED_TRACE(k);
        if (k == twice) {
            EXPECT_EQ(normalRings({out[at], out[at + 1]}),
                      normalRings({{{200, 0}, {201, 0}, {201, 1}, {200, 1}},
                                   {{201, 1}, {202, 1}, {202, 2}, {201, 2}}}));
            ++at;
            continue;
        }
        EXPECT_EQ(normalRing(out[at]), normalRing(rings[k]));
    }
}
