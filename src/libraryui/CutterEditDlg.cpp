/*
 * Lets the user edit one Tool: general data and geometry on one page, cutting data per material on
 * the other. setTool() fills the fields and copies the tool's material entries into m_working; the
 * material handlers change that copy, and the Tool itself is written only when OK stores fields
 * and copy together. Typed cutting values pass two gates: an edit turns OK off and Apply on, then
 * Apply stores the fields in the current material's entry and turns OK on again. Keyboard focus
 * tells typing apart from values set by the code.
 */
#include "internal/CutterEditDlg.h"

#include "internal/CustomListWidgetDelegate.h"
#include "internal/Log.h"
#include "internal/Resources.h"
#include "internal/ToolPictures.h"

#include <library/Journal.h>

#include <project/LibraryLists.h>

#include <widgets/CusComboBox.h>
#include <widgets/ExpandableListWidget.h>
#include <widgets/MyMessageBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Index into m_geometry and m_geometryLabels and into the arrays of names, defaults, captions,
// units and tool values, which are all listed in this order. A new member needs an entry at the
// same place in each of them. Members before Tip fill the left column of the grid, and those from
// Tip on are shown or hidden by tool type.
enum GeometryField
{
    Shank,
    Stickout,
    Shoulder,
    Flute,
    Diameter,
    Tip,
    Angle,
    Corner,
    Half,
    ThreadSpec,
    ThreadAngle,
    Pitch,
    DrillDiameter,
    GeometryCount
};

const char *const kGeometryNames[GeometryCount] = {
    "lineEdit_shank_diameter", "lineEdit_stickout_length", "lineEdit_shoulder_length",
    "lineEdit_fluter_length",  "lineEdit_diameter",        "lineEdit_tip_diameter",
    "lineEdit_angle",          "lineEdit_corner_radius",   "lineEdit_half",
    "lineEdit_Specification",  "lineEdit_Thread_Angle",    "lineEdit_Pitch",
    "lineEdit_Drill_Diameter"};

// Six significant digits without trailing zeros: 3.175 gives "3.175" and 1234.5678 gives
// "1234.57". This also drops the noise of a value that went through a float, so 0.200000003 reads
// "0.2".
QString editNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// A change is the user's only while the user is typing into that field.
bool editorHasUserFocus(const QWidget *widget)
{
    // The focus may sit in a child of a composite field, such as its inner line edit, hence the
    // ancestor test. When no widget of the application has the focus the answer is false, so
    // values set at that time count as set by the code.
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// Children are found by object name (connectSlotsByName, tests).
template <typename T>
T *namedChild(QWidget *owner, const char *name)
{
    auto *child = new T(owner);
    child->setObjectName(QLatin1String(name));
    return child;
}

constexpr int kMaterialRowLevel = 1;
// The list's official-flag role: this list has no official rows, it marks enabled materials.
constexpr int kEnabledMarkRole = ExpandableListWidget::OfficialRole;

} // namespace

CutterEditDlg::CutterEditDlg(QWidget *parent) : QDialog(parent)
{
    // Has to come before buildForm(), which already puts a tool picture into a style sheet.
    registerLibraryUiResources();
    buildForm();
    retranslate();
    // Slots such as on_pushButton_ok_released() are joined by the object names of the children, so
    // the form must exist by now. Connecting after buildForm() also keeps
    // on_comboBox_currentIndexChanged() from running while the entries are added, when
    // label_tool_image does not exist yet.
    QMetaObject::connectSlotsByName(this);
    m_tips = [] {
        MyMessageBox box(MyMessageBox::Information, tr("Tips"),
                         tr("There are empty values in the tool parameters. Please check the data "
                            "and try again."),
                         0);
        box.addTextButton(tr("Ok"), MyMessageBox::AcceptRole);
        box.exec();
    };
    m_showMenu = [](QMenu *menu) { menu->exec(QCursor::pos()); };
    // The entries were added before the slots were connected, so no index change has reached this
    // handler: the first type's fields and picture are set by a direct call.
    on_comboBox_currentIndexChanged(0);
    setCuttingFieldsEnabled(false);
    pushButtonApply->setEnabled(false);
    checkBoxEnable->setEnabled(false);
    fillMaterials();
    // A fresh form has nothing to store. OK comes on with a user's edit of the tool data or with
    // Apply.
    pushButton_ok->setEnabled(false);
    trackToolEdits();
    trackCuttingEdits();
}

CutterEditDlg::~CutterEditDlg() = default;

void CutterEditDlg::buildForm()
{
    setObjectName(QStringLiteral("CutterEditDlg"));
    resize(800, 570);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    lineEdit = namedChild<QLineEdit>(this, "lineEdit");
    lineEdit_tool_number = new QLineEdit(QStringLiteral("1"), this);
    lineEdit_tool_number->setObjectName(QStringLiteral("lineEdit_tool_number"));
    // Takes 1 to 99999 without a leading zero. An empty text counts as unfinished input and can
    // stay in the field, so on_pushButton_ok_released() tests for it.
    lineEdit_tool_number->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[1-9][0-9]{0,4}$")), lineEdit_tool_number));
    auto *metal = namedChild<QGroupBox>(this, "groupBox_metal_properties");
    auto *metalLayout = new QHBoxLayout(metal);
    rbnNonMetal = namedChild<QRadioButton>(metal, "rbnNonMetal");
    rbnNonMetal->setChecked(true);
    rbnMetal = namedChild<QRadioButton>(metal, "rbnMetal");
    metalLayout->addWidget(rbnNonMetal);
    metalLayout->addWidget(rbnMetal);
    top->addWidget(namedChild<QLabel>(this, "label_tool_name"));
    top->addWidget(lineEdit);
    top->addWidget(namedChild<QLabel>(this, "label_tool_number"));
    top->addWidget(lineEdit_tool_number);
    top->addWidget(metal);
    layout->addLayout(top);

    auto *tabs = new QHBoxLayout;
    pushButton = namedChild<QPushButton>(this, "pushButton");
    pushButton_2 = namedChild<QPushButton>(this, "pushButton_2");
    // Auto-exclusive buttons of the same parent form one group, so one of these two stays checked,
    // as with tabs. The metal radio buttons have the group box as their parent and keep a group of
    // their own.
    for (QPushButton *tab : {pushButton, pushButton_2}) {
        tab->setCheckable(true);
        tab->setAutoExclusive(true);
        tabs->addWidget(tab);
    }
    pushButton->setChecked(true);
    tabs->addStretch(1);
    layout->addLayout(tabs);

    auto *middle = new QHBoxLayout;
    stackedWidget = namedChild<QStackedWidget>(this, "stackedWidget");
    connect(pushButton, &QPushButton::clicked, this, [this] { stackedWidget->setCurrentIndex(0); });
    connect(pushButton_2, &QPushButton::clicked, this, [this] {
        stackedWidget->setCurrentIndex(1);
        chooseDefaultMaterial();
    });

    auto *page = namedChild<QWidget>(stackedWidget, "page");
    auto *grid = new QGridLayout(page);
    comboBox = namedChild<CusComboBox>(page, "comboBox");
    // Blank entries that retranslate() names. The position of an entry is the tool type stored in
    // the Tool, so the order must not change.
    for (int i = 0; i < 8; ++i)
        comboBox->addItem(QString());
    grid->addWidget(namedChild<QLabel>(page, "label_tool_type"), 0, 0);
    grid->addWidget(comboBox, 0, 1);
    for (int i = 0; i < GeometryCount; ++i) {
        auto *label = new QLabel(page);
        auto *field = new UnitDoubleSpinBox(page);
        field->setObjectName(QLatin1String(kGeometryNames[i]));
        field->setDecimals(3);
        field->setAllowNegative(true);
        m_geometryLabels.append(label);
        m_geometry.append(field);
        // Shank to Diameter take rows 1 to 5 on the left; from Tip on the rows start again at 1 on
        // the right. Corner, index 7, lands in row 7 - 5 + 1 = 3, column 2.
        const int row = i < Tip ? i + 1 : i - Tip + 1;
        const int column = i < Tip ? 0 : 2;
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
    }
    // Start values for a form without a tool; setTool() replaces all of them.
    const QString defaults[GeometryCount] = {"3.175", "0", "0", "0", "3.175", "0.2", "60",
                                             "1",     "30", "3", "0", "0.5", "2.50"};
    for (int i = 0; i < GeometryCount; ++i)
        m_geometry[i]->setValueText(defaults[i]);
    stackedWidget->addWidget(page);

    auto *page2 = namedChild<QWidget>(stackedWidget, "page_2");
    auto *page2Layout = new QHBoxLayout(page2);
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(namedChild<QLabel>(page2, "label_2"));
    listWidget = namedChild<ExpandableListWidget>(page2, "listWidget");
    listWidget->setMinimumWidth(100);
    listWidget->setMaximumWidth(200);
    listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    listWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    listWidget->setMouseTracking(true);
    // The view does not take ownership of a delegate; this one is deleted with the list because
    // the list is its parent.
    listWidget->setItemDelegate(new CustomListWidgetDelegate(listWidget));
    action_enable_material = namedChild<QAction>(this, "action_enable_material");
    action_disable_material = namedChild<QAction>(this, "action_disable_material");
    listColumn->addWidget(listWidget, 1);
    page2Layout->addLayout(listColumn);
    auto *cutting = new QGridLayout;
    cutting->addWidget(namedChild<QLabel>(page2, "label"), 0, 0, 1, 2);
    checkBoxEnable = namedChild<QCheckBox>(page2, "checkBoxEnable");
    cutting->addWidget(checkBoxEnable, 1, 0, 1, 2);
    comboBox_coolant_type = namedChild<CusComboBox>(page2, "comboBox_coolant_type");
    comboBox_coolant_type->addItem(QString());
    comboBox_coolant_type->addItem(QString());
    cutting->addWidget(namedChild<QLabel>(page2, "label_coolant"), 2, 0);
    cutting->addWidget(comboBox_coolant_type, 2, 1);
    // A null label leaves the first column empty. The step over in mm uses this: it sits right
    // below the one in % and shares its caption.
    auto makeField = [&](const char *name, const char *unit, int decimals, int row,
                         const char *label) {
        auto *field = new UnitDoubleSpinBox(page2);
        field->setObjectName(QLatin1String(name));
        field->setUnitText(QLatin1String(unit));
        field->setDecimals(decimals);
        if (label)
            cutting->addWidget(namedChild<QLabel>(page2, label), row, 0);
        cutting->addWidget(field, row, 1);
        return field;
    };
    lineEdit_step_down = makeField("lineEdit_step_down", "mm", 3, 3, "label_step_down");
    lineEdit_step_over = makeField("lineEdit_step_over", "%", 3, 4, "label_step_over");
    lineEdit_step_over_mm = makeField("lineEdit_step_over_mm", "mm", 3, 5, nullptr);
    lineEdit_spindle_speed =
        makeField("lineEdit_spindle_speed", "r.p.m", 0, 6, "label_spindle_speed");
    lineEdit_feedrate = makeField("lineEdit_feedrate", "mm/min", 0, 7, "label_feedrate");
    lineEdit_plunge_feedrate =
        makeField("lineEdit_plunge_feedrate", "mm/min", 0, 8, "label_plunge_feedrate");
    pushButtonApply = namedChild<QPushButton>(page2, "pushButtonApply");
    cutting->addWidget(pushButtonApply, 9, 1);
    page2Layout->addLayout(cutting);
    stackedWidget->addWidget(page2);
    middle->addWidget(stackedWidget, 1);

    auto *preview = new QVBoxLayout;
    preview->addWidget(namedChild<QLabel>(this, "label_3"));
    label_tool_image = namedChild<QLabel>(this, "label_tool_image");
    label_tool_image->setMinimumSize(140, 220);
    label_tool_image->setMaximumSize(150, 230);
    // The first type's picture until a tool is loaded.
    label_tool_image->setStyleSheet(
        QStringLiteral("border-image:url(%1) 4 4 4 4 stretch stretch;").arg(toolPicturePath(0)));
    preview->addWidget(label_tool_image);
    preview->addStretch(1);
    middle->addLayout(preview);
    layout->addLayout(middle, 1);

    // The step over in % and in mm follow each other while the user edits one.
    connect(lineEdit_step_over, &UnitDoubleSpinBox::editingFinished, this,
            &CutterEditDlg::updateStepOverMm);
    connect(lineEdit_step_over_mm, &UnitDoubleSpinBox::editingFinished, this,
            &CutterEditDlg::updateStepOverPercent);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    pushButton_cancel = namedChild<QPushButton>(this, "pushButton_cancel");
    pushButton_ok = namedChild<QPushButton>(this, "pushButton_ok");
    for (QPushButton *button : {pushButton_cancel, pushButton_ok}) {
        // Qt makes push buttons in a dialog auto-default, which would let Enter press one of them
        // while a field is being edited.
        button->setAutoDefault(false);
        button->setDefault(false);
        bottom->addWidget(button);
    }
    layout->addLayout(bottom);
}

// Only sets texts and creates nothing, so it can run again on every language change once the form
// is built. Combo box entries are renamed in place, which keeps the current index; clearing and
// refilling would lose it. Material names come from the library lists and are left alone here.
void CutterEditDlg::retranslate()
{
    setWindowTitle(tr("Tool Edit"));
    const struct
    {
        const char *name;
        QString text;
    } captions[] = {
        {"label_tool_name", tr("Tool Name")},
        {"label_tool_number", tr("Tool Number")},
        {"label_tool_type", tr("Tool Category")},
        {"label_3", tr("Tool Preview：")},
        {"label_2", tr("Tool Property Materials：")},
        {"label", tr("Tool Property Parameters:")},
        {"label_coolant", tr("Coolant Category")},
        {"label_step_down", tr("Step Down")},
        {"label_step_over", tr("Step Over")},
        {"label_spindle_speed", tr("Spindle Speed")},
        {"label_feedrate", tr("Feed Rate")},
        {"label_plunge_feedrate", tr("Plunge Rate")},
    };
    for (const auto &caption : captions) {
        if (auto *label = findChild<QLabel *>(QLatin1String(caption.name)))
            label->setText(caption.text);
    }
    rbnNonMetal->setText(tr("Non-Metal"));
    rbnMetal->setText(tr("Metal"));
    pushButton->setText(tr("Tool Information"));
    pushButton_2->setText(tr("Tool Machining Parameters"));
    const QString types[] = {tr("Ball Nose"), tr("Flat End"),  tr("V-Bit"),  tr("Engraving"),
                             tr("Bull Nose"), tr("Drill"),     tr("Thread"), tr("Tapered Ball Nose")};
    for (int i = 0; i < 8; ++i)
        comboBox->setItemText(i, types[i]);
    const QString labels[GeometryCount] = {
        tr("Shank Diameter(DS)"), tr("Stickout Length(LO)"), tr("Shoulder Length(LS)"),
        tr("Fluter Length(LC)"),  tr("Diameter(DC)"),        tr("Tip Diameter(D1)"),
        tr("Angle(TI)"),          tr("CornerRadius(CR)"),    tr("Half Angle(AN)"),
        tr("Thread Diameter(TH)"), tr("Thread Angle(TA)"),   tr("Pitch(PI)"),
        tr("Drill Diameter")};
    // True for Angle, Half and ThreadAngle, which are shown in degrees; the other fields are
    // lengths in mm.
    const bool angleField[GeometryCount] = {false, false, false, false, false, false, true,
                                            false, true,  false, true,  false, false};
    for (int i = 0; i < GeometryCount; ++i) {
        m_geometryLabels[i]->setText(labels[i]);
        m_geometry[i]->setUnitText(angleField[i] ? QStringLiteral("°") : QStringLiteral("mm"));
    }
    checkBoxEnable->setText(tr("Enable"));
    comboBox_coolant_type->setItemText(0, tr("No Cooling"));
    comboBox_coolant_type->setItemText(1, tr("Air Cooling"));
    pushButtonApply->setText(tr("Apply"));
    action_enable_material->setText(tr("Enable"));
    action_enable_material->setToolTip(tr("Enable"));
    action_disable_material->setText(tr("Disable"));
    action_disable_material->setToolTip(tr("Disable"));
    pushButton_cancel->setText(tr("Cancel"));
    pushButton_ok->setText(tr("OK"));
}

void CutterEditDlg::fillMaterials()
{
    // Clearing the list deletes its items, so m_materialRows, which points to them, has to be
    // emptied in the same go.
    listWidget->clear();
    listWidget->clearGroups();
    m_materialRows.clear();
    const LibraryLists &lists = LibraryLists::instance();
    for (const MaterialInfo &category : lists.materialCategories) {
        listWidget->addGroupText(category.name);
        for (const MaterialObject &material : lists.materials) {
            // A material whose category is not listed gets no row. If the tool has an entry for
            // it, that entry stays unchanged in m_working and is written back with the rest.
            if (material.materialInfoId != category.id)
                continue;
            QListWidgetItem *row =
                listWidget->addChildText(category.name, material.materialSubcategoryName);
            // Skipping a row that was not created keeps null pointers out of m_materialRows;
            // markRows() relies on that.
            if (!row)
                continue;
            // Rows are tied to cutting data by material id: names need not be unique.
            row->setData(ExpandableListWidget::IdRole, material.materialId);
            row->setData(kEnabledMarkRole, false);
            m_materialRows.append(row);
        }
    }
}

// Returns the first match or -1, so if two entries carried the same material id, only the first
// would be shown and changed. A disabled entry is found too; callers that need an active one test
// its flag themselves.
int CutterEditDlg::entryIndexFor(const QString &materialId) const
{
    for (int i = 0; i < m_working.size(); ++i)
        if (m_working.at(i).materialId == materialId)
            return i;
    return -1;
}

// Null when nothing is current and also when a category is, so a single test keeps the material
// handlers away from both cases.
QListWidgetItem *CutterEditDlg::currentMaterialRow() const
{
    QListWidgetItem *item = listWidget->currentItem();
    return item && item->data(ExpandableListWidget::LevelRole).toInt() == kMaterialRowLevel
               ? item
               : nullptr;
}

QString CutterEditDlg::currentMaterialId() const
{
    QListWidgetItem *item = currentMaterialRow();
    return item ? item->data(ExpandableListWidget::IdRole).toString() : QString();
}

bool CutterEditDlg::isMarked(const QListWidgetItem *row) const
{
    return row && row->data(kEnabledMarkRole).toBool();
}

void CutterEditDlg::markRows()
{
    // Every material row, shown or folded away under a closed category.
    for (QListWidgetItem *row : qAsConst(m_materialRows)) {
        const int index = entryIndexFor(row->data(ExpandableListWidget::IdRole).toString());
        // A material without an entry and one whose entry is disabled look the same in the list:
        // neither is marked.
        row->setData(kEnabledMarkRole, index >= 0 && !m_working.at(index).disabled);
    }
}

void CutterEditDlg::chooseDefaultMaterial()
{
    // A material picked earlier is kept, so switching between the two pages does not move the
    // selection.
    if (currentMaterialRow() || m_materialRows.isEmpty())
        return;
    // Cutting data belong to a material: open on one the tool already has data for, else on
    // the first, so the page can be filled in without hunting through closed categories.
    QListWidgetItem *chosen = m_materialRows.first();
    for (QListWidgetItem *row : qAsConst(m_materialRows)) {
        if (isMarked(row)) {
            chosen = row;
            break;
        }
    }
    listWidget->selectChild(chosen);
}

void CutterEditDlg::trackToolEdits()
{
    auto enableOk = [this] { pushButton_ok->setEnabled(true); };
    for (QLineEdit *edit : {lineEdit, lineEdit_tool_number}) {
        connect(edit, &QLineEdit::textChanged, this, [edit, enableOk] {
            if (editorHasUserFocus(edit))
                enableOk();
        });
    }
    for (int i = 0; i < GeometryCount; ++i) {
        UnitDoubleSpinBox *field = m_geometry[i];
        // The focus test keeps setTool(), which fills these same fields, from turning OK on.
        connect(field, &UnitDoubleSpinBox::textChanged, this, [this, field, i, enableOk] {
            if (!editorHasUserFocus(field))
                return;
            enableOk();
            // For type 7 the step over refers to twice the corner radius, so a new radius changes
            // the mm value at the same percentage: at 60 % a radius of 1 gives 1.2 mm and a radius
            // of 1.5 gives 1.8 mm.
            if (i == Corner && comboBox->currentIndex() == 7)
                updateStepOverMm();
        });
    }
}

void CutterEditDlg::trackCuttingEdits()
{
    for (UnitDoubleSpinBox *field :
         {lineEdit_step_down, lineEdit_step_over, lineEdit_step_over_mm, lineEdit_spindle_speed,
          lineEdit_feedrate, lineEdit_plunge_feedrate}) {
        // Each update method writes into the other step over field. The focus stays in the field
        // being typed into, so the partner's own change ends at the test below and the two cannot
        // keep triggering each other.
        connect(field, &UnitDoubleSpinBox::textChanged, this, [this, field] {
            if (!editorHasUserFocus(field))
                return;
            cuttingDataEdited();
            if (field == lineEdit_step_over)
                updateStepOverMm();
            else if (field == lineEdit_step_over_mm)
                updateStepOverPercent();
        });
    }
}

// Shared by typing, a coolant choice, and enabling or disabling a material.
// on_pushButtonApply_clicked() is the counterpart that sets both buttons back.
void CutterEditDlg::cuttingDataEdited()
{
    // Typed values reach the material only through Apply; until then OK would drop them.
    pushButton_ok->setEnabled(false);
    pushButtonApply->setEnabled(true);
}

// clicked() comes from a user's click and not from setChecked(), so the radio button set in
// setTool() does not turn OK on.
void CutterEditDlg::on_rbnNonMetal_clicked()
{
    pushButton_ok->setEnabled(true);
}

void CutterEditDlg::on_rbnMetal_clicked()
{
    pushButton_ok->setEnabled(true);
}

void CutterEditDlg::on_comboBox_coolant_type_currentIndexChanged(int)
{
    // showEntry() sets this index too; without the focus test, merely selecting a material would
    // turn OK off.
    if (editorHasUserFocus(comboBox_coolant_type))
        cuttingDataEdited();
}

// Keeps the pointer without owning the tool, which must therefore exist until the dialog is done
// with it. A null tool is not allowed, as it is read at once.
void CutterEditDlg::setTool(Tool *tool)
{
    m_tool = tool;
    lineEdit->setText(tool->getToolName());
    lineEdit_tool_number->setText(QString::number(tool->getToolNumber()));
    (tool->getMetalDuty() != 0 ? rbnMetal : rbnNonMetal)->setChecked(true);
    comboBox->setCurrentIndex(tool->getToolType());
    // Called directly as well, because setCurrentIndex() sends no signal when the type is the one
    // already shown.
    on_comboBox_currentIndexChanged(tool->getToolType());
    const double values[GeometryCount] = {
        tool->getHandleDiameter(), tool->getStickoutLength(), tool->getShoulderLength(),
        tool->getFluteLength(),    tool->getDiameter(),       tool->getTipDiameter(),
        tool->getAngle(),          tool->getCornerRadius(),   tool->getHalfAngle(),
        tool->getThreadSpecification(), tool->getThreadAngle(), tool->getPitch(),
        tool->getDrillDiameter()};
    for (int i = 0; i < GeometryCount; ++i)
        m_geometry[i]->setValueText(editNumber(values[i]));
    // Material edits go to this copy, so cancelling leaves the tool's own entries as they were.
    // markRows() compares the rows with it, so the copy has to be taken first.
    m_working = tool->getMaterialParams();
    markRows();
    checkBoxEnable->setEnabled(false);
    checkBoxEnable->setChecked(false);
    setCuttingFieldsEnabled(false);
    pushButtonApply->setEnabled(false);
    for (UnitDoubleSpinBox *field :
         {lineEdit_step_down, lineEdit_step_over, lineEdit_step_over_mm, lineEdit_spindle_speed,
          lineEdit_feedrate, lineEdit_plunge_feedrate})
        field->setValueText(QString());
    // Tells whether the cutting fields hold the values of an entry. It is cleared along with the
    // fields, because enableMaterial() and OK would otherwise store the blanks as real values.
    m_materialShown = false;
    // Without a current row, chooseDefaultMaterial() picks a material suited to this tool when the
    // cutting page is opened next.
    listWidget->setCurrentItem(nullptr);
}

void CutterEditDlg::setCuttingFieldsEnabled(bool enabled)
{
    for (QWidget *field : std::initializer_list<QWidget *>{
             lineEdit_step_down, lineEdit_step_over, lineEdit_step_over_mm, lineEdit_spindle_speed,
             lineEdit_feedrate, lineEdit_plunge_feedrate, comboBox_coolant_type})
        field->setEnabled(enabled);
}

void CutterEditDlg::showEntry(const CutterProperties &entry)
{
    lineEdit_spindle_speed->setValueText(QString::number(entry.spindleSpeed));
    lineEdit_feedrate->setValueText(QString::number(entry.feedRate));
    lineEdit_plunge_feedrate->setValueText(QString::number(entry.plungeFeedRate));
    lineEdit_step_down->setValueText(editNumber(entry.stepDown));
    lineEdit_step_over->setValueText(editNumber(entry.stepOverPercent));
    lineEdit_step_over_mm->setValueText(editNumber(entry.stepOver));
    // Any value other than 1 shows as the first entry. An entry with coolant 3 would show index 0,
    // and Apply would then store 0.
    comboBox_coolant_type->setCurrentIndex(entry.coolant == 1 ? 1 : 0);
    m_materialShown = true;
}

void CutterEditDlg::on_comboBox_currentIndexChanged(int index)
{
    // Everything that depends on the type is hidden first, then the switch names what to show:
    // type 6 ends up with ThreadSpec, Pitch and DrillDiameter. A hidden field keeps its value.
    for (int i = Tip; i < GeometryCount; ++i) {
        m_geometryLabels[i]->hide();
        m_geometry[i]->hide();
    }
    m_geometryLabels[Stickout]->hide();
    m_geometry[Stickout]->hide();
    label_tool_image->setStyleSheet(QString());
    // An index outside 0 to 7, such as the -1 of a combo box with no current entry, leaves the
    // type fields hidden and the picture empty.
    if (index < 0 || index > 7)
        return;
    label_tool_image->setStyleSheet(toolPictureStyleSheet(index));
    QList<int> shown;
    switch (index) {
    case 2:
        shown = {Angle};
        break;
    case 3:
        shown = {Tip, Half};
        break;
    case 4:
    case 7:
        shown = {Corner};
        break;
    case 6:
        shown = {ThreadSpec, Pitch, DrillDiameter};
        break;
    default:
        break;
    }
    for (int i : shown) {
        m_geometryLabels[i]->show();
        m_geometry[i]->show();
    }
    // Only a choice made in the box itself counts as an edit; setTool() changes the index too. A
    // new type can change the effective diameter, so the step over in mm is worked out again from
    // its percentage.
    if (comboBox->hasFocus()) {
        pushButton_ok->setEnabled(true);
        updateStepOverMm();
    }
}

// The diameter that the step over percentage refers to: the tip diameter for type 3, twice the
// corner radius for type 7, the cutting diameter for the rest. The form's default values give 0.2,
// 2 * 1 = 2 and 3.175.
double CutterEditDlg::effectiveDiameter() const
{
    switch (comboBox->currentIndex()) {
    case 3:
        return m_geometry[Tip]->value();
    case 7:
        return 2 * m_geometry[Corner]->value();
    default:
        return m_geometry[Diameter]->value();
    }
}

// The percentage leads and the mm value follows: 60 % of a diameter of 3.175 is 60 / 100 * 3.175 =
// 1.905.
void CutterEditDlg::updateStepOverMm()
{
    const float mm = float(lineEdit_step_over->value() / 100.0 * effectiveDiameter());
    lineEdit_step_over_mm->setValueText(QString::number(double(mm), 'f', 3));
}

void CutterEditDlg::updateStepOverPercent()
{
    const double diameter = effectiveDiameter();
    // A diameter of zero or below leaves the percentage as it is, since the division would give an
    // infinite or negative result; written as a negation, the test stops NaN too. Otherwise 1.27
    // mm on a diameter of 3.175 gives 40 %.
    if (!(diameter > 0))
        return;
    const float percent = float(lineEdit_step_over_mm->value() / diameter * 100.0);
    lineEdit_step_over->setValueText(QString::number(double(percent), 'f', 3));
}

void CutterEditDlg::on_listWidget_itemSelectionChanged()
{
    // Category rows leave the page as it is.
    QListWidgetItem *item = currentMaterialRow();
    if (!item)
        return;
    checkBoxEnable->setEnabled(true);
    const int index = entryIndexFor(item->data(ExpandableListWidget::IdRole).toString());
    const bool marked = index >= 0 && !m_working.at(index).disabled;
    // For an unmarked material the fields are only disabled and go on showing the entry shown
    // before; enableMaterial() takes those values over if the user then enables this material.
    setCuttingFieldsEnabled(marked);
    if (!marked)
        pushButtonApply->setEnabled(false);
    // setChecked() does not send clicked(), so on_checkBoxEnable_clicked() stays out of it and
    // selecting a row enables or disables nothing.
    checkBoxEnable->setChecked(marked);
    if (marked)
        showEntry(m_working.at(index));
}

void CutterEditDlg::on_listWidget_customContextMenuRequested(const QPoint &pos)
{
    // itemAt() gives null for a click below the last row; category rows have no menu either.
    QListWidgetItem *row = listWidget->itemAt(pos);
    if (!row || row->data(ExpandableListWidget::LevelRole).toInt() != kMaterialRowLevel)
        return;
    // The menu's action works on the current row: make it the row the menu was offered for.
    if (listWidget->currentItem() != row)
        listWidget->setCurrentItem(row);
    // Lives on the stack, so m_showMenu has to return only when the menu is closed, as exec()
    // does. The actions belong to the dialog and outlast the menu.
    QMenu menu(this);
    menu.setAttribute(Qt::WA_TranslucentBackground);
    menu.setWindowFlags(menu.windowFlags() | Qt::FramelessWindowHint |
                        Qt::NoDropShadowWindowHint);
    menu.addAction(isMarked(row) ? action_disable_material : action_enable_material);
    m_showMenu(&menu);
}

void CutterEditDlg::on_action_enable_material_triggered()
{
    enableMaterial();
}

void CutterEditDlg::on_action_disable_material_triggered()
{
    disableMaterial();
}

void CutterEditDlg::enableMaterial()
{
    QListWidgetItem *item = currentMaterialRow();
    if (!item)
        return;
    const QString materialId = item->data(ExpandableListWidget::IdRole).toString();
    int index = entryIndexFor(materialId);
    // An entry that was disabled earlier is found and used again with its id; a new one is made
    // only for a material the tool has no entry for.
    if (index < 0) {
        CutterProperties entry;
        entry.propertiesId = Journal::newLibraryId();
        entry.materialId = materialId;
        // A new entry starts from sensible cutting values, not from empty fields.
        entry.spindleSpeed = 12000;
        entry.feedRate = 500;
        entry.plungeFeedRate = 200;
        entry.stepDown = 0.2;
        entry.stepOverPercent = 60;
        // Must match the 60 % above: with an effective diameter of 3.175 this is 1.905 mm.
        entry.stepOver = float(60 / 100.0 * effectiveDiameter());
        m_working.append(entry);
        index = m_working.size() - 1;
    }
    // Taken only after the append above, which may move the list's elements and would leave an
    // older reference dangling.
    CutterProperties &entry = m_working[index];
    entry.materialSubcategoryName = item->text();
    entry.disabled = false;
    // Once an entry has been shown, the values in the fields replace those of this entry, the
    // defaults included, so a material enabled after another one starts from the values on screen.
    // If nothing has been shown yet the fields are blank and the entry keeps its own.
    if (m_materialShown) {
        entry.spindleSpeed = int(lineEdit_spindle_speed->value());
        entry.feedRate = int(lineEdit_feedrate->value());
        entry.plungeFeedRate = int(lineEdit_plunge_feedrate->value());
        entry.stepDown = lineEdit_step_down->value();
        entry.stepOverPercent = lineEdit_step_over->value();
        entry.stepOver = lineEdit_step_over_mm->value();
        entry.coolant = comboBox_coolant_type->currentIndex();
    }
    showEntry(entry);
    setCuttingFieldsEnabled(true);
    markRows();
    checkBoxEnable->setChecked(true);
    // The entry is already in m_working, but its fields are now open for typing, so OK waits until
    // Apply has stored them as they then stand.
    cuttingDataEdited();
}

void CutterEditDlg::disableMaterial()
{
    if (!currentMaterialRow())
        return;
    const int index = entryIndexFor(currentMaterialId());
    setCuttingFieldsEnabled(false);
    // The entry is flagged rather than removed: its id and values go back to the tool, and
    // enabling the material later finds it again.
    if (index >= 0)
        m_working[index].disabled = true;
    markRows();
    checkBoxEnable->setChecked(false);
    cuttingDataEdited();
}

void CutterEditDlg::on_checkBoxEnable_clicked(bool checked)
{
    if (checked)
        enableMaterial();
    else
        disableMaterial();
}

void CutterEditDlg::on_pushButtonApply_clicked()
{
    const int index = entryIndexFor(currentMaterialId());
    // A missing or disabled entry takes no values, yet the buttons below still switch: after a
    // material has been disabled, Apply is the step that brings OK back.
    if (index >= 0 && !m_working.at(index).disabled) {
        CutterProperties &entry = m_working[index];
        entry.spindleSpeed = int(lineEdit_spindle_speed->value());
        entry.feedRate = int(lineEdit_feedrate->value());
        entry.plungeFeedRate = int(lineEdit_plunge_feedrate->value());
        entry.stepDown = lineEdit_step_down->value();
        entry.stepOverPercent = lineEdit_step_over->value();
        entry.stepOver = lineEdit_step_over_mm->value();
        entry.coolant = comboBox_coolant_type->currentIndex() == 1 ? 1 : 0;
    }
    pushButtonApply->setEnabled(false);
    pushButton_ok->setEnabled(true);
}

void CutterEditDlg::on_pushButton_ok_released()
{
    // There is no tool before setTool() or after the Cancel button; the dialog then stays open and
    // nothing is written.
    if (!m_tool)
        return;
    // Tested before the first setter runs, so a refused OK leaves the tool wholly unchanged and
    // the dialog open.
    if (lineEdit->text().isEmpty() || lineEdit_tool_number->text().isEmpty()) {
        m_tips();
        return;
    }
    Tool &tool = *m_tool;
    const int type = comboBox->currentIndex();
    tool.setToolName(lineEdit->text());
    tool.setToolNumber(lineEdit_tool_number->text().toInt());
    tool.setMetalDuty(rbnNonMetal->isChecked() ? 0 : 1);
    tool.setToolType(type);
    // Without a shown material the fields hold nothing of the tool's: keep its values.
    if (m_materialShown) {
        tool.setStepOver(lineEdit_step_over->value());
        tool.setStepOverMM(lineEdit_step_over_mm->value());
        tool.setSpindleSpeed(int(lineEdit_spindle_speed->value()));
        tool.setFeedrate(int(lineEdit_feedrate->value()));
        tool.setPlungeFeedrate(int(lineEdit_plunge_feedrate->value()));
        tool.setStepDown(lineEdit_step_down->value());
        // With a category row current the shown values are still stored, but the tool keeps the
        // material name it had.
        if (QListWidgetItem *row = currentMaterialRow())
            tool.setMaterialName(row->text());
    }
    tool.setHandleDiameter(m_geometry[Shank]->value());
    tool.setStickoutLength(m_geometry[Stickout]->value());
    tool.setShoulderLength(m_geometry[Shoulder]->value());
    tool.setFluteLength(m_geometry[Flute]->value());
    tool.setDiameter(m_geometry[Diameter]->value());
    // An engraving bit shows its half angle only: its angle, which the board's copper check
    // sizes it by, follows it rather than keep a value the user cannot see.
    tool.setAngle(type == 3 ? 2.0 * m_geometry[Half]->value() : m_geometry[Angle]->value());
    tool.setHalfAngle(m_geometry[Half]->value());
    tool.setCornerRadius(m_geometry[Corner]->value());
    tool.setThreadAngle(m_geometry[ThreadAngle]->value());
    // Types 0 and 1 do not show a tip diameter, so it follows the cutting diameter: 3.175 there
    // gives a tip of 3.175. The other types store the Tip field, even where it is hidden.
    tool.setTipDiameter(type <= 1 ? m_geometry[Diameter]->value() : m_geometry[Tip]->value());
    // The three thread sizes are set to 0 for any other type, so nothing is left over when a
    // thread tool is turned into another one.
    const bool thread = type == 6;
    tool.setThreadSpecification(thread ? m_geometry[ThreadSpec]->value() : 0);
    tool.setPitch(thread ? m_geometry[Pitch]->value() : 0);
    tool.setDrillDiameter(thread ? m_geometry[DrillDiameter]->value() : 0);
    QByteArray image;
    // Types 0 to 3 store their picture as PNG bytes; for the others the array stays empty and
    // replaces the image the tool had.
    if (type >= 0 && type <= 3) {
        QBuffer buffer(&image);
        buffer.open(QIODevice::WriteOnly);
        QPixmap(toolPicturePath(type)).save(&buffer, "png");
    }
    tool.setImage(image);
    tool.setMaterialParams(m_working);
    // The tool holds all its new values by now, so a directly connected receiver can read them
    // before exec() returns.
    emit sendData(QStringLiteral("ok"));
    accept();
}

void CutterEditDlg::on_pushButton_cancel_released()
{
    // The tool has not been written to, so dropping the pointer is all the undoing needed.
    m_tool = nullptr;
    reject();
}

void CutterEditDlg::keyPressEvent(QKeyEvent *event)
{
    // Enter on either key block stops here, so it cannot confirm the dialog from within a field.
    // Other keys, Esc among them, keep QDialog's handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CutterEditDlg::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
