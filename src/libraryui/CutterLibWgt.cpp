// The dialog's set-up, lookups, chooser and events. The form is built in
// CutterLibWgtForm.cpp, the group tree and its actions live in
// CutterLibWgtGroups.cpp, the tool tables and tool buttons in CutterLibWgtTools.cpp.

#include "CutterLibWgt.h"

#include "internal/CutterEditDlg.h"
#include "internal/Log.h"
#include "internal/Resources.h"
#include "internal/ToolGroupLists.h"

#include <library/LibraryDatabase.h>
#include <library/ToolStore.h>

#include <project/LibraryLists.h>
#include <project/ProjectManager.h>

#include <widgets/MyMessageBox.h>
#include <widgets/ScreenFit.h>

#include <platform/DialogFolders.h>

#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

// Where the tool library files were last exported or imported.
const QString kLibraryFileDialog = QStringLiteral("toolLibrary");

// Drops entries whose material left the catalogue and renames the others.
void refreshToolMaterials(const QHash<QString, QString> &names, Tool &tool)
{
    QList<CutterProperties> kept;
    // Each entry is a copy, so the changed ones are collected in a new list that then replaces the
    // tool's own.
    for (CutterProperties entry : tool.getMaterialParams()) {
        const auto it = names.constFind(entry.materialId);
        if (it == names.constEnd())
            continue;
        entry.materialSubcategoryName = it.value();
        kept.append(entry);
    }
    tool.setMaterialParams(kept);
    // The selected id must belong to an entry that was kept. If it does, the tool's material name
    // follows the entry's new name; if its material is gone, id and name are both cleared. Without
    // a selected id the name is left as it is.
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

namespace {

// Held apart from the dialog so that a project can be set before the dialog exists; instance()
// hands it over on creation. Returned by reference so that callers can assign to it. Null until a
// project is set.
ProjectManager *&instanceProject()
{
    static ProjectManager *project = nullptr;
    return project;
}

// Creates nothing, so setInstanceProject() can ask for an existing dialog without building one.
CutterLibWgt *&madeInstance()
{
    static CutterLibWgt *dialog = nullptr;
    return dialog;
}

} // namespace

CutterLibWgt *CutterLibWgt::instance()
{
    // Parentless top-level dialog: QApplication deletes it with the other windows at exit.
    CutterLibWgt *&dialog = madeInstance();
    // The first call builds the whole dialog and loads the groups, so it needs a running
    // QApplication and belongs in the GUI thread.
    if (!dialog) {
        dialog = new CutterLibWgt();
        dialog->setProject(instanceProject());
    }
    return dialog;
}

void CutterLibWgt::setInstanceProject(ProjectManager *project)
{
    instanceProject() = project;
    if (CutterLibWgt *dialog = madeInstance())
        dialog->setProject(project);
}

QString CutterLibWgt::projectMaterialId() const
{
    return m_project ? m_project->projectData().stStockInfo.materialobj.materialId : QString();
}

CutterLibWgt::CutterLibWgt(QWidget *parent) : QDialog(parent)
{
    // The tool pictures and the top-level group icons live in this area's resources.
    registerLibraryUiResources();
    buildForm();
    retranslate();
    fitToAvailableScreen(this);
    // Joins slots such as on_pushButton_cancel_clicked() by the object names of the children, so
    // the form has to be built first.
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
        // The path is empty when the user cancels; whoever calls this has to take that as no file
        // chosen.
        const QString path = QFileDialog::getSaveFileName(
            this, caption, DialogFolders::startFolderFor(kLibraryFileDialog),
            tr("toolslibrary File(*.tlslibrary)"));
        DialogFolders::remember(kLibraryFileDialog, path);
        return path;
    };
    m_askOpenFile = [this](const QString &caption, const QString &) {
        const QString path = QFileDialog::getOpenFileName(
            this, caption, DialogFolders::startFolderFor(kLibraryFileDialog),
            tr("toolslibrary File(*.tlslibrary);;All files (*.*)"));
        DialogFolders::remember(kLibraryFileDialog, path);
        return path;
    };
    m_askText = [this](const QString &caption, const QString &preset) {
        return QInputDialog::getText(this, caption, tr("please input new name"), QLineEdit::Normal,
                                     preset);
    };
    // Edits the tool in place: the dialog writes to it on OK and leaves it alone otherwise. The
    // dialog lives for this one call, so the pointer it keeps cannot outlast the tool.
    m_editTool = [](Tool &tool) {
        CutterEditDlg dialog;
        dialog.setTool(&tool);
        return dialog.exec() == QDialog::Accepted && dialog.getTool();
    };
    m_showMenu = [](QMenu *menu) { menu->exec(QCursor::pos()); };
    reloadGroups();
}

CutterLibWgt::~CutterLibWgt() = default;

void CutterLibWgt::setChooseButtonVisible(bool visible)
{
    btnTxtMainChoose->setVisible(visible);
    btnTxtMainChoose->setEnabled(visible);
}

void CutterLibWgt::reloadGroups()
{
    QSqlDatabase db = LibraryDatabase::connection(QLatin1String(QSqlDatabase::defaultConnection));
    // If the database does not open, the group lists keep what they held and the tree is rebuilt
    // from that.
    if (LibraryDatabase::open(db))
        ToolStore::loadGroupLists(db, officialGroupList(), customGroupList());
    db.close();
    buildGroupTree();
}

QList<ToolGroup> CutterLibWgt::officialGroups() const
{
    return officialGroupList();
}

QList<ToolGroup> CutterLibWgt::customGroups() const
{
    return customGroupList();
}

// Looks in the loaded groups first and turns to the database only when the id is not there. The
// project's material goes into both ways, and its id is empty when no project is set.
bool CutterLibWgt::loadToolById(const QString &toolId, Tool &tool)
{
    const QString material = projectMaterialId();
    // Filled instead of the caller's tool, which is therefore assigned only after a hit in the
    // groups.
    Tool found;
    if (ToolStore::findInGroups(officialGroupList(), customGroupList(), toolId, found)) {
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
    return ToolStore::toolsByDiameters(officialGroupList(), customGroupList(), diameters, materialId,
                                       projectMaterialId());
}

std::optional<CutterProperties> CutterLibWgt::selectedEntry(const Tool &tool) const
{
    const int row = tableWidget_material->currentRow();
    // The entry's id is expected in the user role of the first column; a row without that cell
    // counts as no selection.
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
    // A table can have a current row while nothing is selected, so both are tested. Rows of the
    // tool table are taken as indexes into m_displayedTools, and the upper bound keeps at() within
    // the list.
    const bool haveRows = !tableWidget_tool->selectedItems().isEmpty() &&
                          !tableWidget_material->selectedItems().isEmpty() && row >= 0 &&
                          row < m_displayedTools.size();
    const std::optional<CutterProperties> entry =
        haveRows ? selectedEntry(m_displayedTools.at(row)) : std::nullopt;
    if (!entry) {
        // Say which of the two rows is missing: a tool without cutting data cannot be picked
        // at all until a material row is added to it.
        QString missing;
        if (tableWidget_tool->selectedItems().isEmpty() || row < 0 || row >= m_displayedTools.size())
            missing = tr("Select a tool in the tool list.");
        else if (tableWidget_material->rowCount() == 0)
            missing = tr("The tool \"%1\" has no cutting data for any material: edit the tool "
                         "and add a material row first.")
                          .arg(m_displayedTools.at(row).getToolName());
        else
            missing = tr("Select a material row in the tool properties table.");
        m_prompt(this, tr("Prompt"),
                 tr("Please select the tool and tool attributes") + QLatin1Char('\n') + missing);
        return;
    }
    // A copy, so the displayed tool keeps its own values. The cutting data of the picked material
    // entry replace the tool's general ones, and the entry's id records which material was picked.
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

    // Collects the displayed tools that fit one of the project's clamp diameters and have an entry
    // for its material. Without a project the diameter list is empty, any_of() over it is false,
    // and no tool matches.
    m_matchingTools.clear();
    const QList<double> chucks =
        m_project ? m_project->projectData().lstClamDiameter : QList<double>();
    const QString material = projectMaterialId();
    for (const Tool &tool : qAsConst(m_displayedTools)) {
        const bool fits = std::any_of(chucks.begin(), chucks.end(), [&](double d) {
            // Doubles are compared with a tolerance: 3.175 and 3.1750001 count as equal, 3.175 and
            // 3.176 do not.
            return std::fabs(tool.getHandleDiameter() - d) < 1e-6;
        });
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
    // instance() keeps one dialog alive between uses, so a choice made earlier has to be withdrawn
    // here.
    m_chosen = false;
    reject();
}

// Finds the tool's group in the database, makes it current in the tree, then selects the tool's
// row and, if asked, the material row. An empty id, a database that does not open, or a tool or
// group that is not found leads to the first top-level item instead.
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
    // Stops at the first hit, so an id present in both tables counts as official. The table's
    // index is also used as the index of the top-level tree item, so the two orders must agree.
    for (int i = 0; i < 2 && rootIndex < 0; ++i) {
        // Declared inside the loop so that it is destroyed before the connection is closed below.
        QSqlQuery query(db);
        // A table name cannot be bound as a parameter, so it comes from the constants above; the
        // id is bound.
        query.prepare(QStringLiteral("SELECT groupId FROM %1 WHERE cutterId = :id")
                          .arg(QLatin1String(tables[i])));
        query.bindValue(QStringLiteral(":id"), toolId);
        if (!query.exec()) {
            qCDebug(lcLibraryUi).noquote().nospace()
                << "Error: Failed to query tool group." << query.lastError().text();
            // A failed query rules out this table only; the next one is still tried.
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
    // A tool without a group id belongs to the top-level item itself.
    if (!groupId.isEmpty())
        item = findGroupItem(item, groupId);
    if (!item) {
        fallBack();
        return;
    }
    for (QTreeWidgetItem *up = item->parent(); up; up = up->parent())
        up->setExpanded(true);
    // Making the current item current again sends no selection signal, so the handler is called
    // directly. The search below depends on m_displayedTools holding this group's tools.
    if (treeWidget->currentItem() == item)
        on_treeWidget_itemSelectionChanged();
    else
        treeWidget->setCurrentItem(item);
    treeWidget->scrollToItem(item);

    for (int row = 0; row < m_displayedTools.size(); ++row) {
        if (m_displayedTools.at(row).getId() != toolId)
            continue;
        // Comes before the material search, because the material table belongs to the selected
        // tool.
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

// Brings every tool held by the dialog in line with the current material list. The group lists,
// the displayed and matching tools, the clipboard tool and the chosen tool are separate objects,
// so each is refreshed on its own.
void CutterLibWgt::refreshMaterialNames()
{
    QHash<QString, QString> names;
    for (const MaterialObject &material : LibraryLists::instance().materials)
        names.insert(material.materialId, material.materialSubcategoryName);
    for (QList<ToolGroup> *list : {&officialGroupList(), &customGroupList()}) {
        for (ToolGroup &group : *list) {
            QList<Tool> tools = group.getTools();
            for (Tool &tool : tools)
                refreshToolMaterials(names, tool);
            // The loop worked on a copy of the group's tools; without this call its changes would
            // be lost.
            group.setTools(tools);
        }
    }
    for (Tool &tool : m_displayedTools)
        refreshToolMaterials(names, tool);
    for (Tool &tool : m_matchingTools)
        refreshToolMaterials(names, tool);
    refreshToolMaterials(names, m_clipboardTool);
    refreshToolMaterials(names, m_chosenTool);
    // The cells still show the old names, so the rows are dropped and the selection handler is run
    // for the tool that is selected now.
    tableWidget_material->setRowCount(0);
    on_tableWidget_tool_itemSelectionChanged();
}

void CutterLibWgt::done(int result)
{
    // Every way out (close control, Close, Esc, Select) reports a changed library.
    if (m_changed) {
        // Reset before the signal, so that a receiver that closes the dialog again does not cause
        // a second report. The signal goes out before QDialog::done() ends exec().
        m_changed = false;
        emit sigDataBaseChanged();
    }
    QDialog::done(result);
}

void CutterLibWgt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // What the buttons depend on may have changed while the dialog was hidden, so their state is
    // worked out again whenever it is shown.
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
