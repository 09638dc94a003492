// The left menu and the object list on the work-area page: they follow the page's imports and
// the lock of an object choice.

#include "ControllerFixture.h"

#include <editing/CustomListWidget.h>
#include <editing/EditDialogHost.h>
#include <editing/MoveDlg.h>
#include <editing/ObjectDlg.h>

#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <render/scene/Sigs.h>
#include <render/primitives/Mesh.h>
#include <selection/ChooseObjBtnWgt.h>
#include <widgets/MenuListWidget.h>
#include <workarea/CutterPathDesignArea.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QLabel>
#include <QApplication>
#include <QStackedWidget>

#include <functional>

namespace controllertest {
namespace {

// Drives the work-area page through its own slots and signals and reads the outcome from the left
// menu, the dialogs and the scene. SetUp gives the project one design item and attaches an
// EditDialogHost to the page, and the tests reach the object dialog through that host. addLayer
// and chooserFor extend the records of the current design item, so they rely on the item SetUp
// installs. Host and dialog are plain pointers which the fixture does not delete.
class ObjectListChoice : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        controller->viewApplication = nullptr;
        ProjectData &project = manager->projectData();
        project.emSchemeType = Scheme2DCNC;
        // The current angle and the key of the design item below have to agree, or
        // currentDesignItem() would not find the item.
        project.emCurMachiningAngle = 0;
        project.designItems[0] = std::make_unique<DesignItem>();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        // A warning raised by the page ends in this empty function, so a test does not stop to
        // wait for an answer.
        area->showWarning = [](const QString &, const QString &) {};
        area->resize(1000, 700);
        area->show();
        host = EditDialogHost::attach(*ProjectManager::instance(), area.get());
        dialog = host->objectDialog();
    }
    void TearDown() override
    {
        // Left to the member's destructor, the page would go only after the base fixture has torn
        // down what it works on.
        area.reset();
        ControllerTest::TearDown();
    }
    // Appends to a local copy of the list and sets that back, since the copy alone does not change
    // the item. The dialog is not told here; it learns of the layer from the import signal the
    // test emits next.
    void addLayer(int id)
    {
        DesignItem *item = manager->currentDesignItem();
        QList<Graphics *> layers = item->getGraphicsList();
        auto *layer = new Graphics;
        layer->setId(id);
        layer->setName(QStringLiteral("Layer %1").arg(id));
        layer->setShowState(true);
        layers << layer;
        item->setGraphicsList(layers);
    }
    // Adds a path record of the given type and has the cards rebuilt, because the chooser sits on
    // a card and the new record has none before that. The card is then found by the record's id.
    ChooseObjBtnWgt *chooserFor(int type)
    {
        // The item's list holds raw pointers, so the smart pointer gives the record up here.
        Paths *record = Paths::createForType(type).release();
        DesignItem *item = manager->currentDesignItem();
        QList<Paths *> paths = item->getPathList();
        paths << record;
        item->setPathList(paths);
        area->pathControl()->rebuildPathCards();
        return area->pathControl()->findPathCard(record->getId())->chooser();
    }
    // Looks the button up by object name. A name that finds nothing gives false, the same as a
    // disabled button.
    bool menuButtonEnabled(const char *name) const
    {
        auto *button = host->menu()->findChild<QAbstractButton *>(QLatin1String(name));
        return button && button->isEnabled();
    }
    // Page 0 holds the 3D models and page 1 the layers.
    int shownPage() const
    {
        return dialog->findChild<QStackedWidget *>()->currentIndex();
    }

    std::unique_ptr<CutterPathDesignArea> area;
    EditDialogHost *host = nullptr;
    ObjectDlg *dialog = nullptr;
};

TEST_F(ObjectListChoice, AnImportRefillsTheListAndTurnsToTheTabOfItsLastFile)
{
    // The cases share one dialog and run in this order: the pages go 1, 0, 0, 1, so the second and
    // the fourth have to turn the tab. The upper-case suffixes show that case does not matter.
    const struct
    {
        const char *file;
        int page;
    } cases[] = {{"part.dxf", 1}, {"PART.STEP", 0}, {"board.gbr", 0}, {"photo.PNG", 1}};
    int id = 1;
    for (const auto &c : cases) {
        addLayer(id++);
        emit area->sigModelsImported({QString::fromLatin1(c.file)}, {});
        // The id has already moved on: after the second import it is 3, and the list has to show 2
        // layers.
        EXPECT_EQ(dialog->layerCount(), id - 1) << c.file;
        EXPECT_EQ(shownPage(), c.page) << c.file;
    }
    // A file of no known kind leaves the tab as it was.
    emit area->sigModelsImported({QStringLiteral("drawing.dwg")}, {});
    EXPECT_EQ(shownPage(), 1);
}

// The menu's add button is the page's file import, of every kind of file.
TEST_F(ObjectListChoice, TheAddButtonOpensThePagesFileChoice)
{
    manager->setProjectOpen(true);
    int asked = 0;
    // Counts the calls and returns no files, as a cancelled choice would, so the click imports
    // nothing and no file window opens.
    area->chooseModelFiles = [&asked](QWidget *, const QString &, const QString &,
                                      const QString &) {
        ++asked;
        return QStringList();
    };
    host->menu()->menuButton(1)->click();
    manager->setProjectOpen(false);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(host->menu()->menuButton(1)->isChecked());
}

// The dialogs' numbers are positions in the face's frame, and the selection the face's objects.
TEST_F(ObjectListChoice, ChangingTheFaceClosesTheEditDialogsAndDropsTheSelection)
{
    // Two of the flags are set here; the second case calls the slot again with one of them cleared
    // and another origin.
    area->sltEditCoordinate(true, true, false, false, OriginPoint::TopFrontLeft, false);
    const struct
    {
        const char *what;
        std::function<void()> change;
    } changes[] = {
        {"another face", [this] { area->sltChangeCoordinate(1); }},
        {"the faces edited", [this] {
             area->sltEditCoordinate(true, false, false, false, OriginPoint::TopCenter, false);
         }},
    };
    for (const auto &c : changes) {
        // Each case needs face 0 and a box selected anew, because the case before it may have left
        // face 1 current and has dropped the selection.
        area->sltChangeCoordinate(0);
        Mesh *box = addBox(glm::vec3(0, 0, 0), glm::vec3(4, 4, 4));
        scene->selectMeshes({box}, true);
        host->sltMenubuttonClickedById(4, QPoint());
        // Unless the dialog is open first, finding it closed after the change would prove nothing.
        ASSERT_TRUE(host->moveDialog()->isVisible()) << c.what;
        c.change();
        EXPECT_FALSE(host->moveDialog()->isVisible()) << c.what;
    }
    Mesh *box = addBox(glm::vec3(0, 0, 0), glm::vec3(4, 4, 4));
    scene->selectMeshes({box}, true);
    // The last call of this slot asked for face 0 too, so the selection goes even when the same
    // number is given again.
    area->sltChangeCoordinate(0);
    EXPECT_TRUE(scene->selection.empty());
}

// The move dialog's centre-to-centre mode follows the view's two picks and ends with the move.
TEST_F(ObjectListChoice, CentreToCentreEndsInTheDialogOnceTheReferenceIsMoved)
{
    area->sltEditCoordinate(true, false, false, false, OriginPoint::TopFrontLeft, false);
    Mesh *reference = addBox(glm::vec3(0, 0, 0), glm::vec3(4, 4, 4));
    // The boxes differ in size as well as in place, so lining up their edges would miss the
    // centres by 1 and not pass.
    Mesh *target = addBox(glm::vec3(30, 10, 0), glm::vec3(6, 6, 4));
    scene->selectMeshes({reference}, true);
    host->sltMenubuttonClickedById(4, QPoint());
    MoveDlg *dlg = host->moveDialog();
    auto *button = dlg->findChild<QPushButton *>(QStringLiteral("btnAlignCenter"));
    auto *prompt = dlg->findChild<QLabel *>(QStringLiteral("label_prompt_information"));
    ASSERT_TRUE(button && prompt);
    // Kept from before the mode starts, to show at the end that the button has its old label back.
    const QString plain = button->text();
    button->click();
    ASSERT_TRUE(dlg->isCenterToCenter());
    const QString first = prompt->text();

    // No mouse is used: these two signals carry the picks, first the mesh to move and then the one
    // it goes to.
    Sigs::instance()->moveStarted(reference);
    EXPECT_NE(prompt->text(), first) << "the dialog asks for the target next";
    EXPECT_TRUE(dlg->isCenterToCenter());
    Sigs::instance()->moveFinished(target);
    const glm::vec3 moved = reference->worldBoundingBox().center();
    const glm::vec3 wanted = target->worldBoundingBox().center();
    // z is not compared; both boxes have the same height and z position, so it would tell nothing.
    EXPECT_NEAR(moved.x, wanted.x, 1e-4);
    EXPECT_NEAR(moved.y, wanted.y, 1e-4);
    EXPECT_FALSE(dlg->isCenterToCenter());
    EXPECT_EQ(button->text(), plain);
    EXPECT_FALSE(prompt->isVisible());
    // The override cursor belongs to the whole application, so one left behind would outlast the
    // dialog.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ObjectListChoice, AChoiceThatPermitsEditingLeavesOnlyTheObjectList)
{
    ChooseObjBtnWgt *chooser = chooserFor(PathType::kPocket2D);
    area->sltStartChooseObj({}, chooser, 0);
    // What follows holds only for a choice that permits editing, so the test stops here if this
    // one does not.
    ASSERT_TRUE(area->isEditDuringChoice());
    EXPECT_TRUE(menuButtonEnabled("MenuBtn_Object"));
    EXPECT_FALSE(menuButtonEnabled("MenuBtn_Move"));
    EXPECT_FALSE(menuButtonEnabled("MenuBtn_Undo"));
    // Opened now, the list is in its choose mode on the layers, where 2D objects are.
    host->sltMenubuttonClickedById(1, QPoint());
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->layerList()->isChooseMode());
    EXPECT_TRUE(dialog->modelList()->isChooseMode());
    EXPECT_FALSE(dialog->addLayerButton()->isEnabled());
    EXPECT_EQ(shownPage(), 1);

    area->sltEndChooseObj(false);
    EXPECT_FALSE(dialog->isVisible());
    // The lists leave their choose mode while the dialog is hidden, not first when it is opened
    // again.
    EXPECT_FALSE(dialog->layerList()->isChooseMode());
    EXPECT_TRUE(dialog->addLayerButton()->isEnabled());
    EXPECT_TRUE(menuButtonEnabled("MenuBtn_Move"));
    // Opened after the choice, the list is free again.
    host->sltMenubuttonClickedById(1, QPoint());
    EXPECT_FALSE(dialog->layerList()->isChooseMode());
}

TEST_F(ObjectListChoice, AChoiceOfFacesClosesTheObjectListAndLocksTheWholeMenu)
{
    // Here the list is already open when the choice begins, so starting the choice has to close
    // it.
    host->sltMenubuttonClickedById(1, QPoint());
    ASSERT_TRUE(dialog->isVisible());
    ChooseObjBtnWgt *chooser = chooserFor(PathType::kPocket3D);
    area->sltStartChooseObj({}, chooser, 1);
    EXPECT_FALSE(area->isEditDuringChoice());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(menuButtonEnabled("MenuBtn_Object"));
    // Clearing is another way out of a choice than sltEndChooseObj, and it has to free the menu as
    // well.
    area->sltClearChooseObj();
    EXPECT_TRUE(menuButtonEnabled("MenuBtn_Object"));
}

} // namespace
} // namespace controllertest
