// A two-sided board in the shown window, lined up on its Bottom alignment page by dragging the
// Bottom side with the Move tool's gizmo in the 3D view: the tool's dialog stays out of sight
// the whole time, and Escape ends the tool; back on the Top page the registration pins are
// placed the same way, and the Top side's own move shows the dialog. Pictures in English and
// Simplified Chinese.

#include "../../workarea/WorkAreaViewProbe.h"
#include "StarterWindowTest.h"

#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/view/MainWidget.h>
#include <schemeui/SchemeSetUpPage.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/board/PCBAlignmentController.h>
#include <workarea/board/PCBAlignmentWidget.h>
#include <workarea/board/PCBLayerMappingPanel.h>
#include <workarea/board/PCBRegistrationPinMeshes.h>
#include <workarea/board/PCBWorkflowController.h>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <glm/geometric.hpp>

#include <cmath>

namespace fenrik::test {
namespace {

// A 150 × 90 mm board, as large as the stock less the pins' insets so that the view's fit
// holds the pins: a pad on each side and the edge around them, in millimetres.
const char *const kTopCopper = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,4.0X4.0*%\nD10*\n"
                               "X10000000Y10000000D03*\nM02*\n";
// The format gives coordinates six decimals, so X20000000Y15000000 is 20, 15 mm, where a pad of 6
// × 3 mm is flashed. Its size and place differ from the 4 × 4 mm Top pad at 10, 10 mm.
const char *const kBottomCopper = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10R,6.0X3.0*%\nD10*\n"
                                  "X20000000Y15000000D03*\nM02*\n";
// D02 moves to the origin without drawing, then four D01 strokes draw the rectangle and return to
// 0, 0, so the outline is closed.
const char *const kEdge = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.1*%\nD10*\nX0Y0D02*\n"
                          "X150000000Y0D01*\nX150000000Y90000000D01*\nX0Y90000000D01*\nX0Y0D01*\n"
                          "M02*\n";

// True only when the file opened and the whole text was written; a short write counts as failure.
// The file closes when the function returns, so an import can read it at once.
bool writeFile(const QString &path, const char *text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == qint64(qstrlen(text));
}

// Helpers for the board pages. They hold no state: each call asks the side panel or the project
// afresh, so a page or mesh pointer from before a page change is not reused.
class MainWindowBoardInViewMove : public StarterWindowTest
{
protected:
    // Gives null when the side panel is not a stacked widget. Callers use the result unchecked, so
    // the area must already show its paged panel.
    static QStackedWidget *stack(CutterPathDesignArea *area)
    {
        return qobject_cast<QStackedWidget *>(area->sidePanel());
    }
    // Alignment pages name their Next button differently from the other pages, so the page kind
    // picks the name. False means the button is missing or disabled and nothing was clicked.
    // Events are processed before returning so that the caller sees the page the click led to.
    static bool clickNext(CutterPathDesignArea *area)
    {
        QWidget *page = stack(area)->currentWidget();
        auto *next = page->findChild<QPushButton *>(isPCBAlignmentPage(page) ? "btnAlignmentNext"
                                                                             : "btnPcbPageNext");
        if (!next || !next->isEnabled())
            return false;
        next->click();
        QCoreApplication::processEvents();
        return true;
    }
    // The middle of the scene objects of the board's Bottom copper.
    static glm::vec3 bottomCopperCentre()
    {
        // Takes the first mesh of the first Bottom copper source that has one in the scene. The
        // box is in world coordinates, so two calls around a drag measure how far the side
        // travelled.
        const ProjectData &project = ProjectManager::instance()->projectData();
        Scene *scene = DesignAreaController::instance()->scene();
        for (const PcbSource &source : project.pcbProject.sources)
            if (source.sourceSide == PcbSourceSide::Bottom &&
                source.layerType == PcbLayerType::Copper &&
                !source.objectReference.meshUuids.isEmpty())
                if (Mesh *mesh = scene->findMeshRecursive(
                        source.objectReference.meshUuids.first().toStdString()))
                    return mesh->worldBoundingBox().center();
        // NaN marks "no such mesh". The test checks it before the drag; afterwards a NaN length is
        // not greater than 1, so a lost mesh fails that comparison too.
        return glm::vec3(NAN);
    }
};

TEST_P(MainWindowBoardInViewMove, TheBottomSideIsDraggedInTheViewWithTheMoveDialogHidden)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Names and texts pair up by index, so both lists must keep the same order.
    const QStringList names = {QStringLiteral("pads-F_Cu.gbr"), QStringLiteral("pads-B_Cu.gbr"),
                               QStringLiteral("pads-Edge_Cuts.gbr")};
    const char *const texts[] = {kTopCopper, kBottomCopper, kEdge};
    for (int i = 0; i < names.size(); ++i)
        ASSERT_TRUE(writeFile(dir.filePath(names[i]), texts[i]));
    CutterPathDesignArea *area = startProject(ModePCB);
    ASSERT_NE(area, nullptr);
    if (auto *selector = window->findChild<ModeSelectorWidget *>())
        selector->hide();
    // One file per pass. The driver is made before the action is triggered, and the wait lets one
    // import end before the next starts.
    for (const QString &name : names) {
        ModalDriver driver({dir.filePath(name)});
        area->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
        ASSERT_TRUE(waitUntil([area] { return !area->isImporting(); }, 60000));
    }
    ASSERT_EQ(ProjectManager::instance()->projectData().pcbProject.sources.size(), 3);
    SchemeSetUpPage::existing(area)
        ->findChild<QPushButton *>(QStringLiteral("btnSetUpNext"))
        ->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(qobject_cast<PCBLayerMappingPanel *>(stack(area)->currentWidget()));
    // At most three Next clicks, stopping as soon as the Bottom page shows. The bound makes a page
    // that never comes a failed check below instead of an endless loop.
    for (int k = 0; k < 3 && pcbAlignmentPageMode(stack(area)->currentWidget()) != 2; ++k)
        ASSERT_TRUE(clickNext(area)) << stack(area)->currentWidget()->objectName().toStdString();
    ASSERT_EQ(pcbAlignmentPageMode(stack(area)->currentWidget()), 2) << "the Bottom page";
    // Handlers may start timers or post further events; several rounds let such follow-up work run
    // before the view is used.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();

    MainWidget *view = area->view();
    ASSERT_TRUE(view && view->app());
    // From here to the end of the test this callback answers false, whatever window the desktop
    // has made active.
    view->windowActive = [] { return false; };
    PCBWorkflowController *workflow = area->pcbBridge().pcbWorkflowController();
    ASSERT_NE(workflow, nullptr);
    auto *moveButton = area->findChild<QAbstractButton *>(QStringLiteral("MenuBtn_Move"));
    ASSERT_TRUE(moveButton && moveButton->isEnabled());
    // The page's menu: the move, the mirror and the history; nothing else.
    for (const char *name : {"MenuBtn_Add", "MenuBtn_Create", "MenuBtn_Scale", "MenuBtn_Mirror"}) {
        auto *button = area->findChild<QAbstractButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        // The comparison is true for the mirror alone, so one check expects Mirror enabled and
        // Add, Create and Scale disabled.
        EXPECT_EQ(button->isEnabled(), qstrcmp(name, "MenuBtn_Mirror") == 0) << name;
    }
    // The dialog is found by its class name among the area's children, which works while it is
    // hidden.
    QWidget *dialog = nullptr;
    for (QWidget *w : area->findChildren<QWidget *>())
        if (w->inherits("MoveDlg"))
            dialog = w;
    ASSERT_NE(dialog, nullptr);

    QApplication::setActiveWindow(window);
    QTest::mouseClick(moveButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(moveButton->isChecked()) << "the Move tool is on";
    EXPECT_FALSE(dialog->isVisible()) << "its dialog is not";
    // The captured dialog shows that the tool is running although nothing is visible; the test
    // later reads null here as the end of the in-view move.
    EXPECT_EQ(workflow->capturedMoveDialog(), dialog);
    // The fit changes the camera and the grab draws a frame with it. Both come before the handle's
    // pixel is looked up, since a pixel found earlier would belong to the old camera.
    area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
    view->grabFramebuffer();
    Application &app = *view->app();
    ASSERT_TRUE(app.gizmoController && app.gizmoController->shown) << "the gizmo holds the side";

    const glm::vec3 before = bottomCopperCentre();
    ASSERT_FALSE(std::isnan(before.x));
    const QPoint grip = gizmoHandlePixel(app, view->width(), view->height());
    ASSERT_GE(grip.x(), 0) << "no gizmo handle on the Bottom side";
    // Qt reports a move with no causing button and lists the held ones separately; a release no
    // longer counts its own button as held. Grabbing after each event draws its result before the
    // next one arrives.
    const auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
        view->grabFramebuffer();
    };
    // The pointer first hovers over the handle with no button down, so the view knows where it is
    // before the press.
    send(QEvent::MouseMove, grip, Qt::NoButton);
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    // Six steps lead right and up: the last is 8·6, -6·6 = 48, -36, the very point of the release,
    // so letting go adds no further travel.
    for (int i = 1; i <= 6; ++i)
        send(QEvent::MouseMove, grip + QPoint(8 * i, -6 * i), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip + QPoint(48, -36), Qt::NoButton);
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    const glm::vec3 after = bottomCopperCentre();
    // Only x and y count; a shift in height alone would not pass.
    EXPECT_GT(glm::length(glm::vec2(after) - glm::vec2(before)), 1.0f)
        << "the drag moved the Bottom side";
    EXPECT_FALSE(dialog->isVisible()) << "the dialog stays out of sight after the drag";
    EXPECT_TRUE(moveButton->isChecked());
    shoot(QStringLiteral("board_bottom_moved_in_view"));

    // Escape in the view ends the tool for good.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // A hidden dialog proves nothing by itself, as it was hidden during the move too; the captured
    // pointer, the button and the gizmo must also show the end.
    EXPECT_EQ(workflow->capturedMoveDialog(), nullptr);
    EXPECT_FALSE(moveButton->isChecked());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(app.gizmoController->shown);
    shoot(QStringLiteral("board_bottom_move_ended"));

    // Back on the Top page the registration pins are placed the same way: the left pin is
    // dragged with the gizmo and the dialog stays out of sight; the page's button ends it.
    stack(area)->currentWidget()->findChild<QPushButton *>("btnAlignmentPrevious")->click();
    QCoreApplication::processEvents();
    auto *topPage = qobject_cast<PCBAlignmentWidget *>(stack(area)->currentWidget());
    ASSERT_TRUE(topPage && topPage->pageKind() == 1);
    // The Top side's move stops first: the pins are placed on their own.
    workflow->exitTopObjectsMoveMode();
    QCoreApplication::processEvents();
    auto *placePins = topPage->findChild<QPushButton *>("btnPickRegistrationPinPosition");
    ASSERT_TRUE(placePins && placePins->isEnabled());
    // A reference into the live project, so later reads see the moved pin, while pinBefore keeps a
    // copy of the old x.
    const PcbRegistrationPins &pins =
        ProjectManager::instance()->projectData().pcbProject.registrationPins;
    ASSERT_EQ(pins.positions.size(), 2);
    const double pinBefore = pins.positions.value(0).x;
    QTest::mouseClick(placePins, Qt::LeftButton);
    Mesh *handlePin = pcbpins::previewPin(DesignAreaController::instance()->scene(), 0);
    ASSERT_NE(handlePin, nullptr);
    // The selection must be exactly this one mesh; with anything else selected as well, the wait
    // goes on.
    ASSERT_TRUE(waitUntil(
        [handlePin] {
            return DesignAreaController::instance()->scene()->selection ==
                   std::vector<Mesh *>{handlePin};
        },
        10000))
        << "the Move tool takes the left pin";
    EXPECT_EQ(workflow->capturedMoveDialog(), dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(moveButton->isChecked());
    // The earlier grip belonged to the Bottom side, so the view is fitted and drawn again before
    // the pin's handle is looked up.
    area->findChild<QAction *>(QStringLiteral("actionFitAll"))->trigger();
    view->grabFramebuffer();
    const QPoint pinGrip = gizmoHandlePixel(app, view->width(), view->height());
    ASSERT_GE(pinGrip.x(), 0) << "no gizmo handle on the pin";
    send(QEvent::MouseMove, pinGrip, Qt::NoButton);
    send(QEvent::MouseButtonPress, pinGrip, Qt::LeftButton);
    for (int i = 1; i <= 6; ++i)
        send(QEvent::MouseMove, pinGrip + QPoint(8 * i, -6 * i), Qt::LeftButton);
    // Taken before the release, so the picture shows the drag in progress.
    shoot(QStringLiteral("board_pins_dragged_in_view"));
    send(QEvent::MouseButtonRelease, pinGrip + QPoint(48, -36), Qt::NoButton);
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    // The same button starts and ends the placement. It is clicked only if placement is still
    // active, since another click could start it again.
    if (workflow->alignmentController()->isRegistrationPinPlacementActive())
        QTest::mouseClick(placePins, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(workflow->alignmentController()->isRegistrationPinPlacementActive());
    EXPECT_GT(std::abs(pins.positions.value(0).x - pinBefore), 1.0) << "the pins were placed";
    EXPECT_EQ(workflow->capturedMoveDialog(), nullptr);
    EXPECT_FALSE(moveButton->isChecked());
    EXPECT_FALSE(dialog->isVisible());

    // The Top side's own move is made in the dialog.
    QTest::mouseClick(moveButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible());
    // Null beside a visible dialog: here it means the move was not captured for the view, not that
    // the tool is off.
    EXPECT_EQ(workflow->capturedMoveDialog(), nullptr);
    shoot(QStringLiteral("board_top_move_dialog"));
}

// Runs the whole test once for each start language.
INSTANTIATE_TEST_SUITE_P(Languages, MainWindowBoardInViewMove,
                         ::testing::ValuesIn(kStartLanguages));

} // namespace
} // namespace fenrik::test
