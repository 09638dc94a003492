#include "FourAxisFixtures.h"

#include <fouraxis/internal/SliceBounds.h>
#include <fouraxis/radial/internal/MeshSlicer.h>
#include <fouraxis/sections/LayeredSections.h>

#include <gtest/gtest.h>

#include <support/CgalSections.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using fouraxis::LevelContours;
using fouraxis::MeshSlicer;
using fouraxis::MeshTriangle;
using fouraxis::SlicePolyline;

double signedArea(const SlicePolyline &p)
{
    double s = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        s += double(p[i][0]) * p[i + 1][1] - double(p[i + 1][0]) * p[i][1];
    return s / 2;
}

std::vector<MeshTriangle> box(double x0, double y0, double z0, double x1, double y1, double z1,
                              bool inward = false)
{
    std::vector<MeshTriangle> out;
    const double lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
    fouraxistest::addBox(out, lo, hi);
    if (inward) {
        for (MeshTriangle &t : out)
            std::swap(t.corners[1], t.corners[2]);
    }
    return out;
}

// A prism about Z of `facets` sides, each side two triangles: a slice across it crosses
// both, a contour of two points per side.
std::vector<MeshTriangle> slenderPrism(int facets)
{
    std::vector<MeshTriangle> out;
    const auto at = [facets](int k, float z) {
        const double a = 2.0 * 3.14159265358979323846 * double(k % facets) / facets;
        return std::array<float, 3>{float(10.0 * std::cos(a)), float(10.0 * std::sin(a)), z};
    };
    for (int k = 0; k < facets; ++k) {
        const auto a0 = at(k, 0), a1 = at(k + 1, 0), b0 = at(k, 3), b1 = at(k + 1, 3);
        out.push_back({{a0, a1, b1}});
        out.push_back({{a0, b1, b0}});
    }
    return out;
}

// Offsetting a contour of points far closer than the offset grows with the square of their
// number: both slicers refuse a contour past the bound, and hand on one inside it.
TEST(MeshSlicer, ContoursPastTheBoundAreRefusedByBothSlicers)
{
    const int inside = int(fouraxis::kMostContourPoints / 4);
    // Twice the bound's points in one slice: the sections slicer drops some points that lie
    // on a line between their neighbours, but not half of them.
    const int past = int(fouraxis::kMostContourPoints);
    for (const auto &[facets, refused] : {std::pair{inside, false}, std::pair{past, true}}) {
        SCOPED_TRACE(facets);
        const std::vector<MeshTriangle> prism = slenderPrism(facets);
        const MeshSlicer slicer({0, 0, 1}, 1.0f, 1e-5f);
        const auto across = [&] {
            return fouraxis::sliceMeshLayers(prism, {0, 0, 1}, 1.0f, 1e-5f);
        };
        if (refused) {
            EXPECT_THROW(slicer.slice(prism), fouraxis::SliceContourTooLarge);
            EXPECT_THROW(across(), fouraxis::SliceContourTooLarge);
            continue;
        }
        const LevelContours levels = slicer.slice(prism);
        ASSERT_FALSE(levels.empty());
        EXPECT_GE(levels.begin()->second.front().size(), std::size_t(2 * facets));
        const auto sections = across();
        ASSERT_FALSE(sections.empty());
        EXPECT_GE(sections.begin()->second.front().size(), std::size_t(facets));
    }
}

TEST(MeshSlicer, LevelsStartOneSpacingUpAndNeverReachTheTop)
{
    const MeshSlicer slicer({0, 0, 1}, 1, 0.0001f);
    EXPECT_EQ(slicer.levelHeights(0, 5), (std::vector<float>{1, 2, 3, 4}));
    // Far from zero a running float sum drifts; every level here is zMin + (k + 1) spacing.
    const MeshSlicer fine({0, 0, 1}, 0.1f, 0.0001f);
    const std::vector<float> h = fine.levelHeights(1000, 1010);
    ASSERT_EQ(h.size(), 99u);
    for (std::size_t k = 0; k < h.size(); ++k)
        EXPECT_EQ(h[k], float(1000.0 + double(k + 1) * double(0.1f))) << k;
    // A spacing far below the height's resolution ends instead of stalling.
    EXPECT_THROW(MeshSlicer({0, 0, 1}, 0.0001f, 0.0001f).levelHeights(0, 1000),
                 std::invalid_argument);
    EXPECT_THROW(MeshSlicer({0, 0, 0}, 1, 0.0001f), std::invalid_argument);
}

TEST(MeshSlicer, NestedContoursAlternateTheirOrientation)
{
    // An outer box, a cavity in it and an island in the cavity: depths 0, 1, 2.
    std::vector<MeshTriangle> mesh = box(0, 0, 0, 10, 10, 3);
    for (const auto &b : {box(2, 2, 0.5, 8, 8, 2.5, true), box(4, 4, 1, 6, 6, 2)})
        mesh.insert(mesh.end(), b.begin(), b.end());
    const LevelContours levels = MeshSlicer({0, 0, 1}, 1.5f, 0.0001f).slice(mesh);
    ASSERT_EQ(levels.size(), 1u); // the plane at 1.5
    const auto &lines = levels.at(0);
    ASSERT_EQ(lines.size(), 3u);
    std::map<int, double> byArea;
    for (const SlicePolyline &l : lines) {
        EXPECT_EQ(l.front(), l.back());
        byArea[int(std::lround(std::fabs(signedArea(l))))] = signedArea(l);
    }
    EXPECT_GT(byArea.at(100), 0);
    EXPECT_LT(byArea.at(36), 0);
    EXPECT_GT(byArea.at(4), 0);
}

TEST(MeshSlicer, AnEdgeRingOnALevelStillGivesAClosedSection)
{
    // A 4 mm cube whose sides are split at z = 2, the one level of spacing 2: the section runs
    // along mesh edges lying in the plane, which only the triangles above it can give.
    std::vector<MeshTriangle> mesh;
    auto quad = [&mesh](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c,
                        std::array<float, 3> d) {
        mesh.push_back({{a, b, c}});
        mesh.push_back({{a, c, d}});
    };
    const float corners[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    for (int i = 0; i < 4; ++i) {
        const auto &p = corners[i];
        const auto &q = corners[(i + 1) % 4];
        for (float z0 : {0.0f, 2.0f})
            quad({p[0], p[1], z0}, {q[0], q[1], z0}, {q[0], q[1], z0 + 2}, {p[0], p[1], z0 + 2});
    }
    quad({0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0});
    quad({0, 0, 4}, {4, 0, 4}, {4, 4, 4}, {0, 4, 4});
    const LevelContours levels = MeshSlicer({0, 0, 1}, 2, 0.0001f).slice(mesh);
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_EQ(levels.at(0).size(), 1u);
    const SlicePolyline &square = levels.at(0)[0];
    EXPECT_EQ(square.front(), square.back());
    EXPECT_NEAR(signedArea(square), 16, 1e-3);
}

TEST(MeshSlicer, EitherSenseOfXSlicesAcrossX)
{
    for (float sense : {1.0f, -1.0f}) {
        const LevelContours levels =
            MeshSlicer({sense, 0, 0}, 1, 0.0001f).slice(box(0, 0, 0, 4, 2, 3));
        ASSERT_EQ(levels.size(), 3u) << sense;
        for (const auto &[k, lines] : levels) {
            ASSERT_EQ(lines.size(), 1u);
            for (const auto &p : lines[0])
                EXPECT_NEAR(p[0], sense > 0 ? float(k + 1) : float(3 - k), 1e-4);
        }
    }
}

TEST(MeshSlicer, DegenerateOrFlatInputGivesNothing)
{
    const MeshSlicer slicer({0, 0, 1}, 1, 0.0001f);
    EXPECT_TRUE(slicer.slice({}).empty());
    EXPECT_TRUE(slicer.slice({{{{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}}}}).empty());
    EXPECT_TRUE(slicer.slice({{{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}}).empty());
}

using CgalLine = fenrik::test::CgalSections::Polyline;

struct RealPart
{
    const char *file;
    float spacing;
};

class MeshSlicerOnRealParts : public ::testing::TestWithParam<RealPart>
{
};

// Closed packaged parts sliced along their X: every polyline is closed (no crack left by two
// triangles disagreeing on a shared edge's crossing), and each level's even-odd area equals
// CGAL's slicer's at the same plane.
TEST_P(MeshSlicerOnRealParts, ClosedSectionsMatchCgal)
{
    const auto mesh = fouraxistest::packagedStl(GetParam().file);
    if (!mesh)
        GTEST_SKIP() << GetParam().file << " is not installed (occt-misc)";
    std::vector<std::array<float, 3>> corners;
    float lowX = 1e30f, highX = -1e30f;
    for (const MeshTriangle &t : *mesh) {
        for (std::size_t c = 0; c < 3; ++c) {
            corners.push_back(t.corners[c]);
            lowX = std::min(lowX, t.corners[c][0]);
            highX = std::max(highX, t.corners[c][0]);
        }
    }
    const fenrik::test::CgalSections cgalSlicer(corners);

    const MeshSlicer slicer({1, 0, 0}, GetParam().spacing, 0.0001f);
    const LevelContours levels = slicer.slice(*mesh);
    const std::vector<float> heights = slicer.levelHeights(lowX, highX);
    ASSERT_FALSE(levels.empty());
    for (std::size_t k = 0; k < heights.size(); ++k) {
        // Ours in the slice plane (y, z) for +X; CGAL's loops in (y, z), even-odd.
        double ours = 0;
        const auto found = levels.find(std::int32_t(k));
        if (found != levels.end()) {
            for (const SlicePolyline &l : found->second) {
                ASSERT_GT(l.size(), 3u);
                ASSERT_EQ(l.front(), l.back()) << "open section at level " << k;
                double s = 0;
                for (std::size_t i = 0; i + 1 < l.size(); ++i)
                    s += double(l[i][1]) * l[i + 1][2] - double(l[i + 1][1]) * l[i][2];
                ours += s / 2;
            }
        }
        const std::vector<CgalLine> lines = cgalSlicer(1, 0, 0, -double(heights[k]));
        double reference = 0;
        for (const CgalLine &l : lines) {
            double s = 0;
            for (std::size_t i = 0; i + 1 < l.size(); ++i)
                s += l[i][1] * l[i + 1][2] - l[i + 1][1] * l[i][2];
            int depth = 0;
            for (const CgalLine &o : lines) {
                if (&o == &l)
                    continue;
                bool in = false;
                const auto &p = l.front();
                for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
                    if ((o[i][2] > p[2]) != (o[j][2] > p[2]) &&
                        p[1] <
                            (o[j][1] - o[i][1]) * (p[2] - o[i][2]) / (o[j][2] - o[i][2]) + o[i][1])
                        in = !in;
                }
                depth += in;
            }
            reference += (depth % 2 ? -1 : 1) * std::fabs(s / 2);
        }
        EXPECT_NEAR(ours, reference, 1e-3 * std::max(1.0, std::fabs(reference))) << "level " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Packaged, MeshSlicerOnRealParts,
    ::testing::Values(RealPart{"/usr/share/opencascade/data/stl/sh1.stl", 2.37f},
                      RealPart{"/usr/share/opencascade/data/stl/shape.stl", 7.31f},
                      RealPart{"/usr/share/opencascade/data/stl/TR12J_OCC.stl", 21.7f}),
    [](const auto &info) {
        const std::string f = info.param.file;
        if (f.find("sh1") != std::string::npos)
            return std::string("Sh1");
        return f.find("TR12J") != std::string::npos ? std::string("Tr12j") : std::string("Shape");
    });

} // namespace
