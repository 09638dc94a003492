// The dialog's widgets and their texts.

#include "CutterLibWgt.h"

#include <widgets/CollapsingButtonRow.h>

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the dialog in three columns, the group tree, the tool and material tables and the tool
// information, and keeps the texts apart so that they can be set again in another language.
// buildForm creates the widgets and actions without texts and stores them in the member pointers.
// retranslate then uses those pointers without checking them, so it must run after buildForm. The
// column and row counts fixed in the first method are matched by position to the label lists in
// the second.
void CutterLibWgt::buildForm()
{
    setObjectName(QStringLiteral("CutterLibWgt"));
    resize(1116, 627);

    // The object name repeats the member name and the middle part of the matching on_..._triggered
    // slot, the pattern QMetaObject::connectSlotsByName looks for, so these names have to change
    // together. The dialog is the parent and deletes the action.
    auto makeAction = [this](const char *name, const char *icon) {
        auto *action = new QAction(QIcon(QString::fromLatin1(icon)), QString(), this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    action_new_tools = makeAction("action_new_tools", ":/images/Basic/btnAdd.svg");
    action_rename_tools = makeAction("action_rename_tools", ":/images/Basic/btnEdit.svg");
    action_copy_tools = makeAction("action_copy_tools", ":/images/Basic/btnDuplicate.svg");
    action_import_tools = makeAction("action_import_tools", ":/images/Basic/btnImport.svg");
    action_export_tools = makeAction("action_export_tools", ":/images/Basic/btnExport.svg");
    action_delete_tools = makeAction("action_delete_tools", ":/images/Basic/btnDelete.svg");
    action_new_tools_top = makeAction("action_new_tools_top", ":/images/CutterImg/newgroup.png");
    action_import_tools_top =
        makeAction("action_import_tools_top", ":/images/CutterImg/importgroup.png");
    action_export_all_tools = makeAction("action_export_all_tools", "");
    action_delete_all_tools = makeAction("action_delete_all_tools", "");

    auto *layout = new QHBoxLayout(this);
    auto *groupPanel = new QWidget(this);
    groupPanel->setObjectName(QStringLiteral("widgetToolGroup"));
    groupPanel->setMaximumWidth(300);
    auto *groupLayout = new QVBoxLayout(groupPanel);
    label_tool_magazine = new QLabel(groupPanel);
    label_tool_magazine->setObjectName(QStringLiteral("label_tool_magazine"));
    label_tool_magazine->setMinimumHeight(40);
    label_tool_magazine->setMaximumHeight(42);
    groupLayout->addWidget(label_tool_magazine);
    treeWidget = new QTreeWidget(groupPanel);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->setMinimumWidth(160);
    // The three columns must exist before the last two can be hidden. The view shows column 0
    // alone, while items can still carry values in columns 1 and 2.
    treeWidget->setColumnCount(3);
    treeWidget->setColumnHidden(1, true);
    treeWidget->setColumnHidden(2, true);
    treeWidget->setHeaderHidden(true);
    treeWidget->setIndentation(16);
    treeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeWidget->setDragDropMode(QAbstractItemView::NoDragDrop);
    treeWidget->setExpandsOnDoubleClick(false);
    // With this policy a right click emits customContextMenuRequested. The position it passes is
    // in the coordinates of the tree's viewport and has to be mapped to global ones before a menu
    // is shown there.
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    groupLayout->addWidget(treeWidget);
    auto *groupButtons = new QHBoxLayout;
    // Each call appends to the row, so the order of the calls below is the order on screen. The
    // row has no parent until addLayout, so the buttons are given groupPanel directly.
    auto makeToolButton = [groupPanel, groupButtons](const char *name, QAction *action) {
        auto *button = new QToolButton(groupPanel);
        button->setObjectName(QString::fromLatin1(name));
        // At least square; a button whose icon is missing grows to show its text.
        button->setMinimumSize(32, 32);
        button->setIconSize(QSize(16, 16));
        // The button takes its text, icon and tooltip from the action and follows later changes,
        // so retranslate sets them on the action alone. A click triggers the action, so a menu
        // entry with the same action shares its handler.
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        groupButtons->addWidget(button);
        return button;
    };
    btnBrdrNewGroup = makeToolButton("btnBrdrNewGroup", action_new_tools);
    btnBrdrCopyGroup = makeToolButton("btnBrdrCopyGroup", action_copy_tools);
    btnBrdrDeleteGroup = makeToolButton("btnBrdrDeleteGroup", action_delete_tools);
    btnBrdrExportGroup = makeToolButton("btnBrdrExportGroup", action_export_tools);
    btnBrdrImportGroup = makeToolButton("btnBrdrImportGroup", action_import_tools);
    groupLayout->addLayout(groupButtons);
    layout->addWidget(groupPanel);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    // A widget created with the splitter as parent is inserted at once, without addWidget. This
    // one comes first and is the left pane; widgetToolInfo, created later, is the right one.
    auto *operation = new QWidget(splitter);
    operation->setObjectName(QStringLiteral("widget_operation"));
    auto *operationLayout = new QVBoxLayout(operation);
    operationLayout->setSpacing(16);
    m_pToolButtonRow = new CollapsingButtonRow(operation);
    m_pToolButtonRow->setObjectName(QStringLiteral("toolButtonRow"));
    // Adds to m_pToolButtonRow, so the row must be created before the first call.
    auto makeButton = [this](const char *name, const char *icon) {
        auto *button = new QPushButton(QIcon(QString::fromLatin1(icon)), QString());
        button->setObjectName(QString::fromLatin1(name));
        // As wide as its text and icon: a fixed width cut longer translations.
        button->setMinimumHeight(32);
        button->setMaximumHeight(32);
        button->setIconSize(QSize(16, 16));
        m_pToolButtonRow->addButton(button);
        return button;
    };
    btnBrdrAddTool = makeButton("btnBrdrAddTool", ":/images/Basic/btnAdd.svg");
    btnBrdrEditTool = makeButton("btnBrdrEditTool", ":/images/Basic/btnEdit.svg");
    btnBrdrDuplicateTool = makeButton("btnBrdrDuplicateTool", ":/images/Basic/btnDuplicate.svg");
    btnBrdrCopyTool = makeButton("btnBrdrCopyTool", ":/images/Basic/btnCopy.svg");
    btnBrdrPasteTool = makeButton("btnBrdrPasteTool", ":/images/Basic/btnPaste.svg");
    btnBrdrDeleteTool = makeButton("btnBrdrDeleteTool", ":/images/Basic/btnDelete.svg");
    m_pToolButtonRow->addStretch();
    operationLayout->addWidget(m_pToolButtonRow);

    auto setUpTable = [](QTableWidget *table) {
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setFocusPolicy(Qt::NoFocus);
        table->setTabKeyNavigation(false);
        table->setShowGrid(false);
        table->verticalHeader()->hide();
        // Row heights can't be dragged, and rows added later take the default of 32 pixels set
        // below.
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(32);
    };
    tableWidget_tool = new QTableWidget(0, 5, operation);
    tableWidget_tool->setObjectName(QStringLiteral("tableWidget_tool"));
    setUpTable(tableWidget_tool);
    tableWidget_tool->setFrameShape(QFrame::NoFrame);
    // Columns follow their content but don't go under 90 pixels; the last one takes the width left
    // over, whatever its resize mode.
    tableWidget_tool->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tableWidget_tool->horizontalHeader()->setMinimumSectionSize(90);
    tableWidget_tool->horizontalHeader()->setStretchLastSection(true);
    // Stretch 2 here against 1 for the material table shares the free height about 2 to 1, for
    // example 300 and 150 of 450 pixels.
    operationLayout->addWidget(tableWidget_tool, 2);
    label_tool_materials = new QLabel(operation);
    label_tool_materials->setObjectName(QStringLiteral("label_tool_materials"));
    operationLayout->addWidget(label_tool_materials);
    tableWidget_material = new QTableWidget(0, 8, operation);
    tableWidget_material->setObjectName(QStringLiteral("tableWidget_material"));
    setUpTable(tableWidget_material);
    // Eight columns of 128 pixels make 1024, more than this pane gets at the starting width: 1116
    // less at least 160 for the tree and 230 for the information leaves at most 726. The table
    // then scrolls sideways.
    tableWidget_material->horizontalHeader()->setDefaultSectionSize(128);
    operationLayout->addWidget(tableWidget_material, 1);

    auto *info = new QWidget(splitter);
    info->setObjectName(QStringLiteral("widgetToolInfo"));
    // Dragging the splitter keeps this pane between 230 and 280 pixels or collapses it, which
    // QSplitter allows by default; further width goes to the tables.
    info->setMinimumWidth(230);
    info->setMaximumWidth(280);
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->setSpacing(16);
    label_tool_information = new QLabel(info);
    label_tool_information->setObjectName(QStringLiteral("label_tool_information"));
    infoLayout->addWidget(label_tool_information);
    label_tool = new QLabel(info);
    label_tool->setObjectName(QStringLiteral("label_tool"));
    // The height is reserved even while the label is empty, so the table below doesn't move when
    // the content changes.
    label_tool->setFixedHeight(280);
    label_tool->setMaximumWidth(300);
    label_tool->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_tool->setWordWrap(true);
    infoLayout->addWidget(label_tool);
    tableWidget_tool_infomation = new QTableWidget(7, 1, info);
    tableWidget_tool_infomation->setObjectName(QStringLiteral("tableWidget_tool_infomation"));
    tableWidget_tool_infomation->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget_tool_infomation->horizontalHeader()->hide();
    tableWidget_tool_infomation->verticalHeader()->setSectionResizeMode(
        QHeaderView::ResizeToContents);
    tableWidget_tool_infomation->verticalHeader()->setMinimumWidth(140);
    tableWidget_tool_infomation->horizontalHeader()->setStretchLastSection(true);
    infoLayout->addWidget(tableWidget_tool_infomation, 1);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    btnTxtMainChoose = new QPushButton(info);
    btnTxtMainChoose->setObjectName(QStringLiteral("btnTxtMainChoose"));
    btnTxtMainChoose->setMinimumSize(80, 32);
    // Starts disabled; setChooseButtonVisible shows and enables it for a chooser.
    btnTxtMainChoose->setEnabled(false);
    closeRow->addWidget(btnTxtMainChoose);
    pushButton_cancel = new QPushButton(info);
    pushButton_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    pushButton_cancel->setMinimumSize(80, 32);
    pushButton_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    closeRow->addWidget(pushButton_cancel);
    infoLayout->addLayout(closeRow);
    layout->addWidget(splitter, 1);

    btnBrdrCopyGroup->setEnabled(false);
    btnBrdrDeleteGroup->setEnabled(false);
    btnBrdrExportGroup->setEnabled(false);
    btnBrdrImportGroup->setEnabled(false);
}

// Fetches the texts through tr(), so they come from the translators installed at the time of the
// call. It replaces texts and adds no rows or widgets, so repeated calls pile nothing up.
void CutterLibWgt::retranslate()
{
    setWindowTitle(tr("Tool Library"));
    action_new_tools->setText(tr("New"));
    action_new_tools->setToolTip(tr("New"));
    action_rename_tools->setText(tr("Rename"));
    action_rename_tools->setToolTip(tr("Rename"));
    action_copy_tools->setText(tr("Duplicate Group"));
    action_copy_tools->setToolTip(tr("Duplicate Tool Group"));
    action_import_tools->setText(tr("Import"));
    action_import_tools->setToolTip(tr("Import"));
    action_export_tools->setText(tr("Export"));
    action_export_tools->setToolTip(tr("Export"));
    action_delete_tools->setText(tr("Delete Group"));
    action_delete_tools->setToolTip(tr("Delete Tool Group"));
    action_new_tools_top->setText(tr("New"));
    action_new_tools_top->setToolTip(tr("New"));
    action_import_tools_top->setText(tr("Import"));
    action_import_tools_top->setToolTip(tr("Import"));
    action_export_all_tools->setText(tr("Export All"));
    action_export_all_tools->setToolTip(tr("Export All"));
    action_delete_all_tools->setText(tr("Delete All"));
    action_delete_all_tools->setToolTip(tr("Delete All"));
    label_tool_magazine->setText(tr("Tool Group"));
    // One label names column 0 and leaves the column count at three. The header is hidden, so the
    // label isn't seen in the window.
    treeWidget->setHeaderLabels({tr("Group")});
    // The array is built anew on each call so that tr() runs again; a static one would keep the
    // language of the first call.
    const struct
    {
        QPushButton *button;
        QString text;
        QString tip;
    } buttons[] = {
        {btnBrdrAddTool, tr("Add"), tr("Add Tool")},
        {btnBrdrEditTool, tr("Edit"), tr("Edit Tool")},
        {btnBrdrDuplicateTool, tr("Duplicate"), tr("Duplicate Tool")},
        {btnBrdrCopyTool, tr("Copy"), tr("Copy Tool")},
        {btnBrdrPasteTool, tr("Paste"), tr("Paste Tool")},
        {btnBrdrDeleteTool, tr("Delete"), tr("Delete Tool")},
    };
    for (const auto &b : buttons) {
        // The text goes through the row, not straight to the button, because the row switches
        // between texts and bare icons. The tooltip is set on the button itself and still names it
        // when only the icon shows.
        m_pToolButtonRow->setButtonText(b.button, b.text);
        b.button->setToolTip(b.tip);
    }
    // Labels are assigned by position, and QTableWidget ignores those beyond its column count. A
    // sixth column needs the 5 in buildForm raised as well as a label here.
    tableWidget_tool->setHorizontalHeaderLabels(
        {tr("Name"), tr("Number"), tr("Type"), tr("Diameter(DC)"), tr("Tool Group")});
    label_tool_materials->setText(tr("Tool Properties:"));
    tableWidget_material->setHorizontalHeaderLabels(
        {tr("Material"), tr("Spindle Speed"), tr("FeedRate"), tr("Plunge Rate"), tr("Step Down"),
         tr("Step Over"), tr("Step Over Percent"), tr("Coolant")});
    label_tool_information->setText(tr("Tool Information"));
    // Captions for rows 0 to 6 of the single-column table: Name is row 0 and Diameter(DC) row 6.
    // Code that fills values by row number depends on this order.
    tableWidget_tool_infomation->setVerticalHeaderLabels(
        {tr("Name"), tr("Number"), tr("Type"), tr("Handle Diameter(DS)"),
         tr("Shoulder Length(LS)"), tr("Flute Length(LC)"), tr("Diameter(DC)")});
    btnTxtMainChoose->setText(tr("Select"));
    pushButton_cancel->setText(tr("Close"));
}
