#include "FileSystemModel.h"
#include "internal/FileTableFormat.h"

#include <algorithm>
#include <set>

FileSystemModel::FileSystemModel(QObject *parent) : QAbstractTableModel(parent)
{
    qRegisterMetaType<FileItem>("FileItem");
    qRegisterMetaType<QVector<FileItem>>("QVector<FileItem>");
}

FileSystemModel::~FileSystemModel() = default;

int FileSystemModel::rowCount(const QModelIndex &) const
{
    return int(m_visibleItems.size());
}

int FileSystemModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant FileSystemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const FileItem &item = m_visibleItems[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return item.name;
        case 1:
            return item.modified.toString(QLatin1String(kFileTableDateFormat));
        case 2:
            return item.sizeText;
        default:
            return {};
        }
    case Qt::UserRole:
        return QVariant::fromValue(item);
    case Qt::TextAlignmentRole:
        if (index.column() == 1 || index.column() == 2)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        // The mark reaches views only inside the record.
        return {};
    }
}

FileItem *FileSystemModel::partnerOf(const FileItem &visible)
{
    const auto found = std::find_if(m_allItems.begin(), m_allItems.end(),
                                    [&](const FileItem &each) { return each.path == visible.path; });
    return found == m_allItems.end() ? nullptr : &*found;
}

bool FileSystemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount() || index.column() != 0)
        return false;
    FileItem &item = m_visibleItems[std::size_t(index.row())];
    if (role == Qt::CheckStateRole) {
        const bool checked = value.toInt() == Qt::Checked;
        if (checked != item.checked) {
            item.checked = checked;
            if (FileItem *partner = partnerOf(item))
                partner->checked = checked;
            emit dataChanged(index, index);
            emit selectionChanged();
            emit checkBoxToggled(index.row(), checked);
        }
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    const QString name = value.toString().trimmed();
    if (name.isEmpty()) {
        emit renameFailed(name, tr("Name cannot be empty."));
        return false;
    }
    if (name == item.name)
        return true;
    item.name = name;
    if (FileItem *partner = partnerOf(item))
        partner->name = name;
    emit dataChanged(index, index);
    emit renameSuccess(index.row(), name);
    return true;
}

QVariant FileSystemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return tr("Name");
    case 1:
        return tr("Date Modified");
    case 2:
        return tr("Size");
    default:
        return {};
    }
}

Qt::ItemFlags FileSystemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool FileSystemModel::compareItems(const FileItem &a, const FileItem &b, int column,
                                   Qt::SortOrder order)
{
    const bool aDir = a.type == Directory;
    const bool bDir = b.type == Directory;
    if (aDir != bDir)
        return aDir;
    const bool ascending = order == Qt::AscendingOrder;
    int key = 0;
    switch (column) {
    case 0:
        key = a.name.compare(b.name, Qt::CaseInsensitive);
        break;
    case 1:
        key = a.modified < b.modified ? -1 : (b.modified < a.modified ? 1 : 0);
        break;
    case 2:
        key = a.size < b.size ? -1 : (b.size < a.size ? 1 : 0);
        break;
    default:
        break;
    }
    // Equal keys: the path decides, code unit by code unit, so the order is total.
    if (key == 0)
        key = a.path.compare(b.path, Qt::CaseSensitive);
    return ascending ? key < 0 : key > 0;
}

void FileSystemModel::rebuildVisible()
{
    if (m_filterText.isEmpty()) {
        m_visibleItems = m_allItems;
        return;
    }
    m_visibleItems.clear();
    for (const FileItem &item : m_allItems) {
        if (item.name.contains(m_filterText, Qt::CaseInsensitive))
            m_visibleItems.push_back(item);
    }
}

void FileSystemModel::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = column;
    m_sortOrder = order;
    std::set<QString> checkedPaths;
    for (const FileItem &item : m_visibleItems) {
        if (item.checked)
            checkedPaths.insert(item.path);
    }
    emit layoutAboutToBeChanged();
    std::sort(m_visibleItems.begin(), m_visibleItems.end(),
              [column, order](const FileItem &a, const FileItem &b) {
                  return compareItems(a, b, column, order);
              });
    emit layoutChanged();
    if (!checkedPaths.empty()) {
        // The shown marks are the selection: rows the filter hides lose theirs.
        bool changed = false;
        for (FileItem &item : m_visibleItems) {
            const bool mark = checkedPaths.count(item.path) > 0;
            changed = changed || mark != item.checked;
            item.checked = mark;
        }
        for (FileItem &item : m_allItems)
            item.checked = checkedPaths.count(item.path) > 0;
        if (changed && rowCount() > 0) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
            emit selectionChanged();
        }
    }
    emit sortCompleted();
}

void FileSystemModel::setItems(const std::vector<FileItem> &items)
{
    beginResetModel();
    m_allItems = items;
    rebuildVisible();
    endResetModel();
    sort(m_sortColumn, m_sortOrder);
}

void FileSystemModel::setFilterText(const QString &text)
{
    m_filterText = text.trimmed();
    beginResetModel();
    rebuildVisible();
    endResetModel();
    sort(m_sortColumn, m_sortOrder);
}

FileItem FileSystemModel::itemAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    return m_visibleItems[std::size_t(index.row())];
}

QModelIndex FileSystemModel::indexOfItem(const FileItem &item) const
{
    for (std::size_t row = 0; row < m_visibleItems.size(); ++row) {
        if (m_visibleItems[row].path == item.path)
            return index(int(row), 0);
    }
    return {};
}

QModelIndex FileSystemModel::indexForRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return index(row, 0);
}

void FileSystemModel::setAllMarks(bool checked)
{
    for (FileItem &item : m_visibleItems)
        item.checked = checked;
    for (FileItem &item : m_allItems)
        item.checked = checked;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    emit selectionChanged();
}

void FileSystemModel::checkAll()
{
    setAllMarks(true);
}

void FileSystemModel::uncheckAll()
{
    setAllMarks(false);
}

void FileSystemModel::setRowChecked(int row, bool checked)
{
    if (row < 0 || row >= rowCount())
        return;
    FileItem &item = m_visibleItems[std::size_t(row)];
    if (item.checked == checked)
        return;
    item.checked = checked;
    if (FileItem *partner = partnerOf(item))
        partner->checked = checked;
    emit dataChanged(index(row, 0), index(row, 0));
    emit selectionChanged();
}

bool FileSystemModel::isAllChecked() const
{
    if (m_visibleItems.empty())
        return false;
    return std::all_of(m_visibleItems.begin(), m_visibleItems.end(),
                       [](const FileItem &item) { return item.checked; });
}

void FileSystemModel::removeItemAt(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QString path = m_visibleItems[std::size_t(row)].path;
    beginRemoveRows(QModelIndex(), row, row);
    m_visibleItems.erase(m_visibleItems.begin() + row);
    const auto found = std::find_if(m_allItems.begin(), m_allItems.end(),
                                    [&](const FileItem &each) { return each.path == path; });
    if (found != m_allItems.end())
        m_allItems.erase(found);
    endRemoveRows();
    emit selectionChanged();
}
