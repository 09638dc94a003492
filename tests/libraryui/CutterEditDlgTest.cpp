#include <libraryui/CutterEditDlg.h>

#include <project/LibraryLists.h>

#include <support/Gui.h>

#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace fenrik::test {
namespace {

class CutterEditDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LibraryLists &lists = LibraryLists::instance();
        MaterialInfo wood;
        wood.id = QStringLiteral("wood");
        wood.name = QStringLiteral("Wood");
        lists.materialCategories = {wood};
        // Two materials of the same name: rows must be told apart by id.
        MaterialObject oakA;
        oakA.materialId = QStringLiteral("oak-a");
        oakA.materialInfoId = QStringLiteral("wood");
        oakA.materialSubcategoryName = QStringLiteral("Oak");
        MaterialObject oakB = oakA;
        oakB.materialId = QStringLiteral("oak-b");
        lists.materials = {oakA, oakB};
        dialog = std::make_unique<CutterEditDlg>();
        dialog->setTipsForTest([this] { ++tips; });
    }

    void TearDown() override
    {
        dialog.reset();
        LibraryLists::instance().materialCategories.clear();
        LibraryLists::instance().materials.clear();
    }

    template <typename T> T *child(const char *name)
    {
        return dialog->findChild<T *>(QString::fromLatin1(name));
    }

    QStringList shownTypeFields()
    {
        QStringList shown;
        for (const char *name : {"lineEdit_tip_diameter", "lineEdit_angle", "lineEdit_corner_radius",
                                 "lineEdit_half", "lineEdit_Specification", "lineEdit_Thread_Angle",
                                 "lineEdit_Pitch", "lineEdit_Drill_Diameter"})
            if (!child<UnitDoubleSpinBox>(name)->isHidden())
                shown.append(QString::fromLatin1(name));
        return shown;
    }

    std::unique_ptr<CutterEditDlg> dialog;
    int tips = 0;
};

TEST_F(CutterEditDlgTest, TypeFieldsFollowTheToolType)
{
    Tool tool;
    dialog->setTool(&tool);
    EXPECT_TRUE(shownTypeFields().isEmpty());
    child<QComboBox>("comboBox")->setCurrentIndex(2);
    EXPECT_EQ(shownTypeFields(), QStringList{"lineEdit_angle"});
    child<QComboBox>("comboBox")->setCurrentIndex(6);
    EXPECT_EQ(shownTypeFields(),
              (QStringList{"lineEdit_Specification", "lineEdit_Pitch", "lineEdit_Drill_Diameter"}));
}

TEST_F(CutterEditDlgTest, SaveWritesTypeDependentGeometry)
{
    Tool tool;
    tool.setToolType(1);
    tool.setDiameter(6);
    tool.setTipDiameter(0.1);
    tool.setThreadAngle(60);
    tool.setPitch(1.5);
    tool.setFeedrate(777);
    dialog->setTool(&tool);
    child<QLineEdit>("lineEdit")->setText(QStringLiteral("Flat 6"));
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    emit child<QPushButton>("pushButton_ok")->released();
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(tool.getToolName(), QStringLiteral("Flat 6"));
    EXPECT_DOUBLE_EQ(tool.getTipDiameter(), 6);
    EXPECT_DOUBLE_EQ(tool.getPitch(), 0);
    EXPECT_DOUBLE_EQ(tool.getThreadAngle(), 60);
    // No material was shown: the tool's own cutting values stay.
    EXPECT_EQ(tool.getFeedrate(), 777);
}

TEST_F(CutterEditDlgTest, EmptyNumberShowsTipsAndStaysOpen)
{
    Tool tool;
    tool.setToolName(QStringLiteral("T"));
    dialog->setTool(&tool);
    child<QLineEdit>("lineEdit_tool_number")->clear();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    emit child<QPushButton>("pushButton_ok")->released();
    EXPECT_EQ(tips, 1);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(CutterEditDlgTest, CancelLeavesTheToolAlone)
{
    Tool tool;
    tool.setToolName(QStringLiteral("Keep"));
    dialog->setTool(&tool);
    child<QLineEdit>("lineEdit")->setText(QStringLiteral("Changed"));
    emit child<QPushButton>("pushButton_cancel")->released();
    EXPECT_EQ(dialog->getTool(), nullptr);
    EXPECT_EQ(tool.getToolName(), QStringLiteral("Keep"));
}

TEST_F(CutterEditDlgTest, EnableEditAndApplyCuttingDataPerMaterialId)
{
    Tool tool;
    tool.setToolName(QStringLiteral("Flat"));
    tool.setToolType(1);
    tool.setDiameter(6);
    dialog->setTool(&tool);
    auto *list = child<QListWidget>("listWidget");
    ASSERT_EQ(list->count(), 2);
    list->setCurrentRow(1);
    child<QCheckBox>("checkBoxEnable")->click();
    ASSERT_EQ(dialog->workingList().size(), 1);
    EXPECT_EQ(dialog->workingList()[0].materialId, QStringLiteral("oak-b"));
    EXPECT_EQ(dialog->workingList()[0].feedRate, 500); // not the zeros of empty fields

    // Step over in % and mm follow each other on the 6 mm cutter.
    child<UnitDoubleSpinBox>("lineEdit_step_over")->setValueText(QStringLiteral("50"));
    EXPECT_EQ(child<UnitDoubleSpinBox>("lineEdit_step_over_mm")->valueText(), QStringLiteral("3.000"));
    child<UnitDoubleSpinBox>("lineEdit_step_over_mm")->setValueText(QStringLiteral("1.5"));
    EXPECT_EQ(child<UnitDoubleSpinBox>("lineEdit_step_over")->valueText(), QStringLiteral("25.000"));
    child<UnitDoubleSpinBox>("lineEdit_feedrate")->setValueText(QStringLiteral("900"));
    child<QPushButton>("pushButtonApply")->click();

    emit child<QPushButton>("pushButton_ok")->released();
    const auto params = tool.getMaterialParams();
    ASSERT_EQ(params.size(), 1);
    EXPECT_EQ(params[0].materialId, QStringLiteral("oak-b"));
    EXPECT_EQ(params[0].feedRate, 900);
    EXPECT_DOUBLE_EQ(params[0].stepOver, 1.5);
    EXPECT_DOUBLE_EQ(params[0].stepOverPercent, 25);
    EXPECT_EQ(tool.getFeedrate(), 900);
}

TEST_F(CutterEditDlgTest, DisableKeepsTheEntryMarkedOff)
{
    CutterProperties entry;
    entry.propertiesId = QStringLiteral("{p}");
    entry.materialId = QStringLiteral("oak-a");
    entry.feedRate = 321;
    Tool tool;
    tool.setMaterialParams({entry});
    dialog->setTool(&tool);
    auto *list = child<QListWidget>("listWidget");
    list->setCurrentRow(0);
    EXPECT_EQ(child<UnitDoubleSpinBox>("lineEdit_feedrate")->valueText(), QStringLiteral("321"));
    child<QCheckBox>("checkBoxEnable")->click();
    ASSERT_EQ(dialog->workingList().size(), 1);
    EXPECT_TRUE(dialog->workingList()[0].disabled);
    EXPECT_EQ(dialog->workingList()[0].feedRate, 321);
}

TEST_F(CutterEditDlgTest, Screenshots)
{
    const char *const types[] = {"ball_nose", "flat_end", "v_bit", "engraving", "bull_nose",
                                 "drill", "thread", "tapered_ball_nose"};
    for (int type = 0; type < 8; ++type) {
        Tool tool;
        tool.setToolName(QStringLiteral("Sample"));
        tool.setToolType(type);
        tool.setDiameter(3.175);
        dialog->setTool(&tool);
        savePng(dialog.get(), QStringLiteral("screenshots/tool_editor_%1.png").arg(QLatin1String(types[type])));
    }
    child<QPushButton>("pushButton_2")->click();
    savePng(dialog.get(), QStringLiteral("screenshots/tool_editor_cutting_data.png"));
}

} // namespace
} // namespace fenrik::test
