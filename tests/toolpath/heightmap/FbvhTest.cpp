/*
 * Holds the triangle hierarchy, the knife maps, the height grids and the pass-point helpers to
 * results worked out independently or by hand. Random triangles feed both the hierarchy and a
 * plain search over the whole list, so the two answers can be compared ray by ray. The grid tests
 * use shapes whose heights follow from a formula, chiefly a ridge that a zig-zag run samples into
 * the generator's part grid. Settings such as the cell size live on the generator and are read
 * when a map or grid is built, so each test sets them before the build call and changes them
 * between calls to reach the refusals.
 */
#include <toolpath/heightmap/FBVH.h>
#include <toolpath/ToolpathError.h>

#include <compute/bvh/Bvh.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/vector_relational.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace fbvhtest {

using namespace fbvh;
using fbvh::Ray;

// Scatters small triangles: each has a centre within spread of the origin on each axis and corners
// within 1.5 of that centre, so none is wider than about 3 along an axis. The fixed seed makes
// runs repeatable, but C++ leaves the order of the constructor arguments open, so tests should not
// count on particular coordinates.
std::vector<BvhTriangle> randomTriangles(std::size_t count, unsigned seed, float spread)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> at(-spread, spread), near(-1.5f, 1.5f);
    std::vector<BvhTriangle> triangles;
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec3 c(at(random), at(random), at(random));
        triangles.emplace_back(c + glm::vec3(near(random), near(random), near(random)),
                               c + glm::vec3(near(random), near(random), near(random)),
                               c + glm::vec3(near(random), near(random), near(random)));
    }
    return triangles;
}

// The nearest hit by testing every triangle, in double (Moller-Trumbore): an oracle that shares
// nothing with the generator's test.
std::optional<std::pair<std::size_t, double>> bruteNearest(const std::vector<BvhTriangle> &all,
                                                           const Ray &ray)
{
    std::optional<std::pair<std::size_t, double>> best;
    const glm::dvec3 o(ray.origin), d(ray.direction);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const glm::dvec3 a(all[i].vertex0()), b(all[i].vertex1()), c(all[i].vertex2());
        const glm::dvec3 ab = b - a, ac = c - a;
        const glm::dvec3 p = glm::cross(d, ac);
        const double det = glm::dot(ab, p);
        // A determinant near zero means that the ray runs parallel to the triangle's plane or that
        // the triangle has no area. Dividing by it below would give meaningless coordinates.
        if (std::abs(det) < 1e-12)
            continue;
        const glm::dvec3 s = o - a;
        const double u = glm::dot(s, p) / det;
        const glm::dvec3 q = glm::cross(s, ab);
        const double v = glm::dot(d, q) / det;
        const double t = glm::dot(ac, q) / det;
        // The limits are inclusive, so a ray through an edge or corner counts as a hit, as does
        // one at exactly tMin or tMax. The direction is not normalised, so t counts lengths of the
        // direction vector, not millimetres.
        if (u < 0 || v < 0 || u + v > 1 || t < ray.tMin || t > ray.tMax)
            continue;
        // Strictly nearer, so of two triangles hit at the same distance the one with the lower
        // index is kept.
        if (!best || t < best->second)
            best = std::make_pair(i, t);
    }
    return best;
}

TEST(HeightMapGenerator, StartsFromItsDefaults)
{
    const FBVH generator;
    EXPECT_TRUE(generator.passList().empty());
    EXPECT_TRUE(generator.bounds().isEmpty());
    EXPECT_EQ(generator.columns, 5000);
    EXPECT_EQ(generator.rows, 5000);
    EXPECT_FLOAT_EQ(generator.cellSize, 0.05f);
    EXPECT_FLOAT_EQ(generator.safeHeight, 250.0f);
    EXPECT_FLOAT_EQ(generator.bottomZ, -50.0f);
    EXPECT_FLOAT_EQ(generator.stepDown, 1.0f);
    EXPECT_FLOAT_EQ(generator.stepOver, 2.0f);
    EXPECT_EQ(generator.toolSide, 1);
    EXPECT_TRUE(generator.restrictToStock);
    // With no triangles loaded, a query must still return an absent hit.
    RayHit none = generator.intersectClosest(Ray({0, 0, 1}, {0, 0, -1}, 0, 10), 0);
    EXPECT_FALSE(none.present);
}

TEST(TriangleHierarchy, HoldsEveryTriangleOnceWithinItsBoxes)
{
    const BvhTriangle corner({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(corner.e1, glm::vec3(-1, 0, 0));
    EXPECT_EQ(corner.e2, glm::vec3(0, 1, 0));
    EXPECT_EQ(corner.n, glm::vec3(0, 0, -1));

    // A null pointer with a count of zero is a valid input. It gives a root node with no
    // triangles, so node 0 can be read even for an empty hierarchy.
    TriangleBvh empty;
    buildTriangleBvh(empty, nullptr, 0);
    EXPECT_EQ(empty.nodeCount, 1u);
    EXPECT_EQ(empty.nodes[0].primitiveCount, 0u);

    // All on one spot: no plane separates them, one leaf however many.
    const std::vector<BvhTriangle> stacked(100, corner);
    TriangleBvh one;
    buildTriangleBvh(one, stacked.data(), stacked.size());
    EXPECT_EQ(one.nodeCount, 1u);
    EXPECT_EQ(one.nodes[0].primitiveCount, 100u);

    // Enough triangles that large halves are built by loops of their own.
    const std::vector<BvhTriangle> triangles = randomTriangles(20000, 7, 100.0f);
    TriangleBvh bvh;
    buildTriangleBvh(bvh, triangles.data(), triangles.size());
    // A binary tree with at least one triangle in each leaf has at most 2n - 1 nodes: 39999 for
    // these 20000 triangles.
    ASSERT_LE(bvh.nodeCount, 2 * triangles.size() - 1);
    std::vector<int> seen(triangles.size(), 0);
    // A walk with an explicit stack of node index and depth, starting at the root, node 0, at
    // depth 0.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pending{{0, 0}};
    std::uint64_t deepest = 0;
    while (!pending.empty()) {
        const auto [index, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        const BvhNode &node = bvh.nodes[index];
        const BvhBox box = node.box();
        if (node.isLeaf()) {
            for (std::uint32_t k = 0; k < node.primitiveCount; ++k) {
                // Leaves refer to triangles through primitiveIndices, so firstIndex is a position
                // in that table and not a triangle number.
                const std::uint64_t t = bvh.primitiveIndices[node.firstIndex + k];
                ++seen[t];
                const BvhBox tb = triangles[t].box();
                // Compared without a tolerance: a triangle that sticks out of its leaf's box even
                // slightly could be missed by a ray that passes the box by.
                EXPECT_TRUE(glm::all(glm::lessThanEqual(box.min, tb.min)) &&
                            glm::all(glm::lessThanEqual(tb.max, box.max)))
                    << "triangle " << t << " outside node " << index;
            }
        } else {
            // In an inner node firstIndex is the first child and the second child directly follows
            // it. Checking the second covers both before the walk reads them.
            ASSERT_LT(node.firstIndex + 1, bvh.nodeCount);
            pending.push_back({node.firstIndex, depth + 1});
            pending.push_back({node.firstIndex + 1, depth + 1});
        }
    }
    EXPECT_LE(deepest, kMaxBvhDepth);
    // A count of 0 is a triangle lost in the build, a count of 2 one that two leaves share.
    for (std::size_t t = 0; t < seen.size(); ++t)
        ASSERT_EQ(seen[t], 1) << "triangle " << t;
}

TEST(TriangleHierarchy, NearestHitEqualsTestingEveryTriangle)
{
    FBVH generator;
    generator.loadTriangles(randomTriangles(3000, 11, 20.0f));
    std::mt19937 random(5);
    std::uniform_real_distribution<float> at(-25.0f, 25.0f), dir(-1.0f, 1.0f);
    int hits = 0;
    for (int i = 0; i < 3000; ++i) {
        Ray ray({at(random), at(random), at(random)}, {dir(random), dir(random), dir(random)},
                0.0f, 1e30f);
        // Every fourth ray runs along the axes: zero direction components.
        if (i % 4 == 0)
            ray.direction = glm::vec3(0.0f, 0.0f, i % 8 == 0 ? -1.0f : 1.0f);
        // The remainder of i by 8 picks the direction: 0 runs down, 4 up, 1 along +x and 5 along
        // -x. Half of the rays therefore have two zero components, where a box test that divides
        // by the direction is most delicate.
        if (i % 4 == 1)
            ray.direction = glm::vec3(i % 8 == 1 ? 1.0f : -1.0f, 0.0f, 0.0f);
        // The search runs over the generator's own triangles, so the index it returns can be
        // compared directly with the one in the hit.
        const auto expected = bruteNearest(generator.triangles, ray);
        // intersectClosest shortens the ray it is given to the hit it finds, so it gets a copy.
        // The shortened tMax is checked below.
        Ray shrinking = ray;
        const RayHit hit = generator.intersectClosest(shrinking);
        ASSERT_EQ(hit.present, expected.has_value()) << "ray " << i;
        if (!expected)
            continue;
        ++hits;
        EXPECT_EQ(hit.triangle, expected->first) << "ray " << i;
        // The tolerance is 1e-3 up to a distance of 1 and grows in proportion beyond it, as float
        // rounding does: at 40 it allows 0.04.
        EXPECT_NEAR(hit.t, expected->second, 1e-3 * std::max(1.0, expected->second));
        EXPECT_FLOAT_EQ(shrinking.tMax, hit.t);
    }
    // Guards against a test that passes because nearly all rays miss, which would leave the
    // distances and indices unchecked.
    EXPECT_GT(hits, 300);
}

// What the drop hierarchy refuses reaches the generators as a refused value, worded as the
// hierarchy words it; what it takes it builds over every triangle.
TEST(DropHierarchy, RefusesWhatTheHierarchyRefusesAsAnArgument)
{
    const std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Nine coordinates make three vertices, numbered 0 to 2, so index 3 is the first one past the
    // end.
    const std::vector<std::uint32_t> pastTheEnd = {0, 1, 3};
    std::string hierarchySays;
    try {
        simulation::BVHImp::BVH::create(vertices, pastTheEnd);
    } catch (const std::invalid_argument &e) {
        hierarchySays = e.what();
    }
    // Without a message to compare with, the check below would mean nothing, so the test stops
    // here if the hierarchy did not throw.
    ASSERT_FALSE(hierarchySays.empty()) << "the hierarchy took an index past its vertices";
    try {
        makeDropHierarchy(vertices, pastTheEnd);
        // A call that does not throw simply skips the catch block, so the missing refusal has to
        // be reported here.
        ADD_FAILURE() << "an index past the vertices made a hierarchy";
    } catch (const ToolpathArgumentError &e) {
        EXPECT_EQ(std::string(e.what()), hierarchySays);
    }

    const auto byIndex = makeDropHierarchy(vertices, {0, 1, 2});
    ASSERT_TRUE(byIndex);
    EXPECT_EQ(byIndex->triangleCount(), 1u);
    std::vector<float> two = vertices;
    // Nine coordinates plus ten make 19: two whole triangles of nine, and one coordinate left over
    // that must not start a third.
    two.insert(two.end(), {0, 0, 1, 1, 0, 1, 0, 1, 1, 5}); // a trailing coordinate is no corner
    const auto bySoup = makeDropHierarchy(two);
    ASSERT_TRUE(bySoup);
    EXPECT_EQ(bySoup->triangleCount(), 2u);
}

TEST(KnifeMap, FollowsEachToolProfile)
{
    FBVH generator;
    generator.cellSize = 0.1f;
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.2f, FlatEnd, 0.0f, 0.0f);
    const KnifeHeightMap *flat = generator.knife();
    // A diameter of 2 at 0.1 per cell spans 20 steps and so takes 21 cells. The axis falls on cell
    // 10, and cell 0 lies exactly 1.0 from it.
    ASSERT_EQ(flat->width(), 21);
    ASSERT_EQ(flat->height(), 21);
    // A flat end has no depth of its own, so the axis cell holds just the allowance of 0.2. Cells
    // outside the tool hold -1 instead.
    EXPECT_FLOAT_EQ(flat->at(10, 10), 0.2f);
    EXPECT_FLOAT_EQ(flat->at(0, 10), -1.0f); // exactly the radius away: outside
    EXPECT_FLOAT_EQ(generator.knifeMaxHeight, 0.0f);

    generator.buildKnifeMap(0.5f, 0.5f, 0.0f, 0.0f, FlatEnd, 0.0f, 0.0f);
    EXPECT_EQ(generator.knife()->width(), 6); // replaced

    struct ProfileCase
    {
        const char *name;
        float width;
        float angle;
        std::int32_t profile;
        float tip, taper;
        float axisCell;  // without the allowance
        float maxHeight; // the tip's depth below the reference
    };
    // Under the axis the pointed 45 degree cone is as deep as its radius, 1 x tan 45 = 1, and the
    // ball as deep as its radius, 1. The tapered ball adds its ball radius to the taper: 0.5 + 2.0
    // = 2.5.
    const ProfileCase cases[] = {
        {"cone 45, pointed", 2.0f, 45.0f, ConeWithFlatTip, 0.0f, 0.0f, 1.0f, 1.0f},
        {"ball", 2.0f, 0.0f, BallEnd, 0.0f, 0.0f, 1.0f, 1.0f},
        // The axis cell lies the ball's radius below the taper, and so does the tip.
        {"tapered ball", 4.0f, 0.0f, TaperedBallEnd, 0.5f, 2.0f, 2.5f, 2.5f},
    };
    for (const ProfileCase &c : cases) {
        SCOPED_TRACE(c.name);
        generator.buildKnifeMap(c.width, c.width, c.angle, 0.3f, c.profile, c.tip, c.taper);
        // Taken anew in each round, because the build just above replaces the map.
        const KnifeHeightMap &map = *generator.knife();
        const int middle = map.width() / 2;
        EXPECT_NEAR(map.at(middle, middle), c.axisCell + 0.3f, 1e-5);
        // The allowance raises the cells but not knifeMaxHeight, which stays the bare depth of the
        // shape.
        EXPECT_NEAR(generator.knifeMaxHeight, c.maxHeight, 1e-5);
        EXPECT_FLOAT_EQ(map.at(0, 0), -1.0f);
    }
    // The tapered ball's two formulas meet at the ball's edge, 0.5 from the axis.
    const KnifeHeightMap &tapered = *generator.knife();
    // A width of 4 gives 41 cells with the axis on cell 20, so five cells further is 0.5 away.
    // There only the taper's 2.0 and the allowance of 0.3 remain.
    EXPECT_NEAR(tapered.at(20 + 5, 20), 2.0f + 0.3f, 1e-4);

    // A cell size of zero is refused as a bad argument. The tiny one below asks for some 2e13
    // cells a side, more than a 32-bit count holds, and must be refused before it is turned into a
    // size.
    generator.cellSize = 0.0f;
    EXPECT_THROW(generator.buildKnifeMap(2, 2, 0, 0, BallEnd, 0, 0), ToolpathArgumentError);
    generator.cellSize = 1e-9f;
    EXPECT_THROW(generator.buildKnifeMap(2e4f, 2e4f, 0, 0, BallEnd, 0, 0), ToolpathError);
    // A tool record's size alone must not take the memory: 5001 x 5001 cells are refused,
    // and the map before stays.
    generator.cellSize = 0.1f;
    generator.buildKnifeMap(2.0f, 2.0f, 0, 0, BallEnd, 0, 0);
    EXPECT_THROW(generator.buildKnifeMap(500.0f, 500.0f, 0, 0, BallEnd, 0, 0), ToolpathError);
    EXPECT_THROW(generator.buildBullNoseKnifeMap(500.0f, 1.0f, 0.0f), ToolpathError);
    EXPECT_EQ(generator.knife()->width(), 21);
    // 4001 x 4001 cells, about 16 million, are still accepted, so the limit lies between that and
    // the 25 million refused above.
    EXPECT_NO_THROW(generator.buildKnifeMap(400.0f, 400.0f, 0, 0, FlatEnd, 0, 0));
}

TEST(HeightGrid, WindowsWrapAlongColumnsAndClampAlongRows)
{
    FBVH generator;
    generator.partGrid = std::make_unique<HeightGrid>(5, 3);
    HeightGrid &grid = *generator.partGrid;
    // Each height tells its cell: column c of row r holds 10 + c + 10r, so column 2 of row 1 holds
    // 22. The minima expected below can be read off this.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            grid.setCell(c, r, {0, 0, 10.0f + c + 10.0f * r});
    // Reading a single cell does not wrap: a column off either end gives zeros. Only the window
    // search wraps.
    EXPECT_EQ(grid.cellAt(-1, 0), glm::vec3(0.0f));
    EXPECT_EQ(grid.cellAt(5, 0), glm::vec3(0.0f));

    glm::vec3 h;
    EXPECT_FLOAT_EQ(generator.windowMinHeight(h, grid, 2, 1, 1, true).z, 22.0f);
    // Column 0 with a window of three reads the last column, 0 and 1.
    grid.setCell(4, 1, {0, 0, 5.0f});
    // The window covers columns 4, 0 and 1 with heights 5, 20 and 21. Without wrapping, the answer
    // would be 20.
    EXPECT_FLOAT_EQ(generator.windowMinHeight(h, grid, 0, 1, 3, true).z, 5.0f);
    // Along rows the window stops at the last row.
    EXPECT_FLOAT_EQ(generator.windowMinHeight(h, grid, 1, 2, 5, false).z, 11.0f);
    // Outside the grid it starts from 0.
    EXPECT_LE(generator.windowMinHeight(h, grid, 9, 1, 3, true).z, 0.0f);
    // The same cell gave 22 above. With the clamp on it is cut down to 7, which is 10 / 2 + 2.
    generator.clampDepth = true;
    generator.depthLimitTop = 2.0f;
    generator.rotaryDiameter = 10.0;
    EXPECT_FLOAT_EQ(generator.windowMinHeight(h, grid, 2, 1, 1, true).z, 7.0f);


    // 100000 x 100000 is 1e10 cells, beyond 32 bits, so the product must not wrap round to a small
    // size that passes.
    EXPECT_THROW(HeightGrid(100000, 100000), ToolpathError);
    EXPECT_THROW(HeightGrid(-1, 3), ToolpathArgumentError);
}

TEST(HeightGrid, PassPointsLinesAndRaySetUp)
{
    FBVH generator;
    generator.workAreaRelative.min = glm::vec3(0.0f);
    generator.workAreaRelative.max = glm::vec3(10.0f);
    generator.appendPassPoint({1, 1, 1}, 5, 1, {0, 0, 0}, 1.0, PassPointTag(1, 2, 0, 3, 4, 1));
    generator.appendPassPoint({11, 1, 1}, 6, 0, {0, 0, 0}, 0.3, PassPointTag(1, 2, 0, 3, 4, 1));
    // The point outside is still stored and only marked through keep, so the points and their tags
    // go on matching by index.
    ASSERT_EQ(generator.pathTags.size(), 2u);
    EXPECT_EQ(generator.pathTags[0].keep, 1);
    EXPECT_EQ(generator.pathTags[1].keep, 0); // outside the stock
    EXPECT_EQ(generator.pathTags[1].pointIndex, 1);
    EXPECT_FLOAT_EQ(generator.passList()[1].w, 0.1f);
    generator.clearPassData();
    EXPECT_TRUE(generator.passList().empty() && generator.pathTags.empty());

    std::vector<glm::vec4> line;
    interpolateLine(line, {0, 0, 0, 7}, {10, 0, 5, 7}, 10);
    // Ten steps give eleven points, since both ends are included. The fourth component is not
    // interpolated: it comes out as 0 although both ends carry 7.
    ASSERT_EQ(line.size(), 11u);
    EXPECT_NEAR(line.back().x, 10.0f, 1e-5f);
    EXPECT_NEAR(line.back().z, 5.0f, 1e-5f);
    EXPECT_EQ(line[3].w, 0.0f);
    // Equal ends still give the full number of points, and the size of 4 shows that the earlier
    // eleven were replaced rather than added to.
    interpolateLine(line, {1, 1, 1, 0}, {1, 1, 1, 0}, 3);
    EXPECT_EQ(line.size(), 4u);
    // Zero steps must give a single point and not a division by the step count.
    interpolateLine(line, {1, 1, 1, 0}, {2, 1, 1, 0}, 0);
    EXPECT_EQ(line.size(), 1u);

    const RaySlabSetup slab = RaySlabSetup::fromRay(Ray({1, 2, 3}, {0.0f, -0.0f, -1.0f}, 0, 1));
    // A zero component gets a large finite inverse that keeps the sign of the zero. An infinite
    // one would turn into NaN when multiplied by a zero distance, as happens when the origin lies
    // on a box's plane.
    EXPECT_FLOAT_EQ(slab.invDirection.x, 8388608.0f);
    EXPECT_FLOAT_EQ(slab.invDirection.y, -8388608.0f);
    EXPECT_EQ(slab.sy, 1);
    EXPECT_EQ(slab.sz, 1);
}

} // namespace fbvhtest

namespace fbvhtest {

// A ridge along y: z = 5 - |x - 5| over 0..10 x 0..10, in the work frame.
std::vector<BvhTriangle> ridge()
{
    const glm::vec3 a(0, 0, 0), b(5, 0, 5), c(10, 0, 0), a2(0, 10, 0), b2(5, 10, 5),
        c2(10, 10, 0);
    // Two slopes of two triangles each, meeting along the crest from b to b2. Both slopes take
    // their corners from the same points, so there is no gap along the crest.
    return {BvhTriangle(a, b, b2), BvhTriangle(a, b2, a2), BvhTriangle(b, c, c2),
            BvhTriangle(b, c2, b2)};
}

// The diagnostics' zig-zag fills the part grid over its box: cells hold the surface seen from
// above, the floor where no triangle lies below, or the fixed bottom the operation names.
TEST(PartGrid, CellsHoldTheSurfaceSeenFromAbove)
{
    FBVH generator;
    generator.loadTriangles(ridge());
    generator.cellSize = 0.5f;
    generator.toolDiameter = 2.0f;
    generator.stepOver = 1.0f;
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, FlatEnd, 0.0f, 0.0f);
    // The work area reaches down to -3 but the box only to 0, so a floor height of 0 in the grid
    // shows which of the two is used.
    const Box3 workArea = Box3::fromPoints({-2, -2, -3}, {12, 12, 6});
    const Box3 box = Box3::fromPoints({-2, -2, 0}, {12, 12, 5});
    const Box3 keptBounds = generator.bounds();
    std::vector<float> lines;
    generator.diagnosticsZigzag(box, workArea, lines);
    const HeightGrid &grid = *generator.partGrid;
    // The whole box, cells on its corners included.
    ASSERT_EQ(grid.width(), 29);
    // The box is 14 wide and the cells are 0.5: 28 steps, so 29 cells a side with both borders
    // included.
    ASSERT_EQ(grid.height(), 29);
    int onRidge = 0;
    for (int r = 0; r < grid.height(); ++r) {
        for (int c = 0; c < grid.width(); ++c) {
            const glm::vec3 cell = grid.cellAt(c, r);
            // The mesh's own border lines may round either way.
            if (cell.x == 0 || cell.x == 10 || cell.y == 0 || cell.y == 10)
                continue;
            const bool over = cell.x > 0 && cell.x < 10 && cell.y > 0 && cell.y < 10;
            // The floor: the box's bottom, z 0.
            const float expected = over ? 5.0f - std::abs(cell.x - 5.0f) : 0.0f;
            // At x = 3.5, for example, the slope is 5 - 1.5 = 3.5 high.
            ASSERT_NEAR(cell.z, expected, 1e-4) << cell.x << "," << cell.y;
            onRidge += over;
        }
    }
    // Inside the border the cells run from 0.5 to 9.5 in steps of 0.5, 19 each way. The count
    // proves that the ridge was sampled and not only floor.
    EXPECT_EQ(onRidge, 19 * 19);
    // A check of the grid leaves the generator's bounds alone.
    EXPECT_EQ(generator.bounds().min, keptBounds.min);
    EXPECT_EQ(generator.bounds().max, keptBounds.max);

    // A fixed bottom is the depth the operation names.
    generator.fixedBottom = true;
    generator.bottomZ = -7.0f;
    generator.diagnosticsZigzag(box, workArea, lines);
    // Cell (0, 0) lies at (-2, -2), beside the ridge, so it holds the floor. That was 0 before and
    // is now the fixed bottom.
    EXPECT_FLOAT_EQ(generator.partGrid->cellAt(0, 0).z, -7.0f);

    // 14 / 1e-7 is 1.4e8 cells a side, which must be refused before the grid is allocated.
    generator.cellSize = 1e-7f;
    EXPECT_THROW(generator.diagnosticsZigzag(box, workArea, lines), ToolpathError);
}

} // namespace fbvhtest

namespace fbvhtest {

TEST(ElapsedTime, OneLinePerLabelOnStandardOutputNoneForAnEmptyLabel)
{
    // Capturing has to start before the first call and end before the checks. The empty labels on
    // both sides of the named one must leave no text of their own.
    testing::internal::CaptureStdout();
    debugElapsedTime("");
    debugElapsedTime("stage one");
    debugElapsedTime("");
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // output begins with the label.
    ASSERT_EQ(out.rfind("stage one time:", 0), 0u) << out;
    // Keeps the size - 3 below from wrapping round on a shorter output.
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.substr(out.size() - 3), " s\n") << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    // stof reads the number after the label and stops at the unit. It throws when no number is
    // there, which fails the test too.
    const float seconds = std::stof(out.substr(std::string("stage one time:").size()));
    EXPECT_TRUE(std::isfinite(seconds));
    EXPECT_GE(seconds, 0.0f);
}

} // namespace fbvhtest
