/*
 * Drives the V toolpath dialog on one record of type 16 with two tools, and checks what it writes
 * to the record and which signals follow. Calculating asks the slot behind sigApplyPath for a
 * result: 0 sends the dialog back to the path list with the record, 1 does not. The handlers from
 * answer() and backs() store what they receive in the fixture, where the tests read it afterwards.
 */
#include "SectionsTestSupport.h"

#include <project/operation/VToolPath.h>
#include <sections/PathDepthWidget.h>
#include <sections/PathTitleWidget.h>
#include <sections/VToolPathWgt.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class VToolPathWgtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vbit = SectionsFixture::tool(QStringLiteral("V 60"), kVBit, 12);
        flat = SectionsFixture::tool(QStringLiteral("Flat"), kFlat, 3);
        // The label holds 12 and 3, the values both tools were created with, so a label rebuilt
        // from these tools reads the same as before.
        record = fx.addRecord(16, QStringLiteral("[T12,3]Old"), {vbit, flat});
        record->depth().setStartDepth(0.5);
    }

    // The result travels back as the return value of the emitted signal. That works only with a
    // direct connection, since a queued one runs the slot after the emitter has gone on.
    void answer(std::int32_t result)
    {
        QObject::connect(&dialog, &VToolPathWgt::sigApplyPath, &dialog,
                         [this, result](Paths *p) {
                             applied = p;
                             return result;
                         },
                         Qt::DirectConnection);
    }

    // What sigBackToPathList carried, one entry per emission.
    void backs(VToolPathWgt &w)
    {
        QObject::connect(&w, &VToolPathWgt::sigBackToPathList, &w,
                         [this](Paths *p) { backRecords.append(p); });
    }

    // Members are destroyed in reverse order, so the dialog goes first, while fx and the lists its
    // handlers write to still exist.
    SectionsFixture fx;
    QList<Paths *> backRecords;
    Tool vbit, flat;
    Paths *record = nullptr;
    // Stays null until the dialog emits sigApplyPath, which is how a refused calculate is
    // recognised.
    Paths *applied = nullptr;
    VToolPathWgt dialog;
};

TEST_F(VToolPathWgtTest, LoadShowsTheNameWithoutItsLabel)
{
    dialog.setPathInfo(record);
    EXPECT_EQ(dialog.titleSection()->pathName(), QStringLiteral("Old"));
    EXPECT_EQ(dialog.pathInfo(), record);
    // A record of type 1 is not taken over, and the dialog keeps the one it had.
    auto other = Paths::createForType(1);
    dialog.setPathInfo(other.get());
    EXPECT_EQ(dialog.pathInfo(), record);
}

TEST_F(VToolPathWgtTest, CalculateNamesByToolsAndReturnsOnlyWhenAccepted)
{
    dialog.setPathInfo(record);
    dialog.titleSection()->setPathName(QStringLiteral("Letters"));
    answer(1);
    backs(dialog);
    dialog.calculate();
    EXPECT_EQ(applied, record);
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T12,3]Letters"));
    EXPECT_EQ(record->getType(), 16);
    EXPECT_TRUE(backRecords.isEmpty());
}

TEST_F(VToolPathWgtTest, AcceptedCalculateGoesBackWithTheRecord)
{
    dialog.setPathInfo(record);
    answer(0);
    backs(dialog);
    dialog.calculate();
    EXPECT_EQ(backRecords, QList<Paths *>{record});
}

TEST_F(VToolPathWgtTest, RefusedToolCheckWritesOnlyDepthAndSafePosition)
{
    // Without tools calculate stops before the apply signal. The start depth of 2 has been written
    // by then, but the name has not.
    record->clearTools();
    dialog.setPathInfo(record);
    dialog.depthSection()->setStartDepthText(QStringLiteral("2"));
    answer(0);
    const QString nameBefore = record->getPathName();
    dialog.calculate();
    EXPECT_EQ(applied, nullptr);
    EXPECT_DOUBLE_EQ(record->depth().getStartDepth(), 2.0);
    EXPECT_EQ(record->getPathName(), nameBefore);
    EXPECT_EQ(fx.messages,
              QStringList{QStringLiteral("Tips: Please select a tool before generating the toolpath.")});
}

TEST_F(VToolPathWgtTest, RenameKeepsTheRecordsToolLabel)
{
    dialog.setPathInfo(record);
    QSignalSpy renamed(&dialog, &VToolPathWgt::sigChangePathName);
    dialog.titleSection()->startRename();
    // The text is set in the line edit as typing would do, without the label. The record still
    // ends up with its label in front.
    dialog.titleSection()->findChild<QLineEdit *>(QStringLiteral("lineEdit_path_name"))
        ->setText(QStringLiteral("Face"));
    dialog.titleSection()->finishRename();
    EXPECT_EQ(record->getPathName(), QStringLiteral("[T12,3]Face"));
    ASSERT_EQ(renamed.count(), 1);
}

TEST_F(VToolPathWgtTest, NoReceiverAppliesNothing)
{
    // A signal with no slot connected returns a value-initialised result, which for an integer is
    // 0, the same number that means acceptance in answer(0). The dialog must tell the two apart
    // and not go back.
    VToolPathWgt lone;
    lone.setPathInfo(record);
    backs(lone);
    lone.calculate();
    EXPECT_TRUE(backRecords.isEmpty());
}

TEST_F(VToolPathWgtTest, CloseGoesBackWithoutARecord)
{
    backs(dialog);
    dialog.closeDialog();
    // One emission carrying a null record is expected, which differs from no emission at all.
    EXPECT_EQ(backRecords, QList<Paths *>{nullptr});
}

} // namespace
