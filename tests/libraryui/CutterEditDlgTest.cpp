/*
 * Drives the cutter editing dialog through its named child widgets and checks what it writes back
 * to a Tool owned by the test. The fixture fills the shared LibraryLists with one category and two
 * materials, then builds the dialog on top of them. A typical test calls setTool, edits widgets,
 * and commits through Apply and OK. Cutting data passes through two stages on the way: typed
 * values reach the dialog's working list, and OK carries that list into the Tool. Keyboard focus
 * is part of the input, because the dialog counts a change as the user's own by whether the field
 * had focus.
 */
#include "ToolPictureCheck.h"

#include <libraryui/internal/CutterEditDlg.h>

#include <project/LibraryLists.h>

#include <support/Gui.h>

#include <widgets/UnitDoubleSpinBox.h>

#include <widgets/ExpandableListWidget.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace fenrik::test {
namespace {

// Holds one dialog per test. The lists behind it are process-wide, so SetUp assigns them whole and
// TearDown empties them; otherwise one test's materials would show up in the next.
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
        // The copy shares category and name with the first material, so the two rows read the same
        // and differ in id alone.
        MaterialObject oakB = oakA;
        oakB.materialId = QStringLiteral("oak-b");
        lists.materials = {oakA, oakB};
        // Built after the lists are filled, so its constructor already finds them. A test that
        // changes the lists builds a new dialog afterwards.
        dialog = std::make_unique<CutterEditDlg>();
        // The callback captures the fixture, which outlives the dialog because TearDown destroys
        // the dialog first.
        dialog->setTipsForTest([this] { ++tips; });
    }

    void TearDown() override
    {
        // The dialog goes before the lists are emptied, so it is not alive over lists that have
        // lost their materials.
        dialog.reset();
        LibraryLists::instance().materialCategories.clear();
        LibraryLists::instance().materials.clear();
    }

    // Gives nullptr when no child has both this object name and this type. Most callers
    // dereference the result at once, so renaming a widget in the form breaks the tests that look
    // it up.
    template <typename T> T *child(const char *name)
    {
        return dialog->findChild<T *>(QString::fromLatin1(name));
    }

    // Asks isHidden() and not isVisible(): children of a dialog that was not shown yet are all
    // invisible, while isHidden() tells which ones the dialog hid itself. The result has the order
    // of the name list below, so expected lists must be written in that order.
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

    // Gives the field keyboard focus, as a user typing into it would.
    void focus(QWidget *field)
    {
        // Qt gives keyboard focus to a widget only in the active window, so the dialog is shown
        // and activated before setFocus.
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        QWidget *target = field;
        // A UnitDoubleSpinBox wraps a spin box that takes the typing, so the inner one gets the
        // focus. A widget without such a child, such as a combo box, gets it directly.
        if (auto *inner = field->findChild<QDoubleSpinBox *>())
            target = inner;
        target->setFocus(Qt::OtherFocusReason);
        // A failed ASSERT leaves only this helper; the calling test runs on with the failure
        // recorded.
        ASSERT_EQ(QApplication::focusWidget(), target);
    }

    // Order matters: the value must arrive while the field has focus to count as typed, and the
    // focus then moves to Cancel so that the field is left as a user would leave it.
    void type(const char *name, const char *text)
    {
        auto *field = child<UnitDoubleSpinBox>(name);
        focus(field);
        field->setValueText(QString::fromLatin1(text));
        child<QPushButton>("pushButton_cancel")->setFocus(Qt::OtherFocusReason);
    }

    // Opens every category, so each material has a row.
    void openCategories()
    {
        auto *list = child<QListWidget>("listWidget");
        // The count is read again on each pass because opening a category inserts its materials
        // below it. With Wood at row 0 the list grows from 1 to 3 rows, and the loop then steps
        // over the two materials, whose level is not 0.
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem *item = list->item(row);
            // Categories already open get no click, so calling this again does not touch them.
            if (item->data(ExpandableListWidget::LevelRole).toInt() == 0 &&
                !item->data(ExpandableListWidget::ExpandedRole).toBool())
                emit list->itemClicked(item);
        }
    }

    // A 6 mm flat end mill named `name`, shown in the dialog.
    void showFlatSixMm(Tool &tool, const QString &name)
    {
        // The dialog gets the address of the caller's tool, so saved values are read from that
        // same object. A diameter of 6 keeps step over sums simple: 50 % is 3 mm.
        tool.setToolName(name);
        tool.setToolType(1);
        tool.setDiameter(6);
        dialog->setTool(&tool);
    }

    bool okEnabled() { return child<QPushButton>("pushButton_ok")->isEnabled(); }
    bool applyEnabled() { return child<QPushButton>("pushButtonApply")->isEnabled(); }

    std::unique_ptr<CutterEditDlg> dialog;
    // Starts at 0 for each test, since gtest builds a new fixture object every time.
    int tips = 0;
};

TEST_F(CutterEditDlgTest, TypeFieldsFollowTheToolType)
{
    Tool tool;
    dialog->setTool(&tool);
    EXPECT_TRUE(shownTypeFields().isEmpty());
    // The index is set without focus: the fields shown follow any change of the type, while
    // enabling OK needs a change by the user.
    child<QComboBox>("comboBox")->setCurrentIndex(2);
    EXPECT_EQ(shownTypeFields(), QStringList{"lineEdit_angle"});
    child<QComboBox>("comboBox")->setCurrentIndex(6);
    EXPECT_EQ(shownTypeFields(),
              (QStringList{"lineEdit_Specification", "lineEdit_Pitch", "lineEdit_Drill_Diameter"}));
}

// For type 1 saving replaces values that do not belong to a flat end: the tip diameter 0.1 becomes
// the cutter diameter 6 and the pitch 1.5 becomes 0. The thread angle 60 is left as loaded.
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
    // A spy records only what is emitted after it was made, so it must exist before the button
    // fires.
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    // Emitting released() reaches the handler even while the button is disabled, which click()
    // would not do. That matters here, because setText() does not count as typing and leaves OK
    // disabled.
    emit child<QPushButton>("pushButton_ok")->released();
    ASSERT_EQ(accepted.count(), 1);
    EXPECT_EQ(tool.getToolName(), QStringLiteral("Flat 6"));
    EXPECT_DOUBLE_EQ(tool.getTipDiameter(), 6);
    EXPECT_DOUBLE_EQ(tool.getPitch(), 0);
    EXPECT_DOUBLE_EQ(tool.getThreadAngle(), 60);
    // No material was shown: the tool's own cutting values stay.
    EXPECT_EQ(tool.getFeedrate(), 777);
}

// An engraving bit's half angle is all the dialog shows of its cone: a half angle edited there
// is the angle the tool is sized by too, not the angle it was loaded with.
TEST_F(CutterEditDlgTest, AnEngravingBitsAngleFollowsItsHalfAngle)
{
    // Both tools start consistent, with an angle of twice the half angle: 20 and 10 for the bit,
    // 60 and 30 for the V-bit.
    Tool bit;
    bit.setToolName(QStringLiteral("Engraving Bit 20"));
    bit.setToolType(3);
    bit.setTipDiameter(0.1);
    bit.setAngle(20);
    bit.setHalfAngle(10);
    Tool vbit;
    vbit.setToolName(QStringLiteral("V-Bit 60"));
    vbit.setToolType(2);
    vbit.setAngle(60);
    vbit.setHalfAngle(30);
    for (Tool *tool : {&bit, &vbit}) {
        dialog->setTool(tool);
        // The loop runs over addresses, so comparing pointers tells which of the two tools is
        // being saved.
        const bool engraving = tool == &bit;
        child<UnitDoubleSpinBox>("lineEdit_half")->setValueText(QStringLiteral("20"));
        // Both fields are set for both tools, although the bit does not show this one. The bit's
        // angle comes out as 2 x 20 = 40 and the 90 is dropped. The V-bit keeps 90 next to a half
        // angle of 20, so there the two are stored independently.
        child<UnitDoubleSpinBox>("lineEdit_angle")->setValueText(QStringLiteral("90"));
        // A new spy per pass, so the count starts at 0 for the second tool as well.
        QSignalSpy accepted(dialog.get(), &QDialog::accepted);
        emit child<QPushButton>("pushButton_ok")->released();
        ASSERT_EQ(accepted.count(), 1);
        EXPECT_DOUBLE_EQ(tool->getHalfAngle(), 20);
        // A V-bit shows its angle and keeps it as given.
        EXPECT_DOUBLE_EQ(tool->getAngle(), engraving ? 40 : 90);
    }
}

TEST_F(CutterEditDlgTest, EveryToolPictureAndGroupIconLoads)
{
    for (const char *file : kToolPictureFiles) {
        SCOPED_TRACE(file);
        // A pixmap made from a resource path is null when that file is not built into the
        // resources, so this also catches a picture left out of the resource list.
        const QPixmap picture(QStringLiteral(":/images/CutterImg/") + QLatin1String(file));
        ASSERT_FALSE(picture.isNull());
        // Fits the picture labels (140 x 220 to 150 x 230) without scaling up.
        EXPECT_GE(picture.width(), 140);
        EXPECT_LE(picture.width(), 150);
        EXPECT_GE(picture.height(), 220);
        EXPECT_LE(picture.height(), 230);
        EXPECT_TRUE(picture.hasAlphaChannel());
    }
    for (const char *file : {"newgroup.png", "importgroup.png"}) {
        SCOPED_TRACE(file);
        const QPixmap icon(QStringLiteral(":/images/CutterImg/") + QLatin1String(file));
        ASSERT_FALSE(icon.isNull());
        // Group icons must be square, between 24 and 32 pixels a side.
        EXPECT_EQ(icon.width(), icon.height());
        EXPECT_GE(icon.width(), 24);
        EXPECT_LE(icon.width(), 32);
    }
}

TEST_F(CutterEditDlgTest, PreviewShowsThePictureOfEveryType)
{
    auto *preview = child<QLabel>("label_tool_image");
    dialog->show();
    // Before any tool: the first type's picture.
    EXPECT_GT(drawnPixels(preview), 500);
    // The helper leaves it to the caller how a tool gets on screen: here through setTool, in the
    // library window's test through showToolInfo.
    expectEachTypeShowsItsOwnPicture(preview, [&](Tool &tool) { dialog->setTool(&tool); });
}

// The first four types keep their picture in the record; the others none.
TEST_F(CutterEditDlgTest, SavedToolCarriesThePictureOfTheFirstFourTypes)
{
    for (int type = 0; type < 8; ++type) {
        SCOPED_TRACE(type);
        // A new Tool per type, so a picture stored for one type cannot be mistaken for that of the
        // next.
        Tool tool;
        tool.setToolName(QStringLiteral("T"));
        tool.setToolType(type);
        dialog->setTool(&tool);
        emit child<QPushButton>("pushButton_ok")->released();
        const QByteArray stored = tool.getImage();
        if (type > 3) {
            EXPECT_TRUE(stored.isEmpty());
            continue;
        }
        QImage image;
        // Naming the format makes the load fail for anything but PNG data, so the stored encoding
        // is checked along with the pixels.
        ASSERT_TRUE(image.loadFromData(stored, "PNG"));
        const QImage expected(QStringLiteral(":/images/CutterImg/") +
                              QLatin1String(kToolPictureFiles[type]));
        // QImage equality also compares the pixel format, so both sides are converted to the same
        // one before the comparison.
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

TEST_F(CutterEditDlgTest, EmptyNumberShowsTipsAndStaysOpen)
{
    Tool tool;
    tool.setToolName(QStringLiteral("T"));
    dialog->setTool(&tool);
    child<QLineEdit>("lineEdit_tool_number")->clear();
    // finished() is emitted for accepting and for rejecting, so a count of 0 proves that the
    // dialog did not close either way.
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
    // Cancelling also makes the dialog let go of the tool. The new name lived in the line edit
    // only, so nothing has to be undone in the record.
    EXPECT_EQ(dialog->getTool(), nullptr);
    EXPECT_EQ(tool.getToolName(), QStringLiteral("Keep"));
}

TEST_F(CutterEditDlgTest, EnableEditAndApplyCuttingDataPerMaterialId)
{
    Tool tool;
    showFlatSixMm(tool, QStringLiteral("Flat"));
    auto *list = child<QListWidget>("listWidget");
    openCategories();
    // The Wood row and its two materials make three rows, so row 2 below is the second Oak, oak-b.
    ASSERT_EQ(list->count(), 3);
    list->setCurrentRow(2);
    child<QCheckBox>("checkBoxEnable")->click();
    // Ticking the box creates the working entry at once, before Apply is pressed.
    ASSERT_EQ(dialog->workingList().size(), 1);
    EXPECT_EQ(dialog->workingList()[0].materialId, QStringLiteral("oak-b"));
    EXPECT_EQ(dialog->workingList()[0].feedRate, 500); // not the zeros of empty fields

    // Step over in % and mm follow each other on the 6 mm cutter.
    type("lineEdit_step_over", "50");
    EXPECT_EQ(child<UnitDoubleSpinBox>("lineEdit_step_over_mm")->valueText(), QStringLiteral("3.000"));
    type("lineEdit_step_over_mm", "1.5");
    EXPECT_EQ(child<UnitDoubleSpinBox>("lineEdit_step_over")->valueText(), QStringLiteral("25.000"));
    // The diameter is not the user's step over: neither field follows it.
    child<UnitDoubleSpinBox>("lineEdit_diameter")->setValueText(QStringLiteral("10"));
    // Had the percentage followed the new diameter, 1.5 of 10 mm would read 15.000 here.
    EXPECT_EQ(child<UnitDoubleSpinBox>("lineEdit_step_over")->valueText(), QStringLiteral("25.000"));
    child<UnitDoubleSpinBox>("lineEdit_diameter")->setValueText(QStringLiteral("6"));
    type("lineEdit_feedrate", "900");
    // Apply has to come before OK: it moves the typed values into the working entry, and OK writes
    // the entries to the tool.
    child<QPushButton>("pushButtonApply")->click();

    emit child<QPushButton>("pushButton_ok")->released();
    const auto params = tool.getMaterialParams();
    ASSERT_EQ(params.size(), 1);
    EXPECT_EQ(params[0].materialId, QStringLiteral("oak-b"));
    EXPECT_EQ(params[0].feedRate, 900);
    EXPECT_DOUBLE_EQ(params[0].stepOver, 1.5);
    EXPECT_DOUBLE_EQ(params[0].stepOverPercent, 25);
    // The tool's own feed rate takes the value of the material on display. Without a material
    // shown it would keep the one it had.
    EXPECT_EQ(tool.getFeedrate(), 900);
}

// Unticking a material marks its entry as disabled and does not drop it, and its values survive.
// The library window relies on the mark: when such a tool is stored, it deletes the matching row.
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
    openCategories();
    list->setCurrentRow(1);
    EXPECT_EQ(child<UnitDoubleSpinBox>("lineEdit_feedrate")->valueText(), QStringLiteral("321"));
    // The stored entry has already ticked the box, so this click unticks it.
    child<QCheckBox>("checkBoxEnable")->click();
    ASSERT_EQ(dialog->workingList().size(), 1);
    EXPECT_TRUE(dialog->workingList()[0].disabled);
    EXPECT_EQ(dialog->workingList()[0].feedRate, 321);
}

TEST_F(CutterEditDlgTest, OkAndApplyFollowTheUsersOwnEdits)
{
    Tool tool;
    tool.setToolName(QStringLiteral("Flat"));
    tool.setDiameter(6);
    dialog->setTool(&tool);
    EXPECT_FALSE(okEnabled());
    EXPECT_FALSE(applyEnabled());

    // Changes the dialog makes itself, or made to an unfocused field, do not count.
    child<QLineEdit>("lineEdit")->setText(QStringLiteral("Not typed"));
    child<UnitDoubleSpinBox>("lineEdit_diameter")->setValueText(QStringLiteral("8"));
    EXPECT_FALSE(okEnabled());
    // The first change made with focus, and the one that turns OK on.
    type("lineEdit_shank_diameter", "4");
    EXPECT_TRUE(okEnabled());

    // Cutting data: typed values wait for Apply, and OK waits with them.
    openCategories();
    child<QListWidget>("listWidget")->setCurrentRow(1);
    // Enabling a material already counts as pending cutting data, with no value typed yet.
    child<QCheckBox>("checkBoxEnable")->click();
    EXPECT_FALSE(okEnabled());
    EXPECT_TRUE(applyEnabled());
    child<QPushButton>("pushButtonApply")->click();
    EXPECT_TRUE(okEnabled());
    EXPECT_FALSE(applyEnabled());
    type("lineEdit_spindle_speed", "15000");
    EXPECT_FALSE(okEnabled());
    EXPECT_TRUE(applyEnabled());
    child<QPushButton>("pushButtonApply")->click();
    EXPECT_TRUE(okEnabled());

    // The type() helper handles UnitDoubleSpinBox fields only, so a combo box is focused here and
    // its index set afterwards.
    focus(child<QComboBox>("comboBox_coolant_type"));
    child<QComboBox>("comboBox_coolant_type")->setCurrentIndex(1);
    EXPECT_FALSE(okEnabled());
    EXPECT_TRUE(applyEnabled());
    child<QRadioButton>("rbnMetal")->click();
    EXPECT_TRUE(okEnabled());
    EXPECT_TRUE(applyEnabled()); // both, since a tool-level change followed the edit

    // Only the user's change of the type counts.
    dialog->setTool(&tool);
    ASSERT_TRUE(okEnabled()); // setTool leaves OK as it was
    Tool other;
    // OK is already enabled in the shared dialog, so a new one is needed to see that a type change
    // without focus leaves it disabled.
    CutterEditDlg fresh;
    fresh.setTool(&other);
    fresh.findChild<QComboBox *>(QStringLiteral("comboBox"))->setCurrentIndex(2);
    EXPECT_FALSE(fresh.findChild<QPushButton *>(QStringLiteral("pushButton_ok"))->isEnabled());
    focus(child<QComboBox>("comboBox"));
    child<QComboBox>("comboBox")->setCurrentIndex(4);
    EXPECT_TRUE(okEnabled());
}

TEST_F(CutterEditDlgTest, MaterialsListedUnderTheirCategoriesWithMarks)
{
    LibraryLists &lists = LibraryLists::instance();
    MaterialInfo metal;
    metal.id = QStringLiteral("metal");
    metal.name = QStringLiteral("Metal");
    MaterialInfo empty;
    empty.id = QStringLiteral("empty");
    empty.name = QStringLiteral("Empty");
    lists.materialCategories.append(metal);
    lists.materialCategories.append(empty);
    MaterialObject alu;
    alu.materialId = QStringLiteral("alu");
    alu.materialInfoId = QStringLiteral("metal");
    alu.materialSubcategoryName = QStringLiteral("Alu");
    // Copied from the aluminium material but assigned to a category id that is in no list, so it
    // has no row to appear under.
    MaterialObject stray = alu;
    stray.materialId = QStringLiteral("stray");
    stray.materialInfoId = QStringLiteral("gone");
    stray.materialSubcategoryName = QStringLiteral("Stray");
    lists.materials.append(alu);
    lists.materials.append(stray);
    // Replaces the dialog from SetUp, which was built before these materials existed. The tips
    // callback is not set on this one.
    dialog = std::make_unique<CutterEditDlg>();

    CutterProperties entry;
    entry.materialId = QStringLiteral("alu");
    entry.materialSubcategoryName = QStringLiteral("Alu");
    Tool tool;
    tool.setMaterialParams({entry});
    dialog->setTool(&tool);
    auto *list = child<QListWidget>("listWidget");
    // Reads the rows present at the time of the call; materials in a closed category have no row
    // and are missing from the result.
    auto texts = [list] {
        QStringList out;
        for (int row = 0; row < list->count(); ++row)
            out.append(list->item(row)->text());
        return out;
    };
    // Categories start closed; a material of no listed category is not offered.
    EXPECT_EQ(texts(), (QStringList{"Wood", "Metal", "Empty"}));
    // A category row leaves the page as it is.
    list->setCurrentRow(1);
    EXPECT_FALSE(child<QCheckBox>("checkBoxEnable")->isEnabled());
    openCategories();
    EXPECT_EQ(texts(), (QStringList{"Wood", "Oak", "Oak", "Metal", "Alu", "Empty"}));
    // Marked while folded away, by material id.
    EXPECT_TRUE(list->item(4)->data(Qt::UserRole + 3).toBool());
    EXPECT_FALSE(list->item(1)->data(Qt::UserRole + 3).toBool());
    EXPECT_EQ(list->sizeHintForRow(4), 36);

    list->setCurrentRow(4);
    EXPECT_TRUE(child<QCheckBox>("checkBoxEnable")->isChecked());
    child<QPushButton>("pushButton_2")->click();
    dialog->resize(800, 570);
    savePng(dialog.get(), QStringLiteral("screenshots/tool_editor_material_list.png"));
}

TEST_F(CutterEditDlgTest, ContextMenuOffersEnableOrDisableForMaterialRows)
{
    Tool tool;
    dialog->setTool(&tool);
    auto *list = child<QListWidget>("listWidget");
    QStringList offered;
    // Stands in for the menu on screen: it notes the actions offered and triggers the first one,
    // so each menuAt() call below both reads the menu and acts on it.
    dialog->setMenuForTest([&](QMenu *menu) {
        offered.clear();
        for (QAction *action : menu->actions())
            offered.append(action->objectName());
        if (!menu->actions().isEmpty())
            menu->actions().first()->trigger();
    });
    dialog->show();
    openCategories();
    auto menuAt = [&](int row) {
        // The signal carries a position, and the dialog finds the row from it. The dialog is shown
        // beforehand so that the row rectangles are laid out.
        emit list->customContextMenuRequested(list->visualItemRect(list->item(row)).center());
    };
    menuAt(0); // a category
    EXPECT_TRUE(offered.isEmpty());
    // Row 1 is current while the menu opens on row 2, so an entry for oak-b proves that the
    // position decides, not the current row.
    list->setCurrentRow(1);
    menuAt(2); // acts on the row it was offered for
    EXPECT_EQ(offered, QStringList{"action_enable_material"});
    ASSERT_EQ(dialog->workingList().size(), 1);
    EXPECT_EQ(dialog->workingList()[0].materialId, QStringLiteral("oak-b"));
    // Kept to show that enabling again revives the same entry. Over the three menus oak-b goes
    // from enabled to disabled and back, and the list stays at one entry.
    const QString propertiesId = dialog->workingList()[0].propertiesId;
    menuAt(2);
    EXPECT_EQ(offered, QStringList{"action_disable_material"});
    EXPECT_TRUE(dialog->workingList()[0].disabled);
    menuAt(2);
    EXPECT_EQ(offered, QStringList{"action_enable_material"});
    ASSERT_EQ(dialog->workingList().size(), 1);
    EXPECT_FALSE(dialog->workingList()[0].disabled);
    EXPECT_EQ(dialog->workingList()[0].propertiesId, propertiesId);
}

// Issue 34: the cutting-data page opened with no material chosen and every field disabled.
TEST_F(CutterEditDlgTest, CuttingDataPageOpensOnAMaterialReadyToFill)
{
    Tool tool;
    showFlatSixMm(tool, QStringLiteral("New cutter"));
    child<QPushButton>("pushButton_2")->click();
    auto *enable = child<QCheckBox>("checkBoxEnable");
    ASSERT_TRUE(enable->isEnabled());
    QListWidgetItem *current = child<QListWidget>("listWidget")->currentItem();
    ASSERT_NE(current, nullptr);
    // With no cutting data on the tool, the page opens on the first material of the first
    // category.
    EXPECT_EQ(current->data(ExpandableListWidget::IdRole), QStringLiteral("oak-a"));
    enable->click();
    type("lineEdit_spindle_speed", "18000");
    type("lineEdit_feedrate", "1200");
    child<QPushButton>("pushButtonApply")->click();
    ASSERT_TRUE(okEnabled());
    emit child<QPushButton>("pushButton_ok")->released();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const auto params = tool.getMaterialParams();
    ASSERT_EQ(params.size(), 1);
    EXPECT_EQ(params[0].materialId, QStringLiteral("oak-a"));
    EXPECT_EQ(params[0].spindleSpeed, 18000);
    EXPECT_EQ(params[0].feedRate, 1200);
    EXPECT_FALSE(params[0].disabled);
}

TEST_F(CutterEditDlgTest, CuttingDataPageOpensOnAMaterialTheToolHasDataFor)
{
    CutterProperties entry;
    // Deliberately the second material: opening on the first one regardless of the tool's data
    // would give oak-a and fail.
    entry.materialId = QStringLiteral("oak-b");
    entry.feedRate = 750;
    Tool tool;
    tool.setMaterialParams({entry});
    dialog->setTool(&tool);
    child<QPushButton>("pushButton_2")->click();
    QListWidgetItem *current = child<QListWidget>("listWidget")->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->data(ExpandableListWidget::IdRole), QStringLiteral("oak-b"));
    EXPECT_TRUE(child<QCheckBox>("checkBoxEnable")->isChecked());
    EXPECT_EQ(child<UnitDoubleSpinBox>("lineEdit_feedrate")->valueText(), QStringLiteral("750"));
}

TEST_F(CutterEditDlgTest, Screenshots)
{
    // The type number also indexes kToolTypeShotNames, so that array must keep the order of the
    // tool types.
    for (int type = 0; type < 8; ++type) {
        Tool tool;
        tool.setToolName(QStringLiteral("Sample"));
        tool.setToolType(type);
        tool.setDiameter(3.175);
        dialog->setTool(&tool);
        savePng(dialog.get(), QStringLiteral("screenshots/tool_editor_%1.png").arg(QLatin1String(kToolTypeShotNames[type])));
    }
    child<QPushButton>("pushButton_2")->click();
    savePng(dialog.get(), QStringLiteral("screenshots/tool_editor_cutting_data.png"));
}

} // namespace
} // namespace fenrik::test
