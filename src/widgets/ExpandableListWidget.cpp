#include "ExpandableListWidget.h"

#include "internal/MaterialItemWidget.h"

#include <QListWidgetItem>
#include <QPointer>
#include <QUuid>

namespace {

// Prefix of the name a new entry gets from its group's add button.
const char *const kNewChildPrefix = "NEW ";
// Indent text of child row widgets; group rows pass none, which hides indent and icon.
const char *const kChildIndent = "   ";

constexpr int kGroupLevel = 0;
constexpr int kChildLevel = 1;

MaterialItemWidget *rowWidget(const QListWidget *list, QListWidgetItem *item)
{
    return qobject_cast<MaterialItemWidget *>(list->itemWidget(item));
}

bool hasLevel(const QListWidgetItem *item, int level)
{
    const QVariant value = item->data(ExpandableListWidget::LevelRole);
    return value.isValid() && value.toInt() == level;
}

} // namespace

ExpandableListWidget::ExpandableListWidget(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemClicked, this, &ExpandableListWidget::onItemClicked);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { syncSelection(); });
}

ExpandableListWidget::~ExpandableListWidget()
{
    // Rows in the list go with the list; the hidden ones are ours.
    qDeleteAll(setDetachedChildren);
}

void ExpandableListWidget::setItemWidgetsEnabled(bool bEnabled)
{
    bItemWidgets = bEnabled;
}

void ExpandableListWidget::addGroup(const QString &strName, const QString &strId)
{
    auto *group = new QListWidgetItem();
    group->setData(IdRole, strId);
    group->setData(LevelRole, kGroupLevel);
    group->setData(ExpandedRole, false);
    group->setData(NameRole, strName);
    addItem(group);
    lstGroupItems.append(group);

    auto *widget = new MaterialItemWidget(QString(), strName, false, nullptr);
    group->setSizeHint(widget->size());
    setItemWidget(group, widget);
    connect(widget, &MaterialItemWidget::sigAddItem, this, [this, group] { addNewChild(group); });
}

void ExpandableListWidget::addGroupText(const QString &strText)
{
    auto *group = new QListWidgetItem(strText);
    group->setData(LevelRole, kGroupLevel);
    group->setData(ExpandedRole, false);
    addItem(group);
    lstGroupItems.append(group);
}

void ExpandableListWidget::addChild(const QString &strGroupName, const QString &strName,
                                    const QString &strId, bool bOfficial)
{
    for (int i = 0; i < lstGroupItems.size(); ++i) {
        QListWidgetItem *group = lstGroupItems.at(i);
        if (group->data(NameRole).toString() != strGroupName)
            continue;
        QListWidgetItem *child = makeChild(i, QString());
        child->setData(IdRole, strId);
        child->setData(OfficialRole, bOfficial);
        child->setData(NameRole, strName);
        child->setData(ParentIdRole, group->data(IdRole));
        return;
    }
}

QListWidgetItem *ExpandableListWidget::addChildText(const QString &strGroupText,
                                                    const QString &strText)
{
    for (int i = 0; i < lstGroupItems.size(); ++i) {
        if (lstGroupItems.at(i)->text() == strGroupText)
            return makeChild(i, strText);
    }
    return nullptr;
}

QListWidgetItem *ExpandableListWidget::makeChild(int nGroupIndex, const QString &strText)
{
    auto *child = new QListWidgetItem(strText);
    child->setData(LevelRole, kChildLevel);
    mapChildItems.insert(nGroupIndex, child);
    setDetachedChildren.insert(child);
    return child;
}

void ExpandableListWidget::clearGroups()
{
    qDeleteAll(setDetachedChildren);
    setDetachedChildren.clear();
    mapChildItems.clear();
    lstGroupItems.clear();
}

void ExpandableListWidget::expandGroup(int nGroupIndex, bool bEditNewest)
{
    if (nGroupIndex < 0 || nGroupIndex >= lstGroupItems.size())
        return;
    const int groupRow = row(lstGroupItems.at(nGroupIndex));
    if (groupRow < 0)
        return;

    const QList<QListWidgetItem *> children = mapChildItems.values(nGroupIndex);
    const int count = children.size();
    for (int k = 0; k < count; ++k) {
        QListWidgetItem *child = children.at(count - 1 - k);
        if (!setDetachedChildren.contains(child))
            continue;
        insertItem(groupRow + 1 + k, child);
        setDetachedChildren.remove(child);
        if (bItemWidgets)
            attachRowWidget(nGroupIndex, child, bEditNewest && k == count - 1);
    }

    if (bEditNewest && count > 0) {
        QListWidgetItem *oldest = children.last();
        if (row(oldest) >= 0)
            scrollToItem(oldest, QAbstractItemView::EnsureVisible);
    }
}

void ExpandableListWidget::collapseGroup(int nGroupIndex)
{
    if (nGroupIndex < 0 || nGroupIndex >= lstGroupItems.size())
        return;
    const QList<QListWidgetItem *> children = mapChildItems.values(nGroupIndex);
    for (QListWidgetItem *child : children) {
        if (setDetachedChildren.contains(child))
            continue;
        takeItem(row(child));
        setDetachedChildren.insert(child);
    }
}

void ExpandableListWidget::selectChild(QListWidgetItem *child)
{
    const int groupIndex = groupIndexOf(child);
    if (groupIndex < 0 || groupIndex >= lstGroupItems.size())
        return;
    QListWidgetItem *group = lstGroupItems.at(groupIndex);
    if (!group->data(ExpandedRole).toBool()) {
        group->setData(ExpandedRole, true);
        expandGroup(groupIndex, false);
    }
    // A child filed after its group was opened is not shown yet; making it current would only
    // clear the current row.
    if (!setDetachedChildren.contains(child))
        setCurrentItem(child);
}

void ExpandableListWidget::onItemClicked(QListWidgetItem *item)
{
    if (!item)
        return;

    if (hasLevel(item, kGroupLevel)) {
        const bool wasExpanded = item->data(ExpandedRole).toBool();
        item->setData(ExpandedRole, !wasExpanded);
        for (QListWidgetItem *group : qAsConst(lstGroupItems)) {
            if (MaterialItemWidget *widget = rowWidget(this, group))
                widget->setItemLevel(kGroupLevel, false);
        }
        const int groupIndex = lstGroupItems.indexOf(item);
        if (!wasExpanded) {
            expandGroup(groupIndex, false);
            if (MaterialItemWidget *widget = rowWidget(this, item); widget && bItemWidgets)
                widget->setItemLevel(kGroupLevel, true);
        } else {
            collapseGroup(groupIndex);
            if (MaterialItemWidget *widget = rowWidget(this, item))
                widget->setItemLevel(kGroupLevel, false);
        }
        return;
    }

    if (!hasLevel(item, kChildLevel) || !bItemWidgets)
        return;
    const int groupIndex = groupIndexOf(item);
    const QList<QListWidgetItem *> siblings = mapChildItems.values(groupIndex);
    for (QListWidgetItem *sibling : siblings) {
        if (setDetachedChildren.contains(sibling))
            continue;
        if (MaterialItemWidget *widget = rowWidget(this, sibling))
            widget->setItemLevel(kChildLevel, false);
    }
    if (item->data(OfficialRole).toBool())
        return;
    if (MaterialItemWidget *widget = rowWidget(this, item))
        widget->setItemLevel(kChildLevel, item->isSelected());
}

void ExpandableListWidget::deleteMaterialObjItem() {}

QListWidgetItem *ExpandableListWidget::addNewChild(QListWidgetItem *group)
{
    const int groupIndex = lstGroupItems.indexOf(group);
    if (groupIndex < 0)
        return nullptr;
    const QString groupName = group->data(NameRole).toString();
    // Filed under this very group, not the first of the same name.
    QListWidgetItem *child = makeChild(groupIndex, QString());
    child->setData(IdRole, QUuid::createUuid().toString());
    child->setData(OfficialRole, false);
    child->setData(NameRole, QLatin1String(kNewChildPrefix) + groupName);
    child->setData(ParentIdRole, group->data(IdRole));
    group->setData(ExpandedRole, true);
    expandGroup(groupIndex, true);
    return child;
}

void ExpandableListWidget::attachRowWidget(int nGroupIndex, QListWidgetItem *child, bool bEditNow)
{
    if (QPointer<QWidget> old = itemWidget(child)) {
        removeItemWidget(child);
        if (old)
            old->deleteLater();
    }

    auto *widget =
        new MaterialItemWidget(QLatin1String(kChildIndent), child->data(NameRole).toString(),
                               child->data(OfficialRole).toBool(), nullptr);
    child->setSizeHint(widget->size());
    setItemWidget(child, widget);

    connect(widget, &MaterialItemWidget::siglineEditEditFinshed, this,
            [this, child](const QString &text, bool addFlag) {
                if (!isFiledChild(child))
                    return;
                child->setData(NameRole, text);
                emit sigEditFinshed(child->data(ParentIdRole).toString(),
                                    child->data(IdRole).toString(), text, addFlag,
                                    child->data(OfficialRole).toBool());
            });
    connect(widget, &MaterialItemWidget::sigDeleteItem, this,
            [this, nGroupIndex, child] { deleteChild(nGroupIndex, child); });

    if (bEditNow) {
        // Only this row may start renaming: rows opened for editing earlier are still
        // connected otherwise, and would all enter edit mode as "new" entries again.
        const QMetaObject::Connection once = connect(this, &ExpandableListWidget::sigEditLineEdit,
                                                     widget, &MaterialItemWidget::sltEditLineEdit);
        emit sigEditLineEdit(true);
        disconnect(once);
    }
}

void ExpandableListWidget::deleteChild(int nGroupIndex, QListWidgetItem *child)
{
    if (!mapChildItems.contains(nGroupIndex, child))
        return;
    const QString id = child->data(IdRole).toString();
    if (!setDetachedChildren.remove(child))
        takeItem(row(child));
    mapChildItems.remove(nGroupIndex, child);
    emit sigDeleteMaterialItem(id, true);
    delete child;
}

int ExpandableListWidget::groupIndexOf(const QListWidgetItem *child) const
{
    if (!child)
        return -1;
    for (auto it = mapChildItems.cbegin(); it != mapChildItems.cend(); ++it) {
        if (it.value() == child)
            return it.key();
    }
    return -1;
}

bool ExpandableListWidget::isFiledChild(const QListWidgetItem *child) const
{
    return groupIndexOf(child) >= 0;
}

void ExpandableListWidget::syncSelection()
{
    const QList<QListWidgetItem *> selected = selectedItems();
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem *rowItem = item(i);
        if (selected.contains(rowItem))
            continue;
        if (MaterialItemWidget *widget = rowWidget(this, rowItem))
            widget->setSelected(false);
    }
    if (selected.isEmpty())
        return;
    if (MaterialItemWidget *widget = rowWidget(this, selected.first()))
        widget->setSelected(true);
}
