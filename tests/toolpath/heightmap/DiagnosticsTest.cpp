// The workbench's height-map checks: its small hierarchy against a brute-force scan, its flat
// tool map, the zig-zags staying on the part, and the cylinder depth map against the distances
// of a true cylinder.

#include "ReliefMeshes.h"
#include "RotaryTestParts.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/BvhHelper.h>
#include <toolpath/heightmap/FBVH.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace diagnosticstest {

using namespace fbvh;

std::vector<glm::vec3> asVertices(const std::vector<float> &flat)
{
    std::vector<glm::vec3> out;
    for (std::size_t k = 0; k + 2 < flat.size(); k += 3)
        out.emplace_back(flat[k], flat[k + 1], flat[k + 2]);
    return out;
}

std::vector<BvhTriangle> asTriangles(const std::vector<float> &flat)
{
    const std::vector<glm::vec3> v = asVertices(flat);
    std::vector<BvhTriangle> out;
    for (std::size_t k = 0; k + 2 < v.size(); k += 3)
        out.emplace_back(v[k], v[k + 1], v[k + 2]);
    return out;
}

HelperTriangle helperTriangle(const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
    return {a, b, c, (a + b + c) / 3.0f};
}

// -- flat tool map --

TEST(WorkbenchToolMap, FiveMillimetreFlatEndIsTheSixBySixTable)
{
    BVHHelper helper;
    helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 0.0f, 0);
    ASSERT_TRUE(helper.knifeMap);
    ASSERT_EQ(helper.knifeMap->width(), 6);
    ASSERT_EQ(helper.knifeMap->height(), 6);
    EXPECT_EQ(helper.toolDiameter, 5.0f);
    // Cells 0.5 to 2.5 from the centre in each direction: inside the 2.5 circle only the four
    // middle rows and columns, corners of that block included (1.5, 1.5 lies 2.12 away).
    const float o = -1.0f;
    const float expected[6][6] = {{o, o, o, o, o, o}, {o, 0, 0, 0, 0, o}, {o, 0, 0, 0, 0, o},
                                  {o, 0, 0, 0, 0, o}, {o, 0, 0, 0, 0, o}, {o, o, o, o, o, o}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_EQ(helper.knifeMap->at(j, i), expected[i][j]) << "column " << j << " row " << i;

    helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 2.0f, 0);
    EXPECT_EQ(helper.knifeMap->at(2, 2), 2.0f);
    EXPECT_EQ(helper.knifeMap->at(0, 2), -1.0f);
    helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 2.0f, 1);
    EXPECT_EQ(helper.knifeMap->at(0, 0), 0.0f) << "skipFill leaves the zero cells";
}

TEST(WorkbenchToolMap, RefusesSizesItCannotHoldAndKeepsTheOldMap)
{
    BVHHelper helper;
    helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 0.0f, 0);
    helper.cellSize = 1e-6f;
    EXPECT_THROW(helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 0.0f, 0), ToolpathError);
    helper.cellSize = 0.0f;
    EXPECT_THROW(helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 0.0f, 0), ToolpathArgumentError);
    helper.cellSize = 1.0f;
    EXPECT_THROW(helper.makeFlatToolMap(NAN, 5.0f, 0.0f, 0.0f, 0), ToolpathArgumentError);
    ASSERT_TRUE(helper.knifeMap);
    EXPECT_EQ(helper.knifeMap->width(), 6);
    EXPECT_EQ(helper.toolDiameter, 5.0f);
}

// -- nearest hit --

TEST(WorkbenchRayTest, DeterminantEdgesAndNearLimits)
{
    // A right triangle of legs s in z 0: a downward unit ray has determinant s squared.
    const auto legs = [](float s, bool flipped) {
        const glm::vec3 a(0, 0, 0), b(s, 0, 0), c(0, s, 0);
        return flipped ? helperTriangle(a, c, b) : helperTriangle(a, b, c);
    };
    struct Case
    {
        float legs;
        bool flipped;
        glm::vec3 origin;
        bool hit;
    };
    const Case cases[] = {
        {0.0099f, false, {0.002f, 0.002f, 1.0f}, false}, // determinant 9.8e-5
        {0.0099f, true, {0.002f, 0.002f, 1.0f}, false},  // -9.8e-5
        {0.0101f, false, {0.002f, 0.002f, 1.0f}, true},  // 1.02e-4
        {0.0101f, true, {0.002f, 0.002f, 1.0f}, true},
        {1.0f, false, {0.0f, 0.0f, 1.0f}, true},      // on a vertex: u = v = 0
        {1.0f, false, {0.5f, 0.5f, 1.0f}, true},      // on the long edge: u + v = 1
        {1.0f, false, {0.6f, 0.5f, 1.0f}, false},     // past it
        {1.0f, false, {-0.01f, 0.2f, 1.0f}, false},   // u < 0 side
        {1.0f, false, {0.2f, 0.2f, 0.00005f}, false}, // t <= 0.0001
        {1.0f, false, {0.2f, 0.2f, 0.001f}, true},
        {1.0f, false, {0.2f, 0.2f, -1.0f}, false}, // behind the origin
    };
    for (const Case &c : cases) {
        HelperRay ray;
        ray.origin = c.origin;
        ray.direction = {0, 0, -1};
        ray.tMax = 1e30f;
        EXPECT_EQ(intersectHelperTriangle(legs(c.legs, c.flipped), ray), c.hit)
            << c.legs << (c.flipped ? " flipped " : " ") << c.origin.x << "," << c.origin.y << ","
            << c.origin.z;
        if (c.hit) {
            EXPECT_NEAR(ray.tMax, c.origin.z, 1e-6f);
        }
    }
    HelperRay shortRay;
    shortRay.origin = {0.2f, 0.2f, 1.0f};
    shortRay.tMax = 0.5f;
    EXPECT_FALSE(intersectHelperTriangle(legs(1.0f, false), shortRay)) << "beyond tMax";
    EXPECT_EQ(shortRay.tMax, 0.5f);
}

// Nearest hit over every triangle, no hierarchy.
bool bruteForce(const std::vector<HelperTriangle> &triangles, HelperRay &ray)
{
    bool hit = false;
    for (const HelperTriangle &t : triangles)
        hit = intersectHelperTriangle(t, ray) || hit;
    return hit;
}

TEST(WorkbenchRayTest, HierarchyFindsWhatEveryTriangleScanFinds)
{
    std::mt19937 random(41);
    std::uniform_real_distribution<float> place(-20.0f, 20.0f), size(-3.0f, 3.0f);
    std::vector<glm::vec3> soup;
    for (int k = 0; k < 600; ++k) {
        const glm::vec3 centre(place(random), place(random), 0.25f * place(random));
        for (int c = 0; c < 3; ++c)
            soup.push_back(centre + glm::vec3(size(random), size(random), size(random)));
    }
    // A grid of unit squares in z 2 whose shared edges and corners lie on whole numbers: the
    // vertical rays below run exactly along node faces.
    for (int i = -5; i < 5; ++i)
        for (int j = -5; j < 5; ++j) {
            const glm::vec3 a(i, j, 2), b(i + 1, j, 2), c(i + 1, j + 1, 2), d(i, j + 1, 2);
            soup.insert(soup.end(), {a, b, c, a, c, d});
        }
    const std::size_t finite = soup.size() / 3;
    soup.insert(soup.end(), {{0, 0, 0}, {NAN, 1, 0}, {1, 1, 0}});
    BVHHelper helper;
    helper.build(soup);
    ASSERT_EQ(helper.triangles.size(), finite) << "the triangle with no number left out";
    EXPECT_LE(helper.nodes.size(), 2 * helper.triangles.size() - 1);

    std::vector<HelperRay> rays;
    for (int k = 0; k < 3000; ++k) {
        HelperRay ray;
        ray.origin = {place(random), place(random), 30.0f * size(random)};
        ray.direction = glm::normalize(glm::vec3(size(random), size(random), size(random)));
        rays.push_back(ray);
    }
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j) {
            HelperRay ray;
            ray.origin = {float(i), float(j), 40.0f};
            rays.push_back(ray);
            ray.origin = {i + 0.5f, float(j), 40.0f};
            rays.push_back(ray);
        }
    int hits = 0;
    for (const HelperRay &start : rays) {
        HelperRay viaTree = start, viaScan = start;
        const bool tree = helper.intersect(viaTree, 0);
        const bool scan = bruteForce(helper.triangles, viaScan);
        ASSERT_EQ(tree, scan) << start.origin.x << "," << start.origin.y << "," << start.origin.z;
        ASSERT_EQ(viaTree.tMax, viaScan.tMax);
        hits += tree;
    }
    EXPECT_GT(hits, 500) << "the rays must mostly find something";
    HelperRay any = rays.front();
    EXPECT_FALSE(helper.intersect(any, -1));
    EXPECT_FALSE(helper.intersect(any, int(helper.nodes.size())));
}

// -- zig-zag over the CPU grid --

// A 4 x 4 block 3 high from (10, 10): its part grid at 1 mm cells, box from the origin.
BVHHelper blockHelper()
{
    std::vector<float> flat;
    reliefmeshes::appendBlock(flat, 10, 10, 0, 14, 14, 3);
    BVHHelper helper;
    helper.build(asVertices(flat));
    helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 0.0f, 0);
    return helper;
}

// The highest the 5 mm flat end's disc reaches over the block from (x, y).
float blockUnderDisc(float x, float y)
{
    const float dx = std::max({10.0f - x, 0.0f, x - 14.0f});
    const float dy = std::max({10.0f - y, 0.0f, y - 14.0f});
    return std::hypot(dx, dy) < 2.5f ? 3.0f : -1.0f;
}

TEST(WorkbenchZigzag, StaysOnTheBlockWhereverTheToolReachesIt)
{
    BVHHelper helper = blockHelper();
    const Box3 box = Box3::fromPoints({0, 0, -1}, {24, 24, 3});
    const std::vector<glm::vec4> points = helper.zigzagPoints(box, 300.0f, 0);
    ASSERT_TRUE(helper.partGrid);
    ASSERT_EQ(helper.partGrid->width(), 25);
    ASSERT_EQ(helper.partGrid->height(), 25);
    EXPECT_EQ(helper.partGrid->cellAt(12, 12).z, 3.0f);
    EXPECT_EQ(helper.partGrid->cellAt(2, 2).z, -1.0f) << "no hit: the box's floor";
    ASSERT_EQ(points.size(), 25u * 25u);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const glm::vec4 &p = points[k];
        EXPECT_EQ(p.w, k % 25 == 24 ? 1.0f : 0.0f);
        EXPECT_EQ(p.x, float(k % 25));
        EXPECT_EQ(p.y, float(k / 25)) << "every row the same way";
        // Whole cells: a grid cell the tool's disc reaches holds the block's top.
        EXPECT_GE(p.z, blockUnderDisc(p.x, p.y)) << p.x << "," << p.y;
        EXPECT_GE(p.z, helper.partGrid->cellAt(int(k % 25), int(k / 25)).z);
    }
    // Two cells to the right of the tool, inside its 2.5 mm radius: the block lifts it.
    EXPECT_EQ(points[12 * 25 + 8].z, 3.0f);
    EXPECT_EQ(points[12 * 25 + 16].z, 3.0f);
    EXPECT_EQ(points[12 * 25 + 5].z, -1.0f);
}

TEST(WorkbenchZigzag, CellsOutsideTheToolNeverLiftIt)
{
    // A thin post at (10, 10): the tool three cells off diagonally has only -1 map cells there.
    std::vector<float> flat;
    reliefmeshes::appendBlock(flat, 9.8, 9.8, 0, 10.2, 10.2, 5);
    const Box3 box = Box3::fromPoints({0, 0, 0}, {20, 20, 1});
    BVHHelper helper;
    helper.build(asVertices(flat));
    helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 0.0f, 0);
    std::vector<glm::vec4> points = helper.zigzagPoints(box, 100.0f, 0);
    ASSERT_EQ(points.size(), 21u * 21u);
    EXPECT_EQ(points[13 * 21 + 13].z, 0.0f);
    EXPECT_NEAR(points[12 * 21 + 12].z, 5.0f, 1e-4f);
    EXPECT_NEAR(points[10 * 21 + 10].z, 5.0f, 1e-4f);
    // The same with every map cell 0: the far corner counts as well.
    helper.makeFlatToolMap(5.0f, 5.0f, 0.0f, 0.0f, 1);
    points = helper.zigzagPoints(box, 100.0f, 0);
    EXPECT_NEAR(points[13 * 21 + 13].z, 5.0f, 1e-4f);
}

TEST(WorkbenchZigzag, SkippedPassesEmptyBoxesAndNoToolMap)
{
    BVHHelper helper = blockHelper();
    const Box3 box = Box3::fromPoints({0, 0, -1}, {24, 24, 3});
    EXPECT_TRUE(helper.zigzagPoints(box, 300.0f, 1).empty());
    ASSERT_TRUE(helper.partGrid);
    EXPECT_EQ(helper.partGrid->width(), 25) << "the grid is still built";
    EXPECT_TRUE(helper.zigzagPoints(Box3(), 300.0f, 0).empty());
    EXPECT_EQ(helper.partGrid->width(), 0);
    EXPECT_EQ(helper.partGrid->height(), 0);

    helper.cellSize = 1e-7f;
    EXPECT_THROW(helper.zigzagPoints(box, 300.0f, 0), ToolpathError);
    BVHHelper bare;
    EXPECT_THROW(bare.zigzagPoints(box, 300.0f, 0), ToolpathError);
}

TEST(WorkbenchZigzag, WorkAreaIsTheGrownSelectionInsideTheGrid)
{
    const Box3 grid = Box3::fromPoints({-200, -200, -5}, {200, 200, 5});
    const Box3 selection = Box3::fromPoints({10, 20, 0}, {30, 40, 8});
    const Box3 box = diagnosticsWorkArea(grid, selection, 4.0f);
    EXPECT_EQ(box.min, glm::vec3(8, 18, 0));
    EXPECT_EQ(box.max, glm::vec3(32, 42, 5));
    EXPECT_TRUE(
        diagnosticsWorkArea(grid, Box3::fromPoints({300, 300, 0}, {310, 310, 1}), 4.0f).isEmpty());
    EXPECT_TRUE(diagnosticsWorkArea(grid, Box3(), 4.0f).isEmpty());
}

// -- zig-zag roughing over the widened grid --

// The 0.2 mm flat end of the workbench over a 4 x 4 x 3 block from (1, 1), at its defaults.
void loadBlockGenerator(FBVH &generator)
{
    std::vector<float> flat;
    reliefmeshes::appendBlock(flat, 1, 1, 0, 5, 5, 3);
    generator.loadTriangles(asTriangles(flat));
    generator.buildKnifeMap(0.2f, 0.2f, 10.0f, 0.0f, FlatEnd, 0.0f, 0.0f);
    generator.toolDiameter = 0.2f;
    generator.boundaryMode = 1;
}

const Box3 kGrid = Box3::fromPoints({-200, -200, -5}, {200, 200, 5});

// Where the 0.1 mm radius tool reaches the block by more than one 0.05 mm cell: a height grid
// knows the block's walls to a cell, no finer.
constexpr float kSureReach = 0.1f - 0.05f - 1e-3f;

bool overBlock(const glm::vec3 &p, float reach = kSureReach)
{
    return p.x > 1.0f - reach && p.x < 5.0f + reach && p.y > 1.0f - reach && p.y < 5.0f + reach;
}

TEST(WorkbenchRoughing, PassRowsFortyCellsApartOnTheWidenedBlock)
{
    FBVH generator;
    loadBlockGenerator(generator);
    ASSERT_EQ(generator.cellSize, 0.05f);
    ASSERT_EQ(generator.stepOver, 2.0f);
    const Box3 box = diagnosticsWorkArea(kGrid, Box3::fromPoints({1, 1, 0}, {5, 5, 3}), 0.2f);
    std::vector<float> lines;
    const std::vector<glm::vec3> zigzag = generator.diagnosticsZigzag(box, kGrid, lines);
    ASSERT_TRUE(generator.partGrid);
    const int width = generator.partGrid->width(), height = generator.partGrid->height();
    ASSERT_GT(height, 80);
    // Rows 0, 40, 80, ... and the last row, which the steps would leave uncut.
    const std::size_t stepped = std::size_t((height + 39) / 40);
    ASSERT_EQ(lines.size(), stepped + ((height - 1) % 40 != 0));
    ASSERT_EQ(zigzag.size(), lines.size() * std::size_t(width));
    for (std::size_t k = 1; k < stepped; ++k)
        EXPECT_NEAR(lines[k] - lines[k - 1], 2.0f, 1e-3f);
    EXPECT_EQ(lines.back(), generator.partGrid->cellAt(0, height - 1).y);
    EXPECT_LT(zigzag[0].x, zigzag[std::size_t(width) - 1].x) << "first pass forwards";
    EXPECT_GT(zigzag[std::size_t(width)].x, zigzag[2 * std::size_t(width) - 1].x)
        << "second pass back";
    for (const glm::vec3 &p : zigzag) {
        EXPECT_GE(p.z, box.min.z);
        if (overBlock(p)) {
            EXPECT_GE(p.z, 3.0f - 1e-4f) << p.x << "," << p.y;
        }
    }
    EXPECT_TRUE(generator.bounds().isEmpty()) << "part bounds left alone";
}

TEST(WorkbenchRoughing, FacingAndLevelsNeverCutIntoTheBlock)
{
    FBVH generator;
    loadBlockGenerator(generator);
    const Box3 box = diagnosticsWorkArea(kGrid, Box3::fromPoints({1, 1, 0}, {5, 5, 3}), 0.2f);
    const std::vector<glm::vec4> passes = generator.zigzagRoughingPoints(box, kGrid, 0);
    ASSERT_FALSE(passes.empty());
    // The levels cross the widened walls between grid samples by interpolation, so only the
    // points above the block itself are held to its top here.
    bool facing = false;
    for (const glm::vec4 &p : passes) {
        EXPECT_LE(p.z, 5.0f + 1e-4f);
        facing = facing || std::abs(p.z - 4.0f) < 1e-4f;
        if (overBlock(p, 0.0f)) {
            EXPECT_GE(p.z, 3.0f - 1e-4f) << p.x << "," << p.y;
        }
    }
    EXPECT_TRUE(facing) << "a facing layer one step under the work area's top";
    EXPECT_TRUE(generator.zigzagRoughingPoints(box, kGrid, 1).empty());
    EXPECT_TRUE(generator.zigzagRoughingPoints(Box3(), kGrid, 0).empty());
    EXPECT_EQ(generator.partGrid->width(), 0);
}

TEST(WorkbenchRoughing, StepOverUnderOneCellMakesEveryRowAPass)
{
    FBVH generator;
    loadBlockGenerator(generator);
    generator.stepOver = 0.01f;
    const Box3 box = Box3::fromPoints({0, 0, 0}, {2, 1, 3});
    std::vector<float> lines;
    generator.diagnosticsZigzag(box, kGrid, lines);
    EXPECT_EQ(lines.size(), std::size_t(generator.partGrid->height()));
    generator.stepOver = 0.0f;
    EXPECT_THROW(generator.diagnosticsZigzag(box, kGrid, lines), ToolpathArgumentError);
    FBVH bare;
    EXPECT_THROW(bare.zigzagRoughingPoints(box, kGrid, 0), ToolpathError);
}

// -- cylinder depth map --

TEST(WorkbenchCylinderMap, DistancesAreThoseToATrueCylinder)
{
    // Radius 10 about the line y 3, z 4 from x 0 to 20; the work area runs on to x -5 and 25
    // inside the part's cross-section, so the sampling cylinder is centred on the part's axis.
    const double radius = 10.0;
    const int sides = 512;
    FBVH generator;
    generator.loadTriangles(rotarytest::solidOfRevolution(
        {{0.0, radius}, {20.0, radius}}, sides, rotarytest::Facet(), glm::dvec3(0, 3, 4)));
    generator.cellSize = 0.5f;
    const Box3 part = Box3::fromPoints({0, -7, -6}, {20, 13, 14});
    const Box3 area = Box3::fromPoints({-5, 0, 0}, {25, 6, 8});
    const CylinderDepthMap map = generator.cylinderDepthMap(part, area, {0, 3, 4});
    // Columns: twice the corner distance about the pivot, around, in cells.
    EXPECT_EQ(map.columns, int(2.0f * std::hypot(10.0f, 10.0f) * 3.1415927f / 0.5f));
    EXPECT_EQ(map.rows, 60);
    ASSERT_EQ(map.distances.size(), std::size_t(map.columns) * std::size_t(map.rows));
    EXPECT_FALSE(generator.partGrid);
    EXPECT_TRUE(generator.gridBuiltOnGpu);
    EXPECT_NEAR(generator.degreesPerColumn, 360.0 / map.columns, 1e-9);

    const double rho = 0.5 * std::sqrt(20.0 * 20.0 + 20.0 * 20.0);
    const double facets = radius * (1.0 - std::cos(3.141592653589793 / sides));
    for (int r = 0; r < map.rows; ++r) {
        const double x = -5.0 + r * 0.5;
        for (int c = 0; c < map.columns; ++c) {
            const float d =
                map.distances[std::size_t(r) * std::size_t(map.columns) + std::size_t(c)];
            if (x < -1e-3 || x > 20.0 + 1e-3) {
                ASSERT_EQ(d, -1.0f) << "row " << r << " beyond the part";
            } else if (x > 1e-3 && x < 20.0 - 1e-3) {
                ASSERT_GE(d, rho - radius - 1e-3) << r << "," << c;
                ASSERT_LE(d, rho - radius + facets + 1e-3) << r << "," << c;
            }
        }
    }
}

TEST(WorkbenchCylinderMap, RefusesMapsPastItsBoundBeforeCasting)
{
    FBVH generator;
    generator.loadTriangles(rotarytest::solidOfRevolution(
        {{0.0, 10.0}, {20.0, 10.0}}, 64, rotarytest::Facet(), glm::dvec3(0, 0, 0)));
    generator.cellSize = 0.001f;
    const Box3 part = Box3::fromPoints({0, -10, -10}, {20, 10, 10});
    EXPECT_THROW(generator.cylinderDepthMap(part, part, {0, 0, 0}), ToolpathError);
    generator.cellSize = -1.0f;
    EXPECT_THROW(generator.cylinderDepthMap(part, part, {0, 0, 0}), ToolpathArgumentError);
    generator.cellSize = 1.0f;
    const CylinderDepthMap none = generator.cylinderDepthMap(Box3(), Box3(), {0, 0, 0});
    EXPECT_EQ(none.columns * none.rows, 0);
    EXPECT_TRUE(none.distances.empty());
}

TEST(WorkbenchCylinderMap, WritesTheRawFileForItsOwnerAndKeepsItOnFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("cylindermap.raw").toStdString();
    CylinderDepthMap map;
    map.columns = 3;
    map.rows = 2;
    map.distances = {1.5f, -1.0f, 2.0f, 0.25f, 3.0f, -1.0f};
    std::string error;
    ASSERT_TRUE(writeCylinderDepthMapFile(map, path, &error)) << error;
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_EQ(bytes.size(), int(6 * sizeof(float)));
    EXPECT_EQ(std::memcmp(bytes.constData(), map.distances.data(), bytes.size()), 0);
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    CylinderDepthMap wrong = map;
    wrong.distances.pop_back();
    EXPECT_FALSE(writeCylinderDepthMapFile(wrong, path, &error));
    EXPECT_NE(error.find("does not match"), std::string::npos);
    EXPECT_FALSE(
        writeCylinderDepthMapFile(map, dir.filePath("none/cylindermap.raw").toStdString(), &error));
    EXPECT_FALSE(writeCylinderDepthMapFile(map, "", &error));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes) << "failed writes leave the file as it was";
}

} // namespace diagnosticstest
