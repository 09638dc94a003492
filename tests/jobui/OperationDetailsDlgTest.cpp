/*
 * Drives the run-details dialog through its named child widgets and checks what it shows and what
 * it emits. The fixture hands the dialog a callback returning the fixture's own status, so a test
 * changes the machine by editing that member and then calling prepareForMode or a configuration
 * slot. Signals and the replaced message-box hooks append to lists, which the tests compare with
 * the expected runs, origins, commands, questions and warnings. Program bounds set beforehand
 * supply the job area that a run or a path-origin probe needs. A parameterized suite at the end
 * renders both pages once per language.
 */
#include "JobTestMachine.h"

#include <jobui/JobPageModals.h>
#include <jobui/internal/MapPatternWidget.h>
#include <jobui/OperationDetailsCfgWorkOriginDlg.h>
#include <jobui/OperationDetailsDlg.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <support/LanguageScreens.h>

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// One emission of sigWorkOriginConfigured, with the fields in the order of the signal's arguments;
// x and y are offsets from the numbered anchor, not machine coordinates.
struct Origin
{
    int anchor;
    double x, y;
};

class OperationDetailsDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Filled in before the dialog exists, so even a read of the status during construction
        // would see this machine.
        status = jobTestMachine();
        status.info.modelCode = int(MachineModel::Q5);
        // The replaced hooks keep a real message box from blocking the test. The question hook
        // reads the answer member at call time, so a test can change the reply between two
        // prompts.
        JobPageModals::question() = [this](QWidget *, const QString &, const QString &text,
                                           QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            questions << text;
            return answer;
        };
        JobPageModals::warning() = [this](QWidget *, const QString &, const QString &text) { warnings << text; };
        dlg = std::make_unique<OperationDetailsDlg>(nullptr, [this] { return status; });
        QObject::connect(dlg.get(), &OperationDetailsDlg::sigRunAllConfig, [this](OperationRunConfig c, bool b) {
            runs.push_back({c, b});
        });
        QObject::connect(dlg.get(), &OperationDetailsDlg::sigExecCommand, [this](QString c) { commands << c; });
        QObject::connect(dlg.get(), &OperationDetailsDlg::sigWorkOriginConfigured,
                         [this](int a, double x, double y) { origins.push_back({a, x, y}); });
    }
    // The hooks outlive the fixture and their lambdas capture it, so they must be put back before
    // the next test runs.
    void TearDown() override { JobPageModals::reset(); }

    // Finds a descendant by object name and type. EXPECT does not end the function, so a missing
    // widget is recorded under its name and null is returned.
    template <class T> T *child(const char *name) const
    {
        T *w = dlg->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    // Tries a button first and falls back to a label, so one helper reads both kinds of caption.
    // Only the fallback reports a missing widget.
    QString text(const char *name) const
    {
        if (auto *b = dlg->findChild<QPushButton *>(QLatin1String(name)))
            return b->text();
        return child<QLabel>(name)->text();
    }
    void press(const char *name) { child<QPushButton>(name)->click(); }
    // Work position so that the machine's work origin sits at anchor 1 + (dx, dy).
    void originAt(double dx, double dy)
    {
        // The work origin is the machine position minus the work position, so the 5 and 7 cancel
        // out. With dx = 12 the machine X is anchor1X + 17 and the work X is 5, which leaves
        // anchor1X + 12.
        status.machinePos.x = status.geometry.anchor1X + dx + 5;
        status.machinePos.y = status.geometry.anchor1Y + dy + 7;
        status.workPos.x = 5;
        status.workPos.y = 7;
    }

    CNCStatus status;
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList questions;
    QStringList warnings;
    QStringList commands;
    // The second value is the signal's flag: the tests expect true for a run started from the
    // assist page and false for the single actions.
    std::vector<std::pair<OperationRunConfig, bool>> runs;
    std::vector<Origin> origins;
    // Declared last and therefore destroyed first, while the lists that the connected lambdas
    // append to still exist.
    std::unique_ptr<OperationDetailsDlg> dlg;
};

TEST_F(OperationDetailsDlgTest, RunModeShowsAssistPageBeforeEmittingBuffered)
{
    // The four numbers differ, so reading dXMin or dYMax from the wrong corner or axis would show
    // up below.
    dlg->setProgramBounds(QRectF(QPointF(2, -3), QPointF(60, 40)));
    dlg->prepareForMode(OperationDetailsDlg::RunMode);
    EXPECT_EQ(text("btnTxtMain_Details_Run"), QStringLiteral("Next"));
    // In run mode the first press only turns to the assist page and renames the buttons. The same
    // button emits on the second press.
    press("btnTxtMain_Details_Run");
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentIndex(), 1);
    EXPECT_EQ(text("pushButton_Details_Close"), QStringLiteral("Back"));
    EXPECT_EQ(text("btnTxtMain_Details_Run"), QStringLiteral("Run"));
    press("btnTxtMain_Details_Run");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].second);
    EXPECT_DOUBLE_EQ(runs[0].first.dXMin, 2);
    EXPECT_DOUBLE_EQ(runs[0].first.dYMax, 40);
    // No checkbox has been touched, so these are the run-mode defaults: margin scan and Z probe
    // on, levelling off.
    EXPECT_TRUE(runs[0].first.bScanMargin);
    EXPECT_TRUE(runs[0].first.bAutoZProbe);
    EXPECT_FALSE(runs[0].first.bAutoLeveling);
    // On the assist page the close button works as Back: it returns to page 0 and restores both
    // captions.
    press("pushButton_Details_Close");
    EXPECT_EQ(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
    EXPECT_EQ(text("pushButton_Details_Close"), QStringLiteral("Close"));
    EXPECT_EQ(text("btnTxtMain_Details_Run"), QStringLiteral("Next"));
    EXPECT_TRUE(commands.isEmpty()) << "Run never sends the assist switches";
}

TEST_F(OperationDetailsDlgTest, SingleActionModesEmitAtOnceUnbuffered)
{
    // Levelling needs a probed height, so its row expects the Z probe flag as well, while the
    // margin flag stays off.
    struct Case
    {
        int mode;
        const char *button;
        bool margin, zProbe, leveling;
    } cases[] = {
        {OperationDetailsDlg::MarginMode, "Do Margin", true, false, false},
        {OperationDetailsDlg::ZProbeMode, "Do ZProbe", false, true, false},
        {OperationDetailsDlg::LevelingMode, "Do Leveling", false, true, true},
    };
    dlg->setProgramBounds(QRectF(QPointF(0, 0), QPointF(100, 50)));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.button);
        // One dialog serves all three modes, so earlier emissions are dropped to make the size
        // check below count a single press.
        runs.clear();
        dlg->prepareForMode(k.mode);
        EXPECT_EQ(text("btnTxtMain_Details_Run"), QLatin1String(k.button));
        press("btnTxtMain_Details_Run");
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_FALSE(runs[0].second);
        EXPECT_EQ(runs[0].first.bScanMargin, k.margin);
        EXPECT_EQ(runs[0].first.bAutoZProbe, k.zProbe);
        EXPECT_EQ(runs[0].first.bAutoLeveling, k.leveling);
        EXPECT_EQ(runs[0].first.nZProbeOriginRef, 1);
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('|').toStdString();
}

TEST_F(OperationDetailsDlgTest, PreparingReappliesTheOriginWithoutSendingIt)
{
    // Must come before prepareForMode, which rereads the status and works out the 12, 8 offset
    // from anchor 1. Refreshing the summary this way must not look like a new origin, hence the
    // empty list.
    originAt(12, 8);
    dlg->setProgramBounds(QRectF(QPointF(0, 0), QPointF(100, 50)));
    dlg->prepareForMode(OperationDetailsDlg::RunMode);
    EXPECT_TRUE(origins.empty());
    EXPECT_EQ(text("label_workOrigin"), QStringLiteral("(12.000, 8.000) from Anchor1"));
}

TEST_F(OperationDetailsDlgTest, FourAxisOriginOffYAxisIsOfferedAReset)
{
    // Both replies run on the same dialog, so the recorded origins and questions are cleared each
    // time round.
    for (QMessageBox::StandardButton reply : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(reply == QMessageBox::Yes ? "yes" : "no");
        origins.clear();
        questions.clear();
        answer = reply;
        // The origin lies 20 along X from the rotary reference point and 0.5 beside it in Y. That
        // half unit is what raises the question.
        originAt(status.geometry.rotationOffsetX + 20, status.geometry.rotationOffsetY + 0.5);
        dlg->setProgramBounds(QRectF(QPointF(0, -10), QPointF(80, 10)));
        dlg->setFourAxis(true);
        dlg->prepareForMode(OperationDetailsDlg::RunMode);
        ASSERT_EQ(questions.size(), 1);
        // Yes moves the origin onto the axis: X stays at 20, Y becomes 0, and anchor 4 is emitted
        // once. No keeps the 0.5 in the summary and emits nothing.
        if (reply == QMessageBox::Yes) {
            ASSERT_EQ(origins.size(), 1u);
            EXPECT_EQ(origins[0].anchor, 4);
            // X comes out of adding and subtracting coordinates and may carry rounding, whereas Y
            // is compared with an exact 0.
            EXPECT_NEAR(origins[0].x, 20, 1e-9);
            EXPECT_EQ(origins[0].y, 0);
            EXPECT_EQ(text("label_workOrigin"), QStringLiteral("(20.000, 0.000) from Headstock"));
        } else {
            EXPECT_TRUE(origins.empty());
            EXPECT_EQ(text("label_workOrigin"), QStringLiteral("(20.000, 0.500) from Headstock"));
        }
        // Whichever reply was given, four-axis work locks levelling and the probe settings,
        // because the probe then has a fixed position.
        EXPECT_FALSE(child<QCheckBox>("checkBox_level")->isEnabled());
        EXPECT_FALSE(child<QPushButton>("btnBrdrConfigAutoZProbe")->isEnabled());
        // Anchor 1 + width - 3 and the rotary offsets of the test machine.
        EXPECT_EQ(text("label_ZProbe"), QStringLiteral("(-296.00, -147.50) Fixed Pos"));
    }
}

TEST_F(OperationDetailsDlgTest, LevellingForcesTheZProbeAtThePathOrigin)
{
    dlg->setProgramBounds(QRectF(QPointF(2, 3), QPointF(60, 40)));
    dlg->prepareForMode(OperationDetailsDlg::RunMode);
    // Anchor 1 gives the probe point relative to the work origin, but the record holds it relative
    // to the path's corner at 2, 3: 12 - 2 = 10 and 8 - 3 = 5. The label keeps the values as
    // entered.
    dlg->onZProbeAnchorConfigured(1, 12, 8);
    EXPECT_DOUBLE_EQ(dlg->runConfig().dZProbeOffsetX, 10);
    EXPECT_DOUBLE_EQ(dlg->runConfig().dZProbeOffsetY, 5);
    EXPECT_EQ(text("label_ZProbe"), QStringLiteral("(12.00, 8.00) from Work Origin"));
    // Switched off first, so that the checked state seen afterwards can only come from turning
    // levelling on.
    child<QCheckBox>("checkBox_ZProbe")->setChecked(false);
    child<QCheckBox>("checkBox_level")->click();
    EXPECT_TRUE(child<QCheckBox>("checkBox_ZProbe")->isChecked());
    EXPECT_FALSE(child<QWidget>("widget_zProbe")->isEnabled());
    EXPECT_EQ(text("label_ZProbe"), QStringLiteral("(0, 0) from Path Origin"));
    const OperationRunConfig c = dlg->runConfig();
    EXPECT_TRUE(c.bAutoLeveling && c.bAutoZProbe);
    // Levelling overrides the 10 and 5 configured above; the probe must sit exactly on the path
    // origin.
    EXPECT_EQ(c.dZProbeOffsetX, 0);
    EXPECT_EQ(c.dZProbeOffsetY, 0);
    // Turning levelling off unlocks the probe settings again.
    child<QCheckBox>("checkBox_level")->click();
    EXPECT_TRUE(child<QWidget>("widget_zProbe")->isEnabled());
}

TEST_F(OperationDetailsDlgTest, AssistRowsFollowTheMachineType)
{
    // The order here must match the columns of the flags in the table below.
    const char *rows[] = {"container_vacuum", "container_extout", "container_blow", "container_bedclean",
                          "container_staticElecRemoval"};
    struct Case
    {
        int type;
        bool shown[5];
    } cases[] = {
        {1, {false, true, false, false, false}},
        {2, {true, false, true, true, true}},
        {0, {true, true, false, false, false}},
        // Not reported yet: the rows stay as the last known type left them.
        {-1, {true, true, false, false, false}},
    };
    // The order of the rows matters: type -1 expects the flags that type 0 has just left behind on
    // the same dialog.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.type);
        status.info.modelCode = k.type;
        dlg->prepareForMode(OperationDetailsDlg::RunMode);
        // isHidden reads the widget's own flag. isVisible would be false for each row, because the
        // dialog itself is not shown in this test.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(!child<QWidget>(rows[i])->isHidden(), k.shown[i]) << rows[i];
    }
}

TEST_F(OperationDetailsDlgTest, EachAssistSwitchSendsItsCommandAtOnce)
{
    const struct
    {
        const char *box, *on, *off;
    } cases[] = {
        {"chkSwitch_AutoVacuum", "M331", "M332"},         {"chkSwitch_AutoBlow", "M331.1", "M332.1"},
        {"chkSwitch_AutoBedClean", "M331.2", "M332.2"},   {"chkSwitch_AutoExtOut", "M331.3", "M332.3"},
        {"chkSwitch_AutoStaticElecRemoval", "M331.4", "M332.4"}, {"chkSwitch_AutoDelayRecord", "M951", "M952"},
    };
    for (const auto &k : cases) {
        commands.clear();
        auto *box = child<QCheckBox>(k.box);
        // The first click switches on and the second off, so the expected order of the commands
        // relies on the box starting unchecked.
        box->click();
        box->click();
        EXPECT_EQ(commands, QStringList({QLatin1String(k.on), QLatin1String(k.off)})) << k.box;
    }
}

TEST_F(OperationDetailsDlgTest, JobBoxStartsAtTheWorkOriginPoint)
{
    // The box is the program bounds shifted by this point: -5 + 10 = 5 and 0 + 20 = 20 for one
    // corner, 95 + 10 = 105 and 60 + 20 = 80 for the other.
    dlg->bedMap()->setBluePoint(QPointF(10, 20));
    dlg->setProgramBounds(QRectF(QPointF(-5, 0), QPointF(95, 60)));
    EXPECT_EQ(dlg->jobBox(), QRectF(QPointF(5, 20), QPointF(105, 80)));
    EXPECT_EQ(dlg->bedMap()->shownBox(), dlg->jobBox());
}

TEST_F(OperationDetailsDlgTest, WorkOriginMovesTheZProbePointAndMarginWithIt)
{
    status.geometry.anchor1X = 100;
    status.geometry.anchor1Y = 50;
    dlg->setProgramBounds(QRectF(QPointF(0, 0), QPointF(40, 30)));
    MapPatternWidget *map = dlg->bedMap();
    const QPointF blue = map->bluePoint();
    const QPointF red = map->redPoint();
    // The point is drawn at the anchor plus the offset plus 15 on each axis: 100 + 2 + 15 = 117
    // and 50 + 3 + 15 = 68.
    dlg->onAnchorConfigured(1, 2, 3);
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].anchor, 1);
    EXPECT_EQ(map->bluePoint(), QPointF(117, 68));
    // Compared as a shift and not as a place: the probe point must travel by the same vector as
    // the origin, which keeps the distance between them.
    EXPECT_EQ(map->redPoint() - red, QPointF(117, 68) - blue);
    // The 40 by 30 program starts at the new origin, so its far corner is 117 + 40 = 157 and 68 +
    // 30 = 98.
    EXPECT_EQ(dlg->marginRect(), QRectF(QPointF(117, 68), QPointF(157, 98)));
    EXPECT_EQ(map->shownBox(), dlg->marginRect());
    // Around the four-axis origin the probe point stays where it is.
    const QPointF redBefore = map->redPoint();
    dlg->onAnchorConfigured(4, 5, 0);
    EXPECT_EQ(map->redPoint(), redBefore);
    EXPECT_EQ(map->bluePoint(), redBefore + QPointF(15, 0));
}

// The current position is a base point of its own, not anchor 1 shifted by the work position.
TEST_F(OperationDetailsDlgTest, CurrentPositionOriginIsNamedAndDrawnAtTheMachinePosition)
{
    // The expected point is -120 + 4 = -116 and -90 + 6 = -84, without the 15 that is added for
    // anchor 1. The work X of 33 would show up in the result if it were wrongly taken into
    // account.
    status.machinePos.x = -120;
    status.machinePos.y = -90;
    status.workPos.x = 33;
    dlg->onAnchorConfigured(3, 4, 6);
    EXPECT_EQ(text("label_workOrigin"), QStringLiteral("(4.000, 6.000) from Current Position"));
    EXPECT_EQ(dlg->bedMap()->bluePoint(), QPointF(-116, -84));
}

TEST_F(OperationDetailsDlgTest, PathOriginZProbeWithoutAJobAreaIsRefusedAloud)
{
    dlg->prepareForMode(OperationDetailsDlg::RunMode);
    // No bounds have been set, so reference 2, the path origin, has nothing to refer to. Point and
    // summary are saved to show that the refused call leaves both as they were.
    const QPointF red = dlg->bedMap()->redPoint();
    const QString summary = text("label_ZProbe");
    dlg->onZProbeAnchorConfigured(2, 7, 9);
    EXPECT_EQ(dlg->bedMap()->redPoint(), red);
    EXPECT_EQ(text("label_ZProbe"), summary);
    EXPECT_EQ(warnings.size(), 1);
    // With a program its area's corner is the base.
    warnings.clear();
    dlg->setProgramBounds(QRectF(QPointF(0, 0), QPointF(50, 40)));
    dlg->onZProbeAnchorConfigured(2, 7, 9);
    EXPECT_EQ(dlg->bedMap()->redPoint(), dlg->bedMap()->shownBox().topLeft() + QPointF(7, 9));
    EXPECT_EQ(text("label_ZProbe"), QStringLiteral("(7.00, 9.00) from Path Origin"));
    EXPECT_TRUE(warnings.isEmpty());
    const OperationRunConfig c = dlg->runConfig();
    EXPECT_EQ(c.dZProbeOffsetX, 7);
    EXPECT_EQ(c.dZProbeOffsetY, 9);
    EXPECT_EQ(c.nZProbeOriginRef, 1) << "the record always says work origin";
    EXPECT_FALSE(c.bFourAxis);
    // runConfig picks the flag up when it is called, so no new prepareForMode is needed in
    // between.
    dlg->setFourAxis(true);
    EXPECT_TRUE(dlg->runConfig().bFourAxis);
}

TEST_F(OperationDetailsDlgTest, RunThatTheMachineWouldRefuseIsRefusedWithAMessage)
{
    struct Case
    {
        const char *name;
        QRectF bounds;
        int mode;
    } cases[] = {
        {"no program", QRectF(), OperationDetailsDlg::RunMode},
        {"wider than the bed", QRectF(QPointF(0, 0), QPointF(400, 50)), OperationDetailsDlg::MarginMode},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        warnings.clear();
        dlg->setProgramBounds(k.bounds);
        dlg->prepareForMode(k.mode);
        press("btnTxtMain_Details_Run");
        // Run mode needs a second press to get past the assist page, while margin mode acts on the
        // first. Either way one warning is expected in total.
        if (k.mode == OperationDetailsDlg::RunMode)
            press("btnTxtMain_Details_Run");
        EXPECT_TRUE(runs.empty());
        EXPECT_EQ(warnings.size(), 1);
    }
}

TEST_F(OperationDetailsDlgTest, ConfigButtonsOpenTheSettingsThroughTheirHooks)
{
    dlg->setProgramBounds(QRectF(QPointF(1, 2), QPointF(31, 22)));
    dlg->prepareForMode(OperationDetailsDlg::RunMode);
    // These two presses come before an opener is installed and check that the dialog copes with
    // empty hooks.
    press("btnBrdrConfigAutoZProbe");
    press("btnBrdrConfigAutoLeveling");
    int zAnchor = 0;
    QRectF area;
    // The openers capture locals by reference, so these buttons must not be pressed once the test
    // body has ended.
    dlg->setZProbeOpener([&](QWidget *, int anchor, double, double) { zAnchor = anchor; });
    dlg->setLevelingOpener([&](QWidget *, QRectF a) { area = a; });
    press("btnBrdrConfigAutoZProbe");
    press("btnBrdrConfigAutoLeveling");
    // Reference 2 is the path origin, which is what the dialog offers as long as no probe anchor
    // has been configured.
    EXPECT_EQ(zAnchor, 2);
    EXPECT_EQ(area, QRectF(QPointF(1, 2), QPointF(31, 22)));
    // The levelling settings answer through this slot, and the values must reach both the summary
    // and the record used for a run.
    dlg->onLevelingConfigured(7, 3, 9);
    EXPECT_EQ(text("label_level"), QStringLiteral("X Points:7 Y Points: 3 Height: 9"));
    const OperationRunConfig c = dlg->runConfig();
    EXPECT_EQ(c.nXPoints, 7);
    EXPECT_EQ(c.nYPoints, 3);
    EXPECT_EQ(c.dClearanceHeight, 9.0);
}

// The work-origin settings open from Config and answer back into the summary and the map;
// the origin leaves once, for the owner's origin route.
TEST_F(OperationDetailsDlgTest, WorkOriginConfigRoundTrip)
{
    dlg->setProgramBounds(QRectF(QPointF(0, 0), QPointF(40, 30)));
    dlg->prepareForMode(OperationDetailsDlg::RunMode);
    dlg->show();
    press("btnBrdrConfigSetWorkOrigin");
    OperationDetailsCfgWorkOriginDlg *sub = dlg->workOriginDialog();
    ASSERT_TRUE(sub->isVisible());
    sub->findChild<UnitDoubleSpinBox *>(QStringLiteral("doubleSpin_X_Offset"))->setValue(25);
    sub->findChild<UnitDoubleSpinBox *>(QStringLiteral("doubleSpin_Y_Offset"))->setValue(12.5);
    sub->findChild<QPushButton *>(QStringLiteral("btnTxtMain_Details_OK"))->click();
    EXPECT_FALSE(sub->isVisible());
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].anchor, 1);
    EXPECT_DOUBLE_EQ(origins[0].x, 25);
    EXPECT_DOUBLE_EQ(origins[0].y, 12.5);
    EXPECT_EQ(text("label_workOrigin"), QStringLiteral("(25.000, 12.500) from Anchor1"));
    const QPointF anchor1(status.geometry.anchor1X, status.geometry.anchor1Y);
    // The map and the summary must agree on the offset; the map adds its usual 15 per axis to the
    // anchor.
    EXPECT_EQ(dlg->bedMap()->bluePoint(), anchor1 + QPointF(15 + 25, 15 + 12.5));
    // The XYZ probe of the same settings goes out as a console line.
    press("btnBrdrConfigSetWorkOrigin");
    sub->findChild<QPushButton *>(QStringLiteral("pushButton_SetByXYZProbe"))->click();
    sub->findChild<QPushButton *>(QStringLiteral("btnTxtMain_Details_OK"))->click();
    // The list is not cleared in this test, so it also proves that confirming the plain offsets
    // sent no console line.
    EXPECT_EQ(commands, QStringList({QStringLiteral("M495.3 H9.000 D3.175")}));
}

TEST_F(OperationDetailsDlgTest, DragsByItsBody)
{
    dlg->show();
    dlg->move(100, 100);
    // Lets the move settle before the start position is read, since the drag is measured against
    // it.
    QApplication::processEvents();
    const QPoint start = dlg->pos();
    QWidget *body = dlg.get();
    QTest::mousePress(body, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
    // Built by hand so that it carries a held left button together with a matching global
    // position. The drag runs from 300, 5 to 350, 35, hence the expected 50, 30.
    QMouseEvent move(QEvent::MouseMove, QPointF(350, 35), QPointF(body->mapToGlobal(QPoint(350, 35))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(body, &move);
    QTest::mouseRelease(body, Qt::LeftButton, Qt::NoModifier, QPoint(350, 35));
    EXPECT_EQ(dlg->pos() - start, QPoint(50, 30));
    // Without the button held a move drags nothing.
    const QPoint after = dlg->pos();
    QMouseEvent hover(QEvent::MouseMove, QPointF(10, 10), QPointF(body->mapToGlobal(QPoint(10, 10))), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(body, &hover);
    EXPECT_EQ(dlg->pos(), after);
}

// Adds nothing to the base; it gives the suite a name of its own, to which the languages are bound
// below.
class OperationDetailsScreens : public fenrik::test::LanguageScreens
{
};

TEST_P(OperationDetailsScreens, BothPages)
{
    // Declared before the dialog, whose callback refers to it, so it outlives the dialog.
    CNCStatus status = jobTestMachine();
    status.info.modelCode = int(MachineModel::Q7);
    status.info.modelName = "Q7";
    status.machinePos.x = -250;
    status.machinePos.y = -150;
    OperationDetailsDlg dlg(nullptr, [&] { return status; });
    dlg.setProgramBounds(QRectF(QPointF(0, 0), QPointF(120, 80)));
    dlg.prepareForMode(OperationDetailsDlg::RunMode);
    // Matches texts that start with an opening parenthesis, a lone U+2715 sign and the empty text.
    // Both pages are shot with the same pattern.
    static const QRegularExpression neutral(QStringLiteral("^(\\(.*|[\\x{2715}]|)$"));
    shoot(&dlg, QStringLiteral("run_config_page0"), neutral);
    dlg.findChild<QPushButton *>(QStringLiteral("btnTxtMain_Details_Run"))->click();
    shoot(&dlg, QStringLiteral("run_config_page1"), neutral);
}

INSTANTIATE_TEST_SUITE_P(Languages, OperationDetailsScreens,
                         ::testing::Values(QStringLiteral("en"), QStringLiteral("zh_CN")),
                         fenrik::test::LanguageScreens::languageName);

} // namespace
