/*
 * Stores tool groups as JSON, one at a time through a field table shared by reading and writing,
 * or as a whole list wrapped in an object under one key.
 */
#include "ToolGroup.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<ToolGroup> RecordFields::fields<ToolGroup>()
{
    using FieldTable::Absent;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    // The member groupId is stored under the key "id". Because absent ids are kept, reading into a
    // reused group can leave it with the ids of its former content.
    return {
        field<&ToolGroup::name>(Key::name),
        field<&ToolGroup::tools>(Key::tools),
        // Older files carry only the name and the tools; the ids then stay.
        field<&ToolGroup::groupId>(Key::id, Absent::KeepMember),
        field<&ToolGroup::parentId>(Key::parentId, Absent::KeepMember),
    };
}

QJsonObject ToolGroup::toJson() const
{
    QJsonObject obj;
    RecordFields::write(*this, obj);
    return obj;
}

void ToolGroup::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordFields::write(*this, out);
}

void ToolGroup::fromJson(const QJsonObject &obj)
{
    RecordFields::read(*this, obj);
}

void ToolGroup::fromJson(const RecordJson::Object &obj)
{
    RecordFields::read(*this, obj);
}

QJsonObject groupsToJson(const QList<ToolGroup> &groups)
{
    QJsonObject obj;
    obj.insert(ProjectKeys::tool_list, FieldTable::toValue(groups));
    return obj;
}

// Must use the same key as groupsToJson, or a written list reads back empty.
void groupsFromJson(QList<ToolGroup> &groups, const QJsonObject &obj)
{
    FieldTable::fromValue(obj.value(ProjectKeys::tool_list), groups);
}
