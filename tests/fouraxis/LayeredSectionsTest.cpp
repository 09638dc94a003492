/*
 * Tests the cutting of triangle meshes into stacked outlines, and the polygon union that joins one
 * layer's rings. Simple solids come first, so that plane positions and areas can be worked out by
 * hand; then a damaged sphere compares exact and fallback outlines, and an installed part is
 * measured against CGAL. The area checks reduce a layer to a signed sum in the two coordinates
 * that span the cutting plane. The union tests need no mesh: they build integer rings, send them
 * through the fast and the strict run, and compare the two trees as text.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/internal/SectionFrame.h>
#include <fouraxis/sections/LayeredSections.h>

#include <gtest/gtest.h>

#include <support/CgalSections.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

using fouraxis::LayerContourMap;
using fouraxis::MeshTriangle;
using fouraxis::SectionLoop;
using fouraxis::sliceMeshLayers;

// Signed area of a closed loop in two of its coordinates.
double area(const SectionLoop &loop, int a, int b)
{
    double s = 0;
    // The loop must repeat its first point at the end: the pairs stop at the last point and no
    // closing edge is added here.
    for (std::size_t i = 0; i + 1 < loop.size(); ++i)
        s += double(loop[i][std::size_t(a)]) * loop[i + 1][std::size_t(b)] -
             double(loop[i + 1][std::size_t(a)]) * loop[i][std::size_t(b)];
    // Positive for a loop that runs counter-clockwise with axis a to the right and b up, negative
    // for a clockwise one.
    return s / 2;
}

// Adds the areas with their signs, so a loop wound against the others is subtracted instead of
// added.
double layerArea(const std::vector<SectionLoop> &loops, int a, int b)
{
    double s = 0;
    for (const SectionLoop &l : loops)
        s += area(l, a, b);
    return s;
}

std::vector<MeshTriangle> box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    std::vector<MeshTriangle> out;
    const double lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    fouraxistest::addBox(out, lo, hi);
    return out;
}

TEST(LayeredSections, ClosedBoxGivesOneSquarePerLayerBelowTheTop)
{
    // The box is 5 high and cut every 1, so key 0 is the plane at z = 1 and key 3 the one at z =
    // 4.
    const LayerContourMap layers = sliceMeshLayers(box(0, 0, 0, 4, 3, 5), {0, 0, 1}, 1, 0.00001f);
    ASSERT_EQ(layers.size(), 4u); // planes at 1, 2, 3, 4; none at the top
    for (const auto &[k, loops] : layers) {
        ASSERT_EQ(loops.size(), 1u);
        // Compared with its sign: 4 x 3 = 12 holds only if the loop runs counter-clockwise seen
        // from +Z.
        EXPECT_NEAR(area(loops[0], 0, 1), 12, 1e-5);
        EXPECT_NEAR(loops[0][0][2], float(k + 1), 1e-6);
        EXPECT_EQ(loops[0].front(), loops[0].back());
    }
    // The offset moves the first plane.
    const LayerContourMap shifted =
        sliceMeshLayers(box(0, 0, 0, 4, 3, 5), {0, 0, 1}, 1, 0.00001f, nullptr, false, 0.5f);
    // The first plane moves to 0 + 1 + 0.5 = 1.5. The keys still start at 0, as at() would throw
    // otherwise.
    EXPECT_NEAR(shifted.at(0)[0][0][2], 1.5f, 1e-6);
}

TEST(LayeredSections, AlongEitherSenseOfXTheOutlinesLieInPlanesOfConstantX)
{
    for (float sense : {1.0f, -1.0f}) {
        const LayerContourMap layers =
            sliceMeshLayers(box(0, 0, 0, 5, 2, 3), {sense, 0, 0}, 1, 0.00001f);
        ASSERT_EQ(layers.size(), 4u) << sense;
        for (const auto &[k, loops] : layers) {
            ASSERT_EQ(loops.size(), 1u);
            for (const auto &p : loops[0]) {
                ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
                // Layers are counted along the slicing direction. With +X key 0 lies at x = 1;
                // with -X counting starts at the face x = 5, so key 0 lies at 4 and key 3 at 1.
                EXPECT_NEAR(p[0], sense > 0 ? float(k + 1) : float(4 - k), 1e-5);
            }
            // The section is 2 x 3 = 6 in (y, z). Only its magnitude is checked, so this test does
            // not fix the winding for either sense.
            EXPECT_NEAR(std::fabs(area(loops[0], 1, 2)), 6, 1e-5);
        }
    }
}

TEST(LayeredSections, AThroughHoleIsFilled)
{
    // A square ring: four boxes round a 2 x 2 hole.
    std::vector<MeshTriangle> ring;
    // The first two boxes span the full width and the other two fill in between them, so they meet
    // face to face without overlapping. The material alone covers 36 - 4 = 32 per layer; an area
    // of 36 means the hole was filled.
    for (const auto &b : {box(0, 0, 0, 6, 2, 3), box(0, 4, 0, 6, 6, 3), box(0, 2, 0, 2, 4, 3),
                          box(4, 2, 0, 6, 4, 3)})
        ring.insert(ring.end(), b.begin(), b.end());
    const LayerContourMap layers = sliceMeshLayers(ring, {0, 0, 1}, 1, 0.00001f);
    // An empty map would let the loop below pass without checking anything.
    ASSERT_FALSE(layers.empty());
    for (const auto &[k, loops] : layers)
        EXPECT_NEAR(layerArea(loops, 0, 1), 36, 1e-4) << k;
}

TEST(LayeredSections, RefusesADirectionWithoutAFrame)
{
    // A zero vector cannot be normalised into a slicing axis and is reported by an exception,
    // whereas an empty mesh and a zero step simply give no layers.
    EXPECT_THROW(sliceMeshLayers(box(0, 0, 0, 1, 1, 1), {0, 0, 0}, 1, 0.00001f),
                 std::invalid_argument);
    EXPECT_TRUE(sliceMeshLayers({}, {0, 0, 1}, 1, 0.00001f).empty());
    EXPECT_TRUE(sliceMeshLayers(box(0, 0, 0, 1, 1, 1), {0, 0, 1}, 0, 0.00001f).empty());
}

// A UV sphere of radius 5 about the origin.
std::vector<MeshTriangle> sphere(int slices, int stacks)
{
    const double pi = 3.14159265358979323846;
    // Row j climbs from z = -5 at j = 0 to z = 5 at j = stacks. Column i turns counter-clockwise
    // seen from +Z, and i = slices comes round to the first column again.
    auto at = [&](int i, int j) {
        const double theta = 2 * pi * i / slices, phi = pi * j / stacks;
        return std::array<float, 3>{float(5 * std::sin(phi) * std::cos(theta)),
                                    float(5 * std::sin(phi) * std::sin(theta)),
                                    float(-5 * std::cos(phi))};
    };
    std::vector<MeshTriangle> out;
    for (int j = 0; j < stacks; ++j) {
        for (int i = 0; i < slices; ++i) {
            // Each cell is split along the diagonal from at(i, j) to at(i + 1, j + 1), both halves
            // wound to face outwards. In the first row two corners of this half fall on the pole,
            // so it would have no area; the last row drops the other half for the same reason.
            // With 48 x 24 cells that leaves 2304 - 96 = 2208 triangles.
            if (j > 0)
                out.push_back({{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            if (j + 1 < stacks)
                out.push_back({{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    }
    return out;
}

TEST(LayeredSections, SlabFallbackNeverCutsIntoABrokenSection)
{
    const std::vector<MeshTriangle> whole = sphere(48, 24);
    // Every section loses a run of its edges where a narrow wedge of triangles (about 1.3 mm
    // at the equator, inside the raster's 1.5 mm closing) is missing.
    std::vector<MeshTriangle> broken;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const auto &c = whole[i].corners[0];
        // Both triangles of a cell start at its at(i, j) corner, so testing corner 0 removes or
        // keeps a cell as a whole. The x > 0 part confines the damage to one side; without it the
        // sphere would open at -X too.
        if (!(c[0] > 0 && std::fabs(c[1]) < 0.5f))
            broken.push_back(whole[i]);
    }
    const LayerContourMap intact = sliceMeshLayers(whole, {0, 0, 1}, 1, 0.00001f);
    const LayerContourMap exact = sliceMeshLayers(broken, {0, 0, 1}, 1, 0.00001f);
    // The last argument switches the fallback on. The mesh and the other settings equal those of
    // the exact run, so the two results differ through this flag alone.
    const LayerContourMap slab = sliceMeshLayers(broken, {0, 0, 1}, 1, 0.00001f, nullptr, true);
    ASSERT_EQ(slab.size(), intact.size());
    bool lost = false;
    for (const auto &[k, loops] : intact) {
        // The reference is the section of the intact faceted mesh, which is a little smaller than
        // a true circle of that height.
        const double full = layerArea(loops, 0, 1);
        // The raster outline holds the whole section: it never cuts into material.
        EXPECT_GE(layerArea(slab.at(k), 0, 1), full) << "layer " << k;
        // Without it the bridged or force-closed loops may cut across; they never add.
        const double without = exact.count(k) ? layerArea(exact.at(k), 0, 1) : 0;
        EXPECT_LE(without, full + 1e-3) << "layer " << k;
        // A layer absent from the exact result counts as area 0, hence as lost. The margin of 1
        // keeps rounding from passing for lost material.
        lost = lost || without < full - 1;
    }
    // The case the fallback is for: some exact section lost material to a closing chord.
    EXPECT_TRUE(lost);
}

using CgalLine = fenrik::test::CgalSections::Polyline;

// The filled area of CGAL's section polylines in (y, z): the outermost closed loops.
double cgalFilledArea(const std::vector<CgalLine> &lines)
{
    // Takes the magnitude, so it does not matter which way round a polyline runs.
    auto yzArea = [](const CgalLine &l) {
        double s = 0;
        for (std::size_t i = 0; i + 1 < l.size(); ++i)
            s += l[i][1] * l[i + 1][2] - l[i + 1][1] * l[i][2];
        return std::fabs(s / 2);
    };
    // Even-odd test: each edge crossed by the ray from p towards +y flips the answer, so an odd
    // number of crossings means inside.
    auto inside = [](const fenrik::test::CgalSections::Point &p, const CgalLine &l) {
        bool in = false;
        for (std::size_t i = 0, j = l.size() - 1; i < l.size(); j = i++) {
            // The first condition holds only when the edge's ends lie at different z, which keeps
            // the division below from dividing by zero. It also skips the edge of no length that
            // the repeated closing point makes.
            if ((l[i][2] > p[2]) != (l[j][2] > p[2]) &&
                p[1] < (l[j][1] - l[i][1]) * (p[2] - l[i][2]) / (l[j][2] - l[i][2]) + l[i][1])
                in = !in;
        }
        return in;
    };
    double total = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool outer = true;
        // One point per loop decides, which is enough as long as the loops do not cross. Loops
        // inside another are left out rather than subtracted, so holes count as filled, as they do
        // in the sliced layers.
        for (std::size_t j = 0; j < lines.size() && outer; ++j)
            outer = i == j || !inside(lines[i].front(), lines[j]);
        if (outer)
            total += yzArea(lines[i]);
    }
    return total;
}

// The packaged sh1 shaft cut across its axis (mesh X) every 3 mm: each layer's filled area is
// CGAL's slicer's at the same plane.
TEST(LayeredSections, RealShaftMatchesCgalPlaneByPlane)
{
    const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
    if (!mesh)
        GTEST_SKIP() << "sh1.stl is not installed (occt-misc)";
    std::vector<std::array<float, 3>> corners;
    float lowX = 1e30f, highX = -1e30f;
    for (const MeshTriangle &t : *mesh) {
        for (std::size_t c = 0; c < 3; ++c) {
            corners.push_back(t.corners[c]);
            lowX = std::min(lowX, t.corners[c][0]);
            highX = std::max(highX, t.corners[c][0]);
        }
    }
    const fenrik::test::CgalSections slicer(corners);

    const float step = 3;
    const LayerContourMap layers = sliceMeshLayers(*mesh, {1, 0, 0}, step, 0.00001f);
    ASSERT_FALSE(layers.empty());
    int compared = 0;
    for (std::int32_t k = 0;; ++k) {
        // Computed from k instead of by repeated adding, so rounding does not pile up along the
        // shaft. The first plane lies one step above the low end, as for the box.
        const float x = lowX + step + float(k) * step;
        if (!(x < highX))
            break;
        // The four numbers are the coefficients of ax + by + cz + d = 0, so d = -x gives the plane
        // at X = x.
        const std::vector<CgalLine> lines = slicer(1, 0, 0, -double(x));
        const double reference = cgalFilledArea(lines);
        const auto found = layers.find(k);
        // A missing layer counts as 0 and passes only where CGAL finds next to nothing as well.
        // The sign is kept, so a reversed outline fails.
        const double ours = found == layers.end() ? 0 : layerArea(found->second, 1, 2);
        // The tolerance is relative with a floor: 0.05 for a section of 500, and 1e-4 for anything
        // below 1.
        EXPECT_NEAR(ours, reference, 1e-4 * std::max(1.0, reference)) << "plane x = " << x;
        ++compared;
    }
    // Guards against a mesh so short that hardly any plane was compared.
    EXPECT_GT(compared, 10);
}

// A layer's loops are united without the engine's quadratic split pass when nothing in the
// result touches: the rings, their order, holes and nesting must be those of the strict run,
// on outlines that touch, cross, repeat points and nest as well as on plain ones.
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Runs counter-clockwise and does not repeat its first point, because Clipper closes rings by
// itself. The phase chooses the starting point: with centre 2r, r = 15e6 and phase pi, the ring
// begins at (15000000, 0), which is also the first point of the circle about the origin.
Path fineCircle(double cx, double cy, double r, int points, double phase = 0)
{
    Path p;
    for (int i = 0; i < points; ++i) {
        const double a = phase + 2 * 3.14159265358979323846 * i / points;
        p.emplace_back(ClipperLib::cInt(std::llround(cx + r * std::cos(a))),
                       ClipperLib::cInt(std::llround(cy + r * std::sin(a))));
    }
    return p;
}

std::string treeText(const ClipperLib::PolyTree &tree)
{
    std::map<const ClipperLib::PolyNode *, int> index;
    std::string out;
    int n = 0;
    for (ClipperLib::PolyNode *node = tree.GetFirst(); node; node = node->GetNext()) {
        index[node] = n++;
        // GetNext visits a parent before its children, so the parent already has its number. The
        // tree's root is never visited and therefore shows as -1.
        const auto parent = index.find(node->Parent);
        out += "ring " + std::to_string(parent == index.end() ? -1 : parent->second) +
               (node->IsHole() ? " hole" : " outer") + ":";
        // Points are written from the ring's stored start, so even the same ring begun at another
        // point counts as a difference.
        for (const IntPoint &p : node->Contour)
            out += " " + std::to_string(p.X) + "," + std::to_string(p.Y);
        out += "\n";
    }
    return out;
}

void expectSameAsStrict(const Paths &paths, const std::string &what)
{
    ClipperLib::PolyTree fast, strict;
    // A failed ASSERT leaves only this helper; the caller goes on with its next case.
    ASSERT_TRUE(fouraxis::detail::uniteSectionOutlines(paths, fast)) << what;
    ASSERT_TRUE(fouraxis::detail::uniteSectionOutlines(paths, strict, true)) << what;
    EXPECT_EQ(treeText(fast), treeText(strict)) << what;
    // Two empty trees would agree as well, so some ring has to come out.
    EXPECT_GT(fast.Total(), 0) << what;
}

TEST(SectionOutlineUnion, MatchesTheStrictRunOnOutlinesThatTouchCrossAndNest)
{
    const double r = 15e6;
    Path eight = fineCircle(0, 0, r, 1500);
    {
        // One ring through the same point twice: the strict run splits it there.
        Path other = fineCircle(2 * r, 0, r, 1500, 3.14159265358979323846);
        // Both circles start at (15000000, 0), so the joined ring holds that point at index 0 and
        // again at index 1500.
        eight.insert(eight.end(), other.begin(), other.end());
    }
    Path square;
    // Each side stops one step short, here at 19950000, and the next side supplies the corner, so
    // no point is repeated.
    for (int i = 0; i < 800; ++i)
        square.emplace_back(-20000000 + 50000 * i, -20000000);
    for (int i = 0; i < 800; ++i)
        square.emplace_back(20000000, -20000000 + 50000 * i);
    for (int i = 0; i < 800; ++i)
        square.emplace_back(20000000 - 50000 * i, 20000000);
    for (int i = 0; i < 800; ++i)
        square.emplace_back(-20000000, 20000000 - 50000 * i);
    // A second square whose side lies along the first's, its corners on the first's edges.
    Path beside;
    // The square's vertices lie at multiples of 50000 and these at odd multiples of 25000, so each
    // falls halfway along one of the square's edges.
    for (int i = 0; i <= 600; ++i)
        beside.emplace_back(20000000, -15025000 + 50000 * i);
    beside.emplace_back(30000000, 15000000);
    beside.emplace_back(30000000, -15025000);
    Path hole = fineCircle(0, 0, r / 3, 900);
    // Reversed to run clockwise, against the circle around it and the island inside it.
    std::reverse(hole.begin(), hole.end());

    const std::vector<std::pair<std::string, Paths>> cases = {
        {"one fine circle", {fineCircle(0, 0, r, 3000)}},
        {"two circles meeting at one point",
         {fineCircle(0, 0, r, 1500), fineCircle(2 * r, 0, r, 1500, 3.14159265358979323846)}},
        {"a ring through one point twice", {eight}},
        {"overlapping circles", {fineCircle(0, 0, r, 1200), fineCircle(r, 0, r, 1300, 0.1)}},
        {"a circle inside a circle", {fineCircle(0, 0, r, 1200), fineCircle(0, 0, r / 2, 700)}},
        {"a hole and an island in it",
         {fineCircle(0, 0, r, 1200), hole, fineCircle(0, 0, r / 6, 600)}},
        {"squares sharing part of a side", {square, beside}},
        {"a vertex on another ring's edge",
         {square, fineCircle(20000000 + 5e6, 0, 5e6, 800, 3.14159265358979323846)}},
        {"the same circle twice", {fineCircle(0, 0, r, 1000), fineCircle(0, 0, r, 1000)}},
    };
    for (const auto &[what, paths] : cases)
        expectSameAsStrict(paths, what);
}

TEST(SectionOutlineUnion, MatchesTheStrictRunOnRandomTangles)
{
    // Star-shaped and wildly self-crossing loops, on grids from coarse (points repeat, edges
    // run through other rings' vertices) to fine.
    fouraxistest::Seeded random(17);
    for (int round = 0; round < 40; ++round) {
        Paths paths;
        const int rings = 1 + round % 3;
        for (int k = 0; k < rings; ++k) {
            const int points = 200 + int(random.uniform(0, 600));
            const double cx = random.uniform(-3, 3), cy = random.uniform(-3, 3);
            // Even rounds vary the radius by up to 60 percent, odd ones by 5 percent.
            const double wild = round % 2 ? 0.05 : 0.6;
            Path p;
            for (int i = 0; i < points; ++i) {
                const double a = 2 * 3.14159265358979323846 * i / points;
                const double rr = 10 * (1 + random.uniform(-wild, wild));
                // The grid cell is 1, about 0.03, 0.001 or 0.00003, in turn. At cell 1 a ring of
                // radius 10 has only some 60 cells round it for at least 200 points, so many
                // points coincide.
                const double snap = std::pow(10.0, -double(round % 4) * 1.5);
                p.emplace_back(ClipperLib::cInt(std::llround((cx + rr * std::cos(a)) / snap)),
                               ClipperLib::cInt(std::llround((cy + rr * std::sin(a)) / snap)));
            }
            paths.push_back(p);
        }
        expectSameAsStrict(paths, "round " + std::to_string(round));
    }
}

} // namespace
