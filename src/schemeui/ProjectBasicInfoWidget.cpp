/*
 * Builds the form for a project's machine, collets, stock, model files and alignment, and keeps it
 * in step with the ProjectData owned by the project manager. The constructor runs setupForm first
 * and connects the signals afterwards. loadProjectInfo fills gaps in the project from the library
 * lists, then writes the data into the controls with their signals blocked. In the other
 * direction, slots for the machine, collets and tailstock write into the project and emit
 * sigProjectDataModified, which a connection in the constructor turns into the project's modified
 * flag. Alignment requests leave as signals, and the fold slots swap a section for a short text.
 * The manager is held by reference and has to outlive the form.
 */
#include "ProjectBasicInfoWidget.h"

#include "internal/ProjectBasicInfoParts.h"

#include "internal/Log.h"
#include "internal/Numbers.h"

#include <project/LibraryLists.h>
#include <project/ProjectDefaultConfig.h>
#include <project/ProjectManager.h>
#include <widgets/CustomFileDragWidget.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Both ways of closing the form, sltCloseWindow and closeEvent, send this same string, so a
// receiver sees no difference between them.
constexpr char kDialogName[] = "DesignWgt";
// Names of the dynamic properties that setupForm puts on the collet boxes and
// sltvecDiameterChanged reads back. A property name that does not match would read as 0.
constexpr char kDiameterEnum[] = "diameterEnum";
constexpr char kDiameterValue[] = "diameterValue";

// One selectable collet: the object name and caption of its check box, the code and diameter
// stored in the project, and its cell in the grid.
struct Collet
{
    const char *object;
    const char *text;
    // Has to equal the entry's position in kCollets, because loadProjectInfo uses stored codes as
    // an index into both the table and the boxes.
    int code;
    double diameter;
    int row;
    int column;
};
// The order is part of the project data: code 3 selects the fourth entry, 6mm with diameter 6.0. A
// new collet goes at the end with the next code; moving entries would change what the codes in
// vecClamDiameter select.
const Collet kCollets[] = {
    {"ck_3mm", QT_TRANSLATE_NOOP("ProjectBasicInfoWidget", "3mm"), 0, 3.0, 0, 0},
    {"ck_3_175mm", QT_TRANSLATE_NOOP("ProjectBasicInfoWidget", "3.175mm"), 1, 3.175, 0, 1},
    {"ck_4mm", QT_TRANSLATE_NOOP("ProjectBasicInfoWidget", "4mm"), 2, 4.0, 0, 2},
    {"ck_6mm", QT_TRANSLATE_NOOP("ProjectBasicInfoWidget", "6mm"), 3, 6.0, 1, 0},
    {"ck_6_35mm", QT_TRANSLATE_NOOP("ProjectBasicInfoWidget", "6.35mm"), 4, 6.35, 1, 1},
};
// The collet every machine holds; it cannot be switched off.
constexpr int kStandardColletCode = 1;

using schemeui_internal::library;
using schemeui_internal::shapeOfStockSize;

// Checked stands for an open section. The device and stock slots listen to toggled, so opening a
// section from code works like a click.
QPushButton *foldButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setFixedHeight(32);
    return button;
}

} // namespace

ProjectBasicInfoWidget::ProjectBasicInfoWidget(ProjectManager &project, QWidget *parent)
    : QWidget(parent), m_project(project)
{
    qRegisterMetaType<StockShapeType>();
    setupForm();
    setAttribute(Qt::WA_TranslucentBackground, true);
    // Both sections start open, with the summaries hidden and the buttons down. The buttons are
    // set before the connections are made, so the fold slots do not run during construction.
    label_stockInfo->hide();
    label_deviceInfo->hide();
    btnBlankUpFold->setChecked(true);
    btnDeviceUpFold->setChecked(true);

    connect(btnBlankUpFold, &QPushButton::toggled, this,
            &ProjectBasicInfoWidget::sltBtnBlankUpFold);
    connect(btnDeviceUpFold, &QPushButton::toggled, this,
            &ProjectBasicInfoWidget::sltBtnDeviceUpFold);
    connect(cmbMachine, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ProjectBasicInfoWidget::sltCmbMachineIndexChanged);
    connect(cmbMaterial, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ProjectBasicInfoWidget::sltCmbMaterialIndexChanged);
    connect(cmbMaterial_2, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ProjectBasicInfoWidget::sltCmbMaterial_2IndexChanged);
    connect(cmbMaterial_3, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ProjectBasicInfoWidget::sltCmbMaterial_3IndexChanged);
    // clicked is used instead of toggled because setChecked does not emit it: the slot reacts to
    // the user and not to boxes ticked from code. The slot finds its box through sender(), so the
    // boxes must be connected to it directly.
    for (QCheckBox *box : qAsConst(m_collets))
        connect(box, &QCheckBox::clicked, this, &ProjectBasicInfoWidget::sltvecDiameterChanged);
    connect(chkSwitch_tailstock, &QCheckBox::toggled, this,
            &ProjectBasicInfoWidget::sltChkSwitchTailstockToggled);
    // sltBtnAlignClicked sends the same mode for the same button, so a changed value has to be
    // changed in both places.
    connect(rbTopCenter, &QRadioButton::clicked, this, [this] { emit sigSetAnchorMode(5); });
    connect(rbCenter, &QRadioButton::clicked, this, [this] { emit sigSetAnchorMode(0); });
    connect(rbBottomCenter, &QRadioButton::clicked, this, [this] { emit sigSetAnchorMode(10); });
    connect(autoscaleButton, &QRadioButton::clicked, this, [this] { emit sigSetAnchorMode(0); });
    connect(btnAlign, &QPushButton::clicked, this, &ProjectBasicInfoWidget::sltBtnAlignClicked);
    // The slots below just emit sigProjectDataModified after writing; this connection is what
    // marks the project as modified.
    connect(this, &ProjectBasicInfoWidget::sigProjectDataModified, this,
            [this] { m_project.setProjectModified(true); });
    connect(addFileWgt, &CustomFileDragWidget::sigFilterStrings, this,
            &ProjectBasicInfoWidget::sigFilterStrings);
    // The file area's header opens the same question as a click on the area; it stays down,
    // as the header of an open area.
    if (auto *btnFileList = findChild<QPushButton *>(QStringLiteral("btnFileList"))) {
        connect(btnFileList, &QPushButton::clicked, addFileWgt, [this, btnFileList] {
            btnFileList->setChecked(true);
            addFileWgt->selectFiles();
        });
    }
    // Works on the object names given in setupForm, so it comes after the form is built, and those
    // names cannot be changed freely.
    QMetaObject::connectSlotsByName(this);

    // Preselects centre alignment. setChecked does not emit clicked, so no anchor mode is sent
    // here.
    rbCenter->setChecked(true);
}

ProjectBasicInfoWidget::~ProjectBasicInfoWidget() = default;

// Asks the manager on each call and returns a reference, so writes through it change the project
// itself even though the method is const.
ProjectData &ProjectBasicInfoWidget::project() const
{
    return m_project.projectData();
}

// Creates the controls and adds them to layouts, which give them their parents. It connects no
// signals and reads no project data; what depends on the project is set in loadProjectInfo. It is
// meant to run once, since it appends the collet boxes to m_collets.
void ProjectBasicInfoWidget::setupForm()
{
    setObjectName(QStringLiteral("ProjectBasicInfoWidget"));
    resize(466, 1065);
    setMinimumWidth(300);
    setMaximumWidth(500);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);

    lblProInfoSetup = new QLabel(tr("SetUp"));
    lblProInfoSetup->setObjectName(QStringLiteral("lblProInfoSetup"));
    lblProInfoSetup->setFixedHeight(32);
    lblProInfoSetup->setIndent(16);
    m_mainLayout->addWidget(lblProInfoSetup);
    auto *line = new QFrame;
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    m_mainLayout->addWidget(line);

    widget_ProInfo = new QWidget;
    widget_ProInfo->setObjectName(QStringLiteral("widget_ProInfo"));
    auto *outer = new QVBoxLayout(widget_ProInfo);
    outer->setContentsMargins(0, 0, 0, 0);
    scrollArea = new QScrollArea;
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // Lets the contents follow the width of the scroll area instead of staying at their own
    // preferred size.
    scrollArea->setWidgetResizable(true);
    outer->addWidget(scrollArea);
    auto *contents = new QWidget;
    auto *column = new QVBoxLayout(contents);
    scrollArea->setWidget(contents);
    m_mainLayout->addWidget(widget_ProInfo, 1);

    // Device.
    btnDeviceUpFold = foldButton(QStringLiteral("btnDeviceUpFold"), tr("Device"));
    column->addWidget(btnDeviceUpFold);
    label_deviceInfo = new QLabel;
    label_deviceInfo->setObjectName(QStringLiteral("label_deviceInfo"));
    label_deviceInfo->setWordWrap(true);
    column->addWidget(label_deviceInfo);
    widget_DeviceInfo = new QWidget;
    widget_DeviceInfo->setObjectName(QStringLiteral("widget_DeviceInfo"));
    auto *device = new QVBoxLayout(widget_DeviceInfo);
    auto *label = new QLabel(tr("Device Model"));
    label->setObjectName(QStringLiteral("label"));
    device->addWidget(label);
    cmbMachine = new QComboBox;
    cmbMachine->setObjectName(QStringLiteral("cmbMachine"));
    cmbMachine->setFixedHeight(48);
    cmbMachine->setIconSize(QSize(32, 32));
    // The row number is stored as emMachineType and also used as an index into the library's
    // machine list, so the order of these items must match both, as well as the device names in
    // fillProjectLabels.
    cmbMachine->addItem(QIcon(QStringLiteral(":/images/MachineImage/Machine_Q5.svg")),
                        tr("Sorvika"));
    cmbMachine->addItem(QIcon(QStringLiteral(":/images/MachineImage/Machine_QV5.svg")),
                        tr("Sorvika Vela"));
    cmbMachine->addItem(QIcon(QStringLiteral(":/images/MachineImage/Machine_Q7.svg")),
                        tr("FENRIK Q7"));
    device->addWidget(cmbMachine);
    auto *label_2 = new QLabel(tr("Spindle Collet Diameter"));
    label_2->setObjectName(QStringLiteral("label_2"));
    device->addWidget(label_2);
    m_colletLabel = label_2;
    auto *checks = new QWidget;
    m_colletBoxes = checks;
    checks->setObjectName(QStringLiteral("widget_ChkBoxes"));
    auto *grid = new QGridLayout(checks);
    grid->setContentsMargins(7, 0, 7, 0);
    // The boxes are appended in table order, which makes m_collets[i] the box of kCollets[i].
    // loadProjectInfo and sltBtnDeviceUpFold rely on this pairing.
    for (const Collet &collet : kCollets) {
        auto *box = new QCheckBox(tr(collet.text));
        box->setObjectName(QLatin1String(collet.object));
        box->setProperty(kDiameterEnum, collet.code);
        box->setProperty(kDiameterValue, collet.diameter);
        grid->addWidget(box, collet.row, collet.column);
        m_collets << box;
    }
    m_collets[kStandardColletCode]->setChecked(true);
    m_collets[kStandardColletCode]->setEnabled(false);
    device->addWidget(checks);
    column->addWidget(widget_DeviceInfo);

    // Stock.
    btnBlankUpFold = foldButton(QStringLiteral("btnBlankUpFold"), tr("Stock"));
    column->addWidget(btnBlankUpFold);
    label_stockInfo = new QLabel;
    label_stockInfo->setObjectName(QStringLiteral("label_stockInfo"));
    label_stockInfo->setWordWrap(true);
    column->addWidget(label_stockInfo);
    widgetWorkblank = new QWidget;
    widgetWorkblank->setObjectName(QStringLiteral("widgetWorkblank"));
    auto *stock = new QGridLayout(widgetWorkblank);
    auto *lblMaterial = new QLabel(tr("Stock Material"));
    lblMaterial->setObjectName(QStringLiteral("lblMaterial"));
    stock->addWidget(lblMaterial, 0, 0, 1, 3);
    int row = 1;
    // Loops over the addresses of the member pointers, so each new box is stored in its member.
    // They fill grid rows 1 to 3 and leave row at 4 for the shape.
    for (QComboBox **combo : {&cmbMaterial, &cmbMaterial_2, &cmbMaterial_3}) {
        *combo = new QComboBox;
        (*combo)->setMaximumHeight(32);
        stock->addWidget(*combo, row++, 0, 1, 3);
    }
    cmbMaterial->setObjectName(QStringLiteral("cmbMaterial"));
    cmbMaterial_2->setObjectName(QStringLiteral("cmbMaterial_2"));
    cmbMaterial_3->setObjectName(QStringLiteral("cmbMaterial_3"));
    lblShape = new QLabel(tr("Stock Shape"));
    lblShape->setObjectName(QStringLiteral("lblShape"));
    stock->addWidget(lblShape, row, 0);
    cmbShape = new QComboBox;
    cmbShape->setObjectName(QStringLiteral("cmbShape"));
    cmbShape->setMinimumWidth(120);
    // Row 0 has to stay the round bar: loadProjectInfo selects it for StockRoundBar, and
    // sltBtnBlankUpFold shows a diameter for row 0 and width and height for other rows.
    cmbShape->addItem(tr("RoundBar"));
    cmbShape->addItem(tr("Square"));
    stock->addWidget(cmbShape, row++, 1, 1, 2);
    label_rough_image = new QLabel;
    label_rough_image->setObjectName(QStringLiteral("label_rough_image"));
    label_rough_image->setFixedSize(135, 95);
    label_rough_image->setScaledContents(true);
    label_rough_image->setPixmap(QPixmap(QStringLiteral(":/images/skin_copper.jpg")));
    stock->addWidget(label_rough_image, row, 0);
    lblRoughcast = new QLabel;
    lblRoughcast->setObjectName(QStringLiteral("lblRoughcast"));
    lblRoughcast->setFixedSize(150, 110);
    QFont small = lblRoughcast->font();
    small.setPointSize(9);
    lblRoughcast->setFont(small);
    lblRoughcast->setScaledContents(true);
    lblRoughcast->setPixmap(QPixmap(QStringLiteral(":/images/rough.png")));
    stock->addWidget(lblRoughcast, row++, 1, 1, 2);

    // Adds one caption and number field and stores both through the references to the member
    // pointers. The object names come from name: "Length" gives lblLength and dspbLength. Each
    // call moves row on by one, so the order of the calls is the order on screen.
    const auto sizeRow = [&](QLabel *&title, UnitDoubleSpinBox *&field, const QString &name,
                             const QString &text, double minimum) {
        title = new QLabel(text);
        title->setObjectName(QStringLiteral("lbl") + name);
        field = new UnitDoubleSpinBox;
        field->setObjectName(QStringLiteral("dspb") + name);
        field->setRange(minimum, 500.0);
        field->setUnitType(2);
        stock->addWidget(title, row, 0);
        stock->addWidget(field, row++, 1);
    };
    sizeRow(lblLength, dspbLength, QStringLiteral("Length"), tr("Length (X)"), 1.0);
    sizeRow(lblWidth, dspbWidth, QStringLiteral("Width"), tr("Width(Y)"), 1.0);
    widget_up_down = new QWidget;
    widget_up_down->setObjectName(QStringLiteral("widget_up_down"));
    widget_up_down->setMaximumWidth(40);
    auto *swap = new QVBoxLayout(widget_up_down);
    swap->setContentsMargins(0, 0, 0, 0);
    for (const char *name : {"lblUnused", "lblUp"}) {
        auto *spacer = new QLabel;
        spacer->setObjectName(QLatin1String(name));
        swap->addWidget(spacer);
    }
    btnImgSwap = new QPushButton;
    btnImgSwap->setObjectName(QStringLiteral("btnImgSwap"));
    btnImgSwap->setFixedSize(32, 32);
    btnImgSwap->setToolTip(tr("Swap length and width"));
    btnImgSwap->setText(QStringLiteral("\u21c5"));
    swap->addWidget(btnImgSwap);
    auto *down = new QLabel;
    down->setObjectName(QStringLiteral("lblDown"));
    swap->addWidget(down);
    // Puts the swap button beside length and width. Length went into row 6 and width into row 7,
    // so row is now 8, and row - 2 with a span of two covers exactly those two. A size row added
    // between them and this line would shift the button.
    stock->addWidget(widget_up_down, row - 2, 2, 2, 1);
    sizeRow(lblDiameter, dspbDiameter, QStringLiteral("Diameter"), tr("Diameter(D)"), 1.0);
    sizeRow(lblHeight, dspbHeight, QStringLiteral("Height"), tr("Height(Z)"), 0.5);
    column->addWidget(widgetWorkblank);

    // Model files.
    auto *btnFileList = foldButton(QStringLiteral("btnFileList"), tr("Open File"));
    btnFileList->setChecked(true);
    column->addWidget(btnFileList);
    auto *fileWidget = new QWidget;
    fileWidget->setObjectName(QStringLiteral("widget_fileWidget"));
    // At least the designed height; larger fonts need more.
    fileWidget->setMinimumHeight(100);
    auto *fileLayout = new QVBoxLayout(fileWidget);
    addFileWgt = new CustomFileDragWidget;
    addFileWgt->setObjectName(QStringLiteral("addFileWgt"));
    auto *drop = new QVBoxLayout(addFileWgt);
    auto *picture = new QLabel;
    picture->setObjectName(QStringLiteral("label_addPicture"));
    picture->setMinimumHeight(40);
    picture->setAlignment(Qt::AlignCenter);
    drop->addWidget(picture);
    auto *first = new QLabel(tr("Click to load or drag and drop the model file"));
    first->setObjectName(QStringLiteral("label_lineFirst"));
    first->setAlignment(Qt::AlignHCenter);
    first->setWordWrap(true);
    drop->addWidget(first);
    auto *second = new QLabel(tr("Select one or more files"));
    second->setObjectName(QStringLiteral("label_lineSecond"));
    second->setAlignment(Qt::AlignHCenter);
    drop->addWidget(second);
    fileLayout->addWidget(addFileWgt);
    column->addWidget(fileWidget);

    // Tailstock of four-axis projects.
    widget_tailstock = new QWidget;
    // Kept in a widget of its own so that loadProjectInfo can hide the whole block. It is shown
    // for projects with b4DType, except those of type SchemeCustom4D.
    widget_tailstock->setObjectName(QStringLiteral("widget_tailstock"));
    auto *tail = new QHBoxLayout(widget_tailstock);
    auto *lblTailstock = new QLabel(tr("Enable Tailstock"));
    lblTailstock->setObjectName(QStringLiteral("lblTailstock"));
    tail->addWidget(lblTailstock);
    chkSwitch_tailstock = new QCheckBox;
    chkSwitch_tailstock->setObjectName(QStringLiteral("chkSwitch_tailstock"));
    tail->addWidget(chkSwitch_tailstock);
    tail->addStretch();
    column->addWidget(widget_tailstock);

    // Quick align of the 3D relief kind.
    widget_align = new QWidget;
    widget_align->setObjectName(QStringLiteral("widget_align"));
    auto *align = new QGridLayout(widget_align);
    auto *label_3 = new QLabel(tr("Quick Align"));
    label_3->setObjectName(QStringLiteral("label_3"));
    align->addWidget(label_3, 0, 0, 1, 2);
    // The four radio buttons share widget_align as parent, which makes Qt treat them as one
    // exclusive group. Moving one into another container would let two be checked at once.
    rbTopCenter = new QRadioButton(tr("Top Center Align"));
    rbTopCenter->setObjectName(QStringLiteral("rbTopCenter"));
    rbCenter = new QRadioButton(tr("Center Align"));
    rbCenter->setObjectName(QStringLiteral("rbCenter"));
    rbBottomCenter = new QRadioButton(tr("Bottom Center Align"));
    rbBottomCenter->setObjectName(QStringLiteral("rbBottomCenter"));
    autoscaleButton = new QRadioButton(tr("Automatic scaling"));
    autoscaleButton->setObjectName(QStringLiteral("autoscaleButton"));
    align->addWidget(rbTopCenter, 1, 0);
    align->addWidget(rbCenter, 1, 1);
    align->addWidget(rbBottomCenter, 2, 0);
    align->addWidget(autoscaleButton, 2, 1);
    btnAlign = new QPushButton(tr("Apply"));
    btnAlign->setObjectName(QStringLiteral("btnAlign"));
    btnAlign->setMinimumSize(80, 30);
    btnAlign->setFixedHeight(30);
    align->addWidget(btnAlign, 3, 1, Qt::AlignRight);
    column->addWidget(widget_align);
    // Takes up the spare height, so the sections stay at the top when one of them is folded.
    column->addStretch();
    m_mainLayout->addStretch(0);
}

// Lists the controls that loadProjectInfo silences while it writes values into them. A new control
// that is filled there and whose slot changes the project belongs in this list. The tailstock
// switch is not in it and is blocked separately.
QList<QWidget *> ProjectBasicInfoWidget::blockedControls() const
{
    QList<QWidget *> controls = {cmbMaterial, cmbMaterial_2, cmbMaterial_3, cmbShape,    cmbMachine,
                                 dspbLength,  dspbWidth,     dspbHeight,    dspbDiameter};
    for (QCheckBox *box : m_collets)
        controls << box;
    return controls;
}

// False just for Scheme2DLaser. It decides whether the collet boxes and the collet part of the
// device summary are shown.
bool ProjectBasicInfoWidget::projectHasSpindle() const
{
    return project().emSchemeType != Scheme2DLaser;
}

// Works in two phases: first it completes the project's data, then it shows that data in the
// controls. Category, material and stock size are completed in this order because each search
// needs the id found before it. Existing ids are kept, and completed records whether one of these
// steps changed something.
void ProjectBasicInfoWidget::loadProjectInfo()
{
    ProjectData &prj = project();
    StockInfo &stock = prj.stStockInfo;
    const LibraryLists &lists = library();
    bool completed = false;

    // chooseBoardMaterial gets the first try; if it declines, the first category of the library is
    // taken. With no categories the id stays empty, and the steps below skip themselves.
    if (stock.material.id.isEmpty() && chooseBoardMaterial(stock)) {
        completed = true;
    } else if (stock.material.id.isEmpty() && !lists.materialCategories.isEmpty()) {
        stock.material = lists.materialCategories.first();
        completed = true;
    }
    // Takes the first material in list order that belongs to the category. If there is none, the
    // id stays empty and no stock size is searched for.
    if (stock.materialobj.materialId.isEmpty() && !stock.material.id.isEmpty()) {
        for (const MaterialObject &material : lists.materials) {
            if (material.materialInfoId == stock.material.id) {
                stock.materialobj = material;
                completed = true;
                break;
            }
        }
    }
    if (stock.materialspec.materialSpecId.isEmpty() && !stock.materialobj.materialId.isEmpty()) {
        bool found = false;
        // Takes the first size that belongs to the material and fits the project. Shape and
        // dimensions are copied along with the record, so that the stock agrees with the size it
        // names.
        for (const MaterialStockSize &size : lists.materialSpecs) {
            if (size.materialObjId == stock.materialobj.materialId && stockSizeFitsProject(size)) {
                stock.materialspec = size;
                stock.StockShape = shapeOfStockSize(size);
                stock.length = size.length;
                stock.width = size.width;
                stock.height = size.height;
                stock.diameter = size.diameter;
                completed = found = true;
                break;
            }
        }
        // Just the name is set. The id stays empty, so the search is repeated at the next load,
        // and the project keeps its own dimensions.
        if (!found)
            stock.materialspec.materialName = QLatin1String(MaterialStockSize::kOtherName);
    }
    if (ProjectDefaultConfig::completeMachine(prj)) {
        // The device row is the record's position, bounded by the three rows offered.
        if (prj.emMachineType >= cmbMachine->count())
            ProjectDefaultConfig::setMachineType(0, prj);
        completed = true;
    }
    if (!prj.vecClamDiameter.contains(kStandardColletCode)) {
        // A project without the standard collet could never get it back: the box is locked.
        prj.vecClamDiameter.prepend(kStandardColletCode);
        completed = true;
    }
    // Written as "not greater than zero" so that NaN is replaced too, along with zero and negative
    // values. These four defaults leave completed alone, so on their own they do not mark the
    // project as modified.
    if (!(stock.length > 0.0))
        stock.length = 100.0;
    if (!(stock.width > 0.0))
        stock.width = 100.0;
    if (!(stock.height > 0.0))
        stock.height = 10.0;
    if (!(stock.diameter > 0.0))
        stock.diameter = 20.0;

    // Without blocking, filling the boxes would run the slots as if the user had made the choice;
    // a changed machine row, for instance, would write the machine and mark the project as
    // modified. The former state of each control is kept so that it can be put back.
    QList<bool> blocked;
    const QList<QWidget *> controls = blockedControls();
    for (QWidget *control : controls)
        blocked << control->blockSignals(true);

    // The index slots are silent now, so each lower box is filled here by hand from the row
    // selected above it. The order category, material, size therefore matters.
    fillCategoryCombo(false);
    // findData gives -1 for an id that is not in the list, and the first row is then shown. In an
    // empty box the index stays -1, which is why it is checked again before the picture is looked
    // up.
    const int category = cmbMaterial->findData(stock.material.id);
    cmbMaterial->setCurrentIndex(category >= 0 ? category : 0);
    if (cmbMaterial->currentIndex() >= 0) {
        const QString id = cmbMaterial->currentData().toString();
        for (const MaterialInfo &info : lists.materialCategories) {
            if (info.id == id) {
                stock.material.materialPic = info.materialPic;
                break;
            }
        }
    }
    fillMaterialCombo(cmbMaterial->currentData().toString());
    const int material = cmbMaterial_2->findData(stock.materialobj.materialId);
    cmbMaterial_2->setCurrentIndex(material >= 0 ? material : 0);
    fillSpecCombo(cmbMaterial_2->currentData().toString());
    const int row = cmbMaterial_3->findData(stock.materialspec.materialSpecId);
    cmbMaterial_3->setCurrentIndex(row >= 0 ? row : 0);
    // A type outside the offered rows is shown as row 0; this line does not change the project's
    // value.
    cmbMachine->setCurrentIndex(
        prj.emMachineType >= 0 && prj.emMachineType < cmbMachine->count() ? prj.emMachineType : 0);

    // The codes in vecClamDiameter are the source, and both the ticks and lstClamDiameter are
    // rebuilt from them. Codes 1, 3 and 9 tick 3.175mm and 6mm and give the diameters 3.175 and
    // 6.0; 9 has no box and is skipped, but stays in vecClamDiameter.
    for (QCheckBox *box : m_collets)
        box->setChecked(false);
    prj.lstClamDiameter.clear();
    for (int code : qAsConst(prj.vecClamDiameter)) {
        if (code < 0 || code >= m_collets.size())
            continue;
        m_collets[code]->setChecked(true);
        prj.lstClamDiameter << kCollets[code].diameter;
    }
    cmbShape->setCurrentIndex(stock.StockShape == StockRoundBar ? 0 : 1);
    m_colletLabel->setVisible(projectHasSpindle());
    m_colletBoxes->setVisible(projectHasSpindle());

    // The shape can be chosen just for projects with b4DType; the quick align block appears for
    // Scheme3DRelief without it.
    if (prj.b4DType) {
        lblShape->show();
        cmbShape->show();
        widget_align->hide();
        if (prj.emSchemeType == SchemeCustom4D) {
            widget_tailstock->hide();
        } else {
            widget_tailstock->show();
            // This switch is not among the blocked controls. Without blocking it here, a changed
            // state would run sltChkSwitchTailstockToggled and mark a freshly loaded project as
            // modified.
            const bool was = chkSwitch_tailstock->blockSignals(true);
            chkSwitch_tailstock->setChecked(prj.relief4DScheme.bEnableTailstock);
            chkSwitch_tailstock->blockSignals(was);
        }
    } else {
        lblShape->hide();
        cmbShape->hide();
        widget_tailstock->hide();
        widget_align->setVisible(prj.emSchemeType == Scheme3DRelief);
    }
    showCategoryPicture();
    dspbLength->setValue(stock.length);
    dspbWidth->setValue(stock.width);
    dspbHeight->setValue(stock.height);
    dspbDiameter->setValue(stock.diameter);
    applyStockShape(stock.StockShape);
    // The child controls are blocked but the form itself is not, so this signal still gets out and
    // sets the modified flag, before the controls are released.
    if (completed)
        emit sigProjectDataModified();

    // Puts back the former state instead of plainly unblocking, so a control that was already
    // blocked stays so. The two lists are matched by position.
    for (int i = 0; i < controls.size(); ++i)
        controls.at(i)->blockSignals(blocked.at(i));
}

// Turns the form into a page inside another window and takes back the translucent background set
// in the constructor. Qt can hide a widget when its window flags change, so a caller should show
// the page afterwards.
void ProjectBasicInfoWidget::applyPageLayout()
{
    setWindowFlags(Qt::Widget);
    setAttribute(Qt::WA_TranslucentBackground, false);
    m_mainLayout->setStretchFactor(widget_ProInfo, 1);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    m_mainLayout->invalidate();
    m_mainLayout->activate();
    update();
}

// setChecked emits toggled just when the state changes, so a section already in the wanted state
// is left alone and its summary is not rebuilt.
void ProjectBasicInfoWidget::setSectionsExpanded(bool expanded)
{
    btnBlankUpFold->setChecked(expanded);
    btnDeviceUpFold->setChecked(expanded);
}

// Keeps the codes and the diameters in step with one box. It needs a check box as sender and does
// nothing when called directly.
void ProjectBasicInfoWidget::sltvecDiameterChanged(bool bChecked)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    ProjectData &prj = project();
    const int code = box->property(kDiameterEnum).toInt();
    const double diameter = box->property(kDiameterValue).toDouble();
    qCDebug(lcScheme) << " # diameter changed: " << diameter << " checked: " << bChecked;
    if (bChecked) {
        if (!prj.vecClamDiameter.contains(code))
            prj.vecClamDiameter.append(code);
        // The two lists are checked separately, so neither gets a duplicate. If the diameter is
        // already there, the code may still have been added above, so the change is reported all
        // the same.
        if (prj.lstClamDiameter.contains(diameter)) {
            emit sigProjectDataModified();
            return;
        }
        prj.lstClamDiameter.append(diameter);
    } else {
        // Unticking 6mm removes code 3 and diameter 6.0. The exact comparison of doubles works for
        // entries written by this form, since they come from the same kCollets values.
        prj.vecClamDiameter.removeAll(code);
        prj.lstClamDiameter.removeAll(diameter);
    }
    emit sigProjectDataModified();
}

// The rows in the box are fixed, while the library's list can be shorter. With two records,
// choosing row 2 puts the box back to the project's device. Signals are blocked for that step so
// that the slot does not call itself.
void ProjectBasicInfoWidget::sltCmbMachineIndexChanged(int index)
{
    const QList<MachineInfo> &machines = library().machineTypes;
    if (index < 0 || index >= machines.size()) {
        // No library record for that row: the project keeps its device.
        const bool was = cmbMachine->blockSignals(true);
        cmbMachine->setCurrentIndex(project().emMachineType);
        cmbMachine->blockSignals(was);
        return;
    }
    // Record and index are written together because they describe the same device; loadProjectInfo
    // later selects the row from the index.
    project().machine = machines.at(index);
    project().emMachineType = index;
    emit sigProjectDataModified();
}

void ProjectBasicInfoWidget::sltChkSwitchTailstockToggled(bool bChecked)
{
    project().relief4DScheme.bEnableTailstock = bChecked;
    emit sigProjectDataModified();
}

// The anchor mode goes out before the align or scale signal, so that a directly connected receiver
// has the mode when it starts work. Automatic scaling ends in sigAutoscale instead of the align
// signal. With no button checked, alignment is requested without a new mode.
void ProjectBasicInfoWidget::sltBtnAlignClicked()
{
    if (rbTopCenter->isChecked()) {
        emit sigSetAnchorMode(5);
        emit sig3DReliefSchemeAlign();
    } else if (rbCenter->isChecked()) {
        emit sigSetAnchorMode(0);
        emit sig3DReliefSchemeAlign();
    } else if (rbBottomCenter->isChecked()) {
        emit sigSetAnchorMode(10);
        emit sig3DReliefSchemeAlign();
    } else if (autoscaleButton->isChecked()) {
        emit sigSetAnchorMode(0);
        emit sigAutoscale();
    } else {
        emit sig3DReliefSchemeAlign();
    }
}

// Checked means open. The summary is built on each toggle from what the controls show at that
// moment, not from the project's data, and is visible while the section is folded.
void ProjectBasicInfoWidget::sltBtnDeviceUpFold(bool checked)
{
    btnDeviceUpFold->setIcon(QIcon(checked ? QStringLiteral(":/images/btnUpFoldArrow.svg")
                                           : QStringLiteral(":/images/btnUpFoldRightArrow.svg")));
    QString collets;
    int checkedCount = 0;
    for (int i = 0; i < m_collets.size(); ++i) {
        if (m_collets[i]->isChecked()) {
            collets += tr(kCollets[i].text) + QStringLiteral("; ");
            ++checkedCount;
        }
    }
    // When all boxes are ticked, the list starts on an indented line of its own; with fewer it
    // follows the caption directly.
    const QString separator = checkedCount == m_collets.size() ? QStringLiteral("\n\t") : QString();
    label_deviceInfo->setText(tr("Device Model : ") + cmbMachine->currentText() +
                              (projectHasSpindle() ? QLatin1Char('\n') +
                                                         tr("Spindle Collet Diameter : ") +
                                                         separator + collets
                                                   : QString()));
    widget_DeviceInfo->setVisible(checked);
    label_deviceInfo->setVisible(!checked);
    // Lays the form out at once instead of waiting for the next pass of the event loop.
    m_mainLayout->activate();
    update();
}

// Works like the device section. Shape row 0 gives length and diameter, so 100 and 20 appear as X
// and D; another row gives X, Y and Z. The values come from the fields, so loadProjectInfo has to
// have filled them before the text describes the project.
void ProjectBasicInfoWidget::sltBtnBlankUpFold(bool checked)
{
    btnBlankUpFold->setIcon(QIcon(checked ? QStringLiteral(":/images/btnUpFoldArrow.svg")
                                          : QStringLiteral(":/images/btnUpFoldRightArrow.svg")));
    QString sizes = tr("X:") + summaryNumber(dspbLength->value()) + QStringLiteral("mm,  ");
    if (cmbShape->currentIndex() != 0) {
        sizes += tr("Y:") + summaryNumber(dspbWidth->value()) + QStringLiteral("mm,  ") + tr("Z:") +
                 summaryNumber(dspbHeight->value()) + QStringLiteral("mm");
    } else {
        sizes += tr("D:") + summaryNumber(dspbDiameter->value()) + QStringLiteral("mm");
    }
    label_stockInfo->setText(tr("Material: ") + cmbMaterial->currentText() + QStringLiteral(" | ") +
                             cmbMaterial_2->currentText() + QStringLiteral(" | ") +
                             cmbMaterial_3->currentText() + QLatin1Char('\n') + tr("Shape: ") +
                             cmbShape->currentText() + QLatin1Char('\n') + tr("Size: ") + sizes);
    widgetWorkblank->setVisible(checked);
    label_stockInfo->setVisible(!checked);
    m_mainLayout->activate();
    update();
}

// hide() does not cause a close event, so the signal has to be sent here as well. A close through
// the window system or close() goes through closeEvent instead.
void ProjectBasicInfoWidget::sltCloseWindow()
{
    hide();
    emit sigcloseBtnCheckable(QLatin1String(kDialogName));
}

void ProjectBasicInfoWidget::closeEvent(QCloseEvent *event)
{
    emit sigcloseBtnCheckable(QLatin1String(kDialogName));
    QWidget::closeEvent(event);
}

// A subclass of QWidget does not draw a style sheet background by itself. Drawing PE_Widget
// through the style makes such rules for the form take effect.
void ProjectBasicInfoWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
