/*
 * Tests the mesh routines, each on input small enough to work out by hand or to check against a
 * slower reference. The near-triangle search is compared with a brute-force loop and then with its
 * own host twin, and the walk over adjacent faces with an unpruned recursion. Welding, path
 * offsetting, level finding, plane grouping and region tests use hand-made shapes whose expected
 * numbers follow from their coordinates. Helpers build squares and flat grids, and the face meshes
 * come out of the same collecting routine that the plane test checks.
 */
#include "DeviceChecks.h"
#include "MeshFixtures.h"
#include "SliceTriangles.h"

#include <simulation/meshkernels/internal/MeshRoutines.h>
#include <simulation/meshkernels/VertexCurvature.h>
#include <compute/opencl/ClRuntime.h>

#include <support/LogCapture.h>
#include <support/ScopedEnvironment.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace mesh_routines_test {
namespace {

using Face = geometry::HalfEdgeFace;

SliceTriangle triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c)
{
    return fenrik::test::sliceTriangle(a, b, c);
}

// Gives one list per corner, in the order triangle * 3 + corner, each with ascending triangle
// numbers. The twin has to match this order as well as the contents. A corner's own triangle is in
// its list too.
std::vector<std::vector<int>> nearByBruteForce(const std::vector<SliceTriangle> &triangles)
{
    std::vector<std::vector<int>> lists;
    for (const SliceTriangle &source : triangles)
        for (const glm::vec3 &p : {source.corner0, source.corner1, source.corner2}) {
            std::vector<int> list;
            for (std::size_t t = 0; t < triangles.size(); ++t) {
                const SliceTriangle &q = triangles[t];
                bool touches = true;
                for (int a = 0; a < 3; ++a) {
                    const float lo = std::min({q.corner0[a], q.corner1[a], q.corner2[a]});
                    const float hi = std::max({q.corner0[a], q.corner1[a], q.corner2[a]});
                    // The cube reaching 1 to each side of the corner is tested against the
                    // triangle's bounding box, one axis at a time. Both comparisons include
                    // equality, which is what makes touching boxes count.
                    touches = touches && p[a] - 1.0f <= hi && p[a] + 1.0f >= lo;
                }
                if (touches)
                    list.push_back(static_cast<int>(t));
            }
            lists.push_back(list);
        }
    return lists;
}

TEST(NearTriangles, HostTwinEqualsBruteForceIncludingTouchingBoxes)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> at(0.0f, 12.0f), size(-1.5f, 1.5f);
    std::vector<SliceTriangle> triangles;
    for (int i = 0; i < 300; ++i) {
        const glm::vec3 a(at(random), at(random), at(random) * 0.2f);
        triangles.push_back(triangle(a, a + glm::vec3(size(random), size(random), 0.1f),
                                     a + glm::vec3(size(random), 0.0f, size(random))));
    }
    // Boxes exactly 1 apart: touching counts.
    triangles.push_back(triangle({50, 50, 0}, {51, 50, 0}, {50, 51, 0}));
    // This triangle begins at x 52 and the one before it ends at 51, so a corner of one grown by 1
    // just meets the box of the other. The coordinates are far from the random triangles, which
    // stay below 14.
    triangles.push_back(triangle({52, 50, 0}, {53, 50, 0}, {52, 51, 0}));
    const auto host = simulation::nearTrianglesPerVertexHost(triangles);
    EXPECT_EQ(host, nearByBruteForce(triangles));
    // Three lists from the end is the first corner of the last triangle, (52, 50, 0). Its reach
    // goes down to x 51, the edge of triangle 300, so both 300 and 301 are expected.
    const std::size_t last = host.size() - 3;
    EXPECT_EQ(host[last], (std::vector<int>{300, 301}));
    EXPECT_TRUE(simulation::nearTrianglesPerVertexHost({}).empty());
}

TEST(NearTriangles, DeviceEqualsTwinOnARealMesh)
{
    const MeshData mesh =
        fenrik::test::systemStl(QStringLiteral("/usr/share/opencascade/data/stl/shape.stl"));
    if (mesh.indices.empty())
        GTEST_SKIP() << "no shape.stl under /usr/share/opencascade";
    const std::vector<SliceTriangle> triangles = simulation::meshTriangleRecords({&mesh});
    ASSERT_GT(triangles.size(), 100u);
    const auto twin = simulation::nearTrianglesPerVertexHost(triangles);
    // Exact: the same comparisons on the same floats.
    EXPECT_EQ(simulation::nearTrianglesPerVertex(triangles), twin);
    // The switch may change where the work runs but not the lists. The test does not skip for a
    // missing device, so the same answer is required with or without one.
    fenrik::test::ScopedEnvironment environment;
    environment.set(simulation::kOpenClSwitch, "off");
    EXPECT_EQ(simulation::nearTrianglesPerVertex(triangles), twin);
}

TEST(NearTriangles, DeviceBuildsItsProgramOncePerCall)
{
    SKIP_WITHOUT_OPENCL();
    // 150 triangles give 450 corners: three batches of points.
    std::vector<SliceTriangle> triangles;
    for (int i = 0; i < 150; ++i) {
        const glm::vec3 a(static_cast<float>(i % 15), static_cast<float>(i / 15), 0.0f);
        triangles.push_back(triangle(a, a + glm::vec3(0.5f, 0, 0), a + glm::vec3(0, 0.5f, 0)));
    }
    // The capture has to exist before the search runs, or the build messages would be missed. A
    // program built per batch would be counted three times instead of once.
    fenrik::test::LogCapture log({QStringLiteral("fenrik.simulation")});
    EXPECT_EQ(simulation::nearTrianglesPerVertex(triangles),
              simulation::nearTrianglesPerVertexHost(triangles));
    int builds = 0;
    for (const fenrik::test::LogEntry &entry : log.entries())
        builds += entry.message.startsWith(QStringLiteral("built an OpenCL program")) ? 1 : 0;
    EXPECT_EQ(builds, 1);
}

TEST(WeldVertices, CloseVerticesJoinTheEarliestAndComeOutSorted)
{
    // The same chain that splits under an ordered map with a tolerant order, now on x and y.
    const std::vector<glm::vec3> vertices = {{0.0024f, 0.002f, 5},  {0.0008f, 0.0024f, 5},
                                             {0.0024f, 0, 5},       {0.0016f, 0.0012f, 5},
                                             {0.0016f, 0, 5.0005f}, {-1, 0, 0}};
    // Vertex 3 differs from vertex 0 by 0.0008 in x and y and joins it; from vertex 1 it is 0.0012
    // away in y and stays apart. Vertex 4 joins vertex 2, with 0.0008 in x and 0.0005 in z between
    // them. Six vertices become four, sorted by x and then y, and a joined vertex takes the
    // position of the earliest one, not an average.
    const simulation::WeldedVertices welded =
        simulation::weldVertices(vertices, {0, 1, 2, 3, 4, 5, 99});
    ASSERT_EQ(welded.vertices.size(), 4u);
    EXPECT_EQ(welded.vertices[0], vertices[5]);
    EXPECT_EQ(welded.vertices[1], vertices[1]);
    EXPECT_EQ(welded.vertices[2], vertices[2]);
    EXPECT_EQ(welded.vertices[3], vertices[0]);
    // Index 99 has no vertex and is left out.
    EXPECT_EQ(welded.indices, (std::vector<std::uint32_t>{3, 1, 2, 3, 2, 0}));
}

simulation::LayerPath square(float x0, float y0, float side, float z, bool outer)
{
    simulation::LayerPath p;
    p.outer = outer;
    p.clockwise = !outer;
    // The corners run counter-clockwise for outer paths and holes alike; only the two flags tell
    // them apart.
    p.points = {{x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}};
    return p;
}

TEST(OffsetOuterPaths, GrowsOuterPathsOnlyAtTheFirstZ)
{
    EXPECT_TRUE(simulation::offsetOuterPaths({}, 1.0).empty());
    EXPECT_TRUE(simulation::offsetOuterPaths({square(0, 0, 4, 2, false)}, 1.0).empty());

    // The hole is dropped, and the outer path at z 7 comes back at z 2, the height of the first
    // path. That leaves two results from three inputs.
    const auto grown = simulation::offsetOuterPaths(
        {square(0, 0, 10, 2, true), square(2, 2, 2, 2, false), square(20, 0, 5, 7, true)}, 1.0);
    ASSERT_EQ(grown.size(), 2u);
    for (const simulation::LayerPath &p : grown) {
        EXPECT_TRUE(p.outer);
        EXPECT_FALSE(p.clockwise);
        EXPECT_NE(p.points.front(), p.points.back());
        for (const glm::vec3 &q : p.points)
            ASSERT_EQ(q.z, 2.0f);
    }
    // A 10 mm square grown by 1 with round corners: 100 + 40 + pi, less what the 0.05 mm
    // simplification cuts off the arcs (under a unit each).
    double twiceArea = 0.0;
    // Adds up twice the signed area edge by edge. The modulo supplies the closing edge, since the
    // path does not repeat its first point. A clockwise result would give a negative sum, so the
    // lower bound checks the direction as well.
    const auto &pts = grown[0].points;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const glm::vec3 &p = pts[i], &q = pts[(i + 1) % pts.size()];
        twiceArea += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    EXPECT_GT(twiceArea / 2.0, 141.0);
    EXPECT_LE(twiceArea / 2.0, 140.0 + M_PI);
}

void addSquare(MeshData &mesh, float x0, float y0, float side, float z, bool up)
{
    // Must be read before the four corners are appended, because the new indices count from here.
    // Every square gets its own vertices, even where two lie on the same spot.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), {{x0, y0, z},
                                                 {x0 + side, y0, z},
                                                 {x0 + side, y0 + side, z},
                                                 {x0, y0 + side, z}});
    // Counter-clockwise order makes the normal point to +z. The other branch swaps the last two
    // corners of each triangle, which turns it to -z.
    if (up)
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        mesh.indices.insert(mesh.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

// The weight of a level is twice its up-facing area, so a 2 by 2 square weighs 2 * 4 = 8.
TEST(HorizontalFaceLevels, LevelsOfEnoughUpFacingArea)
{
    MeshData mesh;
    addSquare(mesh, 0, 0, 2, 0.0f, false);  // faces down
    addSquare(mesh, 0, 0, 2, 4.0f, true);   // weight 8
    addSquare(mesh, 5, 5, 0.5f, 1.0f, true); // weight 0.5: too little
    // Two faces 0.0005 apart count as one level of weight 1.28 + 1.28.
    addSquare(mesh, 9, 9, 0.8f, 3.0f, true);
    addSquare(mesh, 9, 9, 0.8f, 3.0005f, true);
    MeshData other;
    addSquare(other, 0, 0, 3, -2.0f, true);
    // Levels from both meshes come back in one ascending list, so the -2 of the second mesh is
    // first. The pair at 3.0 and 3.0005 is reported once, under the lower value.
    const std::vector<float> levels = simulation::horizontalFaceLevels({&mesh, &other});
    EXPECT_EQ(levels, (std::vector<float>{-2.0f, 3.0f, 4.0f}));
    EXPECT_TRUE(simulation::horizontalFaceLevels({}).empty());
}

TEST(FacesByPlane, BoxFacesLandOnTheirPlanesInTheAxisFrame)
{
    const MeshData box = fenrik::test::boxMesh({0, 0, 0}, {2, 2, 2});
    // The box stands at x 10 in the world; the axis node sits at x 10 too.
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
    // The same matrix serves as placement and as axis frame, so the two cancel: a corner at x 2
    // goes to 12 in the world and back to 2. The faces then lie on the planes, which come from the
    // unplaced box. Its 12 triangles share 8 corners, so no corner may be doubled.
    const geometry::HalfEdgeMesh faces = simulation::collectMeshFaces({{&box, world}}, world);
    ASSERT_EQ(faces.faces.size(), 12u);
    EXPECT_EQ(faces.vertices.size(), 8u);
    const auto planes = simulation::boxFacePlanes({&box});
    const auto groups = simulation::groupFacesByPlane(faces, planes);
    ASSERT_EQ(groups.size(), 6u);
    // The group key is an index into planes, and each side of the box contributes its two
    // triangles.
    for (const auto &entry : groups) {
        EXPECT_EQ(entry.second.size(), 2u) << entry.first;
        for (const Face *f : entry.second)
            EXPECT_EQ(f->normal, planes[static_cast<std::size_t>(entry.first)].normal);
    }
    // Without the axis frame the faces sit 10 mm away from the x planes.
    const geometry::HalfEdgeMesh moved =
        simulation::collectMeshFaces({{&box, world}}, glm::mat4(1.0f));
    // The x sides now lie at 10 and 12, so planes 0 and 3 get no group at all, not an empty one.
    // Sliding along x does not take a face off plane 2, so that group keeps both triangles.
    const auto movedGroups = simulation::groupFacesByPlane(moved, planes);
    EXPECT_EQ(movedGroups.count(0), 0u);
    EXPECT_EQ(movedGroups.count(3), 0u);
    EXPECT_EQ(movedGroups.at(2).size(), 2u);
}

TEST(TriangleInsideRegion, BoundaryCountsAsInsideTheOuterAndOutsideHoles)
{
    // A 10 by 10 square with a 2 by 2 hole in its middle. Both paths run counter-clockwise, so the
    // direction does not mark the hole.
    const Clip::PathsD region = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                                 {{4, 4}, {6, 4}, {6, 6}, {4, 6}}};
    const Clip::PathsD outerOnly = {region[0]};
    EXPECT_TRUE(simulation::triangleInsideRegion(outerOnly, triangle({0, 0, 0}, {5, 0, 0}, {5, 3, 0})));
    // The corner (4, 4) lies exactly on the hole's corner and still passes. In the next check (5,
    // 5) is in the middle of the hole and (11, 1) is beyond the outer square, and either one is
    // enough to fail. An empty region contains nothing.
    EXPECT_TRUE(simulation::triangleInsideRegion(region, triangle({1, 1, 0}, {4, 4, 0}, {1, 3, 0})));
    EXPECT_FALSE(simulation::triangleInsideRegion(region, triangle({1, 1, 0}, {5, 5, 0}, {1, 3, 0})));
    EXPECT_FALSE(simulation::triangleInsideRegion(region, triangle({1, 1, 0}, {11, 1, 0}, {1, 3, 0})));
    EXPECT_FALSE(simulation::triangleInsideRegion({}, triangle({1, 1, 0}, {2, 1, 0}, {1, 2, 0})));
}

// A flat grid of n x n cells, two triangles each, welded into one face mesh.
geometry::HalfEdgeMesh gridFaces(int n)
{
    MeshData mesh;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            mesh.positions.push_back({static_cast<float>(i), static_cast<float>(j), 0.0f});
    // A row has n + 1 vertices, one more than its cells. For n = 8, at(0, 1) is 9, and the grid
    // has 81 vertices and 128 triangles.
    const auto at = [n](int i, int j) { return static_cast<std::uint32_t>(i + (n + 1) * j); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1),
                                                     at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    return simulation::collectMeshFaces({{&mesh, glm::mat4(1.0f)}}, glm::mat4(1.0f));
}

// The walk without pruning: every neighbour walked again with the lowered budget. It stops at
// budgets below zero as well: the third neighbour of a walk with budget 1 gets -2, which a
// test for exactly 0 would walk on forever.
void unprunedWalk(const Face &face, int budget, std::vector<const Face *> &out)
{
    if (budget <= 0)
        return;
    std::vector<const Face *> found;
    // The neighbour across an edge owns the half edge that runs the opposite way, so it is looked
    // for among those leaving the destination. An edge on the rim of the grid has none and adds
    // nothing.
    for (const geometry::HalfEdge *h : face.edges)
        for (const geometry::HalfEdge *o : h->destination->outgoing)
            if (o->destination == h->origin) {
                found.push_back(o->face);
                break;
            }
    // All direct neighbours are recorded before the walk goes deeper. The search keeps out free of
    // duplicates, but a face already in it is still walked again below.
    for (const Face *f : found)
        if (std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    // The budget drops once per neighbour and not once per level: with budget 5 the three
    // neighbours get 4, 3 and 2. The reach therefore depends on the order of a face's edges.
    for (const Face *f : found)
        unprunedWalk(*f, --budget, out);
}

TEST(AdjacentFaces, ReachesTheSameFacesAsTheFullWalk)
{
    const geometry::HalfEdgeMesh grid = gridFaces(8);
    const Face &middle = *grid.faces[70];
    for (int budget : {0, 1, 2, 5, 9}) {
        SCOPED_TRACE(budget);
        std::vector<const Face *> walked, reference;
        simulation::gatherAdjacentFaces(middle, budget, walked);
        unprunedWalk(middle, budget, reference);
        // Sets are compared because the two walks may find faces in a different order. The
        // reference holds no duplicates, so equal sets together with equal sizes show that walked
        // has none either.
        EXPECT_EQ(std::set<const Face *>(walked.begin(), walked.end()),
                  std::set<const Face *>(reference.begin(), reference.end()));
        EXPECT_EQ(walked.size(), reference.size());
    }
    std::vector<const Face *> direct;
    // With budget 1 the three neighbours are recorded and their own walks stop at once. The
    // starting face is not among them; it is only reached when a neighbour still has budget left.
    simulation::gatherAdjacentFaces(middle, 1, direct);
    EXPECT_EQ(direct.size(), 3u);
}

TEST(AdjacentFaces, LargeBudgetsStayLinear)
{
    // Each face walks three neighbours with budgets b-1, b-2, b-3: without pruning a budget
    // of 80 would take some 1.8^80 steps.
    const geometry::HalfEdgeMesh grid = gridFaces(30);
    // The 30 by 30 grid has 1800 faces and the walk starts at face 0, so more than 900 must be
    // reached. The last check makes sure that pruning did not list a face twice.
    std::vector<const Face *> out;
    simulation::gatherAdjacentFaces(*grid.faces[0], 80, out);
    EXPECT_GT(out.size(), grid.faces.size() / 2);
    EXPECT_EQ(std::set<const Face *>(out.begin(), out.end()).size(), out.size());
}

} // namespace
} // namespace mesh_routines_test
