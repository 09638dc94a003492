// The controller's scene edits driven through the work-area page with its 3D view on screen
// under Xvfb: each edit changes the scene, undo gives back the very scene before it and redo
// the one after.
#include "WorkAreaPageFixture.h"
#include "WorkAreaViewProbe.h"

#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <project/operation/SupportTabInfo.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/gizmo/GizmoController.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>

#include <support/TempAppData.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QColor>
#include <QTemporaryDir>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// One node of the scene below the work frame, in walk order.
struct Node
{
    // Begins with a slash and repeats the parents' names, so a renamed or moved parent changes the
    // path of the nodes under it as well. Siblings of one name share a path and differ only by id
    // and place in the list.
    std::string path; // names from the work frame down
    std::string id;
    int kind = 0;
    bool visible = true;
    glm::mat4 world{1.0f};
};

// Flattens the tree depth first, a parent before its children, into copies that stay valid after
// an edit deletes or moves the meshes. The frame itself is not listed. Without a current work
// frame the result is empty, which is what the reopening check expects after the project is
// closed.
std::vector<Node> sceneNodes(Scene *scene)
{
    std::vector<Node> out;
    AxisNodeMesh *frame = scene->currentAxisNode();
    if (!frame)
        return out;
    // The lambda calls itself, so it needs a named std::function type and captures by reference;
    // both walk and out outlive the recursion.
    std::function<void(Mesh *, const std::string &)> walk = [&](Mesh *m, const std::string &up) {
        const std::string path = up + "/" + m->name;
        out.push_back({path, m->id, m->kind, m->isVisible(), m->worldMatrix});
        for (Mesh *child : m->children)
            walk(child, path);
    };
    // The name is tested only on the frame's direct children: "dgmesh" is left out there with
    // everything below it.
    for (Mesh *m : frame->children)
        if (m->name != "dgmesh")
            walk(m, std::string());
    return out;
}

// Names, ids, kinds, shown state and world matrices node by node; the matrices to a few
// units in the last place of the part's coordinates.
::testing::AssertionResult sameScene(const std::vector<Node> &a, const std::vector<Node> &b)
{
    // The loop indexes both lists with one counter, so unequal lengths must end the comparison
    // first.
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " nodes against " << b.size();
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].path != b[i].path || a[i].id != b[i].id || a[i].kind != b[i].kind ||
            a[i].visible != b[i].visible)
            return ::testing::AssertionFailure()
                   << "node " << i << ": " << a[i].path << " " << a[i].id << " against "
                   << b[i].path << " " << b[i].id;
        // The allowance grows with the expected value: an entry of 0 may differ by 1e-5, one of 99
        // by 1e-5 * (1 + 99) = 1e-3. A fixed limit would be too tight for large offsets or too
        // loose for rotation entries.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (std::fabs(a[i].world[c][r] - b[i].world[c][r]) >
                    1e-5f * (1.0f + std::fabs(b[i].world[c][r])))
                    return ::testing::AssertionFailure()
                           << a[i].path << " matrix [" << c << "][" << r
                           << "]: " << a[i].world[c][r] << " against " << b[i].world[c][r];
    }
    return ::testing::AssertionSuccess();
}

class WorkAreaEdits : public fenrik::test::WorkAreaPageTest
{
protected:
    void SetUp() override
    {
        openPage();
        // A skip raised inside openPage() ends only that function, so SetUp has to look for it
        // before it goes on.
        if (IsSkipped())
            return;
        // The history starts empty, so no step left from opening the page can be undone by a test.
        controller->commandStack()->clear();
    }
    // Starts the import and waits up to a minute for it to end. True means only that the import is
    // no longer running, not that it gave a model, so callers count the models afterwards.
    bool import(const QString &file)
    {
        area->sltSelectScheme(Scheme3DCNC, {file});
        return fenrik::test::waitUntil([this] { return !area->isImporting(); }, 60000);
    }
    // A rubber band over the whole view, as the user drags it.
    void selectAllByRubberBand()
    {
        // Press, move and release, told apart by the last two arguments: 0 and 1, -1 and -1, 0 and
        // 0. A frame is drawn after the move, before the button comes up, and again after the
        // release.
        Application *app = view->app();
        app->onMouse(2, 2, 0, 1);
        app->onMouse(477, 357, -1, -1);
        view->grabFramebuffer();
        app->onMouse(477, 357, 0, 0);
        view->grabFramebuffer();
    }
    // The edit changes the scene; undo brings back the scene before, redo the one after.
    void checkUndoRedo(const char *what, const std::function<void()> &edit)
    {
        SCOPED_TRACE(what);
        Scene *scene = controller->scene();
        const std::vector<Node> before = sceneNodes(scene);
        // Read just before the edit, so that steps pushed by earlier calls do not matter.
        const std::size_t steps = controller->commandStack()->undoList.size();
        edit();
        // sceneNodes() reads the stored world matrices and does not compute them, so a frame is
        // drawn before each snapshot that follows a change.
        view->grabFramebuffer();
        const std::vector<Node> after = sceneNodes(scene);
        EXPECT_FALSE(sameScene(after, before)) << "the edit changed nothing";
        // Exactly one new step: if an edit pushed two, the single undo below would take back only
        // part of it.
        EXPECT_EQ(controller->commandStack()->undoList.size(), steps + 1);
        controller->edits().undo();
        view->grabFramebuffer();
        EXPECT_TRUE(sameScene(sceneNodes(scene), before));
        controller->edits().redo();
        view->grabFramebuffer();
        EXPECT_TRUE(sameScene(sceneNodes(scene), after));
    }

    // One controller serves all the tests, so what a test sets on it, such as anchors and click
    // handlers, is put back or cleared before the test ends.
    DesignAreaController *controller = DesignAreaController::instance();
};

TEST_F(WorkAreaEdits, EachEditUndoesAndRedoesToTheSameSceneAndTheSceneReopens)
{
    // Imported models become the project's entries in a design item's project.
    ProjectData &project = ProjectManager::instance()->projectData();
    project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
    const QString stl = fenrik::test::testDataPath(QStringLiteral("render/step_block.stl"));
    ASSERT_TRUE(import(stl));
    Scene *scene = controller->scene();
    ASSERT_EQ(fenrik::test::modelCount(scene), 1u);
    ASSERT_EQ(project.lst3DModels.size(), 1u);
    const Graphics &entry = *project.lst3DModels.front();
    EXPECT_EQ(entry.getName(), QStringLiteral("step_block.stl"));
    EXPECT_EQ(entry.getType(), 3);
    EXPECT_EQ(entry.getColor(), QColor(0xFB, 0xFD, 0xFD));
    ASSERT_EQ(entry.getListMeshesUuids().size(), 1u);
    EXPECT_TRUE(scene->findMeshRecursive(entry.getListMeshesUuids().front()));
    // The import leaves nothing selected.
    EXPECT_TRUE(scene->selection.empty());
    // The edits below work on the selection, so it has to be filled before the first of them.
    selectAllByRubberBand();
    ASSERT_FALSE(scene->selection.empty());
    ASSERT_TRUE(view->app()->gizmoController->visible);

    controller->setGizmoOperation(true, false, false);
    EXPECT_EQ(view->app()->gizmoController->mode, 7);
    // Three shifts, three angles and three scale factors; 0 for the angles and 1 for the factors
    // leave those parts unchanged, so this is a pure move. The rotation below likewise keeps the
    // shifts at 0.
    checkUndoRedo("move",
                  [&] { controller->edits().transformSelection(12, -7, 3, 0, 0, 0, 1, 1, 1); });
    // The first flag stays set, yet the mode goes from 7 to 56: the second flag decides when both
    // are given.
    controller->setGizmoOperation(true, true, false);
    EXPECT_EQ(view->app()->gizmoController->mode, 56);
    checkUndoRedo("rotate",
                  [&] { controller->edits().transformSelection(0, 0, 0, 0, 0, 30, 1, 1, 1); });
    controller->setGizmoOperation(true, false, false);
    checkUndoRedo("mirror", [&] { controller->edits().mirrorSelection(true, true, false); });
    checkUndoRedo("mirrored copy", [&] { controller->edits().mirrorSelection(false, true, true); });
    checkUndoRedo("array", [&] { controller->edits().arrayModels(4, 4, 2, 3, false); });
    // Copy fills what paste needs, but runs outside checkUndoRedo(), which demands a changed scene
    // and one new step.
    area->runEditCommand(CutterPathDesignArea::EditCommand::Copy);
    checkUndoRedo("paste", [&] { controller->edits().paste(); });
    const std::size_t entries = project.lst3DModels.size();
    checkUndoRedo("delete", [&] { controller->edits().deleteSelection(); });
    // checkUndoRedo() ended with a redo, so the models are deleted at this point and their project
    // entries must be gone too. The extra undo below has to bring back the entries as well as the
    // meshes.
    EXPECT_LT(project.lst3DModels.size(), entries);
    controller->edits().undo();
    EXPECT_EQ(project.lst3DModels.size(), entries);
    view->grabFramebuffer();

    // Saved and read back: the same nodes.
    const std::vector<Node> saved = sceneNodes(scene);
    QTemporaryDir dir;
    const QString file = dir.filePath("scene.bin");
    ASSERT_TRUE(controller->saveScene(file));
    // Closing empties the scene first, so the nodes compared after loading can only come from the
    // file.
    area->closeProject();
    EXPECT_TRUE(sceneNodes(controller->scene()).empty());
    ASSERT_TRUE(controller->loadScene(file));
    view->grabFramebuffer();
    // Fetched again, so that no scene pointer from before the close and load is relied on.
    scene = controller->scene();
    EXPECT_TRUE(sameScene(sceneNodes(scene), saved));

    // A clone is no step of the history: hidden copies under the sources' parents.
    std::vector<std::string> roots;
    for (Mesh *m : scene->currentAxisNode()->children)
        if (m->name != "dgmesh")
            roots.push_back(m->id);
    const std::size_t before = sceneNodes(scene).size();
    // Maps each source id to the id of its copy.
    const std::map<std::string, std::string> clones = controller->edits().cloneMeshesByUuid(roots);
    // Every added node needs its own entry in the map: with 5 nodes before and 2 entries, 7 must
    // be found.
    EXPECT_EQ(sceneNodes(scene).size(), before + clones.size());
    for (const auto &[source, copy] : clones) {
        Mesh *made = scene->findMeshRecursive(copy);
        ASSERT_TRUE(made) << source;
        EXPECT_FALSE(made->isVisible());
    }
}

TEST_F(WorkAreaEdits, ACreateDialogsClickPlacesTheArmedShape)
{
    Application *app = view->app();
    // Arming, cancelling and arming again must not pile up handlers, or one click would place
    // several boxes.
    controller->placing().cancelModelPlacement();
    controller->placing().startBoxPlacement(false, 20, 10, 5, false);
    controller->placing().cancelModelPlacement();
    controller->placing().startBoxPlacement(false, 20, 10, 5, false);
    EXPECT_EQ(app->placementCallbacks3.size(), 1u);
    controller->placing().startGraphicPlacement(0, 8, 8, false, {0, 0, 0, 0, 0, 0});
    controller->placing().cancelModelPlacement();
    controller->placing().startBoxPlacement(false, 20, 10, 5, false);
    EXPECT_EQ(app->placementMode, 3);
    // The handler in this list belongs to the graphic placement: cancelling the model placement
    // and arming a box leave it there, and only cancelGraphicPlacement() removes it.
    EXPECT_EQ(app->placementCallbacks1.size(), 1u);
    controller->placing().cancelGraphicPlacement();
    EXPECT_TRUE(app->placementCallbacks1.empty());
    // Armed afresh after the graphic handler is gone, so the click below meets the box placement
    // alone.
    controller->placing().cancelModelPlacement();
    controller->placing().startBoxPlacement(false, 20, 10, 5, false);

    // A click on the stock in the middle of the view, in a work frame at the world's origin.
    Scene *scene = controller->scene();
    if (!scene->currentAxisNode()) {
        ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
            glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    }
    const std::size_t before = fenrik::test::modelCount(scene);
    // Press and release at the same point make a click rather than a drag.
    app->onMouse(240, 180, 0, 1);
    view->grabFramebuffer();
    app->onMouse(240, 180, 0, 0);
    view->grabFramebuffer();
    ASSERT_EQ(fenrik::test::modelCount(scene), before + 1);
    std::size_t boxes = 0;
    // The comparison adds 1 for each mesh of that name and 0 for the others.
    scene->currentAxisNode()->traverse([&](Mesh *m) { boxes += m->name == "cubeMesh"; });
    EXPECT_GE(boxes, 1u);
    controller->edits().undo();
    EXPECT_EQ(fenrik::test::modelCount(scene), before);
    controller->placing().cancelModelPlacement();
    EXPECT_EQ(app->placementMode, 0);
}

TEST_F(WorkAreaEdits, TheTabPickModeArmsOneTabHandler)
{
    Application *app = view->app();
    Scene *scene = controller->scene();
    if (!scene->currentAxisNode()) {
        ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
            glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    }
    auto *geometry = new Geometry;
    geometry->position.setData(std::vector<glm::vec3>{{0, 0, 0}, {40, 0, 0}});
    geometry->drawMode = kDrawLines;
    Mesh *contour = scene->attachToAxisNode(new Mesh(geometry, nullptr, MeshKind::Shape));
    contour->name = "Contour 3";
    // The click handler adds to this vector after setTabPickMode() has returned, so the vector
    // must outlive the handler; clearViewClickHandlers() is called before it goes out of scope.
    std::vector<SupportTabInfo> tabs;

    controller->clearViewClickHandlers();
    // Mode 2 is entered with 7 as the second argument, but no handler is added; the same call with
    // 1 adds one. That argument comes back as the tab's shape.
    controller->tabs().setTabPickMode(2, 7, 4.0f, 1.0f, tabs);
    EXPECT_EQ(app->placementMode, 2);
    EXPECT_TRUE(app->pathPointCallbacks.empty());
    controller->tabs().setTabPickMode(2, 1, 5.0f, 1.5f, tabs);
    ASSERT_EQ(app->pathPointCallbacks.size(), 1u);
    EXPECT_FLOAT_EQ(app->placementParams1[1], 5.0f);
    EXPECT_FLOAT_EQ(app->placementParams1[2], 1.5f);

    // What the view hands over for a click next to the contour.
    PathPointInfo info;
    info.name = contour->name;
    info.uuid = contour->id;
    info.segmentEnd = {40, 0, 0};
    info.closest = {12, 0, 0};
    info.direction = {1, 0, 0};
    // Calls the handler directly, with a point 12 along the segment and the sizes the controller
    // left in the view's parameters, so no mouse picking is involved.
    app->pathPointCallbacks.front()(info.closest, info, app->placementParams1[1],
                                    app->placementParams1[2]);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].shape, 1);
    EXPECT_FLOAT_EQ(tabs[0].length, 5.0f);
    EXPECT_FLOAT_EQ(tabs[0].width, 1.5f);
    EXPECT_EQ(tabs[0].mesh_uuid, contour->id);
    EXPECT_NE(scene->findMeshRecursive(tabs[0].idmesh), nullptr);

    // A first argument of 1 ends the picking, yet the new sizes still reach the view.
    controller->tabs().setTabPickMode(1, 0, 6.0f, 2.0f, tabs);
    EXPECT_EQ(app->placementMode, 0);
    EXPECT_FLOAT_EQ(app->placementParams1[1], 6.0f);
    controller->clearViewClickHandlers();
    EXPECT_TRUE(app->pathPointCallbacks.empty());
    controller->removeMeshesByUuid({contour->id});
}

// The area-weighted normal of each face of a face model, in world coordinates, with its area.
TEST_F(WorkAreaEdits, LeavingTabAddingAndAutomaticTabsEndTheTabClicks)
{
    Application *app = view->app();
    Scene *scene = controller->scene();
    if (!scene->currentAxisNode()) {
        ASSERT_TRUE(scene->setCurrentAxisNode(scene->addAxisNode(
            glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    }
    std::vector<glm::vec3> square;
    const glm::vec3 corners[] = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}};
    // Each corner is paired with the next, and % 4 closes the ring: i = 3 joins corner 3 to corner
    // 0. That gives 8 points for 4 edges.
    for (int i = 0; i < 4; ++i) {
        square.push_back(corners[i]);
        square.push_back(corners[(i + 1) % 4]);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(square);
    geometry->drawMode = kDrawLines;
    Mesh *contour = scene->attachToAxisNode(new Mesh(geometry, nullptr, MeshKind::Shape));
    ASSERT_NE(contour, nullptr);
    // No frame is drawn before the tabs are placed, so the contour's world matrix is brought up to
    // date here.
    contour->updateMatrixWorld();
    std::vector<SupportTabInfo> tabs;

    controller->clearViewClickHandlers();
    controller->tabs().setTabPickMode(2, 0, 4.0f, 1.0f, tabs);
    ASSERT_EQ(app->placementMode, 2);
    ASSERT_EQ(app->pathPointCallbacks.size(), 1u);
    controller->tabs().exitTabAddMode();
    EXPECT_EQ(app->placementMode, 0);
    EXPECT_TRUE(app->pathPointCallbacks.empty());

    // Automatic tabs end the picking too, but the handlers stay; later clicks take their sizes.
    controller->tabs().setTabPickMode(2, 0, 4.0f, 1.0f, tabs);
    // The sizes 5 and 2 differ from the 4 and 1 given when picking was armed, so the parameter
    // checks below show that they were replaced.
    EXPECT_EQ(controller->tabs().placeAutoTabs(1, {contour}, 0, 1, 0.0f, 4.0f, 5.0f, 2.0f, tabs),
              OperationTabs::kTabsPlaced);
    EXPECT_EQ(tabs.size(), 4u);
    EXPECT_EQ(app->placementMode, 0);
    EXPECT_EQ(app->pathPointCallbacks.size(), 1u);
    EXPECT_FLOAT_EQ(app->placementParams1[1], 5.0f);
    EXPECT_FLOAT_EQ(app->placementParams1[2], 2.0f);
    // Nothing asked for: the view is left as it was.
    app->placementMode = 2;
    // The mode was set to 2 by hand and the sizes 7 and 3 are new, so a call that touched the view
    // in spite of having nothing to place would show up in either check.
    EXPECT_EQ(controller->tabs().placeAutoTabs(0, {contour}, 0, 1, 0.0f, 4.0f, 7.0f, 3.0f, tabs),
              OperationTabs::kNoTabsAsked);
    EXPECT_EQ(app->placementMode, 2);
    EXPECT_FLOAT_EQ(app->placementParams1[1], 5.0f);
    controller->tabs().exitTabAddMode();
    controller->removeMeshesByUuid({contour->id});
}

// The move dialog's stock alignment takes the gizmo's anchor: a left-bottom corner at the
// bottom lands on the stock's left-bottom corner at the bottom.
TEST_F(WorkAreaEdits, StockAlignmentMeetsTheStockAtTheGizmosAnchor)
{
    ProjectData &project = ProjectManager::instance()->projectData();
    project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
    ASSERT_TRUE(import(fenrik::test::testDataPath(QStringLiteral("render/step_block.stl"))));
    Scene *scene = controller->scene();
    ASSERT_EQ(project.lst3DModels.size(), 1u);
    controller->clearSelectionHighlight();
    controller->selectGraphicsMeshes(*project.lst3DModels.front());
    // Moves the model off its imported place, so that an alignment that did nothing would not pass
    // by chance.
    scene->moveSelection(17.0f, -9.0f, 6.0f);
    view->grabFramebuffer();
    constexpr int kLeftBottomAtTheBottom = 12;
    controller->setGizmoAnchor(kLeftBottomAtTheBottom);
    view->grabFramebuffer();
    area->sltQuickAlignStock();

    const DesignItem *face = ProjectManager::instance()->currentDesignItem();
    ASSERT_NE(face, nullptr);
    // The size of the "grid" mesh's box stands for the stock's size here.
    const glm::vec3 stock = scene->findMesh("grid")->worldBoundingBox().size();
    glm::vec3 target;
    ASSERT_TRUE(CutterPathDesignArea::stockAlignTarget(face->getOriginPoint(),
                                                       kLeftBottomAtTheBottom, stock.x, stock.y,
                                                       stock.z, false, 0.0, target));
    const glm::mat4 toFrame = glm::inverse(scene->currentAxisNode()->worldMatrix);
    const Box3 world = scene->selectionBoundingBox();
    const glm::vec3 a(toFrame * glm::vec4(world.min, 1.0f));
    const glm::vec3 b(toFrame * glm::vec4(world.max, 1.0f));
    // Turning into the frame can swap which corner is lower on an axis, so the minimum is taken
    // for each axis. A quarter turn about z takes (0, 0, 0) and (10, 20, 5) to (0, 0, 0) and (-20,
    // 10, 5), whose low corner is (-20, 0, 0).
    const glm::vec3 low = glm::min(a, b);
    EXPECT_NEAR(low.x, target.x, 1e-3);
    EXPECT_NEAR(low.y, target.y, 1e-3);
    EXPECT_NEAR(low.z, target.z, 1e-3);
    controller->setGizmoAnchor(0);
}

TEST_F(WorkAreaEdits, TheChoiceAndTheGizmoAnchorAreTheViews)
{
    Application *app = view->app();
    // Compared before anything is set, so the controller must report the view's own value from the
    // start.
    EXPECT_EQ(controller->gizmoAnchorCode(), app->gizmoController->pivotMode);
    controller->setGizmoAnchor(7);
    EXPECT_EQ(controller->gizmoAnchorCode(), 7);
    controller->setGizmoAnchor(0);
    EXPECT_EQ(controller->gizmoAnchorCode(), 0);
    controller->setChooseObjectMode(true);
    EXPECT_TRUE(app->chooseObjectMode);
    controller->setChooseObjectMode(false);
    EXPECT_FALSE(app->chooseObjectMode);
}

} // namespace
