#pragma once

#include "FileItem.h"

#include <QAbstractTableModel>

#include <vector>

// The listing of one machine folder as a table of name, modification time and size:
// filtered by a search text on the name, sorted with directories first, with a check mark
// per entry that the storage page uses for its batch actions. The whole listing keeps the
// marks and names of the shown rows, matched by path. GUI thread.
class FileSystemModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit FileSystemModel(QObject *parent = nullptr);
    ~FileSystemModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Check marks (check-state role) and renames (edit role) of column 0.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A new listing; the sort and the filter carry over.
    void setItems(const std::vector<FileItem> &items);
    void setFilterText(const QString &text);
    QString filterText() const { return m_filterText; }
    // A default record for a row out of range.
    FileItem itemAt(const QModelIndex &index) const;
    QModelIndex indexOfItem(const FileItem &item) const;
    QModelIndex indexForRow(int row) const;
    // Also marks or clears the rows the filter hides.
    void checkAll();
    void uncheckAll();
    void setRowChecked(int row, bool checked);
    bool isAllChecked() const;
    void removeItemAt(int row);
    const std::vector<FileItem> &allItems() const { return m_allItems; }
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Whether a goes before b.
    static bool compareItems(const FileItem &a, const FileItem &b, int column, Qt::SortOrder order);

signals:
    void selectionChanged();
    void checkBoxToggled(int row, bool checked);
    void sortCompleted();
    void renameSuccess(int row, QString newName);
    void renameFailed(QString name, QString reason);

private:
    void rebuildVisible();
    FileItem *partnerOf(const FileItem &visible);
    void setAllMarks(bool checked);

    std::vector<FileItem> m_allItems;
    std::vector<FileItem> m_visibleItems;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_filterText;
};
