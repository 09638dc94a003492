/*
 * Drives the title row and the ramping, retract, thread and layer sections directly, mostly by
 * loading a record, saving it back and comparing what the record then holds. Child widgets are
 * found by object name, so renaming one in a section makes findChild return null here. Folding a
 * section with its title button is what the tests do before reading its summary text. Records come
 * from Paths::createForType and are cast statically to the concrete path class, so the type number
 * and the class must be kept in step.
 */
#include <project/Paths.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/Contour3DPath.h>
#include <sections/PathLayerStrategyWidget.h>
#include <sections/PathRampingStrategyWidget.h>
#include <sections/PathRetractStrategyWidget.h>
#include <sections/PathThreadTypeWidget.h>
#include <sections/internal/PathTitleWidget.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(PathTitleWidgetTest, RenameOffersTheNameWithoutItsLabel)
{
    PathTitleWidget title;
    // The label ends at the first closing bracket: "[T1]a]b" is offered as "a]b", and the second
    // bracket stays part of the name.
    title.setPathName(QStringLiteral("[T1]a]b"));
    QSignalSpy spy(&title, &PathTitleWidget::sigPathNameChanged);
    title.startRename();
    EXPECT_EQ(title.pathName(), QStringLiteral("a]b"));
    auto *edit = title.findChild<QLineEdit *>(QStringLiteral("lineEdit_path_name"));
    // The line break and the tab must be gone from the reported name, while the letters on both
    // sides join up: "Pocket".
    edit->setText(QStringLiteral("Po\ncket\t"));
    title.finishRename();
    title.finishRename(); // the focus leaving after Return
    // Fatal, because the next line reads the first recorded signal and there has to be one.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().toString(), QStringLiteral("Pocket"));
}

TEST(PathTitleWidgetTest, EmptyRenameShowsTheStoredName)
{
    PathTitleWidget title;
    title.setPathName(QStringLiteral("[T1,2]Pocket"));
    QSignalSpy spy(&title, &PathTitleWidget::sigPathNameChanged);
    QSignalSpy back(&title, &PathTitleWidget::sigBackToPathList);
    title.startRename();
    title.findChild<QLineEdit *>(QStringLiteral("lineEdit_path_name"))->clear();
    title.findChild<QPushButton *>(QStringLiteral("btnImgReturn"))->click();
    // The rename was already ended by the return button, so this second call must add neither a
    // name change nor another step back.
    title.finishRename();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(back.count(), 1);
    EXPECT_EQ(title.pathName(), QStringLiteral("[T1,2]Pocket"));
}

TEST(PathRampingStrategyWidgetTest, RoundTripAndAngleFormat)
{
    auto record = Paths::createForType(1);
    PathRamping r;
    r.setUseRamping(true);
    r.setRampingType(1);
    // More digits than are kept: after the load and save the angle reads 12.346, three decimals.
    r.setAngle(12.3456789);
    r.setRampingZ(2);
    r.setRampingdistance(5);
    static_cast<Contour2DPath &>(*record).setRamping(r);
    PathRampingStrategyWidget section;
    section.setPathType(1);
    // Attached before the load, because filling the section from a record must not look like the
    // user ticking the box.
    QSignalSpy spy(&section, &PathRampingStrategyWidget::sigRampingChecked);
    section.loadPathParams(record.get());
    EXPECT_EQ(spy.count(), 0);
    // With ramping type 1 the fixed angle cannot be edited, and the summary below says "Auto"
    // although the record still carries 12.346.
    EXPECT_FALSE(section.findChild<UnitDoubleSpinBox *>(QStringLiteral("lineEdit_fixed"))->isEnabled());
    section.savePathParams(record.get());
    const PathRamping out = static_cast<Contour2DPath &>(*record).getRamping();
    EXPECT_EQ(out.getRampingType(), 1);
    EXPECT_DOUBLE_EQ(out.getAngle(), 12.346);
    // Folds the section; the same click further down unfolds it again before the box is cleared.
    section.titleButton()->click();
    EXPECT_EQ(section.summaryLabel()->text(),
              QStringLiteral("Ramping Distance:5.000 | Ramping Angle:Auto | Ramping Start Z Height:2.000"));
    section.titleButton()->click();
    // Switching ramping off has to reach the record in two places: the flag becomes false and the
    // stored type 1 falls back to 0.
    section.setRampingChecked(false);
    section.savePathParams(record.get());
    EXPECT_EQ(static_cast<Contour2DPath &>(*record).getRamping().getRampingType(), 0);
    EXPECT_FALSE(static_cast<Contour2DPath &>(*record).getRamping().getUseRamping());
}

TEST(PathRampingStrategyWidgetTest, PocketUsesItsClearingRamp)
{
    auto record = Paths::createForType(0);
    PathRampingStrategyWidget section;
    section.setPathType(0);
    section.setRampingChecked(true);
    section.savePathParams(record.get());
    // Reads the result through the JSON, where a pocket's ramp is stored under its own key. A
    // missing key would turn into an empty object and then false, so the test would fail without
    // crashing.
    EXPECT_TRUE(record->toJson().value(QStringLiteral("Ramping_clear")).toObject().value(
        QStringLiteral("useRamping")).toBool());
}

TEST(PathRetractStrategyWidgetTest, UnknownModeDoesNotInheritThePreviousRecord)
{
    auto fixed = Paths::createForType(10);
    auto &f = static_cast<Drill3DPath &>(*fixed);
    f.setRetractPosition(1);
    f.setRetractZ(12.3456);
    PathRetractStrategyWidget section;
    section.setPathType(10);
    // Leaves the section in mode 1, the state that must not leak into the next record.
    section.loadPathParams(fixed.get());
    section.savePathParams(fixed.get());
    EXPECT_EQ(f.getRetractPosition(), 1);
    EXPECT_DOUBLE_EQ(f.getRetractZ(), 12.346); // 3 decimals, not 2
    auto odd = Paths::createForType(10);
    // 7 is a mode the section does not know. Loading it into the same section must select mode 0;
    // if the load left the choice alone, the save would write 1 from the record before.
    static_cast<Drill3DPath &>(*odd).setRetractPosition(7);
    section.loadPathParams(odd.get());
    section.savePathParams(odd.get());
    EXPECT_EQ(static_cast<Drill3DPath &>(*odd).getRetractPosition(), 0);
    section.titleButton()->click();
    EXPECT_EQ(section.summaryLabel()->text(), QStringLiteral("No Retract"));
}

TEST(PathThreadTypeWidgetTest, StoredOrderSurvivesAndInsideIsKeptFor3D)
{
    auto record = Paths::createForType(12);
    auto &t = static_cast<Thread3DPath &>(*record);
    // Order, side and hand must all come back from a load and save as they went in, including the
    // value 7 and the false inSide.
    t.setPathOrder(7);
    t.inSide = false;
    t.zuoXuan = true;
    PathThreadTypeWidget section;
    section.setPathType(12);
    section.loadPathParams(record.get());
    section.savePathParams(record.get());
    EXPECT_EQ(t.getPathOrder(), 7);
    EXPECT_FALSE(t.inSide);
    EXPECT_TRUE(t.zuoXuan);
}

TEST(PathThreadTypeWidgetTest, PictureClickChoosesAndSummaryNamesTheThread)
{
    auto record = Paths::createForType(9);
    PathThreadTypeWidget section;
    section.setPathType(9);
    section.loadPathParams(record.get());
    section.setThreadDiameter(6);
    auto *left = section.findChild<QLabel *>(QStringLiteral("label_leftHand"));
    auto *leftButton = section.findChild<QRadioButton *>(QStringLiteral("radioButton_leftHand"));
    // The right click comes first on purpose: once the left click has checked the button, a right
    // click would prove nothing.
    QTest::mouseClick(left, Qt::RightButton);
    EXPECT_FALSE(leftButton->isChecked());
    QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_TRUE(leftButton->isChecked());
    // Picks the external thread, so the summary has to combine three inputs: the diameter 6 shown
    // as "6.00", the hand chosen through the picture and this button.
    section.findChild<QRadioButton *>(QStringLiteral("radioButton_out"))->click();
    section.titleButton()->click();
    EXPECT_EQ(section.summaryLabel()->text(),
              QStringLiteral("Thread Diameter 6.00 | Left-hand | External"));
}

TEST(PathLayerStrategyWidgetTest, EqualIntervalKeepsTheStoredRetract)
{
    auto record = Paths::createForType(8);
    auto &c = static_cast<Contour3DPath &>(*record);
    // The record pairs no helix with a helix retract. The section shows it as "Equal-Interval |
    // Directly", so a save that wrote back only what is shown would lose useHelixRetract.
    c.useHelix = false;
    c.useHelixRetract = true;
    c.retractLayerDepth = 1.5;
    c.helixStartOffset = -0.25;
    PathLayerStrategyWidget section;
    section.setPathType(8);
    section.loadPathParams(record.get());
    EXPECT_FALSE(section.findChild<QRadioButton *>(QStringLiteral("radioButton_Spirally"))->isEnabled());
    EXPECT_TRUE(section.findChild<UnitDoubleSpinBox *>(QStringLiteral("lineEditRetractLayerDepth"))->isEnabled());
    section.titleButton()->click();
    EXPECT_EQ(section.summaryLabel()->text(), QStringLiteral("Equal-Interval | Directly"));
    // Comparing the whole JSON catches a change in any field written there, not only in the four
    // set above.
    const QJsonObject before = record->toJson();
    section.savePathParams(record.get());
    EXPECT_EQ(record->toJson(), before);
    // Lifting the lock makes the section spiral although the record was loaded with useHelix
    // false. The next save then turns useHelix on and still finds the helix retract set.
    section.lockToEqualInterval(false);
    EXPECT_TRUE(section.isSpiral());
    section.savePathParams(record.get());
    EXPECT_TRUE(c.useHelix);
    EXPECT_TRUE(c.useHelixRetract);
}

} // namespace
