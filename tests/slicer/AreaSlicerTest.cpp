// The area slicer on a scene without GL: model mesh collection, slice heights and work boxes in
// the frame of the current coordinate node.

#include "SlicerScene.h"

#include <slicer/AreaSlicer.h>

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/MachiningTime.h>

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>
#include <memory>

namespace areaslicer {

using toolpath::PathGenParams;

TEST_F(AreaSlicerTest, DepthLevelsJoinBoxHeightsStepsAndFloor)
{
    // Local heights -10 and 0 under the node are work heights -10 and 0.
    Mesh *mesh = addModel(twoFaceMesh(-10.0f, 0.0f, MeshKind::Ordinary));
    PathGenParams params;
    params.startDepth = 0.0f;
    params.stepDown = 3.0f;
    EXPECT_EQ(slicer.depthLevels({mesh}, params, -10.0f),
              (std::vector<float>{-10.0f, -9.0f, -6.0f, -3.0f, 0.0f}));

    // A raised floor drops the heights below it; box tops above the start stay.
    params.startDepth = 2.0f;
    EXPECT_EQ(slicer.depthLevels({mesh}, params, -7.0f), (std::vector<float>{-7.0f, -5.0f, 0.0f}));
    EXPECT_EQ(slicer.depthLevels({}, params, -7.0f), (std::vector<float>{-7.0f, -5.0f}));
}

TEST_F(AreaSlicerTest, DepthLevelsRefuseStepsThatNeverReachTheFloor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float step : {0.0f, -1.0f, nan, 1e-7f}) {
        PathGenParams params;
        params.stepDown = step;
        EXPECT_THROW(slicer.depthLevels({}, params, -10.0f), ToolpathError) << "step " << step;
    }
    // Far from zero a float cannot go down by a tiny step at all.
    PathGenParams far;
    far.startDepth = -3e7f;
    far.stepDown = 0.5f;
    EXPECT_THROW(slicer.depthLevels({}, far, 2.9999e7f), ToolpathError);
}

TEST_F(AreaSlicerTest, WorkBoxCountsSelectedFacesAndEveryChild)
{
    Mesh *faces = addModel(twoFaceMesh(0.0f, 2.0f, MeshKind::FaceSelectable));
    // A shape mesh adds nothing itself, but its model child still counts.
    Mesh *shape = addModel(twoFaceMesh(-50.0f, 50.0f, MeshKind::Shape), faces);
    Mesh *child = addModel(twoFaceMesh(-1.0f, -1.0f, MeshKind::Ordinary), shape);
    child->setPosition(glm::vec3(10, 0, 0));

    struct Case
    {
        const char *name;
        std::vector<int> selectedFaces;
        int currentFace;
        glm::vec3 min;
        glm::vec3 max;
    };
    // Under the node the work frame is the models' own; the child sits 10 along x and keeps
    // all its faces whatever its parent selects.
    const Case cases[] = {
        {"no selection: every face", {}, -1, {0, 0, -1}, {16, 1, 2}},
        {"selection list: face 2 only", {2}, -1, {5, 0, -1}, {16, 1, 2}},
        {"the list wins over the current face", {2}, 1, {5, 0, -1}, {16, 1, 2}},
        {"current face alone", {}, 1, {0, 0, -1}, {16, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        faces->selectedFaces = c.selectedFaces;
        faces->pickedFace = c.currentFace;
        const Box3 box = slicer.workBox(faces, true);
        EXPECT_EQ(box.min, c.min);
        EXPECT_EQ(box.max, c.max);
    }

    // Without the transform the stored positions count as they are.
    faces->selectedFaces = {1};
    const Box3 local = slicer.workBox(faces, false);
    EXPECT_EQ(local.min, glm::vec3(0, 0, -1));
    EXPECT_EQ(local.max, glm::vec3(6, 1, 0));
    EXPECT_TRUE(slicer.workBox(nullptr, true).isEmpty());

    // A mesh outside the node is measured from the node: 5 lower.
    std::unique_ptr<Mesh> loose(twoFaceMesh(0.0f, 2.0f, MeshKind::Ordinary));
    const Box3 fromNode = slicer.workBox(loose.get(), true);
    EXPECT_EQ(fromNode.min, glm::vec3(0, 0, -5));
    EXPECT_EQ(fromNode.max, glm::vec3(6, 1, -3));
}

TEST_F(AreaSlicerTest, CollectsModelMeshesOfTheCoordinateLayerInTraversalOrder)
{
    Mesh *first = addModel(twoFaceMesh(0, 1, MeshKind::Ordinary));
    Mesh *line = addModel(twoFaceMesh(0, 1, MeshKind::Shape), first);
    Mesh *nested = addModel(twoFaceMesh(0, 1, MeshKind::FaceSelectable), line);
    addModel(new Mesh("empty group"), first);
    Mesh *second = addModel(twoFaceMesh(0, 1, MeshKind::Ordinary));
    scene.add(twoFaceMesh(0, 1, MeshKind::Ordinary)); // another layer

    EXPECT_EQ(slicer.collectModelMeshes(), (std::vector<Mesh *>{first, nested, second}));
}

PathGenParams passRates()
{
    PathGenParams params;
    params.feedRate = 600.0f;
    params.plungeFeedRate = 100.0f;
    params.maxFeedRate = 3000.0;
    return params;
}

TEST_F(AreaSlicerTest, PassPreviewColoursSegmentsAndSplitsLinks)
{
    using toolpath::PassPoint;
    const std::vector<PassPoint> passes{{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    PathGenParams params = passRates();
    params.toolNumber = 7;
    ASSERT_TRUE(slicer.addPassPreview(passes, params));

    ASSERT_EQ(node->toolpathMeshes.size(), 1u);
    Mesh *mesh = node->toolpathMeshes.front();
    EXPECT_EQ(mesh->kind, MeshKind::Toolpath);
    EXPECT_EQ(mesh->name, "gcode_polyline");
    ASSERT_NE(mesh->material, nullptr);
    EXPECT_EQ(mesh->material->name, "GCodeMaterial");
    auto *g = dynamic_cast<GCodeGeometry *>(mesh->geometry);
    ASSERT_NE(g, nullptr);
    const glm::vec3 p0(0, 0, 0), p1(1, 0, 0), p2(2, 0, 0), p3(3, 0, 0);
    const glm::vec3 red(1, 0, 0), blue(0, 0, 1);
    // The segment out of the flagged point is red and carries the zero-length pairs.
    EXPECT_EQ(g->position.values, (std::vector<glm::vec3>{p0, p1, p1, p1, p1, p2, p2, p2, p2, p3}));
    EXPECT_EQ(g->color.values,
              (std::vector<glm::vec3>{blue, blue, red, red, red, red, red, red, blue, blue}));
    EXPECT_EQ(g->vertexTags, (std::vector<std::int32_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    EXPECT_EQ(slicer.meshUuidMap(), (AreaSlicer::MeshUuidMap{{0, {mesh->id}}}));
    ASSERT_EQ(slicer.previewParamList().size(), 1u);
    EXPECT_EQ(slicer.previewParamList().front().toolNumber, 7);
    EXPECT_DOUBLE_EQ(slicer.processingTime(), toolpath::estimateMachiningTime(passes, params));
}

TEST_F(AreaSlicerTest, PassPreviewOfOnePointIsFiledEmptyAndNoneIsNothing)
{
    EXPECT_FALSE(slicer.addPassPreview({}, passRates()));
    EXPECT_TRUE(slicer.meshUuidMap().empty());
    EXPECT_DOUBLE_EQ(slicer.processingTime(), 3210.0);

    ASSERT_TRUE(slicer.addPassPreview({{4, 5, 6, 1}}, passRates()));
    ASSERT_EQ(node->toolpathMeshes.size(), 1u);
    EXPECT_TRUE(node->toolpathMeshes.front()->geometry->position.values.empty());
    EXPECT_EQ(slicer.meshUuidMap().at(0).size(), 1u);
    EXPECT_EQ(slicer.previewParamList().size(), 1u);
    EXPECT_DOUBLE_EQ(slicer.processingTime(), 0.0);
}

TEST_F(AreaSlicerTest, RemovingPreviewsTakesTheStoredOnesAndSkipsStaleUuids)
{
    const std::vector<toolpath::PassPoint> passes{{0, 0, 0, 0}, {1, 0, 0, 1}};
    ASSERT_TRUE(slicer.addPassPreview(passes, passRates()));
    ASSERT_TRUE(slicer.addPassPreview(passes, passRates()));
    std::vector<std::string> uuids = slicer.meshUuidMap().at(0);
    ASSERT_EQ(uuids.size(), 2u);

    // As the work area hands back a stored map on the next run; one preview is already gone.
    const int beforeFirst = Mesh::liveCount();
    scene.removeMesh(scene.findMeshRecursive(uuids[1]));
    const int alive = Mesh::liveCount();
    const int perPreview = beforeFirst - alive; // the preview and what it owns
    ASSERT_GT(perPreview, 0);
    AreaSlicer next(&scene);
    next.setGcodeMeshUuidMap({{0, uuids}, {3, {"no-such-mesh"}}});
    next.removeOperationPreviews();
    EXPECT_EQ(Mesh::liveCount(), alive - perPreview) << "a removed preview stays alive";
    EXPECT_EQ(scene.findMeshRecursive(uuids[0]), nullptr);
    EXPECT_TRUE(node->toolpathMeshes.empty());
    EXPECT_TRUE(next.meshUuidMap().empty());
}

TEST(AreaSlicer, PassPreviewNeedsACoordinateNode)
{
    Scene scene;
    scene.layers.clear();
    AreaSlicer slicer(&scene);
    EXPECT_FALSE(slicer.addPassPreview({{0, 0, 0, 0}, {1, 0, 0, 0}}, passRates()));
    EXPECT_TRUE(slicer.meshUuidMap().empty());
    EXPECT_TRUE(slicer.previewParamList().empty());
}

TEST(AreaSlicer, CollectsNothingWithoutACoordinateLayer)
{
    Scene scene;
    scene.layers.clear();
    AreaSlicer slicer(&scene);
    EXPECT_TRUE(slicer.collectModelMeshes().empty());
    EXPECT_EQ(scene.layers.count("Coordinate"), 1u);
    // Without a coordinate node the scene frame is the work frame.
    std::unique_ptr<Mesh> mesh(twoFaceMesh(0.0f, 2.0f, MeshKind::Ordinary));
    const Box3 box = slicer.workBox(mesh.get(), true);
    EXPECT_EQ(box.min, glm::vec3(0, 0, 0));
    EXPECT_EQ(box.max, glm::vec3(6, 1, 2));
}

} // namespace areaslicer

namespace areaslicer {

// A new slicer starts from its defaults and leaves its scene as it was.
TEST(AreaSlicer, CreationChangesNothingInTheSceneAndStartsFromItsDefaults)
{
    Scene scene;
    std::map<std::string, std::vector<Mesh *>> before;
    for (const auto &[name, list] : scene.layers)
        for (const MeshRef &m : list)
            before[name].push_back(m.get());
    const std::size_t children = scene.currentAxisNode()
                                     ? scene.currentAxisNode()->children.size()
                                     : std::size_t(0);
    AreaSlicer slicer(&scene);
    std::map<std::string, std::vector<Mesh *>> after;
    for (const auto &[name, list] : scene.layers)
        for (const MeshRef &m : list)
            after[name].push_back(m.get());
    EXPECT_EQ(after, before);
    EXPECT_EQ(scene.currentAxisNode() ? scene.currentAxisNode()->children.size() : 0u, children);
    EXPECT_DOUBLE_EQ(slicer.processingTime(), 3210.0);
    EXPECT_TRUE(slicer.meshUuidMap().empty());
    EXPECT_TRUE(slicer.previewParamList().empty());
}

} // namespace areaslicer
