// The area slicer on a scene without GL: model mesh collection; the 3D pocket's work boxes of
// its copy of the models in the frame of the current coordinate node, and the toolpath of a
// pass list.

#include "SlicerScene.h"

#include <slicer/AreaSlicer.h>

#include <cam/Pocket3DGenerator.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>
#include <memory>

namespace areaslicer {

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
        const Taken t = take(scene, {faces});
        const Box3 box = t.scene.workBox(t.at[0], true);
        EXPECT_EQ(box.min, c.min);
        EXPECT_EQ(box.max, c.max);
    }

    // Without the transform the stored positions count as they are.
    faces->selectedFaces = {1};
    // A mesh outside the node is measured from the node: 5 lower.
    std::unique_ptr<Mesh> loose(twoFaceMesh(0.0f, 2.0f, MeshKind::Ordinary));
    loose->updateMatrixWorld();
    const Taken t = take(scene, {faces, loose.get()});
    const Box3 local = t.scene.workBox(t.at[0], false);
    EXPECT_EQ(local.min, glm::vec3(0, 0, -1));
    EXPECT_EQ(local.max, glm::vec3(6, 1, 0));
    EXPECT_TRUE(t.scene.workBox(cam::kNoMesh, true).isEmpty());
    const Box3 fromNode = t.scene.workBox(t.at[1], true);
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

TEST(PocketPassToolpath, LinksOutOfFlaggedPointsAreTravelledAndPlungedInto)
{
    using toolpath::MoveKind;
    using toolpath::PassPoint;
    // Leaving flagged point 1 for unflagged point 2 is a link; the others cut.
    const std::vector<PassPoint> passes{{0, 0, 0, 0}, {1, 0, 0, 1}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    const std::shared_ptr<toolpath::Toolpath> path = cam::pocketPassToolpath(passes);
    EXPECT_EQ(path->positions,
              (std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    EXPECT_EQ(path->kinds, (std::vector<MoveKind>{MoveKind::Plunge, MoveKind::Cut, MoveKind::Rapid,
                                                  MoveKind::Plunge, MoveKind::Cut}));
    EXPECT_EQ(path->retractBefore, (std::vector<std::int32_t>(5, 0)));
    // One point is one plunge; none is an empty path.
    EXPECT_EQ(cam::pocketPassToolpath({{4, 5, 6, 1}})->kinds,
              (std::vector<MoveKind>{MoveKind::Plunge}));
    EXPECT_TRUE(cam::pocketPassToolpath({})->positions.empty());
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
    const Taken t = take(scene, {mesh.get()});
    const Box3 box = t.scene.workBox(t.at[0], true);
    EXPECT_EQ(box.min, glm::vec3(0, 0, 0));
    EXPECT_EQ(box.max, glm::vec3(6, 1, 2));
}

} // namespace areaslicer

namespace areaslicer {

// A new slicer leaves its scene as it was.
TEST(AreaSlicer, CreationChangesNothingInTheScene)
{
    Scene scene;
    std::map<std::string, std::vector<Mesh *>> before;
    for (const auto &[name, list] : scene.layers)
        for (const MeshRef &m : list)
            before[name].push_back(m.get());
    const std::size_t children =
        scene.currentAxisNode() ? scene.currentAxisNode()->children.size() : std::size_t(0);
    AreaSlicer slicer(&scene);
    std::map<std::string, std::vector<Mesh *>> after;
    for (const auto &[name, list] : scene.layers)
        for (const MeshRef &m : list)
            after[name].push_back(m.get());
    EXPECT_EQ(after, before);
    EXPECT_EQ(scene.currentAxisNode() ? scene.currentAxisNode()->children.size() : 0u, children);
}

} // namespace areaslicer
