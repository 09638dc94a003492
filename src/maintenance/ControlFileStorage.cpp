/*
 * Lets the user browse folders on the machine, showing either a file table or a centred message.
 * Navigation sets m_currentPath, then calls rebuildPathBar and showVideoFiles, which emits the
 * request for a listing in both tabs, not only for videos. showFolder later fills the table from
 * the rows held in m_directoryData under that path. The table's selection, the model's ticks and
 * m_selectedItems describe one choice; onHeaderClicked and onTableSelectionChanged keep them
 * equal, with m_updatingSelection stopping each from setting off the other.
 */
#include "ControlFileStorage.h"

#include "internal/FileStorageParts.h"

#include "internal/CheckBoxHeaderView.h"
#include "internal/FileSystemItemDelegate.h"
#include "FileSystemModel.h"
#include "internal/MaintenanceResources.h"

#include <machine/CNCStateManager.h>
#include <machine/session/MachineController.h>

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcStorage, "fenrik.maintenance.storage")

namespace {

// The %1 is the text colour, filled in by rebuildPathBar: darker for the folder being shown than
// for its parents.
const char kPathButtonStyle[] =
    "QToolButton {    padding: 2px 6px;    background-color: transparent;    color: %1;    "
    "font-size: 13px;    margin: 1px;    font-style: normal;    font-weight: 500;    line-height: "
    "normal;    text-transform: capitalize;    border: none;}QToolButton:hover {    "
    "background-color: #E6F3FF;    border-radius: 6px;}";
const char kSeparatorStyle[] = "color: #CFD0D3; font-size: 13px; padding: 2px;";

// Texts kept as keys so a language change says them again.
const char kConnectFirst[] = QT_TRANSLATE_NOOP("ControlFileStorage", "Connect a machine to view files.");
const char kLoading[] = QT_TRANSLATE_NOOP("ControlFileStorage", "Loading...");
const char kNoModel[] = QT_TRANSLATE_NOOP("ControlFileStorage", "Machine model is not available yet.");
const char kNoTimelapse[] =
    QT_TRANSLATE_NOOP("ControlFileStorage", "Timelapse is not supported on this machine model.");

using FileStorageParts::withoutTrailingSlash;

} // namespace

ControlFileStorage::ControlFileStorage(QWidget *parent) : QWidget(parent)
{
    registerMaintenanceResources();
    // Registered so that these types can be carried by queued signals, which need them known by
    // name at run time.
    qRegisterMetaType<FileItem>("FileItem");
    qRegisterMetaType<QVector<FileItem>>("QVector<FileItem>");
    setObjectName(QStringLiteral("ControlFileStorage"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(24, 12, 24, 12);
    m_pTabGCodes = new QPushButton(this);
    m_pTabGCodes->setObjectName(QStringLiteral("pushButton_GCodes"));
    m_pTabVideos = new QPushButton(this);
    m_pTabVideos->setObjectName(QStringLiteral("pushButton_Timelapse"));
    for (QPushButton *tab : {m_pTabGCodes, m_pTabVideos}) {
        tab->setCheckable(true);
        // Exclusive among buttons of the same parent, so checking one tab unchecks the other.
        tab->setAutoExclusive(true);
        tab->setMinimumSize(102, 32);
        top->addWidget(tab);
    }
    top->addStretch(1);
    m_pSearch = new QLineEdit(this);
    m_pSearch->setObjectName(QStringLiteral("lineEdit_FileSearch"));
    m_pSearch->setFixedWidth(210);
    m_pSearch->setMinimumHeight(32);
    top->addWidget(m_pSearch);
    root->addLayout(top);

    auto *second = new QHBoxLayout;
    second->setContentsMargins(24, 12, 24, 12);
    second->setSpacing(4);
    m_pPathBar = new QWidget(this);
    m_pPathBar->setObjectName(QStringLiteral("widget_DirPath"));
    m_pPathBar->setMinimumHeight(40);
    m_pPathBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_pathLayout = new QHBoxLayout(m_pPathBar);
    m_pathLayout->setContentsMargins(4, 4, 8, 4);
    m_pathLayout->setSpacing(2);
    // The folder path has a row of its own, so a deep folder never squeezes the actions.
    auto *pathRow = new QHBoxLayout;
    pathRow->setContentsMargins(24, 0, 24, 0);
    pathRow->addWidget(m_pPathBar, 1);
    second->addStretch(1);
    // Creates one action button and appends it to the row, so the order of the calls below is the
    // order on screen.
    auto button = [this, second](const char *name, const char *icon) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setFixedHeight(32);
        b->setIcon(QIcon(QLatin1String(icon)));
        b->setIconSize(QSize(16, 16));
        second->addWidget(b);
        return b;
    };
    m_pPreview = button("btnBrdrPreview", ":/images/ControlImage/Control_Preview.svg");
    m_pSelect = button("btnBrdrSelected", ":/images/ControlImage/Control_confirm.svg");
    m_pDownload = button("btnBrdrDownload", ":/images/ControlImage/FileStrorage_Download.svg");
    m_pRename = button("btnBrdrRename", ":/images/ControlImage/FileStrorage_Rename.svg");
    m_pDelete = button("btnBrdrDelete", ":/images/ControlImage/FileStrorage_Delete.svg");
    second->addSpacing(16);
    m_pNewFolder = button("btnBrdrNewFolder", ":/images/ControlImage/folderIcon.svg");
    m_pUpload = button("pushButton_Upload", ":/images/ControlImage/fileIcon.svg");
    root->addLayout(second);
    root->addLayout(pathRow);

    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget2"));
    m_pTable = new QTableView(m_pStack);
    m_pTable->setObjectName(QStringLiteral("tableView"));
    m_pStatus = new QLabel(m_pStack);
    m_pStatus->setObjectName(QStringLiteral("directoryStatus"));
    m_pStatus->setAlignment(Qt::AlignCenter);
    m_pStatus->setWordWrap(true);
    m_pStatus->setMargin(24);
    m_pStack->addWidget(m_pTable);
    m_pStack->addWidget(m_pStatus);
    root->addWidget(m_pStack, 1);

    m_pTable->setShowGrid(false);
    m_pTable->setFrameShape(QFrame::NoFrame);
    m_pTable->setMouseTracking(true);
    // The header has to be in place before the settings made through it below, since
    // setHorizontalHeader replaces the table's own.
    m_pHeader = new CheckBoxHeaderView(Qt::Horizontal, m_pTable);
    m_pHeader->setObjectName(QStringLiteral("ControlFileStorageTableHeader"));
    m_pTable->setHorizontalHeader(m_pHeader);
    m_pDelegate = new FileSystemItemDelegate(this);
    m_pTable->setItemDelegate(m_pDelegate);
    m_pModel = new FileSystemModel(this);
    // Set before the column widths and before selectionModel() is used: the sections come from the
    // model, and setModel gives the view a new selection model, which would leave earlier
    // connections on the old one.
    m_pTable->setModel(m_pModel);
    m_pHeader->setSectionResizeMode(QHeaderView::Interactive);
    m_pHeader->setMinimumSectionSize(150);
    m_pHeader->setStretchLastSection(true);
    m_pTable->setColumnWidth(0, 480);
    m_pTable->setColumnWidth(1, 180);
    m_pTable->verticalHeader()->hide();
    m_pTable->verticalHeader()->setDefaultSectionSize(50);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only draws the arrow; the model is not sorted by this call.
    m_pHeader->setSortState(0, Qt::AscendingOrder);
    m_pTabGCodes->setChecked(true);

    connect(m_pHeader, &CheckBoxHeaderView::checkBoxClicked, this, &ControlFileStorage::onHeaderClicked);
    // Clicking the column already sorted ascending turns it to descending; any other click sorts
    // ascending. A press on the header's tick box does not arrive here, because the header keeps
    // it from QHeaderView.
    connect(m_pHeader, &QHeaderView::sectionClicked, this, [this](int section) {
        const bool flip = section == m_pModel->sortColumn();
        const Qt::SortOrder order = flip && m_pModel->sortOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        m_pHeader->setSortState(section, order);
        m_pModel->sort(section, order);
    });
    connect(m_pTable, &QTableView::doubleClicked, this, &ControlFileStorage::onTableViewDoubleClicked);
    connect(m_pTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ControlFileStorage::onTableSelectionChanged);
    // Keeps the header box ticked exactly when the model reports all rows checked, whichever way
    // the ticks changed. setChecked emits nothing, so this does not come back as a header click.
    connect(m_pModel, &FileSystemModel::selectionChanged, this,
            [this] { m_pHeader->setChecked(m_pModel->isAllChecked()); });
    // A tick made by the user is turned into a row selection, and onTableSelectionChanged then
    // updates the rest. Ticks set while the selection is being copied to the model are ignored, or
    // the two would keep triggering each other.
    connect(m_pModel, &FileSystemModel::checkBoxToggled, this, [this](int row, bool checked) {
        if (m_updatingSelection)
            return;
        // Rows is needed because selectedRows() counts only rows selected across all columns.
        m_pTable->selectionModel()->select(m_pModel->index(row, 0),
                                           (checked ? QItemSelectionModel::Select
                                                    : QItemSelectionModel::Deselect)
                                               | QItemSelectionModel::Rows);
    });
    connect(m_pDelegate, &FileSystemItemDelegate::selectButtonClicked, this,
            &ControlFileStorage::onSelectButtonClicked);
    connect(m_pDelegate, &FileSystemItemDelegate::downloadButtonClicked, this,
            &ControlFileStorage::onDownloadButtonClicked);
    connect(m_pDelegate, &FileSystemItemDelegate::deleteButtonClicked, this,
            &ControlFileStorage::onDeleteButtonClicked);
    // Lower-cased and trimmed here, so the model receives its filter text in that form.
    connect(m_pSearch, &QLineEdit::textChanged, this, [this] {
        m_pModel->setFilterText(m_pSearch->text().trimmed().toLower());
    });
    // Goes back to the G-code root even when this tab is already active. The first call resets the
    // page and shows a message, the second asks for the listing if a machine is connected.
    connect(m_pTabGCodes, &QPushButton::clicked, this, [this] {
        showGcodeFiles();
        showVideoFiles();
    });
    connect(m_pTabVideos, &QPushButton::clicked, this, [this] {
        // Set before showVideoFiles, because browsingAllowed checks the machine model only for tab
        // 2.
        m_tab = 2;
        m_pTabVideos->setChecked(true);
        m_currentPath = QString::fromLatin1(kVideoRoot);
        m_pSearch->clear();
        rebuildPathBar();
        showStatus(QLatin1String(kLoading));
        showVideoFiles();
    });
    connect(m_pDelegate, &FileSystemItemDelegate::previewButtonClicked, this,
            &ControlFileStorage::onPreviewButtonClicked);
    // The toolbar acts on the first selected item through the same slots as the buttons in the
    // rows. value(0) gives a default item when nothing is selected, where first() would be
    // invalid.
    connect(m_pPreview, &QPushButton::clicked, this,
            [this] { onPreviewButtonClicked(m_pModel->indexOfItem(m_selectedItems.value(0))); });
    connect(m_pSelect, &QPushButton::clicked, this,
            [this] { onSelectButtonClicked(m_pModel->indexOfItem(m_selectedItems.value(0))); });
    connect(m_pDownload, &QPushButton::clicked, this,
            [this] { onDownloadButtonClicked(m_pModel->indexOfItem(m_selectedItems.value(0))); });
    connect(m_pDelete, &QPushButton::clicked, this, &ControlFileStorage::on_btnBrdrDelete_clicked);
    connect(m_pDelegate, &FileSystemItemDelegate::renameButtonClicked, this,
            &ControlFileStorage::onRenameButtonClicked);
    connect(m_pRename, &QPushButton::clicked, this,
            [this] { onRenameButtonClicked(m_pModel->indexOfItem(m_selectedItems.value(0))); });
    connect(m_pNewFolder, &QPushButton::clicked, this, &ControlFileStorage::on_btnBrdrNewFolder_clicked);
    connect(m_pUpload, &QPushButton::clicked, this, &ControlFileStorage::on_pushButton_Upload_clicked);
    // These last calls use the widgets, model and delegate made above, so they must stay at the
    // end. With no controller set yet, showGcodeFiles leaves the page asking for a machine.
    retranslate();
    rebuildPathBar();
    updateActionButtons();
    showGcodeFiles();
}

ControlFileStorage::~ControlFileStorage() = default;

// Also says the current message again: m_statusKey holds the untranslated text, which tr looks up
// in the new language.
void ControlFileStorage::retranslate()
{
    m_pTabGCodes->setText(tr("G-Codes"));
    m_pTabVideos->setText(tr("Timelapse"));
    m_pSearch->setPlaceholderText(tr("Search by name..."));
    m_pPreview->setText(tr("Preview"));
    m_pSelect->setText(tr("Select"));
    m_pDownload->setText(tr("Download"));
    m_pRename->setText(tr("Rename"));
    m_pDelete->setText(tr("Delete"));
    m_pNewFolder->setText(tr("New folder"));
    m_pUpload->setText(tr("Upload"));
    if (!m_statusKey.isEmpty())
        m_pStatus->setText(tr(m_statusKey.toLatin1().constData()));
}

void ControlFileStorage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ControlFileStorage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Name, time and size share the width 100:65:35; the size column keeps its floor first so
    // that no column is cut at the right edge.
    const int a = m_pTable->viewport()->width() - 2;
    if (a > 0) {
        // With a viewport of 702, a is 700: time gets 227, size is reserved its floor of 150
        // rather than 122, and name gets the remaining 323. The size column has no width set here,
        // as the header stretches the last section.
        const int time = std::max(180, a * 65 / 200);
        const int name = std::max(300, a - time - std::max(150, a * 35 / 200));
        m_pTable->setColumnWidth(0, name);
        m_pTable->setColumnWidth(1, time);
    }
}

// Any connected machine may list G-codes; the timelapse tab also needs model code 2 or 3.
// Requests, path buttons and double clicks all pass through this test.
bool ControlFileStorage::browsingAllowed() const
{
    if (!m_pMachineControl || !m_pMachineControl->isConnected())
        return false;
    if (m_tab != 2)
        return true;
    const int model = CNCStateManager::instance().machineStatus().info.modelCode;
    return model == 2 || model == 3;
}

QString ControlFileStorage::statusText() const
{
    return m_pStatus->text();
}

bool ControlFileStorage::tableShown() const
{
    return m_pStack->currentWidget() == m_pTable;
}

// Takes the untranslated text, not a translated one, so that retranslate can say it again. It
// empties the table and switches off the browsing controls, but leaves the tabs usable.
void ControlFileStorage::showStatus(const QString &key)
{
    // Selection and hover are dropped before the rows go, so that neither the delegate nor
    // m_selectedItems refers to rows that no longer exist.
    onHeaderClicked(false);
    m_pDelegate->setHoverRow(QModelIndex());
    m_pDelegate->setHoverCheckIndex(QModelIndex());
    m_pModel->setItems({});
    m_statusKey = key;
    m_pStatus->setText(tr(key.toLatin1().constData()));
    m_pStack->setCurrentWidget(m_pStatus);
    setBrowsingControlsEnabled(false);
    updateActionButtons();
}

void ControlFileStorage::setBrowsingControlsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(m_pSearch), static_cast<QWidget *>(m_pNewFolder),
                       static_cast<QWidget *>(m_pUpload), m_pPathBar,
                       static_cast<QWidget *>(m_pTable)})
        w->setEnabled(enabled);
}

// Resets the page to the G-code root and forgets the stored and awaited listings. It sends no
// request; the caller follows with showVideoFiles for that.
void ControlFileStorage::showGcodeFiles()
{
    m_tab = 1;
    m_pTabGCodes->setChecked(true);
    m_currentPath = QString::fromLatin1(kGCodeRoot);
    m_pSearch->clear();
    // Reads m_currentPath, so it has to come after the path is set.
    rebuildPathBar();
    m_directoryData.clear();
    m_pendingListings.clear();
    const bool connected = m_pMachineControl && m_pMachineControl->isConnected();
    showStatus(QLatin1String(connected ? kLoading : kConnectFirst));
}

// Asks for the listing of m_currentPath in either tab, or explains why it cannot. When browsing is
// allowed the page keeps what it shows until something else changes it.
void ControlFileStorage::showVideoFiles()
{
    if (browsingAllowed()) {
        // Noted before the signal, because a directly connected slot runs inside the emit. The
        // path is stored as m_currentPath has it, while the request goes through
        // withoutTrailingSlash.
        m_pendingListings.append(m_currentPath);
        emit requestCmdLsGCodes(withoutTrailingSlash(m_currentPath).toStdString());
        return;
    }
    // From most basic cause to most specific. The last two messages can appear only on the
    // timelapse tab, since a connected machine always passes browsingAllowed on the other. A
    // negative model code means the model is not known yet.
    if (!m_pMachineControl || !m_pMachineControl->isConnected())
        showStatus(QLatin1String(kConnectFirst));
    else if (CNCStateManager::instance().machineStatus().info.modelCode < 0)
        showStatus(QLatin1String(kNoModel));
    else
        showStatus(QLatin1String(kNoTimelapse));
}

// Asks for the same folder again, starting at the G-code root if none is set. The selection is
// lost, since rebuildPathBar clears it.
void ControlFileStorage::refreshCurrentFolder()
{
    if (m_currentPath.isEmpty())
        m_currentPath = QString::fromLatin1(kGCodeRoot);
    rebuildPathBar();
    showVideoFiles();
}

void ControlFileStorage::clearSearch()
{
    m_pSearch->clear();
}

void ControlFileStorage::setPageEnabled(bool enabled)
{
    // A disabled table gets no mouse moves that would clear the hover, so it is cleared here or
    // the row would stay highlighted.
    if (!enabled) {
        m_pDelegate->setHoverRow(QModelIndex());
        m_pDelegate->setHoverCheckIndex(QModelIndex());
    }
    setEnabled(enabled);
    m_pTable->viewport()->update();
}

// Shows the stored rows of the current folder. A folder with none stored gives an empty table, as
// value() returns an empty list without adding an entry.
void ControlFileStorage::showFolder()
{
    std::vector<FileItem> items;
    for (const QStringList &row : m_directoryData.value(m_currentPath))
        items.push_back(makeItem(m_currentPath, row));
    m_pModel->setItems(items);
    // After the new items are in, so that m_selectedItems does not keep entries of the previous
    // folder.
    onHeaderClicked(false);
}

void ControlFileStorage::rebuildPathBar()
{
    while (QLayoutItem *item = m_pathLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Drops the leading "/sd/": "/sd/jobs/a/" gives "jobs" and "a", whose buttons carry "/jobs"
    // and "/jobs/a". sltNavigateToPath puts the prefix and the closing slash back. The path must
    // therefore begin with those four characters.
    const QStringList parts =
        QDir::cleanPath(m_currentPath.mid(4)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (int i = 0; i < parts.size(); ++i) {
        path += QLatin1Char('/') + parts.at(i);
        auto *b = new QToolButton(m_pPathBar);
        b->setText(parts.at(i));
        b->setAutoRaise(true);
        b->setProperty("path", path);
        const bool last = i + 1 == parts.size();
        b->setStyleSheet(QString::fromLatin1(kPathButtonStyle)
                             .arg(QLatin1String(last ? "#1D1F21" : "#666769")));
        connect(b, &QToolButton::clicked, this,
                [this, b] { sltNavigateToPath(b->property("path").toString()); });
        m_pathLayout->addWidget(b);
        if (!last) {
            auto *separator = new QLabel(QStringLiteral("/"), m_pPathBar);
            separator->setStyleSheet(QLatin1String(kSeparatorStyle));
            m_pathLayout->addWidget(separator);
        }
    }
    m_pathLayout->addStretch(1);
    // Changing folder ends the selection, so the action buttons cannot act on items of the folder
    // just left.
    onHeaderClicked(false);
}

// The paths as the buttons carry them, without "/sd" and without a closing slash.
QStringList ControlFileStorage::pathBarPaths() const
{
    QStringList paths;
    for (const QToolButton *b : m_pPathBar->findChildren<QToolButton *>())
        paths << b->property("path").toString();
    return paths;
}

// Expects a path as stored on a path button, such as "/jobs", and makes it "/sd/jobs/". The
// closing slash matters because m_currentPath is also the key into m_directoryData.
void ControlFileStorage::sltNavigateToPath(const QString &path)
{
    if (!browsingAllowed())
        return;
    m_currentPath = QStringLiteral("/sd") + path + QLatin1Char('/');
    rebuildPathBar();
    showVideoFiles();
}

// Opens folders only; a double click on a file does nothing. The item's own path becomes
// m_currentPath unchanged, so it must have the same form as the other folder paths.
void ControlFileStorage::onTableViewDoubleClicked(const QModelIndex &index)
{
    if (!browsingAllowed())
        return;
    const FileItem item = m_pModel->itemAt(index);
    if (item.type != Directory || item.path.isEmpty())
        return;
    m_currentPath = item.path;
    qCDebug(lcStorage).noquote() << "# onTableViewDoubleClicked:  m_currentPath = " << m_currentPath;
    rebuildPathBar();
    showVideoFiles();
}

// Selects or clears everything, then rebuilds m_selectedItems. Besides the header box, it serves
// as the common way to drop the selection, called with false on a change of folder, content or
// message.
void ControlFileStorage::onHeaderClicked(bool checked)
{
    // Held until the signals below are out, so changing ticks and selection here does not start
    // onTableSelectionChanged. A slot that changes the selection in answer to those signals is not
    // followed up either.
    m_updatingSelection = true;
    if (checked) {
        m_pModel->checkAll();
        m_pTable->selectAll();
    } else {
        m_pModel->uncheckAll();
        m_pTable->clearSelection();
    }
    // Read back from the table rather than assumed from checked, so the list holds what is really
    // selected.
    m_selectedItems.clear();
    for (const QModelIndex &row : m_pTable->selectionModel()->selectedRows())
        m_selectedItems.append(m_pModel->itemAt(row));
    emit selectionHasItems(m_selectedItems);
    emit selectionStateChanged(!m_selectedItems.isEmpty());
    updateActionButtons();
    m_pTable->viewport()->update();
    m_updatingSelection = false;
}

// Makes the ticks follow the table's selection, whether it came from a click, the keyboard or a
// tick box. All ticks are cleared and set again: with rows 1 and 3 selected, exactly those two end
// up ticked.
void ControlFileStorage::onTableSelectionChanged()
{
    if (m_updatingSelection)
        return;
    m_updatingSelection = true;
    m_pModel->uncheckAll();
    m_selectedItems.clear();
    for (const QModelIndex &row : m_pTable->selectionModel()->selectedRows()) {
        m_pModel->setRowChecked(row.row(), true);
        m_selectedItems.append(m_pModel->itemAt(row));
    }
    emit selectionHasItems(m_selectedItems);
    emit selectionStateChanged(!m_selectedItems.isEmpty());
    updateActionButtons();
    m_pTable->viewport()->update();
    m_updatingSelection = false;
}

// Reads only m_selectedItems, so it must be called after that list changes. One G-code file shows
// Select, Download, Rename and Delete; one image or video has Preview in place of Select; one
// folder leaves Rename and Delete. Several items leave only Delete, and an empty selection hides
// all five.
void ControlFileStorage::updateActionButtons()
{
    const bool one = m_selectedItems.size() == 1;
    // Tests one first, since first() must not be called on an empty list. The conditions below
    // rely on the same short cut.
    const bool file = one && m_selectedItems.first().type != Directory;
    m_pSelect->setVisible(file && m_selectedItems.first().type == GCode);
    m_pPreview->setVisible(file
                           && (m_selectedItems.first().type == Image || m_selectedItems.first().type == Video));
    m_pDownload->setVisible(file);
    m_pRename->setVisible(one);
    m_pDelete->setVisible(!m_selectedItems.isEmpty());
}
