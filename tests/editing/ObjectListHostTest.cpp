// The object list opened from the left menu on the controller's scene: visibility, adding a
// layer and reordering are one undoable step each and the list follows undo and redo;
// deleting, which the list announces as final, takes the layer and its meshes away.

#include "ControllerFixture.h"

#include <editing/CustomListWidget.h>
#include <editing/EditDialogHost.h>
#include <editing/internal/EditModals.h>
#include <editing/ObjectDlg.h>

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectManager.h>
#include <render/scene/commands/CommandStack.h>

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include <functional>

namespace controllertest {

// Opens the object dialog over a plain widget and follows each change from the list, through the
// dialog's signals, to the controller's command stack. The tests compare the rows, the records of
// the design item and the scene meshes, because a change has to reach all that apply. SetUp builds
// two layers with one outline each and opens the list on them. Some tests click the widgets,
// others emit the dialog's signals directly.
class ObjectListHost : public ControllerCommandsTest
{
protected:
    void SetUp() override
    {
        ControllerCommandsTest::SetUp();
        controller->viewApplication = nullptr;
        // Deleting asks first; the answer is yes without a message box.
        EditModals::confirmation() = [](QWidget *, const QString &, const QString &) { return true; };
        ProjectData &project = manager->projectData();
        project.emCurMachiningAngle = 0;
        project.designItems[0] = std::make_unique<DesignItem>();
        QList<Graphics *> layers;
        // Layer 1 gets an outline 10 wide and layer 2 one 20 wide. meshes[0] belongs to layer 1
        // and meshes[1] to layer 2, so at the start a row number also finds its mesh.
        for (int id : {1, 2}) {
            Mesh *outline = addOutline({{0, 0}, {10.0f * id, 0}, {10.0f * id, 5}});
            meshes.push_back(outline);
            auto *layer = new Graphics;
            layer->setId(id);
            layer->setName(QStringLiteral("Layer %1").arg(id));
            layer->setShowState(true);
            // Only layer 1 is active. The list refuses to delete an active layer, which is why the
            // tests delete layer 2.
            layer->setActiveState(id == 1);
            // A layer knows its meshes by their id strings, not by pointer.
            layer->setListMeshesUuids({outline->id});
            layers << layer;
        }
        project.designItems[0]->setGraphicsList(layers);
        // The next free id: 1 and 2 are taken, so the first layer added, or the first model
        // cloned, gets 3.
        project.nGraphihcessMaxNum = 3;
        page.resize(900, 700);
        page.show();
        host = new EditDialogHost(*ProjectManager::instance(), &page, nullptr);
        host->sltMenubuttonClickedById(1, QPoint());
        dialog = host->objectDialog();
        dialog->showPage(1);
    }
    void TearDown() override
    {
        // The hook is shared state outside the fixture, so it is emptied for the tests that
        // follow.
        EditModals::confirmation() = nullptr;
        ControllerCommandsTest::TearDown();
    }
    // Counts the entries of the undo list. A change that does not go through the stack, such as a
    // delete, leaves the number as it was.
    std::size_t steps() const { return controller->commandStack()->undoList.size(); }
    // Ids in the order the widget shows them, read from the rows and not from the project. Set
    // against itemIds(), they show whether the list has followed.
    QList<int> rowIds() const
    {
        QList<int> ids;
        for (int i = 0; i < dialog->layerList()->count(); ++i)
            ids << dialog->layerList()->item(i)->data(CustomListWidget::kIdRole).toInt();
        return ids;
    }
    // Ids in the order of the design item's own records.
    QList<int> itemIds() const
    {
        QList<int> ids;
        for (const Graphics *g : manager->currentDesignItem()->getGraphicsList())
            ids << g->getId();
        return ids;
    }
    // Looks the box up anew on each call, so no test holds a row widget across an undo that may
    // refill the list.
    QCheckBox *boxOf(int row) const
    {
        CustomListWidget *list = dialog->layerList();
        return list->itemWidget(list->item(row))->findChild<QCheckBox *>("checkBox_ObjectOpen");
    }

    QWidget page;
    EditDialogHost *host = nullptr;
    ObjectDlg *dialog = nullptr;
    std::vector<Mesh *> meshes;
};

TEST_F(ObjectListHost, OpensFromTheMenuWithTheProjectsLayers)
{
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(rowIds(), (QList<int>{1, 2}));
    EXPECT_EQ(steps(), 0u); // opening changes nothing
}

TEST_F(ObjectListHost, HidingIsOneStepAndUndoShowsAgain)
{
    // Row 1 is layer 2. Its record and its mesh change in the one step, and the mesh of layer 1
    // stays visible.
    boxOf(1)->setChecked(false);
    EXPECT_EQ(steps(), 1u);
    EXPECT_FALSE(manager->currentDesignItem()->getGraphicsList().at(1)->getShowState());
    EXPECT_FALSE(meshes[1]->isVisible());
    EXPECT_TRUE(meshes[0]->isVisible());
    controller->edits().undo();
    EXPECT_TRUE(manager->currentDesignItem()->getGraphicsList().at(1)->getShowState());
    EXPECT_TRUE(meshes[1]->isVisible());
    // The box has to follow the undo too, though nobody clicked it.
    EXPECT_TRUE(boxOf(1)->isChecked());
    controller->edits().redo();
    EXPECT_FALSE(boxOf(1)->isChecked());
}

TEST_F(ObjectListHost, EveryChangeOfTheListsIsKeptWithTheProject)
{
    // The cases run one after another on the same project. Delete comes last because the recolour
    // case still needs layer 2. No row is moved for the reorder case: the request alone marks the
    // project.
    const struct
    {
        const char *what;
        std::function<void()> change;
    } changes[] = {
        {"hide", [this] { boxOf(1)->setChecked(false); }},
        {"add", [this] { dialog->addLayerButton()->click(); }},
        {"rename", [this] { emit dialog->sigRenameLayerOrModel(1, QStringLiteral("Top"), false); }},
        {"reorder", [this] { emit dialog->sigUpdateLayersOrder(); }},
        {"recolour", [this] { emit dialog->sigObjectColorChanged(2, QColor(Qt::red), false); }},
        {"delete", [this] { emit dialog->sigDeleteLayerOrModel(2, false); }},
    };
    for (const auto &c : changes) {
        // Cleared before each case, so that none passes on the mark left by the one before.
        manager->setProjectModified(false);
        c.change();
        EXPECT_TRUE(manager->isProjectModified()) << c.what;
    }
}

TEST_F(ObjectListHost, AddingALayerIsOneStep)
{
    dialog->addLayerButton()->click();
    EXPECT_EQ(steps(), 1u);
    // The button appends: the new layer takes id 3 and goes last.
    EXPECT_EQ(itemIds(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(rowIds(), (QList<int>{1, 2, 3}));
    controller->edits().undo();
    EXPECT_EQ(itemIds(), (QList<int>{1, 2}));
    EXPECT_EQ(rowIds(), (QList<int>{1, 2}));
    controller->edits().redo();
    EXPECT_EQ(rowIds(), (QList<int>{1, 2, 3}));
    // Insert at a row of the list.
    dialog->layerList()->setCurrentRow(0);
    dialog->layerList()->layerMenu()->findChild<QAction *>("Insert")->trigger();
    // The new layer goes in front of the current row 0. Its id is 4, since the redone layer holds
    // 3 again.
    EXPECT_EQ(itemIds(), (QList<int>{4, 1, 2, 3}));
    EXPECT_EQ(steps(), 2u);
}

TEST_F(ObjectListHost, ReorderingIsOneStep)
{
    // With row 0 taken out one row is left, so target 2 lies past the end and layer 1 lands last.
    ASSERT_TRUE(dialog->layerList()->moveRow(0, 2));
    EXPECT_EQ(itemIds(), (QList<int>{2, 1}));
    EXPECT_EQ(steps(), 1u);
    controller->edits().undo();
    EXPECT_EQ(itemIds(), (QList<int>{1, 2}));
    EXPECT_EQ(rowIds(), (QList<int>{1, 2}));
}

TEST_F(ObjectListHost, DeletingTakesTheLayerAndItsMeshes)
{
    // A copy, because the mesh must not be read once it is deleted.
    const std::string uuid = meshes[1]->id;
    CustomListWidget *list = dialog->layerList();
    list->clearSelection();
    list->item(1)->setSelected(true);
    list->layerMenu()->findChild<QAction *>("Delete")->trigger();
    EXPECT_EQ(itemIds(), QList<int>{1});
    EXPECT_EQ(rowIds(), QList<int>{1});
    EXPECT_EQ(scene->findMeshRecursive(uuid), nullptr);
    // No step is recorded, so an undo has nothing with which to bring the layer back.
    EXPECT_EQ(steps(), 0u);
}

TEST_F(ObjectListHost, SelectingTakesTheFoundEntriesAndNothingKeepsTheSelection)
{
    emit dialog->sigSelectLayerOrModel({2, 99}, false);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{meshes[1]}) << "an unknown id is skipped";
    // An empty list is not a request to deselect: the mesh of layer 2 stays selected.
    emit dialog->sigSelectLayerOrModel({}, false);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{meshes[1]});
    emit dialog->sigSelectLayerOrModel({1}, false);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{meshes[0]}) << "a new choice replaces it";
}

TEST_F(ObjectListHost, RenamingClearsTheHighlightAndNamesOnlyTheRecord)
{
    emit dialog->sigSelectLayerOrModel({2}, false);
    ASSERT_FALSE(scene->selection.empty());
    const std::string meshName = meshes[0]->name;
    emit dialog->sigRenameLayerOrModel(1, QStringLiteral("Top"), false);
    EXPECT_TRUE(scene->selection.empty());
    EXPECT_EQ(manager->currentDesignItem()->getGraphicsList().at(0)->getName(), QStringLiteral("Top"));
    EXPECT_EQ(meshes[0]->name, meshName) << "scene meshes keep their names";
    // The one step is the rename; selecting before it and losing the highlight add none.
    EXPECT_EQ(steps(), 1u);

    // Without a design item nothing happens, the highlight included.
    emit dialog->sigSelectLayerOrModel({2}, false);
    // Entry 0 stays in the project but holds null. The local pointer keeps the records alive, so
    // the name can still be read below.
    auto item = std::move(manager->projectData().designItems[0]);
    emit dialog->sigRenameLayerOrModel(2, QStringLiteral("Bottom"), false);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{meshes[1]});
    EXPECT_EQ(item->getGraphicsList().at(1)->getName(), QStringLiteral("Layer 2"));
    // Put back so that the fixture is torn down with its design item in place.
    manager->projectData().designItems[0] = std::move(item);
}

TEST_F(ObjectListHost, CloningAModelAddsItsCopy)
{
    Mesh *box = addBox(glm::vec3(0, 0, 0), glm::vec3(4, 4, 4));
    auto model = std::make_unique<Graphics>();
    // The id is apart from the counter on purpose of the check below: the copy gets 3 from the
    // counter, not 8.
    model->setId(7);
    model->setName(QStringLiteral("part.stl"));
    model->setShowState(true);
    model->setListMeshesUuids({box->id});
    manager->projectData().lst3DModels.push_back(std::move(model));
    // The model was put straight into the project, so the dialog has to be told to read it.
    dialog->refreshAndShowModels();
    CustomListWidget *models = dialog->modelList();
    ASSERT_EQ(models->count(), 1);
    models->item(0)->setSelected(true);
    models->modelMenu()->findChild<QAction *>("Clone Model")->trigger();
    const auto &entries = manager->projectData().lst3DModels;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1]->getId(), 3);
    ASSERT_EQ(entries[1]->getListMeshesUuids().size(), 1u);
    // The copy has a mesh of its own; sharing one would tie the two models together.
    EXPECT_NE(entries[1]->getListMeshesUuids().front(), box->id);
    EXPECT_NE(entries[1]->getName(), entries[0]->getName());
    // The source was given no colour, yet the copy has this one.
    EXPECT_EQ(entries[1]->getColor(), QColor(0xFB, 0xFD, 0xFD));
    EXPECT_FALSE(entries[1]->getActiveState());
    EXPECT_EQ(models->count(), 2);
}

} // namespace controllertest
