// The layer geometry on real sections: the head and propeller of the system's sample data
// (occt-misc) cut 0.2 mm apart along +X, a few layers of each. Envelopes are checked against
// CGAL's offset of the same polygons, the clipping adapter against Clipper 1 called directly.

#include "FourAxisFixtures.h"

#include <fouraxis/layers/internal/ConnectedBoundaries.h>
#include <fouraxis/layers/internal/PlaneFrame.h>
#include <fouraxis/sections/LayeredSections.h>

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/approximated_offset_2.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace {

using fouraxis::LayerContourMap;
using fouraxis::MeshTriangle;
using fouraxis::SectionLoop;
namespace lc = fouraxis::layerclip;

constexpr std::array<float, 3> kAxisX{1, 0, 0};
// The layer code's arc tolerance (mm), written here rather than read from the code.
constexpr double kArcTolerance = 0.0005;
constexpr float kSpacing = 0.2f;

// Layers of a part whose planes lie in three thin bands across it. Only the triangles that
// reach into a band are cut, so every plane inside it sees its whole section.
LayerContourMap bandLayers(const std::vector<MeshTriangle> &mesh)
{
    float lo = 1e30f, hi = -1e30f;
    for (const MeshTriangle &t : mesh)
        for (const auto &c : t.corners) {
            lo = std::min(lo, c[0]);
            hi = std::max(hi, c[0]);
        }
    LayerContourMap out;
    int bandIndex = 0;
    for (const float f : {0.3f, 0.5f, 0.7f}) {
        const float x0 = lo + f * (hi - lo), x1 = x0 + 2.5f * kSpacing;
        std::vector<MeshTriangle> band;
        for (const MeshTriangle &t : mesh) {
            const float a = std::min({t.corners[0][0], t.corners[1][0], t.corners[2][0]});
            const float b = std::max({t.corners[0][0], t.corners[1][0], t.corners[2][0]});
            if (b >= x0 && a <= x1)
                band.push_back(t);
        }
        const LayerContourMap layers = fouraxis::sliceMeshLayers(band, kAxisX, kSpacing, 1e-5f);
        for (const auto &[k, loops] : layers) {
            const float x = loops.front().front()[0];
            if (x >= x0 && x <= x1)
                out.emplace(bandIndex * 1000 + k, loops);
        }
        ++bandIndex;
    }
    return out;
}

struct Part
{
    std::string name;
    LayerContourMap layers;
};

const std::vector<Part> &parts()
{
    static const std::vector<Part> all = [] {
        std::vector<Part> out;
        for (const char *name : {"head", "propeller"}) {
            const auto mesh = fouraxistest::packagedStl(
                std::string("/usr/share/opencascade/data/stl/") + name + ".stl");
            if (mesh)
                out.push_back({name, bandLayers(*mesh)});
        }
        return out;
    }();
    return all;
}

// Plane coordinates of the +X frame are (y, z); written out here, not asked of the frame.
Clip::PathD planePath(const SectionLoop &loop)
{
    Clip::PathD p;
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        p.push_back({loop[i][1], loop[i][2]});
    if (!loop.empty() && loop.front() != loop.back())
        p.push_back({loop.back()[1], loop.back()[2]});
    return p;
}

Clip::PathsD planePaths(const std::vector<SectionLoop> &loops)
{
    Clip::PathsD out;
    for (const SectionLoop &l : loops)
        if (l.size() >= 4)
            out.push_back(planePath(l));
    return out;
}

double segDistSq(const Clip::PointD &p, const Clip::PointD &a, const Clip::PointD &b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
    const double t = l > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l, 0.0, 1.0) : 0;
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey;
}

// Inside the region the rings bound (even-odd), or within tol of one of their edges: CGAL's
// bounded side per ring, so nothing of the clipper answers for it.
bool regionHolds(const Clip::PathsD &rings, const Clip::PointD &p, double tol)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    int inside = 0;
    for (const Clip::PathD &r : rings) {
        for (std::size_t i = 0; i < r.size(); ++i)
            if (segDistSq(p, r[i], r[(i + 1) % r.size()]) <= tol * tol)
                return true;
        std::vector<K::Point_2> pts;
        for (const Clip::PointD &q : r)
            pts.emplace_back(q.x, q.y);
        inside += CGAL::bounded_side_2(pts.begin(), pts.end(), K::Point_2(p.x, p.y), K()) ==
                  CGAL::ON_BOUNDED_SIDE;
    }
    return inside % 2 == 1;
}

double perimeter(const Clip::PathsD &paths)
{
    double s = 0;
    for (const Clip::PathD &p : paths)
        for (std::size_t i = 0; i < p.size(); ++i)
            s += std::hypot(p[(i + 1) % p.size()].x - p[i].x, p[(i + 1) % p.size()].y - p[i].y);
    return s;
}

// Sections carry zero-width spikes of a few microns that any union drops: vertices count as
// held within a micron of the region.
constexpr double kHoldTolerance = 0.001;

double absAreaSum(const Clip::PathsD &paths)
{
    double s = 0;
    for (const Clip::PathD &p : paths)
        s += lc::signedArea(p);
    return s;
}

TEST(LayerBoundariesOnParts, ConnectedLoopsAreClosedCounterClockwiseOneRegionAndHoldTheirInput)
{
    if (parts().empty())
        GTEST_SKIP() << "occt-misc sample parts not installed";
    int multiIslandLayers = 0;
    std::size_t bridges = 0;
    for (const Part &part : parts()) {
        ASSERT_GE(part.layers.size(), 6u) << part.name;
        fouraxis::LayerConnectionReport report;
        const LayerContourMap connected =
            fouraxis::connectLayerRegions(part.layers, kAxisX, 0.1, &report);
        const LayerContourMap largest = fouraxis::largestLayerLoops(connected, kAxisX);
        EXPECT_EQ(connected.size(), part.layers.size()) << part.name;
        EXPECT_EQ(largest.size(), connected.size()) << part.name;
        int multiIsland = 0;
        for (const auto &[k, input] : part.layers) {
            SCOPED_TRACE(part.name + " layer " + std::to_string(k));
            ASSERT_TRUE(connected.count(k));
            const std::vector<SectionLoop> &loops = connected.at(k);
            const float x = input.front().front()[0];
            int outer = 0;
            for (const SectionLoop &l : loops) {
                ASSERT_GE(l.size(), 4u);
                EXPECT_EQ(l.front(), l.back());
                for (const auto &p : l)
                    ASSERT_NEAR(p[0], x, 1e-4);
                outer += lc::signedArea(planePath(l)) >= 0;
            }
            EXPECT_EQ(outer, 1);
            const Clip::PathsD inputPaths = planePaths(input);
            multiIsland += lc::outerBoundaries(lc::orientAndUnion(inputPaths)).size() > 1;
            // The connected region and its largest loop hold every input vertex.
            const Clip::PathsD region = planePaths(loops);
            ASSERT_EQ(largest.at(k).size(), 1u);
            const Clip::PathsD outline = planePaths(largest.at(k));
            EXPECT_GT(lc::signedArea(outline[0]), 0);
            int missed = 0;
            for (const Clip::PathD &in : inputPaths)
                for (const Clip::PointD &p : in)
                    missed += !regionHolds(region, p, kHoldTolerance) +
                              !regionHolds(outline, p, kHoldTolerance);
            EXPECT_EQ(missed, 0);
        }
        multiIslandLayers += multiIsland;
        bridges += report.bridges.size();
    }
    // Sections that fall apart are what the connection is for (the head's do; the
    // propeller's stay whole along X): make sure some were seen.
    EXPECT_GT(multiIslandLayers, 3);
    EXPECT_GT(bridges, 3u);
}

// Signed area of CGAL's offset's outer boundary: segments by the shoelace term, arcs by theirs
// plus the circular segment they bulge by.
template <typename PolygonWithHoles> double outerArea(const PolygonWithHoles &pwh)
{
    double s = 0;
    const auto &outer = pwh.outer_boundary();
    for (auto it = outer.curves_begin(); it != outer.curves_end(); ++it) {
        const double sx = CGAL::to_double(it->source().x()), sy = CGAL::to_double(it->source().y());
        const double tx = CGAL::to_double(it->target().x()), ty = CGAL::to_double(it->target().y());
        if (it->is_linear()) {
            s += sx * ty - tx * sy;
            continue;
        }
        const auto &circle = it->supporting_circle();
        const double cx = CGAL::to_double(circle.center().x());
        const double cy = CGAL::to_double(circle.center().y());
        const double r2 = CGAL::to_double(circle.squared_radius());
        double sweep = std::atan2(ty - cy, tx - cx) - std::atan2(sy - cy, sx - cx);
        if (it->orientation() == CGAL::COUNTERCLOCKWISE) {
            while (sweep < 0)
                sweep += 2 * M_PI;
        } else {
            while (sweep > 0)
                sweep -= 2 * M_PI;
        }
        s += cx * (ty - sy) - cy * (tx - sx) + r2 * sweep;
    }
    return s / 2;
}

TEST(LayerBoundariesOnParts, EnvelopeAreasEqualCgalOffsetsOfTheSameLoops)
{
    if (parts().empty())
        GTEST_SKIP() << "occt-misc sample parts not installed";
    using K = CGAL::Exact_predicates_exact_constructions_kernel;
    const double radius = 1.5;
    for (const Part &part : parts()) {
        const LayerContourMap largest = fouraxis::largestLayerLoops(
            fouraxis::connectLayerRegions(part.layers, kAxisX, 0.1), kAxisX);
        const LayerContourMap envelopes = fouraxis::toolCentreEnvelopes(largest, kAxisX, radius);
        ASSERT_EQ(envelopes.size(), largest.size()) << part.name;
        int compared = 0;
        // Every other layer: CGAL's exact offset is the slow half of this test.
        int n = 0;
        for (const auto &[k, loops] : largest) {
            if (n++ % 2)
                continue;
            SCOPED_TRACE(part.name + " layer " + std::to_string(k));
            const Clip::PathD loop = planePath(loops.front());
            CGAL::Polygon_2<K> polygon;
            for (std::size_t i = 0; i < loop.size(); ++i)
                if (i == 0 || loop[i] != loop[i - 1])
                    polygon.push_back(K::Point_2(loop[i].x, loop[i].y));
            // Float coordinates can make a loop that touches itself cross itself.
            if (!polygon.is_simple())
                continue;
            const double reference = outerArea(CGAL::approximated_offset_2(polygon, radius, 1e-5));
            ASSERT_EQ(envelopes.at(k).size(), 1u);
            const Clip::PathD envelope = planePath(envelopes.at(k).front());
            double perimeter = 0;
            for (std::size_t i = 0; i < envelope.size(); ++i) {
                const Clip::PointD &a = envelope[i], &b = envelope[(i + 1) % envelope.size()];
                perimeter += std::hypot(b.x - a.x, b.y - a.y);
            }
            const double ours = lc::signedArea(envelope);
            // Chords of the round joins stay within the arc tolerance inside the true arcs.
            EXPECT_NEAR(ours, reference, perimeter * (kArcTolerance + 1e-5) + 1e-4);
            EXPECT_LE(ours, reference + perimeter * 1e-5 + 1e-4);
            ++compared;
        }
        EXPECT_GE(compared, 2) << part.name;
    }
}

// Every vertex of each polygon against every edge of the other, in edge order, keeping the
// first strictly nearer: the plain search the indexed one must answer exactly.
fouraxis::BoundaryGap bruteClosest(const Clip::PathD &p, const Clip::PathD &q)
{
    fouraxis::BoundaryGap best{std::numeric_limits<double>::max(), {0, 0}, {0, 0}};
    auto nearest = [](const Clip::PointD &x, const Clip::PointD &a, const Clip::PointD &b) {
        const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
        if (l <= 1e-20)
            return a;
        const double t = std::clamp(((x.x - a.x) * dx + (x.y - a.y) * dy) / l, 0.0, 1.0);
        return Clip::PointD{a.x + t * dx, a.y + t * dy};
    };
    auto offer = [&](const Clip::PointD &onP, const Clip::PointD &onQ) {
        const double dx = onP.x - onQ.x, dy = onP.y - onQ.y, d = dx * dx + dy * dy;
        if (d < best.distanceSq)
            best = {d, onP, onQ};
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Clip::PointD &p0 = p[i], &p1 = p[(i + 1) % p.size()];
        for (std::size_t j = 0; j < q.size(); ++j) {
            const Clip::PointD &q0 = q[j], &q1 = q[(j + 1) % q.size()];
            offer(p0, nearest(p0, q0, q1));
            offer(p1, nearest(p1, q0, q1));
            offer(nearest(q0, p0, p1), q0);
            offer(nearest(q1, p0, p1), q1);
        }
    }
    return best;
}

TEST(LayerBoundariesOnParts, IndexedClosestPointsEqualThePlainSearch)
{
    if (parts().empty())
        GTEST_SKIP() << "occt-misc sample parts not installed";
    int pairs = 0;
    for (const Part &part : parts()) {
        int layer = 0;
        for (const auto &[k, input] : part.layers) {
            if (layer++ % 3)
                continue;
            const Clip::PathsD outer = lc::outerBoundaries(lc::orientAndUnion(planePaths(input)));
            for (std::size_t i = 0; i < outer.size(); ++i)
                for (std::size_t j = 0; j < outer.size(); ++j) {
                    if (i == j)
                        continue;
                    const fouraxis::BoundaryGap a =
                        fouraxis::closestBoundaryPoints(outer[i], outer[j]);
                    const fouraxis::BoundaryGap b = bruteClosest(outer[i], outer[j]);
                    ASSERT_EQ(a.distanceSq, b.distanceSq) << k << " " << i << " " << j;
                    ASSERT_EQ(a.onP, b.onP) << k << " " << i << " " << j;
                    ASSERT_EQ(a.onQ, b.onQ) << k << " " << i << " " << j;
                    ++pairs;
                }
        }
    }
    EXPECT_GT(pairs, 100);
}

ClipperLib::Paths toEngine(const Clip::PathsD &paths, double scale)
{
    ClipperLib::Paths out;
    for (const Clip::PathD &p : paths) {
        ClipperLib::Path q;
        for (const Clip::PointD &pt : p)
            q.emplace_back(ClipperLib::cInt(std::llround(pt.x * scale)),
                           ClipperLib::cInt(std::llround(pt.y * scale)));
        out.push_back(q);
    }
    return out;
}

double engineArea(const ClipperLib::Paths &paths, double scale)
{
    double s = 0;
    for (const ClipperLib::Path &p : paths)
        if (p.size() >= 3)
            s += ClipperLib::Area(p);
    return s / (scale * scale);
}

TEST(LayerBoundariesOnParts, AdapterCallsEqualClipperOneCalledDirectly)
{
    if (parts().empty())
        GTEST_SKIP() << "occt-misc sample parts not installed";
    // The adapter scales booleans by the power of two above 10^6 and offsets by 10^6.
    const double booleanScale = 1048576.0, offsetScale = 1e6;
    int layers = 0;
    for (const Part &part : parts()) {
        const LayerContourMap connected = fouraxis::connectLayerRegions(part.layers, kAxisX, 0.1);
        for (const auto &[k, input] : part.layers) {
            SCOPED_TRACE(part.name + " layer " + std::to_string(k));
            // The adapter repairs rings where they touch, which may move a split vertex by a
            // unit: equal means within a strip one unit (10^-6 mm) wide along the outline.
            auto unit = [](const Clip::PathsD &p) { return 1e-6 * perimeter(p) + 1e-12; };
            Clip::PathsD oriented = planePaths(input);
            for (Clip::PathD &p : oriented)
                if (lc::signedArea(p) < 0)
                    std::reverse(p.begin(), p.end());

            const Clip::PathsD united = lc::unionPolygons(oriented);
            ClipperLib::Clipper c;
            c.AddPaths(toEngine(oriented, booleanScale), ClipperLib::ptSubject, true);
            ClipperLib::Paths direct;
            ASSERT_TRUE(c.Execute(ClipperLib::ctUnion, direct, ClipperLib::pftNonZero,
                                  ClipperLib::pftNonZero));
            EXPECT_NEAR(absAreaSum(united), engineArea(direct, booleanScale), unit(united));

            const Clip::PathsD grown = lc::inflateRegions(united, 1.5);
            ClipperLib::ClipperOffset o(2.0, kArcTolerance * offsetScale);
            o.AddPaths(toEngine(united, offsetScale), ClipperLib::jtRound,
                       ClipperLib::etClosedPolygon);
            ClipperLib::Paths grownDirect;
            o.Execute(grownDirect, 1.5 * offsetScale);
            EXPECT_NEAR(absAreaSum(grown), engineArea(grownDirect, offsetScale), unit(grown));

            const Clip::PointD a = united.front().front(), b = united.back().back();
            const Clip::PathsD strip = lc::thickenSegment(a, b, 0.05);
            ClipperLib::ClipperOffset so(2.0, kArcTolerance * offsetScale);
            so.AddPaths(toEngine({{a, b}}, offsetScale), ClipperLib::jtRound,
                        ClipperLib::etOpenRound);
            ClipperLib::Paths stripDirect;
            so.Execute(stripDirect, 0.05 * offsetScale);
            EXPECT_NEAR(absAreaSum(strip), engineArea(stripDirect, offsetScale), unit(strip));

            // What the connection added to the section: the region less the input.
            const Clip::PathsD region = planePaths(connected.at(k));
            const Clip::PathsD added = Clip::Difference(region, united, Clip::FillRule::NonZero, 6);
            ClipperLib::Clipper dc;
            dc.AddPaths(toEngine(region, booleanScale), ClipperLib::ptSubject, true);
            dc.AddPaths(toEngine(united, booleanScale), ClipperLib::ptClip, true);
            ClipperLib::Paths addedDirect;
            ASSERT_TRUE(dc.Execute(ClipperLib::ctDifference, addedDirect, ClipperLib::pftNonZero,
                                   ClipperLib::pftNonZero));
            EXPECT_NEAR(absAreaSum(added), engineArea(addedDirect, booleanScale), unit(added));
            ++layers;
        }
    }
    EXPECT_GT(layers, 0);
}

} // namespace
