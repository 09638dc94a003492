/*
 * Builds a two-column summary of a project's machine and stock, and fills it from the project's
 * data. The constructor lays out the labels and hides some of them; fillProjectLabels reads
 * ProjectData, turns it into display text and hands the strings to setLabels, which puts them into
 * the labels. The panel keeps no link to the project, so fillProjectLabels has to run again after
 * the data changes. A click on the title button leaves as sigProjectBasicInfoLabelsWgtBack.
 */
#include "internal/ProjectBasicInfoLabelsWgt.h"

#include "internal/Numbers.h"
#include "internal/SchemeResources.h"

#include <project/ProjectManager.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label has no parent yet. The layout it is added to gives it one, so a label that is not
// added to a layout would have no owner.
QLabel *valueLabel(const QString &name, const QString &text = QString())
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

ProjectBasicInfoLabelsWgt::ProjectBasicInfoLabelsWgt(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("widget_ProjectBasicInfoLabels"));
    resize(335, 190);
    setMinimumWidth(300);
    setMaximumWidth(500);
    setAttribute(Qt::WA_TranslucentBackground, true);
    auto *column = new QVBoxLayout(this);

    auto *title = new QWidget;
    title->setObjectName(QStringLiteral("widget_title"));
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 4);
    auto *image = new QLabel;
    image->setObjectName(QStringLiteral("lblbtnProInfoImg"));
    image->setFixedSize(20, 20);
    // The stock block beside the caption: without it the caption stands after an empty gap.
    registerSchemeResources();
    // The selector matches the object name set above, so the two must change together or the image
    // is lost.
    image->setStyleSheet(QStringLiteral(
        "QLabel#lblbtnProInfoImg { image: url(:/images/ProInfo/setupTitle.svg); }"));
    titleRow->addWidget(image);
    auto *caption = new QLabel(tr("SetUp"));
    caption->setObjectName(QStringLiteral("lblProInfoLabels"));
    caption->setIndent(9);
    titleRow->addWidget(caption, 1);
    auto *back = new QPushButton;
    // connectSlotsByName finds on_btnImgProInfoLabelsSetUp_clicked by this name. Renaming either
    // side cuts the click off without a build error.
    back->setObjectName(QStringLiteral("btnImgProInfoLabelsSetUp"));
    back->setFixedSize(32, 32);
    back->setToolTip(tr("SetUp"));
    back->setText(QStringLiteral("\u2699"));
    titleRow->addWidget(back);
    column->addWidget(title);

    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("widget"));
    auto *grid = new QGridLayout(rows);
    int row = 0;
    // Places caption and value in the same grid row; row moves on after the second cell. The
    // caption is returned so that the constructor can hide it together with its value.
    const auto addRow = [&](const QString &captionName, const QString &text, QWidget *value) {
        auto *view = valueLabel(captionName, text);
        grid->addWidget(view, row, 0);
        grid->addWidget(value, row++, 1);
        return view;
    };
    lblDeviecModel = valueLabel(QStringLiteral("lblDeviecModel"));
    QLabel *deviceView =
        addRow(QStringLiteral("lblDeviceModelView"), tr("Device Model:"), lblDeviecModel);
    lblSpinDiameter = valueLabel(QStringLiteral("lblSpinDiameter"));
    QLabel *colletView =
        addRow(QStringLiteral("lblSpinDiameterView"), tr("SC Diameter :"), lblSpinDiameter);

    // The material names share one grid cell, so they sit in a helper widget whose zero margins
    // keep them in line with the other rows.
    auto *materials = new QWidget;
    auto *materialRow = new QHBoxLayout(materials);
    materialRow->setContentsMargins(0, 0, 0, 0);
    materialRow->setSpacing(3);
    lblStockMaterial1 = valueLabel(QStringLiteral("lblStockMaterial1"));
    auto *comma = new QLabel(QStringLiteral(","));
    comma->setObjectName(QStringLiteral("label"));
    lblStockMaterial2 = valueLabel(QStringLiteral("lblStockMaterial2"));
    lblStockMaterial3 = valueLabel(QStringLiteral("lblStockMaterial3"));
    materialRow->addWidget(lblStockMaterial1);
    materialRow->addWidget(comma);
    materialRow->addWidget(lblStockMaterial2);
    materialRow->addWidget(lblStockMaterial3);
    materialRow->addStretch(1);
    addRow(QStringLiteral("lblStockMaterialView"), tr("Stock Material : "), materials);

    lblStockShape = new QLabel;
    lblStockShape->setObjectName(QStringLiteral("lblStockShape"));
    lblStockShapeView = new QLabel(tr("Stock Shape :"));
    lblStockShapeView->setObjectName(QStringLiteral("lblStockShapeView"));
    grid->addWidget(lblStockShapeView, row, 0);
    grid->addWidget(lblStockShape, row++, 1);
    lblSize = valueLabel(QStringLiteral("lblSize"));
    lblSize->setWordWrap(true);
    addRow(QStringLiteral("lblSizeView"), tr("Size : "), lblSize);
    grid->setColumnStretch(1, 1);
    column->addWidget(rows);

    // Captions are listed with their values so that no half row stays visible. Hidden labels still
    // receive their text in setLabels.
    m_hiddenRows = {deviceView, lblDeviecModel, colletView, lblSpinDiameter, lblStockMaterial3};
    for (QWidget *hidden : qAsConst(m_hiddenRows))
        hidden->hide();
    // Searches the child widgets by object name, so it has to come after the whole tree is built.
    QMetaObject::connectSlotsByName(this);
}

// With appendShape the shape goes behind the size: "(X)80mm;(D)20mm" and "RoundBar" give
// "(X)80mm;(D)20mm, RoundBar". Otherwise the shape reaches just its own label, which is hidden
// here along with its caption.
void ProjectBasicInfoLabelsWgt::setLabels(const QString &deviceModel, const QString &collets,
                                          const QString &material1, const QString &material2,
                                          const QString &material3, const QString &size,
                                          bool appendShape, const QString &shape)
{
    lblDeviecModel->setText(deviceModel);
    lblSpinDiameter->setText(collets);
    lblStockMaterial1->setText(material1);
    lblStockMaterial2->setText(material2);
    lblStockMaterial3->setText(material3);
    lblSize->setText(appendShape ? size + QStringLiteral(", ") + shape : size);
    lblStockShapeView->hide();
    lblStockShape->hide();
    lblStockShape->setText(shape);
}

void ProjectBasicInfoLabelsWgt::sltBtnProInfoLabelsUpFold(bool) {}

void ProjectBasicInfoLabelsWgt::on_btnImgProInfoLabelsSetUp_clicked()
{
    emit sigProjectBasicInfoLabelsWgtBack();
}

void fillProjectLabels(ProjectManager &project, ProjectBasicInfoLabelsWgt *labels)
{
    if (!labels)
        return;
    const ProjectData &data = project.projectData();
    const StockInfo &stock = data.stStockInfo;
    // The position in this table is the emMachineType value, and the limit of 3 below is its
    // length, so both change together. The macro merely marks the texts; the translation is looked
    // up at run time.
    static const char *const kDevices[] = {
        QT_TRANSLATE_NOOP("ProjectBasicInfoWidget", "Sorvika"),
        QT_TRANSLATE_NOOP("ProjectBasicInfoWidget", "Sorvika Vela"),
        QT_TRANSLATE_NOOP("ProjectBasicInfoWidget", "FENRIK Q7")};
    // A type outside the table, such as -1 or 3, gives an empty name instead of reading past the
    // end; 1 gives "Sorvika Vela".
    const QString device =
        data.emMachineType >= 0 && data.emMachineType < 3
            ? QCoreApplication::translate("ProjectBasicInfoWidget", kDevices[data.emMachineType])
            : QString();
    QStringList collets;
    for (double diameter : data.lstClamDiameter)
        collets << summaryNumber(diameter) + QStringLiteral("mm");
    const bool fourAxis =
        data.emSchemeType == Scheme4DRelief || data.emSchemeType == SchemeCustom4D;
    QString size = QStringLiteral("(X)") + summaryNumber(stock.length) + QStringLiteral("mm;");
    // Shape 0 is the round bar, described by length and diameter. A project without b4DType is
    // described by X, Y and Z whatever its stored shape is.
    if (data.b4DType && stock.StockShape == 0) {
        size += QStringLiteral("(D)") + summaryNumber(stock.diameter) + QStringLiteral("mm");
    } else {
        size += QStringLiteral("(Y)") + summaryNumber(stock.width) + QStringLiteral("mm;") +
                QStringLiteral("(Z)") + summaryNumber(stock.height) + QStringLiteral("mm");
    }
    // Empty without b4DType. Whether the shape is added to the size text depends separately on
    // fourAxis, which comes from the scheme type.
    const QString shape = !data.b4DType ? QString()
                          : stock.StockShape == 0
                              ? QCoreApplication::translate("ProjectBasicInfoWidget", "RoundBar")
                              : QCoreApplication::translate("ProjectBasicInfoWidget", "Square");
    labels->setLabels(device, collets.join(QStringLiteral(", ")), stock.material.name,
                      stock.materialobj.materialSubcategoryName, stock.materialspec.materialName,
                      size, fourAxis, shape);
}
