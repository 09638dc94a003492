/*
 * Runs small hand-made column volumes through extractSurfaceQuads and buildSurfaceMesh and checks
 * what comes out. The quads are checked for number, direction and position; the mesh goes through
 * closedMeshFault and enclosedVolume, which know nothing of how it was built. Both checks are
 * needed, since a closed mesh can still hold the wrong amount of material. The tolerance given to
 * the mesh builder comes from the same volume as the quads, except where a test provokes a
 * refusal. A last test covers the bounds of VoxelGrid on its own.
 */
#include "MeshChecks.h"

#include <simulation/dexel/internal/SurfaceQuads.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using stocksim::CompressVolume;
using Column = std::vector<std::pair<float, float>>;

// Each entry of cells lists the low and high ends of one column's segments, in the order of
// v.columns. Columns without an entry stay empty and surplus entries are ignored, so grid(2, 2,
// {}) is a full-sized grid without material.
CompressVolume grid(std::uint64_t countX, std::uint64_t countY, const std::vector<Column> &cells,
                    float cellSize = 1.0f, float minX = 0.0f, float minY = 0.0f)
{
    CompressVolume v;
    v.countX = countX;
    v.countY = countY;
    v.cellSize = cellSize;
    v.minX = minX;
    v.minY = minY;
    v.maxX = minX + float(countX) * cellSize;
    v.maxY = minY + float(countY) * cellSize;
    v.columns.resize(countX * countY);
    for (std::size_t i = 0; i < cells.size() && i < v.columns.size(); ++i)
        for (const auto &[low, high] : cells[i])
            v.columns[i].append(low, high);
    return v;
}

// Cross product of the quad's first two sides, not scaled to length 1, so callers may use only its
// sign or compare it with zero. Corners (0,0), (1,0), (1,1) at one height give (0, 0, 1), facing
// up.
std::array<float, 3> normal(const SurfaceQuad &q)
{
    const auto d = [](const std::array<float, 3> &a, const std::array<float, 3> &b) {
        return std::array<float, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    };
    const auto u = d(q.p[1], q.p[0]), w = d(q.p[2], q.p[1]);
    return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}

// Number of quads whose normal points to the given side of an axis; quads parallel to that axis
// have a zero component and count for neither sign.
int count(const std::vector<SurfaceQuad> &quads, int axis, int sign)
{
    return int(std::count_if(quads.begin(), quads.end(), [&](const SurfaceQuad &q) {
        const float n = normal(q)[std::size_t(axis)];
        return sign > 0 ? n > 0 : n < 0;
    }));
}

TEST(SurfaceQuads, OneFullColumnIsABoxOfSixOutwardQuads)
{
    const CompressVolume v = grid(1, 1, {{{0.0f, 10.0f}}});
    const auto quads = extractSurfaceQuads(v);
    ASSERT_EQ(quads.size(), 6u);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(count(quads, axis, 1), 1) << axis;
        EXPECT_EQ(count(quads, axis, -1), 1) << axis;
    }
    // Bottom faces first, then tops.
    EXPECT_FLOAT_EQ(quads[0].p[0][2], 0.0f);
    EXPECT_LT(normal(quads[0])[2], 0.0f);
    EXPECT_FLOAT_EQ(quads[1].p[0][2], 10.0f);
    const SurfaceMesh mesh = buildSurfaceMesh(quads, surfaceGridTolerance(v));
    // Each quad keeps its own four corners, 6 x 4 = 24, although the box has only 8 positions.
    // closedMeshFault compares positions, so this does not open the mesh.
    EXPECT_EQ(mesh.vertices.size(), 24u);
    EXPECT_EQ(mesh.triangles.size(), 12u);
    EXPECT_EQ(closedMeshFault(mesh), "");
    EXPECT_NEAR(enclosedVolume(mesh), 10.0, 1e-4);
}

TEST(SurfaceQuads, CoplanarFacesOfARowMergeIntoOne)
{
    const CompressVolume v = grid(3, 1, {{{0, 10}}, {{0, 10}}, {{0, 10}}});
    const auto quads = extractSurfaceQuads(v);
    // Unmerged, the three columns would show three tops, bottoms, fronts and backs and two ends,
    // 14 quads in all.
    ASSERT_EQ(quads.size(), 6u);
    const SurfaceMesh mesh = buildSurfaceMesh(quads, surfaceGridTolerance(v));
    EXPECT_EQ(mesh.vertices.size(), 24u);
    EXPECT_EQ(closedMeshFault(mesh), "");
    EXPECT_NEAR(enclosedVolume(mesh), 30.0, 1e-3);
}

TEST(SurfaceQuads, StackedSegmentsMakeNoFaceWhereTheyTouch)
{
    const CompressVolume v = grid(1, 1, {{{0, 5}, {5, 10}}});
    const auto quads = extractSurfaceQuads(v);
    for (const SurfaceQuad &q : quads) {
        if (std::fabs(normal(q)[2]) > 0) {
            EXPECT_NE(q.p[0][2], 5.0f);
        }
    }
    // One top at 10 and one bottom at 0. Faces at the contact height 5 would raise this to 4.
    EXPECT_EQ(count(quads, 2, 1) + count(quads, 2, -1), 2);
    EXPECT_EQ(closedMeshFault(buildSurfaceMesh(quads, surfaceGridTolerance(v))), "");
}

TEST(SurfaceQuads, APartlyCoveringNeighbourLeavesTheUncoveredSide)
{
    const CompressVolume v = grid(2, 1, {{{0, 10}}, {{0, 4}}});
    const auto quads = extractSurfaceQuads(v);
    int between = 0;
    for (const SurfaceQuad &q : quads) {
        // Keeps the walls that face +x in the plane x = 1 between the two columns; the outer wall
        // of the second column lies at x = 2. The neighbour hides 0 to 4, which leaves one wall
        // from 4 to 10.
        if (normal(q)[0] <= 0 || std::fabs(q.p[0][0] - 1.0f) > 0.001f)
            continue;
        ++between;
        float low = 1e9f, high = -1e9f;
        for (const auto &p : q.p) {
            low = std::min(low, p[2]);
            high = std::max(high, p[2]);
        }
        EXPECT_FLOAT_EQ(low, 4.0f);
        EXPECT_FLOAT_EQ(high, 10.0f);
    }
    EXPECT_EQ(between, 1);
}

// Columns that touch only along an edge: two diagonal neighbours standing over lower ones,
// and a column's material ending where its neighbour's starts. Each edge of the surface has
// exactly two faces, and the mesh still holds the columns' material.
TEST(SurfaceQuads, ColumnsTouchingAlongAnEdgeGiveTwoFacesPerEdge)
{
    // With cells of 1 mm the material is the sum of the segment heights, for example 10 + 4 + 4 +
    // 10 = 28 for the first case.
    const struct
    {
        const char *name;
        std::uint64_t countX, countY;
        std::vector<Column> cells;
        double material;
    } cases[] = {
        {"diagonal", 2, 2, {{{0, 10}}, {{0, 4}}, {{0, 4}}, {{0, 10}}}, 28.0},
        {"diagonal holes", 2, 2, {{{0, 10}}, {}, {}, {{0, 10}}}, 20.0},
        {"anti-diagonal in a row", 3, 2, {{{0, 3}}, {{0, 9}}, {{0, 3}}, {{0, 9}}, {{0, 3}}, {{0, 9}}},
         36.0},
        {"stacked across", 2, 1, {{{0, 5}}, {{5, 10}}}, 10.0},
        {"four heights", 2, 2, {{{0, 8}}, {{0, 2}}, {{0, 5}}, {{0, 8}}}, 23.0},
    };
    for (const auto &c : cases) {
        const CompressVolume v = grid(c.countX, c.countY, c.cells);
        const SurfaceMesh mesh = buildSurfaceMesh(extractSurfaceQuads(v), surfaceGridTolerance(v));
        // In "diagonal holes" four walls meet on the vertical line between the two columns. Left
        // at the same positions they would be reported as an edge of 4 faces, so the mesh has to
        // keep the two bodies apart there. The relative volume tolerance of 0.001 leaves room for
        // slightly moved corners.
        EXPECT_EQ(closedMeshFault(mesh), "") << c.name;
        EXPECT_NEAR(enclosedVolume(mesh), c.material, 1e-3 * c.material) << c.name;
    }
}

TEST(SurfaceQuads, ASegmentShorterThanTheToleranceLeavesNothing)
{
    // Floats near 2 are about 0.00000024 apart, so the two ends really differ and the segment is
    // not empty. It must vanish whole, side walls included.
    const CompressVolume v = grid(1, 1, {{{2.0f, 2.000001f}}}, 0.1f);
    EXPECT_TRUE(extractSurfaceQuads(v).empty());
}

TEST(SurfaceQuads, ColumnsThatDoNotFillTheGridAreRefused)
{
    CompressVolume v = grid(2, 2, {});
    // A 2 x 2 grid needs four columns; three must be refused before a missing one is read.
    v.columns.resize(3);
    EXPECT_THROW(extractSurfaceQuads(v), std::length_error);
    // Corners further out than the tolerance grid reaches.
    SurfaceQuad far;
    // 1e6 mm at a tolerance of 1e-6 mm is 1e12 steps from the origin.
    far.p = {{{0, 0, 0}, {1e6f, 0, 0}, {1e6f, 1, 0}, {0, 1, 0}}};
    EXPECT_THROW(buildSurfaceMesh({far}, 1e-6f), std::length_error);
}

// Where a merged face meets several smaller ones along an edge, their corners lie on its edge:
// the mesh is closed only when its triangles pass through them.
struct ClosedCase
{
    const char *name;
    std::uint64_t countX, countY;
    std::vector<Column> cells;
    // The defaults suit every case but the last, which sets both values.
    float cellSize = 1.0f;
    float minX = 0.0f;
};

TEST(SurfaceQuads, MeshesOfAwkwardVolumesAreClosedAndHoldTheColumnsVolume)
{
    const std::vector<ClosedCase> cases = {
        {"steps", 3, 2, {{{0, 10}}, {{0, 7}}, {{0, 5}}, {{0, 10}}, {{0, 6}}, {{0, 5}}}},
        {"pocket",
         3,
         3,
         {{{0, 10}},
          {{0, 10}},
          {{0, 10}},
          {{0, 10}},
          {{0, 3}},
          {{0, 10}},
          {{0, 10}},
          {{0, 10}},
          {{0, 10}}}},
        {"through hole",
         3,
         3,
         {{{0, 10}},
          {{0, 10}},
          {{0, 10}},
          {{0, 10}},
          {},
          {{0, 10}},
          {{0, 10}},
          {{0, 10}},
          {{0, 10}}}},
        {"undercut", 2, 2, {{{0, 2}, {6, 10}}, {{0, 10}}, {{0, 10}}, {{0, 4}, {5, 10}}}},
        {"stacked beside whole", 2, 1, {{{0, 5}, {5, 10}}, {{0, 10}}}},
        {"saddle", 2, 2, {{{0, 5}}, {{0, 3}}, {{0, 3}}, {{0, 5}}}},
        {"diagonal", 2, 2, {{{0, 5}}, {}, {}, {{0, 5}}}},
        {"fine cells far out",
         4,
         1,
         {{{0, 10}}, {{0, 9.95f}}, {{0, 9.9f}}, {{0, 10}}},
         0.1f,
         300.0f},
    };
    for (const ClosedCase &c : cases) {
        // Near x = 300 floats are about 0.00003 mm apart, so cell borders such as 300.1 are
        // rounded. Corners computed for neighbouring faces must still meet at equal positions.
        const CompressVolume v = grid(c.countX, c.countY, c.cells, c.cellSize, c.minX);
        const SurfaceMesh mesh = buildSurfaceMesh(extractSurfaceQuads(v), surfaceGridTolerance(v));
        EXPECT_EQ(closedMeshFault(mesh), "") << c.name;
        // The expected volume comes from the columns themselves, so a new case needs no worked-out
        // number.
        EXPECT_NEAR(enclosedVolume(mesh), columnVolume(v), 1e-3 * columnVolume(v)) << c.name;
        EXPECT_EQ(mesh.outlines.size(), mesh.quads.size()) << c.name;
    }
}

} // namespace

namespace {

TEST(VoxelGrid, VoxelsOutsideTheCountsOrTheBytesAreEmpty)
{
    VoxelGrid grid;
    EXPECT_FALSE(grid.isSolid(0, 0, 0));
    grid.countX = 2;
    grid.countY = 2;
    grid.countZ = 2;
    // Bytes 1 and 7 are set. (1, 0, 0) is byte 1, so x runs fastest, and the value 7 shows that
    // any nonzero byte tested here means solid.
    grid.occupancy = {0, 1, 0, 0, 0, 0, 0, 7};
    EXPECT_TRUE(grid.isSolid(1, 0, 0));
    EXPECT_TRUE(grid.isSolid(1, 1, 1));
    EXPECT_FALSE(grid.isSolid(0, 1, 1));
    EXPECT_FALSE(grid.isSolid(2, 0, 0));
    // Counts past the bytes, and so large that the index wraps.
    grid.countX = grid.countY = grid.countZ = std::uint64_t(1) << 40;
    EXPECT_FALSE(grid.isSolid(0, 0, 1u << 30));
    // In 64 bits the z part, a multiple of 2^64, wraps to 0 and leaves index 1, a solid byte. A
    // check of the wrapped index alone would therefore report material here.
    EXPECT_FALSE(grid.isSolid(1, 0, std::uint64_t(1) << 39));
}

} // namespace
