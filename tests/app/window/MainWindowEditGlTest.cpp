// The work area's edit commands as a user reaches them: shortcuts while the 3D view has the
// focus, and the view's right-click menu. Issue 34: they did nothing.

#include "WindowTestSupport.h"

#include <operations/ModeSelectorWidget.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>
#include <render/scene/gizmo/GizmoController.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>

#include <support/TestData.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <algorithm>

namespace fenrik::test {
namespace {

// Drives the work area's delete, undo, redo, select-all, copy, paste and move on a real, active
// main window, and checks the results in the scene. SetUp opens a 3D project holding one cube and
// gives the view the focus; the tests then act through keys() or rightClick(), or call the scene
// directly. Scene, command stack and project manager are reached through shared instances, so
// TearDown has to put the stack and the modified flag back for the next test.
class MainWindowEditTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window->resize(1000, 700);
        window->show();
        area = startProject(Mode3DModel);
        ASSERT_NE(area, nullptr);
        scene = DesignAreaController::instance()->scene();
        ASSERT_NE(scene, nullptr);
        scene->setCurrentAxisNode(scene->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0),
                                                     glm::vec3(0, 0, 1), std::string()));
        ASSERT_NE(scene->currentAxisNode(), nullptr);
        cube = scene->createCubeMesh(glm::vec3(0.0f), 10, 10, 10);
        scene->currentAxisNode()->add(cube);
        // The id is kept beside the pointer so that cubeInScene() can ask for the cube after a
        // delete without touching the mesh itself.
        cubeId = cube->id;
        // Drops whatever the set-up left on the shared stack, so the first undo in a test reaches
        // that test's own edit.
        CommandStack::instance()->clear();
        window->activateWindow();
        // Qt matches shortcuts against the active window and the focused widget, and both arrive
        // asynchronously from the window system. Without these two waits the first key could be
        // sent too early and do nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        area->view()->setFocus();
        ASSERT_TRUE(waitUntil([this] { return area->view()->hasFocus(); }));
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp returns early, yet TearDown still runs, so scene and area may
        // be null here.
        if (scene)
            scene->clearSelectionHighlight();
        CommandStack::instance()->clear();
        if (area)
            area->closeProject();
        // The edits raise this flag on an instance that outlives the test.
        ProjectManager::instance()->setProjectModified(false);
        WindowTest::TearDown();
    }

    bool cubeInScene() const { return scene->findMeshRecursive(cubeId) != nullptr; }

    void keys(const QKeySequence &sequence)
    {
        QTest::keySequence(area->view(), sequence);
        // Lets queued work finish, so a caller may check the scene on the very next line.
        QCoreApplication::processEvents();
    }

    // Right-clicks the view and answers the menu it shows (null when none shows).
    QMenu *rightClick()
    {
        QWidget *view = area->view();
        const QPoint at(view->width() / 2, view->height() / 2);
        QTest::mousePress(view, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(view, Qt::RightButton, Qt::NoModifier, at);
        QMenu *menu = nullptr;
        // The wait's own result is dropped: on a timeout menu is still null, which the callers
        // assert on.
        waitUntil([&] {
            // A menu from an earlier right-click may still be a child of the area, so only a
            // visible one counts.
            for (QMenu *shown : area->findChildren<QMenu *>(QStringLiteral("viewContextMenu")))
                if (shown->isVisible())
                    menu = shown;
            return menu != nullptr;
        });
        return menu;
    }

    // Names come back in menu order. An enabled submenu would add its action's name, even an empty
    // one, so an empty list means the layer submenu is disabled too.
    static QStringList enabledItems(QMenu *menu)
    {
        QStringList names;
        for (QAction *action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                names << action->objectName();
        return names;
    }

    CutterPathDesignArea *area = nullptr;
    Scene *scene = nullptr;
    Mesh *cube = nullptr;
    std::string cubeId;
};

TEST_F(MainWindowEditTest, DeleteUndoAndRedoWorkFromTheKeyboardOnTheView)
{
    // Nothing selected: Delete leaves the model alone.
    keys(QKeySequence(Qt::Key_Delete));
    EXPECT_TRUE(cubeInScene());
    // Also holds the set-up to account: adding the cube straight to the scene must not mark the
    // project as modified.
    EXPECT_FALSE(ProjectManager::instance()->isProjectModified());

    scene->selectMesh(cube, true);
    keys(QKeySequence(Qt::Key_Delete));
    EXPECT_FALSE(cubeInScene());
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_TRUE(ProjectManager::instance()->isProjectModified());

    // Both rows run on one history. The cube starts deleted, Ctrl+Z brings it back and Ctrl+Y
    // removes it, which is the state the second row needs for its own Ctrl+Z and Ctrl+Shift+Z.
    const struct
    {
        const char *undo;
        const char *redo;
    } cases[] = {{"Ctrl+Z", "Ctrl+Y"}, {"Ctrl+Z", "Ctrl+Shift+Z"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.redo);
        keys(QKeySequence(QLatin1String(c.undo)));
        EXPECT_TRUE(cubeInScene());
        keys(QKeySequence(QLatin1String(c.redo)));
        EXPECT_FALSE(cubeInScene());
    }
}

TEST_F(MainWindowEditTest, CtrlASelectsEveryObjectOfTheScene)
{
    Mesh *second = scene->createCubeMesh(glm::vec3(20.0f, 0.0f, 0.0f), 5, 5, 5);
    scene->currentAxisNode()->add(second);
    // Copied before the delete, so the later lookup does not read the mesh.
    const std::string secondId = second->id;
    Mesh *hidden = scene->createCubeMesh(glm::vec3(-20.0f, 0.0f, 0.0f), 5, 5, 5);
    scene->currentAxisNode()->add(hidden);
    hidden->visible = false;
    keys(QKeySequence::SelectAll);
    // Compares pointers, as the selection holds the scene's own meshes.
    const auto selected = [&](const Mesh *m) {
        return std::find(scene->selection.begin(), scene->selection.end(), m) !=
               scene->selection.end();
    };
    EXPECT_TRUE(selected(cube));
    EXPECT_TRUE(selected(second));
    EXPECT_FALSE(selected(hidden)) << "a hidden object is not the user's to select";
    // What Ctrl+A selected, Delete takes.
    keys(QKeySequence(Qt::Key_Delete));
    EXPECT_FALSE(cubeInScene());
    EXPECT_EQ(scene->findMeshRecursive(secondId), nullptr);
}

// A numeric move (the Move dialog's, through the scene) left the gizmo and the status bar's
// position where the object had been.
TEST_F(MainWindowEditTest, AMoveTakesTheGizmoAndTheStatusPositionAlong)
{
    Application *app = area->view()->app();
    if (!app || !app->gizmoController)
        GTEST_SKIP() << "no GL context";
    DesignAreaController::instance()->selectMeshesByUuid({cubeId});
    QCoreApplication::processEvents();
    GizmoController *gizmo = app->gizmoController.get();
    ASSERT_FALSE(gizmo->targets.empty());
    // A copy, not a reference, so the move below cannot change it.
    const glm::vec3 before = gizmo->target.position;
    auto *position = window->findChild<QLabel *>(QStringLiteral("lblGraphPos"));
    ASSERT_NE(position, nullptr);
    const QString shownBefore = position->property("fullText").toString();

    scene->moveSelection(25.0f, 0.0f, 0.0f);
    QCoreApplication::processEvents();
    EXPECT_NEAR(gizmo->target.position.x - before.x, 25.0f, 1e-3f) << "the gizmo stayed behind";
    const QString shownAfter = position->property("fullText").toString();
    EXPECT_NE(shownAfter, shownBefore);
    // Accepts the distance moved or the gizmo's start plus that distance: from x = 0 the second
    // text is "25".
    EXPECT_TRUE(shownAfter.contains(QStringLiteral("X: 25")) ||
                shownAfter.contains(QString::number(before.x + 25.0f)))
        << shownAfter.toStdString();
}

TEST_F(MainWindowEditTest, CopyAndPasteCloneTheSelection)
{
    scene->selectMesh(cube, true);
    keys(QKeySequence::Copy);
    keys(QKeySequence::Paste);
    // Paste must move the selection from the cube to the clone: one entry, with another id. It is
    // an ASSERT because front() needs a non-empty selection.
    ASSERT_EQ(scene->selection.size(), 1u);
    Mesh *copy = scene->selection.front();
    EXPECT_NE(copy->id, cubeId);
    EXPECT_TRUE(cubeInScene());
    EXPECT_NE(scene->findMeshRecursive(copy->id), nullptr);
    keys(QKeySequence::Undo);
    EXPECT_TRUE(cubeInScene());
    EXPECT_EQ(scene->findMeshRecursive(copy->id), nullptr);
}

TEST_F(MainWindowEditTest, RightClickMenuOffersWhatAppliesToTheSelection)
{
    QMenu *menu = rightClick();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(enabledItems(menu).isEmpty()) << enabledItems(menu).join(", ").toStdString();
    // The clipboard entries and the layer submenu; undo and redo are not the selection's.
    QStringList entries;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            entries << (action->menu() ? action->menu()->objectName() : action->objectName());
    // Comparing the whole list fixes the order and fails on any extra entry.
    EXPECT_EQ(entries, QStringList({"actionCut", "actionCopy", "actionPaste", "actionDelete",
                                    "menuMoveToLayer"}));
    // rightClick() takes any visible menu of this name, so this one has to be closed before the
    // next is asked for.
    menu->close();
    flushDeletes();

    scene->selectMesh(cube, true);
    menu = rightClick();
    ASSERT_NE(menu, nullptr);
    // With the cube selected, paste and the layer submenu still stay disabled.
    EXPECT_EQ(enabledItems(menu), QStringList({"actionCut", "actionCopy", "actionDelete"}));
    saveScreenshot(menu->grab(), "workarea_context_menu");
    QAction *remove = nullptr;
    for (QAction *action : menu->actions())
        if (action->objectName() == QLatin1String("actionDelete"))
            remove = action;
    ASSERT_NE(remove, nullptr);
    // trigger() runs the action without a click, so the menu stays open and is closed by hand.
    remove->trigger();
    menu->close();
    flushDeletes();
    EXPECT_FALSE(cubeInScene());

    // Nothing selected after the delete: nothing to offer, though the delete can be undone.
    menu = rightClick();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(enabledItems(menu).isEmpty()) << enabledItems(menu).join(", ").toStdString();
    menu->close();
    // The menu has no undo entry, so the command is run on the area. The cube's return shows that
    // a delete from the menu is undoable like one from the keyboard.
    area->runEditCommand(CutterPathDesignArea::EditCommand::Undo);
    EXPECT_TRUE(cubeInScene());
}

} // namespace
} // namespace fenrik::test
