#include "CutterLibWgt.h"

#include "CutterEditDlg.h"
#include "internal/Log.h"
#include "internal/Resources.h"
#include "internal/ToolPictures.h"

#include <library/ExchangeFile.h>
#include <library/LibraryDatabase.h>
#include <library/LibraryListsReload.h>
#include <library/Journal.h>
#include <library/ToolStore.h>

#include <project/LibraryLists.h>
#include <project/ProjectManager.h>

#include <widgets/MyMessageBox.h>

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QSaveFile>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The two process-wide group lists; every reader sees the same ones.
QList<ToolGroup> &officialList()
{
    static QList<ToolGroup> list;
    return list;
}

QList<ToolGroup> &customList()
{
    static QList<ToolGroup> list;
    return list;
}

QString projectMaterialId()
{
    return ProjectManager::instance()->projectData().stStockInfo.materialobj.materialId;
}

QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Drops entries whose material left the catalogue and renames the others.
void refreshToolMaterials(const QHash<QString, QString> &names, Tool &tool)
{
    QList<CutterProperties> kept;
    for (CutterProperties entry : tool.getMaterialParams()) {
        const auto it = names.constFind(entry.materialId);
        if (it == names.constEnd())
            continue;
        entry.materialSubcategoryName = it.value();
        kept.append(entry);
    }
    tool.setMaterialParams(kept);
    const QString selected = tool.getMaterialPropertyId();
    if (selected.isEmpty())
        return;
    for (const CutterProperties &entry : kept) {
        if (entry.propertiesId == selected) {
            tool.setMaterialName(entry.materialSubcategoryName);
            return;
        }
    }
    tool.setMaterialPropertyId(QString());
    tool.setMaterialName(QString());
}

} // namespace

CutterLibWgt *CutterLibWgt::instance()
{
    // Parentless top-level dialog: QApplication deletes it with the other windows at exit.
    static CutterLibWgt *const dialog = new CutterLibWgt();
    return dialog;
}

CutterLibWgt::CutterLibWgt(QWidget *parent) : QDialog(parent)
{
    // The tool pictures and the top-level group icons live in this area's resources.
    registerLibraryUiResources();
    buildForm();
    retranslate();
    QMetaObject::connectSlotsByName(this);
    disableToolButtons();
    btnTxtMainChoose->hide();
    m_prompt = [](QWidget *owner, const QString &title, const QString &text) {
        MyMessageBox::informationButtons(owner, title, text, QMessageBox::Ok);
    };
    m_warning = [](QWidget *owner, const QString &title, const QString &text) {
        MyMessageBox::warning(owner, title, text, QMessageBox::Ok, QMessageBox::Ok);
    };
    m_confirm = [](const QString &title, const QString &text) {
        MyMessageBox box(MyMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                         nullptr, Qt::MSWindowsFixedSizeDialogHint);
        return box.exec() == QMessageBox::Yes;
    };
    m_askSaveFile = [this](const QString &caption, const QString &) {
        return QFileDialog::getSaveFileName(this, caption, QString(),
                                            tr("toolslibrary File(*.tlslibrary)"));
    };
    m_askOpenFile = [this](const QString &caption, const QString &) {
        return QFileDialog::getOpenFileName(this, caption, QString(),
                                            tr("toolslibrary File(*.tlslibrary);;All files (*.*)"));
    };
    m_askText = [this](const QString &caption, const QString &preset) {
        return QInputDialog::getText(this, caption, tr("please input new name"), QLineEdit::Normal,
                                     preset);
    };
    m_editTool = [](Tool &tool) {
        CutterEditDlg dialog;
        dialog.setTool(&tool);
        return dialog.exec() == QDialog::Accepted && dialog.getTool();
    };
    m_showMenu = [](QMenu *menu) { menu->exec(QCursor::pos()); };
    reloadGroups();
}

CutterLibWgt::~CutterLibWgt() = default;

void CutterLibWgt::buildForm()
{
    setObjectName(QStringLiteral("CutterLibWgt"));
    resize(1116, 627);
    setMinimumSize(1000, 500);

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
    treeWidget->setMinimumWidth(210);
    treeWidget->setColumnCount(3);
    treeWidget->setColumnHidden(1, true);
    treeWidget->setColumnHidden(2, true);
    treeWidget->setHeaderHidden(true);
    treeWidget->setIndentation(16);
    treeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeWidget->setDragDropMode(QAbstractItemView::NoDragDrop);
    treeWidget->setExpandsOnDoubleClick(false);
    treeWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    groupLayout->addWidget(treeWidget);
    auto *groupButtons = new QHBoxLayout;
    auto makeToolButton = [groupPanel, groupButtons](const char *name, QAction *action) {
        auto *button = new QToolButton(groupPanel);
        button->setObjectName(QString::fromLatin1(name));
        button->setFixedSize(32, 32);
        button->setIconSize(QSize(16, 16));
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
    auto *operation = new QWidget(splitter);
    operation->setObjectName(QStringLiteral("widget_operation"));
    operation->setMinimumWidth(500);
    auto *operationLayout = new QVBoxLayout(operation);
    operationLayout->setSpacing(16);
    auto *toolButtons = new QHBoxLayout;
    auto makeButton = [operation, toolButtons](const char *name, const char *icon) {
        auto *button = new QPushButton(QIcon(QString::fromLatin1(icon)), QString(), operation);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(60, 32);
        button->setMaximumSize(150, 32);
        button->setIconSize(QSize(16, 16));
        toolButtons->addWidget(button);
        return button;
    };
    btnBrdrAddTool = makeButton("btnBrdrAddTool", ":/images/Basic/btnAdd.svg");
    btnBrdrEditTool = makeButton("btnBrdrEditTool", ":/images/Basic/btnEdit.svg");
    btnBrdrDuplicateTool = makeButton("btnBrdrDuplicateTool", ":/images/Basic/btnDuplicate.svg");
    btnBrdrCopyTool = makeButton("btnBrdrCopyTool", ":/images/Basic/btnCopy.svg");
    btnBrdrPasteTool = makeButton("btnBrdrPasteTool", ":/images/Basic/btnPaste.svg");
    btnBrdrDeleteTool = makeButton("btnBrdrDeleteTool", ":/images/Basic/btnDelete.svg");
    toolButtons->addStretch(1);
    operationLayout->addLayout(toolButtons);

    auto setUpTable = [](QTableWidget *table) {
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setFocusPolicy(Qt::NoFocus);
        table->setTabKeyNavigation(false);
        table->setShowGrid(false);
        table->verticalHeader()->hide();
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(32);
    };
    tableWidget_tool = new QTableWidget(0, 5, operation);
    tableWidget_tool->setObjectName(QStringLiteral("tableWidget_tool"));
    setUpTable(tableWidget_tool);
    tableWidget_tool->setFrameShape(QFrame::NoFrame);
    tableWidget_tool->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tableWidget_tool->horizontalHeader()->setMinimumSectionSize(90);
    tableWidget_tool->horizontalHeader()->setStretchLastSection(true);
    operationLayout->addWidget(tableWidget_tool, 2);
    label_tool_materials = new QLabel(operation);
    label_tool_materials->setObjectName(QStringLiteral("label_tool_materials"));
    operationLayout->addWidget(label_tool_materials);
    tableWidget_material = new QTableWidget(0, 8, operation);
    tableWidget_material->setObjectName(QStringLiteral("tableWidget_material"));
    setUpTable(tableWidget_material);
    tableWidget_material->horizontalHeader()->setDefaultSectionSize(128);
    operationLayout->addWidget(tableWidget_material, 1);

    auto *info = new QWidget(splitter);
    info->setObjectName(QStringLiteral("widgetToolInfo"));
    info->setMinimumWidth(230);
    info->setMaximumWidth(280);
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->setSpacing(16);
    label_tool_information = new QLabel(info);
    label_tool_information->setObjectName(QStringLiteral("label_tool_information"));
    infoLayout->addWidget(label_tool_information);
    label_tool = new QLabel(info);
    label_tool->setObjectName(QStringLiteral("label_tool"));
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
    treeWidget->setHeaderLabels({tr("Group")});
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
        b.button->setText(b.text);
        b.button->setToolTip(b.tip);
    }
    tableWidget_tool->setHorizontalHeaderLabels(
        {tr("Name"), tr("Number"), tr("Type"), tr("Diameter(DC)"), tr("Tool Group")});
    label_tool_materials->setText(tr("Tool Properties："));
    tableWidget_material->setHorizontalHeaderLabels(
        {tr("Material"), tr("Spindle Speed"), tr("FeedRate"), tr("Plunge Rate"), tr("Step Down"),
         tr("Step Over"), tr("Step Over Percent"), tr("Coolant")});
    label_tool_information->setText(tr("Tool Information"));
    tableWidget_tool_infomation->setVerticalHeaderLabels(
        {tr("Name"), tr("Number"), tr("Type"), tr("Handle Diameter(DS)"),
         tr("Shoulder Length(LS)"), tr("Flute Length(LC)"), tr("Diameter(DC)")});
    btnTxtMainChoose->setText(tr("Select"));
    pushButton_cancel->setText(tr("Close"));
}

void CutterLibWgt::setChooseButtonVisible(bool visible)
{
    btnTxtMainChoose->setVisible(visible);
    btnTxtMainChoose->setEnabled(visible);
}

void CutterLibWgt::reloadGroups()
{
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (LibraryDatabase::open(db))
        ToolStore::loadGroupLists(db, officialList(), customList());
    db.close();
    buildGroupTree();
}

QList<ToolGroup> CutterLibWgt::officialGroups() const
{
    return officialList();
}

QList<ToolGroup> CutterLibWgt::customGroups() const
{
    return customList();
}

bool CutterLibWgt::loadToolById(const QString &toolId, Tool &tool)
{
    const QString material = projectMaterialId();
    Tool found;
    if (ToolStore::findInGroups(officialList(), customList(), toolId, found)) {
        applyLibraryToolDefaults(found, material);
        tool = found;
        return true;
    }
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return false;
    const bool ok = ToolStore::loadToolFromDatabase(db, toolId, tool, material);
    db.close();
    return ok;
}

QList<Tool> CutterLibWgt::toolsByDiameters(const QList<double> &diameters,
                                           const QString &materialId)
{
    return ToolStore::toolsByDiameters(officialList(), customList(), diameters, materialId,
                                       projectMaterialId());
}

QTreeWidgetItem *CutterLibWgt::addGroupItem(QTreeWidgetItem *parent, const ToolGroup &group)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, group.getName());
    item->setText(1, group.getId());
    item->setText(2, group.getParentId());
    return item;
}

void CutterLibWgt::placeGroups(QTreeWidgetItem *rootItem, const QList<ToolGroup> &groups)
{
    // Place groups until a pass adds none, so a subgroup whose parent row
    // comes later still finds its parent.
    QList<ToolGroup> pending = groups;
    bool placed = true;
    while (placed && !pending.isEmpty()) {
        placed = false;
        for (int i = 0; i < pending.size();) {
            const ToolGroup &group = pending.at(i);
            QTreeWidgetItem *parent = group.getParentId().isEmpty()
                                          ? rootItem
                                          : findGroupItem(rootItem, group.getParentId());
            if (parent == rootItem && !group.getParentId().isEmpty())
                parent = nullptr;
            if (parent) {
                addGroupItem(parent, group);
                pending.removeAt(i);
                placed = true;
            } else {
                ++i;
            }
        }
    }
}

void CutterLibWgt::buildGroupTree()
{
    if (m_allForm) {
        buildAllTree();
        return;
    }
    QSignalBlocker blocker(treeWidget);
    treeWidget->clear();
    const QList<ToolGroup> *lists[] = {&officialList(), &customList()};
    const QString titles[] = {tr("Fenrik Tools"), tr("Custom Tools")};
    for (int root = 0; root < 2; ++root) {
        auto *rootItem = new QTreeWidgetItem(treeWidget);
        rootItem->setText(0, titles[root]);
        placeGroups(rootItem, *lists[root]);
    }
    treeWidget->expandAll();
    blocker.unblock();
    treeWidget->setCurrentItem(treeWidget->topLevelItem(0));
    on_treeWidget_itemSelectionChanged();
}

void CutterLibWgt::buildAllTree()
{
    QSignalBlocker blocker(treeWidget);
    treeWidget->clear();
    auto *rootItem = new QTreeWidgetItem(treeWidget);
    rootItem->setText(0, tr("All"));
    placeGroups(rootItem, officialList());
    treeWidget->expandAll();
    blocker.unblock();
    treeWidget->setCurrentItem(rootItem);
    on_treeWidget_itemSelectionChanged();
}

void CutterLibWgt::receiveData(const QString &)
{
    // The "All" form stays for the rest of the process, reloads included.
    m_allForm = true;
    buildAllTree();
    disableToolButtons();
    label_tool->clear();
}

QTreeWidgetItem *CutterLibWgt::findGroupItem(QTreeWidgetItem *start, const QString &groupId)
{
    if (!start)
        return nullptr;
    if (start->text(1) == groupId && !groupId.isEmpty())
        return start;
    for (int i = 0; i < start->childCount(); ++i) {
        if (QTreeWidgetItem *found = findGroupItem(start->child(i), groupId))
            return found;
    }
    return nullptr;
}

int CutterLibWgt::rootIndexOf(QTreeWidgetItem *item) const
{
    while (item && item->parent())
        item = item->parent();
    return item ? treeWidget->indexOfTopLevelItem(item) : -1;
}

void CutterLibWgt::setGroupButtons(QTreeWidgetItem *current, int root)
{
    const bool custom = current && root == 1;
    btnBrdrNewGroup->setEnabled(custom);
    btnBrdrExportGroup->setEnabled(custom);
    btnBrdrImportGroup->setEnabled(custom);
    btnBrdrCopyGroup->setEnabled(custom && current->parent());
    btnBrdrDeleteGroup->setEnabled(custom && current->parent());
}

void CutterLibWgt::on_treeWidget_itemSelectionChanged()
{
    QTreeWidgetItem *current = treeWidget->currentItem();
    m_currentRoot = rootIndexOf(current);
    setGroupButtons(current, m_currentRoot);
    {
        const QSignalBlocker toolBlocker(tableWidget_tool);
        tableWidget_tool->setRowCount(0);
    }
    tableWidget_material->setRowCount(0);
    m_displayedTools.clear();
    if (!current) {
        disableToolButtons();
        btnBrdrPasteTool->setEnabled(false);
        return;
    }
    fillToolTable(current, m_currentRoot);
    updateToolButtons();
}

void CutterLibWgt::on_treeWidget_itemClicked(QTreeWidgetItem *, int)
{
    setGroupButtons(treeWidget->currentItem(), rootIndexOf(treeWidget->currentItem()));
    updateToolButtons();
}

void CutterLibWgt::fillToolTable(QTreeWidgetItem *item, int kind)
{
    if (kind != 0 && kind != 1)
        return;
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (LibraryDatabase::open(db)) {
        const QList<Tool> tools = ToolStore::toolsOfGroup(db, item->text(1), kind == 1);
        db.close();
        const QSignalBlocker blocker(tableWidget_tool);
        for (const Tool &tool : tools)
            appendToolRow(tool, item->text(0));
    }
    for (int i = 0; i < item->childCount(); ++i)
        fillToolTable(item->child(i), kind);
}

void CutterLibWgt::appendToolRow(const Tool &tool, const QString &groupName)
{
    const int row = tableWidget_tool->rowCount();
    tableWidget_tool->insertRow(row);
    auto *name = new QTableWidgetItem(tool.getToolName());
    name->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tableWidget_tool->setItem(row, 0, name);
    tableWidget_tool->setItem(row, 1, centredItem(QString::number(tool.getToolNumber())));
    tableWidget_tool->setItem(row, 2,
                              centredItem(toolTypeName(QString::number(tool.getToolType()))));
    tableWidget_tool->setItem(row, 3, centredItem(numberText(tool.getDiameter())));
    tableWidget_tool->setItem(row, 4, centredItem(groupName));
    m_displayedTools.append(tool);
}

void CutterLibWgt::fillMaterialTable(const Tool &tool)
{
    tableWidget_material->setRowCount(0);
    for (const CutterProperties &entry : tool.getMaterialParams()) {
        const int row = tableWidget_material->rowCount();
        tableWidget_material->insertRow(row);
        auto *material = centredItem(entry.materialSubcategoryName);
        material->setData(Qt::UserRole, entry.propertiesId);
        tableWidget_material->setItem(row, 0, material);
        tableWidget_material->setItem(row, 1, centredItem(QString::number(entry.spindleSpeed)));
        tableWidget_material->setItem(row, 2, centredItem(QString::number(entry.feedRate)));
        tableWidget_material->setItem(row, 3, centredItem(QString::number(entry.plungeFeedRate)));
        tableWidget_material->setItem(row, 4, centredItem(numberText(entry.stepDown)));
        tableWidget_material->setItem(row, 5, centredItem(numberText(entry.stepOver)));
        tableWidget_material->setItem(row, 6, centredItem(numberText(entry.stepOverPercent)));
        tableWidget_material->setItem(row, 7, centredItem(coolantName(entry.coolant)));
    }
}

void CutterLibWgt::on_tableWidget_tool_itemSelectionChanged()
{
    updateToolButtons();
    if (tableWidget_tool->selectedItems().isEmpty()) {
        label_tool->setText(QString());
        label_tool->setStyleSheet(QString());
        tableWidget_tool_infomation->removeColumn(0);
        return;
    }
    const int row = tableWidget_tool->currentRow();
    if (row < 0 || row >= m_displayedTools.size())
        return;
    const Tool &tool = m_displayedTools.at(row);
    fillMaterialTable(tool);
    showToolInfo(tool);
}

void CutterLibWgt::updateToolButtons()
{
    const bool custom = rootIndexOf(treeWidget->currentItem()) == 1;
    const int row = tableWidget_tool->currentRow();
    const bool selected = row >= 0 && row < m_displayedTools.size() &&
                          !tableWidget_tool->selectedItems().isEmpty();
    btnBrdrAddTool->setEnabled(custom);
    btnBrdrPasteTool->setEnabled(custom && m_clipboardFull);
    btnBrdrEditTool->setEnabled(custom && selected);
    btnBrdrDuplicateTool->setEnabled(custom && selected);
    btnBrdrDeleteTool->setEnabled(custom && selected);
    btnBrdrCopyTool->setEnabled(selected);
}

void CutterLibWgt::disableToolButtons()
{
    btnBrdrAddTool->setEnabled(false);
    btnBrdrEditTool->setEnabled(false);
    btnBrdrDeleteTool->setEnabled(false);
    btnBrdrDuplicateTool->setEnabled(false);
    btnBrdrCopyTool->setEnabled(false);
    btnBrdrPasteTool->setEnabled(m_clipboardFull);
}

QString CutterLibWgt::toolTypeName(const QString &type)
{
    static const char *const names[] = {
        QT_TR_NOOP("Ball Nose"), QT_TR_NOOP("Flat End"),  QT_TR_NOOP("V-Bit"),
        QT_TR_NOOP("Engraving"), QT_TR_NOOP("Bull Nose"), QT_TR_NOOP("Drill"),
        QT_TR_NOOP("Thread"),    QT_TR_NOOP("Tapered Ball Nose"),
    };
    bool ok = false;
    const int index = type.toInt(&ok);
    if (!ok || index < 0 || index > 7 || QString::number(index) != type)
        return tr("none");
    return tr(names[index]);
}

QString CutterLibWgt::coolantName(int coolant)
{
    return coolant == 1 ? tr("Air Cooling") : tr("No Cooling");
}

void CutterLibWgt::showToolInfo(Tool tool)
{
    const int type = tool.getToolType();
    if (type >= 0 && type <= 7)
        label_tool->setStyleSheet(toolPictureStyleSheet(type));
    while (tableWidget_tool_infomation->columnCount() > 0)
        tableWidget_tool_infomation->removeColumn(0);
    tableWidget_tool_infomation->insertColumn(0);

    QStringList headers{tr("Name"),
                        tr("Number"),
                        tr("Type"),
                        tr("Handle Diameter(DS)"),
                        tr("Shoulder Length(LS)"),
                        tr("Flute Length(LC)"),
                        tr("Diameter(DC)")};
    QStringList values{tool.getToolName(),
                       QString::number(tool.getToolNumber()),
                       toolTypeName(QString::number(type)),
                       numberText(tool.getHandleDiameter()),
                       numberText(tool.getShoulderLength()),
                       numberText(tool.getFluteLength()),
                       numberText(tool.getDiameter())};
    auto extra = [&](const QString &header, double value) {
        headers.append(header);
        values.append(numberText(value));
    };
    switch (type) {
    case 2:
        extra(tr("Angle(TI)"), tool.getAngle());
        break;
    case 3:
        extra(tr("Tip Diameter(D1)"), tool.getTipDiameter());
        extra(tr("Half Angle(AN)"), tool.getHalfAngle());
        break;
    case 4:
    case 7:
        extra(tr("Corner Radius(CR)"), tool.getCornerRadius());
        break;
    case 5:
        extra(tr("Half Angle(AN)"), tool.getHalfAngle());
        break;
    case 6:
        extra(tr("Thread threadSpecification(TH)"), tool.getThreadSpecification());
        extra(tr("Pitch(PI)"), tool.getPitch());
        extra(tr("Thread Angle(TA)"), tool.getThreadAngle());
        extra(tr("Drill Diameter"), tool.getDrillDiameter());
        break;
    default:
        break;
    }
    tableWidget_tool_infomation->setRowCount(values.size());
    tableWidget_tool_infomation->setVerticalHeaderLabels(headers);
    for (int row = 0; row < values.size(); ++row) {
        auto *item = new QTableWidgetItem(values.at(row));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        tableWidget_tool_infomation->setItem(row, 0, item);
    }
    tableWidget_tool_infomation->horizontalHeader()->setStretchLastSection(true);
}

std::optional<CutterProperties> CutterLibWgt::selectedEntry(const Tool &tool) const
{
    const int row = tableWidget_material->currentRow();
    QTableWidgetItem *item = row >= 0 ? tableWidget_material->item(row, 0) : nullptr;
    if (!item)
        return std::nullopt;
    // By id, not by row: the table and the list need not share an order.
    const QString id = item->data(Qt::UserRole).toString();
    for (const CutterProperties &entry : tool.getMaterialParams()) {
        if (entry.propertiesId == id)
            return entry;
    }
    return std::nullopt;
}

void CutterLibWgt::on_btnTxtMainChoose_clicked()
{
    const int row = tableWidget_tool->currentRow();
    const bool haveRows = !tableWidget_tool->selectedItems().isEmpty() &&
                          !tableWidget_material->selectedItems().isEmpty() && row >= 0 &&
                          row < m_displayedTools.size();
    const std::optional<CutterProperties> entry =
        haveRows ? selectedEntry(m_displayedTools.at(row)) : std::nullopt;
    if (!entry) {
        m_prompt(this, tr("Prompt"), tr("Please select the tool and tool attributes"));
        return;
    }
    Tool chosen = m_displayedTools.at(row);
    chosen.setFeedrate(entry->feedRate);
    chosen.setPlungeFeedrate(entry->plungeFeedRate);
    chosen.setSpindleSpeed(entry->spindleSpeed);
    chosen.setStepDown(entry->stepDown);
    chosen.setStepOver(entry->stepOverPercent);
    chosen.setStepOverMM(entry->stepOver);
    chosen.setCoolant(entry->coolant);
    chosen.setMaterialName(entry->materialSubcategoryName);
    chosen.setMaterialPropertyId(entry->propertiesId);
    m_chosen = true;
    m_chosenTool = chosen;

    m_matchingTools.clear();
    const ProjectData &project = ProjectManager::instance()->projectData();
    const QString material = projectMaterialId();
    for (const Tool &tool : qAsConst(m_displayedTools)) {
        const bool fits = std::any_of(
            project.lstClamDiameter.begin(), project.lstClamDiameter.end(),
            [&](double d) { return std::fabs(tool.getHandleDiameter() - d) < 1e-6; });
        if (!fits)
            continue;
        const QList<CutterProperties> params = tool.getMaterialParams();
        if (std::any_of(params.begin(), params.end(),
                        [&](const CutterProperties &p) { return p.materialId == material; }))
            m_matchingTools.append(tool);
    }
    accept();
}

void CutterLibWgt::on_pushButton_cancel_clicked()
{
    m_chosen = false;
    reject();
}

void CutterLibWgt::on_btnBrdrCopyTool_clicked()
{
    const int row = tableWidget_tool->currentRow();
    if (row < 0 || row >= m_displayedTools.size())
        return;
    m_clipboardTool = m_displayedTools.at(row);
    m_clipboardFull = true;
    updateToolButtons();
}

bool CutterLibWgt::addCustomTool(const Tool &tool)
{
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return false;
    const bool stored = ToolStore::insertCustomTool(db, tool);
    db.close();
    // The screen and the lists follow the file, not the other way round.
    if (!stored)
        return false;
    QTreeWidgetItem *current = treeWidget->currentItem();
    appendToolRow(tool, current ? current->text(0) : QString());
    fillMaterialTable(tool);
    for (ToolGroup &group : customList()) {
        if (!tool.getGroupId().isEmpty() && group.getId() == tool.getGroupId()) {
            QList<Tool> tools = group.getTools();
            tools.append(tool);
            group.setTools(tools);
            break;
        }
    }
    m_changed = true;
    return true;
}

void CutterLibWgt::on_btnBrdrDuplicateTool_clicked()
{
    QTreeWidgetItem *current = treeWidget->currentItem();
    const int row = tableWidget_tool->currentRow();
    if (!current || row < 0 || row >= m_displayedTools.size())
        return;
    Tool tool = ToolStore::cloneTool(m_displayedTools.at(row));
    tool.setGroupId(current->text(1));
    addCustomTool(tool);
}

void CutterLibWgt::on_btnBrdrPasteTool_clicked()
{
    QTreeWidgetItem *current = treeWidget->currentItem();
    if (!current || rootIndexOf(current) != 1 || !m_clipboardFull)
        return;
    Tool tool = ToolStore::cloneTool(m_clipboardTool);
    tool.setGroupId(current->text(1));
    if (!addCustomTool(tool))
        return;
    // One Copy serves one Paste.
    m_clipboardFull = false;
    btnBrdrPasteTool->setEnabled(false);
}

void CutterLibWgt::on_btnBrdrDeleteTool_clicked()
{
    if (!m_confirm(tr("CONFIRM"), tr("Are you sure you want to delete the corresponding tool and "
                                     "its corresponding machining attributes?")))
        return;
    const int row = tableWidget_tool->currentRow();
    if (row < 0 || row >= m_displayedTools.size())
        return;
    const Tool tool = m_displayedTools.at(row);
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool deleted = ToolStore::deleteCustomTool(db, tool.getId());
    db.close();
    if (!deleted)
        return;
    m_changed = true;
    tableWidget_material->setRowCount(0);
    m_displayedTools.removeAt(row);
    tableWidget_tool->removeRow(row);
    for (ToolGroup &group : customList()) {
        if (group.getId() != tool.getGroupId())
            continue;
        QList<Tool> tools = group.getTools();
        for (int i = 0; i < tools.size(); ++i) {
            if (tools.at(i).getId() == tool.getId()) {
                tools.removeAt(i);
                break;
            }
        }
        group.setTools(tools);
        break;
    }
    updateToolButtons();
}

void CutterLibWgt::selectTool(const QString &toolId, const QString &materialPropertyId)
{
    auto fallBack = [this] { treeWidget->setCurrentItem(treeWidget->topLevelItem(0)); };
    if (toolId.isEmpty()) {
        fallBack();
        return;
    }
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db)) {
        fallBack();
        return;
    }
    const char *const tables[] = {ToolStore::kOfficialToolTable, ToolStore::kCustomToolTable};
    int rootIndex = -1;
    QString groupId;
    for (int i = 0; i < 2 && rootIndex < 0; ++i) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT groupId FROM %1 WHERE cutterId = :id")
                          .arg(QLatin1String(tables[i])));
        query.bindValue(QStringLiteral(":id"), toolId);
        if (!query.exec()) {
            qCDebug(lcLibraryUi).noquote().nospace()
                << "Error: Failed to query tool group." << query.lastError().text();
            continue;
        }
        if (query.next()) {
            groupId = query.value(0).toString();
            rootIndex = i;
        }
    }
    db.close();
    if (rootIndex < 0) {
        fallBack();
        return;
    }
    QTreeWidgetItem *item = treeWidget->topLevelItem(rootIndex);
    if (!groupId.isEmpty())
        item = findGroupItem(item, groupId);
    if (!item) {
        fallBack();
        return;
    }
    for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    if (treeWidget->currentItem() == item)
        on_treeWidget_itemSelectionChanged();
    else
        treeWidget->setCurrentItem(item);
    treeWidget->scrollToItem(item);

    for (int row = 0; row < m_displayedTools.size(); ++row) {
        if (m_displayedTools.at(row).getId() != toolId)
            continue;
        tableWidget_tool->selectRow(row);
        tableWidget_tool->scrollToItem(tableWidget_tool->item(row, 0));
        if (materialPropertyId.isEmpty())
            return;
        for (int m = 0; m < tableWidget_material->rowCount(); ++m) {
            QTableWidgetItem *cell = tableWidget_material->item(m, 0);
            if (cell && cell->data(Qt::UserRole).toString() == materialPropertyId) {
                tableWidget_material->selectRow(m);
                tableWidget_material->scrollToItem(cell);
                return;
            }
        }
        return;
    }
}

void CutterLibWgt::refreshMaterialNames()
{
    QHash<QString, QString> names;
    for (const MaterialObject &material : LibraryLists::instance().materials)
        names.insert(material.materialId, material.materialSubcategoryName);
    for (QList<ToolGroup> *list : {&officialList(), &customList()}) {
        for (ToolGroup &group : *list) {
            QList<Tool> tools = group.getTools();
            for (Tool &tool : tools)
                refreshToolMaterials(names, tool);
            group.setTools(tools);
        }
    }
    for (Tool &tool : m_displayedTools)
        refreshToolMaterials(names, tool);
    for (Tool &tool : m_matchingTools)
        refreshToolMaterials(names, tool);
    refreshToolMaterials(names, m_clipboardTool);
    refreshToolMaterials(names, m_chosenTool);
    tableWidget_material->setRowCount(0);
    on_tableWidget_tool_itemSelectionChanged();
}

void CutterLibWgt::done(int result)
{
    // Every way out (close control, Close, Esc, Select) reports a changed library.
    if (m_changed) {
        m_changed = false;
        emit sigDataBaseChanged();
    }
    QDialog::done(result);
}

void CutterLibWgt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    updateToolButtons();
}

void CutterLibWgt::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void CutterLibWgt::warn(const QString &text)
{
    m_warning(this, tr("error"), text);
}

QTreeWidgetItem *CutterLibWgt::currentCustomItem() const
{
    QTreeWidgetItem *item = treeWidget->currentItem();
    return item && rootIndexOf(item) == 1 ? item : nullptr;
}

void CutterLibWgt::collectSubtree(QTreeWidgetItem *item,
                                  QList<ExchangeStore::GroupRef> &out) const
{
    out.append({item->text(1), item->text(0), item->text(2)});
    for (int i = 0; i < item->childCount(); ++i)
        collectSubtree(item->child(i), out);
}

void CutterLibWgt::reloadAndSelect(const QString &groupId)
{
    // Lists and tree are rebuilt from the file, so lookups see what the file holds.
    reloadGroups();
    QTreeWidgetItem *item = groupId.isEmpty() ? treeWidget->topLevelItem(1)
                                              : findGroupItem(treeWidget->topLevelItem(1), groupId);
    if (item)
        treeWidget->setCurrentItem(item);
}

void CutterLibWgt::on_action_new_tools_triggered()
{
    QTreeWidgetItem *parent = currentCustomItem();
    if (!parent)
        return;
    const QString id = Journal::newLibraryId();
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool stored = ToolStore::insertCustomGroup(db, id, tr("New Group"), parent->text(1));
    db.close();
    if (!stored)
        return;
    m_changed = true;
    reloadAndSelect(id);
}

void CutterLibWgt::on_action_new_tools_top_triggered()
{
    // Always below "Custom Tools", whatever is current; the "All" form has no such root.
    if (m_allForm || treeWidget->topLevelItemCount() < 2)
        return;
    const QString id = Journal::newLibraryId();
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool stored = ToolStore::insertCustomGroup(db, id, tr("New Group"), QString());
    db.close();
    if (!stored)
        return;
    m_changed = true;
    reloadAndSelect(id);
}

void CutterLibWgt::on_action_delete_all_tools_triggered() {}

void CutterLibWgt::on_action_export_all_tools_triggered() {}

void CutterLibWgt::on_action_rename_tools_triggered()
{
    QTreeWidgetItem *item = currentCustomItem();
    if (!item || !item->parent())
        return;
    const QString name = m_askText(tr("rename"), item->text(0));
    if (name.isEmpty())
        return;
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool stored = ToolStore::renameCustomGroup(db, item->text(1), name);
    db.close();
    if (!stored)
        return;
    m_changed = true;
    reloadAndSelect(item->text(1));
}

void CutterLibWgt::on_action_copy_tools_triggered()
{
    QTreeWidgetItem *item = currentCustomItem();
    if (!item || !item->parent())
        return;
    QList<ExchangeStore::GroupRef> groups;
    collectSubtree(item, groups);
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const ExchangeFile::Contents contents = ExchangeStore::collect(db, groups);
    const ExchangeStore::ImportResult result =
        ExchangeStore::import(db, contents, item->parent()->text(1));
    db.close();
    if (result.groups.isEmpty())
        return;
    m_changed = true;
    reloadAndSelect(result.groups.first().id);
}

void CutterLibWgt::on_action_delete_tools_triggered()
{
    QTreeWidgetItem *item = currentCustomItem();
    if (!item || !item->parent())
        return;
    if (!m_confirm(tr("CONFIRM"), tr("Are you sure you want to delete the corresponding tool group "
                                     "and the tools below it?")))
        return;
    QList<ExchangeStore::GroupRef> groups;
    collectSubtree(item, groups);
    const QString parentId = item->parent()->text(1);
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    bool changed = false;
    for (const ExchangeStore::GroupRef &group : qAsConst(groups))
        changed = ToolStore::deleteCustomGroup(db, group.id) || changed;
    db.close();
    if (!changed)
        return;
    m_changed = true;
    reloadAndSelect(parentId);
}

void CutterLibWgt::on_action_export_tools_triggered()
{
    QTreeWidgetItem *item = currentCustomItem();
    if (!item)
        return;
    QList<ExchangeStore::GroupRef> groups;
    collectSubtree(item, groups);
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    ExchangeFile::Contents contents;
    if (LibraryDatabase::open(db))
        contents = ExchangeStore::collect(db, groups);
    db.close();
    const QString path = m_askSaveFile(tr("Save File"), QString());
    if (path.isEmpty())
        return;
    // A failed write leaves any earlier file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ExchangeFile::write(contents)) < 0 ||
        !file.commit()) {
        warn(tr("open file failure!"));
        return;
    }
}

void CutterLibWgt::on_action_import_tools_triggered()
{
    QTreeWidgetItem *target = currentCustomItem();
    if (!target)
        return;
    const QString path = m_askOpenFile(tr("Open File"), QString());
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        warn(tr("open file error!"));
        return;
    }
    // Exchange files hold a few groups; anything far larger is not one.
    constexpr qint64 kMaxExchangeFile = 256 * 1024 * 1024;
    if (file.size() > kMaxExchangeFile) {
        warn(tr("Failed to parse tool library file. The file may be corrupted or exported by an "
                "incompatible version."));
        return;
    }
    const auto contents = ExchangeFile::read(file.readAll());
    if (!contents) {
        warn(tr("Failed to parse tool library file. The file may be corrupted or exported by an "
                "incompatible version."));
        return;
    }
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const ExchangeStore::ImportResult result = ExchangeStore::import(db, *contents, target->text(1));
    db.close();
    if (result.restoredMaterials > 0)
        reloadLibraryLists(QLatin1String(LibraryDatabase::kImportMaterialsConnection));
    if (result.groups.isEmpty() && result.restoredMaterials == 0)
        return;
    m_changed = true;
    reloadAndSelect(result.groups.isEmpty() ? target->text(1) : result.groups.first().id);
}

void CutterLibWgt::on_action_import_tools_top_triggered()
{
    if (m_allForm || treeWidget->topLevelItemCount() < 2)
        return;
    treeWidget->setCurrentItem(treeWidget->topLevelItem(1));
    on_action_import_tools_triggered();
}

void CutterLibWgt::on_btnBrdrAddTool_clicked()
{
    QTreeWidgetItem *group = currentCustomItem();
    if (!group)
        return;
    Tool tool;
    tool.setId(Journal::newLibraryId());
    tool.setGroupId(group->text(1));
    tool.setDiameter(3.175);
    tool.setHandleDiameter(3.175);
    tool.setToolNumber(1);
    if (!m_editTool(tool))
        return;
    QList<CutterProperties> entries;
    for (CutterProperties entry : tool.getMaterialParams()) {
        if (entry.disabled)
            continue;
        entry.lastUpdateDate = Journal::journalTime();
        entries.append(entry);
    }
    tool.setMaterialParams(entries);
    const QString groupId = group->text(1);
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool stored = ToolStore::insertCustomTool(db, tool);
    db.close();
    if (!stored)
        return;
    m_changed = true;
    reloadAndSelect(groupId);
    selectTool(tool.getId(), QString());
}

void CutterLibWgt::on_btnBrdrEditTool_clicked()
{
    const int row = tableWidget_tool->currentRow();
    if (!currentCustomItem() || row < 0 || row >= m_displayedTools.size())
        return;
    Tool tool = m_displayedTools.at(row);
    if (!m_editTool(tool))
        return;
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    if (!LibraryDatabase::open(db))
        return;
    const bool stored = ToolStore::updateCustomTool(db, tool);
    db.close();
    if (!stored)
        return;
    m_changed = true;
    const QString groupId = treeWidget->currentItem()->text(1);
    reloadAndSelect(groupId);
    selectTool(tool.getId(), QString());
}

void CutterLibWgt::on_treeWidget_customContextMenuRequested(const QPoint &pos)
{
    QTreeWidgetItem *item = treeWidget->itemAt(pos);
    // Official groups are read-only: no menu.
    if (!item || rootIndexOf(item) != 1)
        return;
    QMenu menu(this);
    const bool group = item->parent() != nullptr;
    if (!group)
        menu.setMinimumWidth(120);
    menu.addAction(action_new_tools_top);
    menu.addAction(action_new_tools);
    menu.addAction(action_rename_tools);
    menu.addAction(action_copy_tools);
    menu.addAction(action_delete_tools);
    menu.addSeparator();
    menu.addAction(action_import_tools);
    menu.addAction(action_export_tools);
    action_new_tools->setEnabled(true);
    action_rename_tools->setEnabled(group);
    action_copy_tools->setEnabled(group);
    action_delete_tools->setEnabled(group);
    action_import_tools->setEnabled(true);
    action_export_tools->setEnabled(true);
    action_new_tools_top->setVisible(false);
    action_import_tools_top->setVisible(false);
    action_import_tools->setVisible(true);
    m_showMenu(&menu);
    // The actions also drive the group buttons, which follow the tree instead.
    for (QAction *action : {action_new_tools, action_rename_tools, action_copy_tools,
                            action_delete_tools, action_import_tools, action_export_tools})
        action->setEnabled(true);
    setGroupButtons(treeWidget->currentItem(), rootIndexOf(treeWidget->currentItem()));
}
