// Projected silhouettes of generated and installed meshes against an independent union of
// all projected triangles by CGAL, on the same 1e-4 mm lattice.

#include "ExactTriangleUnion.h"
#include "MeshShapes.h"
#include "SampleParts.h"

#include <geometry/Clipper.h>
#include <geometry/GeometryError.h>
#include <geometry/mesh/GeometryHelper.h>
#include <platform/Job.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace GeometryTest;

// Lattice units per millimetre. Lengths scale by it once and areas twice: 200 mm² is 2e10 square
// units, which is why areas below are multiplied by kLattice * kLattice before they meet the
// union's.
constexpr double kLattice = 10000.0;

// The triangles as the silhouette sees them, each corner on the lattice (in lattice units).
std::vector<std::array<Clip::PointD, 3>> latticeTriangles(const TriangleMesh &mesh,
                                                          const glm::vec3 &direction)
{
    const ProjectionBasis basis = GeometryHelper::projectionBasis(direction);
    std::vector<std::array<Clip::PointD, 3>> out;
    for (const TriangleMesh::Triangle &t : mesh.triangles) {
        std::array<Clip::PointD, 3> tri;
        // Corners are rounded here, before the union, so its area is that of the rounded
        // triangles: 1.23456 mm becomes 12346 units.
        for (std::size_t k = 0; k < 3; ++k) {
            const glm::dvec2 p = GeometryHelper::projectPoint(basis, mesh.vertices[t[k]]);
            tri[k] = {std::round(p.x * kLattice), std::round(p.y * kLattice)};
        }
        // Nothing is filtered out: triangles seen from behind and those seen edge-on, which
        // collapse to a line, go in too, so the union has to cope with either winding and with
        // zero area.
        out.push_back(tri);
    }
    return out;
}

// Two parallel lists: depths[i] is the nesting depth of paths[i]. Even depths are filled outlines,
// islands included, and odd depths are holes.
struct Silhouette
{
    Clip::PathsD paths;
    std::vector<std::int32_t> depths;
};

// Passes no job, so nothing is reported or cancelled through this helper. Tests that compare
// thread counts pass the count themselves; the rest keep 0.
Silhouette silhouette(const TriangleMesh &mesh, const glm::vec3 &direction, int threads = 0)
{
    Silhouette s;
    s.paths = GeometryHelper::projectSilhouette(mesh, direction, &s.depths, nullptr, threads);
    return s;
}

// Region area of the paths, checking that even depths run counter-clockwise and odd ones
// clockwise, so that the signed sum is the area.
double regionAreaByDepth(const Silhouette &s)
{
    EXPECT_EQ(s.paths.size(), s.depths.size());
    double sum = 0.0;
    // Bounded by both sizes because the EXPECT_EQ above does not end the function when they
    // differ.
    for (std::size_t i = 0; i < s.paths.size() && i < s.depths.size(); ++i) {
        const double a = Clip::Area(s.paths[i]);
        // A hole's area comes out negative and so subtracts itself. A flat torus of radii 10 and 3
        // gives roughly 531 for the outline and -154 for the hole, 377 mm² in all. A path of zero
        // area fails here if its depth is even.
        EXPECT_EQ(a > 0.0, s.depths[i] % 2 == 0) << "path " << i << " depth " << s.depths[i];
        sum += a;
    }
    return sum;
}

// Counts the holes when holes is true and the filled outlines otherwise. Depths 0, 1, 2 give one
// hole and two outlines, since an island counts as an outline of its own.
std::size_t countDepth(const Silhouette &s, bool holes)
{
    return static_cast<std::size_t>(std::count_if(s.depths.begin(), s.depths.end(),
                                                  [&](int d) { return (d % 2 == 1) == holes; }));
}

TEST(ProjectionBasis, BuildsARightHandedFrameAroundTheDirection)
{
    struct Case
    {
        glm::vec3 direction;
        glm::dvec3 u;
        glm::dvec3 v;
    };
    // The axes are pinned exactly because projected coordinates depend on them. Looking down, u
    // flips to -x while v stays y, which keeps u × v equal to the direction; the last case shows
    // that the direction's length does not matter.
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{0, 0, 7}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << " " << c.direction.y << " "
                                        << c.direction.z);
        const ProjectionBasis b = GeometryHelper::projectionBasis(c.direction);
        EXPECT_NEAR(glm::length(b.u - c.u), 0.0, 1e-15);
        EXPECT_NEAR(glm::length(b.v - c.v), 0.0, 1e-15);
    }
    // The fixed seed keeps the directions the same from run to run. The checks below hold for
    // every non-zero direction, so it does not matter in which order the compiler evaluates the
    // three draws.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    for (int i = 0; i < 100; ++i) {
        const glm::vec3 d(coordinate(random), coordinate(random), coordinate(random));
        const ProjectionBasis b = GeometryHelper::projectionBasis(d);
        // The cross product settles handedness and puts both axes at right angles to the
        // direction; the dot product then puts them at right angles to one another.
        EXPECT_NEAR(glm::length(glm::cross(b.u, b.v) - b.direction), 0.0, 1e-12);
        EXPECT_NEAR(glm::dot(b.u, b.v), 0.0, 1e-12);
        // The direction is widened to double before it is normalized: a float result would be off
        // by about 1e-7, far past this tolerance.
        EXPECT_NEAR(glm::length(b.direction - glm::normalize(glm::dvec3(d))), 0.0, 1e-12);
    }
    // For +y the axes are u = -x and v = +z, so (2, 3, 4) lands on (-2, 4), and the 3 along the
    // direction drops out.
    const glm::dvec2 p = GeometryHelper::projectPoint(
        GeometryHelper::projectionBasis({0, 1, 0}), {2.0f, 3.0f, 4.0f});
    EXPECT_EQ(p, glm::dvec2(-2.0, 4.0));
}

TEST(ProjectSilhouette, RefusesAZeroDirectionOnlyWhenThereIsSomethingToProject)
{
    // Holds a stale value beforehand, so that finding it empty proves the call cleared it. An
    // empty mesh returns before its zero direction can matter.
    std::vector<std::int32_t> depths{7};
    EXPECT_TRUE(GeometryHelper::projectSilhouette(TriangleMesh{}, {0, 0, 0}, &depths).empty());
    EXPECT_TRUE(depths.empty());

    depths = {7};
    try {
        GeometryHelper::projectSilhouette(boxMesh({0, 0, 0}, {1, 1, 1}), {0, 0, 0}, &depths);
        ADD_FAILURE() << "a zero direction was taken";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "projection_dir must be non-zero.");
    }
    // The output is cleared even when the call throws, so a caller that catches the exception does
    // not see depths left from an earlier call.
    EXPECT_TRUE(depths.empty());
    // NaN compares unequal to zero, so a plain test for a zero length would let this direction
    // through.
    EXPECT_THROW(GeometryHelper::projectionBasis({std::nanf(""), 0, 1}), std::invalid_argument);
}

// A box seen along a face normal is one rectangle: the side faces, seen edge-on, add nothing.
TEST(ProjectSilhouette, BoxAlongItsFaceNormalIsItsFace)
{
    const TriangleMesh box = boxMesh({0, 0, 0}, {20, 10, 5});
    Silhouette top = silhouette(box, {0, 0, 1});
    ASSERT_EQ(top.paths.size(), 1u);
    EXPECT_EQ(top.depths, std::vector<std::int32_t>{0});
    EXPECT_EQ(Clip::Area(top.paths[0]), 200.0);
    Clip::PathD corners = top.paths[0];
    // Sorted by x, then y, because the test does not fix which corner the outline starts from; the
    // corner values themselves must match exactly.
    std::sort(corners.begin(), corners.end(),
              [](const auto &a, const auto &b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    EXPECT_EQ(corners, (Clip::PathD{{0, 0}, {0, 10}, {20, 0}, {20, 10}}));

    // From below u runs along -x.
    Silhouette bottom = silhouette(box, {0, 0, -1});
    ASSERT_EQ(bottom.paths.size(), 1u);
    // The area stays positive from below: the outline runs counter-clockwise in the view's own
    // axes, not in the model's.
    EXPECT_EQ(Clip::Area(bottom.paths[0]), 200.0);
    for (const Clip::PointD &p : bottom.paths[0])
        EXPECT_TRUE(p.x == 0.0 || p.x == -20.0);
}

// A mesh, a view direction and the rings expected of it, counted by hand; outers includes islands
// inside holes.
struct ShapeCase
{
    const char *name;
    TriangleMesh mesh;
    glm::vec3 direction;
    std::size_t outers;
    std::size_t holes;
};

TriangleMesh twoParts()
{
    // The box ends at x = 5 and the sphere begins at 20 - 4 = 16, so the two outlines cannot touch
    // when seen along z.
    TriangleMesh mesh = boxMesh({0, 0, 0}, {5, 5, 5});
    appendMesh(mesh, sphereMesh({20, 3, 1}, 4.0f, 40, 20));
    return mesh;
}

TriangleMesh torusOverSphere()
{
    // The hole has radius 20 - 4 = 16, which leaves a clear ring around the sphere of radius 6.
    TriangleMesh mesh = torusMesh({0, 0, 0}, 20.0f, 4.0f, 96, 24);
    appendMesh(mesh, sphereMesh({0, 0, 0}, 6.0f, 64, 32)); // an island in the torus's hole
    return mesh;
}

// Every shape against the independent union: the same area within 1e-6, the same outer rings
// and holes, and the same answer on one thread and on four.
TEST(ProjectSilhouette, MatchesAnIndependentUnionOfAllTriangles)
{
    // From the side the near and far parts of the ring cover the hole, so there is none to find.
    // The slanted view is about 20° off the axis, too little to close it.
    const ShapeCase cases[] = {
        {"torus lying flat", torusMesh({1, 2, 3}, 10.0f, 3.0f, 48, 16), {0, 0, 1}, 1, 1},
        {"torus seen from the side", torusMesh({0, 0, 0}, 10.0f, 3.0f, 48, 16), {0, 1, 0}, 1,
         0},
        {"torus seen at a slant", torusMesh({0, 0, 0}, 10.0f, 3.0f, 48, 16), {0.3f, 0.2f, 1},
         1, 1},
        {"two separate parts", twoParts(), {0, 0, 1}, 2, 0},
        {"island in a hole", torusOverSphere(), {0, 0, 1}, 2, 1},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const RegionSummary expected = exactTriangleUnion(latticeTriangles(c.mesh, c.direction));
        const Silhouette one = silhouette(c.mesh, c.direction, 1);
        const Silhouette four = silhouette(c.mesh, c.direction, 4);
        // Compared exactly, including the order of the paths and the point each starts from: the
        // number of threads must not show in the result.
        EXPECT_EQ(one.paths, four.paths);
        EXPECT_EQ(one.depths, four.depths);
        const double area = regionAreaByDepth(one) * kLattice * kLattice;
        EXPECT_NEAR(area, expected.area, 1e-6 * expected.area);
        EXPECT_EQ(countDepth(one, false), expected.outers);
        EXPECT_EQ(countDepth(one, true), expected.holes);
        // Counted against the table as well as the union, so that a mistake shared by both
        // computations would still show.
        EXPECT_EQ(countDepth(one, false), c.outers);
        EXPECT_EQ(countDepth(one, true), c.holes);
    }
}

// The island inside the torus's hole sits at depth 2, the hole at 1.
TEST(ProjectSilhouette, DepthsFollowNesting)
{
    const Silhouette s = silhouette(torusOverSphere(), {0, 0, 1});
    std::vector<std::int32_t> depths = s.depths;
    // Only the set of depths is tested, not the order in which the paths come out.
    std::sort(depths.begin(), depths.end());
    EXPECT_EQ(depths, (std::vector<std::int32_t>{0, 1, 2}));
}

// Many small triangles scattered over the plane, with large ones across them, so the quadtree
// splits and triangles reach beyond the leaves that hold them.
TEST(ProjectSilhouette, MergesAcrossQuadtreeLeaves)
{
    TriangleMesh mesh;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> where(0.0f, 100.0f);
    std::uniform_real_distribution<float> size(0.2f, 3.0f);
    for (int i = 0; i < 3000; ++i) {
        const float x = where(random), y = where(random), s = size(random);
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        // Every triangle gets three vertices of its own, so overlaps can be merged by position
        // alone and not through shared indices. The third corner's height of 1 has no effect when
        // seen along z.
        mesh.vertices.insert(mesh.vertices.end(), {{x, y, 0}, {x + s, y, 0}, {x, y + s, 1}});
        mesh.triangles.push_back({base, base + 1, base + 2});
    }
    // Six long wedges at y = 10, 25, up to 85, running from x = -5 to 105 and so past both ends of
    // the scattered triangles, which stay between 0 and 103. Their opposite winding checks that
    // facing does not decide what is covered.
    for (int i = 0; i < 6; ++i) {
        const float y = 10.0f + 15.0f * static_cast<float>(i);
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.insert(mesh.vertices.end(), {{-5, y, 2}, {105, y + 1, 2}, {-5, y + 2, 2}});
        mesh.triangles.push_back({base, base + 2, base + 1}); // clockwise from above
    }
    const RegionSummary expected = exactTriangleUnion(latticeTriangles(mesh, {0, 0, 1}));
    const Silhouette one = silhouette(mesh, {0, 0, 1}, 1);
    const Silhouette many = silhouette(mesh, {0, 0, 1}, 8);
    EXPECT_EQ(one.paths, many.paths);
    EXPECT_EQ(one.depths, many.depths);
    // Simplification by 0.01 mm may take off a sliver per corner of the union.
    double perimeter = 0.0;
    for (const Clip::PathD &path : one.paths)
        for (std::size_t i = 0; i < path.size(); ++i)
            perimeter += std::hypot(path[i].x - path[(i + 1) % path.size()].x,
                                    path[i].y - path[(i + 1) % path.size()].y);
    // The allowance is 0.01 mm along the whole perimeter, holes included, brought to square
    // lattice units: 100 mm of outline allows 1 mm², or 1e8 units.
    EXPECT_NEAR(regionAreaByDepth(one) * kLattice * kLattice, expected.area,
                0.01 * perimeter * kLattice * kLattice);
    EXPECT_EQ(countDepth(one, false), expected.outers);
}

// Pieces that are too small, or that simplification thins to a line, are left out.
TEST(ProjectSilhouette, DropsSpecksAndSlivers)
{
    struct Case
    {
        const char *name;
        std::vector<glm::vec3> corners;
        std::size_t paths;
    };
    // The speck's legs are 10 lattice units long, so rounding does not collapse it and its small
    // area is what removes it. The strips are 50 and 200 units wide, one on either side of the
    // simplification tolerance of 100.
    const Case cases[] = {
        {"a triangle of 1 mm²", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, 1},
        {"a speck of 5e-7 mm²", {{0, 0, 0}, {0.001f, 0, 0}, {0, 0.001f, 0}}, 0},
        // Simplification leaves two points of a four-cornered strip narrower than 0.01 mm;
        // a triangle, with fewer than four points, is never thinned.
        {"a strip 0.005 mm wide", {{0, 0, 0}, {10, 0, 0}, {10, 0.005f, 0}, {0, 0.005f, 0}}, 0},
        {"a strip 0.02 mm wide", {{0, 0, 0}, {10, 0, 0}, {10, 0.02f, 0}, {0, 0.02f, 0}}, 1},
        {"a triangle 0.005 mm high", {{0, 0, 0}, {10, 0, 0}, {5, 0.005f, 0}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TriangleMesh mesh;
        mesh.vertices = c.corners;
        mesh.triangles = {{0, 1, 2}};
        // Four corners need a second triangle: 0-1-2 and 0-2-3 share the diagonal, and their union
        // is the whole strip.
        if (c.corners.size() == 4)
            mesh.triangles.push_back({0, 2, 3});
        EXPECT_EQ(silhouette(mesh, {0, 0, 1}).paths.size(), c.paths);
    }
}

// A finely divided circle loses the vertices that lie within 0.01 mm of their neighbours'
// chord; those kept are its own, and the area shrinks by no more than the tolerance allows.
TEST(ProjectSilhouette, SimplifiesFineOutlinesWithinTheTolerance)
{
    TriangleMesh disc;
    const int steps = 4000;
    disc.vertices.emplace_back(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < steps; ++i) {
        const double a = 2.0 * M_PI * i / steps;
        disc.vertices.emplace_back(static_cast<float>(10.0 * std::cos(a)),
                                   static_cast<float>(10.0 * std::sin(a)), 0.0f);
    }
    // Vertex 0 is the centre and the rim is 1 to 4000. The remainder closes the fan: for i = 3999
    // the triangle is 0, 4000, 1.
    for (std::uint32_t i = 0; i < steps; ++i)
        disc.triangles.push_back({0, i + 1, (i + 1) % steps + 1});
    const Silhouette s = silhouette(disc, {0, 0, 1});
    ASSERT_EQ(s.paths.size(), 1u);
    // A chord that strays 0.01 mm from a circle of radius 10 spans about 0.09 radians, so around
    // 70 vertices are enough. The two bounds leave room around that, yet catch an outline left
    // nearly whole or cut down to a crude polygon.
    EXPECT_LT(s.paths[0].size(), 400u);
    EXPECT_GT(s.paths[0].size(), 20u);
    // Rounding moves a corner by at most half a unit per axis, about 0.00007 mm in all, so an
    // original vertex stays within 1e-4 of the circle while a newly made point on a chord could
    // fall outside.
    for (const Clip::PointD &p : s.paths[0])
        EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-4);
    const RegionSummary full = exactTriangleUnion(latticeTriangles(disc, {0, 0, 1}));
    const double area = Clip::Area(s.paths[0]);
    EXPECT_LE(area, full.area / (kLattice * kLattice) + 1e-9);
    // The loss may reach 0.01 mm along the 62.8 mm circumference, about 0.63 mm² of 314.
    EXPECT_GT(area, full.area / (kLattice * kLattice) - 0.01 * 2.0 * M_PI * 10.0);
}

TEST(ProjectSilhouette, RefusesCoordinatesPastTheLattice)
{
    TriangleMesh mesh;
    // Finite as floats, but 1e30 mm is 1e34 lattice units, far beyond what a 64-bit integer holds.
    mesh.vertices = {{0, 0, 0}, {1e30f, 0, 0}, {0, 1e30f, 0}};
    mesh.triangles = {{0, 1, 2}};
    EXPECT_THROW(GeometryHelper::projectSilhouette(mesh, {0, 0, 1}), GeometryError);
}

// Keeps every reported fraction in order of arrival and answers cancelled() from a plain flag.
// Neither member is locked, so calls to progress must not overlap and the flag is to be set before
// the work starts.
class RecordingJob : public JobContext
{
public:
    bool cancelRequested = false;
    std::vector<double> fractions;

    bool cancelled() const override { return cancelRequested; }
    void progress(double fraction, const QString & = QString()) override
    {
        fractions.push_back(fraction);
    }
};

TEST(ProjectSilhouette, ReportsProgressAndStopsOnCancel)
{
    const TriangleMesh mesh = torusMesh({0, 0, 0}, 10.0f, 3.0f, 96, 24);
    RecordingJob job;
    EXPECT_FALSE(GeometryHelper::projectSilhouette(mesh, {0, 0, 1}, nullptr, &job, 3).empty());
    // Fatal, because back() below is undefined on an empty vector.
    ASSERT_FALSE(job.fractions.empty());
    // Equal neighbours pass: progress may repeat a fraction but never go back, even with three
    // threads at work.
    EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    EXPECT_EQ(job.fractions.back(), 1.0);

    RecordingJob cancelled;
    // Set before the call, so the job is already cancelled the first time it is asked; the call
    // must then throw and not return a partial outline.
    cancelled.cancelRequested = true;
    EXPECT_THROW(GeometryHelper::projectSilhouette(mesh, {0, 0, 1}, nullptr, &cancelled),
                 JobCancelled);
}

// Installed sample parts seen from above and from the side against the independent union; the
// 0.01 mm simplification of their fine outlines bounds the difference.
TEST(ProjectSilhouette, MatchesAnIndependentUnionOnInstalledSampleParts)
{
    const char *names[] = {"/usr/share/opencascade/data/stl/propeller.stl",
                           "/usr/share/opencascade/data/stl/shape.stl"};
    int projected = 0;
    for (const char *name : names) {
        // Empty both for a file that is absent and for one that does not parse; in the second case
        // the failure is already recorded, and the loop goes on to the next part.
        const std::optional<MeshData> part = readSamplePart(name);
        if (!part)
            continue;
        SCOPED_TRACE(name);
        // Takes the address of the mesh inside part, which lives until the end of this pass of the
        // loop.
        const TriangleMesh mesh = GeometryHelper::collectSelectedTriangles({{&*part}});
        for (const glm::vec3 direction : {glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)}) {
            const RegionSummary expected = exactTriangleUnion(latticeTriangles(mesh, direction));
            const Silhouette s = silhouette(mesh, direction);
            double perimeter = 0.0;
            for (const Clip::PathD &path : s.paths)
                for (std::size_t i = 0; i < path.size(); ++i)
                    perimeter += std::hypot(path[i].x - path[(i + 1) % path.size()].x,
                                            path[i].y - path[(i + 1) % path.size()].y);
            const double area = regionAreaByDepth(s) * kLattice * kLattice;
            // An absolute bound that grows with the outline, holes included: 200 mm of perimeter
            // allows 2 mm². Holes count towards the area but their number is not compared.
            EXPECT_NEAR(area, expected.area, 0.01 * perimeter * kLattice * kLattice);
            EXPECT_EQ(countDepth(s, false), expected.outers);
        }
        ++projected;
    }
    // One readable part is enough for the test to count as run; it is skipped when neither could
    // be projected.
    if (projected == 0)
        GTEST_SKIP() << "no OpenCASCADE STL samples installed";
}

} // namespace
