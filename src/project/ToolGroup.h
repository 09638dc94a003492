#pragma once

#include "Tool.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace RecordJson {
class Object;
class ObjectWriter;
}

// One named group of library tools as the tool library's groups tree shows it.
// A plain value: copies share the tool list until one of them changes it.
class ToolGroup
{
public:
    // "name", "tools" (one Tool object each), and "id" and "parentId" so the
    // groups tree survives a round trip.
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Replaces the name and the tools. "id" and "parentId" are read only when
    // present, so objects written without them keep the group's current ids.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);

    QList<Tool> getTools() const { return tools; }
    void setTools(const QList<Tool> &value) { tools = value; }
    QString getName() const { return name; }
    void setName(const QString &value) { name = value; }
    QString getId() const { return groupId; }
    void setId(const QString &value) { groupId = value; }
    // Empty for a top-level group.
    QString getParentId() const { return parentId; }
    void setParentId(const QString &value) { parentId = value; }

private:
    friend struct RecordFields; // the stored members are listed in its field table

    QList<Tool> tools;
    QString name;
    QString groupId;
    QString parentId;
};

// {"tool_list": [group, ...]} in list order.
QJsonObject groupsToJson(const QList<ToolGroup> &groups);
// Replaces `groups` with the groups of the "tool_list" array (none when the key
// is missing).
void groupsFromJson(QList<ToolGroup> &groups, const QJsonObject &obj);
