/*
 * Runs the dialog in which the user checks toolpaths, adjusts their tool numbers and then exports,
 * previews or sends them. Paths are held by id: m_bySurface keeps those offered per stock surface,
 * the tree shows them, and m_checked keeps the picked ones. A change in the tree leads to
 * refreshToolRows, which reads the checks back into m_checked and rebuilds the tool table. Callers
 * set the paths with setPathsBySurface before rebuildPathTree, since the tree is built from that
 * map and later matched to it by position.
 */
#include "ExportPathsWidget.h"

#include <project/Paths.h>
#include <project/ProjectManager.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QStyle>
#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr Qt::ItemFlags kTakesPart = Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;

// Both flags are required, so a disabled path and a surface without a ready path are left out of
// checking and counting.
bool takesPart(const QTreeWidgetItem *item)
{
    return item && (item->flags() & kTakesPart) == kTakesPart;
}

// The texts are only marked for translation here. Callers pass them through tr() each time, so a
// language change can translate them anew.
const char *surfaceText(int surface)
{
    switch (surface) {
    case 0: return QT_TRANSLATE_NOOP("ExportPathsWidget", "Stock Surface Top");
    case 1: return QT_TRANSLATE_NOOP("ExportPathsWidget", "Stock Surface Bottom");
    case 2: return QT_TRANSLATE_NOOP("ExportPathsWidget", "Stock Surface Front");
    case 3: return QT_TRANSLATE_NOOP("ExportPathsWidget", "Stock Surface Back");
    default: return "";
    }
}

QString stateIcon(int state)
{
    switch (state) {
    case 1: return QStringLiteral(":/images/ToolPath/PathStateSuccess.svg");
    case 2: return QStringLiteral(":/images/ToolPath/PathStateFail.svg");
    default: return QStringLiteral(":/images/ToolPath/PathStateNone.svg");
    }
}

// The surface a top-level item stands for, kept on the item for the retranslation.
constexpr int kSurfaceRole = Qt::UserRole + 1;

// A button's minimum width, widened where its translated text needs more.
void keepTextWidth(QPushButton *button, int least)
{
    // The size hint follows the current text, so this must be called after setText.
    button->setMinimumWidth(std::max(least, button->sizeHint().width()));
}

// Holds the dialog built last, or null. The reference lets constructor and destructor write it.
ExportPathsWidget *&liveInstance()
{
    static ExportPathsWidget *live = nullptr;
    return live;
}
} // namespace

ExportPathsWidget::ExportPathsWidget(ProjectManager &project, QWidget *parent)
    : QDialog(parent), m_project(project)
{
    // Object names are part of the behaviour here: connectSlotsByName ties the on_... slots to
    // them, and findChild looks up "verticalLayout" and "horizontalLayout" by name.
    setObjectName(QStringLiteral("ExportPathsWidget"));
    resize(900, 685);
    setMinimumSize(800, 500);
    setMaximumSize(900, 685);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto *columns = new QHBoxLayout;
    columns->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->addLayout(columns);

    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("widget"));
    left->setFixedWidth(242);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    leftLayout->setSpacing(12);
    leftLayout->setContentsMargins(12, 12, 12, 0);
    m_title = new QLabel(left);
    m_title->setObjectName(QStringLiteral("label_toolPaths"));
    m_title->setMinimumHeight(56);
    leftLayout->addWidget(m_title);
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("treeWidget_Paths"));
    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setIndentation(16);
    m_tree->setUniformRowHeights(true);
    m_tree->setExpandsOnDoubleClick(false);
    // The user cannot fold the surfaces. The tree relies on expandAll after each rebuild to show
    // the paths.
    m_tree->setItemsExpandable(false);
    m_tree->setRootIsDecorated(false);
    m_tree->setMaximumWidth(300);
    leftLayout->addWidget(m_tree, 1);
    columns->addWidget(left);

    auto *right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout"));
    right->setContentsMargins(0, 24, 24, 24);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    m_table->setColumnCount(4);
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    right->addWidget(m_table, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(7);
    m_setToolNumber = new QPushButton(this);
    m_setToolNumber->setObjectName(QStringLiteral("btnSetToolNumber"));
    // Wider where a translation needs it.
    m_setToolNumber->setMinimumWidth(140);
    m_setToolNumber->setFixedHeight(32);
    m_setToolNumber->setIcon(QIcon(QStringLiteral(":/images/menu/iconSet.svg")));
    m_setToolNumber->setIconSize(QSize(16, 16));
    m_arcFitting = new QCheckBox(this);
    m_arcFitting->setObjectName(QStringLiteral("chkSwitchArcFitting"));
    m_send = new QPushButton(this);
    m_send->setObjectName(QStringLiteral("btnMainSendToMachine"));
    m_send->setMinimumSize(120, 32);
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("btnTxtExport"));
    m_export->setMinimumSize(80, 32);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    m_cancel->setMinimumSize(80, 32);
    buttons->addWidget(m_setToolNumber);
    buttons->addItem(new QSpacerItem(100, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_arcFitting);
    buttons->addWidget(m_send);
    buttons->addWidget(m_export);
    buttons->addWidget(m_cancel);
    right->addLayout(buttons);
    columns->addLayout(right, 1);

    m_batchAssign = new QAction(this);
    m_batchAssign->setObjectName(QStringLiteral("actionBatchAssign"));
    m_batchAssign->setIcon(QIcon(QStringLiteral(":/images/menu/iconEdit.svg")));
    m_autoAssign = new QAction(this);
    m_autoAssign->setObjectName(QStringLiteral("actionAutoAssign"));
    m_autoAssign->setIcon(QIcon(QStringLiteral(":/images/menu/iconAutoAssign.svg")));
    // The order counts: the table setup uses the actions and the button, retranslate writes to all
    // the widgets, and slots can only be matched once the children exist and carry their names.
    setupToolTable();
    retranslate();
    // Matches slots named on_<object>_<signal>. Renaming a widget or a slot alone breaks the
    // connection without a compile error.
    QMetaObject::connectSlotsByName(this);
    liveInstance() = this;
}

ExportPathsWidget::~ExportPathsWidget()
{
    // An older dialog that goes away after a newer one was built must not clear the newer one's
    // entry.
    if (liveInstance() == this)
        liveInstance() = nullptr;
}

// Lets code without access to the dialog ask for its checked paths. Without a live dialog the list
// is empty.
QList<Paths *> ExportPathsWidget::liveCheckedPaths()
{
    return liveInstance() ? liveInstance()->checkedPaths() : QList<Paths *>();
}

Paths *ExportPathsWidget::recordOf(const std::string &id) const
{
    return id.empty() ? nullptr : m_project.findPathById(id);
}

// Looks the ids up afresh on each call and leaves out those that no longer lead to a record, so
// the result may be shorter than m_checked.
QList<Paths *> ExportPathsWidget::checkedPaths() const
{
    QList<Paths *> records;
    for (const std::string &id : m_checked)
        if (Paths *record = recordOf(id))
            records.append(record);
    return records;
}

void ExportPathsWidget::forgetRecord(const std::string &id)
{
    m_checked.removeAll(id);
}

void ExportPathsWidget::retranslate()
{
    setWindowTitle(tr("Dialog"));
    m_title->setText(tr("Path List"));
    m_arcFitting->setText(tr("Enable arc fitting(Beta)"));
    m_send->setText(tr("Send to Machine"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setShortcut(QKeySequence(tr("Esc")));
    retranslateToolTable();
    keepTextWidth(m_setToolNumber, 140);
    keepTextWidth(m_send, 120);
    keepTextWidth(m_export, 80);
    keepTextWidth(m_cancel, 80);
    // The surface number kept on each item picks the text again, as the shown text is already
    // translated.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *surface = m_tree->topLevelItem(i);
        surface->setText(0, tr(surfaceText(surface->data(0, kSurfaceRole).toInt())));
    }
    applyMode();
}

void ExportPathsWidget::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Empties the picks and the table but leaves m_bySurface and the tree alone. With m_checked empty,
// the next rebuildPathTree(true) chooses its first checks again.
void ExportPathsWidget::clearExportState()
{
    m_checked.clear();
    for (QStringList *list : {&m_pathNames, &m_toolNames, &m_toolTypeNames, &m_toolNumbers, &m_toolKeys})
        list->clear();
    m_toolTypes.clear();
    m_hoveredRow = -1;
    m_table->setRowCount(0);
}

void ExportPathsWidget::setPathsBySurface(const QMap<int, QList<Paths *>> &paths)
{
    m_bySurface.clear();
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        QList<std::string> &ids = m_bySurface[it.key()];
        // A null record keeps its place as an empty id, so the numbering and the match between
        // tree rows and ids stay intact.
        for (const Paths *record : it.value())
            ids.append(record ? record->getId() : std::string());
    }
}

void ExportPathsWidget::setPreviewMode(bool preview)
{
    // Only stores the mode. Title and buttons follow at the next applyMode, at the latest when the
    // dialog is shown.
    m_preview = preview;
}

// Builds the tree from m_bySurface and restores the checks from m_checked. With selectReady and
// nothing checked yet, it checks the ready paths of the first surface that has some.
void ExportPathsWidget::rebuildPathTree(bool selectReady)
{
    if (m_bySurface.isEmpty())
        return;
    // Setting flags and check states would otherwise emit itemChanged for half-built surfaces.
    const QSignalBlocker blocker(m_tree);
    // clear() deletes the items, so the remembered pointer has to go first.
    m_lastChecked = nullptr;
    m_tree->clear();
    for (auto it = m_bySurface.cbegin(); it != m_bySurface.cend(); ++it) {
        auto *surface = new QTreeWidgetItem;
        surface->setData(0, kSurfaceRole, it.key());
        surface->setText(0, tr(surfaceText(it.key())));
        // Qt's own tristate handling is off because updateParentCheckState works out the surface's
        // state.
        surface->setFlags(surface->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate));
        surface->setCheckState(0, Qt::Unchecked);
        // Decided once per surface, before its paths are added. If the top has no ready path and
        // the bottom has two, both bottom paths get checked, and the front then finds m_checked
        // filled and checks none.
        const bool firstChecks = selectReady && m_checked.isEmpty();
        bool anyReady = false;
        int n = 0;
        for (const std::string &id : it.value()) {
            const Paths *record = recordOf(id);
            ++n;
            auto *item = new QTreeWidgetItem(surface);
            const QString text = QStringLiteral("#%1 %2").arg(n).arg(record ? record->getPathName() : QString());
            item->setText(0, text);
            item->setToolTip(0, text);
            const int state = record ? record->getPathState() : 0;
            item->setIcon(0, QIcon(stateIcon(state)));
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            // Only paths in state 1 can be checked. The others stay visible but disabled and
            // unchecked, even if their id is still in m_checked.
            if (state == 1) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                anyReady = true;
                if (firstChecks) {
                    item->setCheckState(0, Qt::Checked);
                    m_checked.append(id);
                } else {
                    item->setCheckState(0, m_checked.contains(id) ? Qt::Checked : Qt::Unchecked);
                }
            } else {
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
                item->setCheckState(0, Qt::Unchecked);
            }
        }
        if (anyReady)
            surface->setFlags(surface->flags() | Qt::ItemIsUserCheckable);
        m_tree->addTopLevelItem(surface);
        updateParentCheckState(surface);
    }
    expandAndRefresh();
}

void ExportPathsWidget::setChildrenCheckState(QTreeWidgetItem *surface, Qt::CheckState state)
{
    // Paths have no partial state, so a partly checked surface passes on Checked.
    const Qt::CheckState wanted = state == Qt::Unchecked ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < surface->childCount(); ++i) {
        QTreeWidgetItem *child = surface->child(i);
        if (takesPart(child) && child->checkState(0) != wanted)
            child->setCheckState(0, wanted);
    }
}

void ExportPathsWidget::updateParentCheckState(QTreeWidgetItem *surface)
{
    int n = 0, c = 0;
    for (int i = 0; i < surface->childCount(); ++i) {
        QTreeWidgetItem *child = surface->child(i);
        if (!takesPart(child))
            continue;
        ++n;
        if (child->checkState(0) == Qt::Checked)
            ++c;
    }
    // Counts only paths that take part. Two of three ready ones checked give a partial mark, three
    // of three a full one, and a surface with no ready path stays unchecked.
    const Qt::CheckState state = n > 0 && c == n ? Qt::Checked
                                 : c > 0          ? Qt::PartiallyChecked
                                                  : Qt::Unchecked;
    if (surface->checkState(0) == state)
        return;
    // The former value is restored rather than false, because itemChanged also calls this with the
    // flag already set and must stay guarded afterwards.
    const bool was = m_updatingChecks;
    m_updatingChecks = true;
    surface->setCheckState(0, state);
    m_updatingChecks = was;
}

void ExportPathsWidget::on_treeWidget_Paths_itemChanged(QTreeWidgetItem *item, int)
{
    // Check states set by the code itself emit this signal too. The flag stops them from starting
    // another round.
    if (!item || m_updatingChecks || !takesPart(item))
        return;
    m_lastChecked = item;
    m_sinceCheck.start();
    m_updatingChecks = true;
    // An item with a parent is a path and updates its surface. A surface has no parent and passes
    // its state down to its paths.
    if (QTreeWidgetItem *surface = item->parent()) {
        updateParentCheckState(surface);
    } else if (item->checkState(0) != Qt::PartiallyChecked) {
        setChildrenCheckState(item, item->checkState(0));
    } else {
        int n = 0, c = 0;
        for (int i = 0; i < item->childCount(); ++i) {
            if (!takesPart(item->child(i)))
                continue;
            ++n;
            c += item->child(i)->checkState(0) == Qt::Checked ? 1 : 0;
        }
        // A partial mark stands only while the paths really are mixed. With none or all of them
        // checked, the surface and its paths become fully checked; with one of three checked
        // nothing changes.
        if (c == 0 || c == n) {
            setChildrenCheckState(item, Qt::Checked);
            item->setCheckState(0, Qt::Checked);
        }
    }
    m_updatingChecks = false;
    // Runs once after all marks have settled, so checking a surface with many paths rebuilds the
    // table a single time.
    refreshToolRows();
}

void ExportPathsWidget::on_treeWidget_Paths_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (!item)
        return;
    // The check box's own click already toggled it.
    if (item == m_lastChecked && m_sinceCheck.isValid() &&
        m_sinceCheck.elapsed() < QApplication::doubleClickInterval())
        return;
    // Setting the state emits itemChanged, which updates the surface or the paths and the table.
    if (takesPart(item))
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Rebuilds m_checked from the tree, in tree order. Items carry no id: surface i belongs to the
// i-th key of m_bySurface and child j to its j-th id.
void ExportPathsWidget::refreshCheckedPaths()
{
    QList<std::string> checked;
    // QMap gives its keys in ascending order, the same order in which rebuildPathTree added the
    // surfaces.
    const QList<int> surfaces = m_bySurface.keys();
    // The double bounds cover a map that was replaced while the tree still shows the former paths.
    for (int i = 0; i < m_tree->topLevelItemCount() && i < surfaces.size(); ++i) {
        QTreeWidgetItem *surface = m_tree->topLevelItem(i);
        const QList<std::string> &records = m_bySurface[surfaces.at(i)];
        for (int j = 0; j < surface->childCount() && j < records.size(); ++j) {
            QTreeWidgetItem *child = surface->child(j);
            if (takesPart(child) && child->checkState(0) == Qt::Checked)
                checked.append(records.at(j));
        }
    }
    m_checked = checked;
}

void ExportPathsWidget::expandAndRefresh()
{
    m_tree->expandAll();
    m_table->show();
    refreshToolRows();
}

// Depends on m_preview alone, so it can be repeated freely. Preview hides the send button and
// relabels the export button, whose width is then fitted to the new text.
void ExportPathsWidget::applyMode()
{
    setWindowTitle(m_preview ? tr("Preview ToolPaths") : tr("Export ToolPaths"));
    m_export->setText(m_preview ? tr("Preview") : tr("Export"));
    keepTextWidth(m_export, 80);
    m_send->setVisible(!m_preview);
}

void ExportPathsWidget::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    applyMode();
    // Wider only where a language's texts would not fit the button row.
    int needed = 0;
    // 242 is the fixed width of the left column and 24 the right margin. A button row of 720 with
    // a spacing of 6 needs 720 + 242 + 24 + 12 = 998 and widens the dialog; a row of 600 needs 878
    // and leaves it at 959.
    if (const auto *row = findChild<QLayout *>(QStringLiteral("horizontalLayout")))
        needed = row->minimumSize().width() + 242 + 24 + 2 * style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    const int width = std::max(959, needed);
    // Equal minimum and maximum fix the width, so the user can change only the height.
    setMinimumWidth(width);
    setMaximumWidth(width);
    m_table->show();
    // Without the blocker, showing the stored setting would run the stateChanged slot and write it
    // back to the project.
    const QSignalBlocker blocker(m_arcFitting);
    m_arcFitting->setChecked(m_project.projectData().bEnableArcFit);
    // Waits for the event loop, so rows and editors are laid out with the sizes of the shown
    // dialog.
    QTimer::singleShot(0, this, [this] { expandAndRefresh(); });
}

void ExportPathsWidget::on_btnTxtExport_clicked()
{
    if (!checkToolNumbersBeforeLeaving())
        return;
    // Only closes the dialog as accepted. Nothing is exported here.
    accept();
}

void ExportPathsWidget::on_pushButton_cancel_clicked()
{
    reject();
}

void ExportPathsWidget::on_btnMainSendToMachine_clicked()
{
    if (!checkToolNumbersBeforeLeaving())
        return;
    // Read after the number check, because automatic numbering rebuilds the tree and m_checked.
    // With nothing checked the dialog stays open.
    const QList<Paths *> chosen = checkedPaths();
    if (chosen.isEmpty())
        return;
    // The dialog closes before the signal goes out, so receivers start with it out of the way. It
    // ends as rejected, which keeps sending apart from an accepted export.
    reject();
    emit sigSendToMachine(chosen);
}

void ExportPathsWidget::on_chkSwitchArcFitting_stateChanged(int state)
{
    // Written to the project at once, so the choice stays even when the dialog is cancelled.
    m_project.projectData().bEnableArcFit = state == Qt::Checked;
}
