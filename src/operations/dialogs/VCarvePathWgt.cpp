#include "VCarvePathWgt.h"

#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <project/operation/VCarvePath.h>
#include <sections/PathToolWidget.h>
#include <sections/SectionModals.h>
#include <sections/VCarveDepth.h>
#include <widgets/LockerButton.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kVBit = 2;
constexpr int kEngraving = 3;
// Value children of a clearance tool's tree item.
enum Child { kStepDown, kFeed, kPlunge, kSpindle, kNumber, kDiameter, kStepOverMM, kType, kTip,
             kAngle, kHalfAngle, kCorner, kChildCount };

QString f3(double value)
{
    return QString::number(value, 'f', 3);
}

QString g6(double value)
{
    return QString::number(value, 'g', 6);
}

double number(const QLineEdit *edit)
{
    return edit->text().toDouble();
}

double number(const QLabel *label)
{
    return label->text().toDouble();
}

int integer(const QLineEdit *edit)
{
    return edit->text().toInt(nullptr, 10);
}

// The width a tool's step over is a share of: the tip of an engraving tool, else its diameter.
double stepOverWidth(const Tool &tool)
{
    return tool.getToolType() == kEngraving ? tool.getTipDiameter() : tool.getDiameter();
}

// Millimetres of a clearance tool's step over: the kept value, else its share of the width.
double stepOverMillimetres(const Tool &tool)
{
    if (tool.getStepOverMM() > 0.0)
        return tool.getStepOverMM();
    return tool.getStepOver() * stepOverWidth(tool) / 100.0;
}

QString childText(const QTreeWidgetItem *item, int child)
{
    const QTreeWidgetItem *c = item ? item->child(child) : nullptr;
    return c ? c->text(0) : QString();
}

} // namespace

// The widgets of the form, by their object names.
struct VCarvePathWgt::Form
{
    QLabel *label_icon = nullptr;
    QLabel *label_title_contour = nullptr;
    QLabel *label_pathName = nullptr;
    QLabel *label_path_name = nullptr;
    QLineEdit *lineEdit_path_name = nullptr;
    QScrollArea *scrollArea = nullptr;

    QLabel *label_start_depth = nullptr;
    QLineEdit *lineEdit_start_depth = nullptr;
    QCheckBox *checkBox_flat_depth = nullptr;
    QLineEdit *lineEdit_flat_depth = nullptr;

    QLabel *label_safeZ = nullptr;
    QLineEdit *lineEdit_safeZ = nullptr;
    QLabel *label_startZ = nullptr;
    QLineEdit *lineEdit_startZ = nullptr;
    QCheckBox *checkBox = nullptr;
    QLabel *label_start = nullptr;
    QLabel *label_startX = nullptr;
    QLineEdit *lineEdit_startX = nullptr;
    QLabel *label_startY = nullptr;
    QLineEdit *lineEdit_startY = nullptr;
    QList<QWidget *> startRow;

    QPushButton *pushButton = nullptr;
    QLabel *label_tool = nullptr;
    QLabel *label_diameter = nullptr;
    QLabel *label_data_diameter = nullptr;
    QLabel *label_step_down = nullptr;
    QLineEdit *lineEdit_step_down = nullptr;
    QLabel *label_feedrate = nullptr;
    QLineEdit *lineEdit_feedrate = nullptr;
    QLabel *label_plunge_feedrate = nullptr;
    QLineEdit *lineEdit_plunge_feedrate = nullptr;
    QLabel *label_spindle_speed = nullptr;
    QLineEdit *lineEdit_spindle_speed = nullptr;
    QLabel *label_tool_number = nullptr;
    QLineEdit *lineEdit_tool_number = nullptr;

    QCheckBox *checkBox_use_clearance_tools = nullptr;
    QWidget *widget = nullptr;

    QLabel *label_tool_list = nullptr;
    QToolButton *toolButton_move_up = nullptr;
    QToolButton *toolButton_move_down = nullptr;
    QPushButton *pushButton_add_tool = nullptr;
    QPushButton *pushButton_delete = nullptr;
    QLabel *label_tool_clearn = nullptr;
    QPushButton *pushButton_help_clearn = nullptr;
    QLabel *label_diameter_clearn = nullptr;
    QLabel *label_data_diameter_clearn = nullptr;
    QLabel *label_step_over = nullptr;
    QLineEdit *lineEdit_step_over_clearn = nullptr;
    QLabel *label_step_down_clearn = nullptr;
    QLineEdit *lineEdit_step_down_clearn = nullptr;
    QLabel *label_feedrate_clearn = nullptr;
    QLineEdit *lineEdit_feedrate_clearn = nullptr;
    QLabel *label_plunge_feedrate_clearn = nullptr;
    QLineEdit *lineEdit_plunge_feedrate_clearn = nullptr;
    QLabel *label_spindle_speed_clearn = nullptr;
    QLineEdit *lineEdit_spindle_speed_clearn = nullptr;
    QLabel *label_tool_number_clearn = nullptr;
    QLineEdit *lineEdit_tool_number_clearn = nullptr;

    QLabel *label_path_strategy = nullptr;
    QRadioButton *radioButton_offset = nullptr;
    QRadioButton *radioButton_parallel = nullptr;
    QLabel *label_direction = nullptr;
    QComboBox *comboBox_offset = nullptr;
    QComboBox *comboBox_parallel = nullptr;
    QLabel *label_angle = nullptr;
    QLineEdit *lineEdit_angle = nullptr;
    QLabel *label_tip_offset = nullptr;
    QLineEdit *lineEdit_offest = nullptr;
    QLabel *label_path_direction = nullptr;
    QRadioButton *radioButton_conventional = nullptr;
    QRadioButton *radioButton_climb = nullptr;
    QLabel *label_order = nullptr;
    QComboBox *comboBox_order = nullptr;

    QCheckBox *checkBox_ramping_clearn = nullptr;
    QLabel *labelrampingdistance_clearn = nullptr;
    QLineEdit *lineEdit_ramping_distance_clearn = nullptr;
    QLabel *label_ramping_angle_clearn = nullptr;
    QRadioButton *radioButton_fixed_clearn = nullptr;
    QLineEdit *lineEdit_fixed_clearn = nullptr;
    QRadioButton *radioButton_auto_clearn = nullptr;
    QLabel *label_ramping_z_clearn = nullptr;
    QLineEdit *lineEdit_ramping_z_clearn = nullptr;
    QCheckBox *checkBox_global_clearn = nullptr;
    QList<QWidget *> rampingRows;

    QPushButton *btnMainCalculate = nullptr;
    QPushButton *pushButton_cancel = nullptr;
    QShortcut *escape = nullptr;
    // Unit labels, retranslated together.
    QList<QLabel *> mmUnits;
    QList<QLabel *> rateUnits;
    QList<QLabel *> rpmUnits;
};

namespace {

template <typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QFrame *line(QWidget *parent)
{
    auto *l = new QFrame(parent);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

} // namespace

VCarvePathWgt::VCarvePathWgt(QWidget *parent)
    : BasePathWgt(parent, OwnForm{}), m_form(std::make_unique<Form>())
{
    buildForm();
    auto *strategy = new QButtonGroup(this);
    strategy->addButton(m_form->radioButton_offset);
    strategy->addButton(m_form->radioButton_parallel);
    auto *cutting = new QButtonGroup(this);
    cutting->addButton(m_form->radioButton_climb);
    cutting->addButton(m_form->radioButton_conventional);
    auto *ramp = new QButtonGroup(this);
    ramp->addButton(m_form->radioButton_fixed_clearn);
    ramp->addButton(m_form->radioButton_auto_clearn);
    initTitle();
    m_ownRecord = std::make_unique<VCarvePath>();
    m_ownRecord->setType(PathType::kVCarve);
    if (m_ownRecord->loadDefaultParams(QStringLiteral("VCarvePath.json")))
        loadPath(m_ownRecord.get(), false);
    installValidators();
}

VCarvePathWgt::~VCarvePathWgt() = default;

void VCarvePathWgt::buildForm()
{
    Form &f = *m_form;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VCarvePathWgt"));
    resize(446, 850);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    hide();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);

    auto *header = new QHBoxLayout();
    f.label_icon = named<QLabel>(this, "label_icon");
    f.label_icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    f.label_icon->setMaximumSize(40, 40);
    f.label_title_contour = named<QLabel>(this, "label_title_contour");
    f.label_title_contour->setMaximumWidth(150);
    f.label_pathName = named<QLabel>(this, "label_pathName");
    header->addWidget(f.label_icon);
    header->addWidget(f.label_title_contour);
    header->addWidget(f.label_pathName, 1);
    outer->addLayout(header);

    auto *nameRow = new QHBoxLayout();
    f.label_path_name = named<QLabel>(this, "label_path_name");
    f.lineEdit_path_name = named<QLineEdit>(this, "lineEdit_path_name");
    useNameEdit(f.lineEdit_path_name);
    nameRow->addWidget(f.label_path_name);
    nameRow->addWidget(f.lineEdit_path_name, 1);
    outer->addLayout(nameRow);

    f.scrollArea = named<QScrollArea>(this, "scrollArea");
    f.scrollArea->setWidgetResizable(true);
    f.scrollArea->setFrameShape(QFrame::NoFrame);
    auto *page = named<QWidget>(f.scrollArea, "scrollAreaWidgetContents");
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 4, 0);
    pageLayout->setSpacing(4);
    f.scrollArea->setWidget(page);
    outer->addWidget(f.scrollArea, 1);

    const auto unit = [](QWidget *parent, QList<QLabel *> &list) {
        auto *label = new QLabel(parent);
        list.append(label);
        return label;
    };
    const auto section = [&](Section &s, const char *button, const char *summary,
                             const char *content, QVBoxLayout *into) {
        s.button = named<LockerButton>(page, button);
        s.button->setFlat(true);
        s.button->setStyleSheet(QStringLiteral("text-align : left;"));
        s.button->setFocusPolicy(Qt::StrongFocus);
        s.button->setAutoDefault(false);
        s.button->setDefault(false);
        s.button->setFoldIcon(true);
        s.summary = named<QLabel>(page, summary);
        s.summary->setWordWrap(true);
        s.summary->setText(QStringLiteral("TextLabel"));
        s.summary->hide();
        s.content = named<QWidget>(page, content);
        into->addWidget(s.button);
        into->addWidget(s.summary);
        into->addWidget(s.content);
    };
    // A row of the grid: label, field and unit.
    const auto row = [](QGridLayout *grid, int r, QWidget *label, QWidget *field, QWidget *unitLabel) {
        grid->addWidget(label, r, 0);
        if (field)
            grid->addWidget(field, r, 1);
        if (unitLabel)
            grid->addWidget(unitLabel, r, 2);
    };

    // Cutting depth.
    section(m_depth, "pushButton_fold_depth", "label_tip_depth", "widget_2", pageLayout);
    {
        auto *grid = new QGridLayout(m_depth.content);
        grid->setContentsMargins(8, 0, 0, 0);
        f.label_start_depth = named<QLabel>(m_depth.content, "label_start_depth");
        f.lineEdit_start_depth = named<QLineEdit>(m_depth.content, "lineEdit_start_depth");
        row(grid, 0, f.label_start_depth, f.lineEdit_start_depth, unit(m_depth.content, f.mmUnits));
        f.checkBox_flat_depth = named<QCheckBox>(m_depth.content, "checkBox_flat_depth");
        f.lineEdit_flat_depth = named<QLineEdit>(m_depth.content, "lineEdit_flat_depth");
        row(grid, 1, f.checkBox_flat_depth, f.lineEdit_flat_depth, unit(m_depth.content, f.mmUnits));
    }
    m_depth.summaryText = [this] { return depthSummary(); };
    pageLayout->addWidget(line(page));

    // Safe position.
    section(m_height, "pushButton_fold_height", "label_tip_height", "widget_3", pageLayout);
    {
        QWidget *c = m_height.content;
        auto *grid = new QGridLayout(c);
        grid->setContentsMargins(8, 0, 0, 0);
        f.label_safeZ = named<QLabel>(c, "label_safeZ");
        f.lineEdit_safeZ = named<QLineEdit>(c, "lineEdit_safeZ");
        row(grid, 0, f.label_safeZ, f.lineEdit_safeZ, unit(c, f.mmUnits));
        f.label_startZ = named<QLabel>(c, "label_startZ");
        f.lineEdit_startZ = named<QLineEdit>(c, "lineEdit_startZ");
        row(grid, 1, f.label_startZ, f.lineEdit_startZ, unit(c, f.mmUnits));
        f.checkBox = named<QCheckBox>(c, "checkBox");
        grid->addWidget(f.checkBox, 2, 0, 1, 3);
        f.label_start = named<QLabel>(c, "label_start");
        grid->addWidget(f.label_start, 3, 0, 1, 3);
        f.label_startX = named<QLabel>(c, "label_startX");
        f.lineEdit_startX = named<QLineEdit>(c, "lineEdit_startX");
        QLabel *xUnit = unit(c, f.mmUnits);
        row(grid, 4, f.label_startX, f.lineEdit_startX, xUnit);
        f.label_startY = named<QLabel>(c, "label_startY");
        f.lineEdit_startY = named<QLineEdit>(c, "lineEdit_startY");
        QLabel *yUnit = unit(c, f.mmUnits);
        row(grid, 5, f.label_startY, f.lineEdit_startY, yUnit);
        f.startRow = {f.label_start, f.label_startX, f.lineEdit_startX, xUnit,
                      f.label_startY, f.lineEdit_startY, yUnit};
    }
    m_height.summaryText = [this] { return heightSummary(); };
    pageLayout->addWidget(line(page));

    // Carving tool.
    section(m_tool, "pushButton_fold_tool", "label_tip_tool", "widget_5", pageLayout);
    {
        QWidget *c = m_tool.content;
        auto *grid = new QGridLayout(c);
        grid->setContentsMargins(8, 0, 0, 0);
        f.pushButton = named<QPushButton>(c, "pushButton");
        f.label_tool = named<QLabel>(c, "label_tool");
        f.label_tool->setWordWrap(true);
        grid->addWidget(f.pushButton, 0, 0);
        grid->addWidget(f.label_tool, 0, 1, 1, 2);
        f.label_diameter = named<QLabel>(c, "label_diameter");
        f.label_data_diameter = named<QLabel>(c, "label_data_diameter");
        row(grid, 1, f.label_diameter, f.label_data_diameter, unit(c, f.mmUnits));
        f.label_step_down = named<QLabel>(c, "label_step_down");
        f.lineEdit_step_down = named<QLineEdit>(c, "lineEdit_step_down");
        row(grid, 2, f.label_step_down, f.lineEdit_step_down, unit(c, f.mmUnits));
        f.label_feedrate = named<QLabel>(c, "label_feedrate");
        f.lineEdit_feedrate = named<QLineEdit>(c, "lineEdit_feedrate");
        row(grid, 3, f.label_feedrate, f.lineEdit_feedrate, unit(c, f.rateUnits));
        f.label_plunge_feedrate = named<QLabel>(c, "label_plunge_feedrate");
        f.lineEdit_plunge_feedrate = named<QLineEdit>(c, "lineEdit_plunge_feedrate");
        row(grid, 4, f.label_plunge_feedrate, f.lineEdit_plunge_feedrate, unit(c, f.rateUnits));
        f.label_spindle_speed = named<QLabel>(c, "label_spindle_speed");
        f.lineEdit_spindle_speed = named<QLineEdit>(c, "lineEdit_spindle_speed");
        row(grid, 5, f.label_spindle_speed, f.lineEdit_spindle_speed, unit(c, f.rpmUnits));
        f.label_tool_number = named<QLabel>(c, "label_tool_number");
        f.lineEdit_tool_number = named<QLineEdit>(c, "lineEdit_tool_number");
        row(grid, 6, f.label_tool_number, f.lineEdit_tool_number, named<QLabel>(c, "label_13"));
    }
    m_tool.summaryText = [this] { return toolSummary(); };
    pageLayout->addWidget(line(page));

    f.checkBox_use_clearance_tools = named<QCheckBox>(page, "checkBox_use_clearance_tools");
    pageLayout->addWidget(f.checkBox_use_clearance_tools);
    f.widget = named<QWidget>(page, "widget");
    auto *block = new QVBoxLayout(f.widget);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(4);
    pageLayout->addWidget(f.widget);

    // Clearance tools.
    section(m_clearTool, "pushButton_fold_tool_clearn", "label_tip_tool_clearn", "widget_12", block);
    {
        QWidget *c = m_clearTool.content;
        auto *v = new QVBoxLayout(c);
        v->setContentsMargins(8, 0, 0, 0);
        f.label_tool_list = named<QLabel>(c, "label_tool_list");
        v->addWidget(f.label_tool_list);
        auto *treeRow = new QHBoxLayout();
        m_tree = named<QTreeWidget>(c, "treeWidget");
        m_tree->setColumnCount(1);
        m_tree->setHeaderHidden(true);
        m_tree->setFixedHeight(90);
        m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_tree->setItemsExpandable(false);
        m_tree->setRootIsDecorated(false);
        m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
        treeRow->addWidget(m_tree, 1);
        auto *moves = new QVBoxLayout();
        f.toolButton_move_up = named<QToolButton>(c, "toolButton_move_up");
        f.toolButton_move_up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
        f.toolButton_move_up->setIconSize(QSize(24, 24));
        f.toolButton_move_down = named<QToolButton>(c, "toolButton_move_down");
        f.toolButton_move_down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        f.toolButton_move_down->setIconSize(QSize(24, 24));
        moves->addWidget(f.toolButton_move_up);
        moves->addWidget(f.toolButton_move_down);
        moves->addStretch(1);
        treeRow->addLayout(moves);
        v->addLayout(treeRow);
        auto *buttons = new QHBoxLayout();
        f.pushButton_add_tool = named<QPushButton>(c, "pushButton_add_tool");
        f.pushButton_delete = named<QPushButton>(c, "pushButton_delete");
        buttons->addStretch(1);
        buttons->addWidget(f.pushButton_add_tool);
        buttons->addWidget(f.pushButton_delete);
        buttons->addStretch(1);
        v->addLayout(buttons);
        auto *nameRow2 = new QHBoxLayout();
        f.label_tool_clearn = named<QLabel>(c, "label_tool_clearn");
        f.label_tool_clearn->setText(QStringLiteral("3mm平底铣刀"));
        f.label_tool_clearn->setWordWrap(true);
        f.pushButton_help_clearn = named<QPushButton>(c, "pushButton_help_clearn");
        f.pushButton_help_clearn->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
        nameRow2->addWidget(f.label_tool_clearn, 1);
        nameRow2->addWidget(f.pushButton_help_clearn);
        v->addLayout(nameRow2);
        auto *grid = new QGridLayout();
        f.label_diameter_clearn = named<QLabel>(c, "label_diameter_clearn");
        f.label_data_diameter_clearn = named<QLabel>(c, "label_data_diameter_clearn");
        row(grid, 0, f.label_diameter_clearn, f.label_data_diameter_clearn, unit(c, f.mmUnits));
        f.label_step_over = named<QLabel>(c, "label_step_over");
        f.lineEdit_step_over_clearn = named<QLineEdit>(c, "lineEdit_step_over_clearn");
        row(grid, 1, f.label_step_over, f.lineEdit_step_over_clearn, unit(c, f.mmUnits));
        f.label_step_down_clearn = named<QLabel>(c, "label_step_down_clearn");
        f.lineEdit_step_down_clearn = named<QLineEdit>(c, "lineEdit_step_down_clearn");
        row(grid, 2, f.label_step_down_clearn, f.lineEdit_step_down_clearn, unit(c, f.mmUnits));
        f.label_feedrate_clearn = named<QLabel>(c, "label_feedrate_clearn");
        f.lineEdit_feedrate_clearn = named<QLineEdit>(c, "lineEdit_feedrate_clearn");
        row(grid, 3, f.label_feedrate_clearn, f.lineEdit_feedrate_clearn, unit(c, f.rateUnits));
        f.label_plunge_feedrate_clearn = named<QLabel>(c, "label_plunge_feedrate_clearn");
        f.lineEdit_plunge_feedrate_clearn = named<QLineEdit>(c, "lineEdit_plunge_feedrate_clearn");
        row(grid, 4, f.label_plunge_feedrate_clearn, f.lineEdit_plunge_feedrate_clearn,
            unit(c, f.rateUnits));
        f.label_spindle_speed_clearn = named<QLabel>(c, "label_spindle_speed_clearn");
        f.lineEdit_spindle_speed_clearn = named<QLineEdit>(c, "lineEdit_spindle_speed_clearn");
        row(grid, 5, f.label_spindle_speed_clearn, f.lineEdit_spindle_speed_clearn,
            unit(c, f.rpmUnits));
        f.label_tool_number_clearn = named<QLabel>(c, "label_tool_number_clearn");
        f.lineEdit_tool_number_clearn = named<QLineEdit>(c, "lineEdit_tool_number_clearn");
        row(grid, 6, f.label_tool_number_clearn, f.lineEdit_tool_number_clearn,
            named<QLabel>(c, "label_15"));
        v->addLayout(grid);
    }
    m_clearTool.summaryText = [this] { return clearanceToolSummary(); };
    block->addWidget(line(f.widget));

    // Clearance strategy.
    section(m_strategy, "pushButton_fold_direction", "label_tip_strategy", "widget_11", block);
    {
        QWidget *c = m_strategy.content;
        auto *v = new QVBoxLayout(c);
        v->setContentsMargins(8, 0, 0, 0);
        auto *grid = new QGridLayout();
        f.label_path_strategy = named<QLabel>(c, "label_path_strategy");
        grid->addWidget(f.label_path_strategy, 0, 0, 1, 3);
        auto *offsetPicture = named<QLabel>(c, "label_offset");
        offsetPicture->setPixmap(QIcon(QStringLiteral(":/images/PathInfo/offset.svg")).pixmap(QSize(100, 50)));
        auto *parallelPicture = named<QLabel>(c, "label_parallel");
        parallelPicture->setPixmap(QIcon(QStringLiteral(":/images/PathInfo/parallel.svg")).pixmap(QSize(100, 50)));
        grid->addWidget(offsetPicture, 2, 1);
        grid->addWidget(parallelPicture, 2, 2);
        f.radioButton_offset = named<QRadioButton>(c, "radioButton_offset");
        f.radioButton_parallel = named<QRadioButton>(c, "radioButton_parallel");
        grid->addWidget(f.radioButton_offset, 3, 1);
        grid->addWidget(f.radioButton_parallel, 3, 2);
        f.label_direction = named<QLabel>(c, "label_direction");
        f.comboBox_offset = named<QComboBox>(c, "comboBox_offset");
        f.comboBox_offset->addItems({QString(), QString()});
        f.comboBox_parallel = named<QComboBox>(c, "comboBox_parallel");
        f.comboBox_parallel->addItems({QString(), QString()});
        grid->addWidget(f.label_direction, 4, 0);
        grid->addWidget(f.comboBox_offset, 4, 1);
        grid->addWidget(f.comboBox_parallel, 4, 2);
        f.label_angle = named<QLabel>(c, "label_angle");
        f.lineEdit_angle = named<QLineEdit>(c, "lineEdit_angle");
        grid->addWidget(f.label_angle, 5, 0);
        grid->addWidget(f.lineEdit_angle, 5, 2);
        v->addLayout(grid);
        auto *offsetRow = new QGridLayout();
        f.label_tip_offset = named<QLabel>(c, "label_tip_offset");
        f.lineEdit_offest = named<QLineEdit>(c, "lineEdit_offest");
        row(offsetRow, 0, f.label_tip_offset, f.lineEdit_offest, unit(c, f.mmUnits));
        v->addLayout(offsetRow);
        f.label_path_direction = named<QLabel>(c, "label_path_direction");
        v->addWidget(f.label_path_direction);
        auto *cutting = new QGridLayout();
        auto *conventional = named<QLabel>(c, "label_conventional");
        conventional->setPixmap(QIcon(QStringLiteral(":/images/PathInfo/conventional.svg")).pixmap(QSize(90, 72)));
        auto *climb = named<QLabel>(c, "label_climb");
        climb->setPixmap(QIcon(QStringLiteral(":/images/PathInfo/climb.svg")).pixmap(QSize(90, 72)));
        f.radioButton_conventional = named<QRadioButton>(c, "radioButton_conventional");
        f.radioButton_climb = named<QRadioButton>(c, "radioButton_climb");
        cutting->addWidget(conventional, 0, 0);
        cutting->addWidget(climb, 0, 1);
        cutting->addWidget(f.radioButton_conventional, 1, 0);
        cutting->addWidget(f.radioButton_climb, 1, 1);
        v->addLayout(cutting);
        auto *orderRow = new QHBoxLayout();
        f.label_order = named<QLabel>(c, "label_order");
        f.comboBox_order = named<QComboBox>(c, "comboBox_order");
        f.comboBox_order->addItems({QString(), QString(), QString(), QString()});
        orderRow->addWidget(f.label_order);
        orderRow->addWidget(f.comboBox_order, 1);
        v->addLayout(orderRow);
    }
    m_strategy.summaryText = [this] { return strategySummary(); };
    block->addWidget(line(f.widget));

    // Ramping of the clearance pass.
    section(m_ramping, "pushButton_fold_ramping_clearn", "label_tip_ramping_clearn", "widget_14", block);
    {
        QWidget *c = m_ramping.content;
        auto *grid = new QGridLayout(c);
        grid->setContentsMargins(8, 0, 0, 0);
        f.checkBox_ramping_clearn = named<QCheckBox>(c, "checkBox_ramping_clearn");
        grid->addWidget(f.checkBox_ramping_clearn, 0, 0, 1, 3);
        f.labelrampingdistance_clearn = named<QLabel>(c, "labelrampingdistance_clearn");
        f.lineEdit_ramping_distance_clearn = named<QLineEdit>(c, "lineEdit_ramping_distance_clearn");
        QLabel *distanceUnit = unit(c, f.mmUnits);
        row(grid, 1, f.labelrampingdistance_clearn, f.lineEdit_ramping_distance_clearn, distanceUnit);
        f.label_ramping_angle_clearn = named<QLabel>(c, "label_ramping_angle_clearn");
        f.radioButton_fixed_clearn = named<QRadioButton>(c, "radioButton_fixed_clearn");
        f.radioButton_fixed_clearn->setChecked(true);
        f.lineEdit_fixed_clearn = named<QLineEdit>(c, "lineEdit_fixed_clearn");
        grid->addWidget(f.label_ramping_angle_clearn, 2, 0);
        grid->addWidget(f.radioButton_fixed_clearn, 2, 1);
        grid->addWidget(f.lineEdit_fixed_clearn, 2, 2);
        f.radioButton_auto_clearn = named<QRadioButton>(c, "radioButton_auto_clearn");
        grid->addWidget(f.radioButton_auto_clearn, 3, 1);
        f.label_ramping_z_clearn = named<QLabel>(c, "label_ramping_z_clearn");
        f.lineEdit_ramping_z_clearn = named<QLineEdit>(c, "lineEdit_ramping_z_clearn");
        QLabel *zUnit = unit(c, f.mmUnits);
        row(grid, 4, f.label_ramping_z_clearn, f.lineEdit_ramping_z_clearn, zUnit);
        f.checkBox_global_clearn = named<QCheckBox>(c, "checkBox_global_clearn");
        grid->addWidget(f.checkBox_global_clearn, 5, 1, 1, 2);
        f.checkBox_global_clearn->hide();
        f.rampingRows = {f.labelrampingdistance_clearn, f.lineEdit_ramping_distance_clearn,
                         distanceUnit, f.label_ramping_z_clearn, f.lineEdit_ramping_z_clearn,
                         zUnit, f.label_ramping_angle_clearn, f.lineEdit_fixed_clearn,
                         f.radioButton_fixed_clearn, f.radioButton_auto_clearn};
    }
    m_ramping.summaryText = [this] { return rampingSummary(); };
    pageLayout->addWidget(line(page));
    pageLayout->addStretch(1);

    auto *buttons = new QHBoxLayout();
    f.btnMainCalculate = named<QPushButton>(this, "btnMainCalculate");
    f.pushButton_cancel = named<QPushButton>(this, "pushButton_cancel");
    buttons->addWidget(f.btnMainCalculate);
    buttons->addWidget(f.pushButton_cancel);
    outer->addLayout(buttons);
    f.escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Embedded in the window's side panel: Esc in the 3D view is the view's own.
    f.escape->setContext(Qt::WidgetWithChildrenShortcut);

    retranslate();

    // Bound by hand rather than by name: the base class has slots of the same names.
    connect(m_depth.button, &QPushButton::clicked, this, &VCarvePathWgt::on_pushButton_fold_depth_clicked);
    connect(m_height.button, &QPushButton::clicked, this, &VCarvePathWgt::on_pushButton_fold_height_clicked);
    connect(f.checkBox_flat_depth, &QCheckBox::stateChanged, this,
            &VCarvePathWgt::on_checkBox_flat_depth_stateChanged);
    connect(m_tool.button, &QPushButton::clicked, this, &VCarvePathWgt::on_pushButton_fold_tool_clicked);
    connect(f.pushButton, &QPushButton::clicked, this, &VCarvePathWgt::on_pushButton_clicked);
    connect(f.checkBox_use_clearance_tools, &QCheckBox::stateChanged, this,
            &VCarvePathWgt::on_checkBox_use_clearance_tools_stateChanged);
    connect(f.pushButton_add_tool, &QPushButton::clicked, this, &VCarvePathWgt::on_pushButton_add_tool_clicked);
    connect(f.pushButton_delete, &QPushButton::clicked, this, &VCarvePathWgt::on_pushButton_delete_clicked);
    connect(f.toolButton_move_up, &QToolButton::clicked, this, &VCarvePathWgt::on_toolButton_move_up_clicked);
    connect(f.toolButton_move_down, &QToolButton::clicked, this,
            &VCarvePathWgt::on_toolButton_move_down_clicked);
    connect(m_strategy.button, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_fold_direction_clicked);
    connect(f.radioButton_offset, &QRadioButton::clicked, this, &VCarvePathWgt::on_radioButton_offset_clicked);
    connect(f.radioButton_parallel, &QRadioButton::clicked, this,
            &VCarvePathWgt::on_radioButton_parallel_clicked);
    connect(f.radioButton_conventional, &QRadioButton::clicked, this,
            &VCarvePathWgt::on_radioButton_conventional_clicked);
    connect(f.radioButton_climb, &QRadioButton::clicked, this, &VCarvePathWgt::on_radioButton_climb_clicked);
    connect(m_ramping.button, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_fold_ramping_clearn_clicked);
    connect(f.checkBox_ramping_clearn, &QCheckBox::stateChanged, this,
            &VCarvePathWgt::on_checkBox_ramping_clearn_stateChanged);
    connect(f.radioButton_fixed_clearn, &QRadioButton::clicked, this,
            &VCarvePathWgt::on_radioButton_fixed_clearn_clicked);
    connect(f.radioButton_auto_clearn, &QRadioButton::clicked, this,
            &VCarvePathWgt::on_radioButton_auto_clearn_clicked);
    connect(f.btnMainCalculate, &QPushButton::clicked, this, &VCarvePathWgt::on_btnMainCalculate_clicked);
    connect(f.pushButton_cancel, &QPushButton::clicked, this, &VCarvePathWgt::on_pushButton_cancel_clicked);
    connect(f.escape, &QShortcut::activated, this, &VCarvePathWgt::on_pushButton_cancel_clicked);
    connect(m_tree, &QTreeWidget::itemClicked, this, &VCarvePathWgt::on_treeWidget_itemClicked);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this,
            &VCarvePathWgt::on_treeWidget_itemSelectionChanged);
    connect(m_clearTool.button, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_fold_tool_clearn_clicked);
    connect(f.lineEdit_step_over_clearn, &QLineEdit::textChanged, this,
            &VCarvePathWgt::on_lineEdit_step_over_clearn_textChanged);
    connect(f.lineEdit_step_down_clearn, &QLineEdit::textChanged, this,
            &VCarvePathWgt::on_lineEdit_step_down_clearn_textChanged);
    connect(f.lineEdit_feedrate_clearn, &QLineEdit::textChanged, this,
            &VCarvePathWgt::on_lineEdit_feedrate_clearn_textChanged);
    connect(f.lineEdit_plunge_feedrate_clearn, &QLineEdit::textChanged, this,
            &VCarvePathWgt::on_lineEdit_plunge_feedrate_clearn_textChanged);
    connect(f.lineEdit_spindle_speed_clearn, &QLineEdit::textChanged, this,
            &VCarvePathWgt::on_lineEdit_spindle_speed_clearn_textChanged);
    connect(f.lineEdit_tool_number_clearn, &QLineEdit::textChanged, this,
            &VCarvePathWgt::on_lineEdit_tool_number_clearn_textChanged);
    connect(f.checkBox, &QCheckBox::stateChanged, this, &VCarvePathWgt::on_checkBox_stateChanged);
}

void VCarvePathWgt::retranslate()
{
    Form &f = *m_form;
    f.label_title_contour->setText(tr("V-Carve"));
    f.label_path_name->setText(tr("Path Name"));
    m_depth.button->setText(tr("Cutting Depth"));
    m_height.button->setText(tr("Safe Position"));
    m_tool.button->setText(tr("Tool"));
    m_clearTool.button->setText(tr("Clearance Tool"));
    m_strategy.button->setText(tr("Clearance Strategy"));
    m_ramping.button->setText(tr("Ramping Strategy"));
    f.label_start_depth->setText(tr("Start Depth"));
    f.checkBox_flat_depth->setText(tr("Flat Depth"));
    f.label_safeZ->setText(tr("Clearance Height"));
    f.label_startZ->setText(tr("Retract Height"));
    f.checkBox->setText(tr("Enable Start Position"));
    f.label_start->setText(tr("Start Position："));
    f.label_startX->setText(tr("X"));
    f.label_startY->setText(tr("Y"));
    f.pushButton->setText(tr("Choose Tool"));
    f.label_diameter->setText(tr("Diameter"));
    f.label_step_down->setText(tr("Step Down"));
    f.label_feedrate->setText(tr("Feed Rate"));
    f.label_plunge_feedrate->setText(tr("Plunge Rate"));
    f.label_spindle_speed->setText(tr("Spindle Speed"));
    f.label_tool_number->setText(tr("Tool Number"));
    f.checkBox_use_clearance_tools->setText(tr("Use Clearance Tools"));
    f.label_tool_list->setText(tr("Tool"));
    f.pushButton_add_tool->setText(tr("Add Tool"));
    f.pushButton_delete->setText(tr("Delete"));
    f.pushButton_help_clearn->setText(tr("Help"));
    f.label_diameter_clearn->setText(tr("Diameter"));
    f.label_step_over->setText(tr("Step Over"));
    f.label_step_down_clearn->setText(tr("Step Down"));
    f.label_feedrate_clearn->setText(tr("Feed Rate"));
    f.label_plunge_feedrate_clearn->setText(tr("Plunge Rate"));
    f.label_spindle_speed_clearn->setText(tr("Spindle Speed"));
    f.label_tool_number_clearn->setText(tr("Tool Number"));
    f.label_path_strategy->setText(tr("Path Strategy"));
    f.radioButton_offset->setText(tr("Offset"));
    f.radioButton_parallel->setText(tr("Parallel"));
    f.label_direction->setText(tr("Direction"));
    f.comboBox_offset->setItemText(0, tr("Inside Out"));
    f.comboBox_offset->setItemText(1, tr("Outside In"));
    f.comboBox_parallel->setItemText(0, tr("Front To Back"));
    f.comboBox_parallel->setItemText(1, tr("Back To Front"));
    f.label_angle->setText(tr("Angle"));
    f.label_tip_offset->setText(tr("Offset"));
    f.label_path_direction->setText(tr("Cutting Direction"));
    f.radioButton_conventional->setText(tr("Conventional"));
    f.radioButton_climb->setText(tr("Climb"));
    f.label_order->setText(tr("Cutting Order"));
    f.comboBox_order->setItemText(0, tr("Auto"));
    f.comboBox_order->setItemText(1, tr("Selection"));
    f.comboBox_order->setItemText(2, tr("Inside Out"));
    f.comboBox_order->setItemText(3, tr("Outside In"));
    f.checkBox_ramping_clearn->setText(tr("Ramping"));
    f.labelrampingdistance_clearn->setText(tr("Ramping Distance"));
    f.label_ramping_angle_clearn->setText(tr("Ramping Angle"));
    f.radioButton_fixed_clearn->setText(tr("Fixed Angle"));
    f.radioButton_auto_clearn->setText(tr("Auto Angle"));
    f.label_ramping_z_clearn->setText(tr("Start Z Height"));
    f.checkBox_global_clearn->setText(tr("Set As Default"));
    f.btnMainCalculate->setText(tr("Calculate"));
    f.pushButton_cancel->setText(tr("Close"));
    for (QLabel *l : qAsConst(f.mmUnits))
        l->setText(tr("mm"));
    for (QLabel *l : qAsConst(f.rateUnits))
        l->setText(tr("mm/min"));
    for (QLabel *l : qAsConst(f.rpmUnits))
        l->setText(tr("rpm"));
    // Folded summaries follow the language too.
    for (Section *s : {&m_depth, &m_height, &m_tool, &m_clearTool, &m_strategy, &m_ramping})
        if (!s->button->isFlat())
            s->summary->setText(s->summaryText());
}

void VCarvePathWgt::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_form)
        retranslate();
}

void VCarvePathWgt::installValidators()
{
    Form &f = *m_form;
    auto *decimal = new QRegExpValidator(
        QRegExp(QStringLiteral("(-?[0-9]*[.][0-9]{1,3})"), Qt::CaseSensitive, QRegExp::RegExp), this);
    auto *rate = new QRegExpValidator(
        QRegExp(QStringLiteral("^[1-9][0-9]{0,4}$"), Qt::CaseSensitive, QRegExp::RegExp), this);
    auto *toolNumber = new QRegExpValidator(
        QRegExp(QStringLiteral("^[1-9]\\d*$"), Qt::CaseSensitive, QRegExp::RegExp), this);
    for (QLineEdit *e : {f.lineEdit_start_depth, f.lineEdit_flat_depth, f.lineEdit_safeZ,
                         f.lineEdit_startZ, f.lineEdit_startX, f.lineEdit_startY,
                         f.lineEdit_step_down, f.lineEdit_step_down_clearn,
                         f.lineEdit_step_over_clearn, f.lineEdit_offest,
                         f.lineEdit_ramping_distance_clearn, f.lineEdit_fixed_clearn,
                         f.lineEdit_ramping_z_clearn})
        e->setValidator(decimal);
    for (QLineEdit *e : {f.lineEdit_feedrate, f.lineEdit_plunge_feedrate, f.lineEdit_spindle_speed,
                         f.lineEdit_feedrate_clearn, f.lineEdit_plunge_feedrate_clearn,
                         f.lineEdit_spindle_speed_clearn})
        e->setValidator(rate);
    for (QLineEdit *e : {f.lineEdit_tool_number, f.lineEdit_tool_number_clearn})
        e->setValidator(toolNumber);
}

void VCarvePathWgt::initTitle()
{
    Form &f = *m_form;
    m_filling = true;
    f.lineEdit_path_name->setText(tr("2D Vcarve"));
    f.lineEdit_start_depth->setText(QStringLiteral("0"));
    f.checkBox_flat_depth->setChecked(false);
    f.lineEdit_flat_depth->setText(QStringLiteral("0.1"));
    f.lineEdit_flat_depth->setEnabled(false);
    f.lineEdit_safeZ->setText(QStringLiteral("15"));
    f.lineEdit_startZ->setText(QStringLiteral("15"));
    f.checkBox->setChecked(false);
    f.lineEdit_startX->setText(QStringLiteral("0"));
    f.lineEdit_startY->setText(QStringLiteral("0"));
    f.label_tool->setText(QStringLiteral("1"));
    f.label_data_diameter->setText(QStringLiteral("3.175"));
    f.lineEdit_step_down->setText(QStringLiteral("0.2"));
    f.lineEdit_feedrate->setText(QStringLiteral("500"));
    f.lineEdit_plunge_feedrate->setText(QStringLiteral("200"));
    f.lineEdit_spindle_speed->setText(QStringLiteral("12000"));
    f.lineEdit_tool_number->setText(QStringLiteral("1"));
    f.label_data_diameter_clearn->setText(QStringLiteral("1"));
    f.lineEdit_step_over_clearn->setText(QStringLiteral("1"));
    f.lineEdit_step_down_clearn->setText(QStringLiteral("1"));
    f.lineEdit_feedrate_clearn->setText(QStringLiteral("1"));
    f.lineEdit_plunge_feedrate_clearn->setText(QStringLiteral("1"));
    f.lineEdit_spindle_speed_clearn->setText(QStringLiteral("1000"));
    f.lineEdit_tool_number_clearn->setText(QStringLiteral("0"));
    f.lineEdit_angle->clear();
    f.lineEdit_angle->setEnabled(true);
    f.lineEdit_offest->setText(QStringLiteral("0"));
    f.radioButton_parallel->setChecked(true);
    f.comboBox_parallel->setEnabled(true);
    f.comboBox_offset->setEnabled(false);
    f.comboBox_offset->setCurrentIndex(0);
    f.comboBox_parallel->setCurrentIndex(0);
    f.radioButton_climb->setChecked(true);
    f.comboBox_order->setCurrentIndex(0);
    f.checkBox_ramping_clearn->setChecked(false);
    f.lineEdit_ramping_distance_clearn->clear();
    f.lineEdit_fixed_clearn->setText(QStringLiteral("20"));
    f.lineEdit_ramping_z_clearn->setText(QStringLiteral("1"));
    f.checkBox_use_clearance_tools->setChecked(false);
    f.widget->hide();
    // The list goes with the tree: Calculate takes each item's ids from the entry beside it.
    m_tree->clear();
    m_clearTools.clear();
    showRampingRows(false);
    m_filling = false;
    toggleAllSections();
}

Paths *VCarvePathWgt::pathInfo() const
{
    return m_target ? static_cast<Paths *>(m_target) : m_ownRecord.get();
}

void VCarvePathWgt::setPathInfo(Paths *record)
{
    auto *vcarve = dynamic_cast<VCarvePath *>(record);
    if (!vcarve)
        return;
    m_target = vcarve;
    loadPath(vcarve, true);
}

int VCarvePathWgt::pathType() const
{
    return PathType::kVCarve;
}

void VCarvePathWgt::setEditTarget(int mode, int designItemId, int index)
{
    m_editMode = mode;
    m_editItemId = designItemId;
    m_editIndex = index;
    m_target = nullptr;
    if (mode != 1)
        return;
    initTitle();
    ProjectData &project = ProjectManager::instance()->projectData();
    const auto found = project.designItems.find(designItemId);
    if (found == project.designItems.end() || !found->second)
        return;
    const QList<Paths *> paths = found->second->getPathList();
    if (index < 0 || index >= paths.size())
        return;
    if (auto *record = dynamic_cast<VCarvePath *>(paths.at(index))) {
        m_target = record;
        m_keptPathId = QString::fromStdString(record->getId());
        loadPath(record, true);
    }
}

void VCarvePathWgt::toggleSection(Section &s)
{
    if (s.button->isFlat()) {
        s.content->hide();
        s.button->setFlat(false);
        s.button->setFoldIcon(false);
        s.summary->setText(s.summaryText());
        s.summary->show();
    } else {
        s.content->show();
        s.button->setFlat(true);
        s.button->setFoldIcon(true);
        s.summary->hide();
    }
}

void VCarvePathWgt::toggleAllSections()
{
    for (Section *s : {&m_depth, &m_height, &m_tool, &m_strategy, &m_ramping, &m_clearTool})
        toggleSection(*s);
    showStartPosition(m_form->checkBox->isChecked());
}

void VCarvePathWgt::showStartPosition(bool shown)
{
    for (QWidget *w : qAsConst(m_form->startRow))
        w->setVisible(shown);
}

void VCarvePathWgt::showRampingRows(bool shown)
{
    for (QWidget *w : qAsConst(m_form->rampingRows))
        w->setVisible(shown);
    m_form->checkBox_global_clearn->hide();
}

QString VCarvePathWgt::depthSummary() const
{
    const Form &f = *m_form;
    QString text = tr("Start Depth:") + f.lineEdit_start_depth->text();
    if (f.checkBox_flat_depth->isChecked())
        text += tr(" | Flat Depth:") + f.lineEdit_flat_depth->text();
    return text;
}

QString VCarvePathWgt::heightSummary() const
{
    const Form &f = *m_form;
    QString text = tr("Clearance Height:") + f.lineEdit_safeZ->text() + tr(" | Retract Height:") +
                   f.lineEdit_startZ->text();
    if (f.checkBox->isChecked())
        text += tr(" | Start X:") + f.lineEdit_startX->text() + tr(", Y:") + f.lineEdit_startY->text();
    return text;
}

QString VCarvePathWgt::toolSummary() const
{
    return tr("Tool:") + m_form->label_tool->text();
}

QString VCarvePathWgt::clearanceToolSummary() const
{
    QStringList names;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        names << m_tree->topLevelItem(i)->text(0);
    return tr("Tool:") + names.join(QStringLiteral(" , "));
}

QString VCarvePathWgt::strategySummary() const
{
    const Form &f = *m_form;
    QString text;
    if (f.radioButton_offset->isChecked())
        text = tr("Processing Strategy:Offset | Direction:") + f.comboBox_offset->currentText();
    else if (f.radioButton_parallel->isChecked())
        text = tr("Processing Strategy:Parallel | Direction:") + f.comboBox_parallel->currentText() +
               tr(" | Angle:") + f.lineEdit_angle->text();
    text += tr(" | Offset:") + f.lineEdit_offest->text();
    if (f.radioButton_climb->isChecked())
        text += tr(" | Cutting Direction:Climb");
    else if (f.radioButton_conventional->isChecked())
        text += tr(" | Cutting Direction:Conventional");
    text += tr(" | Cutting Order:") + f.comboBox_order->currentText();
    return text;
}

QString VCarvePathWgt::rampingSummary() const
{
    const Form &f = *m_form;
    if (!f.checkBox_ramping_clearn->isChecked())
        return tr("No Ramping Strategy");
    QString text = tr("Ramping Distance:") + f.lineEdit_ramping_distance_clearn->text();
    if (f.radioButton_auto_clearn->isChecked())
        text += tr(" | Ramping Angle:Auto") + tr(" | Ramping Start Z Height:") +
                f.lineEdit_ramping_z_clearn->text();
    else if (f.radioButton_fixed_clearn->isChecked())
        text += tr(" | Ramping Angle:Fixed | Fixed Angle:") + f.lineEdit_fixed_clearn->text() +
                tr(" | Ramping Start Z Height:") + f.lineEdit_ramping_z_clearn->text();
    return text;
}

void VCarvePathWgt::on_pushButton_fold_depth_clicked()
{
    toggleSection(m_depth);
}

void VCarvePathWgt::on_pushButton_fold_height_clicked()
{
    toggleSection(m_height);
}

void VCarvePathWgt::on_pushButton_fold_tool_clicked()
{
    toggleSection(m_tool);
}

void VCarvePathWgt::on_pushButton_fold_tool_clearn_clicked()
{
    toggleSection(m_clearTool);
}

void VCarvePathWgt::on_pushButton_fold_direction_clicked()
{
    toggleSection(m_strategy);
}

void VCarvePathWgt::on_pushButton_fold_ramping_clearn_clicked()
{
    toggleSection(m_ramping);
}

void VCarvePathWgt::on_checkBox_flat_depth_stateChanged(int state)
{
    m_form->lineEdit_flat_depth->setEnabled(state == Qt::Checked);
}

void VCarvePathWgt::on_checkBox_stateChanged(int state)
{
    showStartPosition(state == Qt::Checked);
}

void VCarvePathWgt::on_checkBox_use_clearance_tools_stateChanged(int state)
{
    m_form->widget->setVisible(state == Qt::Checked);
}

void VCarvePathWgt::on_radioButton_offset_clicked()
{
    Form &f = *m_form;
    f.radioButton_offset->setChecked(true);
    f.comboBox_parallel->setEnabled(false);
    f.lineEdit_angle->setEnabled(false);
    f.comboBox_offset->setEnabled(true);
}

void VCarvePathWgt::on_radioButton_parallel_clicked()
{
    Form &f = *m_form;
    f.radioButton_parallel->setChecked(true);
    f.comboBox_parallel->setEnabled(true);
    f.lineEdit_angle->setEnabled(true);
    f.comboBox_offset->setEnabled(false);
}

void VCarvePathWgt::on_radioButton_conventional_clicked()
{
    m_form->radioButton_conventional->setChecked(true);
}

void VCarvePathWgt::on_radioButton_climb_clicked()
{
    m_form->radioButton_climb->setChecked(true);
}

void VCarvePathWgt::on_checkBox_ramping_clearn_stateChanged(int state)
{
    showRampingRows(state == Qt::Checked);
}

void VCarvePathWgt::on_radioButton_fixed_clearn_clicked()
{
    m_form->radioButton_fixed_clearn->setChecked(true);
    m_form->lineEdit_fixed_clearn->setEnabled(true);
}

void VCarvePathWgt::on_radioButton_auto_clearn_clicked()
{
    m_form->radioButton_auto_clearn->setChecked(true);
    m_form->lineEdit_fixed_clearn->setEnabled(false);
}

void VCarvePathWgt::on_pushButton_cancel_clicked()
{
    closeDialog();
}

void VCarvePathWgt::on_pushButton_clicked()
{
    Tool chosen;
    if (SectionModals::pickTool(this, &m_mainTool, chosen))
        receiveTool(chosen);
}

void VCarvePathWgt::receiveTool(Tool tool)
{
    if (tool.getToolType() != kVBit) {
        SectionModals::inform(nullptr, tr("Tips"),
                              tr("The selected tool type is incorrect, please select again."));
        return;
    }
    Form &f = *m_form;
    m_mainTool = tool;
    f.label_tool->setText(tool.getToolName());
    f.lineEdit_step_down->setText(f3(tool.getStepDown()));
    f.lineEdit_feedrate->setText(QString::number(tool.getFeedrate()));
    f.lineEdit_plunge_feedrate->setText(QString::number(tool.getPlungeFeedrate()));
    f.lineEdit_spindle_speed->setText(QString::number(tool.getSpindleSpeed()));
    f.lineEdit_tool_number->setText(QString::number(tool.getToolNumber()));
    f.label_data_diameter->setText(f3(tool.getDiameter()));
}

QTreeWidgetItem *VCarvePathWgt::addTreeItem(const Tool &tool, double stepOverMM)
{
    auto *item = new QTreeWidgetItem(QStringList{tool.getToolName()});
    const QStringList values = {
        f3(tool.getStepDown()),           QString::number(tool.getFeedrate()),
        QString::number(tool.getPlungeFeedrate()), QString::number(tool.getSpindleSpeed()),
        QString::number(tool.getToolNumber()),     f3(tool.getDiameter()),
        f3(stepOverMM),                    QString::number(tool.getToolType()),
        f3(tool.getTipDiameter()),         f3(tool.getAngle()),
        f3(tool.getHalfAngle()),           f3(tool.getCornerRadius())};
    for (const QString &value : values)
        item->addChild(new QTreeWidgetItem(QStringList{value}));
    m_tree->addTopLevelItem(item);
    m_clearTools.append(tool);
    return item;
}

void VCarvePathWgt::receiveToolClearn(Tool tool)
{
    // The library keeps the step over as a share of the cutting width; the list works in mm.
    QTreeWidgetItem *item = addTreeItem(tool, tool.getStepOver() * stepOverWidth(tool) / 100.0);
    m_tree->setCurrentItem(item);
    showCurrentClearanceTool();
}

void VCarvePathWgt::showCurrentClearanceTool()
{
    Form &f = *m_form;
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || item->parent())
        return;
    m_filling = true;
    f.label_tool_clearn->setText(item->text(0));
    f.lineEdit_step_down_clearn->setText(childText(item, kStepDown));
    f.lineEdit_feedrate_clearn->setText(childText(item, kFeed));
    f.lineEdit_plunge_feedrate_clearn->setText(childText(item, kPlunge));
    f.lineEdit_spindle_speed_clearn->setText(childText(item, kSpindle));
    f.lineEdit_tool_number_clearn->setText(childText(item, kNumber));
    f.label_data_diameter_clearn->setText(
        childText(item, kType).toInt() == kEngraving ? childText(item, kTip) : childText(item, kDiameter));
    f.lineEdit_step_over_clearn->setText(childText(item, kStepOverMM));
    m_filling = false;
    setMoveButtons();
}

void VCarvePathWgt::setMoveButtons()
{
    const int count = m_tree->topLevelItemCount();
    QTreeWidgetItem *item = m_tree->currentItem();
    const int at = item ? m_tree->indexOfTopLevelItem(item) : -1;
    Form &f = *m_form;
    if (count < 2 || at < 0) {
        f.toolButton_move_up->setEnabled(false);
        f.toolButton_move_down->setEnabled(false);
        return;
    }
    f.toolButton_move_up->setEnabled(at > 0);
    f.toolButton_move_down->setEnabled(at < count - 1);
}

void VCarvePathWgt::on_pushButton_add_tool_clicked()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const int at = item ? m_tree->indexOfTopLevelItem(item) : -1;
    const Tool *current = at >= 0 && at < m_clearTools.size() ? &m_clearTools.at(at) : nullptr;
    Tool chosen;
    if (!SectionModals::pickTool(this, current, chosen))
        return;
    // The carving takes the last V-bit among the tools as its own: a V-bit does not clear.
    if (chosen.getToolType() == kVBit) {
        SectionModals::inform(nullptr, tr("Tips"),
                              tr("The selected tool type is incorrect, please select again."));
        return;
    }
    receiveToolClearn(chosen);
}

void VCarvePathWgt::on_pushButton_delete_clicked()
{
    if (!m_tree->currentItem()) {
        SectionModals::warn(nullptr, tr("note"), tr("no tool selected"));
        return;
    }
    const QList<QTreeWidgetItem *> selected = m_tree->selectedItems();
    for (QTreeWidgetItem *item : selected) {
        const int at = m_tree->indexOfTopLevelItem(item);
        if (at < 0)
            continue;
        m_clearTools.removeAt(at);
        delete m_tree->takeTopLevelItem(at);
    }
    setMoveButtons();
}

void VCarvePathWgt::on_toolButton_move_up_clicked()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const int at = item ? m_tree->indexOfTopLevelItem(item) : -1;
    if (at <= 0)
        return;
    m_moving = true;
    m_clearTools.swapItemsAt(at, at - 1);
    m_tree->takeTopLevelItem(at);
    m_tree->insertTopLevelItem(at - 1, item);
    m_tree->setCurrentItem(item);
    setMoveButtons();
    m_moving = false;
}

void VCarvePathWgt::on_toolButton_move_down_clicked()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const int at = item ? m_tree->indexOfTopLevelItem(item) : -1;
    if (at < 0 || at >= m_tree->topLevelItemCount() - 1)
        return;
    m_moving = true;
    m_clearTools.swapItemsAt(at, at + 1);
    m_tree->takeTopLevelItem(at);
    m_tree->insertTopLevelItem(at + 1, item);
    m_tree->setCurrentItem(item);
    setMoveButtons();
    m_moving = false;
}

void VCarvePathWgt::on_treeWidget_itemClicked(QTreeWidgetItem *, int)
{
    showCurrentClearanceTool();
}

void VCarvePathWgt::on_treeWidget_itemSelectionChanged()
{
    if (m_tree->currentItem() && !m_moving)
        showCurrentClearanceTool();
}

void VCarvePathWgt::setChild(int child, const QString &text)
{
    if (m_filling)
        return;
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item || item->parent() || !item->child(child))
        return;
    item->child(child)->setText(0, text);
}

void VCarvePathWgt::on_lineEdit_step_down_clearn_textChanged(const QString &text)
{
    setChild(kStepDown, text);
}

void VCarvePathWgt::on_lineEdit_feedrate_clearn_textChanged(const QString &text)
{
    setChild(kFeed, text);
}

void VCarvePathWgt::on_lineEdit_plunge_feedrate_clearn_textChanged(const QString &text)
{
    setChild(kPlunge, text);
}

void VCarvePathWgt::on_lineEdit_spindle_speed_clearn_textChanged(const QString &text)
{
    setChild(kSpindle, text);
}

void VCarvePathWgt::on_lineEdit_tool_number_clearn_textChanged(const QString &text)
{
    setChild(kNumber, text);
}

void VCarvePathWgt::on_lineEdit_step_over_clearn_textChanged(const QString &text)
{
    setChild(kStepOverMM, text);
}

void VCarvePathWgt::loadPath(VCarvePath *record, bool withName)
{
    if (!record)
        return;
    Form &f = *m_form;
    m_filling = true;
    m_clearTools.clear();
    // The user's part of the name follows the tool prefix; a name without one is shown whole,
    // so that Calculate does not wipe it.
    if (withName) {
        const QString name = record->getPathName();
        f.lineEdit_path_name->setText(name.contains(QLatin1Char(']')) ? name.section(QLatin1Char(']'), 1)
                                                                      : name);
    }
    const PathDepth &depth = record->depth();
    f.lineEdit_start_depth->setText(f3(depth.getStartDepth()));
    f.lineEdit_flat_depth->setText(f3(depth.getFinishStepDown()));
    f.checkBox_flat_depth->setChecked(depth.getEnablelastlayer());
    f.lineEdit_flat_depth->setEnabled(depth.getEnablelastlayer());
    const PathSafePosition safe = record->getSafePosition();
    f.lineEdit_safeZ->setText(f3(safe.getSafeZ()));
    f.lineEdit_startX->setText(f3(safe.getStartX()));
    f.lineEdit_startY->setText(f3(safe.getStartY()));
    f.lineEdit_startZ->setText(f3(safe.getStartZ()));

    const QList<Tool *> tools = record->getTools();
    // Without a tool the form keeps the carving tool it shows.
    if (!tools.isEmpty() && tools.front()) {
        const Tool &vbit = *tools.front();
        m_mainTool = vbit;
        f.label_tool->setText(vbit.getToolName());
        f.lineEdit_step_down->setText(f3(vbit.getStepDown()));
        f.lineEdit_feedrate->setText(QString::number(vbit.getFeedrate()));
        f.lineEdit_plunge_feedrate->setText(QString::number(vbit.getPlungeFeedrate()));
        f.lineEdit_spindle_speed->setText(QString::number(vbit.getSpindleSpeed()));
        f.lineEdit_tool_number->setText(QString::number(vbit.getToolNumber()));
        f.label_data_diameter->setText(f3(vbit.getDiameter()));
    }
    if (tools.size() > 1)
        f.checkBox_use_clearance_tools->setChecked(true);
    m_tree->clear();
    QTreeWidgetItem *first = nullptr;
    for (int i = 1; i < tools.size(); ++i) {
        if (!tools.at(i))
            continue;
        QTreeWidgetItem *item = addTreeItem(*tools.at(i), stepOverMillimetres(*tools.at(i)));
        if (!first)
            first = item;
    }
    m_filling = false;
    if (first) {
        m_tree->setCurrentItem(first);
        showCurrentClearanceTool();
    }
    f.toolButton_move_up->setEnabled(false);
    f.toolButton_move_down->setEnabled(m_clearTools.size() >= 2);

    m_filling = true;
    if (record->getPocketStrategy() == 1) {
        f.radioButton_parallel->setChecked(true);
        f.comboBox_parallel->setEnabled(true);
        f.lineEdit_angle->setEnabled(true);
        f.comboBox_offset->setEnabled(false);
        f.comboBox_parallel->setCurrentIndex(record->getDirection() == 1 ? 1 : 0);
        f.lineEdit_angle->setText(g6(record->getParallelAngle()));
    } else {
        f.radioButton_offset->setChecked(true);
        f.comboBox_parallel->setEnabled(false);
        f.lineEdit_angle->setEnabled(false);
        f.comboBox_offset->setEnabled(true);
        f.comboBox_offset->setCurrentIndex(record->getDirection() == 3 ? 1 : 0);
        // The angle is kept whatever the strategy, so that Calculate does not lose it.
        f.lineEdit_angle->setText(g6(record->getParallelAngle()));
    }
    f.lineEdit_offest->setText(g6(record->getPositionOffset()));
    if (record->getPathDirection() == 1)
        f.radioButton_climb->setChecked(true);
    else
        f.radioButton_conventional->setChecked(true);
    const int order = record->getPathOrder();
    if (order >= 0 && order < f.comboBox_order->count())
        f.comboBox_order->setCurrentIndex(order);

    const PathRamping ramping = record->getRamping();
    f.checkBox_ramping_clearn->setChecked(ramping.getUseRamping());
    showRampingRows(ramping.getUseRamping());
    f.lineEdit_ramping_distance_clearn->setText(f3(ramping.getRampingdistance()));
    if (ramping.getRampingType() == 1) {
        f.radioButton_auto_clearn->setChecked(true);
        f.lineEdit_fixed_clearn->clear();
        f.lineEdit_fixed_clearn->setEnabled(false);
    } else {
        f.radioButton_fixed_clearn->setChecked(true);
        f.lineEdit_fixed_clearn->setEnabled(true);
        f.lineEdit_fixed_clearn->setText(f3(ramping.getAngle()));
    }
    f.lineEdit_ramping_z_clearn->setText(f3(ramping.getRampingZ()));
    m_filling = false;
    toggleAllSections();
}

VCarvePath *VCarvePathWgt::calculateTarget()
{
    DesignItem *item = ProjectManager::instance()->currentDesignItem();
    if (!item) {
        SectionModals::warn(this, tr("Tips"), tr("There is no design to hold the V-carve operation."));
        return nullptr;
    }
    // The record edited is written only while a design item still holds it: one closed with
    // its project is gone.
    if (m_target) {
        for (const auto &entry : ProjectManager::instance()->projectData().designItems)
            if (entry.second && entry.second->getPathList().contains(m_target))
                return m_target;
        m_target = nullptr;
    }
    QList<Paths *> paths = item->getPathList();
    if (m_editMode == 1 && m_editIndex >= 0 && m_editIndex < paths.size()) {
        if (auto *record = dynamic_cast<VCarvePath *>(paths.at(m_editIndex)))
            return m_target = record;
    }
    auto record = std::make_unique<VCarvePath>();
    record->setId(m_keptPathId.isEmpty() ? QUuid::createUuid().toString().toStdString()
                                         : m_keptPathId.toStdString());
    m_keptPathId = QString::fromStdString(record->getId());
    paths.append(record.get());
    item->setPathList(paths);
    m_editMode = 1;
    m_editItemId = item->getId();
    m_editIndex = paths.size() - 1;
    m_target = record.release();
    return m_target;
}

void VCarvePathWgt::writeRecord(VCarvePath &record) const
{
    const Form &f = *m_form;
    auto vbit = std::make_unique<Tool>();
    vbit->setId(m_mainTool.getId());
    vbit->setGroupId(m_mainTool.getGroupId());
    vbit->setToolType(m_mainTool.getToolType());
    vbit->setAngle(m_mainTool.getAngle());
    vbit->setHalfAngle(m_mainTool.getHalfAngle());
    vbit->setCornerRadius(m_mainTool.getCornerRadius());
    vbit->setCoolant(m_mainTool.getCoolant());
    // A flat-tipped V-bit keeps its tip: the depth and the carving need it.
    vbit->setTipDiameter(m_mainTool.getTipDiameter());
    vbit->setToolName(f.label_tool->text());
    vbit->setStepDown(number(f.lineEdit_step_down));
    vbit->setFeedrate(integer(f.lineEdit_feedrate));
    vbit->setPlungeFeedrate(integer(f.lineEdit_plunge_feedrate));
    vbit->setSpindleSpeed(integer(f.lineEdit_spindle_speed));
    vbit->setToolNumber(integer(f.lineEdit_tool_number));
    vbit->setDiameter(number(f.label_data_diameter));

    PathDepth depth = record.depth();
    depth.setStartDepth(number(f.lineEdit_start_depth));
    depth.setEnablelastlayer(f.checkBox_flat_depth->isChecked());
    depth.setFinishStepDown(number(f.lineEdit_flat_depth));
    record.maxDepth =
        vCarveMaxDepth(*vbit, depth.getEnablelastlayer(), depth.getFinishStepDown()).maxDepth;
    depth.setEndDepth(record.maxDepth);

    PathSafePosition safe = record.getSafePosition();
    safe.setSafeZ(number(f.lineEdit_safeZ));
    safe.setStartX(number(f.lineEdit_startX));
    safe.setStartY(number(f.lineEdit_startY));
    safe.setStartZ(number(f.lineEdit_startZ));

    const bool clear = f.checkBox_use_clearance_tools->isChecked();
    record.setEnableClear(clear);
    QList<Tool *> tools{vbit.get()};
    QStringList numbers{QString::number(vbit->getToolNumber())};
    if (clear) {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = m_tree->topLevelItem(i);
            auto tool = std::make_unique<Tool>();
            if (i < m_clearTools.size()) {
                tool->setId(m_clearTools.at(i).getId());
                tool->setGroupId(m_clearTools.at(i).getGroupId());
            }
            tool->setToolName(item->text(0));
            tool->setStepDown(childText(item, kStepDown).toDouble());
            tool->setFeedrate(childText(item, kFeed).toInt());
            tool->setPlungeFeedrate(childText(item, kPlunge).toInt());
            tool->setSpindleSpeed(childText(item, kSpindle).toInt());
            tool->setToolNumber(childText(item, kNumber).toInt());
            tool->setDiameter(childText(item, kDiameter).toDouble());
            tool->setToolType(childText(item, kType).toInt());
            tool->setTipDiameter(childText(item, kTip).toDouble());
            tool->setAngle(childText(item, kAngle).toDouble());
            tool->setHalfAngle(childText(item, kHalfAngle).toDouble());
            tool->setCornerRadius(childText(item, kCorner).toDouble());
            // The list works in mm; the record keeps the share of the width as every tool does.
            setClearanceStepOverMM(*tool, childText(item, kStepOverMM).toDouble());
            numbers << QString::number(tool->getToolNumber());
            tools.append(tool.release());
        }
    }
    vbit.release();
    record.clearTools();
    record.setTools(tools);
    record.spareTool = *tools.front();
    record.setPathName(QStringLiteral("[T") + numbers.join(QLatin1Char(',')) + QLatin1Char(']') +
                       f.lineEdit_path_name->text());

    if (f.radioButton_parallel->isChecked()) {
        record.setPocketStrategy(1);
        record.setDirection(f.comboBox_parallel->currentIndex() == 1 ? 1 : 0);
    } else if (f.radioButton_offset->isChecked()) {
        record.setPocketStrategy(0);
        record.setDirection(f.comboBox_offset->currentIndex() == 1 ? 3 : 2);
    }
    record.setParallelAngle(number(f.lineEdit_angle));
    record.setPositionOffset(number(f.lineEdit_offest));
    record.setPathDirection(f.radioButton_climb->isChecked() ? 1 : 0);
    if (f.comboBox_order->currentIndex() >= 0)
        record.setPathOrder(f.comboBox_order->currentIndex());

    PathRamping ramping = record.getRamping();
    ramping.setRampingType(0);
    ramping.setUseRamping(f.checkBox_ramping_clearn->isChecked());
    if (ramping.getUseRamping())
        ramping.setRampingType(f.radioButton_auto_clearn->isChecked() ? 1 : 0);
    ramping.setAngle(number(f.lineEdit_fixed_clearn));
    ramping.setRampingZ(number(f.lineEdit_ramping_z_clearn));
    ramping.setRampingdistance(number(f.lineEdit_ramping_distance_clearn));

    record.setType(PathType::kVCarve);
    record.setDepth(depth);
    record.setSafePosition(safe);
    record.setRamping(ramping);
}

void VCarvePathWgt::on_btnMainCalculate_clicked()
{
    if (m_mainTool.getToolType() != kVBit) {
        SectionModals::warn(this, tr("Tips"), tr("Please choose a V-bit for the carving pass."));
        return;
    }
    // The carving depth needs a cone: refused before anything is written.
    Tool probe = m_mainTool;
    probe.setDiameter(number(m_form->label_data_diameter));
    const VCarveDepth depth = vCarveMaxDepth(probe, false, 0.0);
    if (!depth.ok()) {
        SectionModals::warn(this, tr("Tips"), depth.error);
        return;
    }
    VCarvePath *record = calculateTarget();
    if (!record)
        return;
    writeRecord(*record);
    record->setShowState(true);
    record->setPathState(0);
    ProjectManager::instance()->setProjectModified(true);
    // The defaults carry the values, not the objects this operation was chosen for.
    QJsonObject defaults = record->toJson();
    defaults.insert(QStringLiteral("selectedmeshes"), QJsonArray());
    // The work area generates the toolpath; its answer 0 means it did.
    const bool heard = isSignalConnected(QMetaMethod::fromSignal(&BasePathWgt::sigApplyPath));
    const std::int32_t answer = heard ? emit sigApplyPath(record) : -1;
    if (answer == 0)
        emit sigBackToPathList(record);
    emit sendData(QStringLiteral("ok"));
    m_ownRecord->writeDefaultParamFile(defaults, QStringLiteral("VCarvePath.json"));
}
