#include "operation/VToolPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<VToolPath> RecordFields::fields<VToolPath>()
{
    using FieldTable::field;
    namespace Key = ProjectKeys;
    return {
        field<&VToolPath::stepDepth>(Key::stepDepth),
        field<&VToolPath::path_direction>(Key::path_direction),
        field<&VToolPath::position_offset>(Key::position_offset),
        field<&VToolPath::pathOrder>(Key::pathOrder),
        field<&VToolPath::enablestartposition>(Key::enablestartposition),
    };
}

VToolPath::VToolPath() : Paths(PathType::kVTool) {}

VToolPath::VToolPath(ToBeRead read) : Paths(PathType::kVTool, read) {}

QJsonObject VToolPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void VToolPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void VToolPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
    // Older files may carry another code; this record is always a V-tool job.
    setType(PathType::kVTool);
}

void VToolPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void VToolPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
