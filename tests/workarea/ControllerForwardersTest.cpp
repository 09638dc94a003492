// The controller's forwarders of the work area: the emphasised graphics, primitives made at a
// click, the count of selected objects, the selection's place in the node's frame, the pick
// view mode and the pick request.
#include "ControllerFixture.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <render/primitives/Geometry.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/commands/CreatModelCommand.h>

#include <QColor>

#include <map>

namespace controllertest {
namespace {

// Corners run counter-clockwise from the low one; addOutline adds the closing side.
std::vector<glm::vec2> squareAt(float x, float y, float side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

void expectNearPoint(const glm::vec3 &got, const glm::vec3 &want)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

using ControllerForwarders = ControllerTest;

// The graphics without meshes comes first in the list, so a lookup by position instead of by id
// would be caught.
TEST_F(ControllerForwarders, HighlightPointsAtTheFirstMeshOfTheItemsGraphicsOfThatId)
{
    DesignItem item;
    auto *layer = new Graphics;
    layer->setId(3);
    layer->setListMeshesUuids({"first", "second"});
    auto *empty = new Graphics;
    empty->setId(5);
    item.setGraphicsList({empty, layer});

    controller->setGraphicsHighlight(item, 3, QColor(255, 51, 0));
    EXPECT_EQ(scene->emphasisMeshUuid, "first");
    // The colour arrives scaled from 0..255 to 0..1: 51 / 255 = 0.2.
    expectNearPoint(scene->emphasisColor, {1.0f, 0.2f, 0.0f});
    // An id the item does not hold leaves the scene alone.
    controller->setGraphicsHighlight(item, 9, QColor(0, 0, 255));
    EXPECT_EQ(scene->emphasisMeshUuid, "first");
    expectNearPoint(scene->emphasisColor, {1.0f, 0.2f, 0.0f});
    // Graphics 5 is in the item but has no meshes. Unlike the unknown id 9, it still takes effect,
    // and the colour turns blue.
    controller->setGraphicsHighlight(item, 5, QColor(0, 0, 255));
    EXPECT_EQ(scene->emphasisMeshUuid, "");
    expectNearPoint(scene->emphasisColor, {0.0f, 0.0f, 1.0f});
}

TEST_F(ControllerForwarders, ModelAtAClickIsAConeAtThatPointOfTheNodesFrame)
{
    ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
        glm::vec3(10, 20, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    CommandStack *stack = controller->commandStack();
    ASSERT_NE(stack, nullptr);
    // This fixture does not empty the command stack, so the test compares with the count it finds.
    const std::size_t before = stack->undoList.size();
    // Sizes a, b, c: the bottom diameter, the top diameter and the height.
    ASSERT_TRUE(controller->createModelAt(2, glm::vec3(15, 25, 1), 8.0, 4.0, 12.0, 0));
    ASSERT_EQ(stack->undoList.size(), before + 1);
    auto *made = dynamic_cast<CreatModelCommand *>(stack->undoList.back().get());
    ASSERT_NE(made, nullptr);
    // The node stands at (10, 20, 0) with the world's axes, so the click at (15, 25, 1) becomes
    // (5, 5, 1).
    expectNearPoint(made->centre, {5, 5, 1});
    EXPECT_FLOAT_EQ(made->bottomDiameter, 8.0f);
    EXPECT_FLOAT_EQ(made->topDiameter, 4.0f);
    EXPECT_FLOAT_EQ(made->height, 12.0f);
    EXPECT_FALSE(made->horizontal);
    EXPECT_NE(made->mesh.get(), nullptr); // the stack ran it

    // Three sizes make no box or cylinder: nothing is pushed rather than an empty solid.
    EXPECT_FALSE(controller->createModelAt(0, glm::vec3(15, 25, 1), 8.0, 4.0, 12.0, 0));
    EXPECT_FALSE(controller->createModelAt(1, glm::vec3(15, 25, 1), 8.0, 4.0, 12.0, 1));
    EXPECT_EQ(stack->undoList.size(), before + 1);
}

// Checks both ways of counting on one selection of seven meshes, which includes three parts of a
// single solid.
TEST_F(ControllerForwarders, SelectedObjectsCountEachModelOnceAndEachOutlineOrPicture)
{
    AxisNodeMesh *node = scene->currentAxisNode();
    // A solid model: its root holds two face parts and its edge lines.
    auto *root = new Mesh("solid", nullptr, MeshKind::FaceSelectable);
    root->pickChildren = true;
    auto *partA = new Mesh("a", nullptr, MeshKind::FaceSelectable);
    auto *partB = new Mesh("b", nullptr, MeshKind::FaceSelectable);
    auto *edges = new Mesh("edges", nullptr, 2048);
    root->add(partA);
    root->add(partB);
    root->add(edges);
    node->add(root);
    auto *box = new Mesh("box", nullptr, MeshKind::Ordinary);
    node->add(box);
    Mesh *outline = addOutline(squareAt(0, 0, 10));
    auto *picture = new Mesh("picture", nullptr, MeshKind::Transparent);
    node->add(picture);
    auto *marker = new Mesh("tab", nullptr, MeshKind::Marker);
    node->add(marker);
    scene->selection = {partA, edges, partB, box, outline, picture, marker};

    scene->pickWholeMeshes = true;
    // Seeded with a stale entry, which the call has to remove for the comparison below to hold.
    std::map<const Mesh *, std::vector<Mesh *>> groups = {{nullptr, {}}};
    int count = 1; // counting goes on from the caller's value
    controller->selectedObjectCount(groups, count);
    // The caller's 1, then the solid and the box as one group each, then the outline and the
    // picture. The marker adds nothing.
    EXPECT_EQ(count, 1 + 2 + 2);
    const std::map<const Mesh *, std::vector<Mesh *>> want = {{root, {partA, edges, partB}},
                                                              {box, {box}}};
    EXPECT_EQ(groups, want);

    scene->pickWholeMeshes = false;
    count = 1;
    controller->selectedObjectCount(groups, count);
    // Without whole-mesh picking the solid's parts count singly: six are added to the caller's 1,
    // and the groups left by the first call must be gone.
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(groups.empty());
    // The selection holds plain pointers, so it is emptied before TearDown resets the scene.
    scene->selection.clear();
}

TEST_F(ControllerForwarders, SelectionPositionIsTheGizmosElseTheBoxCentreInTheNodesFrame)
{
    EXPECT_EQ(controller->selectionPositionInOrigin(), glm::vec3(0.0f));
    ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
        glm::vec3(10, 20, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    // Outline points are in the node's frame, so the node has to be current before these are
    // added: x 0 to 10 and 20 to 30 become 10 to 20 and 30 to 40 in the world.
    Mesh *a = addOutline(squareAt(0, 0, 10));
    Mesh *b = addOutline(squareAt(20, 0, 10));
    scene->selection = {a, b};
    // World box 10..40 by 20..30: its centre is (15, 5, 0) in the node's frame.
    expectNearPoint(controller->selectionPositionInOrigin(), {15, 5, 0});
    // A hook that answers false has no gizmo to offer, so the box centre is used as if no hook
    // were set.
    controller->gizmoAnchor = [](glm::vec3 &) { return false; };
    expectNearPoint(controller->selectionPositionInOrigin(), {15, 5, 0});
    controller->gizmoAnchor = [](glm::vec3 &world) {
        world = glm::vec3(12, 22, 3);
        return true;
    };
    // The hook gives a world point, which is carried into the node's frame: (12, 22, 3) less (10,
    // 20, 0).
    expectNearPoint(controller->selectionPositionInOrigin(), {2, 2, 3});
    scene->selection.clear();
    // The hook still answers here, so an empty selection must be decided before the gizmo is
    // asked.
    EXPECT_EQ(controller->selectionPositionInOrigin(), glm::vec3(0.0f));
    // The fixture leaves this hook alone, and the controller is shared, so a later test would
    // otherwise still call it.
    controller->gizmoAnchor = nullptr;
}

TEST_F(ControllerForwarders, ViewModePickRequestAndFaceNodes)
{
    controller->setSceneViewMode(1024);
    EXPECT_EQ(scene->viewMode, 1024);
    controller->setSceneViewMode(0);
    EXPECT_EQ(scene->viewMode, 0);

    controller->requestPick(true); // no view: nothing to ask
    std::vector<bool> asked;
    controller->pickRequester = [&asked](bool pick) { asked.push_back(pick); };
    controller->requestPick(true);
    controller->requestPick(false);
    // Exactly two entries: the request made before the hook was set is dropped, not kept and
    // delivered later.
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    controller->pickRequester = nullptr;

    AxisNodeMesh *face = controller->createUserCoordinateFromNormal(
        glm::vec3(3, 4, 5), glm::vec3(0, 1, 0), 0.0f, false);
    ASSERT_NE(face, nullptr);
    // The matrix has to be current before it is read; its fourth column is the node's origin in
    // the world.
    face->updateMatrixWorld();
    expectNearPoint(glm::vec3(face->worldMatrix[3]), {3, 4, 5});
}

} // namespace
} // namespace controllertest
