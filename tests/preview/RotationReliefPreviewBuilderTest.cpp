// The rotary relief builder on headless scenes: the previews of real parts carved around the
// rotary axis (their vertices the generator's pass points), the time estimate, the keys, the
// removal of earlier previews and how refused tools and oversized parts end a build.

#include "LineMeshes.h"

#include <preview/RotationReliefPreviewBuilder.h>

#include <geometry/mesh/MeshData.h>
#include <import/mesh/StlReader.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/heightmap/FBVH.h>

#include <QFile>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace toolpath {
namespace {

using test::hubLog;
using test::HubLog;

constexpr const char *kStlFolder = "/usr/share/opencascade/data/stl/";

// The triangles of an installed occt-misc part scaled to fit a cube of the size, its length
// along the rotary (X) axis from x = 0 and centred on the axis; empty when not installed.
std::vector<glm::vec3> samplePart(const char *name, float size)
{
    QFile file(QString(kStlFolder) + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    MeshData data;
    if (readStl(bytes.constData(), std::size_t(bytes.size()), data) != StlReadFailure::None)
        return {};
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const glm::vec3 &p : data.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const glm::vec3 extent = hi - lo;
    const float scale = size / std::max({extent.x, extent.y, extent.z});
    const glm::vec3 centre = 0.5f * (lo + hi);
    std::vector<glm::vec3> soup;
    soup.reserve(data.indices.size());
    for (std::uint32_t index : data.indices) {
        const glm::vec3 p = data.positions[index];
        soup.emplace_back((p.x - lo.x) * scale, (p.y - centre.y) * scale, (p.z - centre.z) * scale);
    }
    return soup;
}

PathGenParams toolRequest(std::int32_t type, float radius)
{
    PathGenParams p;
    p.toolType = type;
    p.toolRadius = radius;
    p.tipRadius = 0.0f;
    p.toolHalfAngle = 30.0f;
    p.stepOver = 50.0;
    p.stepDown = 1.0f;
    p.feedRate = 600.0f;
    p.plungeFeedRate = 300.0f;
    p.maxFeedRate = 3000.0;
    p.safeZ = 12.0f;
    p.startZ = 8.0f;
    return p;
}

// The vertex list the preview must draw of a pass list: both ends of every segment, a link into
// a fresh pass (w exactly 0) three times at either end.
std::vector<glm::vec3> expectedVertices(const std::vector<glm::vec4> &points)
{
    std::vector<glm::vec3> out;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        out.emplace_back(points[i]);
        if (points[i].w > 0.5f && points[i + 1].w == 0.0f) {
            out.insert(out.end(), 2, glm::vec3(points[i]));
            out.insert(out.end(), 2, glm::vec3(points[i + 1]));
        }
        out.emplace_back(points[i + 1]);
    }
    return out;
}

class RotationRelief : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scene.setCurrentAxisNode(scene.addAxisNode({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, ""));
        node = scene.currentAxisNode();
        ASSERT_NE(node, nullptr);
        hubLog() = HubLog{};
    }

    // A model of the triangles under the coordinate node, its world matrix refreshed.
    Mesh *addModel(const std::vector<glm::vec3> &soup)
    {
        std::vector<std::uint32_t> indices(soup.size());
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = std::uint32_t(i);
        Mesh *mesh = Mesh::createPhongMesh(soup, indices, {}, {});
        node->add(mesh);
        node->updateMatrixWorld();
        mesh->updateBoundingBox();
        return mesh;
    }

    // A 6 mm square bar 6 long along the axis.
    Mesh *addBar()
    {
        const glm::vec3 a(0, -3, -3), b(6, 3, 3);
        const glm::vec3 c[8] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                                {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
        const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
        std::vector<glm::vec3> soup;
        for (const auto &f : faces)
            for (int k : f)
                soup.push_back(c[k]);
        return addModel(soup);
    }

    Mesh *previewOf(const MeshNameMap &map, std::int32_t key, std::size_t n = 0)
    {
        const auto it = map.find(key);
        if (it == map.end() || it->second.size() <= n)
            return nullptr;
        return scene.findMeshRecursive(it->second[n]);
    }

    Scene scene;
    AxisNodeMesh *node = nullptr;
    RotationReliefPreviewBuilder builder{&scene};
};

// A finishing and a roughing build of real parts: every preview vertex is a pass point of the
// generator, in pass order, with that point's A angle, radius flag and feed factor; the
// previews hang under the coordinate node and cut in blue.
TEST_F(RotationRelief, PreviewVerticesAreTheGeneratedPassPointsOfRealParts)
{
    struct Case
    {
        const char *part;
        bool finishing;
        std::int32_t direction;
        std::int32_t toolType;
    };
    const Case cases[] = {
        {"motor.stl", true, 0, 0},
        {"propeller.stl", true, 1, 0},
        {"TR12J_OCC.stl", false, 0, 1},
        {"bearing.stl", false, 1, 0},
    };
    int built = 0;
    for (const Case &k : cases) {
        const std::vector<glm::vec3> soup = samplePart(k.part, 6.0f);
        if (soup.empty())
            continue;
        SCOPED_TRACE(k.part);
        Mesh *model = addModel(soup);
        PathGenParams request = toolRequest(k.toolType, 0.5f);
        request.finishing = k.finishing;
        request.reliefDirection = k.direction;
        builder.setTargetMeshes({model});
        builder.setToolRequests({});
        std::int32_t status = 99;
        const MeshNameMap map = builder.build(request, &status);
        ASSERT_EQ(status, kGenerationDone) << builder.lastError();
        ASSERT_EQ(map.size(), 1u);
        Mesh *preview = previewOf(map, 0);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->parent, node);
        EXPECT_EQ(preview->name, "gcode_polyline");
        EXPECT_EQ(preview->kind, MeshKind::Toolpath);

        const auto generator = builder.heightMapGenerator();
        const std::vector<glm::vec4> points = generator->passList();
        ASSERT_GT(points.size(), 100u);
        const std::vector<glm::vec3> expected = expectedVertices(points);
        const std::vector<glm::vec3> drawn = preview->geometry->unindexedPositions();
        ASSERT_EQ(drawn, expected);
        const auto *geometry = dynamic_cast<const GCodeGeometry *>(preview->geometry);
        ASSERT_NE(geometry, nullptr);
        ASSERT_NE(geometry->sourceToolpath, nullptr);
        const Toolpath &path = *geometry->sourceToolpath;
        EXPECT_TRUE(path.consistent());
        EXPECT_FALSE(geometry->secondFlag);
        ASSERT_EQ(geometry->pathPoints.size(), drawn.size());
        // Each vertex carries the channels of the pass point it draws.
        const std::vector<std::int32_t> codes = generator->passCodes();
        const std::vector<std::int32_t> flags = generator->passFlags();
        const std::vector<double> feeds = generator->passFeeds();
        std::size_t v = 0;
        std::size_t cuts = 0;
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const bool six = points[i].w > 0.5f && points[i + 1].w == 0.0f;
            const std::size_t ends[6] = {i, i, i, i + 1, i + 1, i + 1};
            const std::size_t two[2] = {i, i + 1};
            const std::size_t *from = six ? ends : two;
            for (std::size_t j = 0; j < (six ? 6u : 2u); ++j, ++v) {
                ASSERT_EQ(path.aAngles[v], codes[from[j]]) << "vertex " << v;
                ASSERT_EQ(path.negativeRadius[v], flags[from[j]]) << "vertex " << v;
                ASSERT_EQ(path.feedFactors[v], feeds[from[j]]) << "vertex " << v;
                ASSERT_EQ(path.kinds[v], points[i].w > 0.5f ? MoveKind::Rapid : MoveKind::Cut);
                cuts += path.kinds[v] == MoveKind::Cut;
            }
        }
        EXPECT_GT(cuts, drawn.size() / 2) << "mostly cutting moves";
        EXPECT_GT(builder.processingTime(), 0.0);
        EXPECT_TRUE(std::isfinite(builder.processingTime()));
        EXPECT_EQ(builder.processingTime(), estimateRotaryProcessingTime(points, request));
        scene.removeMesh(model);
        ++built;
    }
    if (built == 0)
        GTEST_SKIP() << "no OpenCASCADE STL samples installed (package occt-misc)";
}

// One roughing tool: the progress runs 1 to 6 against an announced 6, shown while it runs and
// hidden at the end, and the one preview is filed under 0.
TEST_F(RotationRelief, SingleRoughingToolReportsSixStepsAndFilesUnderZero)
{
    Mesh *bar = addBar();
    builder.setTargetMeshes({bar});
    std::int32_t status = 99;
    const MeshNameMap map = builder.build(toolRequest(1, 0.5f), &status);
    ASSERT_EQ(status, kGenerationDone) << builder.lastError();
    ASSERT_EQ(hubLog().started.size(), 1u);
    EXPECT_EQ(hubLog().started[0], std::make_pair(std::string("1/1"), 6));
    EXPECT_EQ(hubLog().steps, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    ASSERT_FALSE(hubLog().busy.empty());
    EXPECT_TRUE(hubLog().busy.front());
    EXPECT_FALSE(hubLog().busy.back());
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, 0);
    EXPECT_EQ(map.begin()->second.size(), 1u);
}

// Two builds of three tools: the keys are the tool positions both times (never drifting), the
// first build's previews are gone from the scene and freed, and the meshes alive stay the same.
TEST_F(RotationRelief, RebuildReplacesAndFreesThePreviewsUnderTheSameKeys)
{
    Mesh *bar = addBar();
    PathGenParams second = toolRequest(0, 0.4f);
    PathGenParams third = toolRequest(0, 0.3f);
    third.finishing = true;
    builder.setTargetMeshes({bar});
    builder.setToolRequests({second, third});
    std::int32_t status = 99;
    const MeshNameMap first = builder.build(toolRequest(1, 0.5f), &status);
    ASSERT_EQ(status, kGenerationDone) << builder.lastError();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first.begin()->first, 0);
    EXPECT_EQ(first.rbegin()->first, 2);
    EXPECT_EQ(hubLog().steps.back(), 6 + 5 * 2);
    const int alive = Mesh::liveCount();

    builder.setMeshIdMap(first);
    const MeshNameMap again = builder.build(toolRequest(1, 0.5f), &status);
    ASSERT_EQ(status, kGenerationDone) << builder.lastError();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again.begin()->first, 0);
    EXPECT_EQ(again.rbegin()->first, 2);
    EXPECT_EQ(test::previewsInScene(scene, first), 0u);
    EXPECT_EQ(test::previewsInScene(scene, again), 3u);
    EXPECT_EQ(Mesh::liveCount(), alive) << "the replaced previews are freed";

    // Preparing removes them too and makes nothing.
    builder.setMeshIdMap(again);
    EXPECT_TRUE(builder.prepare(toolRequest(1, 0.5f), &status).empty());
    EXPECT_EQ(status, kGenerationDone);
    EXPECT_EQ(test::previewsInScene(scene, again), 0u);
}

// The flat roughing variant needs the generator's flat grids: without them it throws and
// leaves no preview.
TEST_F(RotationRelief, FlatRoughingVariantWithoutGridsThrowsAndMakesNothing)
{
    std::int32_t status = 99;
    builder.prepare(toolRequest(1, 0.5f), &status);
    EXPECT_THROW(builder.roughPassesAndMesh(toolRequest(1, 0.5f), false), std::invalid_argument);
    EXPECT_TRUE(builder.meshIdMap().empty());
}

// The containment diameter: the first tool's diameter without further tools (never its tip,
// which may be 0), the larger of a finishing further tool's and the first tool's otherwise.
TEST_F(RotationRelief, ContainmentDiameterFollowsTheFinishingTool)
{
    struct Case
    {
        float firstRadius;
        float firstTip;
        std::vector<std::pair<float, bool>> further; // radius, finishing
        float diameter;
    };
    const Case cases[] = {
        {1.5f, 0.0f, {}, 3.0f},
        {1.5f, 0.2f, {}, 3.0f},
        {1.0f, 0.0f, {{0.5f, false}, {2.0f, true}}, 4.0f},
        {1.0f, 0.0f, {{2.0f, false}, {0.5f, true}}, 2.0f},
        {1.0f, 0.0f, {{2.0f, false}}, 2.0f},
    };
    for (const Case &k : cases) {
        std::vector<PathGenParams> further;
        for (const auto &[radius, finishing] : k.further) {
            PathGenParams u = toolRequest(0, radius);
            u.finishing = finishing;
            further.push_back(u);
        }
        builder.setToolRequests(further);
        PathGenParams first = toolRequest(1, k.firstRadius);
        first.tipRadius = k.firstTip;
        std::int32_t status = 99;
        EXPECT_TRUE(builder.prepare(first, &status).empty());
        EXPECT_EQ(status, kGenerationDone);
        ASSERT_NE(builder.heightMapGenerator(), nullptr);
        EXPECT_FLOAT_EQ(builder.heightMapGenerator()->toolDiameter, k.diameter);
    }
}

// Step-over from the effective diameter, and which tools get a knife and which are refused.
TEST(RotationReliefTools, StepOverAndKnifeProfilePerToolType)
{
    PathGenParams engraving = toolRequest(3, 1.0f);
    engraving.tipRadius = 0.1f;
    EXPECT_FLOAT_EQ(rotaryStepOver(engraving), 0.1f);
    EXPECT_FLOAT_EQ(rotaryStepOver(toolRequest(1, 2.0f)), 2.0f);

    struct Case
    {
        std::int32_t type;
        float tip;
        float corner;
        float halfAngle;
        bool accepted;
        std::int32_t profile;
        bool bullNose;
    };
    const Case cases[] = {
        {0, 0.0f, 0.0f, 0.0f, true, fbvh::BallEnd, false},
        {1, 0.0f, 0.0f, 0.0f, true, fbvh::FlatEnd, false},
        {2, 0.0f, 0.0f, 30.0f, true, fbvh::ConeWithFlatTip, false},
        {2, 0.0f, 0.0f, 0.0f, false, 0, false}, // no cone without an angle
        {3, 0.1f, 0.0f, 15.0f, true, fbvh::ConeWithFlatTip, false},
        {3, 2.0f, 0.0f, 15.0f, false, 0, false}, // tip wider than the tool
        {4, 0.0f, 0.5f, 0.0f, true, 0, true},
        {4, 0.0f, 3.0f, 0.0f, false, 0, true},   // corner past the radius
        {5, 0.0f, 0.0f, 59.0f, false, 0, false}, // drill
        {6, 0.0f, 0.0f, 30.0f, false, 0, false}, // thread
        {7, 0.0f, 0.25f, 5.0f, true, fbvh::TaperedBallEnd, false},
        {9, 0.0f, 0.0f, 0.0f, false, 0, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.type);
        PathGenParams p = toolRequest(k.type, 1.0f);
        p.tipRadius = k.tip;
        p.cornerRadius = k.corner;
        p.toolHalfAngle = k.halfAngle;
        RotaryKnife knife;
        std::string reason;
        ASSERT_EQ(rotaryKnifeOf(p, 0.25f, knife, reason), k.accepted) << reason;
        if (!k.accepted) {
            EXPECT_FALSE(reason.empty());
            continue;
        }
        EXPECT_FLOAT_EQ(knife.width, 2.5f) << "the side allowance widens every side";
        EXPECT_EQ(knife.bullNose, k.bullNose);
        if (!k.bullNose) {
            EXPECT_EQ(knife.profile, k.profile);
        }
    }
    RotaryKnife knife;
    std::string reason;
    EXPECT_FALSE(rotaryKnifeOf(toolRequest(1, 0.0f), 0.0f, knife, reason));
    EXPECT_FALSE(rotaryKnifeOf(toolRequest(1, 80.0f), 0.0f, knife, reason));
    EXPECT_FALSE(rotaryKnifeOf(toolRequest(1, std::nanf("")), 0.0f, knife, reason));
}

// A refused further tool fails the whole build: its refusal is the status, and the first
// tool's preview made before it does not stay; the map is empty and the time 0.
TEST_F(RotationRelief, RefusedToolFailsTheBuildWithoutHalfAPreview)
{
    Mesh *bar = addBar();
    const int alive = Mesh::liveCount();
    builder.setTargetMeshes({bar});
    builder.setToolRequests({toolRequest(5, 0.5f)});
    std::int32_t status = 99;
    const MeshNameMap map = builder.build(toolRequest(1, 0.5f), &status);
    EXPECT_EQ(status, kRotaryToolRefused);
    EXPECT_TRUE(map.empty());
    EXPECT_TRUE(builder.meshIdMap().empty());
    EXPECT_EQ(builder.processingTime(), 0.0);
    EXPECT_FALSE(builder.lastError().empty());
    EXPECT_EQ(Mesh::liveCount(), alive);
    ASSERT_FALSE(hubLog().busy.empty());
    EXPECT_FALSE(hubLog().busy.back());

    // Values the passes cannot be built from are refused as such.
    builder.setToolRequests({});
    PathGenParams flat = toolRequest(1, 0.5f);
    flat.stepDown = 0.0f;
    builder.build(flat, &status);
    EXPECT_EQ(status, kInvalidRequest);
}

// A part whose rotary grid would pass the memory budget is refused before any grid is made.
TEST_F(RotationRelief, PartPastTheGridBudgetIsRefusedBeforeAllocating)
{
    const float s = 2000.0f;
    const std::vector<glm::vec3> soup{{0, -s, -s}, {s, s, -s}, {0, s, s}};
    Mesh *plate = addModel(soup);
    builder.setTargetMeshes({plate});
    std::int32_t status = 99;
    EXPECT_TRUE(builder.build(toolRequest(1, 0.5f), &status).empty());
    EXPECT_EQ(status, kGenerationFailed);
    EXPECT_NE(builder.lastError().find("MB"), std::string::npos) << builder.lastError();
    EXPECT_GT(RotationReliefPreviewBuilder::rotaryGridBytes(
                  Box3::fromPoints({0, -s, -s}, {s, s, s}), Box3(), 0.05f),
              RotationReliefPreviewBuilder::kRotaryGridBudgetBytes);
}

// The part is the models of the layer "Coordinate": not its line meshes, previews or the view's
// dynamic mesh; the vector meshes among the targets are the path targets.
TEST_F(RotationRelief, PartMeshesAreTheModelsOfTheCoordinateLayer)
{
    Mesh *bar = addBar();
    Mesh *dynamic = addBar();
    dynamic->name = kDynamicMeshName;
    std::unique_ptr<Mesh> line = test::makeLineMesh({{0, 0}, {5, 0}, {5, 5}});
    Mesh *outline = line.get();
    node->add(line.release());
    EXPECT_EQ(builder.collectPartMeshes(), std::vector<Mesh *>{bar});
    builder.setTargetMeshes({bar, outline, nullptr});
    EXPECT_EQ(builder.pathTargets(), std::vector<Mesh *>{outline});

    Scene bare;
    RotationReliefPreviewBuilder other(&bare);
    EXPECT_TRUE(other.collectPartMeshes().empty());
    EXPECT_EQ(bare.layers.count("Coordinate"), 0u);
}

// Without a scene nothing is made and the build succeeds with an empty map.
TEST(RotationReliefNoScene, BuildAnswersZeroWithNothing)
{
    RotationReliefPreviewBuilder builder(nullptr);
    std::int32_t status = 99;
    EXPECT_TRUE(builder.build(toolRequest(1, 0.5f), &status).empty());
    EXPECT_EQ(status, kGenerationDone);
    EXPECT_EQ(builder.heightMapGenerator(), nullptr);
}

// The pass mesh of a hand-made pass list: a link into a fresh pass drawn six times, one into a
// point that is not exactly 0 twice, both red; cuts blue; one point gives an empty preview.
TEST_F(RotationRelief, PassMeshDrawsLinksAsTheExportReadsThem)
{
    std::int32_t status = 99;
    builder.prepare(toolRequest(1, 0.5f), &status);
    auto generator = builder.heightMapGenerator();
    ASSERT_NE(generator, nullptr);
    generator->pathPoints = {
        {0, 0, 5, 0}, {1, 0, 5, 1}, {2, 0, 5, 0}, {3, 0, 5, 1}, {4, 0, 5, 0.3f}};
    generator->pathCodes = {10, 11, 12, 13, 14};
    generator->pathFlags = {0, 1, 0, 1, 0};
    generator->pathCellPoints.assign(5, glm::vec3(0));
    generator->pathFeeds = {1, 1, 0.3, 1, 1};
    builder.addPassMesh(toolRequest(1, 0.5f));
    const MeshNameMap map = builder.meshIdMap();
    Mesh *preview = previewOf(map, 0);
    ASSERT_NE(preview, nullptr);
    const auto *geometry = dynamic_cast<const GCodeGeometry *>(preview->geometry);
    ASSERT_NE(geometry, nullptr);
    const Toolpath &path = *geometry->sourceToolpath;
    ASSERT_EQ(path.size(), 2u + 6u + 2u + 2u);
    EXPECT_EQ(path.aAngles,
              (std::vector<std::int32_t>{10, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 14}));
    const std::vector<MoveKind> kinds{MoveKind::Cut,   MoveKind::Cut,   MoveKind::Rapid,
                                      MoveKind::Rapid, MoveKind::Rapid, MoveKind::Rapid,
                                      MoveKind::Rapid, MoveKind::Rapid, MoveKind::Cut,
                                      MoveKind::Cut,   MoveKind::Rapid, MoveKind::Rapid};
    EXPECT_EQ(path.kinds, kinds);

    generator->pathPoints = {{0, 0, 5, 0}};
    generator->pathCodes = {0};
    generator->pathFlags = {0};
    generator->pathCellPoints = {glm::vec3(0)};
    generator->pathFeeds = {1};
    builder.addPassMesh(toolRequest(1, 0.5f));
    ASSERT_EQ(builder.meshIdMap().at(0).size(), 2u);
    Mesh *empty = previewOf(builder.meshIdMap(), 0, 1);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->geometry->unindexedPositions().empty());
    EXPECT_EQ(builder.processingTime(), 0.0);
}

// The estimate as a table: seconds of each case against the hand sum, the axis never making
// it infinite.
TEST(RotaryProcessingTime, EstimatesOfPassLists)
{
    constexpr double k = 30.0 * 1.0472; // mm/min per mm of radius
    struct Case
    {
        const char *name;
        std::vector<glm::vec4> points;
        float feed, plunge;
        double rapid;
        bool startPosition;
        double seconds;
    };
    // Far from the axis (radius 1000): the linear rates hold.
    const float r = 1000.0f;
    const Case cases[] = {
        {"one point", {{0, 0, r, 0}}, 600, 300, 3000, false, 0.0},
        {"two points",
         {{0, 0, r, 0}, {0, 3, r, 1}},
         600,
         300,
         3000,
         false,
         std::abs(8.0 - 12.0) / 3000 * 60 + std::abs(r - 8.0) / 300 * 60 + 3.0 / 600 * 60},
        {"start position",
         {{3, 4, r, 0}, {3, 4, r + 6, 1}},
         600,
         300,
         3000,
         true,
         5.0 / 3000 * 60 + 4.0 / 3000 * 60 + (r - 8.0) / 300 * 60 + 6.0 / 600 * 60},
        {"through the axis",
         {{0, 0, 1, 0}, {0, 0, -1, 0}, {0, 0, -3, 1}},
         600,
         300,
         3000,
         false,
         -1.0},
        {"zero rates", {{0, 0, 5, 0}, {0, 0, 6, 0}, {0, 0, 7, 1}}, 0, 0, 0, false, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams p;
        p.feedRate = c.feed;
        p.plungeFeedRate = c.plunge;
        p.maxFeedRate = c.rapid;
        p.enableStartPosition = c.startPosition;
        p.startX = 0.0f;
        p.startY = 0.0f;
        p.safeZ = 12.0f;
        p.startZ = 8.0f;
        p.stepDown = 1.0f;
        const double t = estimateRotaryProcessingTime(c.points, p);
        EXPECT_TRUE(std::isfinite(t));
        if (c.seconds >= 0.0) {
            EXPECT_NEAR(t, c.seconds, 1e-9 * std::max(1.0, c.seconds));
        }
    }

    // A pass, a link (w 1 then 0) and a last pass.
    PathGenParams p;
    p.feedRate = 600;
    p.plungeFeedRate = 300;
    p.maxFeedRate = 3000;
    p.safeZ = 12;
    p.startZ = 8;
    p.stepDown = 1;
    const std::vector<glm::vec4> link{
        {0, 0, r, 0}, {6, 0, r, 0}, {6, 0, r, 1}, {6, 8, r, 0}, {6, 8, r + 2, 1}};
    const double expected = 4.0 / 3000 * 60 + (r - 8.0) / 300 * 60 +  // approach
                            (6.0 + 0.0) / 600 * 60 +                  // pass, charged at its end
                            (r - 8.0) / 3000 * 60 + 8.0 / 3000 * 60 + // up and across
                            std::abs(r + 2.0 - 8.0) / 600 * 60 + 2.0 / 300 * 60 + // down
                            2.0 / 600 * 60;                                       // the last pass
    EXPECT_NEAR(estimateRotaryProcessingTime(link, p), expected, 1e-9 * expected);

    // Near the axis the turn limits every rate: radius 2 gives 62.8 mm/min.
    const std::vector<glm::vec4> slow{{0, 0, 2, 0}, {5, 0, 2, 1}};
    const double s = 2.0 * k;
    EXPECT_NEAR(estimateRotaryProcessingTime(slow, p), 4.0 / s * 60 + 6.0 / s * 60 + 5.0 / s * 60,
                1e-9);
    // On the axis itself the turn sets no limit: the linear rates, finite.
    const std::vector<glm::vec4> axis{{0, 0, 0, 0}, {5, 0, 0, 1}};
    EXPECT_NEAR(estimateRotaryProcessingTime(axis, p),
                4.0 / 3000 * 60 + 8.0 / 300 * 60 + 5.0 / 600 * 60, 1e-9);
}

} // namespace
} // namespace toolpath
