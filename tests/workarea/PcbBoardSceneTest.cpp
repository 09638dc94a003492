// The board's scene: the outline shared by both sides and its Bottom copy, the mirror of the
// Bottom layers about the turned-over board, and the switch of the machined side.

#include "ControllerFixture.h"
#include "OwnProject.h"

#include <project/ProjectManager.h>
#include <support/BoardLayers.h>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <render/core/Camera.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <render/primitives/CircleGeometry.h>
#include <render/primitives/LineGeometry.h>
#include <render/primitives/MeshInstanceLineMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/view/ViewCube.h>
#include <workarea/board/internal/PCBAutoAlignment.h>
#include <workarea/board/internal/PCBDerivedGraphics.h>
#include <workarea/board/internal/PCBLayerPlacement.h>
#include <workarea/board/internal/PCBLayerVisibility.h>
#include <workarea/board/PCBSchemePages.h>
#include <workarea/board/internal/PCBSharedOutline.h>
#include <workarea/board/PCBStrategySync.h>

namespace controllertest {
namespace {

// Fixture for a board project held in memory. Face 0 stands for the Top and is tied to the scene's
// current axis node. There is no face 1 at first; placeMappedPcbLayers makes the Bottom one when
// the mapped layers need it. Tests add layers with addLayer, place them, and then compare the
// project's entries with the meshes in the scene.
class PcbBoardScene : public ControllerTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the lines below use the manager and the scene
        // that the fixture inherits.
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        project.emSchemeType = SchemePCB;
        project.designItems[0] = std::make_unique<DesignItem>();
        // The face finds its node by this id. Tests pass the same id to findAxisNodeMesh to get
        // the Top node, so without it the layers' parent could not be checked.
        project.designItems[0]->setUuid(scene->currentAxisNode()->id);
        // The counter holds the next free graphics id. Starting at 50 makes the results exact: the
        // first entry the tested code makes gets 50 and leaves the counter at 51.
        project.nGraphihcessMaxNum = 50;
    }
    PcbProjectState &board() { return manager->projectData().pcbProject; }
    ProjectData &project() { return manager->projectData(); }
    // A layer of one box centred at (x, 0) under the current node.
    Mesh *addLayer(PcbSourceSide side, PcbLayerType type, float x, glm::vec3 size = {4, 2, 1})
    {
        // The counter is static, so ids run on from one test to the next in the same process, from
        // 801 up. A test that needs a layer's id reads it from the source's objectReference
        // instead of writing a number.
        static int nextId = 800;
        Mesh *box = addBox({x, 0, 0}, size);
        fenrik::test::addBoardLayer(side, {box->id}, ++nextId, type);
        // The board mode is worked out from the mapped sources, so it is refreshed after each
        // layer. A Top and a Bottom copper layer together give DoubleSided, which the tests of the
        // outline's copy start from.
        board().refreshBoardMode();
        return box;
    }
    // Gives the first source mapped as Outline, as a reference into the live list. Changes made by
    // the tested code show through it, but it must not be kept across a call that adds or removes
    // sources.
    PcbSource &outlineSource()
    {
        for (PcbSource &s : board().sources)
            if (s.layerType == PcbLayerType::Outline)
                return s;
        // A reference cannot be null, so a board without an outline ends the test with an
        // exception.
        throw std::logic_error("no outline");
    }
    // Returns the list by value, so a change to it reaches the project only through
    // setGraphicsList. The at(1) throws when there is no Bottom face yet, so call this after
    // placement or once face 1 was made by hand.
    QList<Graphics *> bottomList() { return project().designItems.at(1)->getGraphicsList(); }
    // Gives the x of the mesh's middle in the world, not under its node. That lets a test compare
    // a layer before and after it changes parent or is mirrored.
    static float centreX(Mesh *mesh)
    {
        workarea_refresh(mesh);
        return mesh->worldBoundingBox().center().x;
    }
    // Brings one mesh's world matrix and box up to date without drawing a frame. It refreshes the
    // mesh and its ancestors; siblings and children keep what they had, so each mesh that is
    // measured needs its own call.
    static void workarea_refresh(Mesh *mesh)
    {
        std::vector<Mesh *> chain;
        for (Mesh *up = mesh; up; up = up->parent)
            chain.push_back(up);
        // The chain was gathered from the mesh upwards and is walked backwards, root first. A
        // world matrix is built on its parent's, so the other order would combine the mesh with a
        // parent matrix that is still old.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            (*it)->updateMatrixWorld();
        // The box comes last because the world box read by the callers depends on the matrices
        // just updated.
        mesh->updateBoundingBox();
    }
};

// Placement does the whole job here: it makes the Bottom face, moves the layers under their nodes
// and copies the outline. The test then runs the copying and the placement again to show that a
// finished board is left as it is.
TEST_F(PcbBoardScene, ASharedOutlineGetsOneBottomCopyUnderTheBottomNode)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    Mesh *outline =
        addLayer(PcbSourceSide::SharedMechanical, PcbLayerType::Outline, 10, {60, 40, 0});
    ASSERT_EQ(board().boardMode, PcbBoardMode::DoubleSided);
    // Cleared after the layers were added, so that the flag seen after placement was set by
    // placement itself.
    manager->setProjectModified(false);
    QString error;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    EXPECT_TRUE(manager->isProjectModified());

    // The outline itself stays on Top.
    ASSERT_TRUE(project().designItems.count(1));
    AxisNodeMesh *topNode = scene->findAxisNodeMesh(project().designItems[0]->getUuid());
    AxisNodeMesh *bottomNode = scene->findAxisNodeMesh(project().designItems[1]->getUuid());
    ASSERT_TRUE(topNode && bottomNode);
    EXPECT_EQ(outline->parent, topNode);
    const PcbGraphicsReference &copy = outlineSource().sharedBottomObjectReference;
    EXPECT_EQ(copy.referenceState, PcbReferenceState::Valid);
    ASSERT_EQ(copy.meshUuids.size(), 1);
    EXPECT_EQ(copy.graphicsId, 50) << "the copy takes the project's next graphics id";
    EXPECT_EQ(project().nGraphihcessMaxNum, 51);
    Mesh *clone = scene->findMeshRecursive(copy.meshUuids.first().toStdString());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->parent, bottomNode);
    EXPECT_NE(clone->id, outline->id);
    const QList<Graphics *> copies =
        PcbProjectState::resolveReference(project(), outlineSource().sharedBottomObjectReference);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(bottomList().contains(copies.first()));
    // The copy's entry must be in one face's list alone. Listed under the Top too, it would count
    // as a second outline there.
    EXPECT_FALSE(project().designItems[0]->getGraphicsList().contains(copies.first()));

    // In step: a second round makes nothing and marks nothing.
    manager->setProjectModified(false);
    ASSERT_TRUE(syncSharedPcbOutline(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    // An unchanged board must not ask to be saved. The flag was cleared just before the two calls,
    // so either of them writing to the project would show here.
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_EQ(outlineSource().sharedBottomObjectReference.meshUuids, copy.meshUuids);
    // A second copy would have taken id 51 and moved the counter on to 52.
    EXPECT_EQ(project().nGraphihcessMaxNum, 51);
}

// Wherever the Top frame stands (the node the files came in under, or its origin's corner), the
// Bottom frame is it turned over about the stock's middle, and the Bottom layers are mirrored
// about that turn: the outline's copy lies in the world where the outline lies (the board seen
// through from the Top), and the Bottom layer stays on the stock.
class PcbTurnedOver : public PcbBoardScene, public testing::WithParamInterface<bool>
{
};

// The parameter picks where the Top origin stands: the middle of the stock, or the corner (-l, -w,
// h). Turning over about the y axis negates x and z and keeps y, so with l 50, w 40 and h 1 a Top
// at (-50, -40, 1) gives a Bottom at (50, -40, -1).
TEST_P(PcbTurnedOver, TheBottomFrameIsTheTopFrameTurnedOverWhereverTheTopStands)
{
    const StockInfo &stock = project().stStockInfo;
    const float l = float(stock.length) / 2, w = float(stock.width) / 2,
                h = float(stock.height) / 2;
    // The outline is 30 wide about x 5, so it runs from -10 to 20, and 20 high about y 0, from -10
    // to 10. The stock has to be larger than that, or the checks at the end that the layers stay
    // on it would fail for a correct placement.
    ASSERT_GT(l, 20.0f);
    ASSERT_GT(w, 12.0f);
    {
        const glm::vec3 topAt = GetParam() ? glm::vec3(-l, -w, h) : glm::vec3(0.0f);
        addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
        addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 8);
        Mesh *outline =
            addLayer(PcbSourceSide::SharedMechanical, PcbLayerType::Outline, 5, {30, 20, 0});
        // The frame moves, the board stays on the stock's middle.
        AxisNodeMesh *top = scene->currentAxisNode();
        // Children move with their node, so their world matrices are noted before the pivot
        // changes and put back after it. Without this the board would travel with the frame, and
        // the two parameters would test the same arrangement.
        std::vector<std::pair<Mesh *, glm::mat4>> kept;
        for (Mesh *child : top->children) {
            workarea_refresh(child);
            kept.emplace_back(child, child->worldMatrix);
        }
        top->setPivot(topAt);
        for (const auto &[child, world] : kept)
            child->setMatrix(world, true);
        QString error;
        ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
            << error.toStdString();
        AxisNodeMesh *bottomNode = scene->findAxisNodeMesh(project().designItems.at(1)->getUuid());
        ASSERT_TRUE(bottomNode);
        workarea_refresh(bottomNode);
        const glm::vec3 bottomAt = bottomNode->getPivot();
        EXPECT_NEAR(bottomAt.x, -topAt.x, 1e-4f);
        EXPECT_NEAR(bottomAt.y, topAt.y, 1e-4f);
        EXPECT_NEAR(bottomAt.z, -topAt.z, 1e-4f);
        ASSERT_FALSE(outlineSource().sharedBottomObjectReference.meshUuids.isEmpty());
        Mesh *clone = scene->findMeshRecursive(
            outlineSource().sharedBottomObjectReference.meshUuids.first().toStdString());
        ASSERT_TRUE(clone);
        workarea_refresh(outline);
        workarea_refresh(clone);
        const Box3 on = outline->worldBoundingBox(), copy = clone->worldBoundingBox();
        // Two turns of x meet in the copy, one from the Bottom node's frame and one from the
        // mirror, and they must cancel. If either were missing or turned about another line, the
        // copy would lie apart from the outline, because the outline's middle is at x 5 and not on
        // the turn line.
        EXPECT_NEAR(copy.min.x, on.min.x, 1e-3f);
        EXPECT_NEAR(copy.max.x, on.max.x, 1e-3f);
        EXPECT_NEAR(copy.min.y, on.min.y, 1e-3f);
        EXPECT_NEAR(copy.max.y, on.max.y, 1e-3f);
        // The list holds the Bottom copper and the outline's copy, and both have to stay within
        // the stock.
        for (Graphics *entry : bottomList())
            for (const std::string &id : entry->getListMeshesUuids()) {
                Mesh *mesh = scene->findMeshRecursive(id);
                ASSERT_TRUE(mesh);
                workarea_refresh(mesh);
                const Box3 box = mesh->worldBoundingBox();
                EXPECT_GE(box.min.x, -l);
                EXPECT_LE(box.max.x, l);
                EXPECT_GE(box.min.y, -w);
                EXPECT_LE(box.max.y, w);
            }
    }
}

// The node the files came in under at the stock's middle, or the Top origin's corner.
INSTANTIATE_TEST_SUITE_P(TopFrames, PcbTurnedOver, testing::Bool());

// Covers the two ways a copy stops being right: its entry disappears while the board still needs
// it, and the board stops being two-sided so that no copy is wanted.
TEST_F(PcbBoardScene, AStaleCopyIsMadeAgainAndALostOneReleased)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    Mesh *bottom = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    addLayer(PcbSourceSide::SharedMechanical, PcbLayerType::Outline, 10, {60, 40, 0});
    QString error;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    // Kept as a string of its own, because the next round writes a new id into the reference.
    const QString firstClone = outlineSource().sharedBottomObjectReference.meshUuids.first();

    // The copy's entry gone from the project: the next round makes a new one.
    Graphics *entry =
        PcbProjectState::resolveReference(project(), outlineSource().sharedBottomObjectReference)
            .first();
    // The entry is taken out of the list first, then its meshes leave the scene, and it is deleted
    // last. removeModelMeshes still reads the entry, and the project's list must not hold a
    // pointer to something already deleted.
    QList<Graphics *> list = bottomList();
    list.removeAll(entry);
    project().designItems[1]->setGraphicsList(list);
    controller->removeModelMeshes(*entry);
    delete entry;
    ASSERT_TRUE(syncSharedPcbOutline(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    const PcbGraphicsReference &copy = outlineSource().sharedBottomObjectReference;
    ASSERT_EQ(copy.meshUuids.size(), 1);
    EXPECT_NE(copy.meshUuids.first(), firstClone);
    EXPECT_TRUE(scene->findMeshRecursive(copy.meshUuids.first().toStdString()));
    // The new copy has another id, and the first one's mesh must not be left in the scene beside
    // it.
    EXPECT_FALSE(scene->findMeshRecursive(firstClone.toStdString()));

    // The board single-sided: the copy leaves the project and the scene.
    const QString clone = copy.meshUuids.first();
    // Ignoring the Bottom files leaves the board with a Top side only. Their entries stay in the
    // project, so the Bottom list afterwards should be shorter by the copy alone.
    for (PcbSource &s : board().sources)
        if (s.sourceSide == PcbSourceSide::Bottom)
            s.layerType = PcbLayerType::Ignore;
    board().refreshBoardMode();
    ASSERT_NE(board().boardMode, PcbBoardMode::DoubleSided);
    const int before = bottomList().size();
    manager->setProjectModified(false);
    ASSERT_TRUE(syncSharedPcbOutline(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    EXPECT_TRUE(manager->isProjectModified());
    EXPECT_EQ(bottomList().size(), before - 1);
    EXPECT_FALSE(scene->findMeshRecursive(clone.toStdString()));
    // Releasing the copy also resets the reference to id -1 and Missing, so that nothing later
    // resolves it to an entry that is gone.
    EXPECT_EQ(outlineSource().sharedBottomObjectReference.graphicsId, -1);
    EXPECT_EQ(outlineSource().sharedBottomObjectReference.referenceState,
              PcbReferenceState::Missing);
    EXPECT_TRUE(scene->findMeshRecursive(bottom->id)) << "only the copy goes";
}

// Calls the copying directly, without placement, on an outline whose entry is in the project but
// whose meshes were taken from the scene. It tells three outcomes apart: a failure with a message,
// a failure without one, and a success that does nothing.
TEST_F(PcbBoardScene, AnOutlineWithNoMeshInTheSceneCannotBeCopied)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    addLayer(PcbSourceSide::SharedMechanical, PcbLayerType::Outline, 10, {60, 40, 0});
    for (Graphics *g :
         PcbProjectState::resolveReference(project(), outlineSource().objectReference))
        controller->removeModelMeshes(*g);
    QString error;
    EXPECT_FALSE(syncSharedPcbOutline(*ProjectManager::instance(), controller, &error));
    EXPECT_EQ(error, "The shared PCB Outline could not be copied to the Bottom side.");
    // The error still holds the message of the call before, so finding it empty shows that the
    // function clears it on entry, even when it gives up for want of a controller.
    EXPECT_FALSE(syncSharedPcbOutline(*ProjectManager::instance(), nullptr, &error));
    EXPECT_TRUE(error.isEmpty());
    // Read-only: nothing is touched.
    board().preservedNewerSchema = true;
    // The outline's meshes are still gone, so success here shows that the read-only flag is looked
    // at before a copy is tried.
    EXPECT_TRUE(syncSharedPcbOutline(*ProjectManager::instance(), controller, &error));
}

// The Bottom layers turn about the line the Bottom frame is the Top frame turned about, halfway
// between the frames' origins, whatever the layers' or the outline copies' own middles; a
// second mirror gives them back. Mirrored about the board's outline instead, a board off the
// stock's middle was cut from the Bottom as far off as twice that distance.
TEST_F(PcbBoardScene, TheBottomMirrorsAboutTheFramesTurnLineAndUndoesItself)
{
    // The boxes' middles stand at 20, -30, 10 and 100, none of them on a turn line used below. A
    // mirror about a layer's own middle, or about either outline copy, would therefore put them
    // somewhere else than expected.
    Mesh *copper = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    Mesh *small = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, -30, {6, 6, 0});
    Mesh *large = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 10, {60, 40, 0});
    Mesh *ignored = addLayer(PcbSourceSide::Bottom, PcbLayerType::Ignore, 100);
    // Two outline files whose Bottom copies are the small and the large box.
    for (Mesh *copy : {small, large}) {
        // These sources point their Bottom copies straight at existing boxes, one centred at -30
        // and one at 10. A mirror that took its line from an outline would follow one of these
        // two.
        PcbSource outline;
        outline.sourceId = QString::fromStdString("outline-" + copy->id);
        outline.sourceSide = PcbSourceSide::SharedMechanical;
        outline.layerType = PcbLayerType::Outline;
        outline.sharedBottomObjectReference.meshUuids << QString::fromStdString(copy->id);
        outline.sharedBottomObjectReference.referenceState = PcbReferenceState::Valid;
        board().sources << outline;
    }
    QList<Graphics *> list = project().designItems[0]->getGraphicsList();
    struct Case
    {
        const char *frames;
        float top;    // the Top frame's origin in x; the Bottom's made from it when unset
        float bottom; // 0 with made
        bool made;
        float turnLine;
    };
    const Case cases[] = {
        {"no Bottom frame yet: the stock's middle", 0.0f, 0.0f, false, 0.0f},
        {"the Bottom made from a Top at the stock's corner", -50.0f, 0.0f, true, 0.0f},
        {"frames standing apart", -50.0f, 30.0f, false, -10.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frames);
        // Drops the Bottom face of the case before, so that each case starts with the Top alone.
        // Otherwise the first frame made would stay on and decide the later turn lines.
        project().designItems.erase(1);
        AxisNodeMesh *top = scene->findAxisNodeMesh(project().designItems[0]->getUuid());
        ASSERT_TRUE(top);
        top->setMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(c.top, 0.0f, 0.8f)), false);
        workarea_refresh(top);
        // With made set, the Bottom frame is derived from the Top one; otherwise a bottom other
        // than 0 builds it by hand at that x. Neither means no Bottom face at all, which is the
        // first case.
        if (c.made) {
            ASSERT_TRUE(ensurePcbMachiningCoordinate(project(), 2, controller));
        } else if (c.bottom != 0.0f) {
            auto item = std::make_unique<DesignItem>();
            item->setUuid(scene->addAxisNode(glm::vec3(c.bottom, 0.0f, -0.8f), {0, 1, 0},
                                             {0, 0, -1}, std::string()));
            project().designItems[1] = std::move(item);
            // The Top node is made current again after the Bottom node was added, so that the case
            // goes on from the same current node as the others.
            scene->setCurrentAxisNode(top->id);
        }
        EXPECT_NEAR(pcbTurnLineX(project(), scene), c.turnLine, 1e-4);
        // Middles are measured after the frames were set, because moving the Top frame can move
        // the layers under it. Each case compares with its own starting places.
        std::vector<std::pair<Mesh *, float>> before;
        for (Mesh *mesh : {copper, small, large, ignored})
            before.emplace_back(mesh, centreX(mesh));
        ASSERT_TRUE(mirrorBottomPcbGraphics(project(), list, scene));
        // A point at x goes to 2 * line - x. About the line -10, a layer at 20 goes to -20 - 20 =
        // -40, and the second mirror brings it back to -20 + 40 = 20.
        for (const auto &[mesh, x] : before)
            EXPECT_NEAR(centreX(mesh), 2 * c.turnLine - x, 1e-3) << "the copies and ignored too";
        ASSERT_TRUE(mirrorBottomPcbGraphics(project(), list, scene));
        for (const auto &[mesh, x] : before)
            EXPECT_NEAR(centreX(mesh), x, 1e-3);
    }
    // With no entries to turn, the function reports false and not a success that did nothing.
    EXPECT_FALSE(mirrorBottomPcbGraphics(project(), {}, scene));
}

// Sides are numbered 1 for Top and 2 for Bottom, while the faces in designItems and
// emCurMachiningAngle count from 0, so side 2 is face 1. Any other number, a missing controller or
// a side whose face was not made yet is refused.
TEST_F(PcbBoardScene, SwitchingTheSideMakesItsFaceActiveAndItsNodeCurrent)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    EXPECT_FALSE(activatePcbSide(*ProjectManager::instance(), 0, controller));
    EXPECT_FALSE(activatePcbSide(*ProjectManager::instance(), 3, controller));
    EXPECT_FALSE(activatePcbSide(*ProjectManager::instance(), 2, nullptr));
    EXPECT_FALSE(activatePcbSide(*ProjectManager::instance(), 2, controller))
        << "no Bottom face yet";
    QString error;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    // Three things have to change together: the current machining face, the active flag on each
    // face, and the scene's current axis node. If the node lagged behind, new objects would go
    // under the other side's frame.
    ASSERT_TRUE(activatePcbSide(*ProjectManager::instance(), 2, controller));
    EXPECT_EQ(project().emCurMachiningAngle, 1);
    EXPECT_TRUE(project().designItems[1]->getActive());
    EXPECT_FALSE(project().designItems[0]->getActive());
    EXPECT_EQ(scene->currentAxisNode()->id, project().designItems[1]->getUuid());
    ASSERT_TRUE(activatePcbSide(*ProjectManager::instance(), 1, controller));
    EXPECT_EQ(project().emCurMachiningAngle, 0);
    EXPECT_EQ(scene->currentAxisNode()->id, project().designItems[0]->getUuid());
}

// The Bottom frame is the Top one turned over at the same height, so its origin alone cannot
// tell which way to look: switching the side turns the view over, and the view cube's face
// towards the user names the side machined.
TEST_F(PcbBoardScene, SwitchingTheSideTurnsTheViewAndTheCubeShowsThatSide)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    QString error;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    // The camera starts above the board at z 300 and looks down at the origin, so the first
    // switch, to the Bottom, really has to turn it over.
    Camera camera(800, 600, false, {0, 0, 300}, {0, 0, 0}, {0, 1, 0});
    camera.cubeViewport = glm::vec4(671, 50, 128, 128);
    scene->viewCamera = &camera;
    // The part of the cube under its viewport's middle, the face the user sees.
    const auto facing = [&camera] {
        // A new cube is made for each question, so no hover state from the side before can answer
        // for this one.
        CustomCubeGizmo cube;
        const glm::vec4 &c = camera.cubeViewport;
        // The viewport counts y from the bottom and the mouse from the top, so y is turned round.
        // The middle of the viewport is (671 + 64, 50 + 64) = (735, 114), which the mouse reports
        // as (735, 600 - 1 - 114) = (735, 485).
        cube.onMouse(&camera, static_cast<int>(c.x + c.z / 2),
                     static_cast<int>(camera.height - 1 - (c.y + c.w / 2)), -1, -1);
        return cube.hitTest(&camera);
    };
    // These are part numbers as hitTest returns them. Faces have a second numbering for their
    // normals and labels, in which the Bottom is 5; the checks on partCentre and faceLabel below
    // tie part 4 to face 5.
    const int topFace = 1, bottomFace = 4;
    ASSERT_TRUE(activatePcbSide(*ProjectManager::instance(), 2, controller));
    EXPECT_LT(camera.eye.z, camera.target.z);
    EXPECT_FALSE(camera.homeAbove);
    EXPECT_EQ(facing(), bottomFace);
    EXPECT_EQ(CustomCubeGizmo::partCentre(bottomFace), 0.5f * CustomCubeGizmo::faceNormal(5));
    EXPECT_EQ(CustomCubeGizmo::faceLabel(5), "BOTTOM");
    ASSERT_TRUE(activatePcbSide(*ProjectManager::instance(), 1, controller));
    EXPECT_GT(camera.eye.z, camera.target.z);
    EXPECT_TRUE(camera.homeAbove);
    EXPECT_EQ(facing(), topFace);
    // The camera is local to this test, so the scene has to let go of it before it goes out of
    // scope.
    scene->viewCamera = nullptr;
}

TEST_F(PcbBoardScene, TheBottomViewShowsTheOutlineCopyAndTheUsersHiddenLayerStaysHidden)
{
    Mesh *top = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    Mesh *bottom = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    Mesh *outline =
        addLayer(PcbSourceSide::SharedMechanical, PcbLayerType::Outline, 10, {60, 40, 0});
    QString error;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    Mesh *copy = scene->findMeshRecursive(
        outlineSource().sharedBottomObjectReference.meshUuids.first().toStdString());
    ASSERT_TRUE(copy);
    // A derived entry (pins) belongs to no file.
    Mesh *pins = addBox({0, 30, 0}, {1, 1, 1});
    // An entry with a derived name in front of its mesh id, in the form the pins have. It goes
    // into the Top face's list, so the Top view shows it and the Bottom view does not, although no
    // source refers to it.
    auto *derived = new Graphics;
    derived->setId(990);
    derived->setType(2);
    derived->setShowState(true);
    derived->setListMeshesUuids({"pcb-derived-1:" + pins->id, pins->id});
    QList<Graphics *> list = project().designItems[0]->getGraphicsList();
    list << derived;
    project().designItems[0]->setGraphicsList(list);

    // One digit for each mesh, 1 when visible, in the order top, bottom, outline, copy, pins. So
    // 01010 is the Bottom layer with the outline's copy, and 10101 the Top layer with the outline
    // and the pins.
    const auto shown = [&] {
        std::string s;
        for (Mesh *m : {top, bottom, outline, copy, pins})
            s += m->isVisible() ? '1' : '0';
        return s;
    };
    showPcbSideLayers(ProjectManager::instance()->projectData(), 2, controller);
    EXPECT_EQ(shown(), "01010") << "top, bottom, outline, its copy, pins";
    showPcbSideLayers(ProjectManager::instance()->projectData(), 1, controller);
    EXPECT_EQ(shown(), "10101");
    // No file is hidden, so each file's own objects come on, the Bottom layer among them. The pins
    // were visible in the Top view before this call and go off, so it sets the state of the other
    // entries as well.
    applyHiddenPcbSources(ProjectManager::instance()->projectData(), {}, controller);
    EXPECT_EQ(shown(), "11100") << "the copy and the pins belong to no file's own objects";
    showAllPcbGraphics(ProjectManager::instance()->projectData(), controller);
    EXPECT_EQ(shown(), "11111");
    EXPECT_TRUE(bottom->pickable);

    // The user's own switch wins over every view.
    for (Graphics *g : bottomList())
        if (g->getListMeshesUuids() == std::vector<std::string>{bottom->id})
            g->setShowState(false);
    for (int side : {0, 1, 2}) {
        showPcbSideLayers(ProjectManager::instance()->projectData(), side, controller);
        EXPECT_FALSE(bottom->isVisible()) << side;
    }
    // The second source is the Bottom layer. Even asked for by name on its own side, it stays off,
    // because the entry's show state is checked as well as the choice.
    showSelectedPcbLayers(project(), 2, {board().sources[1].sourceId}, controller);
    EXPECT_FALSE(bottom->isVisible());
    EXPECT_FALSE(bottom->pickable) << "a hidden layer cannot be picked";
    // On side 2 the outline's source stands for its copy, so the copy is shown and the outline on
    // the Top is not. An id that matches no file is passed over without disturbing the rest.
    showSelectedPcbLayers(project(), 2, {outlineSource().sourceId, "no-such-file"}, controller);
    EXPECT_EQ(shown(), "00010");
}

// The outline is the hardest file to remove, since it owns an entry on each side and can be named
// in several strategies. The refusals are tried first, on the complete board, and the removal
// after them has to find everything still there.
TEST_F(PcbBoardScene, RemovingAFileTakesItsCopyAndItsPlaceInTheStrategies)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20);
    Mesh *outline =
        addLayer(PcbSourceSide::SharedMechanical, PcbLayerType::Outline, 10, {60, 40, 0});
    QString error;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    // Taken by value, because the source leaves the board's list in this test and its ids are
    // needed afterwards.
    const PcbSource source = outlineSource();
    const std::string copy = source.sharedBottomObjectReference.meshUuids.first().toStdString();
    // One strategy works on the outline alone and one on the outline together with the first
    // copper file. Removal has to treat them differently.
    PcbLayerStrategy alone;
    alone.sourceIds = QStringList{source.sourceId};
    alone.machiningEnabled = true;
    PcbLayerStrategy shared;
    shared.sourceIds = QStringList{source.sourceId, board().sources[0].sourceId};
    shared.machiningEnabled = true;
    board().layerStrategies = {alone, shared};
    // Counted over both faces: the outline's own entry leaves the Top and its copy leaves the
    // Bottom, which makes two fewer.
    const int entries = bottomList().size() + project().designItems[0]->getGraphicsList().size();

    EXPECT_FALSE(removePcbSource(*ProjectManager::instance(), QString(), controller));
    EXPECT_FALSE(removePcbSource(*ProjectManager::instance(), "no-such-file", controller));
    EXPECT_FALSE(removePcbSource(*ProjectManager::instance(), source.sourceId, nullptr));
    board().preservedNewerSchema = true;
    EXPECT_FALSE(removePcbSource(*ProjectManager::instance(), source.sourceId, controller));
    // The read-only flag has to go again, or the removal below would be refused like the one
    // before.
    board().preservedNewerSchema = false;
    manager->setProjectModified(false);
    ASSERT_TRUE(removePcbSource(*ProjectManager::instance(), source.sourceId, controller));
    EXPECT_TRUE(manager->isProjectModified());
    EXPECT_FALSE(board().findSource(source.sourceId));
    EXPECT_FALSE(scene->findMeshRecursive(outline->id));
    EXPECT_FALSE(scene->findMeshRecursive(copy));
    EXPECT_EQ(bottomList().size() + project().designItems[0]->getGraphicsList().size(),
              entries - 2);
    // The strategy that lost its last file stays in the list but is switched off, so it cannot be
    // machined with nothing to work on. The other keeps its remaining file and stays on.
    EXPECT_TRUE(board().layerStrategies[0].sourceIds.isEmpty());
    EXPECT_FALSE(board().layerStrategies[0].machiningEnabled);
    EXPECT_EQ(board().layerStrategies[1].sourceIds, QStringList{board().sources[0].sourceId});
    EXPECT_TRUE(board().layerStrategies[1].machiningEnabled);
}

// Ignore settles the matter even on an unknown side, since a file left out of the board needs no
// side. Otherwise an unknown side or type asks for a review, and so does copper marked as shared
// by both sides, while a shared drill or outline file is accepted.
TEST(PcbMappingReview, AskedForUnknownSidesTypesAndSharedCopper)
{
    const struct
    {
        PcbSourceSide side;
        PcbLayerType type;
        bool review;
    } cases[] = {
        {PcbSourceSide::SharedMechanical, PcbLayerType::Copper, true},
        {PcbSourceSide::SharedMechanical, PcbLayerType::Drill, false},
        {PcbSourceSide::SharedMechanical, PcbLayerType::Outline, false},
        {PcbSourceSide::Top, PcbLayerType::Ignore, false},
        {PcbSourceSide::Unknown, PcbLayerType::Ignore, false},
        {PcbSourceSide::Unknown, PcbLayerType::Copper, true},
        {PcbSourceSide::Top, PcbLayerType::Unknown, true},
        {PcbSourceSide::Bottom, PcbLayerType::Silkscreen, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pcbMappingNeedsReview(static_cast<int>(c.side), static_cast<int>(c.type)),
                  c.review)
            << static_cast<int>(c.side) << "/" << static_cast<int>(c.type);
}

// Layers as the import makes them: a group (kind 256) holding the file's outlines.
class PcbPlacementAlignment : public PcbBoardScene
{
protected:
    // Makes a layer with one closed 10 x 6 mm rectangle whose left edge is at x. The group kind
    // matters: layers made by addLayer are plain boxes, and the alignment refuses them for having
    // no original reference.
    Mesh *addGroupLayer(PcbSourceSide side, PcbLayerType type, float x)
    {
        static int nextId = 900;
        auto *group = new Mesh(std::string());
        group->kind = 256;
        // EXPECT and not ASSERT, because ASSERT returns from the function without a value and this
        // one has to return a mesh.
        EXPECT_TRUE(scene->attachToAxisNode(group));
        auto *line = new LineGeometry;
        // The first point is repeated at the end, which closes the rectangle.
        line->setPolyline({{x, 0}, {x + 10, 0}, {x + 10, 6}, {x, 6}, {x, 0}}, 0.0f);
        group->add(new Mesh(line, new MeshInstanceLineMaterial(glm::vec3(1.0f)), MeshKind::Shape));
        fenrik::test::addBoardLayer(side, {group->id}, ++nextId, type);
        board().refreshBoardMode();
        return group;
    }
    PcbAutoAlignmentResult align(bool *used = nullptr)
    {
        return computePcbAutoAlignment(project(), scene, used);
    }
};

// The Top rectangles span x 0 to 30 and the Bottom ones only 0 to 15, yet both datums agree while
// nothing has moved. The Bottom datum is therefore the Top one shifted by how far the Bottom
// groups were moved, and not the extent of the Bottom's own drawing.
TEST_F(PcbPlacementAlignment, UnmovedSidesGiveOneDatumAndAMovedBottomShiftsIt)
{
    addGroupLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addGroupLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen, 20);
    Mesh *b1 = addGroupLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 0);
    Mesh *b2 = addGroupLayer(PcbSourceSide::Bottom, PcbLayerType::Soldermask, 5);
    bool used = false;
    PcbAutoAlignmentResult r = align(&used);
    EXPECT_TRUE(used);
    ASSERT_TRUE(r.success) << r.message.toStdString();
    EXPECT_NEAR(r.topDatum.minX, 0, 1e-4);
    EXPECT_NEAR(r.topDatum.maxX, 30, 1e-4);
    EXPECT_NEAR(r.topDatum.maxY, 6, 1e-4);
    EXPECT_NEAR(r.bottomDatum.minX, r.topDatum.minX, 1e-4);
    EXPECT_NEAR(r.bottomDatum.maxY, r.topDatum.maxY, 1e-4);

    // Both Bottom groups move alike, so the side still has one placement. The datum follows by the
    // same step: x from 0 to 30 becomes 5 to 35, and y starts at -3.
    for (Mesh *m : {b1, b2})
        m->setPosition({5, -3, 0});
    r = align();
    ASSERT_TRUE(r.success) << r.message.toStdString();
    EXPECT_NEAR(r.bottomDatum.minX, r.topDatum.minX + 5, 1e-4);
    EXPECT_NEAR(r.bottomDatum.maxX, r.topDatum.maxX + 5, 1e-4);
    EXPECT_NEAR(r.bottomDatum.minY, r.topDatum.minY - 3, 1e-4);

    // Only one group goes back, so the Bottom has two placements and no single shift can describe
    // it.
    b2->setPosition({0, 0, 0});
    r = align();
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "PCB layers on the same side have different placements or no original "
                         "geometry. Please align manually.");

    // The groups are brought together again before both are mirrored in x. The side then agrees
    // with itself, and the refusal comes from the comparison between Top and Bottom.
    b2->setPosition({5, -3, 0});
    for (Mesh *m : {b1, b2})
        m->localMatrix = glm::scale(m->localMatrix, glm::vec3(-1, 1, 1));
    r = align();
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Top and Bottom have different rotation or scale. Please align manually.");
}

// Each step adds one layer to the same board and so reaches the next reason for refusing. An
// ignored Bottom layer does not count as an object on that side, which is why the first refusal
// speaks of a missing side.
TEST_F(PcbPlacementAlignment, RefusalsNameWhyAndAMappedOutlineMatchesByItsDatums)
{
    addGroupLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    addGroupLayer(PcbSourceSide::Bottom, PcbLayerType::Ignore, 0);
    PcbAutoAlignmentResult r = align();
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message,
              "Automatic alignment requires PCB objects on both sides. Please align manually.");

    // A layer whose objects are no import group.
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 40);
    r = align();
    EXPECT_EQ(r.message, "The original PCB reference is unavailable. Please align manually.");
    EXPECT_TRUE(computePcbAutoAlignment(project(), nullptr, nullptr).message.isEmpty());

    addGroupLayer(PcbSourceSide::SharedMechanical, PcbLayerType::Outline, 0);
    // Starts as true so that the false below must have been written by the call. With an outline
    // mapped, the outline datums are used in place of the comparison of group placements.
    bool used = true;
    r = align(&used);
    EXPECT_FALSE(used);
    EXPECT_FALSE(r.success);
    // Its boxes are no line loops: the outline datums find nothing to match.
    EXPECT_EQ(r.message, "Automatic alignment could not reconstruct closed-contour candidates "
                         "on both PCB sides.");
}

// Kind 3 is the outline and belongs to the Bottom face; it needs both that face and a board
// project. The generation counter moves on when something changes and stands still otherwise, so a
// reader can tell by it whether derived layers need refreshing.
TEST_F(PcbBoardScene, DerivedEntriesAreMadeOnceTitledAndCounted)
{
    const std::string outline = pcbDerivedPrefix(3) + "bottom";
    EXPECT_EQ(pcbDerivedPrefix(2), "pcb-derived-2:");
    // No Bottom face yet, or no board: nothing is made.
    registerPcbDerivedGraphics(*manager, 3, {outline});
    EXPECT_FALSE(findPcbDerivedGraphics(manager->projectData(), 3));
    // The face is there now but the project is no board, so this refusal has the other cause.
    project().designItems[1] = std::make_unique<DesignItem>();
    project().emSchemeType = 0;
    registerPcbDerivedGraphics(*manager, 3, {outline});
    EXPECT_FALSE(findPcbDerivedGraphics(manager->projectData(), 3));
    project().emSchemeType = SchemePCB;

    // The counter is not tied to one project and may have moved in earlier tests, so the checks
    // below compare with a value read here.
    const std::int64_t start = derivedPcbLayerGeneration();
    registerPcbDerivedGraphics(*manager, 3, {outline});
    Graphics *entry = findPcbDerivedGraphics(manager->projectData(), 3);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(project().designItems[1]->getGraphicsList().contains(entry));
    EXPECT_EQ(entry->getId(), 50);
    EXPECT_EQ(entry->getName(), "PCB outline");
    EXPECT_EQ(entry->getColor(), QColor("#FF00D9"));
    EXPECT_EQ(entry->getType(), 2);
    const std::int64_t made = derivedPcbLayerGeneration();
    EXPECT_GT(made, start);
    registerPcbDerivedGraphics(*manager, 3, {outline});
    EXPECT_EQ(derivedPcbLayerGeneration(), made) << "the same names change nothing";
    registerPcbDerivedGraphics(*manager, 3, {outline, outline + "2"});
    // Another name in the list is one change, and the existing entry takes it. A second entry for
    // the same kind would split the outline in two.
    EXPECT_EQ(derivedPcbLayerGeneration(), made + 1);
    EXPECT_EQ(findPcbDerivedGraphics(manager->projectData(), 3), entry);
    EXPECT_FALSE(findPcbDerivedGraphics(manager->projectData(), 0));

    // An old title is brought up to date, the user's own name is left alone.
    entry->setName("PCB bottom outline");
    EXPECT_TRUE(refreshPcbDerivedGraphicsName(*entry, 3));
    EXPECT_EQ(entry->getName(), "PCB outline");
    entry->setName("Board edge, mine");
    EXPECT_FALSE(refreshPcbDerivedGraphicsName(*entry, 3));
    EXPECT_EQ(entry->getName(), "Board edge, mine");

    setPcbDerivedGroupVisible(manager->projectData(), 3, false);
    EXPECT_FALSE(entry->getShowState());
    // Read after the first hiding, so that hiding once more must leave it alone; the removal then
    // adds exactly one.
    const std::int64_t hidden = derivedPcbLayerGeneration();
    setPcbDerivedGroupVisible(manager->projectData(), 3, false);
    EXPECT_EQ(derivedPcbLayerGeneration(), hidden);
    removePcbDerivedGraphics(manager->projectData(), 3);
    EXPECT_FALSE(findPcbDerivedGraphics(manager->projectData(), 3));
    EXPECT_EQ(derivedPcbLayerGeneration(), hidden + 1);
}

class PcbEditablePins : public PcbBoardScene
{
protected:
    // Lays out two enabled pins on the Top, at (-20, 5) and (40, 5), as plain positions with no
    // meshes. buildEditableRegistrationPins turns them into circles that can be moved.
    void SetUp() override
    {
        PcbBoardScene::SetUp();
        project().stStockInfo.height = 2.0;
        PcbRegistrationPins &pins = board().registrationPins;
        pins.enabled = true;
        pins.executionSide = PcbSide::Top;
        pins.diameterMm = 3.0;
        pins.layoutMode = QStringLiteral("HorizontalStockMirror");
        for (const auto &[id, x, y] :
             {std::tuple<const char *, double, double>{"left", -20, 5}, {"right", 40, 5}}) {
            PcbRegistrationPinPosition pin;
            pin.pointId = id;
            pin.x = x;
            pin.y = y;
            pins.positions << pin;
        }
    }
    PcbRegistrationPins &pins() { return board().registrationPins; }
};

// Follows the pins through their whole life: built as circles under the Top node, read back,
// moved, added to, hidden and given up again. While they are editable, the circles in the scene
// decide and the stored positions follow them.
TEST_F(PcbEditablePins, PinsBecomeMovableCirclesAndReadBackWhereTheyWereMoved)
{
    ASSERT_TRUE(buildEditableRegistrationPins(*manager, scene));
    EXPECT_TRUE(isEditablePinLayout(manager->projectData()));
    Mesh *group = findEditablePinGroup(manager->projectData(), scene);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->parent, scene->findAxisNodeMesh(project().designItems[0]->getUuid()));
    ASSERT_EQ(group->children.size(), 2u);
    ASSERT_TRUE(buildEditableRegistrationPins(*manager, scene));
    EXPECT_EQ(findEditablePinGroup(manager->projectData(), scene), group) << "made once";
    Graphics *entry = findPcbDerivedGraphics(manager->projectData(), 1);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->getName(), "PCB registration pins");

    Mesh *left = group->children[0];
    // The pin remembers its circle by mesh id. That link lets a moved circle be read back into the
    // pin it came from, with its pointId kept.
    ASSERT_EQ(pins().positions[0].geometryReference.meshUuids,
              QStringList{QString::fromStdString(left->id)});
    EXPECT_EQ(left->name, "pcb_registration_pin_left");
    // Read back unmoved: the circle's centre is the pin.
    manager->setProjectModified(false);
    // The result says whether a position changed, not whether the reading worked, so false is
    // right for circles that were not moved.
    EXPECT_FALSE(syncRegistrationPinPositions(*manager, scene));
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_NEAR(pins().positions[0].x, -20, 1e-3);
    EXPECT_NEAR(pins().positions[0].y, 5, 1e-3);

    // The user drags the left pin by (3, 4), and a circle of no known pin is added.
    left->setPosition({3, 4, 0});
    // This circle is centred at (7, 8) by its geometry and has no position of its own. Reading it
    // back as x 7 shows that the centre counts along with the mesh's position, just as the left
    // pin's -20 and the drag of 3 give -17.
    Mesh *extra = new Mesh(new CircleGeometry(7.0f, 8.0f, 1.0f),
                           new MeshInstanceLineMaterial(glm::vec3(1.0f)), MeshKind::Shape);
    group->add(extra);
    EXPECT_TRUE(syncRegistrationPinPositions(*manager, scene));
    EXPECT_TRUE(manager->isProjectModified());
    ASSERT_EQ(pins().positions.size(), 3);
    EXPECT_EQ(pins().positions[0].pointId, "left");
    EXPECT_NEAR(pins().positions[0].x, -17, 1e-3);
    EXPECT_NEAR(pins().positions[0].y, 9, 1e-3);
    EXPECT_EQ(pins().positions[1].pointId, "right");
    // A circle that no pin refers to becomes a new pin at the end of the list, named after its
    // mesh so that the id is its own.
    EXPECT_EQ(pins().positions[2].pointId, QString::fromStdString("registration-pin-" + extra->id));
    EXPECT_NEAR(pins().positions[2].x, 7, 1e-3);

    // Hidden pins leave the selection.
    scene->selection = {left, extra};
    setEditablePinsInteractive(manager->projectData(), scene, false, false);
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_FALSE(left->isVisible());
    EXPECT_FALSE(left->pickable);

    // Back to the laid-out pins: the group leaves the Top node, the entry goes.
    revertRegistrationPinsToLayout(manager->projectData(), scene);
    EXPECT_FALSE(isEditablePinLayout(manager->projectData()));
    EXPECT_FALSE(findEditablePinGroup(manager->projectData(), scene));
    EXPECT_FALSE(findPcbDerivedGraphics(manager->projectData(), 1));
}

// The conditions are broken one at a time and put right again before the next, so each refusal has
// a single cause: the side, the enabled flag, and then the missing scene.
TEST_F(PcbEditablePins, OnlyEnabledTopPinsBecomeEditableAndALostGroupLeavesNone)
{
    pins().executionSide = PcbSide::Bottom;
    EXPECT_FALSE(buildEditableRegistrationPins(*manager, scene));
    pins().executionSide = PcbSide::Top;
    pins().enabled = false;
    EXPECT_FALSE(buildEditableRegistrationPins(*manager, scene));
    pins().enabled = true;
    EXPECT_FALSE(buildEditableRegistrationPins(*manager, nullptr));
    EXPECT_FALSE(isEditablePinLayout(manager->projectData()));
    EXPECT_FALSE(syncRegistrationPinPositions(*manager, scene)) << "not editable";

    ASSERT_TRUE(buildEditableRegistrationPins(*manager, scene));
    Mesh *group = findEditablePinGroup(manager->projectData(), scene);
    ASSERT_TRUE(group);
    // Taken from its parent before it is deleted, or the Top node would keep a pointer to freed
    // memory.
    group->parent->remove(group);
    delete group;
    // In an editable layout a lost group counts as no circles, so the pins are emptied and the
    // change is reported. Before the layout was editable the same call changed nothing.
    EXPECT_TRUE(syncRegistrationPinPositions(*manager, scene));
    EXPECT_TRUE(pins().positions.isEmpty());
}

TEST_F(PcbEditablePins, DerivedEntriesAndMovablePinsLandInTheProjectTheyAreGiven)
{
    // The Bottom face has to be made before OwnProject is, which takes over the contents of the
    // process-wide project. From then on project() refers to an emptied one, and the test works
    // through mine.
    project().designItems[1] = std::make_unique<DesignItem>();
    OwnProject own(*manager);
    ProjectData &mine = own.projectData();
    registerPcbDerivedGraphics(own, 3, {pcbDerivedPrefix(3) + "bottom"});
    Graphics *entry = findPcbDerivedGraphics(mine, 3);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(mine.designItems.at(1)->getGraphicsList().contains(entry));
    EXPECT_TRUE(own.isProjectModified());

    own.setProjectModified(false);
    ASSERT_TRUE(buildEditableRegistrationPins(own, scene));
    EXPECT_TRUE(isEditablePinLayout(mine));
    EXPECT_TRUE(own.isProjectModified());
    Mesh *group = findEditablePinGroup(mine, scene);
    ASSERT_TRUE(group);
    ASSERT_FALSE(group->children.empty());
    own.setProjectModified(false);
    group->children[0]->setPosition({3, 4, 0});
    EXPECT_TRUE(syncRegistrationPinPositions(own, scene));
    EXPECT_TRUE(own.isProjectModified());
    // value(0) gives a default pin when the list is empty, so a failure shows as a wrong number
    // and not as a crash.
    EXPECT_NEAR(mine.pcbProject.registrationPins.positions.value(0).x, -17, 1e-3);

    // The process-wide project saw none of it.
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_TRUE(manager->projectData().designItems.empty());
    EXPECT_TRUE(manager->projectData().pcbProject.registrationPins.positions.isEmpty());
}

// The layer is added first, because addLayer writes to the process-wide project, whose contents
// then pass to own. The second round has the same input and must report no change.
TEST_F(PcbBoardScene, StrategiesSynchronisedInAProjectMarkThatProjectModified)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    OwnProject own(*manager);
    EXPECT_TRUE(synchronizePcbStrategies(own, scene, 1).changed);
    EXPECT_FALSE(own.projectData().pcbProject.layerStrategies.isEmpty());
    EXPECT_TRUE(own.isProjectModified());
    own.setProjectModified(false);
    EXPECT_FALSE(synchronizePcbStrategies(own, scene, 1).changed);
    EXPECT_FALSE(own.isProjectModified()) << "nothing changed, nothing to save";
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_TRUE(manager->projectData().pcbProject.layerStrategies.isEmpty());
}

TEST_F(PcbBoardScene, ALayerMovedBackToTopLeavesTheRestMirroredOnce)
{
    Mesh *stay = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 0, {10, 2, 1});
    // At x 20 and so away from the turn line at 0: a mirror left on it after its return to the Top
    // would show it at -20.
    Mesh *back = addLayer(PcbSourceSide::Bottom, PcbLayerType::Soldermask, 20);
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    QString error;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    ASSERT_TRUE(board().bottomFace.manualMirrorApplied);
    // Under the Bottom node (its x turned) and mirrored about the frames' turn line, each layer
    // lies in the world where it was drawn over the Top.
    EXPECT_NEAR(centreX(stay), 0, 1e-3);
    EXPECT_NEAR(centreX(back), 20, 1e-3);

    // Both the side the file describes and the side it is machined from are changed; the second
    // source is the layer that goes back.
    board().sources[1].sourceSide = PcbSourceSide::Top;
    board().sources[1].executionSide = PcbSide::Top;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    AxisNodeMesh *topNode = scene->findAxisNodeMesh(project().designItems[0]->getUuid());
    EXPECT_EQ(back->parent, topNode);
    EXPECT_NEAR(centreX(back), 20, 1e-3) << "back on Top as drawn";
    // The remaining Bottom layer mirrored once: where it was drawn.
    EXPECT_NEAR(centreX(stay), 0, 1e-3);
    EXPECT_TRUE(board().bottomFace.manualMirrorApplied);
    // The returned layer's entry has to leave the Bottom list along with its mesh, so one entry
    // remains.
    EXPECT_EQ(bottomList().size(), 1);
}

TEST_F(PcbBoardScene, PlacementRefusesAnObjectOnBothSidesAndSkipsEmptyFiles)
{
    Mesh *shared = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0);
    // A second source that names the same mesh, with an entry of its own. On one side this is
    // allowed; the last part of the test puts the second source on the Bottom, where the same
    // object would need two parents.
    fenrik::test::addBoardLayer(PcbSourceSide::Top, {shared->id}, 850);
    QString error;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    EXPECT_EQ(project().designItems[0]->getGraphicsList().size(), 2)
        << "named twice from Top, each entry placed once";

    PcbSource empty;
    empty.sourceId = "empty";
    empty.parserState.status = PcbParserStatus::Empty;
    // An unassigned side is normally refused, but this file is marked as parsed and empty, so
    // there is nothing to place and it is passed over.
    empty.executionSide = PcbSide::Unassigned;
    board().sources << empty;
    EXPECT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();

    board().sources[1].sourceSide = PcbSourceSide::Bottom;
    board().sources[1].executionSide = PcbSide::Bottom;
    board().sources[1].objectReference = board().sources[0].objectReference;
    EXPECT_FALSE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error));
    EXPECT_EQ(error, "A PCB scene object is mapped to both Top and Bottom.");
}

// The sides written before a refusal are in the document: the project says it has changed.
TEST_F(PcbBoardScene, ARefusalAfterTheSidesWereSetStillMarksTheProjectModified)
{
    // The order matters: this source comes first and gets its side, Top, before the next one,
    // which has no execution side, stops the placement.
    addLayer(PcbSourceSide::Unknown, PcbLayerType::Ignore, 0);
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 10);
    board().sources[1].executionSide = PcbSide::Unassigned;
    manager->setProjectModified(false);
    QString error;
    EXPECT_FALSE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error));
    EXPECT_EQ(error, "PCB layer layer-" +
                         QString::number(board().sources[1].objectReference.graphicsId) +
                         " does not have a valid execution side.");
    EXPECT_EQ(board().sources[0].sourceSide, PcbSourceSide::Top);
    EXPECT_TRUE(manager->isProjectModified());
    // Nothing written before the refusal: nothing marked.
    manager->setProjectModified(false);
    // The first source already has its side from the round before, so the same refusal now comes
    // without anything having been written.
    EXPECT_FALSE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error));
    EXPECT_FALSE(manager->isProjectModified());
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// Seen on its page, each side reads as the real board does from that side: a Bottom layer is
// drawn as seen through the board from the Top, so from below (the board turned over) its
// features stand the other way round, and a Bottom copper text reads correctly.
TEST_F(PcbBoardScene, EachSideReadsOnItsPageAsTheRealBoardFromThatSide)
{
    // One layer per side of two marks: a large one at x 0 and a small one at x 20 (file x).
    Mesh *topLarge = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 0, {8, 8, 1});
    // The marks differ in size, and the small one is to the right in the file. Whether it appears
    // right or left of the large one on the screen tells if the side is seen turned round.
    Mesh *topSmall = addLayer(PcbSourceSide::Top, PcbLayerType::Copper, 20, {2, 2, 1});
    Mesh *bottomLarge = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 0, {8, 8, 1});
    Mesh *bottomSmall = addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper, 20, {2, 2, 1});
    addLayer(PcbSourceSide::SharedMechanical, PcbLayerType::Outline, 10, {60, 40, 0});
    QString error;
    ASSERT_TRUE(placeMappedPcbLayers(*ProjectManager::instance(), controller, &error))
        << error.toStdString();
    Camera camera(800, 600, false, {0, 0, 300}, {0, 0, 0}, {0, 1, 0});
    scene->viewCamera = &camera;
    // Where on the screen, left to right, the mark's centre falls.
    const auto screenX = [&camera](Mesh *mesh) {
        workarea_refresh(mesh);
        // The view direction crossed with the up vector points to the right of the screen. From
        // above, (0, 0, -1) x (0, 1, 0) is (1, 0, 0); from below with the same up it is (-1, 0,
        // 0). The result orders the marks from left to right and is not a pixel position.
        const glm::vec3 right = glm::normalize(glm::cross(camera.target - camera.eye, camera.up));
        return glm::dot(mesh->worldBoundingBox().center(), right);
    };
    ASSERT_TRUE(activatePcbSide(*ProjectManager::instance(), 1, controller));
    EXPECT_GT(screenX(topSmall), screenX(topLarge)) << "the Top reads as its file";
    ASSERT_TRUE(activatePcbSide(*ProjectManager::instance(), 2, controller));
    // Placement leaves the Bottom marks in the world at their file x, 0 and 20. Measured along
    // (-1, 0, 0) these become 0 and -20, so the small mark falls to the left of the large one.
    EXPECT_LT(screenX(bottomSmall), screenX(bottomLarge))
        << "from below, the Bottom reads as the board turned over";
    scene->viewCamera = nullptr;
}

} // namespace
} // namespace controllertest
