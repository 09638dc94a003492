// The stock of the project set-up page: the material chosen from the library's categories,
// materials and sizes, the stock's shape and its sizes as the user edits them.

#include "ProjectBasicInfoWidget.h"

#include "internal/ProjectBasicInfoParts.h"

#include <project/LibraryLists.h>
#include <project/ProjectManager.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

using schemeui_internal::library;
using schemeui_internal::shapeOfStockSize;

// Gives a null pixmap for empty or undecodable bytes, so callers can test isNull() instead of
// handling an error. The image format is detected from the data itself.
QPixmap pictureOf(const QByteArray &bytes)
{
    QPixmap picture;
    if (!bytes.isEmpty())
        picture.loadFromData(bytes);
    return picture;
}

} // namespace

// Writes the material and its category to stock together, or leaves stock untouched and returns
// false. Size, shape and preset are not changed here.
bool ProjectBasicInfoWidget::chooseBoardMaterial(StockInfo &stock) const
{
    if (project().emSchemeType != SchemePCB)
        return false;
    // The word boundaries and optional hyphen accept "FR4", "fr-4" and "Board FR-4 1.6", but not
    // "FR40" or "XFR4".
    const LibraryLists &lists = library();
    // Named so in every language the library is stored in.
    static const QRegularExpression board(QStringLiteral("\\bFR-?4\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const MaterialObject &material : lists.materials) {
        if (!board.match(material.materialSubcategoryName).hasMatch())
            continue;
        // A match counts only if its category is also in the library. Otherwise the search goes on
        // with the next material, so the stock does not get a material without its category.
        for (const MaterialInfo &category : lists.materialCategories) {
            if (category.id == material.materialInfoId) {
                stock.material = category;
                stock.materialobj = material;
                return true;
            }
        }
    }
    return false;
}

// Sizes of shape "R" are offered in every project kind. Sizes of another shape pass only for the
// two kinds named here, so fillSpecCombo leaves them out elsewhere.
bool ProjectBasicInfoWidget::stockSizeFitsProject(const MaterialStockSize &size) const
{
    const int kind = project().emSchemeType;
    return size.shape == QLatin1String("R") || kind == Scheme4DRelief || kind == SchemeCustom4D;
}

// Without force, a combo that already has rows is kept as it is, even if the library has changed
// since. Clearing and refilling moves the current index, so a caller that does not want the change
// slot to run must block the combo's signals first.
void ProjectBasicInfoWidget::fillCategoryCombo(bool force)
{
    if (!force && cmbMaterial->count() > 0)
        return;
    cmbMaterial->clear();
    // The id travels as item data. Slots and findData work by that id, so names may repeat or be
    // renamed without breaking the lookup.
    for (const MaterialInfo &info : library().materialCategories)
        cmbMaterial->addItem(QIcon(pictureOf(info.materialPic)), info.name, info.id);
}

void ProjectBasicInfoWidget::fillMaterialCombo(const QString &categoryId)
{
    cmbMaterial_2->clear();
    if (categoryId.isEmpty())
        return;
    for (const MaterialObject &material : library().materials) {
        if (material.materialInfoId == categoryId)
            cmbMaterial_2->addItem(material.materialSubcategoryName, material.materialId);
    }
}

// Row 0 is "other" whatever the material, even for an empty id. sltCmbMaterial_2IndexChanged
// selects row 0 blindly and applyStockShape falls back to it, so this row has to stay first.
void ProjectBasicInfoWidget::fillSpecCombo(const QString &materialId)
{
    cmbMaterial_3->clear();
    cmbMaterial_3->addItem(tr("other"), QLatin1String(MaterialStockSize::kOtherId));
    if (materialId.isEmpty())
        return;
    for (const MaterialStockSize &size : library().materialSpecs) {
        if (size.materialObjId == materialId && stockSizeFitsProject(size))
            cmbMaterial_3->addItem(size.materialName, size.materialSpecId);
    }
}

void ProjectBasicInfoWidget::showCategoryPicture()
{
    const QPixmap picture = pictureOf(project().stStockInfo.material.materialPic);
    // Without a usable picture for the category, the label keeps the pixmap it has.
    if (!picture.isNull())
        label_rough_image->setPixmap(picture);
}

// Start of a cascade: category, then its first material, then the "other" size. Each step fills
// the next combo with signals blocked and calls the next slot directly, so one choice runs each
// slot once and the last step reports the change.
void ProjectBasicInfoWidget::sltCmbMaterialIndexChanged(int index)
{
    if (index < 0)
        return;
    // By id: the combo's rows may be older than the library's list.
    const QString id = cmbMaterial->itemData(index).toString();
    bool found = false;
    for (const MaterialInfo &info : library().materialCategories) {
        if (info.id == id) {
            project().stStockInfo.material = info;
            found = true;
            break;
        }
    }
    // A row whose id has left the library changes nothing in the project.
    if (!found)
        return;
    showCategoryPicture();
    const bool was = cmbMaterial_2->blockSignals(true);
    fillMaterialCombo(id);
    cmbMaterial_2->blockSignals(was);
    // The cascade ends here for a category without materials, so the change has to be reported at
    // this point.
    if (cmbMaterial_2->count() == 0) {
        emit sigProjectDataModified();
        return;
    }
    cmbMaterial_2->blockSignals(true);
    cmbMaterial_2->setCurrentIndex(0);
    cmbMaterial_2->blockSignals(was);
    sltCmbMaterial_2IndexChanged(0);
}

// Choosing a material resets the size choice to "other". The stock's shape and dimensions stay as
// they were, because the size slot copies numbers only for a real preset.
void ProjectBasicInfoWidget::sltCmbMaterial_2IndexChanged(int index)
{
    if (index < 0)
        return;
    const QString id = cmbMaterial_2->itemData(index).toString();
    for (const MaterialObject &material : library().materials) {
        if (material.materialId == id) {
            project().stStockInfo.materialobj = material;
            break;
        }
    }
    const bool was = cmbMaterial_3->blockSignals(true);
    fillSpecCombo(id);
    cmbMaterial_3->setCurrentIndex(0);
    cmbMaterial_3->blockSignals(was);
    sltCmbMaterial_3IndexChanged(0);
}

void ProjectBasicInfoWidget::sltCmbMaterial_3IndexChanged(int index)
{
    if (index < 0)
        return;
    StockInfo &stock = project().stStockInfo;
    const QString id = cmbMaterial_3->itemData(index).toString();
    // "other" stands for sizes of the user's own: only the preset reference is replaced, and no
    // size signal goes out because no dimension changes.
    if (id == QLatin1String(MaterialStockSize::kOtherId)) {
        stock.materialspec = MaterialStockSize::other();
        emit sigProjectDataModified();
        return;
    }
    const MaterialStockSize *found = nullptr;
    for (const MaterialStockSize &size : library().materialSpecs) {
        if (size.materialSpecId == id) {
            found = &size;
            break;
        }
    }
    if (!found)
        return;
    // Copied out, so that the steps below do not read through a pointer into the library's list.
    const MaterialStockSize size = *found;
    stock.materialspec = size;
    const int previousShape = stock.StockShape;
    stock.StockShape = shapeOfStockSize(size);
    stock.length = size.length;
    stock.width = size.width;
    stock.height = size.height;
    stock.diameter = size.diameter;
    QList<QWidget *> fields = {dspbLength, dspbWidth, dspbHeight, dspbDiameter, cmbShape};
    // The earlier blocking state of each control is remembered and put back, rather than simply
    // cleared, so a caller that had already blocked them keeps its block.
    QList<bool> blocked;
    for (QWidget *field : fields)
        blocked << field->blockSignals(true);
    dspbLength->setValue(size.length);
    dspbWidth->setValue(size.width);
    dspbHeight->setValue(size.height);
    dspbDiameter->setValue(size.diameter);
    // The shape code doubles as the row number, so the rows of cmbShape must follow
    // StockShapeType: row 0 round bar, row 1 block.
    cmbShape->setCurrentIndex(stock.StockShape);
    if (stock.StockShape != previousShape)
        updateShapeLayout(stock.StockShape);
    for (int i = 0; i < fields.size(); ++i)
        fields.at(i)->blockSignals(blocked.at(i));
    // Must come after the setValue calls, since the sizes are read from the controls. The blocks
    // above concern the controls, not this widget, whose own signals go out either way.
    emitStockSize();
    emit sigProjectDataModified();
}

void ProjectBasicInfoWidget::emitStockSize()
{
    emit sigStockSizeChanged(dspbLength->value(), dspbWidth->value(), dspbHeight->value(),
                             dspbDiameter->value(),
                             static_cast<StockShapeType>(cmbShape->currentIndex()));
}

void ProjectBasicInfoWidget::on_cmbShape_activated(int index)
{
    // activated also fires when the user picks the row that is already current. Without this test
    // the sizes below would be overwritten for no change of shape.
    if (index == project().stStockInfo.StockShape)
        return;
    // The cross-section carries over between shapes: a block 80 wide and 30 high becomes a bar of
    // diameter 30, and a bar of diameter 30 becomes a block 30 wide and 30 high. Length is kept.
    if (index == StockRoundBar) {
        dspbDiameter->setValue(dspbHeight->value());
    } else {
        dspbWidth->setValue(dspbDiameter->value());
        dspbHeight->setValue(dspbDiameter->value());
    }
    applyStockShape(index);
}

// Lays out the page for the shape, then reports it if it differs from the project's. StockShape is
// not written here: the new shape leaves in the signal. When the project already holds the shape,
// as in refreshFromLibrary, only the layout is updated.
void ProjectBasicInfoWidget::applyStockShape(int shape)
{
    updateShapeLayout(shape);
    StockInfo &stock = project().stStockInfo;
    if (shape == stock.StockShape)
        return;
    // A preset of the other shape no longer names this stock ("Pine board" on a round bar):
    // the sizes are the user's own from here on.
    if (stock.materialspec.materialSpecId != QLatin1String(MaterialStockSize::kOtherId) &&
        !stock.materialspec.materialSpecId.isEmpty() &&
        shapeOfStockSize(stock.materialspec) != shape) {
        stock.materialspec = MaterialStockSize::other();
        // Blocked so that selecting "other" does not run the size slot and report the change a
        // second time.
        const QSignalBlocker blocker(cmbMaterial_3);
        cmbMaterial_3->setCurrentIndex(
            std::max(0, cmbMaterial_3->findData(QLatin1String(MaterialStockSize::kOtherId))));
    }
    emit sigStockSizeChanged(dspbLength->value(), dspbWidth->value(), dspbHeight->value(),
                             dspbDiameter->value(), static_cast<StockShapeType>(shape));
    emit sigProjectDataModified();
}

// Touches only the presentation, not the project. Length is shown for both shapes, with its own
// caption; width and height belong to the block, diameter to the round bar. The round test comes
// first, so a round bar gets the bar picture even in a board project.
void ProjectBasicInfoWidget::updateShapeLayout(int shape)
{
    const bool round = shape == StockRoundBar;
    widget_up_down->setVisible(shape == StockBlock);
    lblLength->setText(round ? tr("Length (L)") : tr("Length (X)"));
    lblLength->show();
    dspbLength->show();
    lblWidth->setVisible(!round);
    dspbWidth->setVisible(!round);
    lblHeight->setVisible(!round);
    dspbHeight->setVisible(!round);
    lblDiameter->setVisible(round);
    dspbDiameter->setVisible(round);
    // A board project's block is the copper-clad board it is cut from.
    const QString picture = round                    ? QStringLiteral(":/images/rough-4axis-2.png")
                            : project().holdsBoard() ? QStringLiteral(":/images/rough-pcb.png")
                                                     : QStringLiteral(":/images/rough-4axis-1.png");
    lblRoughcast->setPixmap(QPixmap(picture));
    m_mainLayout->activate();
    update();
}

// editingFinished also fires when a field merely loses focus. The comparison with the project's
// value keeps tabbing through the form from marking the project modified; the tolerance absorbs
// floating-point noise. An actual edit sends out all four sizes and the shape, not just the edited
// one.
void ProjectBasicInfoWidget::sizeEdited(double stored, double edited)
{
    if (std::abs(stored - edited) < 1e-9)
        return;
    emitStockSize();
    emit sigProjectDataModified();
}

void ProjectBasicInfoWidget::on_dspbLength_editingFinished()
{
    sizeEdited(project().stStockInfo.length, dspbLength->value());
}

void ProjectBasicInfoWidget::on_dspbWidth_editingFinished()
{
    sizeEdited(project().stStockInfo.width, dspbWidth->value());
}

void ProjectBasicInfoWidget::on_dspbHeight_editingFinished()
{
    sizeEdited(project().stStockInfo.height, dspbHeight->value());
}

void ProjectBasicInfoWidget::on_dspbDiameter_editingFinished()
{
    sizeEdited(project().stStockInfo.diameter, dspbDiameter->value());
}

void ProjectBasicInfoWidget::on_btnImgSwap_clicked()
{
    // Both values are read before either is written, otherwise the second field would receive its
    // own value back: 120 by 80 has to become 80 by 120.
    const double length = dspbLength->value();
    const double width = dspbWidth->value();
    if (length == width)
        return;
    dspbLength->setValue(width);
    dspbWidth->setValue(length);
    // Setting values from code does not raise editingFinished, so the swap reports itself.
    emitStockSize();
    emit sigProjectDataModified();
}

void ProjectBasicInfoWidget::refreshFromLibrary(bool emitSize)
{
    if (!m_project.isProjectOpen())
        return;
    StockInfo &stock = project().stStockInfo;
    const LibraryLists &lists = library();
    // A full copy taken before any change; the comparison at the end depends on it.
    const StockInfo before = stock;

    const auto categoryOf = [&](const QString &id) -> const MaterialInfo * {
        for (const MaterialInfo &info : lists.materialCategories) {
            if (info.id == id)
                return &info;
        }
        return nullptr;
    };
    const auto materialOf = [&](const QString &id) -> const MaterialObject * {
        for (const MaterialObject &material : lists.materials) {
            if (material.materialId == id)
                return &material;
        }
        return nullptr;
    };
    const MaterialStockSize *size = nullptr;
    if (!stock.materialspec.materialSpecId.isEmpty() &&
        stock.materialspec.materialSpecId != QLatin1String(MaterialStockSize::kOtherId)) {
        for (const MaterialStockSize &candidate : lists.materialSpecs) {
            if (candidate.materialSpecId == stock.materialspec.materialSpecId) {
                size = &candidate;
                break;
            }
        }
    }
    // A preset still in the library decides everything: its material, that material's category,
    // the shape and all sizes are taken afresh, so a preset edited from 100 to 120 long makes the
    // stock 120 long.
    if (size) {
        stock.materialspec = *size;
        if (const MaterialObject *material = materialOf(size->materialObjId)) {
            stock.materialobj = *material;
            if (const MaterialInfo *category = categoryOf(material->materialInfoId))
                stock.material = *category;
        }
        stock.StockShape = shapeOfStockSize(*size);
        stock.length = size->length;
        stock.width = size->width;
        stock.height = size->height;
        stock.diameter = size->diameter;
    } else {
        // Without a preset the sizes stay and only the names are resolved. If the material is gone
        // too, its category is kept, or the library's first one taken, with the first material in
        // it. An empty library leaves both blank.
        if (const MaterialObject *material = materialOf(stock.materialobj.materialId)) {
            stock.materialobj = *material;
            if (const MaterialInfo *category = categoryOf(material->materialInfoId))
                stock.material = *category;
        } else {
            const MaterialInfo *category = categoryOf(stock.material.id);
            if (!category && !lists.materialCategories.isEmpty())
                category = &lists.materialCategories.first();
            stock.material = category ? *category : MaterialInfo();
            stock.materialobj = MaterialObject();
            for (const MaterialObject &candidate : lists.materials) {
                if (candidate.materialInfoId == stock.material.id) {
                    stock.materialobj = candidate;
                    break;
                }
            }
        }
        stock.materialspec = MaterialStockSize::other();
    }

    const QList<QWidget *> controls = {cmbMaterial, cmbMaterial_2, cmbMaterial_3, cmbShape,
                                       dspbLength,  dspbWidth,     dspbHeight,    dspbDiameter};
    QList<bool> blocked;
    for (QWidget *control : controls)
        blocked << control->blockSignals(true);
    // Rebuilt: the library's categories may have changed since the last load.
    fillCategoryCombo(true);
    // Order matters, as each list is filled from the row selected before it. An id that is not
    // found gives -1, which selects nothing; the empty id that follows then leaves the material
    // list empty and the size list with "other" alone.
    cmbMaterial->setCurrentIndex(cmbMaterial->findData(stock.material.id));
    fillMaterialCombo(cmbMaterial->currentData().toString());
    cmbMaterial_2->setCurrentIndex(cmbMaterial_2->findData(stock.materialobj.materialId));
    fillSpecCombo(cmbMaterial_2->currentData().toString());
    // fillSpecCombo filters by project kind, so a preset may have no row; "other" is then shown.
    const int sizeRow = cmbMaterial_3->findData(stock.materialspec.materialSpecId);
    cmbMaterial_3->setCurrentIndex(
        sizeRow >= 0 ? sizeRow
                     : cmbMaterial_3->findData(QLatin1String(MaterialStockSize::kOtherId)));
    showCategoryPicture();
    cmbShape->setCurrentIndex(stock.StockShape);
    dspbLength->setValue(stock.length);
    dspbWidth->setValue(stock.width);
    dspbHeight->setValue(stock.height);
    dspbDiameter->setValue(stock.diameter);
    applyStockShape(stock.StockShape);

    const auto differs = [](double a, double b) { return std::abs(a - b) >= 1e-9; };
    const bool sizeChanged =
        before.StockShape != stock.StockShape || differs(before.length, stock.length) ||
        differs(before.width, stock.width) || differs(before.height, stock.height) ||
        differs(before.diameter, stock.diameter);
    // Names are compared as well as ids, so a material renamed in the library also marks the
    // project modified.
    const bool anythingChanged =
        sizeChanged || before.material.id != stock.material.id ||
        before.material.name != stock.material.name ||
        before.materialobj.materialId != stock.materialobj.materialId ||
        before.materialobj.materialSubcategoryName != stock.materialobj.materialSubcategoryName ||
        before.materialspec.materialSpecId != stock.materialspec.materialSpecId ||
        before.materialspec.materialName != stock.materialspec.materialName ||
        before.materialspec.shape != stock.materialspec.shape;
    if (emitSize && sizeChanged)
        emitStockSize();
    if (anythingChanged)
        m_project.setProjectModified(true);
    // Released last, so that refilling the form is not taken for the user's own choices.
    for (int i = 0; i < controls.size(); ++i)
        controls.at(i)->blockSignals(blocked.at(i));
}
