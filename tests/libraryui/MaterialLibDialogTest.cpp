/*
 * Drives the material library dialog through its slots and child widgets, then compares the
 * customer tables, the in-memory LibraryLists catalogue and what the widgets show. The fixture
 * writes one category with one material in each of the two material tables, loads them into the
 * catalogue and only then builds the dialog. Widgets are found by object name, so renaming one in
 * the dialog breaks the lookups here. A few tests also change the catalogue directly, without
 * touching the database.
 */
#include "LibraryTestDb.h"

#include <library/LibraryListsReload.h>
#include <libraryui/MaterialLibDialog.h>

#include <project/LibraryLists.h>

#include <support/Gui.h>
#include <support/Wait.h>

#include <widgets/ExpandableListWidget.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>

namespace fenrik::test {
namespace {

class MaterialLibDialogTest : public LibraryDbTest
{
protected:
    void SetUp() override
    {
        // The order is fixed: tables, rows, catalogue, dialog. A failed ASSERT leaves SetUp early
        // with dialog still null; googletest then skips the test body but still runs TearDown,
        // where resetting a null pointer does nothing.
        createSchema();
        ASSERT_TRUE(exec("INSERT INTO t_MaterialCategory (materialCategoryID, materialCategoryName) "
                         "VALUES ('wood', 'Wood')"));
        ASSERT_TRUE(exec("INSERT INTO t_MaterialList (materialID, materialCategoryID, "
                         "materialSubcategoryName) VALUES ('oak', 'wood', 'Oak')"));
        // 'oak' and 'mine' share the category and differ in their table, which lets the tests tell
        // a supplied material from the user's own.
        ASSERT_TRUE(exec("INSERT INTO t_CustomerMaterialList (materialID, materialCategoryID, "
                         "materialSubcategoryName) VALUES ('mine', 'wood', 'My board')"));
        reloadLibraryLists(connectionName(QStringLiteral("lists")));
        dialog = std::make_unique<MaterialLibDialog>();
        // Prompt texts are collected so that a test can count them, and the confirm hook answers
        // yes to whatever is asked.
        dialog->setPromptForTest([this](const QString &text) { prompts.append(text); });
        dialog->setConfirmForTest([](const QString &) { return true; });
    }

    void TearDown() override
    {
        // The prompt hook appends to prompts, which is declared after dialog and so is destroyed
        // before it. Resetting here ends the dialog while the list still exists, and before the
        // base class tears down.
        dialog.reset();
        forgetDialogState();
        LibraryDbTest::TearDown();
    }

    // Gives null unless a descendant matches both the name and the type T. Most callers use the
    // result unchecked, so both must be right.
    template <typename T> T *child(const char *name)
    {
        return dialog->findChild<T *>(QString::fromLatin1(name));
    }

    // Selects a material as a click would. setCurrentItem does not emit itemClicked, so the signal
    // is sent by hand. An unknown id is recorded as a failure without stopping the test, which
    // then goes on with the earlier selection.
    void clickMaterial(const QString &id)
    {
        auto *list = child<ExpandableListWidget>("listWidget");
        // Material rows join the list when their group is expanded, so every group is opened
        // before the search, including those a test has appended to the catalogue.
        for (int group = 0; group < LibraryLists::instance().materialCategories.size(); ++group)
            list->expandGroup(group, false);
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem *item = list->item(row);
            if (item->data(Qt::UserRole).toString() == id) {
                list->setCurrentItem(item);
                emit list->itemClicked(item);
                return;
            }
        }
        ADD_FAILURE() << "no row for " << id.toStdString();
    }

    std::unique_ptr<MaterialLibDialog> dialog;
    QStringList prompts;
};

TEST_F(MaterialLibDialogTest, MaterialWritesReachFileAndCatalogue)
{
    // The spy is connected before the first write, so the count at the end covers the add, the
    // rename and the delete together.
    QSignalSpy changed(dialog.get(), &MaterialLibDialog::sigDataBaseChanged);
    dialog->sltAddOrUpdateMaterialObj("wood", "{new}", "NEW Wood", true);
    // Same id, with false as the last argument: the query must then give the single row "Birch",
    // so this call has to change the existing row and not insert a second one.
    dialog->sltAddOrUpdateMaterialObj("wood", "{new}", "Birch", false);
    EXPECT_EQ(column("SELECT materialSubcategoryName FROM t_CustomerMaterialList WHERE materialID = '{new}'"),
              QStringList{"Birch"});
    bool listed = false;
    for (const MaterialObject &material : LibraryLists::instance().materials)
        listed = listed || (material.materialId == "{new}" && material.materialSubcategoryName == "Birch");
    EXPECT_TRUE(listed);

    dialog->sltDeleteMaterialItem("{new}", true);
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerMaterialList WHERE materialID = '{new}'"),
              QStringList{"0"});
    // Esc reports the change too.
    dialog->reject();
    EXPECT_EQ(changed.count(), 1);
    // Nothing has been written since the last report, so rejecting again must leave the count at
    // 1.
    dialog->reject();
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MaterialLibDialogTest, AddStockSizeToOwnMaterialOnly)
{
    clickMaterial("oak");
    EXPECT_FALSE(child<QPushButton>("btnBrdrAdd")->isEnabled());
    clickMaterial("mine");
    ASSERT_TRUE(child<QPushButton>("btnBrdrAdd")->isEnabled());
    child<QPushButton>("btnBrdrAdd")->click();
    // With an empty name, Apply must prompt once and write nothing. The form has to stay usable,
    // as the same fields are filled in next.
    child<QLineEdit>("lineEdit_name")->clear();
    child<QPushButton>("btnMainApply")->click();
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerMaterialSpecs"), QStringList{"0"});

    child<QLineEdit>("lineEdit_name")->setText("Offcut");
    child<UnitDoubleSpinBox>("lineEdit_length")->setValueText("250");
    child<QPushButton>("btnMainApply")->click();
    // No shape is chosen in this test, so R is what the form saves by default. The length is
    // stored as a real number, so the typed 250 comes back as 250.0 when joined into text.
    EXPECT_EQ(column("SELECT materialID || ':' || materialName || ':' || materialShape || ':' || length "
                     "FROM t_CustomerMaterialSpecs"),
              QStringList{"mine:Offcut:R:250.0"});
    // The dialog is never shown here, so isVisible() would be false in any case; isHidden() is
    // true only once the button itself has been hidden.
    EXPECT_TRUE(child<QPushButton>("btnMainApply")->isHidden());
    EXPECT_EQ(LibraryLists::instance().materialSpecs.size(), 1);

    child<QListWidget>("listWidget_MaterialSpec")->setCurrentRow(0);
    child<QPushButton>("btnBrdrMaterDelete")->setEnabled(true);
    // Deleting is triggered by released, not clicked, so that signal is emitted directly.
    emit child<QPushButton>("btnBrdrMaterDelete")->released();
    EXPECT_EQ(column("SELECT count(*) FROM t_CustomerMaterialSpecs"), QStringList{"0"});
    EXPECT_EQ(child<QListWidget>("listWidget_MaterialSpec")->count(), 0);
}

// Issue 34: Add stayed disabled everywhere but on the user's own materials, so nothing could
// be added to a library of maker materials.
TEST_F(MaterialLibDialogTest, AddOnACategoryAddsAMaterialOfTheUsersOwn)
{
    auto *list = child<ExpandableListWidget>("listWidget");
    auto *add = child<QPushButton>("btnBrdrAdd");
    // The dialog opens on the first category, where Add is offered.
    ASSERT_EQ(list->currentRow(), 0);
    ASSERT_TRUE(add->isEnabled());
    add->click();

    // Add must leave the new row current. Level 1 places it beneath a category, and the official
    // flag must be off for it to count as the user's own.
    QListWidgetItem *row = list->currentItem();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->data(ExpandableListWidget::LevelRole).toInt(), 1);
    EXPECT_FALSE(row->data(ExpandableListWidget::OfficialRole).toBool());
    ASSERT_NE(list->itemWidget(row), nullptr);
    auto *name = list->itemWidget(row)->findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->isReadOnly()) << "the new material is being named";
    name->setText(QStringLiteral("Walnut"));
    // setText() does not emit editingFinished, so the end of typing is signalled by hand.
    emit name->editingFinished();
    // The row commits its name once the editing reports have settled.
    ASSERT_TRUE(waitUntil([name] { return name->isReadOnly(); }));

    // The dialog makes up the id, so it is read from the row and then looked for in both the table
    // and the catalogue. The 'wood' in the expected text comes from the category that was current
    // when Add was clicked.
    const QString id = row->data(ExpandableListWidget::IdRole).toString();
    EXPECT_EQ(column("SELECT materialID || ':' || materialCategoryID || ':' || materialSubcategoryName "
                     "FROM t_CustomerMaterialList WHERE materialSubcategoryName = 'Walnut'"),
              QStringList{id + QStringLiteral(":wood:Walnut")});
    bool listed = false;
    for (const MaterialObject &material : LibraryLists::instance().materials)
        listed = listed || (material.materialId == id && !material.bfenrikofficial);
    EXPECT_TRUE(listed);

    // The new material is the user's own: Add now gives it a stock size.
    ASSERT_TRUE(add->isEnabled());
    add->click();
    child<QLineEdit>("lineEdit_name")->setText(QStringLiteral("Walnut slab"));
    child<QPushButton>("btnMainApply")->click();
    EXPECT_EQ(column("SELECT materialID || ':' || materialName FROM t_CustomerMaterialSpecs"),
              QStringList{id + QStringLiteral(":Walnut slab")});
}

// PNG is lossless, so a pixel read back later equals the fill colour exactly.
QByteArray categoryPng(Qt::GlobalColor color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// One corner pixel is enough because the test pictures are a single colour. A missing pixmap gives
// 0, fully transparent, which cannot equal the opaque colours expected.
QRgb pictureColour(QLabel *label)
{
    const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
    return pixmap.isNull() ? 0 : pixmap.toImage().pixel(0, 0);
}

TEST_F(MaterialLibDialogTest, CategoryAndShapePicturesFollowTheSelection)
{
    LibraryLists &lists = LibraryLists::instance();
    lists.materialCategories[0].materialPic = categoryPng(Qt::red);
    MaterialInfo metal;
    metal.id = QStringLiteral("metal");
    metal.name = QStringLiteral("Metal");
    metal.materialPic = categoryPng(Qt::blue);
    lists.materialCategories.append(metal);
    MaterialObject alu;
    alu.materialId = QStringLiteral("alu");
    alu.materialInfoId = QStringLiteral("metal");
    alu.materialSubcategoryName = QStringLiteral("Alu");
    lists.materials.append(alu);
    // The catalogue was changed after SetUp built its dialog, so a new one is made to open on the
    // changed lists. 'metal' and 'alu' exist only in memory; reloading from the database would
    // lose them.
    dialog = std::make_unique<MaterialLibDialog>();
    dialog->setPromptForTest([this](const QString &text) { prompts.append(text); });

    auto *picture = child<QLabel>("label_rough_image");
    EXPECT_EQ(pictureColour(picture), QColor(Qt::red).rgb());
    auto *list = child<ExpandableListWidget>("listWidget");
    QListWidgetItem *metalRow = nullptr;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(ExpandableListWidget::IdRole).toString() == "metal")
            metalRow = list->item(row);
    ASSERT_NE(metalRow, nullptr);
    list->setCurrentItem(metalRow);
    emit list->itemClicked(metalRow);
    EXPECT_EQ(pictureColour(picture), QColor(Qt::blue).rgb());
    // A material shows the picture of its category: 'mine' belongs to wood and gives red, 'alu'
    // belongs to metal and gives blue.
    clickMaterial("mine");
    EXPECT_EQ(pictureColour(picture), QColor(Qt::red).rgb());
    clickMaterial("alu");
    EXPECT_EQ(pictureColour(picture), QColor(Qt::blue).rgb());

    auto *shape = child<QLabel>("lblRoughcast");
    const QImage cuboid(QStringLiteral(":/images/rough-4axis-1.png"));
    const QImage cylinder(QStringLiteral(":/images/rough-4axis-2.png"));
    ASSERT_FALSE(cuboid.isNull());
    ASSERT_FALSE(cylinder.isNull());
    // QImage equality fails on differing pixel formats, and a pixmap may not keep the file's
    // format, hence the conversion before comparing.
    EXPECT_EQ(shape->pixmap(Qt::ReturnByValue).toImage().convertToFormat(cuboid.format()), cuboid);
    child<QComboBox>("comboBox_shape")->setCurrentIndex(1);
    EXPECT_EQ(shape->pixmap(Qt::ReturnByValue).toImage().convertToFormat(cylinder.format()), cylinder);
    child<QComboBox>("comboBox_shape")->setCurrentIndex(0);
    EXPECT_EQ(shape->pixmap(Qt::ReturnByValue).toImage().convertToFormat(cuboid.format()), cuboid);
}

// Compares nothing itself; the fixed size keeps pictures from different runs comparable.
TEST_F(MaterialLibDialogTest, Screenshot)
{
    LibraryLists::instance().materialCategories[0].materialPic = categoryPng(Qt::darkYellow);
    clickMaterial("mine");
    dialog->resize(1067, 659);
    savePng(dialog.get(), QStringLiteral("screenshots/material_library.png"));
}

} // namespace
} // namespace fenrik::test
