// The V-carve panel's form: its widgets laid out section by section, their texts and the
// validators of its fields.

#include "VCarvePathWgt.h"

#include "internal/VCarvePathWgtForm.h"

#include <widgets/LockerButton.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Creates the widget as a child of parent and gives it its object name in one step. Style sheet
// selectors and findChild() go by that name, so a renamed widget is silently missed by whatever
// looked it up.
template <typename T> T *named(QWidget *parent, const char *name)
{
    // The parent is passed at construction rather than left to the layouts, because several
    // layouts below are filled before they are attached to anything. The widget thus has an owner
    // from the start and is deleted with the panel.
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A separator between two sections. No pointer to it is kept: its parent owns it, and the parent
// also decides what it disappears with, so pass the container whose visibility it should share.
QFrame *line(QWidget *parent)
{
    auto *l = new QFrame(parent);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

} // namespace

// Builds the whole widget tree once, in three steps whose order matters: create and lay out the
// widgets, fill in the texts through retranslate(), then connect the signals. m_form must already
// be allocated, since the first statement dereferences it. Field values and validators are not set
// here. A new field needs its pointer in the form, a row in its section, a caption in
// retranslate() and, if typing has to be limited, an entry in installValidators().
void VCarvePathWgt::buildForm()
{
    Form &f = *m_form;
    // A name given before the form was built is kept, so style rules and lookups that use it go on
    // working.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("VCarvePathWgt"));
    resize(446, 850);
    // These flags carry no window type, so they replace the dialog type a QDialog starts with.
    // Given a parent, the panel is then an ordinary child widget inside it instead of a window of
    // its own.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    // An explicit hide, so that showing the parent does not bring the panel up with it; it appears
    // only when something shows it.
    hide();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);

    auto *header = new QHBoxLayout();
    f.label_icon = named<QLabel>(this, "label_icon");
    f.label_icon->setPixmap(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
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

    // Only the sections scroll. The title, the name row and the button row go straight into the
    // outer layout, so Calculate and Close stay in view however many sections are unfolded.
    f.scrollArea = named<QScrollArea>(this, "scrollArea");
    f.scrollArea->setWidgetResizable(true);
    f.scrollArea->setFrameShape(QFrame::NoFrame);
    auto *page = named<QWidget>(f.scrollArea, "scrollAreaWidgetContents");
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 4, 0);
    pageLayout->setSpacing(4);
    // The page gets its layout before it is handed over, as QScrollArea requires; a layout set
    // afterwards would leave the page without a proper size. The scroll area owns the page from
    // here on.
    f.scrollArea->setWidget(page);
    outer->addWidget(f.scrollArea, 1);

    // Makes an empty unit label and files it in the list of its unit; retranslate() later writes
    // the text of a whole list at once. The label is also returned, so that rows which are shown
    // and hidden together can include their unit.
    const auto unit = [](QWidget *parent, QList<QLabel *> &list) {
        auto *label = new QLabel(parent);
        list.append(label);
        return label;
    };
    // Builds the frame of one foldable section: fold button, summary line and content, stacked in
    // that order. The content is left empty for the block after each call to fill. All three start
    // as children of the page; when the target layout belongs to another widget, as with the
    // clearance block, Qt moves them to that widget.
    const auto section = [&](Section &s, const char *button, const char *summary,
                             const char *content, QVBoxLayout *into) {
        s.button = named<LockerButton>(page, button);
        // Flat stands for unfolded: a section starts open, with its summary hidden. retranslate()
        // reads the same property to find the folded sections, so do not change it for looks
        // alone.
        s.button->setFlat(true);
        s.button->setStyleSheet(QStringLiteral("text-align : left;"));
        s.button->setFocusPolicy(Qt::StrongFocus);
        // Push buttons inside a QDialog are auto-default unless told otherwise. Without this,
        // Enter pressed in a field could trigger a fold button instead of leaving the sections as
        // they are.
        s.button->setAutoDefault(false);
        s.button->setDefault(false);
        s.button->setFoldIcon(true);
        s.summary = named<QLabel>(page, summary);
        s.summary->setWordWrap(true);
        // Filler that stays out of sight while the section is open. The real text comes from
        // summaryText().
        s.summary->setText(QStringLiteral("TextLabel"));
        s.summary->hide();
        s.content = named<QWidget>(page, content);
        into->addWidget(s.button);
        into->addWidget(s.summary);
        into->addWidget(s.content);
    };
    // A row of the grid: label, field and unit.
    const auto row = [](QGridLayout *grid, int r, QWidget *label, QWidget *field,
                        QWidget *unitLabel) {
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
        // The check box takes the label's column, so the row reads like the others while also
        // carrying its own switch.
        f.checkBox_flat_depth = named<QCheckBox>(m_depth.content, "checkBox_flat_depth");
        f.lineEdit_flat_depth = named<QLineEdit>(m_depth.content, "lineEdit_flat_depth");
        row(grid, 1, f.checkBox_flat_depth, f.lineEdit_flat_depth,
            unit(m_depth.content, f.mmUnits));
    }
    // Stored as a function rather than a string, so the summary is worked out from the state of
    // the form at the moment it is needed. Capturing this is sound because the section is a member
    // of the panel and goes away with it.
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
        // The unit labels of X and Y are kept in locals because they are needed again for the list
        // below; the other units of this section are reachable only through mmUnits.
        QLabel *xUnit = unit(c, f.mmUnits);
        row(grid, 4, f.label_startX, f.lineEdit_startX, xUnit);
        f.label_startY = named<QLabel>(c, "label_startY");
        f.lineEdit_startY = named<QLineEdit>(c, "lineEdit_startY");
        QLabel *yUnit = unit(c, f.mmUnits);
        row(grid, 5, f.label_startY, f.lineEdit_startY, yUnit);
        // Everything that makes up the start position, with its heading and both units, so that it
        // can be shown or hidden as one. The check box that enables it is left out, or it could
        // not be ticked again once the rows are hidden. A widget added to rows 3 to 5 belongs in
        // this list too.
        f.startRow = {f.label_start,     f.label_startX, f.lineEdit_startX, xUnit, f.label_startY,
                      f.lineEdit_startY, yUnit};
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
        // The diameter is a label and not a field: it belongs to the chosen tool and can be read
        // here but not typed.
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
        // A tool number has no unit. The blank label only fills the third column and is in none of
        // the unit lists, so retranslate() does not write to it.
        row(grid, 6, f.label_tool_number, f.lineEdit_tool_number, named<QLabel>(c, "label_13"));
    }
    m_tool.summaryText = [this] { return toolSummary(); };
    pageLayout->addWidget(line(page));

    // Placed on the page and not inside the block it governs; otherwise hiding the block would
    // take away the only switch that brings it back.
    f.checkBox_use_clearance_tools = named<QCheckBox>(page, "checkBox_use_clearance_tools");
    pageLayout->addWidget(f.checkBox_use_clearance_tools);
    // One container for the clearance tools, their strategy and their ramping. Hiding or showing
    // it acts on all three sections at once and leaves the fold state of each as it was.
    f.widget = named<QWidget>(page, "widget");
    auto *block = new QVBoxLayout(f.widget);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(4);
    pageLayout->addWidget(f.widget);

    // Clearance tools.
    section(m_clearTool, "pushButton_fold_tool_clearn", "label_tip_tool_clearn", "widget_12",
            block);
    {
        QWidget *c = m_clearTool.content;
        auto *v = new QVBoxLayout(c);
        v->setContentsMargins(8, 0, 0, 0);
        f.label_tool_list = named<QLabel>(c, "label_tool_list");
        v->addWidget(f.label_tool_list);
        auto *treeRow = new QHBoxLayout();
        // The tree is a member of the panel rather than of the form, because toolTree() hands it
        // out.
        m_tree = named<QTreeWidget>(c, "treeWidget");
        m_tree->setColumnCount(1);
        m_tree->setHeaderHidden(true);
        m_tree->setFixedHeight(90);
        // The list is for choosing only: rows cannot be renamed or expanded by the user, and one
        // at a time can be selected. That single selection is what ties the fields under the list
        // to one tool.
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
        // retranslate() does not touch this label, so the tool name it shows survives a change of
        // language.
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
    // Must be set before retranslate() runs for a folded section, since calling an empty
    // std::function throws.
    m_clearTool.summaryText = [this] { return clearanceToolSummary(); };
    // This separator is a child of the block, so it vanishes together with the clearance sections.
    block->addWidget(line(f.widget));

    // Clearance strategy.
    section(m_strategy, "pushButton_fold_direction", "label_tip_strategy", "widget_11", block);
    {
        QWidget *c = m_strategy.content;
        auto *v = new QVBoxLayout(c);
        v->setContentsMargins(8, 0, 0, 0);
        // Column 0 holds captions, column 1 everything about the offset strategy and column 2
        // everything about the parallel one, with picture, radio button and direction list below
        // each other. Row 1 is left empty and takes up no height of its own.
        auto *grid = new QGridLayout();
        f.label_path_strategy = named<QLabel>(c, "label_path_strategy");
        grid->addWidget(f.label_path_strategy, 0, 0, 1, 3);
        auto *offsetPicture = named<QLabel>(c, "label_offset");
        // Loaded through QIcon so that the SVG is rendered at the size asked for instead of being
        // scaled from its own default size. If the resource cannot be loaded, the label simply
        // stays blank.
        offsetPicture->setPixmap(
            QIcon(QStringLiteral(":/images/PathInfo/offset.svg")).pixmap(QSize(100, 50)));
        auto *parallelPicture = named<QLabel>(c, "label_parallel");
        parallelPicture->setPixmap(
            QIcon(QStringLiteral(":/images/PathInfo/parallel.svg")).pixmap(QSize(100, 50)));
        grid->addWidget(offsetPicture, 2, 1);
        grid->addWidget(parallelPicture, 2, 2);
        f.radioButton_offset = named<QRadioButton>(c, "radioButton_offset");
        f.radioButton_parallel = named<QRadioButton>(c, "radioButton_parallel");
        grid->addWidget(f.radioButton_offset, 3, 1);
        grid->addWidget(f.radioButton_parallel, 3, 2);
        f.label_direction = named<QLabel>(c, "label_direction");
        f.comboBox_offset = named<QComboBox>(c, "comboBox_offset");
        // Two empty entries as placeholders: retranslate() only rewrites the text of existing
        // items, and setItemText() on an index that does not exist does nothing. The number of
        // entries here must therefore match the indexes used there.
        f.comboBox_offset->addItems({QString(), QString()});
        f.comboBox_parallel = named<QComboBox>(c, "comboBox_parallel");
        f.comboBox_parallel->addItems({QString(), QString()});
        grid->addWidget(f.label_direction, 4, 0);
        grid->addWidget(f.comboBox_offset, 4, 1);
        grid->addWidget(f.comboBox_parallel, 4, 2);
        f.label_angle = named<QLabel>(c, "label_angle");
        f.lineEdit_angle = named<QLineEdit>(c, "lineEdit_angle");
        grid->addWidget(f.label_angle, 5, 0);
        // The angle field stands in the parallel column, with nothing under the offset strategy,
        // as it goes with the parallel lines alone.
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
        conventional->setPixmap(
            QIcon(QStringLiteral(":/images/PathInfo/conventional.svg")).pixmap(QSize(90, 72)));
        auto *climb = named<QLabel>(c, "label_climb");
        climb->setPixmap(
            QIcon(QStringLiteral(":/images/PathInfo/climb.svg")).pixmap(QSize(90, 72)));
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
        // Four placeholders for the four texts retranslate() sets at indexes 0 to 3.
        f.comboBox_order->addItems({QString(), QString(), QString(), QString()});
        orderRow->addWidget(f.label_order);
        orderRow->addWidget(f.comboBox_order, 1);
        v->addLayout(orderRow);
    }
    m_strategy.summaryText = [this] { return strategySummary(); };
    block->addWidget(line(f.widget));

    // Ramping of the clearance pass.
    section(m_ramping, "pushButton_fold_ramping_clearn", "label_tip_ramping_clearn", "widget_14",
            block);
    {
        QWidget *c = m_ramping.content;
        auto *grid = new QGridLayout(c);
        grid->setContentsMargins(8, 0, 0, 0);
        f.checkBox_ramping_clearn = named<QCheckBox>(c, "checkBox_ramping_clearn");
        grid->addWidget(f.checkBox_ramping_clearn, 0, 0, 1, 3);
        f.labelrampingdistance_clearn = named<QLabel>(c, "labelrampingdistance_clearn");
        f.lineEdit_ramping_distance_clearn =
            named<QLineEdit>(c, "lineEdit_ramping_distance_clearn");
        QLabel *distanceUnit = unit(c, f.mmUnits);
        row(grid, 1, f.labelrampingdistance_clearn, f.lineEdit_ramping_distance_clearn,
            distanceUnit);
        f.label_ramping_angle_clearn = named<QLabel>(c, "label_ramping_angle_clearn");
        f.radioButton_fixed_clearn = named<QRadioButton>(c, "radioButton_fixed_clearn");
        // One of the pair is checked from the start. Sibling radio buttons exclude each other, so
        // from then on exactly one of fixed and auto is chosen. Nothing is connected yet, so this
        // runs no slot.
        f.radioButton_fixed_clearn->setChecked(true);
        f.lineEdit_fixed_clearn = named<QLineEdit>(c, "lineEdit_fixed_clearn");
        grid->addWidget(f.label_ramping_angle_clearn, 2, 0);
        grid->addWidget(f.radioButton_fixed_clearn, 2, 1);
        grid->addWidget(f.lineEdit_fixed_clearn, 2, 2);
        f.radioButton_auto_clearn = named<QRadioButton>(c, "radioButton_auto_clearn");
        // Sits under the fixed choice with no field beside it, since an automatic angle takes no
        // number.
        grid->addWidget(f.radioButton_auto_clearn, 3, 1);
        f.label_ramping_z_clearn = named<QLabel>(c, "label_ramping_z_clearn");
        f.lineEdit_ramping_z_clearn = named<QLineEdit>(c, "lineEdit_ramping_z_clearn");
        QLabel *zUnit = unit(c, f.mmUnits);
        row(grid, 4, f.label_ramping_z_clearn, f.lineEdit_ramping_z_clearn, zUnit);
        f.checkBox_global_clearn = named<QCheckBox>(c, "checkBox_global_clearn");
        grid->addWidget(f.checkBox_global_clearn, 5, 1, 1, 2);
        // Hidden explicitly, so it stays hidden when the section is shown. It is also missing from
        // rampingRows, and showing those rows does not bring it out.
        f.checkBox_global_clearn->hide();
        // All that depends on ramping being switched on, with the two unit labels and both radio
        // buttons. The ramping check box itself is not in the list, so it remains available while
        // the rows are hidden.
        f.rampingRows = {f.labelrampingdistance_clearn,
                         f.lineEdit_ramping_distance_clearn,
                         distanceUnit,
                         f.label_ramping_z_clearn,
                         f.lineEdit_ramping_z_clearn,
                         zUnit,
                         f.label_ramping_angle_clearn,
                         f.lineEdit_fixed_clearn,
                         f.radioButton_fixed_clearn,
                         f.radioButton_auto_clearn};
    }
    m_ramping.summaryText = [this] { return rampingSummary(); };
    // Unlike the separators inside the block, this one belongs to the page and stays when the
    // clearance sections are hidden. The stretch after it takes up the spare height, so folded
    // sections gather at the top instead of spreading out.
    pageLayout->addWidget(line(page));
    pageLayout->addStretch(1);

    auto *buttons = new QHBoxLayout();
    f.btnMainCalculate = named<QPushButton>(this, "btnMainCalculate");
    f.pushButton_cancel = named<QPushButton>(this, "pushButton_cancel");
    buttons->addWidget(f.btnMainCalculate);
    buttons->addWidget(f.pushButton_cancel);
    outer->addLayout(buttons);
    // Esc runs the same slot as the Close button, so both ways of leaving the panel behave alike.
    f.escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Embedded in the window's side panel: Esc in the 3D view is the view's own.
    f.escape->setContext(Qt::WidgetWithChildrenShortcut);

    // Comes after the last widget is created, because it dereferences all of them, and before the
    // connections, so that filling in the texts cannot reach a slot.
    retranslate();

    // Bound by hand rather than by name: the base class has slots of the same names.
    connect(m_depth.button, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_fold_depth_clicked);
    // Calling QMetaObject::connectSlotsByName() in addition to these lines would connect matching
    // slots a second time, and a fold button would then fold and unfold its section in a single
    // click.
    connect(m_height.button, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_fold_height_clicked);
    // stateChanged is also emitted when the program ticks or clears the box, so loading values
    // runs this slot too. It is not emitted when the box already has the wanted state; widgets
    // that depend on the box cannot rely on it alone for their first setting.
    connect(f.checkBox_flat_depth, &QCheckBox::stateChanged, this,
            &VCarvePathWgt::on_checkBox_flat_depth_stateChanged);
    connect(m_tool.button, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_fold_tool_clicked);
    connect(f.pushButton, &QPushButton::clicked, this, &VCarvePathWgt::on_pushButton_clicked);
    connect(f.checkBox_use_clearance_tools, &QCheckBox::stateChanged, this,
            &VCarvePathWgt::on_checkBox_use_clearance_tools_stateChanged);
    connect(f.pushButton_add_tool, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_add_tool_clicked);
    connect(f.pushButton_delete, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_delete_clicked);
    connect(f.toolButton_move_up, &QToolButton::clicked, this,
            &VCarvePathWgt::on_toolButton_move_up_clicked);
    connect(f.toolButton_move_down, &QToolButton::clicked, this,
            &VCarvePathWgt::on_toolButton_move_down_clicked);
    connect(m_strategy.button, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_fold_direction_clicked);
    // The radio buttons are connected through clicked, which setChecked() does not emit. Code that
    // selects a strategy itself has to bring the dependent widgets in line on its own.
    connect(f.radioButton_offset, &QRadioButton::clicked, this,
            &VCarvePathWgt::on_radioButton_offset_clicked);
    connect(f.radioButton_parallel, &QRadioButton::clicked, this,
            &VCarvePathWgt::on_radioButton_parallel_clicked);
    connect(f.radioButton_conventional, &QRadioButton::clicked, this,
            &VCarvePathWgt::on_radioButton_conventional_clicked);
    connect(f.radioButton_climb, &QRadioButton::clicked, this,
            &VCarvePathWgt::on_radioButton_climb_clicked);
    connect(m_ramping.button, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_fold_ramping_clearn_clicked);
    connect(f.checkBox_ramping_clearn, &QCheckBox::stateChanged, this,
            &VCarvePathWgt::on_checkBox_ramping_clearn_stateChanged);
    connect(f.radioButton_fixed_clearn, &QRadioButton::clicked, this,
            &VCarvePathWgt::on_radioButton_fixed_clearn_clicked);
    connect(f.radioButton_auto_clearn, &QRadioButton::clicked, this,
            &VCarvePathWgt::on_radioButton_auto_clearn_clicked);
    connect(f.btnMainCalculate, &QPushButton::clicked, this,
            &VCarvePathWgt::on_btnMainCalculate_clicked);
    connect(f.pushButton_cancel, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_cancel_clicked);
    connect(f.escape, &QShortcut::activated, this, &VCarvePathWgt::on_pushButton_cancel_clicked);
    // A click on another row raises both tree signals, first the selection change and then the
    // click. Moving with the keyboard or changing the selection from code raises no click, so the
    // selection signal is the one that covers those cases.
    connect(m_tree, &QTreeWidget::itemClicked, this, &VCarvePathWgt::on_treeWidget_itemClicked);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this,
            &VCarvePathWgt::on_treeWidget_itemSelectionChanged);
    connect(m_clearTool.button, &QPushButton::clicked, this,
            &VCarvePathWgt::on_pushButton_fold_tool_clearn_clicked);
    // textChanged reports text set by the program as well as typing. That is why m_filling exists:
    // it must be true while these clearance fields are being filled, or showing one tool's values
    // would be taken for an edit of them.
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

// Writes every caption in the current language. It runs once at the end of buildForm() and again
// on each language change, and needs the complete set of widgets. Typed values, ticked boxes and
// list choices are left alone, so a switch of language in the middle of editing loses nothing.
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
    // The source text is the key of the translation, down to its full-width colon. Changing one
    // character makes tr() fall back to the untranslated text until the translation files follow.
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
    // Items are rewritten by index instead of being cleared and added again, which keeps the
    // current choice. With "Outside In" selected, index 1 stays current and only its wording
    // changes.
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
    // The same source texts as in the offset direction list. As both are looked up in the context
    // of this class, they share one translation; wording them differently would need a
    // disambiguation argument.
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
    // qAsConst keeps the range loop from detaching the implicitly shared list, which iterating
    // over a non-const one may do.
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

// Qt sends LanguageChange when a translator is installed or removed. The captions were set as
// plain strings and do not update by themselves, so they are all written again here.
void VCarvePathWgt::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The test of m_form covers an event that arrives while there is no form to translate.
    if (event->type() == QEvent::LanguageChange && m_form)
        retranslate();
}

// Restricts what can be typed into the numeric fields, using three validators shared by many
// fields. Needs the widgets of buildForm(). setValidator() does not take ownership, so the
// validators are children of the panel and live as long as it does; calling this again would add
// another set.
void VCarvePathWgt::installValidators()
{
    Form &f = *m_form;
    // An optional minus, any number of digits, a point and one to three decimals. "3.175", "-0.5"
    // and ".5" are acceptable, and a fourth decimal as in "3.1755" is refused at the keystroke.
    // "12" can be typed but counts as unfinished until a point and a decimal follow, so
    // hasAcceptableInput() is false for it. The validator matches the whole text, so the pattern
    // needs no anchors.
    auto *decimal = new QRegExpValidator(
        QRegExp(QStringLiteral("(-?[0-9]*[.][0-9]{1,3})"), Qt::CaseSensitive, QRegExp::RegExp),
        this);
    // Whole numbers from 1 to 99999 with no sign and no leading zero. "12000" passes, a sixth
    // digit is refused, and a 0 cannot be typed as the first character. An emptied field is
    // unfinished rather than invalid, so the user can clear it and start over.
    auto *rate = new QRegExpValidator(
        QRegExp(QStringLiteral("^[1-9][0-9]{0,4}$"), Qt::CaseSensitive, QRegExp::RegExp), this);
    // A positive whole number again, but without a limit on the number of digits.
    auto *toolNumber = new QRegExpValidator(
        QRegExp(QStringLiteral("^[1-9]\\d*$"), Qt::CaseSensitive, QRegExp::RegExp), this);
    for (QLineEdit *e :
         {f.lineEdit_start_depth, f.lineEdit_flat_depth, f.lineEdit_safeZ, f.lineEdit_startZ,
          f.lineEdit_startX, f.lineEdit_startY, f.lineEdit_step_down, f.lineEdit_step_down_clearn,
          f.lineEdit_step_over_clearn, f.lineEdit_offest, f.lineEdit_ramping_distance_clearn,
          f.lineEdit_fixed_clearn, f.lineEdit_ramping_z_clearn})
        e->setValidator(decimal);
    // Feed, plunge and spindle values of the carving tool and of the clearance tools follow the
    // same rule, so a value accepted in one section is accepted in the other.
    for (QLineEdit *e : {f.lineEdit_feedrate, f.lineEdit_plunge_feedrate, f.lineEdit_spindle_speed,
                         f.lineEdit_feedrate_clearn, f.lineEdit_plunge_feedrate_clearn,
                         f.lineEdit_spindle_speed_clearn})
        e->setValidator(rate);
    for (QLineEdit *e : {f.lineEdit_tool_number, f.lineEdit_tool_number_clearn})
        e->setValidator(toolNumber);
}
