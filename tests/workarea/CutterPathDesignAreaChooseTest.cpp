// Choosing an operation's objects through the page: the faces a record keeps, the count a
// choice delivers, the highlight of the active record and the lock of the edit menus.
#include "ControllerFixture.h"

#include <workarea/CutterPathDesignArea.h>

#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <project/DesignItem.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <render/scene/Sigs.h>
#include <selection/ChooseObjBtnWgt.h>
#include <widgets/MenuListWidget.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QWindow>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QCoreApplication>

namespace controllertest {
namespace {

// Runs object choices on a design-area page and checks what reaches the operation record, its
// card's chooser, the meshes and the menu lock. A record is put into the current face's path list
// and the cards are rebuilt, because the chooser passed to sltStartChooseObj sits on the record's
// card. Picks come through the controller or are written straight into a mesh's face fields;
// ending, clearing or cancelling the choice then settles what the record keeps. The page reports
// lock changes through a callback that appends to locks, where the tests read them in order. The
// later tests send presses and shortcuts that may end a choice, be swallowed or close the edit
// dialogs.
class PageChoose : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        // An empty handler takes the page's warnings, since no test of this fixture looks at them.
        area->showWarning = [](const QString &, const QString &) {};
        // The last argument is dropped; the tests compare the lock, the permission to edit and the
        // tab.
        area->chooseLockChanged = [this](bool locked, bool permitted, int tab, bool) {
            locks.push_back({locked, permitted, tab});
        };
    }
    void TearDown() override
    {
        // The page goes first, while the project and scene of the base fixture are still up.
        area.reset();
        ControllerTest::TearDown();
    }

    // The record becomes an operation of the current face with a card in the list.
    template <typename R> R *addOperation()
    {
        ProjectData &pd = manager->projectData();
        const int face = pd.emCurMachiningAngle;
        // A face may have no design item yet, so one is made before its path list is read.
        if (!pd.designItems[face])
            pd.designItems[face] = std::make_unique<DesignItem>();
        auto *record = new R();
        // The record is appended to a local list, so it belongs to the face only once setPathList
        // has handed the list back.
        QList<Paths *> list = pd.designItems[face]->getPathList();
        list << record;
        pd.designItems[face]->setPathList(list);
        // Without the rebuild the new record has no card, and chooserOf would find nothing for it.
        // The tests therefore look a chooser up after the last record is added.
        area->pathControl()->rebuildPathCards();
        return record;
    }
    // Looks the card up by the record's id at every call instead of keeping a pointer, because a
    // rebuild of the list may replace the cards. Gives null when the record has no card.
    ChooseObjBtnWgt *chooserOf(const Paths *record) const
    {
        KnifePathDragWdg *card = area->pathControl()->findPathCard(record->getId());
        return card ? card->chooser() : nullptr;
    }
    // A solid model's part: a box marked as a face-selectable mesh.
    Mesh *addSolid(float x)
    {
        // The boxes are 10 wide along x, so solids placed at 0 and 20 stand 10 apart and do not
        // touch.
        Mesh *solid = addBox({x, 0.0f, 0.0f}, {10.0f, 10.0f, 5.0f});
        solid->kind = MeshKind::FaceSelectable;
        return solid;
    }

    // One call of chooseLockChanged. The tab is compared just where editing is permitted.
    struct Lock
    {
        bool locked;
        bool permitted;
        int tab;
    };
    // Declared before area and so destroyed after it: the page's callback appends here for as long
    // as the page lives.
    std::vector<Lock> locks;
    std::unique_ptr<CutterPathDesignArea> area;
};

// Follows the stored faces both ways: the start of a choice copies them from the record to the
// mesh, and its end writes back what the mesh then holds, even when that is nothing.
TEST_F(PageChoose, FaceChoiceShowsTheStoredFacesAndAnEmptyPickStoresNone)
{
    auto *pocket = addOperation<Pocket3DPath>();
    Mesh *solid = addSolid(0.0f);
    pocket->setStepMeshFaceSelectionMap({{solid->id, {3, 5}}});
    pocket->setSelectedMeshes({solid->id});
    pocket->setSelectObjCount(1);

    // The last argument selects what is picked: 1 picks faces, 0 picks whole objects.
    area->sltStartChooseObj({solid->id}, chooserOf(pocket), 1);
    EXPECT_TRUE(area->isChoosingObj());
    EXPECT_EQ(manager->currentPath(), pocket);
    EXPECT_FALSE(scene->pickWholeMeshes) << "a face choice picks faces";
    EXPECT_EQ(solid->selectedFaces, (std::vector<int>{3, 5}));
    // The last face of the stored list becomes the picked one, here 5 of {3, 5}.
    EXPECT_EQ(solid->pickedFace, 5);
    EXPECT_EQ(solid->secondFaces, (std::vector<int>{3, 5}));

    // Both fields have to be emptied. A mesh with an empty list but a pickedFace still counts as
    // picked, and its single face would be stored.
    solid->selectedFaces.clear();
    solid->pickedFace = -1;
    area->sltEndChooseObj(false);
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_TRUE(pocket->getStepMeshFaceSelectionMap().empty());
    EXPECT_TRUE(scene->pickWholeMeshes) << "the view goes back to whole objects";
}

// Covers the two ways a mesh can carry its pick: a list of faces, or a lone pickedFace with the
// list empty.
TEST_F(PageChoose, PickedFacesAreStoredOncePerFaceInPickOrder)
{
    auto *pocket = addOperation<Pocket3DPath>();
    Mesh *solid = addSolid(0.0f);
    Mesh *other = addSolid(20.0f);
    area->sltStartChooseObj({}, chooserOf(pocket), 1);
    controller->selectMeshesByUuid({solid->id, other->id});
    // Holds a repeat and a 0 on purpose. The second 4 is dropped as a duplicate and the 0 is not
    // stored, which leaves {4, 2} in pick order.
    solid->selectedFaces = {4, 2, 4, 0};
    other->pickedFace = 7; // picked, with no list
    area->sltEndChooseObj(false);
    const FaceSelectionMap faces = pocket->getStepMeshFaceSelectionMap();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces.at(solid->id), (std::vector<int>{4, 2}));
    EXPECT_EQ(faces.at(other->id), (std::vector<int>{7}));
    // The card got the choice: the record names both, and the faces stay highlighted.
    EXPECT_EQ(pocket->getSelectedMeshes(), (std::vector<std::string>{solid->id, other->id}));
    EXPECT_EQ(solid->secondFaces, (std::vector<int>{4, 2, 4, 0}));
}

// The count shown to the user and the ids stored are different things: four meshes are picked and
// four ids kept, yet the count is 2, one for the model and one for the drawing.
TEST_F(PageChoose, WholeObjectChoiceCountsAModelOnceAndEachDrawingOnce)
{
    auto *pocket = addOperation<Pocket2DPath>();
    Mesh *root = addSolid(0.0f);
    // This flag on the parent marks its children as parts picked for one model, so the three parts
    // add one to the count and not three.
    root->pickChildren = true;
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        Mesh *part = scene->createCubeMesh(glm::vec3(0.0f), 1.0f, 1.0f, 1.0f);
        part->kind = MeshKind::FaceSelectable;
        root->add(part);
        ids.push_back(part->id);
    }
    Mesh *outline = addOutline({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
    ids.push_back(outline->id);

    area->sltStartChooseObj({}, chooserOf(pocket), 0);
    controller->selectMeshesByUuid(ids);
    // As the view tells of a pick.
    Sigs::instance()->selectMeshes(scene->selection);
    // Lets queued events run before the count is read, so that a delivery posted to the event loop
    // has arrived. The choice is still running at this point.
    QCoreApplication::processEvents();
    EXPECT_EQ(chooserOf(pocket)->chosenCount(), 2) << "the picks reach the chooser as they change";
    area->sltEndChooseObj(false);
    EXPECT_EQ(pocket->getSelectedMeshes(), ids);
    EXPECT_EQ(pocket->getSelectObjCount(), 2);
    EXPECT_EQ(chooserOf(pocket)->chosenCount(), 2);
}

TEST_F(PageChoose, ShowingTheChoiceAgainIsOnlyForContourRecords)
{
    auto *pocket = addOperation<Pocket2DPath>();
    // With -1 a pocket record starts no choice and selects nothing, so there is nothing to end
    // afterwards.
    area->sltStartChooseObj({}, chooserOf(pocket), -1);
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_TRUE(controller->selectedMeshes().empty());
}

TEST_F(PageChoose, HighlightOfAContourWithoutModelsSelectsTheMeshesOfItsFaces)
{
    auto *contour = addOperation<Contour3DPath>();
    Mesh *a = addSolid(0.0f);
    Mesh *b = addSolid(20.0f);
    // Just the face map is filled and the record's selected meshes stay empty, so both solids have
    // to be found through the keys of the map.
    contour->setStepMeshFaceSelectionMap({{a->id, {1}}, {b->id, {2, 6}}});
    area->sltActivePathMeshHighlight(contour);
    const std::vector<Mesh *> selected = controller->selectedMeshes();
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(b->selectedFaces, (std::vector<int>{2, 6}));
    // As at the start of a face choice, the last listed face is the picked one: 6 of {2, 6}.
    EXPECT_EQ(b->pickedFace, 6);
    EXPECT_EQ(area->highlightedPathId(), contour->getId());
    EXPECT_TRUE(scene->pickWholeMeshes) << "face picking only for the highlight";

    // The next highlight undoes this one first.
    area->sltActivePathMeshHighlight(nullptr);
    // Passing null puts the meshes back as they were: nothing selected, no faces listed, and -1
    // for no picked face.
    EXPECT_TRUE(controller->selectedMeshes().empty());
    EXPECT_TRUE(b->selectedFaces.empty());
    EXPECT_EQ(b->pickedFace, -1);
}

TEST_F(PageChoose, NoHighlightWhileAChoiceRuns)
{
    auto *pocket = addOperation<Pocket2DPath>();
    Mesh *outline = addOutline({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
    // Added before the choice starts, because addOperation rebuilds the cards and a choice ends
    // when its card goes.
    auto *other = addOperation<Pocket2DPath>();
    // This record does name a mesh, so the empty selection below is not for want of something to
    // highlight.
    other->setSelectedMeshes({outline->id});
    area->sltStartChooseObj({}, chooserOf(pocket), 0);
    area->sltActivePathMeshHighlight(other);
    EXPECT_TRUE(controller->selectedMeshes().empty());
    EXPECT_TRUE(area->highlightedPathId().empty());
}

TEST_F(PageChoose, ChoiceLocksTheEditActionsAndTellsWhetherEditingStays)
{
    // One round: an operation type in a project kind, and what the page should report when a
    // choice starts there.
    struct Case
    {
        int type;
        SchemeType kind;
        bool permitted;
        int tab;
    };
    // Permission depends on the operation and the project kind together: a 2D pocket keeps editing
    // under Scheme2DCNC but loses it under Scheme3DCNC.
    const Case cases[] = {
        {PathType::kPocket2D, Scheme2DCNC, true, 1},
        {PathType::kPocket3D, Scheme2DCNC, false, 1},
        {PathType::kRelief3D, Scheme3DRelief, true, 0},
        {PathType::kContour3D, Scheme3DRelief, false, 0},
        {PathType::kPocket2D, Scheme3DCNC, false, 1},
    };
    for (const Case &c : cases) {
        // Emptied for each round, so that the start of the choice is entry 0 and its end is entry
        // 1.
        locks.clear();
        manager->projectData().emSchemeType = c.kind;
        // The type is known only at run time here, so addOperation, which takes it as a template
        // argument, cannot be used and its steps are repeated.
        Paths *record = Paths::createForType(c.type).release();
        ProjectData &pd = manager->projectData();
        const int face = pd.emCurMachiningAngle;
        if (!pd.designItems[face])
            pd.designItems[face] = std::make_unique<DesignItem>();
        QList<Paths *> list = pd.designItems[face]->getPathList();
        list << record;
        pd.designItems[face]->setPathList(list);
        area->pathControl()->rebuildPathCards();

        area->sltStartChooseObj({}, chooserOf(record), 0);
        ASSERT_EQ(locks.size(), 1u) << c.type;
        EXPECT_TRUE(locks[0].locked);
        EXPECT_EQ(locks[0].permitted, c.permitted) << c.type;
        // The tab tells where editing goes on, so it is not compared in the rows that forbid
        // editing.
        if (c.permitted) {
            EXPECT_EQ(locks[0].tab, c.tab) << c.type;
        }
        EXPECT_TRUE(area->isMenuLocked());
        for (QAction *action : area->actions()) {
            if (action->objectName() == QLatin1String("actionDelete")) {
                EXPECT_FALSE(action->isEnabled());
            }
        }
        area->sltEndChooseObj(false);
        EXPECT_FALSE(area->isMenuLocked());
        ASSERT_EQ(locks.size(), 2u);
        EXPECT_FALSE(locks[1].locked);
    }
}

TEST_F(PageChoose, TurningTheMenuOnEndsAChoiceStillRunningAndOffKeepsTheLock)
{
    // A loose chooser has no pop-up; a card's chooser sits in the card's open pop-up.
    enum class Chooser { LooseRunning, LooseEnded, InOpenPopup };
    // lockedAfter is the lock expected once sltEnableMenuList has been called with enable.
    struct Case
    {
        Chooser chooser;
        bool enable;
        bool lockedAfter;
    };
    // Of the four, just the first row unlocks: the menu is turned on while a chooser without a
    // pop-up is still running. Turning it off, a chooser already ended, or an open pop-up leaves
    // the lock as it was.
    const Case cases[] = {
        {Chooser::LooseRunning, true, false},
        {Chooser::LooseRunning, false, true},
        {Chooser::LooseEnded, true, true},
        {Chooser::InOpenPopup, true, true},
    };
    manager->projectData().emSchemeType = Scheme2DCNC;
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.chooser));
        ChooseObjBtnWgt loose;
        ChooseObjBtnWgt *chooser = &loose;
        if (c.chooser == Chooser::InOpenPopup) {
            chooser = chooserOf(addOperation<Pocket2DPath>());
            ASSERT_NE(chooser, nullptr);
            chooser->startChoose();
        } else if (c.chooser == Chooser::LooseRunning) {
            loose.startChooseAs(0);
        }
        // Starting a card's chooser has already started the page's choice and set the lock. A
        // loose chooser is not wired to the page, so its choice is started here by hand.
        if (!area->isMenuLocked())
            area->sltStartChooseObj({}, chooser, 0);
        ASSERT_TRUE(area->isMenuLocked());
        locks.clear();
        area->sltEnableMenuList(c.enable);
        EXPECT_EQ(area->isMenuLocked(), c.lockedAfter) << c.enable;
        // A lock that stays is not reported again, so an empty list goes with a menu still locked.
        EXPECT_EQ(locks.empty(), c.lockedAfter) << c.enable;
        // Brings the page back to an unlocked menu whatever the row left behind. The loose chooser
        // is destroyed at the end of this round, so its choice must be over by then.
        area->sltEndChooseObj(false);
        area->cancelChooseObj();
        area->sltEnableMenuList(true);
        ASSERT_FALSE(area->isMenuLocked());
    }
}

TEST_F(PageChoose, TheMenuComesBackWithAllItsButtons)
{
    // A child of the page, which finds it there and deletes it along with itself.
    auto *menu = new MenuListWidget(area.get());
    // Disables the buttons one by one. In Qt, enabling the parent does not bring back a child that
    // was disabled explicitly, so the page has to enable the buttons themselves too.
    menu->setAllMenuButtonsEnabled(false);
    area->sltEnableMenuList(false);
    area->sltEnableMenuList(true);
    EXPECT_TRUE(menu->isEnabled());
    for (QAbstractButton *button : menu->findChildren<QAbstractButton *>())
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();
}

TEST_F(PageChoose, ClearEmptiesTheFacesAndTheChooser)
{
    auto *pocket = addOperation<Pocket3DPath>();
    Mesh *solid = addSolid(0.0f);
    pocket->setStepMeshFaceSelectionMap({{solid->id, {3}}});
    pocket->setSelectedMeshes({solid->id});
    pocket->setSelectObjCount(1);
    // The card was built when the record was still empty, so it is built again from the filled
    // one.
    area->pathControl()->rebuildPathCards();
    area->sltStartChooseObj({solid->id}, chooserOf(pocket), 1);
    // Clearing also ends the choice and releases the menus, with no call of sltEndChooseObj after
    // it.
    area->sltClearChooseObj();
    EXPECT_TRUE(pocket->getStepMeshFaceSelectionMap().empty());
    EXPECT_TRUE(pocket->getSelectedMeshes().empty());
    EXPECT_EQ(chooserOf(pocket)->chosenCount(), 0);
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_FALSE(area->isMenuLocked());
}

TEST_F(PageChoose, CancelEndsTheChoiceAndAClosedProjectLeavesNoneRunning)
{
    auto *pocket = addOperation<Pocket2DPath>();
    Mesh *outline = addOutline({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
    ChooseObjBtnWgt *chooser = chooserOf(pocket);
    // Started through the card's chooser, which sets the page's choice going without a direct call
    // of the slot.
    chooser->startChoose();
    ASSERT_TRUE(area->isChoosingObj());
    controller->selectMeshesByUuid({outline->id});
    area->cancelChooseObj();
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_FALSE(area->isMenuLocked());
    EXPECT_TRUE(chooser->isChooseEnded());
    // What was picked before the cancel is what the operation keeps.
    EXPECT_EQ(pocket->getSelectedMeshes(), (std::vector<std::string>{outline->id}));
    area->cancelChooseObj(); // none running: nothing happens
    EXPECT_FALSE(area->isMenuLocked());
}

TEST_F(PageChoose, FaceChoiceOfAContourCountsItsFacesNotItsModels)
{
    auto *contour = addOperation<Contour3DPath>();
    Mesh *a = addSolid(0.0f);
    Mesh *b = addSolid(20.0f);
    ChooseObjBtnWgt *chooser = chooserOf(contour);
    area->sltStartChooseObj({}, chooser, 1);
    // The start of the choice already writes the mode into the record, before anything is picked.
    EXPECT_EQ(contour->getChooseType(), 1);
    EXPECT_FALSE(contour->selectModel);
    controller->selectMeshesByUuid({a->id, b->id});
    a->selectedFaces = {1, 2};
    b->selectedFaces = {3};
    area->sltEndChooseObj(false);
    // Two faces of the first solid and one of the second make 3, although just two models are
    // involved.
    EXPECT_EQ(chooser->chosenCount(), 3);
    EXPECT_EQ(contour->getStepMeshFaceSelectionMap().size(), 2u);
}

TEST_F(PageChoose, TwoDFeatureChoosersPickWholeGroupsUntilTheChoiceEnds)
{
    // Pairs the chooser's mode with the candidate kind the controller should hold during the
    // choice. Mode 1 is the contrast: it leaves the kind at 0.
    const struct
    {
        int chooseMode;
        int candidates;
    } cases[] = {{12, 2}, {13, 1}, {14, 1}, {1, 0}};
    for (const auto &c : cases) {
        auto *pocket = addOperation<Pocket2DPath>();
        ChooseObjBtnWgt *chooser = chooserOf(pocket);
        // Set before the start, because the start of the choice takes the candidate kind from the
        // chooser's mode.
        chooser->setChooseMode(c.chooseMode);
        area->sltStartChooseObj({}, chooser, 0);
        EXPECT_EQ(controller->choice().chooseCandidateKind, c.candidates) << c.chooseMode;
        area->sltEndChooseObj(false);
        // A kind left over would go on shaping picks made outside the choice, so the end puts it
        // back to 0.
        EXPECT_EQ(controller->choice().chooseCandidateKind, 0) << c.chooseMode;
    }
}

TEST_F(PageChoose, AStepPageKeepsItsOwnLockWhenTheChoiceEnds)
{
    bool stepPermits = false;
    // Holds stepPermits by reference, so changing the variable later changes what the step answers
    // at the next choice.
    area->schemeStepChoice = [&] {
        CutterPathDesignArea::SchemeStepChoice step;
        step.onStep = true;
        step.permitsEditing = stepPermits;
        step.operationType = PathType::kPocket2D;
        return step;
    };
    auto *pocket = addOperation<Pocket2DPath>();
    area->sltStartChooseObj({}, chooserOf(pocket), 0);
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_FALSE(locks[0].permitted) << "the step forbids editing, whatever the record";
    area->sltEndChooseObj(false);
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_TRUE(locks[1].locked) << "the step page keeps the menu as it allows";
    // The two answers differ on purpose: the choice's own lock is gone, while the callback has
    // just reported the lock of the step page, which still forbids editing.
    EXPECT_FALSE(area->isMenuLocked());
    for (QAction *action : area->actions()) {
        if (action->objectName() == QLatin1String("actionUndo")) {
            EXPECT_FALSE(action->isEnabled());
        }
    }
    stepPermits = true;
    area->sltStartChooseObj({}, chooserOf(pocket), 0);
    ASSERT_EQ(locks.size(), 3u);
    EXPECT_TRUE(locks[2].permitted);
    // The tab follows the operation type the step names; a 2D pocket gives 1.
    EXPECT_EQ(locks[2].tab, 1);
    area->sltEndChooseObj(false);
}

TEST_F(PageChoose, APressOnAnotherCardsControlEndsTheChoiceButNotOneInItsOwnRow)
{
    auto *first = addOperation<Pocket2DPath>();
    auto *second = addOperation<Pocket2DPath>();
    area->pathControl()->rebuildPathCards();
    ChooseObjBtnWgt *chooser = chooserOf(first);
    area->sltStartChooseObj({}, chooser, 0);
    ASSERT_TRUE(area->isChoosingObj());
    // Its own button, the page itself and a label of the list are no reason to stop.
    EXPECT_FALSE(area->choicePressEndsChoice(chooser->findChild<QPushButton *>("btnChooseObj")));
    EXPECT_FALSE(area->choicePressEndsChoice(area.get()));
    EXPECT_FALSE(area->choicePressEndsChoice(area->pathControl()));
    EXPECT_TRUE(area->isChoosingObj());

    KnifePathDragWdg *other = area->pathControl()->findPathCard(second->getId());
    // The call does more than answer: when it returns true it has already ended the choice and
    // released the menus.
    EXPECT_TRUE(area->choicePressEndsChoice(other->findChild<QPushButton *>("btnApplyPath")));
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_FALSE(area->isMenuLocked());
    // With no choice running a press is only a press.
    EXPECT_FALSE(area->choicePressEndsChoice(other->findChild<QPushButton *>("btnApplyPath")));
}

TEST_F(PageChoose, PicksGoToTheSchemePageWhileTheListIsNotShown)
{
    auto *pocket = addOperation<Pocket2DPath>();
    Mesh *outline = addOutline({{0, 0}, {30, 0}, {30, 20}, {0, 20}});
    struct Delivery
    {
        std::vector<std::string> ids;
        int count;
        bool end;
        bool noChooser;
    };
    std::vector<Delivery> page;
    // Stands in for the scheme page and records each delivery made to it.
    area->schemePageChosenObjects = [&](const std::vector<std::string> &ids, int count, bool end,
                                        bool noChooser) {
        page.push_back({ids, count, end, noChooser});
    };
    area->sltStartChooseObj({}, chooserOf(pocket), 0);
    // The list shown: the card takes the picks, the scheme page nothing.
    area->deliverChosenObjects({outline->id}, 1, false);
    EXPECT_TRUE(page.empty());
    // Leaves the card list while the choice is running, so the final delivery has to go to the
    // scheme page instead of the card.
    area->findChild<QStackedWidget *>("stackedSidePanel")->setCurrentIndex(1);
    area->sltEndChooseObj(false);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_TRUE(page[0].end);
    EXPECT_TRUE(page[0].noChooser) << "the chooser is forgotten once the choice ends";
}

TEST_F(PageChoose, AChoiceWhoseCardGoesEndsWithIt)
{
    auto *pocket = addOperation<Pocket3DPath>();
    // A face choice, so that besides the lock the view's face picking has to be undone as well.
    area->sltStartChooseObj({}, chooserOf(pocket), 1);
    ASSERT_TRUE(area->isMenuLocked());
    ASSERT_FALSE(scene->pickWholeMeshes);
    // The list is rebuilt (another face, say) while the choice runs.
    area->pathControl()->clearPathCards();
    // Objects given to deleteLater are destroyed when their DeferredDelete events are delivered.
    // No event loop runs here to do that, so the events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_FALSE(area->isMenuLocked()) << "the menus stayed locked with no way to unlock them";
    EXPECT_TRUE(scene->pickWholeMeshes);
}

TEST_F(PageChoose, OnlyNewOpenAndSaveCountAsProjectShortcuts)
{
    // The modifiers must match exactly: Shift may join Ctrl for S but not for N or O, and Alt
    // rules out even S.
    const struct
    {
        int key;
        Qt::KeyboardModifiers mods;
        bool project;
    } cases[] = {
        {Qt::Key_N, Qt::ControlModifier, true},
        {Qt::Key_O, Qt::ControlModifier, true},
        {Qt::Key_S, Qt::ControlModifier, true},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, true},
        {Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier, false},
        {Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::Key_S, Qt::NoModifier, false},
        {Qt::Key_Z, Qt::ControlModifier, false},
    };
    for (const auto &c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(CutterPathDesignArea::isProjectShortcut(event), c.project)
            << c.key << " " << int(c.mods);
    }
}

// The main window's New, Open and Save run on the window's shortcuts, which the page's
// application-wide filter sees first: they end a choice under way.
TEST_F(PageChoose, SaveShortcutEndsTheChoiceAndCtrlShiftNDoesNot)
{
    auto *pocket = addOperation<Pocket2DPath>();
    area->show();
    area->setEventFilterActive(true);
    area->sltStartChooseObj({}, chooserOf(pocket), 0);
    ASSERT_TRUE(area->isChoosingObj());
    // Qt sends a ShortcutOverride before it matches a key press against shortcuts, so the page can
    // react ahead of the window's own action. Ctrl+Shift+N goes first, as the choice must survive
    // it.
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // Sent to the list and not to the page, to show that the filter sees events of other widgets.
    QCoreApplication::sendEvent(area->pathControl(), &other);
    EXPECT_TRUE(area->isChoosingObj());
    QKeyEvent save(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(area->pathControl(), &save);
    EXPECT_FALSE(area->isChoosingObj());
    EXPECT_FALSE(area->isMenuLocked());
    area->setEventFilterActive(false);
}

TEST_F(PageChoose, TheToolMenuIsOutOfReachWhileChoosingButForTheObjectListWhereEditingStays)
{
    auto *menu = new MenuListWidget(area.get());
    QWidget *objectButton = menu->findChild<QWidget *>(QStringLiteral("MenuBtn_Object"));
    QWidget *moveButton = menu->findChild<QWidget *>(QStringLiteral("MenuBtn_Move"));
    ASSERT_NE(objectButton, nullptr);
    ASSERT_NE(moveButton, nullptr);
    EXPECT_FALSE(area->choicePressSwallowed(moveButton)) << "no choice, no guard";

    // A 2D pocket in a 2D milling project: editing stays permitted.
    manager->projectData().emSchemeType = Scheme2DCNC;
    auto *pocket = addOperation<Pocket2DPath>();
    area->sltStartChooseObj({}, chooserOf(pocket), 0);
    ASSERT_TRUE(area->isEditDuringChoice());
    // Where editing stays, the object-list button alone gets through: a press on another button or
    // on the menu's own surface is swallowed.
    EXPECT_TRUE(area->choicePressSwallowed(moveButton));
    EXPECT_TRUE(area->choicePressSwallowed(menu));
    EXPECT_FALSE(area->choicePressSwallowed(objectButton));
    EXPECT_TRUE(area->isInEditDialog(objectButton));
    EXPECT_FALSE(area->choicePressSwallowed(area->pathControl())) << "not on the menu";
    area->sltEndChooseObj(false);

    // A 3D pocket keeps editing out: the object-list button is out of reach too.
    auto *pocket3D = addOperation<Pocket3DPath>();
    area->sltStartChooseObj({}, chooserOf(pocket3D), 0);
    ASSERT_FALSE(area->isEditDuringChoice());
    EXPECT_TRUE(area->choicePressSwallowed(objectButton));
    // The same button counts as part of the edit dialogs only while the running choice permits
    // editing.
    EXPECT_FALSE(area->isInEditDialog(objectButton));
    area->sltEndChooseObj(false);
    EXPECT_FALSE(area->choicePressSwallowed(moveButton));
}

// The edit dialogs float over the view; a press elsewhere closes them, keeping the object list
// for a press on an object chooser, and leaving them open for a board's alignment controls.
TEST_F(PageChoose, APressOutsideTheViewClosesTheEditDialogs)
{
    auto *pocket = addOperation<Pocket2DPath>();
    // In an open project: the page shown without one hides its side panel.
    manager->setProjectOpen(true);
    // Closes the project again even when an ASSERT below leaves the test early.
    const auto leaveOpen = qScopeGuard([this] { manager->setProjectOpen(false); });
    area->resize(1200, 800);
    area->show();
    // Lets the shown page be laid out, since the global points below are worked out from the
    // widgets' real geometry.
    QCoreApplication::processEvents();
    QWidget *column = area->findChild<QWidget *>(QStringLiteral("widget3"));
    ASSERT_NE(column, nullptr);
    // Written by the page when a press closes the dialogs. It starts as true so that the false
    // expected after the press on the list must have come from the call.
    bool keep = true;
    EXPECT_FALSE(
        area->pressClosesEditDialogs(column, column->mapToGlobal(column->rect().center()), keep));

    QWidget *list = area->pathControl();
    const QPoint onList = list->mapToGlobal(list->rect().center());
    EXPECT_TRUE(area->pressClosesEditDialogs(list, onList, keep));
    EXPECT_FALSE(keep);
    EXPECT_TRUE(area->pressClosesEditDialogs(chooserOf(pocket), onList, keep));
    EXPECT_TRUE(keep) << "a chooser keeps the object list open";

    auto *boardControl = new QPushButton(list);
    boardControl->setObjectName(QStringLiteral("btnMoveTopObjects"));
    // Outside a board project this button is like the rest of the list and closes the dialogs; the
    // same press under SchemePCB leaves them open.
    EXPECT_TRUE(area->pressClosesEditDialogs(boardControl, onList, keep));
    manager->projectData().emSchemeType = SchemePCB;
    EXPECT_FALSE(area->pressClosesEditDialogs(boardControl, onList, keep));

    // Through the application-wide filter, as the user presses.
    std::vector<bool> closed;
    area->closeEditDialogs = [&closed](bool keepObjects) { closed.push_back(keepObjects); };
    area->setEventFilterActive(true);
    // The press below is routed by position, so a widget of the application really has to lie at
    // that point.
    ASSERT_NE(QApplication::widgetAt(onList), nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, area->mapFromGlobal(onList), onList, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sent to the native window, from which Qt passes the press on to the widget under it. A
    // filter on the whole application meets both deliveries, yet the dialogs must be closed a
    // single time.
    QCoreApplication::sendEvent(area->windowHandle(), &press);
    EXPECT_EQ(closed, std::vector<bool>{false}) << "once for the press";
    area->setEventFilterActive(false);
}

} // namespace
} // namespace controllertest
