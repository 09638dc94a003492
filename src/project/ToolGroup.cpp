#include "ToolGroup.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

const QLatin1String kName("name");
const QLatin1String kTools("tools");
// Older files carry only the name and the tools; their readers skip these.
const QLatin1String kId("id");
const QLatin1String kParentId("parentId");
const QLatin1String kToolList("tool_list");

} // namespace

QJsonObject ToolGroup::toJson() const
{
    QJsonArray toolArray;
    for (const Tool &tool : tools)
        toolArray.append(tool.toJson());

    QJsonObject obj;
    obj.insert(kName, name);
    obj.insert(kTools, toolArray);
    obj.insert(kId, groupId);
    obj.insert(kParentId, parentId);
    return obj;
}

void ToolGroup::fromJson(const QJsonObject &obj)
{
    name = obj.value(kName).toString();
    tools.clear();
    const QJsonArray toolArray = obj.value(kTools).toArray();
    for (const QJsonValue &value : toolArray) {
        Tool tool;
        tool.fromJson(value.toObject());
        tools.append(tool);
    }
    if (obj.contains(kId))
        groupId = obj.value(kId).toString();
    if (obj.contains(kParentId))
        parentId = obj.value(kParentId).toString();
}

QJsonObject groupsToJson(const QList<ToolGroup> &groups)
{
    QJsonArray array;
    for (const ToolGroup &group : groups)
        array.append(group.toJson());
    QJsonObject obj;
    obj.insert(kToolList, array);
    return obj;
}

void groupsFromJson(QList<ToolGroup> &groups, const QJsonObject &obj)
{
    groups.clear();
    const QJsonArray array = obj.value(kToolList).toArray();
    for (const QJsonValue &value : array) {
        ToolGroup group;
        group.fromJson(value.toObject());
        groups.append(group);
    }
}
