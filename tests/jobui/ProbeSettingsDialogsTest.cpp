/*
 * Drives the probe settings dialogs the way a user does: widgets are found by object name or text,
 * clicked or filled in, and the outcome is read from signals, labels and the dialog's state. Each
 * dialog has a fixture that builds a fresh instance for each test, and signal spies are attached
 * before the test body runs. The Z-probe and leveling dialogs are never shown, as their tests need
 * signals and texts alone. The 3D probe dialog is shown first because its tests ask about
 * visibility. The picture label is checked through a static function, without a widget.
 */
#include "JobTestMachine.h"

#include <jobui/internal/ScaledPictureLabel.h>
#include <jobui/internal/OperationDetailsCfg3DProbeDlg.h>
#include <jobui/OperationDetailsCfgAutoLevelingDlg.h>
#include <jobui/OperationDetailsCfgZProbeDlg.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// Searches all descendants of root, not just direct children. A missing name is recorded as a
// non-fatal failure that prints the name, so the test runs on and the caller receives null.
template <typename T>
T *named(QWidget *root, const char *name)
{
    T *found = root->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Matches the whole text, so "Boss/Block" does not pick up "Boss/Block-Y". isVisibleTo(root) asks
// whether the button would show if root were shown, which skips hidden buttons and works even when
// root itself is not on screen.
QRadioButton *radio(QWidget *root, const char *text)
{
    for (QRadioButton *r : root->findChildren<QRadioButton *>()) {
        if (r->text() == QLatin1String(text) && r->isVisibleTo(root))
            return r;
    }
    ADD_FAILURE() << "no visible radio " << text;
    return nullptr;
}

// The spies are initialised from the dialog's address, so the dialog has to stay the first member:
// members are built in declaration order and destroyed in reverse.
class ZProbeDialog : public ::testing::Test
{
protected:
    OperationDetailsCfgZProbeDlg dialog{nullptr, [] { return jobTestMachine(); }};
    QSignalSpy configured{&dialog, &OperationDetailsCfgZProbeDlg::sigZProbeConfigured};
    QSignalSpy masks{&dialog, &OperationDetailsCfgZProbeDlg::sigCloseMaskLayer};

    void ok() { named<QPushButton>(&dialog, "btnTxtMain_ZProbe_OK")->click(); }
};

// OK without any earlier setZProbeConfig reports reference 2 with both offsets 0. The mask signal
// stays silent here, since in these tests it belongs to Cancel.
TEST_F(ZProbeDialog, FreshInstanceReportsPathOriginAtZeroOffsets)
{
    ok();
    ASSERT_EQ(configured.count(), 1);
    EXPECT_EQ(configured.at(0).at(0).toInt(), 2);
    EXPECT_EQ(configured.at(0).at(1).toDouble(), 0.0);
    EXPECT_EQ(configured.at(0).at(2).toDouble(), 0.0);
    EXPECT_EQ(masks.count(), 0);
}

TEST_F(ZProbeDialog, LoadedChoiceRoundTripsRoundedToHundredths)
{
    struct Case
    {
        int index;
        double x, y;
        int reported;
        double rx, ry;
    };
    // Index 0 comes back as reference 1, while 1 and 2 come back as themselves. The offsets show
    // the rounding in both directions: 1.237 becomes 1.24 and 0.004 becomes 0.
    const Case cases[] = {{1, 1.237, -4.5, 1, 1.24, -4.5}, {0, 3, 4, 1, 3, 4}, {2, 0.004, 10, 2, 0, 10}};
    for (const Case &c : cases) {
        // One dialog serves all the cases, so the spy is emptied to make the count of 1 and the
        // index at(0) refer to the current case.
        configured.clear();
        dialog.setZProbeConfig(c.index, c.x, c.y);
        ok();
        ASSERT_EQ(configured.count(), 1) << c.index;
        EXPECT_EQ(configured.at(0).at(0).toInt(), c.reported) << c.index;
        EXPECT_DOUBLE_EQ(configured.at(0).at(1).toDouble(), c.rx) << c.index;
        EXPECT_DOUBLE_EQ(configured.at(0).at(2).toDouble(), c.ry) << c.index;
    }
}

// Offsets far out of range are clamped rather than refused: 1e9 is reported as plus the work size
// in X and -1e9 as minus the work size in Y, so negative offsets are legal.
TEST_F(ZProbeDialog, OffsetsStayOnTheBed)
{
    dialog.setZProbeConfig(1, 1e9, -1e9);
    ok();
    ASSERT_EQ(configured.count(), 1);
    EXPECT_DOUBLE_EQ(configured.at(0).at(1).toDouble(), jobTestMachine().geometry.worksizeX);
    EXPECT_DOUBLE_EQ(configured.at(0).at(2).toDouble(), -jobTestMachine().geometry.worksizeY);
}

TEST_F(ZProbeDialog, CancelClosesTheMaskAndReportsNothing)
{
    named<QPushButton>(&dialog, "pushButton_ZProbe_Cancel")->click();
    EXPECT_EQ(masks.count(), 1);
    EXPECT_EQ(configured.count(), 0);
}

class LevelingDialog : public ::testing::Test
{
protected:
    OperationDetailsCfgAutoLevelingDlg dialog;
    QSignalSpy updated{&dialog, &OperationDetailsCfgAutoLevelingDlg::sigUpdateLevelingConfig};
    QSignalSpy masks{&dialog, &OperationDetailsCfgAutoLevelingDlg::sigCloseMaskLayer};

    QString text(const char *name) { return named<QLabel>(&dialog, name)->text(); }
    CusComboBox *box(const char *name) { return named<CusComboBox>(&dialog, name); }
};

// The step shown is the span shared out over the points (the machine spaces the probes
// itself), and it follows a new count at once.
TEST_F(LevelingDialog, StepIsTheSpanOverThePoints)
{
    // Before an area is set the span is zero, so both steps read 0.00 even though point counts are
    // already chosen.
    EXPECT_EQ(text("label_AutoLeveling_StepX"), QStringLiteral("0.00"));
    EXPECT_EQ(text("label_AutoLeveling_StepY"), QStringLiteral("0.00"));
    // The arguments are minimum X, minimum Y, maximum X, maximum Y, giving spans of 100 and 60.
    dialog.setLevelingArea(10, -20, 110, 40);
    EXPECT_EQ(text("label_AutoLeveling_MinX"), QStringLiteral("10.00"));
    EXPECT_EQ(text("label_AutoLeveling_MaxY"), QStringLiteral("40.00"));
    struct Case
    {
        const char *box;
        const char *points;
        const char *label;
        const char *step;
    };
    // The divisor is the number of points, not the number of gaps: 100 / 5 = 20.00 where four gaps
    // would give 25.00. Likewise 60 / 5 = 12.00, 100 / 9 = 11.11 and 100 / 15 = 6.67. The cases
    // run on one dialog, so each selection replaces the previous one on its axis.
    const Case cases[] = {
        {"comboBox_Ponints_X", "5", "label_AutoLeveling_StepX", "20.00"},
        {"comboBox_Ponints_Y", "5", "label_AutoLeveling_StepY", "12.00"},
        {"comboBox_Ponints_X", "9", "label_AutoLeveling_StepX", "11.11"},
        {"comboBox_Ponints_Y", "3", "label_AutoLeveling_StepY", "20.00"},
        {"comboBox_Ponints_X", "15", "label_AutoLeveling_StepX", "6.67"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.points);
        box(c.box)->setCurrentText(QString::fromLatin1(c.points));
        EXPECT_EQ(text(c.label), QString::fromLatin1(c.step));
    }
}

// The signal carries X points, Y points and clearance height in that order, as the values 15, 5,
// 30 in the next test show. No leveling area is needed for OK to be accepted.
TEST_F(LevelingDialog, StartStateAcceptedUnchangedReportsFives)
{
    named<QPushButton>(&dialog, "btnTxtMain_AutoLeveling_OK")->click();
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0), (QList<QVariant>{5, 5, 5}));
    EXPECT_EQ(masks.count(), 0);
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

// Cancel leaves the combo boxes as they are, so one instance has to be reused between runs for the
// choice to survive. The untouched Y count is still 5 in the final report.
TEST_F(LevelingDialog, CancelledChoiceStaysForTheNextRun)
{
    box("comboBox_Ponints_X")->setCurrentText(QStringLiteral("15"));
    box("comboBox_ClearanceHeight")->setCurrentText(QStringLiteral("30"));
    named<QPushButton>(&dialog, "pushButton_AutoLeveling_Cancel")->click();
    EXPECT_EQ(masks.count(), 1);
    EXPECT_EQ(updated.count(), 0);
    dialog.setLevelingArea(0, 0, 140, 140);
    // 140 mm shared out over the 15 points kept from the cancelled run.
    EXPECT_EQ(box("comboBox_Ponints_X")->currentText(), QStringLiteral("15"));
    EXPECT_EQ(text("label_AutoLeveling_StepX"), QStringLiteral("9.33"));
    named<QPushButton>(&dialog, "btnTxtMain_AutoLeveling_OK")->click();
    ASSERT_EQ(updated.count(), 1);
    EXPECT_EQ(updated.at(0), (QList<QVariant>{15, 5, 30}));
}

// The smaller of the two scale factors wins and the spare room is split evenly. For 400x200 in
// 300x300 the factor is 0.75, giving 300x150 with (300 - 150) / 2 = 75 above. For 100x400 in
// 300x200 it is 0.5, giving 50x200 with 125 on the left.
TEST(ScaledPictureLabel, FitsAndCentresThePicture)
{
    EXPECT_EQ(ScaledPictureLabel::targetRect(QSize(400, 200), QSize(300, 300)), QRect(0, 75, 300, 150));
    EXPECT_EQ(ScaledPictureLabel::targetRect(QSize(100, 400), QSize(300, 200)), QRect(125, 0, 50, 200));
}

class ProbeConfigDialog : public ::testing::Test
{
protected:
    // isVisible() is false for any widget whose window is not shown, so the refusal test depends
    // on this call.
    void SetUp() override { dialog.show(); }
    OperationDetailsCfg3DProbeDlg dialog{nullptr};
    QStackedWidget *stack() { return dialog.findChild<QStackedWidget *>(); }
    QWidget *page(int i) { return stack()->widget(i); }
    // The row of an input on a page: 0 X, 1 Y, 2 Z, 3 diameter.
    QWidget *row(int pageIndex, int input) { return page(pageIndex)->findChildren<QLineEdit *>().at(input)->parentWidget(); }
};

TEST_F(ProbeConfigDialog, StartsOnOutsideCornersAtBottomLeft)
{
    EXPECT_EQ(stack()->currentIndex(), 0);
    EXPECT_TRUE(named<QPushButton>(&dialog, "pushButton_Outside")->isChecked());
    QRadioButton *bottomLeft = radio(page(0), "Bottom-Left");
    ASSERT_NE(bottomLeft, nullptr);
    EXPECT_TRUE(bottomLeft->isChecked());
    const QList<QLineEdit *> edits = page(0)->findChildren<QLineEdit *>();
    // Fatal on purpose, because the indexing below needs all four inputs to exist.
    ASSERT_EQ(edits.size(), 4);
    EXPECT_EQ(edits[0]->text(), QStringLiteral("20"));
    EXPECT_EQ(edits[2]->text(), QStringLiteral("2"));
}

// The mode decides the rows: an -X or -Y suffix hides the other axis, and Z appears for the
// Boss/Block modes but not for the Bore/Pocket ones. The edge note belongs to plain Boss/Block
// alone.
TEST_F(ProbeConfigDialog, CentreModesShowTheirRowsAndNote)
{
    named<QPushButton>(&dialog, "pushButton_Center")->click();
    ASSERT_EQ(stack()->currentIndex(), 2);
    struct Case
    {
        const char *mode;
        bool x, y, z, edgeNote;
    };
    const Case cases[] = {{"Bore/Pocket-X", true, false, false, false}, {"Boss/Block-Y", false, true, true, false},
                          {"Boss/Block", true, true, true, true}, {"Bore/Pocket", true, true, false, false}};
    for (const Case &c : cases) {
        radio(page(2), c.mode)->click();
        EXPECT_EQ(row(2, 0)->isVisibleTo(&dialog), c.x) << c.mode;
        EXPECT_EQ(row(2, 1)->isVisibleTo(&dialog), c.y) << c.mode;
        EXPECT_EQ(row(2, 2)->isVisibleTo(&dialog), c.z) << c.mode;
        // Labels are matched by text whether visible or not, so the note has to leave the page's
        // texts in the other modes; hiding its label would not pass.
        bool edge = false;
        for (QLabel *l : page(2)->findChildren<QLabel *>())
            edge = edge || l->text().startsWith(QStringLiteral("Z Offset: Probe tip"));
        EXPECT_EQ(edge, c.edgeNote) << c.mode;
    }
}

// The dialog is built without any machine, so OK must neither close nor accept it and has to give
// a reason in the refusal label.
TEST_F(ProbeConfigDialog, OkWithoutAMachineRefusesAndStaysOpen)
{
    named<QPushButton>(&dialog, "btnTxtMain_Details_OK")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), int(QDialog::Accepted));
    QLabel *refusal = named<QLabel>(&dialog, "label_Refusal");
    EXPECT_TRUE(refusal->isVisible());
    EXPECT_FALSE(refusal->text().isEmpty());
}

TEST_F(ProbeConfigDialog, InputsTakeOnlyDistancesUpToAMetre)
{
    QLineEdit *x = page(0)->findChildren<QLineEdit *>().at(0);
    for (const char *bad : {"-5", "1001", "abc"}) {
        // validate() takes the text and the cursor position by non-const reference, hence the two
        // local variables. An Intermediate result passes as well as Invalid, since either one
        // keeps the input from being acceptable.
        int pos = 0;
        QString text = QLatin1String(bad);
        EXPECT_NE(x->validator()->validate(text, pos), QValidator::Acceptable) << bad;
    }
}

} // namespace
