/*
 * Drives the design area page through the signal hub and checks what the page does in return: its
 * progress dialog, its cursor, the size and position it reports for the selection, and the
 * undoable moves it makes. The tests fire the hub's signals directly and build frames and blocks
 * in the controller's scene. Where a move has to reach the page, the test forwards the scene's
 * transformApplied callback to the hub itself. A fake board workflow plugged into the page records
 * what it is told. Scene, command stack and project are shared, so the fixture clears them around
 * each test.
 */
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/board/PcbWorkflowHooks.h>

#include <project/DesignItem.h>
#include <project/ProjectManager.h>

#include <render/view/MainWidget.h>
#include <render/scene/Sigs.h>
#include <render/primitives/CubeGeometry.h>
#include <render/primitives/MeshPhongMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>

#include <support/TempAppData.h>

#include <QAction>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <glm/geometric.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using fenrik::test::TempAppData;

namespace {

// The page as the 3D view's signal hub drives it, without a GL view.
class DesignAreaHub : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DesignAreaController::instance()->resetScene();
        CommandStack::instance()->clear();
    }
    // The steps go before the scene is reset, so none is left for meshes that are gone. The page
    // is a member and still exists at this point.
    void TearDown() override
    {
        CommandStack::instance()->clear();
        DesignAreaController::instance()->resetScene();
        ProjectManager::instance()->clearProject();
    }

    // Asked of the controller each time instead of being kept, so it stays right across
    // resetScene.
    Scene *scene() const { return DesignAreaController::instance()->scene(); }
    // Found by type among the page's children, so it is null as long as the page has no such
    // dialog.
    QProgressDialog *dialog() const { return area.findChild<QProgressDialog *>(); }

    // A frame at `origin` with the Y and Z axes given (X = Y × Z).
    AxisNodeMesh *frame(const glm::vec3 &origin, const glm::vec3 &z)
    {
        // Y is fixed, and Z chooses the side. With Z = (0, 0, -1), X becomes (-1, 0, 0), which is
        // the turned-over frame of a bottom face.
        const std::string uuid = scene()->addAxisNode(origin, glm::vec3(0, 1, 0), z, "");
        scene()->setCurrentAxisNode(uuid);
        return scene()->currentAxisNode();
    }

    // The corners are in the node's own terms. World matrices are refreshed before the bounding
    // box, as the tests read world boxes right away.
    Mesh *block(AxisNodeMesh *node, const glm::vec3 &a, const glm::vec3 &b)
    {
        auto *m = new Mesh(new CubeGeometry(a, b), new MeshPhongMaterial, MeshKind::Ordinary);
        node->add(m);
        refreshWorldMatrices(m);
        m->updateBoundingBox();
        return m;
    }

    TempAppData appData;
    CutterPathDesignArea area{1.0};
};

TEST_F(DesignAreaHub, ProgressLabelRangeAndVisibilityFollowTheCalculation)
{
    Sigs *hub = Sigs::instance();
    hub->progressVisible(true);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_EQ(dialog()->labelText(), "Calculation Processing...");
    hub->progressStarted("2/5", 40);
    EXPECT_EQ(dialog()->labelText(), "Calculation Processing...(2/5)");
    EXPECT_EQ(dialog()->maximum(), 40);
    // A null text drops the brackets altogether; the "(2/5)" of the call before must not stay.
    hub->progressStarted(QString(), 7);
    EXPECT_EQ(dialog()->labelText(), "Calculation Processing...");
    hub->progressVisible(false);
    EXPECT_FALSE(dialog()->isVisible());
}

TEST_F(DesignAreaHub, ProgressStepsUpdateTheDialogOnlyAtFifths)
{
    struct Case
    {
        int maximum;
        std::vector<int> shown;
    };
    // A fifth of 100 is 20 and a fifth of 10 is 2, so multiples of those appear, and step 1
    // appears as well. With 3 the rule of every second step shows 2 but never the final 3.
    const std::vector<Case> cases{
        {100, {1, 20, 40, 60, 80, 100}},
        // A fifth of 3 is 0: every second step instead.
        {3, {1, 2}},
        {10, {1, 2, 4, 6, 8, 10}},
    };
    Sigs *hub = Sigs::instance();
    for (const Case &c : cases) {
        hub->progressStarted("1/1", c.maximum);
        hub->progressVisible(true);
        std::vector<int> shown;
        int last = dialog()->value();
        for (int step = 1; step <= c.maximum; ++step) {
            hub->progressStep(step);
            // Only a changed value is recorded, so steps that the page holds back leave no trace
            // in the list.
            if (dialog()->value() != last)
                shown.push_back(last = dialog()->value());
        }
        hub->progressVisible(false);
        EXPECT_EQ(shown, c.shown) << "maximum " << c.maximum;
        // Clears the value the last case ended on, so the next case starts afresh.
        dialog()->reset();
    }
}

// The dialog's own timer outlives a calculation; had it shown the dialog, it would wear the
// texts of the language it last had.
TEST_F(DesignAreaHub, ProgressDialogAppearsOnlyWithTheCurrentLanguagesTexts)
{
    Sigs *hub = Sigs::instance();
    const auto calculate = [hub] {
        hub->progressStarted("1/1", 100);
        hub->progressVisible(true);
        for (int step = 1; step <= 100; ++step)
            hub->progressStep(step);
        hub->progressVisible(false);
    };
    // Everything the dialog's clock could do, done at once.
    const auto runTimers = [this] {
        // Fires the timers directly instead of waiting for them, which makes the test independent
        // of real time.
        for (QTimer *timer : dialog()->findChildren<QTimer *>())
            QMetaObject::invokeMethod(timer, "timeout");
    };
    // The first run makes the dialog, with untranslated texts and with its timers. The filter is
    // installed only afterwards, so this first showing is not recorded.
    calculate();
    ASSERT_NE(dialog(), nullptr);

    struct Shown
    {
        QString label;
        QString stop;
    };
    class ShowWatch : public QObject
    {
    public:
        std::vector<Shown> shows;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // The filter runs before the dialog handles the event, so it catches the texts as they
            // are when the dialog appears. Returning false lets the event pass on.
            if (event->type() == QEvent::Show) {
                auto *dialog = static_cast<QProgressDialog *>(watched);
                auto *stop = dialog->findChild<QPushButton *>();
                shows.push_back({dialog->labelText(), stop ? stop->text() : QString()});
            }
            return false;
        }
    } watch;
    dialog()->installEventFilter(&watch);

    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    const QString stop = QCoreApplication::translate("CutterPathDesignArea", "Stop");
    const QString label =
        QCoreApplication::translate("CutterPathDesignArea", "Calculation Processing...");
    // Makes sure the translation took effect; with equal texts the comparison at the end would
    // prove nothing.
    ASSERT_NE(stop, "Stop");

    // The language has changed but no calculation runs, so a leftover timer must not bring up the
    // dialog with its old texts.
    runTimers();
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_TRUE(watch.shows.empty());
    calculate();
    runTimers();
    EXPECT_FALSE(dialog()->isVisible());
    // Translator and filter come off before the ASSERT below, which may leave the test early.
    QCoreApplication::removeTranslator(&translator);
    dialog()->removeEventFilter(&watch);

    ASSERT_EQ(watch.shows.size(), 1u);
    EXPECT_EQ(watch.shows[0].stop, stop);
    EXPECT_EQ(watch.shows[0].label, label);
}

TEST_F(DesignAreaHub, MoveByCentresPutsTheReferenceOnTheTargetInXYAndIsOneStep)
{
    // The bottom face's frame is turned over about Y: its X runs against the world's.
    for (const bool bottom : {false, true}) {
        SCOPED_TRACE(bottom ? "bottom frame" : "top frame");
        DesignAreaController::instance()->resetScene();
        CommandStack::instance()->clear();
        AxisNodeMesh *node = bottom ? frame(glm::vec3(0, 0, -10), glm::vec3(0, 0, -1))
                                    : frame(glm::vec3(0, 0, 10), glm::vec3(0, 0, 1));
        // The centres are (2, 2, 2) and (35, -7, 7.5) in the frame, so the move is (33, -9) there.
        // In the world it is (33, -9) for the top frame but (-33, -9) for the bottom one; applying
        // the world difference directly in the turned frame would go the wrong way in X.
        Mesh *reference = block(node, glm::vec3(0), glm::vec3(4));
        Mesh *target = block(node, glm::vec3(30, -12, 6), glm::vec3(40, -2, 9));
        scene()->selectMeshes({reference}, true);
        const glm::vec3 before = reference->worldBoundingBox().center();
        const glm::vec3 goal = target->worldBoundingBox().center();

        Sigs::instance()->moveStarted(reference);
        // Between the two signals the page shows a picked-target cursor of its own; finishing puts
        // the arrow back.
        EXPECT_EQ(area.view()->cursor().shape(), Qt::BitmapCursor);
        EXPECT_EQ(area.view()->cursor().hotSpot(), QPoint(2, 1));
        Sigs::instance()->moveFinished(target);

        const glm::vec3 after = reference->worldBoundingBox().center();
        EXPECT_NEAR(after.x, goal.x, 1e-4f);
        EXPECT_NEAR(after.y, goal.y, 1e-4f);
        EXPECT_NEAR(after.z, before.z, 1e-4f) << "the height stays";
        EXPECT_EQ(area.view()->cursor().shape(), Qt::ArrowCursor);
        ASSERT_EQ(CommandStack::instance()->undoList.size(), 1u);
        CommandStack::instance()->undo();
        const glm::vec3 undone = reference->worldBoundingBox().center();
        EXPECT_NEAR(glm::distance(undone, before), 0.0f, 1e-4f);
    }
}

TEST_F(DesignAreaHub, TargetWithoutAReferenceMovesNothing)
{
    AxisNodeMesh *node = frame(glm::vec3(0), glm::vec3(0, 0, 1));
    Mesh *m = block(node, glm::vec3(0), glm::vec3(4));
    scene()->selectMeshes({m}, true);
    // The selected block does not count as the reference; only moveStarted names one.
    Sigs::instance()->moveFinished(block(node, glm::vec3(10), glm::vec3(12)));
    EXPECT_TRUE(CommandStack::instance()->undoList.empty());
    EXPECT_EQ(area.view()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DesignAreaHub, TransformsAndSelectionChangesRefreshTheSelectionBox)
{
    AxisNodeMesh *node = frame(glm::vec3(5, 0, 0), glm::vec3(0, 0, 1));
    Mesh *m = block(node, glm::vec3(0), glm::vec3(2, 4, 6));
    scene()->selectMeshes({m}, true);
    Sigs::instance()->selectionModified({m}, true);
    EXPECT_EQ(area.selectionSize(), glm::vec3(0.0f)) << "a flagged change is ignored";
    Sigs::instance()->selectionModified({m}, false);
    // The frame's origin is at x = 5, so the box centre is at x = 6 in the world but at 1 in the
    // frame, and the frame's value is the one reported.
    EXPECT_EQ(area.selectionSize(), glm::vec3(2, 4, 6));
    // Without a view the anchor is the box centre, in the frame's terms.
    EXPECT_EQ(area.selectionPosition(), glm::vec3(1, 2, 3));

    // The move the view's commands announce (the scene is the view's).
    scene()->transformApplied = [](const MessageTransform &message) {
        Sigs::instance()->transformApplied(message);
    };
    scene()->moveSelection(10.0f, 0.0f, 0.0f);
    EXPECT_EQ(area.selectionPosition(), glm::vec3(11, 2, 3));
    // Undoing is announced through the same callback, otherwise the page would keep showing 11.
    CommandStack::instance()->undo();
    EXPECT_EQ(area.selectionPosition(), glm::vec3(1, 2, 3));
    // The scene outlives this test, and a callback left in place would keep forwarding moves to
    // the hub.
    scene()->transformApplied = nullptr;
}

// A board workflow that takes the picks it is told to and records what the page tells it.
struct FakeBoardWorkflow : PcbWorkflowHooks
{
    bool takePicks = false;
    std::vector<int> sides;
    std::vector<Mesh *> picks;
    int moved = 0;
    void setExecutionSide(int side) override { sides.push_back(side); }
    bool handleCenterAlignmentPick(Mesh *mesh) override
    {
        // Recorded whatever the answer is, so refused picks show up in the list too.
        picks.push_back(mesh);
        return takePicks;
    }
    void onObjectsMoved() override { ++moved; }
    void endPinPlacementMode() override { ++pinModesEnded; }
    int pinModesEnded = 0;
};

TEST_F(DesignAreaHub, CancellingTheViewToolEndsPinPlacementAndClosesTheEditDialogs)
{
    auto owned = std::make_unique<FakeBoardWorkflow>();
    // The bridge takes ownership, so the raw pointer is fetched before the move and is good only
    // while the bridge keeps this workflow.
    FakeBoardWorkflow *board = owned.get();
    area.pcbBridge().setPcbWorkflow(std::move(owned));
    std::vector<bool> closes;
    area.closeEditDialogs = [&closes](bool keepObjectDlg) { closes.push_back(keepObjectDlg); };
    auto *cancel = area.findChild<QAction *>(QStringLiteral("actionCancelLeftMode"));
    ASSERT_NE(cancel, nullptr);
    cancel->trigger();
    EXPECT_EQ(board->pinModesEnded, 1);
    EXPECT_EQ(closes, std::vector<bool>{false}) << "the object list closes as well";
    // The page belongs to the fixture and lives longer than the local vector the callback refers
    // to.
    area.closeEditDialogs = nullptr;
}

TEST_F(DesignAreaHub, ABoardWorkflowTakesItsPicksHearsTheSideAndRechecksAfterMoves)
{
    auto owned = std::make_unique<FakeBoardWorkflow>();
    FakeBoardWorkflow *board = owned.get();
    area.pcbBridge().setPcbWorkflow(std::move(owned));
    AxisNodeMesh *node = frame(glm::vec3(0), glm::vec3(0, 0, 1));
    Mesh *reference = block(node, glm::vec3(0), glm::vec3(4));
    Mesh *target = block(node, glm::vec3(30, 0, 0), glm::vec3(34, 4, 4));
    scene()->selectMeshes({reference}, true);

    // A pick the board's centre alignment takes moves nothing by the plain rule.
    board->takePicks = true;
    Sigs::instance()->moveStarted(reference);
    Sigs::instance()->moveFinished(target);
    // Exactly one pick, the target; the reference given to moveStarted is not offered to the
    // board.
    EXPECT_EQ(board->picks, std::vector<Mesh *>{target});
    EXPECT_TRUE(CommandStack::instance()->undoList.empty());
    // One it leaves is the plain move by centres.
    board->takePicks = false;
    Sigs::instance()->moveStarted(reference);
    Sigs::instance()->moveFinished(target);
    EXPECT_EQ(CommandStack::instance()->undoList.size(), 1u);

    // Faces: TOP is the Top side, BOTTOM the Bottom side, the others neither.
    ProjectData &project = ProjectManager::instance()->projectData();
    // A face can be changed to only if the project has an item for it, so 0, 1 and 2 get one and 3
    // is left out.
    for (int key : {0, 1, 2})
        project.designItems[key] = std::make_unique<DesignItem>();
    area.sltChangeCoordinate(1);
    area.sltChangeCoordinate(0);
    area.sltChangeCoordinate(2);
    area.sltChangeCoordinate(3); // no such face: nothing told
    // In call order: face 1 tells side 2, face 0 tells side 1, face 2 tells side 0, and face 3
    // adds nothing.
    EXPECT_EQ(board->sides, (std::vector<int>{2, 1, 0}));

    // In a board project a move is checked again once it has settled; elsewhere it is not.
    // (A change of face drops the selection.)
    scene()->selectMeshes({reference}, true);
    scene()->transformApplied = [](const MessageTransform &message) {
        Sigs::instance()->transformApplied(message);
    };
    project.emSchemeType = Scheme2DCNC;
    scene()->moveSelection(1.0f, 0.0f, 0.0f);
    // The check is put off to the event loop, so events have to run before a count of 0 means that
    // none was asked for.
    QCoreApplication::processEvents();
    EXPECT_EQ(board->moved, 0);
    project.emSchemeType = SchemePCB;
    scene()->moveSelection(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(board->moved, 0) << "not before the move has settled";
    QCoreApplication::processEvents();
    EXPECT_EQ(board->moved, 1);
    scene()->transformApplied = nullptr;
}

} // namespace
