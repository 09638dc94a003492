#pragma once

#include <QList>
#include <QListWidget>
#include <QMultiMap>
#include <QSet>
#include <QString>

class QListWidgetItem;

/// A one-level tree drawn in a list: group rows that expand and collapse, and child rows that are
/// inserted below their group while it is expanded. With item widgets enabled the rows carry
/// MaterialItemWidget row widgets (add on groups, rename and delete on the user's own entries).
/// Group indexes are positions in the order the groups were added and stay valid until
/// clearGroups(). Child rows of a collapsed group are owned by the list object. GUI thread only.
class ExpandableListWidget : public QListWidget
{
    Q_OBJECT

public:
    /// Row data kept with QListWidgetItem::setData.
    enum ItemDataRole
    {
        IdRole = Qt::UserRole,           // group id, or the entry id of a child
        LevelRole = Qt::UserRole + 1,    // int: 0 group, 1 child
        ExpandedRole = Qt::UserRole + 2, // bool, groups only
        OfficialRole = Qt::UserRole + 3, // bool, children only: maker-supplied, not editable
        NameRole = Qt::UserRole + 4,     // display name
        ParentIdRole = Qt::UserRole + 5  // the group's id, children only
    };

    explicit ExpandableListWidget(QWidget *parent = nullptr);
    ~ExpandableListWidget() override;

    void setItemWidgetsEnabled(bool bEnabled);

    /// A group row showing a MaterialItemWidget with `strName`; its add button files a new child.
    void addGroup(const QString &strName, const QString &strId);
    /// A plain text group row without row widget.
    void addGroupText(const QString &strText);
    /// Files a child under the first group named `strGroupName`; shown once the group expands.
    void addChild(const QString &strGroupName, const QString &strName, const QString &strId,
                  bool bOfficial);
    /// Files a plain text child under the first group showing `strGroupText`; returns the new
    /// row, owned by the list, or null when there is no such group.
    QListWidgetItem *addChildText(const QString &strGroupText, const QString &strText);
    /// Forgets all groups and children. Rows still in the list stay there; call clear() first.
    void clearGroups();

    /// Inserts the group's children below it, oldest first. `bEditNewest` starts renaming the
    /// newest child when it gets a new row widget, and scrolls to the first child.
    void expandGroup(int nGroupIndex, bool bEditNewest);
    /// Takes the group's children out of the list; they stay filed under the group.
    void collapseGroup(int nGroupIndex);
    /// Expands the child's group if it is collapsed and makes the child the current row.
    void selectChild(QListWidgetItem *child);
    /// What the group's add button does: files a new entry of the user's own under `group`,
    /// shows it and starts renaming it. Returns the new row, owned by the list, or null when
    /// `group` is not a group row of this list.
    QListWidgetItem *addNewChild(QListWidgetItem *group);

signals:
    void sigAddMaterialSpecItem(int nlevel);
    void sigEditFinshed(const QString &parentId, const QString &materialObjId, const QString &text,
                        bool addFlag, bool bfenrikofficial = false);
    void sigDeleteMaterialItem(const QString &materialObjId, bool bmaterialObj);
    void sigEditLineEdit(bool addFlag);

protected slots:
    void onItemClicked(QListWidgetItem *item);

private slots:
    void deleteMaterialObjItem();

private:
    QListWidgetItem *makeChild(int nGroupIndex, const QString &strText);
    void attachRowWidget(int nGroupIndex, QListWidgetItem *child, bool bEditNow);
    void deleteChild(int nGroupIndex, QListWidgetItem *child);
    int groupIndexOf(const QListWidgetItem *child) const;
    bool isFiledChild(const QListWidgetItem *child) const;
    void syncSelection();

    bool bItemWidgets = false;
    QList<QListWidgetItem *> lstGroupItems;
    // Values of one key come back newest first.
    QMultiMap<int, QListWidgetItem *> mapChildItems;
    // Children currently out of the list, which this object must delete. Kept apart so that
    // nothing dereferences rows the owner may have deleted with clear().
    QSet<QListWidgetItem *> setDetachedChildren;
};
