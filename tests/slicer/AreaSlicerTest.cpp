// The area slicer on a scene without GL: model mesh collection, slice heights and work boxes in
// the frame of the current coordinate node.

#include <slicer/AreaSlicer.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace areaslicer {

using toolpath::PathGenParams;

// Two triangles: face 1 in the plane z = bottom, face 2 raised to z = top and shifted in x.
Mesh *twoFaceMesh(float bottom, float top, int kind)
{
    auto *g = new Geometry;
    g->position.setData(
        {{0, 0, bottom}, {1, 0, bottom}, {0, 1, bottom}, {5, 0, top}, {6, 0, top}, {5, 1, top}});
    g->face_id.setData({1, 1, 1, 2, 2, 2});
    g->indices.setData({0, 1, 2, 3, 4, 5});
    return new Mesh(g, nullptr, kind);
}

// A scene whose current coordinate node stands at (0, 0, 5), so work heights are scene
// heights minus 5.
class AreaSlicerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string uuid = scene.addAxisNode(glm::vec3(0, 0, 5), glm::vec3(0, 1, 0),
                                                   glm::vec3(0, 0, 1), std::string());
        scene.setCurrentAxisNode(uuid);
        node = scene.currentAxisNode();
        ASSERT_NE(node, nullptr);
    }

    Mesh *addModel(Mesh *mesh, Mesh *parent = nullptr)
    {
        (parent ? parent : node)->add(mesh);
        return mesh;
    }

    Scene scene;
    AxisNodeMesh *node = nullptr;
    AreaSlicer slicer{&scene};
};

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
