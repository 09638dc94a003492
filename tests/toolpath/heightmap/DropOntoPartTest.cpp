// Dropping polylines onto the part: the tool's resting height against the independent
// drop-cutter, the part's hierarchy and its release, and the thinning of dropped runs.

#include "DropCutterOracle.h"
#include "ProjectedFinishChecks.h"
#include "ReliefMeshes.h"

#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/FBVH.h>

#include <import/step/StepReader.h>
#include <compute/bvh/Bvh.h>

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <string>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using fbvh::FBVH;
using Polylines = std::vector<std::vector<glm::vec3>>;

using droporacle::rollingRelief;

void setBullKnife(FBVH &generator, float radius, float cornerRadius)
{
    projectedchecks::buildBullNoseKnife(generator, radius, cornerRadius);
}

// The tool of a case on the generator and its twin for the oracle.
struct ToolCase
{
    const char *name;
    float radius;
    float cornerRadius;
};

void setKnife(FBVH &generator, const ToolCase &tool)
{
    if (tool.cornerRadius == 0.0f)
        generator.buildKnifeMap(2.0f * tool.radius, 2.0f * tool.radius, 0.0f, 0.0f, fbvh::FlatEnd,
                                0.0f, 0.0f);
    else if (tool.cornerRadius == tool.radius)
        generator.buildKnifeMap(2.0f * tool.radius, 2.0f * tool.radius, 0.0f, 0.0f, fbvh::BallEnd,
                                0.0f, 0.0f);
    else
        setBullKnife(generator, tool.radius, tool.cornerRadius);
}

Polylines gridPolylines(float from, float to, float step)
{
    Polylines lines;
    for (float y = from; y <= to; y += step) {
        std::vector<glm::vec3> line;
        for (float x = from; x <= to; x += step)
            line.emplace_back(x, y, 100.0f);
        lines.push_back(line);
    }
    return lines;
}

// The largest distance, in mm, between the generator's tips and the oracle's, and the deepest
// cut into the part; both over every dropped point.
struct DropError
{
    double worst = 0.0;
    double deepestCut = 0.0;
    double highest = 0.0; // above the exact contact
};

DropError compareWithOracle(const Polylines &dropped, const droporacle::DropCutter &part,
                            const droporacle::Tool &tool, double noPartZ)
{
    DropError e;
    for (const auto &line : dropped)
        for (const glm::vec3 &p : line) {
            const std::optional<double> z = part.drop(tool, p.x, p.y);
            const double expected = z ? *z : noPartZ;
            e.worst = std::max(e.worst, std::abs(double(p.z) - expected));
            e.deepestCut = std::max(e.deepestCut, expected - double(p.z));
            e.highest = std::max(e.highest, double(p.z) - expected);
        }
    return e;
}

// Each tool dropped onto the relief rests where the exact drop-cutter puts it: the drop is the
// exact contact of the tool's own shape, whatever the knife map's cell size.
TEST(DropOntoPart, EachToolRestsWhereTheExactDropCutterPutsIt)
{
    const std::vector<float> part = rollingRelief();
    const droporacle::DropCutter oracle(part);
    struct Case
    {
        ToolCase tool;
        float cellSize;
        double tolerance;
    };
    const Case cases[] = {
        {{"ball", 1.5f, 1.5f}, 0.05f, 1e-3},
        {{"fine ball", 0.5f, 0.5f}, 0.01f, 1e-3},
        {{"bull", 1.5f, 0.5f}, 0.05f, 1e-3},
        {{"flat", 1.5f, 0.0f}, 0.05f, 1e-3},
        {{"flat on coarse cells", 1.5f, 0.0f}, 0.3f, 1e-3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool.name);
        FBVH generator;
        generator.cellSize = c.cellSize;
        generator.bottomZ = -20.0f;
        generator.setPartBvh(fbvh::makeDropHierarchy(part));
        setKnife(generator, c.tool);
        const Polylines input = gridPolylines(-7.3f, 7.3f, 0.73f);
        const Polylines dropped = generator.dropOntoPart(input);
        ASSERT_EQ(dropped.size(), input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            ASSERT_EQ(dropped[i].size(), input[i].size());
            for (std::size_t j = 0; j < input[i].size(); ++j) {
                EXPECT_EQ(dropped[i][j].x, input[i][j].x);
                EXPECT_EQ(dropped[i][j].y, input[i][j].y);
            }
        }
        const droporacle::Tool tool{c.tool.radius, c.tool.cornerRadius};
        const DropError e = compareWithOracle(dropped, oracle, tool, generator.bottomZ);
        EXPECT_LE(e.worst, c.tolerance);
        EXPECT_LE(e.highest, 1e-4);
        EXPECT_LE(e.deepestCut, 1e-4);
    }
}

} // namespace

namespace {

// Triangles of a binary STL file (three vertices per triangle), or nothing when the file is
// not installed or is not a binary STL of the size its header says.
std::optional<std::vector<float>> readBinaryStl(const char *path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() < 84)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.constData() + 80, 4);
    if (std::uint64_t(bytes.size()) != 84 + 50 * std::uint64_t(count))
        return std::nullopt;
    std::vector<float> v(std::size_t(count) * 9);
    for (std::uint32_t i = 0; i < count; ++i)
        std::memcpy(&v[std::size_t(i) * 9], bytes.constData() + 84 + 50 * std::size_t(i) + 12, 36);
    return v;
}

// An installed sample part (a head, walls and all) from below its top as the safe height:
// every dropped tip lies at or under the exact contact, and where the part is gentle the ball
// rests at it. The test after the next holds every tool to the contact everywhere.
TEST(DropOntoPart, RestsOnAnInstalledSamplePartAndOnItsGentleRegionsTouches)
{
    const std::optional<std::vector<float>> part =
        readBinaryStl("/usr/share/opencascade/data/stl/head.stl");
    if (!part)
        GTEST_SKIP() << "no installed sample part";
    const droporacle::DropCutter oracle(*part);
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (std::size_t i = 0; i + 3 <= part->size(); i += 3) {
        const glm::vec3 v((*part)[i], (*part)[i + 1], (*part)[i + 2]);
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    const ToolCase tools[] = {{"ball", 1.0f, 1.0f}, {"bull", 1.0f, 0.3f}, {"flat", 1.0f, 0.0f}};
    for (const ToolCase &t : tools) {
        SCOPED_TRACE(t.name);
        FBVH generator;
        generator.cellSize = 0.05f;
        generator.bottomZ = lo.z - 5.0f;
        generator.safeHeight = lo.z; // below the part's top: the rays must start above it
        generator.setPartBvh(fbvh::makeDropHierarchy(*part));
        setKnife(generator, t);
        std::mt19937 random(7);
        std::uniform_real_distribution<float> ux(lo.x, hi.x), uy(lo.y, hi.y);
        Polylines input(1);
        for (int k = 0; k < 300; ++k)
            input[0].emplace_back(ux(random), uy(random), 0.0f);
        const Polylines dropped = generator.dropOntoPart(input);
        const droporacle::Tool tool{t.radius, t.cornerRadius};
        int gentle = 0;
        for (const glm::vec3 &p : dropped[0]) {
            const std::optional<double> z = oracle.drop(tool, p.x, p.y);
            const double expected = z ? *z : generator.bottomZ;
            EXPECT_LE(double(p.z) - expected, 1e-4) << p.x << ", " << p.y;
            // Where the exact drop hardly changes over a cell around the point the part is
            // gentle there and the ball rests within 1e-3 mm.
            const double h = generator.cellSize;
            bool smooth = bool(z);
            for (const glm::dvec2 o : {glm::dvec2(h, 0), glm::dvec2(-h, 0), glm::dvec2(0, h),
                                       glm::dvec2(0, -h), glm::dvec2(h, h), glm::dvec2(-h, -h)})
                if (smooth) {
                    const std::optional<double> n = oracle.drop(tool, p.x + o.x, p.y + o.y);
                    smooth = n && std::abs(*n - *z) <= 0.1 * h;
                }
            if (!smooth || t.cornerRadius != t.radius)
                continue;
            ++gentle;
            EXPECT_NEAR(double(p.z), expected, 1e-3) << p.x << ", " << p.y;
        }
        if (t.cornerRadius == t.radius) {
            EXPECT_GT(gentle, 0);
        }
    }
}

} // namespace

namespace {

// Triangles of a STEP part as the importer meshes it, or nothing when it is not installed.
std::optional<std::vector<float>> readStepPart(const char *path)
{
    if (!QFile::exists(QString::fromUtf8(path)))
        return std::nullopt;
    StepMeshData faces, edges;
    if (!readStepFile(path, faces, edges) || faces.indices.size() < 3)
        return std::nullopt;
    std::vector<float> v;
    for (std::size_t i = 0; i + 3 <= faces.indices.size(); i += 3)
        for (std::size_t k = 0; k < 3; ++k) {
            const glm::vec3 &p = faces.positions[faces.indices[i + k]];
            v.insert(v.end(), {p.x, p.y, p.z});
        }
    return v;
}

// The generated relief with a block standing through it: gentle slopes, upright walls and
// sharp top edges.
std::vector<float> reliefWithBlock()
{
    std::vector<float> v = reliefmeshes::reliefTriangles(30.0, 60);
    reliefmeshes::appendBlock(v, 10.0, 11.0, -3.0, 16.5, 14.0, 4.0);
    return v;
}

// Every dropped point rests on the exact contact of the tool (flat, ball and bull nose) with
// the part, from the independent drop-cutter: never below it and touching it within 1e-3 mm,
// on slopes, beside walls, at sharp top edges and over the part's outline where the tool
// overhangs. The points lie at random over the part and its margin, and half of them beside
// random vertices, so that steep walls, which show little from above, get their share.
TEST(DropOntoPart, EveryPointTouchesTheExactContactAndNeverCutsIn)
{
    struct Part
    {
        const char *name;
        std::function<std::optional<std::vector<float>>()> load;
    };
    const Part parts[] = {
        {"head.stl", [] { return readBinaryStl("/usr/share/opencascade/data/stl/head.stl"); }},
        {"screw.step", [] { return readStepPart("/usr/share/opencascade/data/step/screw.step"); }},
        {"relief with a block", [] { return std::optional<std::vector<float>>(reliefWithBlock()); }},
    };
    const ToolCase tools[] = {{"ball", 1.0f, 1.0f}, {"bull", 1.0f, 0.3f}, {"flat", 1.0f, 0.0f}};
    int partsSeen = 0;
    for (const Part &part : parts) {
        SCOPED_TRACE(part.name);
        const std::optional<std::vector<float>> triangles = part.load();
        if (!triangles) {
            std::printf("%s is not installed: left out\n", part.name);
            continue;
        }
        ++partsSeen;
        const droporacle::DropCutter oracle(*triangles);
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (std::size_t i = 0; i + 3 <= triangles->size(); i += 3) {
            const glm::vec3 v((*triangles)[i], (*triangles)[i + 1], (*triangles)[i + 2]);
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        for (const ToolCase &t : tools) {
            SCOPED_TRACE(t.name);
            FBVH generator;
            generator.cellSize = 0.05f;
            generator.bottomZ = lo.z - 5.0f;
            generator.safeHeight = lo.z;
            generator.setPartBvh(fbvh::makeDropHierarchy(*triangles));
            setKnife(generator, t);
            std::mt19937 random(11);
            std::uniform_real_distribution<float> ux(lo.x - t.radius, hi.x + t.radius),
                uy(lo.y - t.radius, hi.y + t.radius), offset(-t.radius, t.radius);
            std::uniform_int_distribution<std::size_t> vertex(0, triangles->size() / 3 - 1);
            Polylines input(1);
            for (int k = 0; k < 400; ++k) {
                if (k % 2 == 0) {
                    input[0].emplace_back(ux(random), uy(random), 0.0f);
                } else {
                    const std::size_t v = 3 * vertex(random);
                    input[0].emplace_back((*triangles)[v] + offset(random),
                                          (*triangles)[v + 1] + offset(random), 0.0f);
                }
            }
            const Polylines dropped = generator.dropOntoPart(input);
            ASSERT_EQ(dropped.size(), 1u);
            ASSERT_EQ(dropped[0].size(), input[0].size());
            const droporacle::Tool tool{t.radius, t.cornerRadius};
            const DropError e = compareWithOracle(dropped, oracle, tool, generator.bottomZ);
            EXPECT_LE(e.deepestCut, 1e-4);
            EXPECT_LE(e.worst, 1e-3);
        }
    }
    EXPECT_GT(partsSeen, 0);
}

FBVH &ballOverRelief(FBVH &generator)
{
    generator.cellSize = 0.05f;
    generator.bottomZ = -20.0f;
    generator.setPartBvh(fbvh::makeDropHierarchy(rollingRelief()));
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, fbvh::BallEnd, 0.0f, 0.0f);
    return generator;
}

// A part reaching above the safe height is still seen from above: the rays start over its top.
TEST(DropOntoPart, SeesAPartThatRisesAboveTheSafeHeight)
{
    FBVH generator;
    ballOverRelief(generator).safeHeight = 1.0f; // the relief reaches 3.5
    const droporacle::DropCutter oracle(rollingRelief());
    const Polylines dropped = generator.dropOntoPart({{{3.1f, 0.0f, 0.0f}, {-3.1f, 0.2f, 0.0f}}});
    for (const glm::vec3 &p : dropped[0])
        EXPECT_TRUE(droporacle::restsOnPart(oracle, droporacle::ballTool(1.0), p, 5e-3, -20.0));
}

// Letting go of the part, or setting none, leaves nothing to drop onto: heights stay, and no
// drop reaches a released hierarchy.
TEST(DropOntoPart, AReleasedOrEmptyPartLeavesTheHeightsAlone)
{
    const Polylines input{{{0.0f, 0.0f, 7.0f}, {1.0f, 1.0f, -3.0f}}, {}, {{2.0f, 2.0f, 4.0f}}};
    FBVH generator;
    ballOverRelief(generator);
    ASSERT_TRUE(generator.bvh);
    const std::weak_ptr<simulation::BVHImp::BVH> held = generator.bvh;
    EXPECT_NE(generator.dropOntoPart(input)[0][0].z, 7.0f);

    generator.releaseBvh();
    EXPECT_FALSE(generator.bvh);
    EXPECT_TRUE(held.expired());
    Polylines kept = generator.dropOntoPart(input);
    ASSERT_EQ(kept.size(), 2u); // the empty polyline is dropped
    EXPECT_EQ(kept[0], input[0]);
    EXPECT_EQ(kept[1], input[2]);

    ballOverRelief(generator);
    // Models without faces give a hierarchy of no triangles: no part, the drops keep their
    // heights.
    generator.setPartBvh(fbvh::makeDropHierarchy({}, {}));
    EXPECT_FALSE(generator.bvh);
    EXPECT_EQ(generator.dropOntoPart(input)[0], input[0]);

    // A hierarchy shared with its builder stays alive for it, without device objects.
    auto shared = std::make_shared<simulation::BVHImp::BVH>(rollingRelief());
    generator.setPartBvh(shared);
    EXPECT_EQ(generator.bvh, shared);
    generator.setPartBvh(nullptr);
    EXPECT_FALSE(generator.bvh);
    EXPECT_FALSE(shared->openClReady());
    float t = 0.0f;
    EXPECT_TRUE(shared->raycastBvhNearest(0, 0, 50, 0, 0, -1, &t));
}

// The drops go in batches of a hundred thousand points made straight from the polylines: every
// point, across empty polylines and batch ends that fall inside one, gets its own resting
// height (checked against the exact drop-cutter on a spread of them).
TEST(DropOntoPart, BatchesSpanningPolylinesGiveEachPointItsHeight)
{
    FBVH generator;
    ballOverRelief(generator);
    const droporacle::DropCutter oracle(rollingRelief());
    const std::size_t sizes[] = {0, 37003, 0, 0, 70001, 1, 0, 45000};
    Polylines input;
    std::uint32_t state = 3;
    for (const std::size_t size : sizes) {
        std::vector<glm::vec3> line;
        for (std::size_t k = 0; k < size; ++k) {
            state = state * 1664525u + 1013904223u;
            const float x = -3.0f + 6.0f * float(state >> 8) / float(1u << 24);
            const float y = -3.0f + 6.0f * float(k % 1000) / 1000.0f;
            line.emplace_back(x, y, 0.0f);
        }
        input.push_back(std::move(line));
    }
    const Polylines dropped = generator.dropOntoPart(input);
    std::vector<const std::vector<glm::vec3> *> nonEmpty;
    for (const auto &line : input)
        if (!line.empty())
            nonEmpty.push_back(&line);
    ASSERT_EQ(dropped.size(), nonEmpty.size());
    std::size_t checked = 0;
    for (std::size_t i = 0; i < dropped.size(); ++i) {
        ASSERT_EQ(dropped[i].size(), nonEmpty[i]->size());
        for (std::size_t k = 0; k < dropped[i].size(); k += 97) {
            const glm::vec3 &p = dropped[i][k];
            ASSERT_EQ(p.x, (*nonEmpty[i])[k].x);
            ASSERT_EQ(p.y, (*nonEmpty[i])[k].y);
            ASSERT_TRUE(droporacle::restsOnPart(oracle, droporacle::ballTool(1.0), p, 5e-3, -20.0))
                << "polyline " << i << " point " << k;
            ++checked;
        }
        // Each end of a polyline too: a batch's first or last point.
        ASSERT_TRUE(droporacle::restsOnPart(oracle, droporacle::ballTool(1.0), dropped[i].back(),
                                            5e-3, -20.0))
            << "polyline " << i << " last point";
    }
    EXPECT_GT(checked, 1000u);
}

TEST(DropOntoPart, RefusesToDropWithoutAToolOrCellSize)
{
    FBVH generator;
    generator.setPartBvh(fbvh::makeDropHierarchy(rollingRelief()));
    EXPECT_THROW(generator.dropOntoPart({{{0, 0, 0}}}), ToolpathArgumentError);
    generator.buildKnifeMap(2.0f, 2.0f, 0.0f, 0.0f, fbvh::BallEnd, 0.0f, 0.0f);
    generator.cellSize = 0.0f;
    EXPECT_THROW(generator.dropOntoPart({{{0, 0, 0}}}), ToolpathArgumentError);
    generator.cellSize = 0.05f;
    EXPECT_TRUE(generator.dropOntoPart({}).empty());
}

// Thinning keeps the ends of straight runs that stay within the z tolerance, the corners, and
// each end of a step that leaves it; over no part the heights are the input's.
TEST(DropOntoPart, ThinsStraightRunsThatKeepTheirHeight)
{
    struct Case
    {
        const char *name;
        std::vector<glm::vec3> in;
        std::vector<glm::vec3> out;
    };
    const Case cases[] = {
        {"flat run", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {3, 0, 0}}},
        {"flat L",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}},
         {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}},
        {"slope", {{0, 0, 0}, {1, 0, 1}, {2, 0, 2}}, {{0, 0, 0}, {1, 0, 1}, {1, 0, 1}, {2, 0, 2}}},
        {"repeated point",
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}},
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        {"one point", {{5, 5, 5}}, {{5, 5, 5}}},
    };
    FBVH generator;
    generator.zTolerance = 0.02f;
    generator.buildKnifeMap(1.0f, 1.0f, 0.0f, 0.0f, fbvh::FlatEnd, 0.0f, 0.0f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Polylines thinned = generator.dropOntoPartThinned({c.in});
        ASSERT_EQ(thinned.size(), 1u);
        EXPECT_EQ(thinned[0], c.out);
    }
}

TEST(DropOntoPart, PointsAboveALevel)
{
    FBVH generator;
    EXPECT_TRUE(generator.allPointsAbove({}, 3.0f));
    EXPECT_TRUE(generator.allPointsAbove({{{0, 0, 3.5f}}, {{0, 0, std::nanf("")}}}, 3.0f));
    EXPECT_FALSE(generator.allPointsAbove({{{0, 0, 3.5f}}, {{0, 0, 3.0f}}}, 3.0f));
}

} // namespace
