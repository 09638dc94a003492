// The controller's scene edits without a 3D view: placement, mirroring, array, clones,
// delete with undo and redo, orientation.
#include "ControllerFixture.h"

#include <project/DesignItem.h>
#include <render/primitives/GridMesh.h>
#include <render/primitives/MeshFactory.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Sigs.h>
#include <render/scene/commands/CommandStack.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <set>

namespace controllertest {
namespace {

class ControllerEdits : public ControllerCommandsTest
{
protected:
    void SetUp() override
    {
        ControllerCommandsTest::SetUp();
        // Cleared after the base SetUp, so that it stays null whatever the base class put there.
        controller->viewApplication = nullptr;
    }

    // The design item of the current machining angle.
    DesignItem *addDesignItem()
    {
        ProjectData &project = manager->projectData();
        // The item is stored under the current machining angle, the key by which the manager is
        // expected to find it on the next line.
        project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
        return manager->currentDesignItem();
    }
    void select(const std::vector<Mesh *> &meshes) { scene->selectMeshes(meshes, true); }
    std::size_t meshCount() const
    {
        std::size_t count = 0;
        for (const auto &layer : scene->layers)
            for (const MeshRef &top : layer.second)
                top->traverse([&count](Mesh *) { ++count; });
        return count;
    }
    static glm::vec3 centreOf(Mesh *mesh)
    {
        // The world box depends on both the world matrices and the local box, so both are brought
        // up to date before it is read. Otherwise an edit that just changed the local matrix could
        // be measured at its old place.
        refreshWorldMatrices(mesh);
        mesh->updateBoundingBox();
        return mesh->worldBoundingBox().center();
    }
};

void expectNear(const glm::vec3 &a, const glm::vec3 &b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// A project change brings a fresh scene; the face choice in progress and the match switches
// the cards show come along to it.
TEST_F(ControllerEdits, AFreshSceneKeepsTheFaceChoiceInProgress)
{
    // Hole mode with one match switch on and the other off: a reset scene that turned both on or
    // both off would fail one of the checks below.
    scene->featureCache.resetForHoles(true, true, false, false, false);
    scene->featureCache.settings.chainSelection = true;
    const Scene *before = scene;
    controller->resetScene();
    // The fixture's own pointer still names the scene from before the reset, so it is fetched
    // again. The old address is compared but not followed, since the scene behind it may be gone.
    scene = controller->scene();
    ASSERT_NE(scene, before);
    features::FeatureCache &choice = scene->featureCache;
    EXPECT_EQ(choice.mode, features::FaceSelectionMode::Hole);
    EXPECT_TRUE(choice.matchSameDiameter);
    EXPECT_FALSE(choice.matchSameDepth);
    EXPECT_TRUE(choice.settings.chainSelection);
    // The next test's scene starts without them.
    choice.reset();
    choice.settings = features::FaceMatchSettings();
}

TEST_F(ControllerEdits, MeshGroupOfMissingNamesIsRefused)
{
    // A refused group answers -1 and leaves no empty group in the scene, for unknown names as well
    // as for an empty list.
    EXPECT_EQ(controller->addMeshGroup({"no-such-mesh"}), -1);
    EXPECT_EQ(controller->addMeshGroup({}), -1);
    EXPECT_TRUE(scene->groups.empty());
    Mesh *box = addBox(glm::vec3(0), glm::vec3(1));
    // One known id is enough: the unknown name is skipped, and the first group gets index 0, which
    // the mesh itself also records.
    EXPECT_EQ(controller->addMeshGroup({"nothing", box->id}), 0);
    EXPECT_EQ(box->groupIndex, 0);
}

TEST_F(ControllerEdits, SelectByUuidTakesOnlyVisibleMeshes)
{
    Mesh *shown = addBox(glm::vec3(0), glm::vec3(1));
    Mesh *hidden = addBox(glm::vec3(5, 0, 0), glm::vec3(1));
    hidden->setVisible(false);
    controller->selectMeshesByUuid({hidden->id});
    EXPECT_TRUE(scene->selection.empty());
    // A hidden mesh is left out without spoiling the rest of the list, so the visible one is still
    // selected.
    controller->selectMeshesByUuid({hidden->id, shown->id});
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{shown});
}

TEST_F(ControllerEdits, HidingTheOnlySelectedMeshEmptiesTheSelection)
{
    Mesh *box = addBox(glm::vec3(0), glm::vec3(1));
    select({box});
    // Remembered because hiding with mode 0 must leave this flag as it was, while showing with
    // mode 1 further down turns it off.
    const bool pickable = box->pickable;
    controller->setMeshDisplayMode(box->id, false, 0);
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->pickable, pickable);
    controller->setMeshDisplayMode(box->id, true, 1);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->pickable);
}

// A layer's meshes hidden and shown at once, as the object list does for a board's layer.
TEST_F(ControllerEdits, HidingManyMeshesAtOnceHidesEachAndTheyLeaveTheSelection)
{
    Mesh *first = addBox(glm::vec3(0), glm::vec3(1));
    Mesh *second = addBox(glm::vec3(3, 0, 0), glm::vec3(1));
    Mesh *kept = addBox(glm::vec3(6, 0, 0), glm::vec3(1));
    select({first, kept});
    // The second box is hidden although it was never selected, and the unknown id in the middle
    // must not stop the ids after it. The selection loses the hidden box and keeps the one that
    // was not named.
    controller->setMeshesDisplayMode({first->id, "missing", second->id}, false, 0);
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{kept});
    controller->setMeshesDisplayMode({first->id, second->id}, true, 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(first->pickable);
    EXPECT_FALSE(second->pickable);
}

TEST_F(ControllerEdits, PlacesThePivotOnTheStockPointOfTheCode)
{
    addStock(glm::vec3(-50, -25, -10), glm::vec3(50, 25, 0));
    struct Case
    {
        int code;
        // Where the centre of the box has to end up, in world coordinates.
        glm::vec3 centre;
    };
    // The stock is 100 by 50 by 10: codes 5 to 9 place like 0 to 4, z at -H/2.
    const Case cases[] = {{0, {50, 25, -5}},   {5, {50, 25, -5}}, {1, {-50, 25, -5}},
                          {2, {0, 0, -5}},     {7, {0, 0, -5}},   {3, {50, -25, -5}},
                          {9, {-50, -25, -5}}, {10, {0, 25, 3}},  {11, {50, 0, 3}},
                          {12, {-50, 0, 3}}};
    // Code 0 asks for the stock corner at x 50, y 25 and half its depth, so the centre goes from
    // (7, 8, 3) to (50, 25, -5). Codes 10 to 12 go to the middle of a side and leave z alone: code
    // 10 gives (0, 25) and keeps the height of 3.
    for (const Case &c : cases) {
        // Each code gets a new box at the same start, because the previous one has already been
        // moved. Older boxes stay in the scene but are no longer selected.
        Mesh *box = addBox(glm::vec3(7, 8, 3), glm::vec3(4, 4, 2));
        select({box});
        controller->edits().placeSelectionAtOrigin(c.code);
        SCOPED_TRACE(c.code);
        expectNear(centreOf(box), c.centre);
    }
    Mesh *box = addBox(glm::vec3(7, 8, 3), glm::vec3(4, 4, 2));
    select({box});
    // A code outside the table moves nothing, so the box is still at its starting point.
    controller->edits().placeSelectionAtOrigin(15);
    expectNear(centreOf(box), glm::vec3(7, 8, 3));
}

TEST_F(ControllerEdits, ItemOriginMovesNothingWhenAlreadyThere)
{
    DesignItem *item = addDesignItem();
    ASSERT_TRUE(item);
    addStock(glm::vec3(-50, -25, -10), glm::vec3(50, 25, 0));
    // Point 2 is the stock's centre, (0, 0, -5), which is exactly where the box is put. The
    // placement therefore has no distance to cover and must not leave an empty undo step.
    item->setOriginPoint(2);
    Mesh *box = addBox(glm::vec3(0, 0, -5), glm::vec3(4, 4, 2));
    select({box});
    // Taken after the set-up, so steps that creating the stock or the box might push do not count.
    const std::size_t steps = controller->commandStack()->undoList.size();
    controller->edits().placeSelectionAtItemOrigin();
    EXPECT_EQ(controller->commandStack()->undoList.size(), steps);
    // With nothing selected the stock dialog's quick align moves nothing either.
    item->setOriginPoint(11);
    select({});
    controller->edits().placeSelectionAtItemOrigin();
    EXPECT_EQ(controller->commandStack()->undoList.size(), steps);
    expectNear(centreOf(box), glm::vec3(0, 0, -5));
    select({box});
    // The same point 11 that did nothing without a selection now moves the box to the middle of
    // the stock's side at x 50, which shows that the empty selection was what held it back.
    controller->edits().placeSelectionAtItemOrigin();
    expectNear(centreOf(box), glm::vec3(50, 0, 0));
}

TEST_F(ControllerEdits, MirroringASolidInPlaceKeepsItsPlaceAndUndoesExactly)
{
    Mesh *box = addBox(glm::vec3(10, 5, 0), glm::vec3(4, 6, 2));
    // The turn by 0.3 radians makes the matrix more than a plain translation, so a mirror that
    // ignored the rotation would not go unnoticed.
    box->localMatrix = glm::rotate(box->localMatrix, 0.3f, glm::vec3(0, 0, 1));
    refreshWorldMatrices(box);
    select({box});
    // Compared with exact equality after the undo, so undo has to bring back the stored matrix.
    // Mirroring a second time could leave rounding errors.
    const glm::mat4 before = box->localMatrix;
    const glm::vec3 centre = centreOf(box);
    // With the second flag set the solid is mirrored about its own centre. The stock test below
    // passes false there and gets the stock's centre as the plane.
    controller->edits().mirrorSelection(true, true, false);
    expectNear(centreOf(box), centre);
    // A reflection reverses handedness and makes the determinant negative. A half turn would also
    // keep the centre in place but leave it positive, so the centre alone does not prove a mirror.
    EXPECT_LT(glm::determinant(glm::mat3(box->worldMatrix)), 0.0f);
    controller->edits().undo();
    EXPECT_EQ(box->localMatrix, before);
    controller->edits().redo();
    EXPECT_LT(glm::determinant(glm::mat3(box->worldMatrix)), 0.0f);
}

TEST_F(ControllerEdits, StockCentreMirrorOfAnOutlineWithTheOriginInsideTheStock)
{
    // The work origin matches none of the corner cases: the stock's centre is the plane.
    addStock(glm::vec3(-20, -30, -5), glm::vec3(180, 70, 0));
    AxisNodeMesh *node = scene->currentAxisNode();
    // The node is moved off the world origin to a point inside the stock, so the expected position
    // below has to be worked out in world coordinates.
    node->setPosition(glm::vec3(5, 6, 0));
    refreshWorldMatrices(node);
    Mesh *outline = addOutline({{100, 0}, {110, 0}, {110, 10}, {100, 10}});
    select({outline});
    // Measured instead of assumed, since the node's offset is part of it. Mirroring about x = 80
    // turns x into 160 - x, so a centre at 110 would go to 50.
    const float before = centreOf(outline).x;
    controller->edits().mirrorSelection(true, false, false);
    // Stock centre x = 80.
    EXPECT_NEAR(centreOf(outline).x, 160.0f - before, 1e-3f);
}

struct ProgressLog
{
    std::vector<int> values;
    std::vector<bool> shown;
    // Stays -1 until a progress run has announced its maximum.
    int maximum = -1;
};

// Connects to the process-wide signals on the first call and returns the same log each time. A
// second connection would record each step twice, hence the flag. The log is static because the
// connections outlast the test that made them, and each test using it must empty it first.
ProgressLog &progressLog()
{
    static ProgressLog log;
    static bool connected = false;
    if (!connected) {
        connected = true;
        Sigs::instance()->progressStarted.connect(
            [](QString, std::int32_t max) { progressLog().maximum = max; });
        Sigs::instance()->progressStep.connect(
            [](std::int32_t v) { progressLog().values.push_back(v); });
        Sigs::instance()->progressVisible.connect(
            [](bool on) { progressLog().shown.push_back(on); });
    }
    return log;
}

TEST_F(ControllerEdits, CustomArrayLaysCopiesOutRowByRowInOneStep)
{
    ProgressLog &log = progressLog();
    // Removes what earlier tests have recorded. Assigning to the reference keeps the object the
    // connected slots write to.
    log = ProgressLog();
    Mesh *box = addBox(glm::vec3(10, 20, 0), glm::vec3(30, 40, 5));
    select({box});
    const std::size_t before = meshCount();
    // Gaps of 5 in x and y, 3 rows and 2 columns: six cells, one of them taken by the source, so
    // five copies.
    controller->edits().arrayModels(5, 5, 3, 2, false);
    std::vector<glm::vec3> positions;
    for (Mesh *child : box->parent->children)
        if (child != box && child->kind == box->kind)
            positions.push_back(child->getPosition());
    // The pitch is size plus gap: 30 + 5 = 35 in x and 40 + 5 = 45 in y. From (10, 20) the first
    // row adds x 45, then come the rows at y 65 and 110, each with both columns.
    const std::vector<glm::vec3> expected = {
        {45, 20, 0}, {10, 65, 0}, {45, 65, 0}, {10, 110, 0}, {45, 110, 0}};
    // Must hold before the loop, which indexes both lists with one counter.
    ASSERT_EQ(positions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        expectNear(positions[i], expected[i]);
    EXPECT_EQ(log.maximum, 5);
    EXPECT_EQ(log.values, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(log.shown, (std::vector<bool>{true, false}));
    const std::size_t after = meshCount();
    // A single undo has to take all five copies away, and a single redo has to bring them all
    // back.
    controller->edits().undo();
    EXPECT_EQ(meshCount(), before);
    controller->edits().redo();
    EXPECT_EQ(meshCount(), after);
}

TEST_F(ControllerEdits, ArrayWithoutCellsPushesNothing)
{
    ProgressLog &log = progressLog();
    log = ProgressLog();
    Mesh *box = addBox(glm::vec3(0), glm::vec3(3, 3, 3));
    select({box});
    // One row and one column is just the source itself, so there is nothing to undo. The progress
    // display is still opened and closed again.
    controller->edits().arrayModels(1, 1, 1, 1, false);
    EXPECT_TRUE(controller->commandStack()->undoList.empty());
    EXPECT_EQ(log.shown, (std::vector<bool>{true, false}));
}

std::set<int> columnOffsets(Mesh *source)
{
    // A set folds the rows together, leaving one entry per column. The source counts too and gives
    // the offset 0, and rounding makes the float distances comparable.
    std::set<int> offsets;
    for (Mesh *child : source->parent->children)
        if (child->kind == source->kind)
            offsets.insert(
                static_cast<int>(std::lround(child->getPosition().x - source->getPosition().x)));
    return offsets;
}

TEST_F(ControllerEdits, FillingStockStopsWhereACopyWouldReachTheEdge)
{
    struct Case
    {
        float stockEnd;
        std::set<int> offsets;
    };
    // Pitch 20: right = ceil(45 / 20) = 3 and left 3; ending at 95, right = ceil(40 / 20) = 2,
    // and the copy that would end exactly on the edge is not made.
    const Case cases[] = {{100.0f, {-40, -20, 0, 20, 40}}, {95.0f, {-40, -20, 0, 20}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stockEnd);
        addStock(glm::vec3(0, -50, -5), glm::vec3(c.stockEnd, 50, 0));
        // The box spans x 45 to 55, so 45 units are free on either side in the wide stock. With a
        // pitch of 20 the copy at +40 ends at 95, inside 100, and +60 would pass the edge. With
        // the stock ending at 95 the copy at +40 would just touch it and is left out.
        Mesh *box = addBox(glm::vec3(50, 0, -1), glm::vec3(10, 10, 2));
        select({box});
        // In fill mode the row and column numbers are passed as 0, and the counts come from the
        // free space in the stock.
        controller->edits().arrayModels(10, 10, 0, 0, true);
        EXPECT_EQ(columnOffsets(box), c.offsets);
        // Rows -2 to 2 in y (up = down = ceil(45 / 20) = 3), one undo step for all.
        EXPECT_EQ(box->parent->children.size(), 5 * c.offsets.size());
        controller->edits().undo();
        EXPECT_EQ(box->parent->children.size(), 1u);
        // The box goes and the undone step is dropped from the stack, so the next case starts with
        // no mesh or command of this one.
        scene->removeMesh(box);
        controller->commandStack()->clear();
    }
}

TEST_F(ControllerEdits, FillingStockWithoutPitchOrWithTooManyCopiesIsRefused)
{
    std::vector<QString> warnings;
    controller->warn = [&warnings](const QString &, const QString &text) {
        warnings.push_back(text);
    };
    addStock(glm::vec3(0, -50, -5), glm::vec3(100, 50, 0));
    Mesh *box = addBox(glm::vec3(50, 0, -1), glm::vec3(10, 10, 2));
    select({box});
    // A gap of -10 cancels the box's width of 10 and makes the x pitch zero, which would leave the
    // number of copies undefined.
    controller->edits().arrayModels(-10, 5, 0, 0, true);
    EXPECT_TRUE(controller->commandStack()->undoList.empty());
    // 200 rows by 200 columns would be 40000 cells, more than the array accepts. Both refusals
    // must warn, push no command and create no copy.
    controller->edits().arrayModels(1, 1, 200, 200, false);
    EXPECT_TRUE(controller->commandStack()->undoList.empty());
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_EQ(box->parent->children.size(), 1u);
}

TEST_F(ControllerEdits, CloningAChildBeforeItsParentLeavesNoOrphan)
{
    Mesh *parent = addBox(glm::vec3(0), glm::vec3(4));
    Mesh *child = scene->createCubeMesh(glm::vec3(0), 1, 1, 1);
    parent->add(child);
    const std::size_t before = meshCount();
    // The map leads from each original id to the id of its copy. The child is listed first on
    // purpose: its copy exists or is due before the parent's, and must still end up under the
    // parent's copy.
    const std::map<std::string, std::string> map =
        controller->edits().cloneMeshesByUuid({child->id, parent->id});
    ASSERT_EQ(map.size(), 2u);
    Mesh *parentCopy = scene->findMeshRecursive(map.at(parent->id));
    Mesh *childCopy = scene->findMeshRecursive(map.at(child->id));
    ASSERT_TRUE(parentCopy && childCopy);
    EXPECT_EQ(childCopy->parent, parentCopy);
    EXPECT_FALSE(parentCopy->isVisible());
    EXPECT_FALSE(childCopy->isVisible());
    // Exactly two more meshes: the child must not be copied once with its parent's subtree and
    // again for its own entry in the list.
    EXPECT_EQ(meshCount(), before + 2);
    // In the other order the same.
    const std::map<std::string, std::string> again =
        controller->edits().cloneMeshesByUuid({parent->id, child->id, "", "missing"});
    EXPECT_EQ(again.size(), 2u);
    EXPECT_EQ(meshCount(), before + 4);
}

TEST_F(ControllerEdits, DeletingASolidTakesItsModelGroupAndUndoPutsBothBack)
{
    Mesh *group = new Mesh(std::string());
    group->kind = 256;
    ASSERT_TRUE(scene->attachToAxisNode(group));
    Mesh *box = scene->createCubeMesh(glm::vec3(0), 2, 2, 2);
    // The box is the group's only child, so deleting it would leave the group empty.
    group->add(box);
    Mesh *other = addBox(glm::vec3(9, 0, 0), glm::vec3(1));
    select({box});
    EXPECT_TRUE(controller->edits().deleteSelection());
    EXPECT_TRUE(scene->selection.empty());
    // The ids are still read through the pointers after the delete, because the removed meshes
    // live on for the undo.
    EXPECT_EQ(scene->findMeshRecursive(box->id), nullptr);
    EXPECT_EQ(scene->findMeshRecursive(group->id), nullptr);
    EXPECT_NE(scene->findMeshRecursive(other->id), nullptr);
    controller->edits().undo();
    // The same object has to come back, not a copy with the same id, and the box has to hang under
    // it again.
    EXPECT_EQ(scene->findMeshRecursive(group->id), group);
    EXPECT_EQ(box->parent, group);
    controller->edits().redo();
    EXPECT_EQ(scene->findMeshRecursive(group->id), nullptr);
}

TEST_F(ControllerEdits, DeletingOnThePageTakesTheSolidsModelGroupToo)
{
    Mesh *group = new Mesh(std::string());
    group->kind = 256;
    ASSERT_TRUE(scene->attachToAxisNode(group));
    Mesh *box = scene->createCubeMesh(glm::vec3(0), 2, 2, 2);
    group->add(box);
    select({box});
    // The same deletion as above, but sent as a page command, so the page's way has to reach the
    // same result and the same undo.
    runOnPage(CutterPathDesignArea::EditCommand::Delete);
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_EQ(scene->findMeshRecursive(box->id), nullptr);
    EXPECT_EQ(scene->findMeshRecursive(group->id), nullptr);
    runOnPage(CutterPathDesignArea::EditCommand::Undo);
    EXPECT_EQ(scene->findMeshRecursive(group->id), group);
    EXPECT_EQ(box->parent, group);
}

TEST_F(ControllerEdits, CutThenPasteBringsACopyBack)
{
    Mesh *box = addBox(glm::vec3(3, 0, 0), glm::vec3(2));
    const std::string name = box->name;
    select({box});
    runOnPage(CutterPathDesignArea::EditCommand::Cut);
    EXPECT_EQ(scene->findMeshRecursive(box->id), nullptr);
    // The cut has to leave the mesh on the clipboard as well as take it out of the scene,
    // otherwise the paste has nothing to work from.
    ASSERT_EQ(scene->clipboard.size(), 1u);
    runOnPage(CutterPathDesignArea::EditCommand::Paste);
    std::size_t copies = 0;
    // Counts solids by kind and requires geometry, so groups and other helpers under the axis node
    // do not add to the number.
    for (Mesh *child : scene->currentAxisNode()->children)
        child->traverse([&](Mesh *m) { copies += m->kind == 1 && m->geometry ? 1 : 0; });
    EXPECT_EQ(copies, 1u);
    controller->edits().undo();
    copies = 0;
    for (Mesh *child : scene->currentAxisNode()->children)
        child->traverse([&](Mesh *m) { copies += m->kind == 1 && m->geometry ? 1 : 0; });
    // This undo takes back the paste alone. The cut before it still stands, so no solid is left,
    // neither the copy nor the original.
    EXPECT_EQ(copies, 0u);
}

TEST_F(ControllerEdits, ResetOrientationTurnsBackAboutTheBoxCentre)
{
    Mesh *turned = addBox(glm::vec3(10, 0, 0), glm::vec3(4, 2, 1));
    // A quarter turn about z swaps the extents, so the 4 by 2 box measures 2 by 4 in the world.
    // That difference is what the size checks below rely on.
    turned->localMatrix = glm::rotate(turned->localMatrix, glm::radians(90.0f), {0, 0, 1});
    Mesh *slight = addBox(glm::vec3(-10, 0, 0), glm::vec3(1));
    // A turn of 0.0005 degrees is too small to count as one. The mesh must keep its matrix bit for
    // bit, without even a rounding change.
    slight->localMatrix = glm::rotate(slight->localMatrix, glm::radians(0.0005f), {0, 0, 1});
    refreshWorldMatrices(turned);
    refreshWorldMatrices(slight);
    const glm::mat4 slightBefore = slight->localMatrix;
    const glm::vec3 centre = centreOf(turned);
    select({turned, slight});
    controller->edits().resetOrientation();
    expectNear(centreOf(turned), centre);
    expectNear(turned->worldBoundingBox().size(), glm::vec3(4, 2, 1));
    EXPECT_EQ(slight->localMatrix, slightBefore);
    // Both meshes were selected, yet the reset makes one step in all, and undoing it brings the
    // turned extents back.
    ASSERT_EQ(controller->commandStack()->undoList.size(), 1u);
    controller->edits().undo();
    expectNear(turned->worldBoundingBox().size(), glm::vec3(2, 4, 1));
}

TEST_F(ControllerEdits, MeshInsideTheStockGridTouchingCounts)
{
    // Null is answered with false and may be asked before any stock exists.
    EXPECT_FALSE(controller->isMeshInsideGrid(nullptr));
    addStock(glm::vec3(0, 0, -10), glm::vec3(100, 80, 0));
    struct Case
    {
        const char *name;
        glm::vec3 at, size;
        bool inside;
    };
    // Cube meshes are centred on their position.
    const Case cases[] = {
        {"well inside", {50, 40, -5}, {10, 10, 4}, true},
        {"touching every face", {50, 40, -5}, {100, 80, 10}, true},
        {"past x", {96, 40, -5}, {10, 10, 4}, false},
        {"below y", {50, 4, -5}, {10, 10, 4}, false},
        {"above the top", {50, 40, -1}, {10, 10, 4}, false},
    };
    // The second box covers the stock exactly, 50 ± 50, 40 ± 40 and -5 ± 5, and still counts as
    // inside. The others leave it on one side each: x reaches 96 + 5 = 101, y starts at 4 - 5 =
    // -1, and z rises to -1 + 2 = 1.
    for (const Case &c : cases)
        EXPECT_EQ(controller->isMeshInsideGrid(addBox(c.at, c.size)), c.inside) << c.name;

    // Without a grid nothing is known to lie inside.
    Mesh *box = addBox({50, 40, -5}, {10, 10, 4});
    // More than one mesh may bear the name, so the search is repeated until it finds none.
    while (Mesh *old = scene->findMesh("grid"))
        scene->removeMesh(old);
    EXPECT_FALSE(controller->isMeshInsideGrid(box));
}

} // namespace
} // namespace controllertest
