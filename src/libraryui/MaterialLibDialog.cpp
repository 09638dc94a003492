/*
 * Shows the material catalogue as categories with their materials, the stock sizes of the chosen
 * material and a form for one size, and stores the user's own changes. The views are filled from
 * the shared LibraryLists; a change goes to the database first, and reloadCatalogue then refreshes
 * those lists. m_materialId names the material whose sizes are listed, addMode tells Apply whether
 * to insert or update, and setEditMode locks the lists while the form is open. Successful writes
 * set dataChanged, which done() turns into one signal when the dialog closes.
 */
#include "MaterialLibDialog.h"

#include "internal/Resources.h"

#include <library/Journal.h>
#include <library/LibraryDatabase.h>
#include <library/LibraryListsReload.h>
#include <library/MaterialStore.h>

#include <project/LibraryLists.h>

#include <widgets/CusComboBox.h>
#include <widgets/ExpandableListWidget.h>
#include <widgets/MyMessageBox.h>
#include <widgets/ScreenFit.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSqlDatabase>
#include <QVBoxLayout>

namespace {

// Serves texts that arrive in a variable. The literals are marked with QT_TRANSLATE_NOOP where
// they are passed in, because the translation tools cannot collect them from here.
QString tr2(const char *text)
{
    // The dialog's texts share the translation context of its form.
    return QCoreApplication::translate("MaterialLibDlg", text);
}

// Roles on the rows of listWidget: the kind is 0 for a category and 1 for a material, and the
// other role marks maker materials. They must agree with what ExpandableListWidget writes. The
// rows of listWidget_MaterialSpec use Qt::UserRole + 1 too, but for their own official flag.
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kOfficialRole = Qt::UserRole + 3;

} // namespace

MaterialLibDialog::MaterialLibDialog(QWidget *parent) : QDialog(parent)
{
    // Comes before buildForm, which already loads pictures from the resource paths.
    registerLibraryUiResources();
    buildForm();
    fitToAvailableScreen(this);
    // Connects the on_<object>_<signal> slots by object name, so the widgets must exist and be
    // named by now.
    QMetaObject::connectSlotsByName(this);
    m_prompt = [this](const QString &text) {
        MyMessageBox::informationButtons(this, QCoreApplication::translate("MaterialLibDlg", "Prompt"), text, QMessageBox::Ok);
    };
    // Anything but Ok counts as a refusal.
    m_confirm = [](const QString &text) {
        return MyMessageBox::informationButtons(nullptr, QCoreApplication::translate("MaterialLibDlg", "Information"), text, QMessageBox::Ok,
                                                QMessageBox::Cancel) == QMessageBox::Ok;
    };
    connect(listWidget, &ExpandableListWidget::sigEditFinshed, this,
            &MaterialLibDialog::sltAddOrUpdateMaterialObj);
    connect(listWidget, &ExpandableListWidget::sigDeleteMaterialItem, this,
            &MaterialLibDialog::sltDeleteMaterialItem);
    connect(listWidget, &QListWidget::itemSelectionChanged, this,
            &MaterialLibDialog::refreshAddButton);
    // Runs after the connections, so selecting the first row here already reaches
    // refreshAddButton.
    loadMaterialList();
    setEditMode(false);
    // setEditMode(false) has just enabled Edit and Delete, but no stock size is chosen yet, so
    // both are switched off again.
    btnBrdrEdit->setEnabled(false);
    btnBrdrMaterDelete->setEnabled(false);
    // The combo box already stood at index 0 when its slot was connected, so no change signal
    // would hide the diameter field; the call does it.
    on_comboBox_shape_currentIndexChanged(0);
}

MaterialLibDialog::~MaterialLibDialog() = default;

// Builds the widgets in code. The object names are part of the wiring: connectSlotsByName matches
// them to the slot names, so renaming a widget without its slot cuts the connection.
void MaterialLibDialog::buildForm()
{
    setObjectName(QStringLiteral("MaterialLibDlg"));
    setWindowTitle(QCoreApplication::translate("MaterialLibDlg", "Material Library"));
    resize(1067, 659);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QCoreApplication::translate("MaterialLibDlg", "Material List:"), this), 1);
    auto makeButton = [this, top](const char *name, const char *text) {
        auto *button = new QPushButton(tr2(text), this);
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(60, 32);
        button->setMaximumWidth(120);
        // Without this, Enter in a text field could press one of the dialog's buttons.
        button->setAutoDefault(false);
        top->addWidget(button);
        return button;
    };
    // The literal is marked here and translated inside makeButton through tr2.
    btnBrdrAdd = makeButton("btnBrdrAdd", QT_TRANSLATE_NOOP("MaterialLibDlg", "Add"));
    btnBrdrEdit = makeButton("btnBrdrEdit", QT_TRANSLATE_NOOP("MaterialLibDlg", "Edit"));
    btnBrdrMaterDelete = makeButton("btnBrdrMaterDelete", QT_TRANSLATE_NOOP("MaterialLibDlg", "Delete"));
    top->addStretch(1);
    top->addWidget(new QLabel(QCoreApplication::translate("MaterialLibDlg", "Material Specifications:"), this), 1);
    layout->addLayout(top);

    auto *main = new QHBoxLayout;
    listWidget = new ExpandableListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setFixedWidth(264);
    listWidget->setItemWidgetsEnabled(true);
    main->addWidget(listWidget, 1);
    listWidget_MaterialSpec = new QListWidget(this);
    listWidget_MaterialSpec->setObjectName(QStringLiteral("listWidget_MaterialSpec"));
    main->addWidget(listWidget_MaterialSpec, 2);
    auto *column = new QVBoxLayout;
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widgetMaterialParm"));
    auto *panelLayout = new QVBoxLayout(panel);
    label_rough_image = new QLabel(panel);
    label_rough_image->setObjectName(QStringLiteral("label_rough_image"));
    label_rough_image->setFixedSize(139, 100);
    // The label has a fixed size, so category pictures of any size are stretched to fit it.
    label_rough_image->setScaledContents(true);
    label_rough_image->setPixmap(QPixmap(QStringLiteral(":/images/skin_copper.jpg")));
    panelLayout->addWidget(label_rough_image, 0, Qt::AlignHCenter);
    auto *line = new QFrame(panel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    panelLayout->addWidget(line);
    lblRoughcast = new QLabel(panel);
    lblRoughcast->setObjectName(QStringLiteral("lblRoughcast"));
    lblRoughcast->setFixedSize(150, 110);
    lblRoughcast->setScaledContents(true);
    QFont pictureFont = lblRoughcast->font();
    pictureFont.setPointSize(9);
    lblRoughcast->setFont(pictureFont);
    lblRoughcast->setPixmap(QPixmap(QStringLiteral(":/images/rough-4axis-1.png")));
    panelLayout->addWidget(lblRoughcast, 0, Qt::AlignHCenter);
    auto *form = new QGridLayout;
    panelLayout->addLayout(form);
    column->addWidget(panel);
    lineEdit_name = new QLineEdit(this);
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    form->addWidget(new QLabel(QCoreApplication::translate("MaterialLibDlg", "Material Name"), this), 0, 0);
    form->addWidget(lineEdit_name, 0, 1);
    comboBox_shape = new CusComboBox(this);
    comboBox_shape->setObjectName(QStringLiteral("comboBox_shape"));
    // The order matters: index 0 is the cuboid and 1 the cylinder for the shape slot, for loading
    // a size and for Apply.
    comboBox_shape->addItem(QCoreApplication::translate("MaterialLibDlg", "Cuboid"));
    comboBox_shape->addItem(QCoreApplication::translate("MaterialLibDlg", "Cylinder"));
    form->addWidget(new QLabel(QCoreApplication::translate("MaterialLibDlg", "Material Shape"), this), 1, 0);
    form->addWidget(comboBox_shape, 1, 1);
    // Creates one labelled size field in the given grid row; rows 0 and 1 belong to name and
    // shape. The label is handed back through labelOut because the shape slot later renames or
    // hides it together with its field. value is the starting text and passes through tr2 like the
    // label.
    auto makeSize = [this, form](const char *name, const char *label, const char *value, int row,
                                 QLabel **labelOut) {
        auto *field = new UnitDoubleSpinBox(this);
        field->setObjectName(QLatin1String(name));
        field->setAllowNegative(true);
        field->setValueText(tr2(value));
        *labelOut = new QLabel(tr2(label), this);
        form->addWidget(*labelOut, row, 0);
        form->addWidget(field, row, 1);
        return field;
    };
    lineEdit_length = makeSize("lineEdit_length", QT_TRANSLATE_NOOP("MaterialLibDlg", "Length(X)"),
                               QT_TRANSLATE_NOOP("MaterialLibDlg", "100"), 2, &label_length);
    lineEdit_width = makeSize("lineEdit_width", QT_TRANSLATE_NOOP("MaterialLibDlg", "Width(Y)"),
                              QT_TRANSLATE_NOOP("MaterialLibDlg", "100"), 3, &label_width);
    lineEdit_height = makeSize("lineEdit_height", QT_TRANSLATE_NOOP("MaterialLibDlg", "Height(Z)"),
                               QT_TRANSLATE_NOOP("MaterialLibDlg", "20"), 4, &label_height);
    lineEdit_Diameter = makeSize("lineEdit_Diameter", QT_TRANSLATE_NOOP("MaterialLibDlg", "Diameter(D)"),
                                 QT_TRANSLATE_NOOP("MaterialLibDlg", "30"), 5, &label_diameter);
    auto *buttons = new QHBoxLayout;
    pushButton_cancel = new QPushButton(QCoreApplication::translate("MaterialLibDlg", "Cancel"), this);
    pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    // While an edit is open, Esc presses this button and ends just the edit. Once the button is
    // hidden its shortcut is inactive, and Esc closes the dialog as usual.
    pushButton_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    pushButton_cancel->setAutoDefault(false);
    btnMainApply = new QPushButton(QCoreApplication::translate("MaterialLibDlg", "Apply"), this);
    btnMainApply->setObjectName(QStringLiteral("btnMainApply"));
    btnMainApply->setAutoDefault(false);
    buttons->addWidget(pushButton_cancel);
    buttons->addWidget(btnMainApply);
    column->addStretch(1);
    column->addLayout(buttons);
    main->addLayout(column, 1);
    layout->addLayout(main, 1);
}

// Rebuilds the list category by category, each followed by its materials. A material whose
// category id matches no category does not appear. Children are attached by category name, while
// the match itself uses the id.
void MaterialLibDialog::loadMaterialList()
{
    listWidget->clear();
    listWidget->clearGroups();
    const LibraryLists &lists = LibraryLists::instance();
    for (const MaterialInfo &category : lists.materialCategories) {
        listWidget->addGroup(category.name, category.id);
        for (const MaterialObject &material : lists.materials)
            if (material.materialInfoId == category.id)
                listWidget->addChild(category.name, material.materialSubcategoryName,
                                     material.materialId, material.bfenrikofficial);
    }
    // Rows are added for categories first, so a non-empty list means that at least one category
    // exists and first() is valid.
    if (listWidget->count() > 0) {
        listWidget->setCurrentRow(0);
        showCategoryPicture(lists.materialCategories.first());
    } else
        lineEdit_name->clear();
}

// True for a selected material that is not the maker's. isSelected() is needed because a list
// keeps its current item after the selection is cleared. The isEnabled() test makes this false
// during an edit, which switches Add off as well.
bool MaterialLibDialog::currentMaterialIsOwn() const
{
    QListWidgetItem *item = listWidget->currentItem();
    return listWidget->isEnabled() && item && item->isSelected() &&
           item->data(kKindRole).toInt() == 1 && !item->data(kOfficialRole).toBool();
}

// Same conditions as for an own material, but for kind 0. The kinds differ, so the two methods
// cannot both succeed for one row.
QListWidgetItem *MaterialLibDialog::currentCategoryRow() const
{
    QListWidgetItem *item = listWidget->currentItem();
    return listWidget->isEnabled() && item && item->isSelected() && item->data(kKindRole).toInt() == 0
               ? item
               : nullptr;
}

void MaterialLibDialog::refreshAddButton()
{
    // A category takes new materials of the user's own, the user's own material stock sizes;
    // maker materials cannot be changed, and the tool tip says where to go instead.
    const bool own = currentMaterialIsOwn();
    const bool category = currentCategoryRow() != nullptr;
    btnBrdrAdd->setEnabled(own || category);
    if (own)
        btnBrdrAdd->setToolTip(QCoreApplication::translate("MaterialLibDlg", "Add a stock size to this material"));
    else if (category)
        btnBrdrAdd->setToolTip(QCoreApplication::translate("MaterialLibDlg", "Add a material of your own to this category"));
    else
        btnBrdrAdd->setToolTip(QCoreApplication::translate(
            "MaterialLibDlg", "Choose a category to add a material, or one of your own materials to add a stock size"));
}

void MaterialLibDialog::setEditMode(bool editing)
{
    // Must come before refreshAddButton, whose two helpers read whether this list is enabled. When
    // an edit starts, that is what turns Add off.
    listWidget->setEnabled(!editing);
    refreshAddButton();
    // Leaving edit mode enables Edit and Delete whatever row is current. Callers for which that
    // may not fit correct it afterwards, as the constructor and Cancel do.
    btnBrdrEdit->setEnabled(!editing);
    btnBrdrMaterDelete->setEnabled(!editing);
    listWidget_MaterialSpec->setEnabled(!editing);
    for (QWidget *field : std::initializer_list<QWidget *>{lineEdit_name, lineEdit_length,
                                                           lineEdit_width, lineEdit_height,
                                                           lineEdit_Diameter})
        field->setEnabled(editing);
    comboBox_shape->setComboEnabled(editing);
    btnMainApply->setVisible(editing);
    pushButton_cancel->setVisible(editing);
}

// Lists the sizes of one material and remembers its id for Apply. An empty id, used for a category
// row, makes Apply return early.
void MaterialLibDialog::showSpecs(const QString &materialId)
{
    m_materialId = materialId;
    listWidget_MaterialSpec->clear();
    for (const MaterialStockSize &stock : LibraryLists::instance().materialSpecs) {
        if (stock.materialObjId != materialId)
            continue;
        auto *row = new QListWidgetItem(stock.materialName, listWidget_MaterialSpec);
        // The row keeps the size's id and its official flag; the size itself is looked up again by
        // id when the row becomes current.
        row->setData(Qt::UserRole, stock.materialSpecId);
        row->setData(Qt::UserRole + 1, stock.bfenrikoffical);
    }
    // No row has been chosen in the refilled list, so there is nothing to edit or delete.
    btnBrdrEdit->setEnabled(false);
    btnBrdrMaterDelete->setEnabled(false);
}

void MaterialLibDialog::showCategoryPicture(const MaterialInfo &category)
{
    QPixmap picture;
    // Data that cannot be decoded leaves the pixmap null, and the label is then blank instead of
    // showing the previous category.
    picture.loadFromData(category.materialPic);
    label_rough_image->setPixmap(picture);
}

void MaterialLibDialog::on_listWidget_itemClicked(QListWidgetItem *item)
{
    refreshAddButton();
    if (!item)
        return;
    const LibraryLists &lists = LibraryLists::instance();
    // A material row has no picture of its own, so its category is found through materialInfoId:
    // the row id leads to the material, and the material to the category.
    if (item->data(kKindRole).toInt() == 1) {
        const QString materialId = item->data(ExpandableListWidget::IdRole).toString();
        for (const MaterialObject &material : lists.materials) {
            if (material.materialId != materialId)
                continue;
            for (const MaterialInfo &category : lists.materialCategories) {
                if (category.id == material.materialInfoId) {
                    showCategoryPicture(category);
                    break;
                }
            }
            break;
        }
    } else if (!lists.materialCategories.isEmpty()) {
        const QString name = item->data(ExpandableListWidget::NameRole).toString();
        // The first category is the fallback when no name matches; the emptiness test above makes
        // first() valid.
        const MaterialInfo *shown = &lists.materialCategories.first();
        for (const MaterialInfo &category : lists.materialCategories) {
            if (category.name == name) {
                shown = &category;
                break;
            }
        }
        showCategoryPicture(*shown);
    }
    // The sizes follow the click too: those of the material, or an empty list for a category,
    // which also clears the remembered material id.
    if (item->data(kKindRole).toInt() == 1)
        showSpecs(item->data(Qt::UserRole).toString());
    else
        showSpecs(QString());
}

// A cuboid shows length, width and height, a cylinder length and diameter. Hidden fields keep
// their values, and Apply stores all four numbers for either shape. Other indexes, such as -1 for
// no choice, change nothing.
void MaterialLibDialog::on_comboBox_shape_currentIndexChanged(int index)
{
    if (index != 0 && index != 1)
        return;
    const bool cuboid = index == 0;
    lblRoughcast->setPixmap(QPixmap(cuboid ? QStringLiteral(":/images/rough-4axis-1.png")
                                           : QStringLiteral(":/images/rough-4axis-2.png")));
    label_length->setText(cuboid ? QCoreApplication::translate("MaterialLibDlg", "Length(X)") : QCoreApplication::translate("MaterialLibDlg", "Length(L)"));
    label_width->setVisible(cuboid);
    lineEdit_width->setVisible(cuboid);
    label_height->setVisible(cuboid);
    lineEdit_height->setVisible(cuboid);
    label_diameter->setVisible(!cuboid);
    lineEdit_Diameter->setVisible(!cuboid);
}

void MaterialLibDialog::on_listWidget_MaterialSpec_currentItemChanged(QListWidgetItem *current,
                                                                      QListWidgetItem *)
{
    // No row is current once the list has been emptied or its last row taken out.
    if (!current) {
        btnBrdrEdit->setEnabled(false);
        btnBrdrMaterDelete->setEnabled(false);
        return;
    }
    const QString id = current->data(Qt::UserRole).toString();
    // A row that Add has just created is not in the lists yet, so the loop ends without a match
    // and the size fields keep their values as a starting point for the new size.
    for (const MaterialStockSize &stock : LibraryLists::instance().materialSpecs) {
        if (stock.materialSpecId != id)
            continue;
        lineEdit_name->setText(stock.materialName);
        lineEdit_name->setCursorPosition(0);
        // "R" is the cuboid at index 0 and any other code the cylinder at index 1. A change of
        // index also runs the shape slot, which swaps the visible fields.
        comboBox_shape->setCurrentIndex(stock.shape == QLatin1String("R") ? 0 : 1);
        lineEdit_length->setValueText(QString::number(stock.length, 'g', 6));
        lineEdit_width->setValueText(QString::number(stock.width, 'g', 6));
        lineEdit_height->setValueText(QString::number(stock.height, 'g', 6));
        lineEdit_Diameter->setValueText(QString::number(stock.diameter, 'g', 6));
        // Maker sizes can be viewed but not edited or deleted.
        const bool own = !current->data(Qt::UserRole + 1).toBool();
        btnBrdrEdit->setEnabled(own);
        btnBrdrMaterDelete->setEnabled(own);
        btnMainApply->hide();
        pushButton_cancel->hide();
        return;
    }
}

void MaterialLibDialog::on_btnBrdrAdd_clicked()
{
    // The state is worked out again before it is trusted, so the branches below can rely on either
    // an own material or a category being selected.
    refreshAddButton();
    if (!btnBrdrAdd->isEnabled())
        return;
    // With Add enabled and no own material selected, the row must be a category, so
    // currentCategoryRow() is not null here.
    if (!currentMaterialIsOwn()) {
        // Stored when its name edit ends, through the list's own signal.
        if (QListWidgetItem *material = listWidget->addNewChild(currentCategoryRow())) {
            listWidget->setCurrentItem(material);
            // Lists the sizes under the new material's id and makes it the one that later sizes
            // belong to.
            showSpecs(material->data(ExpandableListWidget::IdRole).toString());
        }
        return;
    }
    // Makes Apply insert rather than update. The row below exists just on screen until then, and
    // Cancel takes it out again.
    addMode = 1;
    auto *row = new QListWidgetItem(QCoreApplication::translate("MaterialLibDlg", "new material specifications"), listWidget_MaterialSpec);
    // The id is made now, so Apply can store the size under the id the row already carries.
    row->setData(Qt::UserRole, Journal::newLibraryId());
    row->setData(Qt::UserRole + 1, false);
    listWidget_MaterialSpec->setCurrentItem(row);
    lineEdit_name->setText(QCoreApplication::translate("MaterialLibDlg", "new material specifications"));
    lineEdit_name->setCursorPosition(0);
    // Comes last: while the form is open the size list is disabled, so the new row stays current
    // until Apply or Cancel.
    setEditMode(true);
}

void MaterialLibDialog::on_btnBrdrEdit_released()
{
    if (!listWidget_MaterialSpec->currentItem())
        return;
    // Apply will update the size whose id the current row holds.
    addMode = 0;
    setEditMode(true);
}

void MaterialLibDialog::on_pushButton_cancel_clicked()
{
    if (addMode == 1) {
        QListWidgetItem *row = listWidget_MaterialSpec->currentItem();
        if (!row)
            return;
        // takeItem hands the row over to the caller, so it has to be deleted here. The row was
        // never stored, so the database needs no change.
        delete listWidget_MaterialSpec->takeItem(listWidget_MaterialSpec->row(row));
        listWidget_MaterialSpec->setCurrentRow(0);
    }
    setEditMode(false);
    // Called directly, since the current row may not have changed. It puts the stored values back
    // into the fields and sets Edit and Delete to suit the row, or switches them off if none is
    // left, which is why it follows setEditMode.
    on_listWidget_MaterialSpec_currentItemChanged(listWidget_MaterialSpec->currentItem(), nullptr);
}

void MaterialLibDialog::on_btnMainApply_clicked()
{
    QListWidgetItem *stockRow = listWidget_MaterialSpec->currentItem();
    // Without a row there is no id to store under, and without a material the size would have no
    // owner.
    if (!stockRow || m_materialId.isEmpty())
        return;
    if (lineEdit_name->text().isEmpty()) {
        m_prompt(QCoreApplication::translate("MaterialLibDlg", "Please enter a name !"));
        return;
    }
    MaterialStore::StockSize stock;
    stock.id = stockRow->data(Qt::UserRole).toString();
    stock.materialId = m_materialId;
    stock.name = lineEdit_name->text();
    // The same codes that the size list's slot reads back: "R" for index 0, "C" for index 1.
    stock.shape = comboBox_shape->currentIndex() == 0 ? QStringLiteral("R") : QStringLiteral("C");
    stock.length = lineEdit_length->valueText().toDouble();
    stock.width = lineEdit_width->valueText().toDouble();
    stock.height = lineEdit_height->valueText().toDouble();
    stock.diameter = lineEdit_Diameter->valueText().toDouble();
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    // The last argument chooses the kind of write: true inserts a new size after Add, false
    // updates the existing one after Edit.
    const bool stored = MaterialStore::saveStockSize(db, stock, addMode != 0);
    db.close();
    // A failed write keeps the form open with what the user typed.
    if (!stored)
        return;
    dataChanged = true;
    // The lists are refreshed before the row is touched, so choosing the row again later finds the
    // stored values. The size list is not refilled; the existing row just takes the new name.
    reloadCatalogue();
    stockRow->setText(stock.name);
    stockRow->setData(Qt::UserRole + 1, false);
    // This also enables Edit and Delete, which fits because the row is the user's own size.
    setEditMode(false);
}

void MaterialLibDialog::on_btnBrdrMaterDelete_released()
{
    QListWidgetItem *row = listWidget_MaterialSpec->currentItem();
    if (!row || !m_confirm(QCoreApplication::translate("MaterialLibDlg", "This action cannot be undone. Delete this item?")))
        return;
    // false marks the id as that of a stock size, not of a material.
    sltDeleteMaterialItem(row->data(Qt::UserRole).toString(), false);
}

// Runs when a name edit in the material list ends. parentId is the category and addFlag tells a
// new material from a renamed one. On failure neither dataChanged nor the lists change.
void MaterialLibDialog::sltAddOrUpdateMaterialObj(const QString &parentId,
                                                  const QString &materialObjId, const QString &text,
                                                  bool addFlag, bool)
{
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool stored = MaterialStore::saveMaterial(db, materialObjId, parentId, text, addFlag);
    db.close();
    if (!stored)
        return;
    dataChanged = true;
    reloadCatalogue();
}

// Deletes a material or a stock size, depending on bmaterialObj; materialObjId is the id of
// whichever is meant. Nothing on screen changes unless the database reports a deletion.
void MaterialLibDialog::sltDeleteMaterialItem(const QString &materialObjId, bool bmaterialObj)
{
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool changed = bmaterialObj ? MaterialStore::deleteMaterial(db, materialObjId)
                                      : MaterialStore::deleteStockSize(db, materialObjId);
    db.close();
    if (!changed)
        return;
    dataChanged = true;
    // Must come before the rows are removed: taking out the current row makes another one current,
    // and its slot reads the refreshed lists.
    reloadCatalogue();
    if (bmaterialObj) {
        // The material is gone, so no size can be added to it, and its listed sizes no longer
        // apply.
        btnBrdrAdd->setEnabled(false);
        listWidget_MaterialSpec->clear();
    } else {
        for (int i = 0; i < listWidget_MaterialSpec->count(); ++i) {
            // Rows are matched by id because the deleted size need not be the current row. The
            // loop stops after the removal, since the later rows have moved up.
            if (listWidget_MaterialSpec->item(i)->data(Qt::UserRole).toString() == materialObjId) {
                delete listWidget_MaterialSpec->takeItem(i);
                break;
            }
        }
    }
}

// The reload is given a connection name of its own, while the writes use the default connection
// and close it first. References into LibraryLists should be taken afresh after this call.
void MaterialLibDialog::reloadCatalogue()
{
    reloadLibraryLists(QLatin1String(LibraryDatabase::kMaterialLibConnection));
}

void MaterialLibDialog::done(int result)
{
    // Esc and the close control alike report a changed library.
    if (dataChanged) {
        // Cleared before the signal, so a receiver that closes the dialog again does not set off a
        // second one. The signal goes out before QDialog::done, so receivers run before the dialog
        // has finished.
        dataChanged = false;
        emit sigDataBaseChanged();
    }
    QDialog::done(result);
}
