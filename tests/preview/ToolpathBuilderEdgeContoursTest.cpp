#include "FaceModels.h"

#include <preview/ToolpathBuilder.h>

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

// An edge as the work area hands it over: a line mesh, one position pair per segment.
std::unique_ptr<Mesh> edgeMesh(const std::vector<glm::vec3> &points)
{
    std::vector<glm::vec3> positions;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        positions.push_back(points[i]);
        positions.push_back(points[i + 1]);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->drawMode = kDrawLines;
    auto mesh = std::make_unique<Mesh>(geometry, nullptr, MeshKind::Shape);
    mesh->updateMatrixWorld();
    return mesh;
}

class EdgeContoursTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        node = scene.findAxisNodeMesh(scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, 1}, ""));
    }

    static PathGenParams chamferRequest()
    {
        PathGenParams params;
        params.pathKind = OnPathOutside;
        params.toolRadius = 1.0f;
        params.chamferTipOffset = 0.5f;
        params.chamferClearance = 1.0;
        params.stepDown = 2.5f;
        params.startZ = 5.0f;
        params.feedRate = 600.0f;
        params.plungeFeedRate = 300.0f;
        return params;
    }

    // A block 20 x 10 x 5 under the work node, top at z 0, its top face selected in the
    // scene's selection.
    Mesh *addBlockWithTopSelected()
    {
        test::FaceModelBuilder block;
        test::addBox(block, {0, 0, -5}, {20, 10, 0});
        Mesh *model = block.build().release();
        node->add(model);
        model->updateMatrixWorld();
        model->selectedFaces = {2};
        scene.selection = {model};
        return model;
    }

    // The cut moves of the builder's previews, in the work frame.
    std::vector<glm::vec3> cuts(const ToolpathBuilder &builder) const
    {
        std::vector<glm::vec3> found;
        for (const auto &entry : builder.getMeshNameMap())
            for (const std::string &id : entry.second)
                if (Mesh *m = scene.findMeshRecursive(id); m && m->kind == MeshKind::Toolpath) {
                    const auto &path =
                        *dynamic_cast<const GCodeGeometry &>(*m->geometry).sourceToolpath;
                    for (std::size_t i = 0; i < path.size(); ++i)
                        if (path.kinds[i] == MoveKind::Cut)
                            found.push_back(path.positions[i]);
                }
        return found;
    }

    // The cut moves of one edge at the top of a block 20 x 10 x 5 (top at z 0).
    std::vector<glm::vec3> cutsAlongBlockEdge(const std::vector<glm::vec3> &edgePoints)
    {
        auto edge = edgeMesh(edgePoints);
        ToolpathBuilder builder(&scene);
        builder.generateEdgeContours({Box3::fromPoints({0, 0, -5}, {20, 10, 0})}, {edge.get()},
                                     chamferRequest(), 0);
        return cuts(builder);
    }

    Scene scene;
    AxisNodeMesh *node = nullptr;
};

std::vector<float> levelsOf(const std::vector<glm::vec3> &points)
{
    std::vector<float> levels;
    for (const glm::vec3 &p : points)
        if (std::none_of(levels.begin(), levels.end(),
                         [&](float z) { return std::fabs(z - p.z) < 1e-4f; }))
            levels.push_back(p.z);
    std::sort(levels.begin(), levels.end());
    return levels;
}

TEST_F(EdgeContoursTest, StraightEdgeIsCutOutsideItsObjectLevelByLevel)
{
    // The front top edge of a block 20 x 10 x 5 with interior points on the line; the tool
    // (radius 1 plus 0.5 aside) runs in front of it, 1 mm short of both ends.
    const std::vector<glm::vec3> points =
        cutsAlongBlockEdge({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    ASSERT_FALSE(points.empty());
    for (const glm::vec3 &p : points) {
        EXPECT_NEAR(p.y, -1.5f, 1e-4f);
        EXPECT_GE(p.x, 1.0f - 1e-4f);
        EXPECT_LE(p.x, 19.0f + 1e-4f);
    }
    EXPECT_EQ(levelsOf(points), (std::vector<float>{-5.0f, -2.5f}));
}

TEST_F(EdgeContoursTest, SideTestHoldsInATurnedWorkFrame)
{
    // The work frame is the world turned half round: the edge's outside is still in front of
    // the block (world y < 0), which is work y > 0.
    node->setMatrix(glm::rotate(glm::mat4(1.0f), float(M_PI), glm::vec3(0, 0, 1)), true);
    node->updateMatrixWorld();
    const std::vector<glm::vec3> points = cutsAlongBlockEdge({{0, 0, 0}, {20, 0, 0}});
    ASSERT_FALSE(points.empty());
    for (const glm::vec3 &p : points) {
        EXPECT_NEAR(p.y, 1.5f, 1e-3f);
        EXPECT_GE(p.x, -19.0f - 1e-3f);
        EXPECT_LE(p.x, -1.0f + 1e-3f);
    }
}

TEST_F(EdgeContoursTest, EachEdgeIsCutOverItsOwnObjectsHeight)
{
    // A block 5 deep and one 2 deep, edges in one call: neither is cut over the other's height.
    auto deep = edgeMesh({{0, 0, 0}, {20, 0, 0}});
    auto shallow = edgeMesh({{0, 30, 0}, {20, 30, 0}});
    ToolpathBuilder builder(&scene);
    builder.generateEdgeContours(
        {Box3::fromPoints({0, 0, -5}, {20, 10, 0}), Box3::fromPoints({0, 30, -2}, {20, 40, 0})},
        {deep.get(), shallow.get()}, chamferRequest(), 0);
    std::vector<glm::vec3> deepCuts, shallowCuts;
    for (const glm::vec3 &p : cuts(builder))
        (p.y < 10.0f ? deepCuts : shallowCuts).push_back(p);
    EXPECT_EQ(levelsOf(deepCuts), (std::vector<float>{-5.0f, -2.5f}));
    EXPECT_EQ(levelsOf(shallowCuts), (std::vector<float>{-2.0f}));
    for (const glm::vec3 &p : shallowCuts)
        EXPECT_NEAR(p.y, 28.5f, 1e-4f);
}

TEST_F(EdgeContoursTest, CircleEdgeGrowsByTheReach)
{
    std::vector<glm::vec3> circle;
    for (int k = 0; k <= 72; ++k) {
        const double a = 2.0 * M_PI * (k % 72) / 72.0;
        circle.emplace_back(50.0f + 10.0f * float(std::cos(a)), 50.0f + 10.0f * float(std::sin(a)),
                            0.0f);
    }
    auto edge = edgeMesh(circle);
    PathGenParams params = chamferRequest();
    params.chamferTipOffset = 1.0f;
    params.stepDown = 1.5f;
    ToolpathBuilder builder(&scene);
    builder.generateEdgeContours({Box3::fromPoints({40, 40, -3}, {60, 60, 0})}, {edge.get()},
                                 params, 0);
    const std::vector<glm::vec3> points = cuts(builder);
    ASSERT_FALSE(points.empty());
    for (const glm::vec3 &p : points)
        EXPECT_NEAR(glm::distance(glm::vec2(p), glm::vec2(50, 50)), 12.0f, 0.01f);
    EXPECT_EQ(levelsOf(points), (std::vector<float>{-3.0f, -1.5f}));
}

TEST_F(EdgeContoursTest, EdgesThatGiveNoPass)
{
    struct Case
    {
        const char *name;
        std::vector<glm::vec3> edge;
        float stepDown;
    };
    const std::vector<Case> cases = {
        {"both sides on the object", {{5, 5, 0}, {15, 5, 0}}, 2.5f},
        {"not longer than both clearances", {{0, 0, 0}, {1.9f, 0, 0}}, 2.5f},
        {"no step-down", {{0, 0, 0}, {20, 0, 0}}, 0.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto edge = edgeMesh(c.edge);
        PathGenParams params = chamferRequest();
        params.stepDown = c.stepDown;
        ToolpathBuilder builder(&scene);
        builder.generateEdgeContours({Box3::fromPoints({0, 0, -5}, {20, 10, 0})}, {edge.get()},
                                     params, 0);
        EXPECT_TRUE(cuts(builder).empty());
        EXPECT_TRUE(builder.getMeshNameMap().empty());
    }
}

TEST_F(EdgeContoursTest, OutlinesOfTheSelectedFacesAreChamferedOutsideTheObject)
{
    // The top face of a block 20 x 10 x 5 is selected; its outline comes back to the caller and
    // the passes run round the block, 1.5 out, from its top down to its bottom.
    Mesh *model = addBlockWithTopSelected();
    model->pickedFace = 2;

    ToolpathBuilder builder(&scene);
    PathGenParams params = chamferRequest();
    params.fromEdges = true;
    params.objectEndDepth = 1.0f;
    params.chamferClearance = 0.0;
    std::int32_t result = 99;
    std::vector<Mesh *> selection;
    builder.generateForWorkAreaFromTop(params, result, true, true, selection);
    ASSERT_EQ(result, kGenerationDone);
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_TRUE(selection[0]->isClosedPolyline());
    EXPECT_EQ(selection[0]->geometry->position.values.size(), 8u);

    const std::vector<glm::vec3> points = cuts(builder);
    ASSERT_FALSE(points.empty());
    for (const glm::vec3 &p : points) {
        const float dx = std::max({0.0f - p.x, p.x - 20.0f, 0.0f});
        const float dy = std::max({0.0f - p.y, p.y - 10.0f, 0.0f});
        const float out = std::sqrt(dx * dx + dy * dy);
        EXPECT_GE(out, 1.5f - 1e-3f) << p.x << "," << p.y;
        EXPECT_LE(out, 1.5f * std::sqrt(2.0f) + 1e-3f) << p.x << "," << p.y;
    }
    EXPECT_EQ(levelsOf(points), (std::vector<float>{-5.0f, -2.5f}));
    // The selection itself is left as it was.
    EXPECT_EQ(model->selectedFaces, std::vector<int>{2});

    // Another kind than the two contour sides gives nothing.
    params.pathKind = Offset;
    builder.generateForWorkAreaFromTop(params, result, true, true, selection);
    EXPECT_EQ(result, kGenerationDone);
    EXPECT_TRUE(cuts(builder).empty());
}

TEST_F(EdgeContoursTest, RequestsWithNumbersThatAreNotFiniteAreRefused)
{
    addBlockWithTopSelected();
    ToolpathBuilder builder(&scene);
    PathGenParams params = chamferRequest();
    params.fromEdges = true;
    params.toolRadius = std::nanf("");
    std::int32_t result = 99;
    std::vector<Mesh *> selection;
    EXPECT_TRUE(builder.generateForWorkAreaFromTop(params, result, true, true, selection).empty());
    EXPECT_EQ(result, kInvalidRequest);
}

} // namespace
} // namespace preview
