// The 3D chamfer as the operation's job takes it from the scene. Along edges: the selected
// faces of the selected models copied, their border loops found on the copy and cut outside
// each object level by level over its own height, in the work frame of the coordinate node.
// Along outlines: both depths counted from each shape's top.

#include "FaceModels.h"
#include "LineMeshes.h"

#include <preview/CamShapes.h>

#include <cam/Chamfer3DEdgesGenerator.h>
#include <cam/Chamfer3DGenerator.h>
#include <cam/ChamferEdgeLoops.h>
#include <platform/Job.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

class Chamfer3DEdgesScene : public ::testing::Test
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
        params.fromEdges = true;
        params.toolRadius = 1.0f;
        params.chamferTipOffset = 0.5f;
        params.chamferClearance = 0.0;
        params.objectEndDepth = 1.0f;
        params.stepDown = 2.5f;
        params.startZ = 5.0f;
        params.feedRate = 600.0f;
        params.plungeFeedRate = 300.0f;
        return params;
    }

    // A block under the work node with its top face (id 2) chosen; the scene selects it.
    Mesh *addBlockWithTopSelected(const glm::vec3 &low, const glm::vec3 &high)
    {
        test::FaceModelBuilder block;
        test::addBox(block, low, high);
        Mesh *model = block.build().release();
        node->add(model);
        model->updateMatrixWorld();
        model->selectedFaces = {2};
        scene.selection.push_back(model);
        return model;
    }

    // As the operation's job: the models copied, their loops found, the chamfer run.
    cam::OperationResult chamferSelection(const PathGenParams &params)
    {
        cam::Chamfer3DEdgesInput in;
        in.params = params;
        in.workFrame = workFrameOf(scene);
        in.edges = cam::chamferEdgesOf(chamferFaceModelsOf(scene));
        InlineJobContext job;
        return cam::generateChamfer3DEdges(in, job);
    }

    Scene scene;
    AxisNodeMesh *node = nullptr;
};

// The cut moves of every toolpath of the run, in the work frame.
std::vector<glm::vec3> cutsOf(const cam::OperationResult &made)
{
    std::vector<glm::vec3> found;
    for (const auto &layer : made.passes)
        for (const auto &path : layer.second)
            for (std::size_t i = 0; i < path->size(); ++i)
                if (path->kinds[i] == MoveKind::Cut)
                    found.push_back(path->positions[i]);
    return found;
}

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

// Distance in the plane from the rectangle.
float outsideBy(const glm::vec3 &p, const glm::vec2 &low, const glm::vec2 &high)
{
    const float dx = std::max({low.x - p.x, p.x - high.x, 0.0f});
    const float dy = std::max({low.y - p.y, p.y - high.y, 0.0f});
    return std::sqrt(dx * dx + dy * dy);
}

TEST_F(Chamfer3DEdgesScene, TheSelectedTopFaceIsChamferedOutsideItsObject)
{
    // A block 20 x 10 x 5, top at z 0: the tool (radius 1 plus 0.5 aside) runs round it 1.5
    // out, from its top down to its bottom.
    Mesh *model = addBlockWithTopSelected({0, 0, -5}, {20, 10, 0});
    model->pickedFace = 2;
    const cam::OperationResult made = chamferSelection(chamferRequest());
    ASSERT_EQ(made.code, kGenerationDone);
    const std::vector<glm::vec3> points = cutsOf(made);
    ASSERT_FALSE(points.empty());
    for (const glm::vec3 &p : points) {
        const float out = outsideBy(p, {0, 0}, {20, 10});
        EXPECT_GE(out, 1.5f - 1e-3f) << p.x << "," << p.y;
        EXPECT_LE(out, 1.5f * std::sqrt(2.0f) + 1e-3f) << p.x << "," << p.y;
    }
    EXPECT_EQ(levelsOf(points), (std::vector<float>{-5.0f, -2.5f}));
    // The choice itself is left as it was.
    EXPECT_EQ(model->selectedFaces, std::vector<int>{2});
}

TEST_F(Chamfer3DEdgesScene, TheSideAwayFromTheObjectHoldsInATurnedWorkFrame)
{
    // The coordinate node turned half round with the block under it: in the work frame the
    // block still spans 0..20 x 0..10 and the passes stay outside it.
    node->setMatrix(glm::rotate(glm::mat4(1.0f), float(M_PI), glm::vec3(0, 0, 1)), true);
    node->updateMatrixWorld();
    addBlockWithTopSelected({0, 0, -5}, {20, 10, 0});
    const std::vector<glm::vec3> points = cutsOf(chamferSelection(chamferRequest()));
    ASSERT_FALSE(points.empty());
    for (const glm::vec3 &p : points) {
        const float out = outsideBy(p, {0, 0}, {20, 10});
        EXPECT_GE(out, 1.5f - 1e-3f) << p.x << "," << p.y;
        EXPECT_LE(out, 1.5f * std::sqrt(2.0f) + 1e-3f) << p.x << "," << p.y;
    }
}

TEST_F(Chamfer3DEdgesScene, EachObjectIsCutOverItsOwnHeight)
{
    // A block 5 deep and one 2 deep in one run: neither is cut over the other's height.
    addBlockWithTopSelected({0, 0, -5}, {20, 10, 0});
    addBlockWithTopSelected({0, 30, -2}, {20, 40, 0});
    std::vector<glm::vec3> deep, shallow;
    for (const glm::vec3 &p : cutsOf(chamferSelection(chamferRequest())))
        (p.y < 20.0f ? deep : shallow).push_back(p);
    EXPECT_EQ(levelsOf(deep), (std::vector<float>{-5.0f, -2.5f}));
    EXPECT_EQ(levelsOf(shallow), (std::vector<float>{-2.0f}));
    for (const glm::vec3 &p : shallow)
        EXPECT_NEAR(outsideBy(p, {0, 30}, {20, 40}), 1.5f, 1.5f * (std::sqrt(2.0f) - 1) + 1e-3f);
}

TEST_F(Chamfer3DEdgesScene, RequestsThatMakeNothing)
{
    addBlockWithTopSelected({0, 0, -5}, {20, 10, 0});
    struct Case
    {
        const char *name;
        void (*spoil)(PathGenParams &);
        std::int32_t code;
    };
    const Case cases[] = {
        {"a kind other than the two contour sides", [](PathGenParams &p) { p.pathKind = Offset; },
         kGenerationDone},
        {"a tool radius not a number", [](PathGenParams &p) { p.toolRadius = std::nanf(""); },
         kInvalidRequest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params = chamferRequest();
        c.spoil(params);
        const cam::OperationResult made = chamferSelection(params);
        EXPECT_EQ(made.code, c.code);
        EXPECT_TRUE(cutsOf(made).empty());
    }
    // Nothing chosen: no loop bounds a region.
    scene.selection.front()->selectedFaces.clear();
    EXPECT_EQ(chamferSelection(chamferRequest()).code, kNoMachinableRegion);
}

TEST(Chamfer3DOutlines, BothDepthsCountFromTheShapesTop)
{
    // An outline at z 2: the end 3 below its top gives z -1, the start the tip offset (1) down
    // from it, so the cut begins at z 1 and the levels run 0, -1.
    Scene scene;
    Mesh *shape = test::addLineMesh(scene, test::rectOutline(0, 0, 20, 10), 2.0f);
    PathGenParams params;
    params.pathKind = OnPathInside;
    params.toolRadius = 3.0f;
    params.startDepth = 0.0f;
    params.endDepth = 2.0f;
    params.stepDown = 1.0f;
    params.startZ = 5.0f;
    params.feedRate = 600.0f;
    params.plungeFeedRate = 300.0f;
    params.objectEndDepth = 3.0f;
    params.chamferTipOffset = 1.0f;
    InlineJobContext job;
    const cam::OperationResult made =
        cam::generateChamfer3D(profile2DInputOf({shape}, params, scene), job);
    ASSERT_EQ(made.code, kGenerationDone);
    EXPECT_EQ(levelsOf(cutsOf(made)), (std::vector<float>{-1.0f, 0.0f}));
}

} // namespace
} // namespace preview
