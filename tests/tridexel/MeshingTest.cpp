#include "TriDexelTestSupport.h"

#include <tridexel/TriDexelCutting.h>
#include <tridexel/TriDexelError.h>
#include <tridexel/TriDexelMeshing.h>
#include <tridexel/TriDexelProgram.h>
#include <tridexel/TriDexelStock.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

namespace {

using namespace tridexel;
using tridexel::test::admeshRepairs;
using tridexel::test::closedMeshProblem;
using tridexel::test::edgesNotOfTwoFaces;
using tridexel::test::meshVolume;

// STOCK 50 x 50 x 20, flat 6 mm tool, plunge to z -5 and a 40 mm slot along X.
const char kSlotProgram[] = ";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n"
                            ";@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=20\n"
                            ";@FNK|SOURCE|line=1\n"
                            "T1 G0 X5 Y25 Z5\n"
                            ";@FNK|SOURCE|line=2\n"
                            "G1 Z-5\n"
                            ";@FNK|SOURCE|line=3\n"
                            "G1 X45\n";

TriDexelStock cutSlot(const TriDexelLoadOptions &options = {})
{
    const TriDexelProgram p = parseTriDexelProgram(kSlotProgram, options);
    TriDexelStock s({p.stockMin, p.stockMax}, 0.2, p.cylinderStock, options);
    cutTriDexelMoves(s, p, 0, p.moves.size());
    return s;
}

using Triangle = std::array<std::array<float, 3>, 3>;

// Triangles by position, each rotated to start at its smallest corner (orientation kept).
std::multiset<Triangle> triangleSet(const TriDexelMesh &m)
{
    std::multiset<Triangle> set;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        Triangle tri;
        for (std::size_t k = 0; k < 3; ++k) {
            const TriDexelVertex &v = m.vertices[m.indices[t + k]];
            tri[k] = {v.x, v.y, v.z};
        }
        while (!(tri[0] <= tri[1] && tri[0] <= tri[2]))
            std::rotate(tri.begin(), tri.begin() + 1, tri.end());
        set.insert(tri);
    }
    return set;
}

TEST(DualContourMesh, UncutBoxIsClosedWithCrispFlatFaces)
{
    const TriDexelStock s({{0, 0, 0}, {10, 8, 4}}, 0.5, false, {});
    const TriDexelMesh m = buildTriDexelDualContourMesh(s);
    ASSERT_FALSE(m.indices.empty());
    EXPECT_EQ(closedMeshProblem(m), "");
    EXPECT_NEAR(meshVolume(m), 320.0, 320.0 * 0.01);
    std::set<std::uint32_t> flatTop, others;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        bool top = true;
        for (std::size_t k = 0; k < 3; ++k) {
            const TriDexelVertex &v = m.vertices[m.indices[t + k]];
            top = top && v.z == 4.0f && v.nz == 1.0f && v.nx == 0 && v.ny == 0;
        }
        for (std::size_t k = 0; k < 3; ++k)
            (top ? flatTop : others).insert(m.indices[t + k]);
    }
    EXPECT_FALSE(flatTop.empty());
    for (std::uint32_t v : flatTop)
        EXPECT_EQ(others.count(v), 0u) << "a top-face vertex is shared with a side face";
}

TEST(DualContourMesh, EmptyAndSingleSampleStocks)
{
    TriDexelStock s({{0, 0, 0}, {3, 3, 3}}, 1, false, {});
    for (DexelGrid *g : {&s.gridX, &s.gridY, &s.gridZ})
        for (DexelIntervals &d : g->dexels)
            d.clear();
    EXPECT_TRUE(buildTriDexelDualContourMesh(s).indices.empty());
    // Only the centre sample (1.5, 1.5, 1.5) keeps material on its three rays.
    s.gridZ.dexels[1 + 3 * 1] = {{1.2, 1.8}};
    s.gridY.dexels[1 + 3 * 1] = {{1.2, 1.8}};
    s.gridX.dexels[1 + 3 * 1] = {{1.2, 1.8}};
    const TriDexelMesh m = buildTriDexelDualContourMesh(s);
    EXPECT_EQ(m.indices.size(), 6u * 6);
    EXPECT_EQ(closedMeshProblem(m), "");
    EXPECT_GT(meshVolume(m), 0);
}

TEST(DualContourMesh, SlotIsClosedWithAnExactFloor)
{
    const TriDexelStock s = cutSlot();
    const TriDexelMesh m = buildTriDexelDualContourMesh(s);
    EXPECT_EQ(closedMeshProblem(m), "");
    const double slot = 40 * 6 * 5 + M_PI * 9 * 5;
    const double cells = 0.2 * (2 * 40 + 2 * M_PI * 3) * 5 + 0.2 * (40 * 6 + M_PI * 9);
    EXPECT_NEAR(meshVolume(m), 50 * 50 * 20 - slot, cells);
    int floor = 0;
    for (const TriDexelVertex &v : m.vertices) {
        if (v.x > 10 && v.x < 40 && std::fabs(v.y - 25) < 2 && std::fabs(v.z + 5) < 0.1) {
            EXPECT_EQ(v.z, -5.0f);
            if (v.nz == 1.0f)
                ++floor;
        }
    }
    EXPECT_GT(floor, 100);
}

// Two 45 degree slots of a 6 mm flat end whose centre lines lie `gap` apart, leaving a wall
// gap - 6 mm thick between them on a 20 x 20 x 5 stock: a wall thinner than a cell samples as
// a diagonal row of single samples.
std::string diagonalWallProgram(double gap)
{
    const double shift = gap * std::sqrt(2.0);
    char text[512];
    std::snprintf(text, sizeof text,
                  ";@FNK|STOCK|id=cuboid|length=20|width=20|height=5\n"
                  ";@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=20\n"
                  "T1 G0 X0 Y0 Z5\nG1 Z-3\nG1 X20 Y20\nG0 Z5\n"
                  "G0 X%.4f Y0\nG1 Z-3\nG1 X20 Y%.4f\nG0 Z5\n",
                  shift, 20 - shift);
    return text;
}

// Material in two opposite corners of a cell face made one vertex per cell stand for both
// corners' surfaces, and the edge between the two cells beside that face had four faces: a
// mesh balanced in its edges' directions that admesh "repairs" by turning facets over.
// Whole triangles only, a corner out of range drops its triangle and no other.
TEST(DualContourMesh, FlatVerticesAreOnePerCornerOfEachWholeTriangle)
{
    TriDexelMesh mesh;
    mesh.vertices = {{0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1}};
    mesh.indices = {0, 1, 2, 0, 7, 2, 2, 1, 0, 1};
    const std::vector<float> expected = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1,
                                         0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(flatTriDexelMeshVertices(mesh), expected);
}

TEST(DualContourMesh, ThinDiagonalWallsMeshAsAManifold)
{
    struct Case
    {
        double gap, cell;
    };
    for (const Case c : {Case{6.15, 0.2}, Case{6.25, 0.2}, Case{6.25, 0.25}, Case{6.3, 0.25}}) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << ", cell " << c.cell);
        TriDexelLoadOptions o;
        o.reuseMeshBlocks = true;
        const TriDexelProgram p = parseTriDexelProgram(diagonalWallProgram(c.gap), o);
        TriDexelStock s({p.stockMin, p.stockMax}, c.cell, false, o);
        TriDexelMeshCache cache;
        buildTriDexelDualContourMeshReusing(s, cache);
        cutTriDexelMoves(s, p, 0, p.moves.size());
        const TriDexelMesh m = buildTriDexelDualContourMesh(s);
        EXPECT_EQ(closedMeshProblem(m), "");
        EXPECT_EQ(edgesNotOfTwoFaces(m), 0u);
        // The wall is still drawn: surface along its middle line, between the floor and the top.
        const double middle = (c.gap / 2) * std::sqrt(2.0);
        int onWall = 0;
        for (const TriDexelVertex &v : m.vertices)
            if (std::fabs((v.x - v.y) - middle) < c.cell && v.z > -2.5f && v.z < -0.5f && v.x > 8 &&
                v.x < 16)
                ++onWall;
        EXPECT_GT(onWall, 0);
        // The mesh rebuilt from kept blocks picks the same vertex of each piece.
        EXPECT_EQ(triangleSet(buildTriDexelDualContourMeshReusing(s, cache)), triangleSet(m));
        const std::optional<std::string> repairs = admeshRepairs(m);
        if (repairs)
            EXPECT_EQ(*repairs, "");
        else
            ADD_FAILURE() << "admesh cannot be run";
    }
}

// The stock as a view draws it: a mesh within the budget as it is; a finer one thinned to the
// budget with its volume, its box, its crisp top and the slot's floor kept.
TEST(DualContourMesh, ThinnedForDrawingKeepsTheShapeWithinTheBudget)
{
    const TriDexelMesh whole = buildTriDexelDualContourMesh(cutSlot());
    const std::size_t triangles = whole.indices.size() / 3;
    TriDexelMesh same = whole;
    thinTriDexelMeshForDrawing(same, triangles);
    EXPECT_EQ(same.indices, whole.indices);
    EXPECT_EQ(triangleSet(same), triangleSet(whole));

    const std::size_t budget = triangles / 10;
    TriDexelMesh thin = whole;
    thinTriDexelMeshForDrawing(thin, budget);
    ASSERT_FALSE(thin.indices.empty());
    // The flat faces are most of it; the slot's round ends and the edges stay as they were.
    EXPECT_LE(thin.indices.size() / 3, triangles / 4);
    std::array<float, 3> low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (std::size_t t = 0; t < thin.indices.size(); t += 3) {
        const std::uint32_t a = thin.indices[t], b = thin.indices[t + 1], c = thin.indices[t + 2];
        ASSERT_LT(std::max({a, b, c}), thin.vertices.size());
        EXPECT_TRUE(a != b && b != c && a != c);
    }
    int floor = 0;
    for (const TriDexelVertex &v : thin.vertices) {
        EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-4);
        low = {std::min(low[0], v.x), std::min(low[1], v.y), std::min(low[2], v.z)};
        high = {std::max(high[0], v.x), std::max(high[1], v.y), std::max(high[2], v.z)};
        // Away from its edges and the slot, the top stays flat.
        if (v.nz > 0.999f && v.z > -1 && v.x > 1 && v.x < 49 && v.y > 1 && v.y < 49 &&
            std::fabs(v.y - 25) > 4.5f)
            EXPECT_FLOAT_EQ(v.z, 0.0f) << v.x << " " << v.y;
        if (v.x > 10 && v.x < 40 && std::fabs(v.y - 25) < 1 && v.nz > 0.999f &&
            std::fabs(v.z + 5) < 1e-3)
            ++floor;
    }
    EXPECT_GT(floor, 10);
    for (int axis = 0; axis < 3; ++axis) {
        const float wantLow = axis == 2 ? -20.0f : 0.0f, wantHigh = axis == 2 ? 0.0f : 50.0f;
        EXPECT_NEAR(low[size_t(axis)], wantLow, 1e-3) << axis;
        EXPECT_NEAR(high[size_t(axis)], wantHigh, 1e-3) << axis;
    }
    EXPECT_NEAR(meshVolume(thin), meshVolume(whole), meshVolume(whole) * 1e-4);
    EXPECT_EQ(closedMeshProblem(thin), "");
}

TEST(DualContourMesh, SameMeshOnOneAndEightThreads)
{
    const int before = omp_get_max_threads();
    omp_set_num_threads(1);
    const TriDexelMesh one = buildTriDexelDualContourMesh(cutSlot());
    omp_set_num_threads(8);
    const TriDexelMesh eight = buildTriDexelDualContourMesh(cutSlot());
    omp_set_num_threads(before);
    ASSERT_EQ(one.indices, eight.indices);
    ASSERT_EQ(one.vertices.size(), eight.vertices.size());
    for (std::size_t i = 0; i < one.vertices.size(); ++i) {
        EXPECT_EQ(one.vertices[i].x, eight.vertices[i].x);
        EXPECT_EQ(one.vertices[i].nz, eight.vertices[i].nz);
    }
}

TEST(DualContourMesh, BlockChunksCoverTheWholeMeshOnce)
{
    TriDexelLoadOptions o;
    o.blockMeshing = true;
    TriDexelStock s = cutSlot(o);
    const TriDexelMeshDelta delta = collectTriDexelMeshDelta(s, true);
    EXPECT_EQ(delta.chunks.size(), s.blocksX * s.blocksY * s.blocksZ);
    std::multiset<Triangle> blocks;
    for (const TriDexelMeshChunk &c : delta.chunks) {
        const auto part = triangleSet(c.mesh);
        blocks.insert(part.begin(), part.end());
    }
    EXPECT_TRUE(blocks == triangleSet(buildTriDexelDualContourMesh(s)));

    std::fill(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 0);
    s.dirtyBlocks[1] = 1;
    const TriDexelMeshDelta one = collectTriDexelMeshDelta(s, false);
    ASSERT_EQ(one.chunks.size(), 1u);
    EXPECT_EQ(one.chunks[0].blockIndex, 1u);
}

using Corner = std::array<float, 6>;
using CornerTriangle = std::array<Corner, 3>;

// The highest point of the mesh above (x, y); -1e9 when nothing is.
double topHeight(const TriDexelMesh &m, double x, double y)
{
    double top = -1e9;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const TriDexelVertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]];
        const TriDexelVertex &c = m.vertices[m.indices[t + 2]];
        const double d =
            (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
        if (std::fabs(d) < 1e-12)
            continue;
        const double u = ((x - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (y - a.y)) / d;
        const double v = ((double(b.x) - a.x) * (y - a.y) - (x - a.x) * (double(b.y) - a.y)) / d;
        if (u < 0 || v < 0 || u + v > 1)
            continue;
        top = std::max(top, a.z + u * (double(b.z) - a.z) + v * (double(c.z) - a.z));
    }
    return top;
}

// Triangles by their corners' positions and normals, each rotated to start at its smallest
// corner (orientation kept): what a view draws of a mesh.
std::multiset<CornerTriangle> drawnTriangles(const TriDexelMesh &m)
{
    std::multiset<CornerTriangle> set;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        CornerTriangle tri;
        for (std::size_t k = 0; k < 3; ++k) {
            const TriDexelVertex &v = m.vertices.at(m.indices[t + k]);
            tri[k] = {v.x, v.y, v.z, v.nx, v.ny, v.nz};
        }
        while (!(tri[0] <= tri[1] && tri[0] <= tri[2]))
            std::rotate(tri.begin(), tri.begin() + 1, tri.end());
        set.insert(tri);
    }
    return set;
}

bool sameTriangles(const TriDexelMesh &a, const TriDexelMesh &b)
{
    return a.indices.size() == b.indices.size() && drawnTriangles(a) == drawnTriangles(b);
}

// Moves in separate corners of the stock, so each cut leaves most blocks as they were.
const char kScatteredProgram[] = ";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n"
                                 ";@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=20\n"
                                 "T1 G0 X5 Y5 Z5\n"
                                 "G1 Z-3\n"
                                 "G1 X20\n"
                                 "G0 Z5\n"
                                 "G0 X42 Y44\n"
                                 "G1 Z-12\n"
                                 "G1 X30 Y38\n"
                                 "G0 Z5\n";

TEST(DualContourMesh, ReusedBlocksGiveTheFullRebuildsTriangles)
{
    TriDexelLoadOptions o;
    o.reuseMeshBlocks = true;
    const TriDexelProgram p = parseTriDexelProgram(kScatteredProgram, o);
    TriDexelStock s({p.stockMin, p.stockMax}, 0.5, false, o);
    TriDexelMeshCache cache;
    ASSERT_TRUE(
        sameTriangles(buildTriDexelDualContourMeshReusing(s, cache), buildTriDexelDualContourMesh(s)));
    EXPECT_EQ(std::count(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 1), 0);
    for (std::size_t m = 0; m < p.moves.size(); ++m) {
        SCOPED_TRACE(m);
        cutTriDexelMoves(s, p, m, m + 1);
        EXPECT_LT(std::size_t(std::count(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 1)),
                  s.dirtyBlocks.size());
        const TriDexelMesh reused = buildTriDexelDualContourMeshReusing(s, cache);
        EXPECT_TRUE(sameTriangles(reused, buildTriDexelDualContourMesh(s)));
        EXPECT_EQ(std::count(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 1), 0);
    }
    // Rewinding for a scrub back gives the uncut stock again.
    resetTriDexelStock(s);
    EXPECT_TRUE(
        sameTriangles(buildTriDexelDualContourMeshReusing(s, cache), buildTriDexelDualContourMesh(s)));
    cutTriDexelMoves(s, p, 0, p.moves.size());
    EXPECT_TRUE(
        sameTriangles(buildTriDexelDualContourMeshReusing(s, cache), buildTriDexelDualContourMesh(s)));

    // The comparison sees a block left stale: the next plunge's blocks minus one.
    const TriDexelProgram more =
        parseTriDexelProgram(";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n"
                             ";@FNK|TOOL|number=1|type=Flat End|diameter=6|flutelength=20\n"
                             "T1 G0 X25 Y25 Z5\nG1 Z-6\n",
                             o);
    cutTriDexelMoves(s, more, 0, more.moves.size());
    const auto skipped = std::find(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 1);
    ASSERT_NE(skipped, s.dirtyBlocks.end());
    *skipped = 0;
    EXPECT_FALSE(
        sameTriangles(buildTriDexelDualContourMeshReusing(s, cache), buildTriDexelDualContourMesh(s)));
}

// Plunges into a stock of 0.5 mm cells, whose blocks of 32 cells meet at x = y = 15.75 and
// 31.75 and z = -4.25: inside a block; ending one cell before a block's side (the block past it
// owns quads on the changed cells); beside an edge of four blocks; at a corner of eight blocks
// with a floor one cell above the blocks' top; and small cuts into the round wall of a hole across a block's side, changing
// cells only from the side's first cell or only up to two cells before it, whose neighbours'
// corners on the wall have their normals from the changed cells.
TEST(DualContourMesh, PiecesOfChangedBlocksAndTheirNeighboursGiveTheWholeMesh)
{
    struct Case
    {
        const char *name;
        double diameter, x, y, z;
    };
    const Case cases[] = {
        {"inside a block", 1, 8, 8, -2},
        {"at a block's side", 1, 15.0, 8, -2},
        {"at an edge of four blocks", 1, 31.0, 31.0, -2},
        {"at a block's corner", 1, 15.0, 15.0, -4.0},
        {"past a block's side", 1, 16.5, 24, -3},
        {"a hole across a block's side", 6, 15.75, 25, -3},
        {"the wall from a block's first cell", 1, 17.0, 28.1, -2},
        {"the wall up to two cells before a block", 1, 14.0, 27.8, -2},
    };
    TriDexelLoadOptions o;
    o.reuseMeshBlocks = true;
    const char stock[] = ";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n";
    const TriDexelProgram start = parseTriDexelProgram(std::string(stock) + "G0 Z5\n", o);
    TriDexelStock s({start.stockMin, start.stockMax}, 0.5, false, o);
    TriDexelMeshCache cache;
    // The drawn stock from the same cache, thinned per block on the stock's fixed grid.
    const std::size_t drawnBudget = buildTriDexelDualContourMesh(s).indices.size() / 3 / 8;
    const TriDexelDrawnGrid grid = triDexelDrawnGrid(s, drawnBudget);
    ASSERT_GT(grid.step, 0.f);
    ASSERT_FALSE(buildTriDexelDrawnMeshReusing(s, cache, drawnBudget).indices.empty());
    ASSERT_TRUE(sameTriangles(buildTriDexelDualContourMeshReusing(s, cache),
                              buildTriDexelDualContourMesh(s)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char moves[300];
        std::snprintf(moves, sizeof moves,
                      ";@FNK|TOOL|number=1|type=Flat End|diameter=%g|flutelength=20\n"
                      "T1 G0 X%g Y%g Z5\nG1 Z%g\nG0 Z5\n",
                      c.diameter, c.x, c.y, c.z);
        const TriDexelProgram p = parseTriDexelProgram(std::string(stock) + moves, o);
        cutTriDexelMoves(s, p, 0, p.moves.size());
        const std::size_t dirty =
            std::size_t(std::count(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 1));
        EXPECT_GT(dirty, 0u);
        EXPECT_LT(dirty, s.dirtyBlocks.size());
        const TriDexelMesh drawn = buildTriDexelDrawnMeshReusing(s, cache, drawnBudget);
        const TriDexelMesh pieces = buildTriDexelDualContourMeshReusing(s, cache);
        const TriDexelMesh whole = buildTriDexelDualContourMesh(s);
        EXPECT_TRUE(sameTriangles(pieces, whole));
        EXPECT_EQ(closedMeshProblem(pieces), "");

        // Kept thinned pieces, some thinned again, give the whole mesh thinned on that grid:
        // closed, as high as the unthinned mesh about the cut, and with about its volume.
        TriDexelMesh thinOnGrid = whole;
        thinTriDexelMeshOnGrid(thinOnGrid, grid);
        EXPECT_LT(drawn.indices.size(), whole.indices.size() / 2);
        EXPECT_TRUE(drawnTriangles(drawn) == drawnTriangles(thinOnGrid));
        EXPECT_EQ(closedMeshProblem(drawn), "");
        EXPECT_NEAR(meshVolume(drawn), meshVolume(whole), 1e-3 * meshVolume(whole));
        for (double dx = -2.01; dx < 2.1; dx += 0.37) {
            for (double dy = -2.01; dy < 2.1; dy += 0.37) {
                const double x = c.x + dx, y = c.y + dy;
                EXPECT_NEAR(topHeight(drawn, x, y), topHeight(whole, x, y), 1e-4)
                    << "at " << x << ", " << y;
            }
        }

        // Thinned for drawing, the pieces give the whole mesh's thinned triangles.
        TriDexelMesh thinPieces = pieces, thinWhole = whole;
        const std::size_t budget = whole.indices.size() / 3 / 8;
        thinTriDexelMeshForDrawing(thinPieces, budget);
        thinTriDexelMeshForDrawing(thinWhole, budget);
        EXPECT_LT(thinWhole.indices.size(), whole.indices.size());
        EXPECT_TRUE(drawnTriangles(thinPieces) == drawnTriangles(thinWhole));
    }
}

// The drawn stock's pieces after a cut inside one block: joined, the drawn mesh of a cache
// made afresh; a piece that is a new object holds other triangles than before, and a piece
// kept is the same object, so a reader sends only what changed. Far from the cut nothing is new.
TEST(DualContourMesh, DrawnPiecesAreNewObjectsOnlyWhereTheyChanged)
{
    TriDexelLoadOptions o;
    o.reuseMeshBlocks = true;
    const char stock[] = ";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n";
    const TriDexelProgram start = parseTriDexelProgram(std::string(stock) + "G0 Z5\n", o);
    TriDexelStock s({start.stockMin, start.stockMax}, 0.5, false, o);
    TriDexelMeshCache cache;
    const std::size_t budget = buildTriDexelDualContourMesh(s).indices.size() / 3 / 8;
    const TriDexelDrawnStock before = buildTriDexelDrawnStockReusing(s, cache, budget);
    ASSERT_EQ(before.pieces.size(), s.dirtyBlocks.size());
    EXPECT_TRUE(buildTriDexelDrawnStockReusing(s, cache, budget).pieces == before.pieces);

    const TriDexelProgram p = parseTriDexelProgram(
        std::string(stock) + ";@FNK|TOOL|number=1|type=Flat End|diameter=2|flutelength=20\n"
                             "T1 G0 X8 Y8 Z5\nG1 Z-2\nG0 Z5\n",
        o);
    cutTriDexelMoves(s, p, 0, p.moves.size());
    const TriDexelDrawnStock after = buildTriDexelDrawnStockReusing(s, cache, budget);
    ASSERT_EQ(after.pieces.size(), before.pieces.size());
    std::vector<float> joined;
    std::size_t fresh = 0;
    for (std::size_t b = 0; b < after.pieces.size(); ++b) {
        const auto &piece = after.pieces[b], &old = before.pieces[b];
        if (piece)
            joined.insert(joined.end(), piece->begin(), piece->end());
        if (piece == old)
            continue;
        ++fresh;
        EXPECT_FALSE(piece && old && *piece == *old) << "block " << b << " is new but the same";
    }
    EXPECT_GT(fresh, 0u);
    // The cut's block and some of its neighbours of the 4 x 4 x 2.
    EXPECT_LE(fresh, 8u);
    TriDexelMeshCache anew;
    EXPECT_TRUE(joined == flatTriDexelMeshVertices(buildTriDexelDrawnMeshReusing(s, anew, budget)));
}

// The drawn stock's pieces joined, as triangles of corners.
std::multiset<CornerTriangle> drawnTriangles(const TriDexelDrawnStock &drawn)
{
    TriDexelMesh m;
    for (const auto &piece : drawn.pieces)
        for (std::size_t f = 0; piece && f + 6 <= piece->size(); f += 6) {
            const float *v = piece->data() + f;
            m.indices.push_back(std::uint32_t(m.vertices.size()));
            m.vertices.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
        }
    return drawnTriangles(m);
}

// Under its budget the stock is drawn as it is, publish after publish, and nothing is kept to
// thin it; over the budget, the thinned pieces go once flattened and the stock is still drawn
// as the whole mesh thinned on its grid, also when the drawn mesh is asked of the same cache.
TEST(DualContourMesh, ThinsTheDrawnStockOnlyOverItsBudget)
{
    TriDexelLoadOptions o;
    o.reuseMeshBlocks = true;
    const char stock[] = ";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n";
    const char *const cuts[] = {
        "T1 G0 X8 Y8 Z5\nG1 Z-2\nG0 Z5\n",
        "T1 G0 X30 Y20 Z5\nG1 Z-4\nG1 X40 Y34\nG0 Z5\n",
    };
    const auto cut = [&](TriDexelStock &s, const char *moves) {
        const TriDexelProgram p = parseTriDexelProgram(
            std::string(stock) + ";@FNK|TOOL|number=1|type=Flat End|diameter=3|flutelength=20\n" +
                moves,
            o);
        cutTriDexelMoves(s, p, 0, p.moves.size());
    };
    const TriDexelProgram start = parseTriDexelProgram(std::string(stock) + "G0 Z5\n", o);
    for (const bool over : {false, true}) {
        SCOPED_TRACE(over ? "over the budget" : "under the budget");
        TriDexelStock s({start.stockMin, start.stockMax}, 0.5, false, o);
        const std::size_t uncut = buildTriDexelDualContourMesh(s).indices.size() / 3;
        // Room for the cuts' triangles too, or an eighth of the uncut stock's.
        const std::size_t budget = over ? uncut / 8 : 4 * uncut;
        TriDexelMeshCache cache;
        const auto expected = [&] {
            TriDexelMesh whole = buildTriDexelDualContourMesh(s);
            if (over)
                thinTriDexelMeshOnGrid(whole, triDexelDrawnGrid(s, budget));
            return drawnTriangles(whole);
        };
        for (std::size_t k = 0; k <= std::size(cuts); ++k) {
            SCOPED_TRACE(k);
            if (k > 0)
                cut(s, cuts[k - 1]);
            // Read before the publish clears the stock's dirty blocks.
            const std::multiset<CornerTriangle> fresh = expected();
            const TriDexelDrawnStock drawn = buildTriDexelDrawnStockReusing(s, cache, budget);
            EXPECT_TRUE(drawnTriangles(drawn) == fresh);
            const TriDexelMeshCacheBytes held = triDexelMeshCacheBytes(cache);
            EXPECT_GT(held.pieces, 0u);
            EXPECT_GT(held.flattened, 0u);
            EXPECT_EQ(held.thinned, 0u);
            EXPECT_EQ(held.boxes > 0, over);
        }
        EXPECT_TRUE(drawnTriangles(buildTriDexelDrawnMeshReusing(s, cache, budget)) == expected());
    }
}

TEST(DualContourMesh, CuttingMarksOnlyTheTouchedBlocks)
{
    TriDexelLoadOptions o;
    o.blockMeshing = true;
    const TriDexelProgram p = parseTriDexelProgram(kSlotProgram, o);
    TriDexelStock s({p.stockMin, p.stockMax}, 0.2, false, o);
    std::fill(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 0);
    cutTriDexelMoves(s, p, 0, p.moves.size());
    const auto dirty = std::count(s.dirtyBlocks.begin(), s.dirtyBlocks.end(), 1);
    EXPECT_GT(dirty, 0);
    EXPECT_LT(std::size_t(dirty), s.dirtyBlocks.size());
}

TEST(RemovedRegionMesh, TaggedColumnsWithoutMaterialBecomeBoxes)
{
    TriDexelLoadOptions o;
    o.trackAssemblyTags = true;
    TriDexelStock s({{0, 0, 0}, {2, 1, 10}}, 1, false, o);
    EXPECT_TRUE(buildRemovedRegionMesh(s)->meshes[0].indices.empty());
    // Column 0 emptied between 2 and 6, tagged neck below 4 and holder above.
    s.gridZ.dexels[0] = {{0, 2}, {6, 10}};
    markTagRange(s.assemblyTags.lists[0], 2, 4, 1);
    markTagRange(s.assemblyTags.lists[0], 4, 6, 4);
    // Column 1 tagged where its material still is.
    markTagRange(s.assemblyTags.lists[1], 2, 6, 2);
    s.hasAssemblyTags = true;
    const auto r = buildRemovedRegionMesh(s);
    // Neck part: bottom and four walls; holder part: top and four walls.
    EXPECT_EQ(r->meshes[0].indices.size(), 5u * 6);
    EXPECT_EQ(r->meshes[2].indices.size(), 5u * 6);
    EXPECT_TRUE(r->meshes[1].indices.empty());
    TriDexelMesh both = r->meshes[0];
    const auto n = std::uint32_t(both.vertices.size());
    both.vertices.insert(both.vertices.end(), r->meshes[2].vertices.begin(),
                         r->meshes[2].vertices.end());
    for (std::uint32_t i : r->meshes[2].indices)
        both.indices.push_back(i + n);
    EXPECT_EQ(closedMeshProblem(both), "");
    EXPECT_NEAR(meshVolume(both), 4.0, 1e-6);
}

} // namespace

namespace {

std::size_t cutColumns(const TriDexelStock &cut, const TriDexelStock &uncut)
{
    std::size_t n = 0;
    const DexelGrid *a[3] = {&cut.gridX, &cut.gridY, &cut.gridZ};
    const DexelGrid *b[3] = {&uncut.gridX, &uncut.gridY, &uncut.gridZ};
    for (int g = 0; g < 3; ++g)
        for (std::size_t d = 0; d < a[g]->dexels.size(); ++d)
            n += a[g]->dexels[d] != b[g]->dexels[d];
    return n;
}

TEST(RotaryCutting, FullTurnCutsARingGroove)
{
    // A flat 4 mm tool 8 mm from the axis of a 20 mm bar, turned once about X: the groove
    // from radius 8 to 10 over x 8..12.
    const char text[] = ";@FNK|STOCK|id=cylinder|length=20|diameter=20\n"
                        ";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=5\n"
                        "T1 G0 X10 Y0 Z12\nG1 Z8\nG1 A360\nG0 Z12\n";
    const TriDexelProgram p = parseTriDexelProgram(text, {});
    ASSERT_TRUE(p.cylinderStock);
    const TriDexelStock uncut({p.stockMin, p.stockMax}, 0.5, true, {});
    TriDexelStock cut({p.stockMin, p.stockMax}, 0.5, true, {});
    cutTriDexelMoves(cut, p, 0, p.moves.size());
    const TriDexelMesh before = buildTriDexelDualContourMesh(uncut);
    const TriDexelMesh after = buildTriDexelDualContourMesh(cut);
    EXPECT_EQ(closedMeshProblem(after), "");
    const double groove = 4 * M_PI * (100 - 64);
    const double tolerance = double(cutColumns(cut, uncut)) * 0.5 * 0.5 * 0.5;
    EXPECT_NEAR(meshVolume(before) - meshVolume(after), groove, tolerance);
}

TEST(AssemblyTags, AWideShankMarksTheMaterialItPasses)
{
    // A 2 mm tool with 3 mm flutes in a 6 mm shank plunged 8 mm deep: the shank meets the
    // material around the hole from 5 mm below the top.
    TriDexelLoadOptions o;
    o.trackAssemblyTags = true;
    o.blockMeshing = true;
    const TriDexelProgram p = parseTriDexelProgram(
        ";@FNK|STOCK|id=cuboid|length=20|width=20|height=10\n"
        ";@FNK|TOOL|number=1|type=Flat End|diameter=2|flutelength=3|handlediameter=6\n"
        "T1 G0 X10 Y10 Z2\nG1 Z-8\nG0 Z2\n",
        o);
    TriDexelStock s({p.stockMin, p.stockMax}, 0.25, false, o);
    cutTriDexelMoves(s, p, 0, p.moves.size());
    EXPECT_TRUE(s.hasAssemblyTags);
    EXPECT_TRUE(s.assemblyTagsStale);
    // The column at (12.125, 10.125), 2.1 mm from the axis: material, tagged by the shank
    // from z -5 upward; the column on the axis was cut before the shank came.
    const std::size_t ring = 48 + 40 * s.gridZ.nu;
    EXPECT_EQ(tagsAt(s.assemblyTags.lists[ring], -4.0f), 1u);
    EXPECT_EQ(tagsAt(s.assemblyTags.lists[ring], -6.0f), 0u);
    const TriDexelMeshDelta delta = collectTriDexelMeshDelta(s, true);
    ASSERT_TRUE(delta.removedVolume != nullptr);
    EXPECT_FALSE(s.assemblyTagsStale);
    ASSERT_TRUE(delta.removedRegionMesh != nullptr);
}

} // namespace
