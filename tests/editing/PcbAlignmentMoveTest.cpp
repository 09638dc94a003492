// The work area's move tool lent to a board's alignment moves: opened a turn after the
// request, marked with the move it serves, closed when that move ends, and ending the move
// when the user closes it; its dialog kept out of sight while the board is moved in the view.

#include "ControllerFixture.h"

#include <project/ProjectManager.h>
#include <support/BoardLayers.h>

#include <editing/EditDialogHost.h>
#include <editing/MoveDlg.h>
#include <editing/ObjectDlg.h>
#include <editing/internal/MirrorDlg.h>

#include <operations/KnifePathControl.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PcbProjectState.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Sigs.h>
#include <render/view/MainWidget.h>
#include <widgets/MenuListWidget.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBAlignmentController.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/board/PCBSchemePages.h>
#include <workarea/board/PCBRegistrationPinMeshes.h>
#include <workarea/board/PCBWorkflowController.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

namespace controllertest {
namespace {

class PcbAlignmentMove : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        controller->viewApplication = nullptr;
        ProjectData &project = manager->projectData();
        project.emSchemeType = SchemePCB;
        project.bCurSchemeWidget = true;
        project.pcbProject.boardMode = PcbBoardMode::DoubleSided;
        project.emCurMachiningAngle = 0;
        project.designItems[0] = std::make_unique<DesignItem>();
        area = std::make_unique<CutterPathDesignArea>(1.0);
        area->showWarning = [](const QString &, const QString &) {};
        area->resize(1200, 800);
        area->show();
        host = EditDialogHost::attach(*ProjectManager::instance(), area.get());
        panel = qobject_cast<QStackedWidget *>(area->sidePanel());
        ASSERT_NE(panel, nullptr);
        top = new PCBAlignmentWidget(*ProjectManager::instance(), 1);
        bottom = new PCBAlignmentWidget(*ProjectManager::instance(), 2);
        panel->addWidget(top);
        panel->addWidget(bottom);
        pcb = area->pcbBridge().pcbWorkflowController();
        ASSERT_NE(pcb, nullptr);
        ASSERT_EQ(area->pcbBridge().pcbWorkflow(), static_cast<PcbWorkflowHooks *>(pcb));
    }
    void TearDown() override
    {
        area.reset();
        ControllerTest::TearDown();
    }
    int target() const
    {
        return host->moveDialog()->property(PcbPageBridge::kPcbMoveTarget).toInt();
    }
    bool moveOpen() const { return host->moveDialog()->isVisible(); }
    // The deferred opening of the move tool.
    static void nextTurn() { QCoreApplication::processEvents(); }
    // One board layer of the side, made of the mesh.
    static void addLayer(PcbSourceSide side, Mesh *mesh, int id)
    {
        fenrik::test::addBoardLayer(side, {mesh->id}, id);
    }

    std::unique_ptr<CutterPathDesignArea> area;
    EditDialogHost *host = nullptr;
    QStackedWidget *panel = nullptr;
    PCBAlignmentWidget *top = nullptr;
    PCBAlignmentWidget *bottom = nullptr;
    PCBWorkflowController *pcb = nullptr;
};

TEST_F(PcbAlignmentMove, TheTopObjectsMoveOpensTheMoveToolAndEndsWhenItCloses)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, topPad, 311);
    addLayer(PcbSourceSide::Bottom, bottomPad, 312);
    scene->selectMeshes({bottomPad}, true);
    panel->setCurrentWidget(top);
    auto *menuMirror = host->menu()->findChild<QAbstractButton *>("MenuBtn_Mirror");
    ASSERT_NE(menuMirror, nullptr);
    EXPECT_FALSE(menuMirror->isEnabled()) << "the Top page gates the menu";

    top->findChild<QPushButton *>("btnMoveTopObjects")->click();
    EXPECT_TRUE(pcb->isTopMoveActive());
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{topPad}) << "the move takes the Top side";
    EXPECT_FALSE(moveOpen()) << "not before the menu has settled";
    nextTurn();
    ASSERT_TRUE(moveOpen());
    EXPECT_EQ(target(), 2);
    EXPECT_FALSE(
        host->moveDialog()->findChild<QWidget *>("widget3D")->isVisibleTo(host->moveDialog()))
        << "moves on an alignment page keep to the board's plane";

    // The user closes the dialog: the move ends and the page's button goes off.
    host->moveDialog()->sltCloseWindow();
    EXPECT_EQ(target(), 0);
    EXPECT_FALSE(pcb->isTopMoveActive());
    EXPECT_FALSE(top->isMoveTopObjectsChecked());

    // A selection that empties during the move ends it too.
    top->findChild<QPushButton *>("btnMoveTopObjects")->click();
    nextTurn();
    ASSERT_EQ(target(), 2);
    scene->selection.clear();
    Sigs::instance()->selectionCleared({});
    EXPECT_FALSE(pcb->isTopMoveActive());
    EXPECT_FALSE(top->isMoveTopObjectsChecked());
    EXPECT_FALSE(moveOpen());

    // Changed board data applies the page's rules again.
    auto *scale = host->menu()->findChild<QAbstractButton *>("MenuBtn_Scale");
    ASSERT_NE(scale, nullptr);
    scale->setEnabled(true);
    emit pcb->sigMappingValidityChanged();
    EXPECT_FALSE(scale->isEnabled());

    // Leaving the board's pages gives the menu its own states back, also for the pages of
    // the operations that share the panel.
    panel->setCurrentWidget(panel->findChild<QWidget *>("wgtPathDialogHost"));
    EXPECT_TRUE(menuMirror->isEnabled());
    panel->setCurrentWidget(top);
    EXPECT_FALSE(menuMirror->isEnabled());
    panel->setCurrentWidget(area->pathControl());
    EXPECT_TRUE(menuMirror->isEnabled());
}

TEST_F(PcbAlignmentMove, AnEndingMoveClosesOnlyTheDialogItHad)
{
    addLayer(PcbSourceSide::Top, addBox({40, 20, 0}, {10, 6, 1}), 313);
    panel->setCurrentWidget(top);
    top->findChild<QPushButton *>("btnMoveTopObjects")->click();
    nextTurn();
    ASSERT_TRUE(moveOpen());
    EXPECT_EQ(target(), 2);
    // Another move's end leaves it open.
    area->pcbBridge().endPcbMoveTarget(1);
    area->pcbBridge().endPcbMoveTarget(3);
    EXPECT_TRUE(moveOpen());
    EXPECT_EQ(target(), 2);
    pcb->exitTopObjectsMoveMode();
    EXPECT_FALSE(moveOpen());
    EXPECT_EQ(target(), 0);

    // A centre alignment that is not running opens nothing.
    area->pcbBridge().openMoveToolForPcb(3);
    nextTurn();
    EXPECT_FALSE(moveOpen());
}

// The move mode ("W") in a board project: the set-up page leaves it to the user, an
// alignment page starts its move, any other scheme page and a read-only document leave the
// mode and the cursor as they are.
TEST_F(PcbAlignmentMove, TheMoveModeKeyFollowsTheBoardPage)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, topPad, 321);
    auto *setUp = new QWidget;
    setUp->setObjectName("pageSchemeSetUp");
    auto *steps = new QWidget;
    steps->setObjectName("pageSchemeSteps");
    panel->addWidget(setUp);
    panel->addWidget(steps);
    auto *move = area->findChild<QAction *>("actionMove");
    auto *select = area->findChild<QAction *>("actionSelect");
    ASSERT_TRUE(move && select);
    auto pressMove = [&](QWidget *page) {
        select->trigger();
        panel->setCurrentWidget(page);
        move->setEnabled(true);
        move->trigger();
    };

    struct Case
    {
        const char *what;
        QWidget *page;
        bool readOnly;
        bool moves;
        bool topMove;
    };
    const Case cases[] = {
        {"a step page", steps, false, false, false},
        {"the set-up page", setUp, false, true, false},
        {"the Top page", top, false, true, true},
        {"the Top page of a read-only document", top, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        manager->projectData().pcbProject.preservedNewerSchema = c.readOnly;
        pressMove(c.page);
        // Without the view's application the mode shows only in the cursor.
        if (!c.moves) {
            EXPECT_FALSE(move->isChecked());
        }
        EXPECT_EQ(QApplication::overrideCursor() != nullptr, c.moves);
        EXPECT_EQ(pcb->isTopMoveActive(), c.topMove);
        if (c.topMove) {
            EXPECT_EQ(scene->selection, std::vector<Mesh *>{topPad});
            EXPECT_TRUE(top->isMoveTopObjectsChecked());
        }
        pcb->exitTopObjectsMoveMode();
    }
    select->trigger();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The user's clicks on the tool menu over the alignment pages: the move button starts the
// page's move (or keeps the running top-objects move), the mirror serves only the Bottom
// page, a read-only document opens neither, and any other button ends the pin placement.
TEST_F(PcbAlignmentMove, TheToolMenuFollowsTheAlignmentPage)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, topPad, 331);
    addLayer(PcbSourceSide::Bottom, bottomPad, 332);
    constexpr int kMoveId = 4;
    constexpr int kMirrorId = 9;

    panel->setCurrentWidget(top);
    host->sltMenubuttonClickedById(kMoveId, {});
    ASSERT_TRUE(moveOpen());
    EXPECT_TRUE(pcb->isTopMoveActive()) << "the Top page's move is the top-objects move";
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{topPad});
    EXPECT_EQ(target(), 2);
    // Clicked again while it runs: the move goes on with its objects.
    scene->selection.clear();
    host->sltMenubuttonClickedById(kMoveId, {});
    EXPECT_TRUE(moveOpen());
    EXPECT_TRUE(pcb->isTopMoveActive());
    EXPECT_EQ(target(), 2);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{topPad});
    host->moveDialog()->sltCloseWindow();
    EXPECT_FALSE(pcb->isTopMoveActive()) << "closing the dialog ends the move it started";

    host->sltMenubuttonClickedById(kMirrorId, {});
    EXPECT_FALSE(host->mirrorDialog()->isVisible()) << "no mirror on the Top page";

    panel->setCurrentWidget(bottom);
    host->sltMenubuttonClickedById(kMirrorId, {});
    EXPECT_TRUE(host->mirrorDialog()->isVisible());
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{bottomPad}) << "the Bottom side mirrors";
    host->closeEditDialogs();

    manager->projectData().pcbProject.preservedNewerSchema = true;
    for (int id : {kMoveId, kMirrorId}) {
        SCOPED_TRACE(id);
        host->sltMenubuttonClickedById(id, {});
        EXPECT_FALSE(moveOpen());
        EXPECT_FALSE(host->mirrorDialog()->isVisible());
    }
    manager->projectData().pcbProject.preservedNewerSchema = false;

    panel->setCurrentWidget(top);
    // Laid out on the stock as entering the page does.
    pcb->alignmentController()->refreshRegistrationPins();
    ASSERT_TRUE(pcb->alignmentController()->beginRegistrationPinPlacement());
    nextTurn();
    ASSERT_EQ(pcb->capturedMoveDialog(), host->moveDialog())
        << "the workflow's own opening keeps its pin placement";
    EXPECT_TRUE(pcb->alignmentController()->isRegistrationPinPlacementActive());
    host->sltMenubuttonClickedById(1, {});
    EXPECT_FALSE(pcb->alignmentController()->isRegistrationPinPlacementActive());
    EXPECT_EQ(pcb->capturedMoveDialog(), nullptr);
    EXPECT_FALSE(moveOpen());
}

// The Top page's pin button drives the registration-pin placement and follows it.
TEST_F(PcbAlignmentMove, ThePinButtonPlacesRegistrationPins)
{
    panel->setCurrentWidget(top);
    auto *pins = top->findChild<QPushButton *>("btnPickRegistrationPinPosition");
    ASSERT_NE(pins, nullptr);
    PCBAlignmentController *alignment = pcb->alignmentController();
    // Laid out on the stock as entering the page does: the button is there for pins that are on.
    alignment->refreshRegistrationPins();
    ASSERT_TRUE(pins->isEnabled());

    auto *moveButton = host->menu()->findChild<QAbstractButton *>("MenuBtn_Move");
    ASSERT_NE(moveButton, nullptr);
    pins->click();
    EXPECT_TRUE(alignment->isRegistrationPinPlacementActive());
    nextTurn();
    // The pin is dragged in the view: the move tool is on, its dialog out of sight.
    EXPECT_EQ(pcb->capturedMoveDialog(), host->moveDialog());
    EXPECT_FALSE(moveOpen());
    EXPECT_TRUE(moveButton->isChecked());
    // The opened tool holds the left pin, alone, for the drag.
    Mesh *left = pcbpins::previewPin(scene, 0);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{left});
    EXPECT_TRUE(left->pickable);
    pins->click();
    EXPECT_FALSE(alignment->isRegistrationPinPlacementActive());
    EXPECT_FALSE(moveOpen());
    EXPECT_EQ(pcb->capturedMoveDialog(), nullptr);
    EXPECT_FALSE(moveButton->isChecked()) << "the move tool went with the placement";

    // Let go after a drag: the pins are placed there and the tool closes.
    pins->click();
    nextTurn();
    ASSERT_EQ(pcb->capturedMoveDialog(), host->moveDialog());
    const double before = manager->projectData().pcbProject.registrationPins.positions.value(0).x;
    left->updateMatrixWorld();
    left->setMatrix(
        glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, 0.0f, 0.0f)) * left->worldMatrix, true);
    pcb->onObjectsMoved();
    EXPECT_FALSE(alignment->isRegistrationPinPlacementActive());
    EXPECT_FALSE(pins->isChecked());
    EXPECT_NEAR(manager->projectData().pcbProject.registrationPins.positions.value(0).x,
                before + 3.0, 1e-4);
    EXPECT_EQ(pcb->capturedMoveDialog(), nullptr);
    EXPECT_FALSE(moveButton->isChecked());

    // The work area hidden meanwhile: the placement the hidden dialog served ends with it.
    pins->click();
    nextTurn();
    ASSERT_EQ(pcb->capturedMoveDialog(), host->moveDialog());
    area->hide();
    EXPECT_FALSE(alignment->isRegistrationPinPlacementActive());
    EXPECT_FALSE(pins->isChecked());
    EXPECT_EQ(pcb->capturedMoveDialog(), nullptr);
    area->show();

    // Escape in the work area ends the placement the hidden dialog served.
    pins->click();
    nextTurn();
    ASSERT_EQ(pcb->capturedMoveDialog(), host->moveDialog());
    QTest::keyClick(area->view(), Qt::Key_Escape);
    EXPECT_FALSE(alignment->isRegistrationPinPlacementActive());
    EXPECT_FALSE(pins->isChecked());
    EXPECT_EQ(pcb->capturedMoveDialog(), nullptr);
    EXPECT_FALSE(moveButton->isChecked());

    // Ended elsewhere (the move button starting the top-objects move): the button goes off.
    pins->click();
    ASSERT_TRUE(pins->isChecked());
    top->findChild<QPushButton *>("btnMoveTopObjects")->click();
    EXPECT_FALSE(alignment->isRegistrationPinPlacementActive());
    EXPECT_FALSE(pins->isChecked());
    pcb->exitTopObjectsMoveMode();

    manager->projectData().pcbProject.preservedNewerSchema = true;
    pins->click();
    EXPECT_FALSE(alignment->isRegistrationPinPlacementActive()) << "a read-only document";
    EXPECT_FALSE(pins->isChecked());
}

// The Bottom side is moved in the view: the move dialog the tool opens is hidden at once and
// the tool stays on, until Escape in the work area closes it for good.
TEST_F(PcbAlignmentMove, TheBottomPageMovesInTheViewWithTheMoveDialogHidden)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, topPad, 341);
    addLayer(PcbSourceSide::Bottom, bottomPad, 342);
    auto *moveButton = host->menu()->findChild<QAbstractButton *>("MenuBtn_Move");
    ASSERT_NE(moveButton, nullptr);
    panel->setCurrentWidget(bottom);
    moveButton->click();
    EXPECT_EQ(pcb->capturedMoveDialog(), host->moveDialog());
    EXPECT_FALSE(moveOpen());
    EXPECT_TRUE(moveButton->isChecked()) << "the move tool is on";
    EXPECT_EQ(scene->selection, std::vector<Mesh *>{bottomPad}) << "the Bottom side moves";
    // Changed board data keeps the Bottom page's move.
    emit pcb->sigMappingValidityChanged();
    nextTurn();
    EXPECT_EQ(pcb->capturedMoveDialog(), host->moveDialog());
    EXPECT_FALSE(moveOpen());

    // Escape in another window is none of its business.
    QWidget elsewhere;
    elsewhere.setFocusPolicy(Qt::StrongFocus);
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    elsewhere.setFocus();
    QTest::keyClick(&elsewhere, Qt::Key_Escape);
    EXPECT_EQ(pcb->capturedMoveDialog(), host->moveDialog());
    // In the work area the key is the cancel shortcut, which the dialogs' filters never see.
    QApplication::setActiveWindow(area.get());
    area->view()->setFocus();
    QTest::keyClick(area->view(), Qt::Key_Escape);
    EXPECT_EQ(pcb->capturedMoveDialog(), nullptr);
    EXPECT_FALSE(moveButton->isChecked()) << "closed, not only hidden";
    EXPECT_FALSE(moveOpen());

    // On the Top page without pin placement the dialog is the move.
    panel->setCurrentWidget(top);
    moveButton->click();
    EXPECT_TRUE(moveOpen());
    EXPECT_EQ(pcb->capturedMoveDialog(), nullptr);
    EXPECT_EQ(target(), 2);
}

// A taken-over move dialog is closed when the user turns to something else.
TEST_F(PcbAlignmentMove, AHiddenMoveDialogClosesWhenTheUserTurnsElsewhere)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, topPad, 351);
    addLayer(PcbSourceSide::Bottom, bottomPad, 352);
    auto *moveButton = host->menu()->findChild<QAbstractButton *>("MenuBtn_Move");
    auto *mirrorButton = host->menu()->findChild<QAbstractButton *>("MenuBtn_Mirror");
    ASSERT_TRUE(moveButton && mirrorButton);
    struct Case
    {
        const char *what;
        std::function<void()> turn;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"another page", [&] { panel->setCurrentWidget(top); }, [] {}},
        {"the pages hidden",
         [&] {
             panel->hide();
             panel->show();
         },
         [] {}},
        {"the work area hidden",
         [&] {
             area->hide();
             area->show();
         },
         [] {}},
        {"another tool's dialog", [&] { mirrorButton->click(); },
         [&] { EXPECT_TRUE(host->mirrorDialog()->isVisible()); }},
        {"a read-only document",
         [&] {
             manager->projectData().pcbProject.preservedNewerSchema = true;
             emit pcb->sigMappingValidityChanged();
             manager->projectData().pcbProject.preservedNewerSchema = false;
         },
         [&] {
             EXPECT_FALSE(moveButton->isEnabled());
             emit pcb->sigMappingValidityChanged();
         }},
        {"the centre alignment",
         [&] { bottom->findChild<QPushButton *>("btnCenterAlignBottom")->click(); },
         [&] {
             // Its own dialog shows: the alignment's steps are read in it.
             nextTurn();
             EXPECT_TRUE(moveOpen());
             EXPECT_EQ(target(), 3);
             EXPECT_EQ(pcb->capturedMoveDialog(), nullptr);
             pcb->endCenterAlignment();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        host->closeEditDialogs(false);
        panel->setCurrentWidget(bottom);
        moveButton->click();
        ASSERT_EQ(pcb->capturedMoveDialog(), host->moveDialog());
        c.turn();
        EXPECT_EQ(pcb->capturedMoveDialog(), nullptr);
        EXPECT_FALSE(moveButton->isChecked());
        c.check();
    }
}

// The workflow on its own, without the work area's menu gating behind it: the page's change,
// the workflow's reset and the end of the pin placement that was the reason each end the
// capture.
TEST_F(PcbAlignmentMove, APageChangeOrTheEndOfThePinPlacementEndsTheCapture)
{
    QWidget hostWidget;
    auto *pages = new QStackedWidget(&hostWidget);
    auto *ownTop = new PCBAlignmentWidget(*ProjectManager::instance(), 1);
    auto *ownBottom = new PCBAlignmentWidget(*ProjectManager::instance(), 2);
    pages->addWidget(ownTop);
    pages->addWidget(ownBottom);
    auto *dialog = new MoveDlg(&hostWidget);
    dialog->hide();
    QWidget ownView;
    PCBWorkflowController workflow(*ProjectManager::instance(), controller, pages, &hostWidget,
                                   &ownView);
    workflow.registerPage(ownTop);
    workflow.registerPage(ownBottom);
    hostWidget.show();

    pages->setCurrentWidget(ownBottom);
    dialog->show();
    ASSERT_EQ(workflow.capturedMoveDialog(), dialog);
    EXPECT_FALSE(dialog->isVisible());
    pages->setCurrentWidget(ownTop);
    EXPECT_EQ(workflow.capturedMoveDialog(), nullptr);
    // Leaving the board's pages ends it as well.
    pages->setCurrentWidget(ownBottom);
    dialog->show();
    ASSERT_EQ(workflow.capturedMoveDialog(), dialog);
    workflow.reset();
    EXPECT_EQ(workflow.capturedMoveDialog(), nullptr);
    pages->setCurrentWidget(ownTop);

    PCBAlignmentController *alignment = workflow.alignmentController();
    alignment->refreshRegistrationPins();
    ASSERT_TRUE(alignment->beginRegistrationPinPlacement());
    dialog->show();
    ASSERT_EQ(workflow.capturedMoveDialog(), dialog);
    alignment->finishRegistrationPinPlacement();
    EXPECT_EQ(workflow.capturedMoveDialog(), nullptr);
    EXPECT_FALSE(dialog->isVisible());
}

// Where the dialog is the move, its showing is left alone.
TEST_F(PcbAlignmentMove, TheMoveDialogShowsWhereTheBoardIsNotMovedInTheView)
{
    addLayer(PcbSourceSide::Top, addBox({40, 20, 0}, {10, 6, 1}), 361);
    addLayer(PcbSourceSide::Bottom, addBox({3, 5, 0}, {10, 6, 1}), 362);
    ProjectData &project = manager->projectData();
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        std::function<void()> restore;
    };
    const Case cases[] = {
        {"another kind of project", [&] { project.emSchemeType = Scheme2DCNC; },
         [&] { project.emSchemeType = SchemePCB; }},
        {"the board's pages not the shown part", [&] { project.bCurSchemeWidget = false; },
         [&] { project.bCurSchemeWidget = true; }},
        {"the page stack hidden", [&] { panel->hide(); }, [&] { panel->show(); }},
        {"the Top page without pin placement", [&] { panel->setCurrentWidget(top); }, [] {}},
        {"a centre alignment running",
         [&] { bottom->findChild<QPushButton *>("btnCenterAlignBottom")->click(); },
         [&] { pcb->endCenterAlignment(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        panel->setCurrentWidget(bottom);
        c.arrange();
        host->moveDialog()->show();
        EXPECT_TRUE(moveOpen());
        EXPECT_EQ(pcb->capturedMoveDialog(), nullptr);
        host->moveDialog()->hide();
        c.restore();
        nextTurn();
        host->closeEditDialogs(false);
    }
    // The same show on the Bottom page is taken over.
    panel->setCurrentWidget(bottom);
    host->moveDialog()->show();
    EXPECT_FALSE(moveOpen());
    EXPECT_EQ(pcb->capturedMoveDialog(), host->moveDialog());
}

// After the set-up page a board goes through its mapping and alignment pages, in order; the
// alignment pages gate the menu and their buttons are bound. Any other project has none.
TEST_F(PcbAlignmentMove, ABoardIsMappedAndAlignedOnItsPagesAfterTheSetUp)
{
    delete top;
    delete bottom;
    int backs = 0;
    const auto back = [&backs] { ++backs; };
    manager->projectData().emSchemeType = Scheme2DCNC;
    EXPECT_FALSE(area->pcbBridge().showPcbSchemePages(nullptr, back));
    manager->projectData().emSchemeType = SchemePCB;
    manager->projectData().designItems[0]->setUuid(scene->currentAxisNode()->id);
    addLayer(PcbSourceSide::Top, addBox({40, 20, 0}, {10, 6, 1}), 321);
    addLayer(PcbSourceSide::Bottom, addBox({3, 5, 0}, {10, 6, 1}), 322);
    manager->projectData().pcbProject.refreshBoardMode();
    auto *setUp = new QWidget;
    panel->addWidget(setUp);
    ASSERT_TRUE(area->pcbBridge().showPcbSchemePages(setUp, back));
    EXPECT_EQ(panel->currentWidget(), pcb->mappingPanel());
    auto click = [&](const char *name) {
        auto *button = panel->currentWidget()->findChild<QPushButton *>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    };
    click("btnPcbPageNext");
    auto *shownTop = qobject_cast<PCBAlignmentWidget *>(panel->currentWidget());
    ASSERT_NE(shownTop, nullptr);
    EXPECT_EQ(shownTop->pageKind(), 1);
    auto *mirror = host->menu()->findChild<QAbstractButton *>("MenuBtn_Mirror");
    EXPECT_FALSE(mirror->isEnabled()) << "the Top page gates the menu";
    // Its buttons work: the page was bound to the workflow.
    click("btnMoveTopObjects");
    EXPECT_TRUE(pcb->isTopMoveActive());
    pcb->exitTopObjectsMoveMode();

    click("btnAlignmentNext");
    EXPECT_EQ(pcbAlignmentPageMode(panel->currentWidget()), 2);
    EXPECT_TRUE(mirror->isEnabled()) << "the Bottom page mirrors";
    click("btnAlignmentPrevious");
    EXPECT_EQ(panel->currentWidget(), shownTop);
    click("btnAlignmentPrevious");
    EXPECT_EQ(panel->currentWidget(), pcb->mappingPanel());
    click("btnPcbPagePrevious");
    EXPECT_EQ(backs, 1);

    // Shown again: the same pages, from the mapping page.
    const int pages = panel->count();
    ASSERT_TRUE(area->pcbBridge().showPcbSchemePages(setUp, back));
    EXPECT_EQ(panel->count(), pages);
    EXPECT_EQ(panel->currentWidget(), pcb->mappingPanel());
}

TEST_F(PcbAlignmentMove, ACentreAlignmentRunsInTheMoveDialogsCentreMode)
{
    Mesh *topPad = addBox({40, 20, 0}, {10, 6, 1});
    Mesh *bottomPad = addBox({3, 5, 0}, {10, 6, 1});
    addLayer(PcbSourceSide::Top, topPad, 301);
    addLayer(PcbSourceSide::Bottom, bottomPad, 302);
    panel->setCurrentWidget(bottom);
    bottom->findChild<QPushButton *>("btnCenterAlignBottom")->click();
    ASSERT_TRUE(pcb->isCenterAlignmentActive());
    nextTurn();
    ASSERT_TRUE(moveOpen());
    EXPECT_EQ(target(), 3);
    MoveDlg *dialog = host->moveDialog();
    EXPECT_TRUE(dialog->isCenterToCenter());
    EXPECT_EQ(pcb->alignmentController()->centerAlignmentStep(), 2);

    // While it runs, a press on the move dialog elsewhere keeps the dialogs open.
    QWidget *list = area->pathControl();
    const QPoint aside = list->mapToGlobal(list->rect().center());
    bool keep = false;
    EXPECT_FALSE(area->pressClosesEditDialogs(dialog, aside, keep));
    EXPECT_TRUE(area->pressClosesEditDialogs(list, aside, keep));

    auto *prompt = dialog->findChild<QLabel *>("label_prompt_information");
    ASSERT_NE(prompt, nullptr);
    const QString first = prompt->text();
    // The Bottom step again changes nothing in the dialog; the Top step shows its step.
    emit pcb->sigCenterAlignmentStateChanged(true, 2, false);
    EXPECT_EQ(prompt->text(), first);
    // The Bottom pick, through the view's pick hand-off, leads to the Top step.
    Sigs::instance()->moveFinished(bottomPad);
    EXPECT_EQ(pcb->alignmentController()->centerAlignmentStep(), 1);
    EXPECT_NE(prompt->text(), first) << "the dialog shows the Top step";
    Sigs::instance()->moveFinished(topPad);
    EXPECT_FALSE(pcb->isCenterAlignmentActive());
    EXPECT_FALSE(moveOpen()) << "the dialog closes with the alignment";
    EXPECT_EQ(target(), 0);
    EXPECT_NEAR(bottomPad->worldBoundingBox().center().x, topPad->worldBoundingBox().center().x,
                1e-4f);
    EXPECT_TRUE(area->pressClosesEditDialogs(dialog, aside, keep)) << "over once it ended";
}

TEST_F(PcbAlignmentMove, AStoredBoardWithoutItsFileListReopensOnTheMappingPage)
{
    delete top;
    delete bottom;
    manager->projectData().designItems[0]->setUuid(scene->currentAxisNode()->id);
    Mesh *box = addBox({40, 20, 0}, {10, 6, 1});
    auto *layer = new Graphics;
    layer->setId(331);
    layer->setType(2);
    layer->setName(QStringLiteral("board-B_Cu.gbl"));
    layer->setListMeshesUuids({box->id});
    manager->projectData().designItems[0]->setGraphicsList({layer});
    ASSERT_TRUE(manager->projectData().pcbProject.sources.isEmpty());
    // Stored before the board kept its page.
    manager->projectData().pcbProject.currentWizardPageId.clear();
    manager->setProjectModified(false);
    auto *setUp = new QWidget;
    panel->addWidget(setUp);

    ASSERT_TRUE(area->pcbBridge().restorePcbSchemePages(setUp, [] {}));
    EXPECT_EQ(panel->currentWidget(), pcb->mappingPanel());
    EXPECT_EQ(pcb->mappingPanel()->rowCount(), 1);
    const PcbProjectState &board = manager->projectData().pcbProject;
    ASSERT_EQ(board.sources.size(), 1);
    EXPECT_EQ(board.sources[0].sourceSide, PcbSourceSide::Bottom);
    EXPECT_EQ(board.currentWizardPageId, "layer_mapping");
    EXPECT_TRUE(manager->isProjectModified()) << "the recovered list is to be saved";
}

// A board project's files go to its board workflow; the ones that gave nothing are told.
TEST_F(PcbAlignmentMove, ABoardProjectsFilesAreReadAsBoardLayers)
{
    QTemporaryDir folder;
    const auto write = [&folder](const char *name, const QByteArray &content) {
        QFile file(folder.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    const QString good = write("pcb-B_Cu.gbl", "%FSLAX24Y24*%\n%MOMM*%\nG36*\nX0Y0D02*\n"
                                               "X50000Y0D01*\nX50000Y50000D01*\nX0Y0D01*\n"
                                               "G37*\nM02*\n");
    const QString bad = write("broken.zip", "no archive");
    QStringList told;
    area->showWarning = [&told](const QString &title, const QString &text) {
        told << title << text;
    };
    manager->setProjectModified(false);
    QStringList imported;
    QStringList failed;
    QObject::connect(area.get(), &CutterPathDesignArea::sigModelsImported,
                     [&](const QStringList &in, const QStringList &out) {
                         imported = in;
                         failed = out;
                     });
    area->importModelFiles({good, bad});
    EXPECT_EQ(imported, QStringList{good});
    EXPECT_EQ(failed, QStringList{bad});
    const PcbProjectState &board = manager->projectData().pcbProject;
    ASSERT_EQ(board.sources.size(), 1);
    EXPECT_EQ(board.sources.first().sourceSide, PcbSourceSide::Bottom);
    EXPECT_TRUE(manager->isProjectModified());
    // What the board import has to tell comes in its one box.
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], QStringLiteral("PCB import"));
    EXPECT_TRUE(told[1].contains(QStringLiteral("broken.zip"))) << told[1].toStdString();
    // Again: the board has it already.
    told.clear();
    area->importModelFiles({good});
    EXPECT_EQ(board.sources.size(), 1);
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0], QStringLiteral("PCB import"));
    EXPECT_TRUE(told[1].contains(QStringLiteral("pcb-B_Cu.gbl")));
}

// Layers the workflow derived reach the object list a turn later.
TEST_F(PcbAlignmentMove, DerivedLayersReachTheObjectListLater)
{
    ObjectDlg *list = host->objectDialog();
    const int before = list->layerCount();
    auto *derived = new Graphics;
    derived->setId(401);
    derived->setName(QStringLiteral("Derived"));
    derived->setShowState(true);
    DesignItem *item = manager->currentDesignItem();
    item->setGraphicsList(item->getGraphicsList() << derived);
    emit pcb->sigDerivedLayersChanged();
    EXPECT_EQ(list->layerCount(), before) << "not while the emitter runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(list->layerCount(), before + 1);
}

} // namespace
} // namespace controllertest
